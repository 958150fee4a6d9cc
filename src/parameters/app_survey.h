#pragma once
// The survey as the application opens it: the survey file stays open (read-only) while the
// survey lives; the header and the definition are read at once, the record-set section while
// the definition is parsed (right after its header blocks), and the columns later on demand.
//
// Creation is two-step, as for every survey:
//   auto survey = TMUBSurvey::Create<TMURSurvey>(fileName);
//   survey->Open(fileName);   // raises when the file cannot be read; then free the survey
#include "datakit/storage/panel_join.h"
#include "datakit/survey.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "deflang/streams.h"
#include "parameters/analysis_recsets.h"
#include "parameters/survey_file.h"

#include <cstdint>
#include <memory>
#include <string>

class TMURSurvey : public TMUBSurvey {
public:
    ~TMURSurvey() override;

    // Opens the survey file and reads its header and definition (see survey_file.h). The
    // definition's messages are collected in a list of capacity 100 that stops at 100
    // errors; one error message or more ends the open with SMURSurvey_LoadError. Damaged
    // files raise the reader's errors, and a survey larger than the memory can hold raises
    // EMUBRecsetError (SMURRecset_NotEnoughMemory) or EMURSurveyFileError
    // (SMURSurvey_NotEnoughMemory), never std::bad_alloc; any error leaves the survey half
    // built for the caller to free.
    void Open(const std::string& fileName);
    // The same with the caller's message list, which keeps the messages afterwards.
    void Open(const std::string& fileName, TQORMsgList& messages);

    // Reads the survey picture at the stream's position; the reader goes on behind the
    // picture whatever this consumed. Nothing here (the window survey loads the image);
    // answers whether a picture was loaded.
    virtual bool LoadPicture(TQORStream& stream);

    std::unique_ptr<TMUZWaveList> CreateWaveList() override;
    std::unique_ptr<TMUZWeightList> CreateWeightList() override;
    // The header parser whose record-set blocks create TMURRecset objects; unknown keys are
    // not reported.
    std::unique_ptr<TMUVParser> CreateParser(const std::string& fileName) override;
    // Reads the record-set section: record-set headers and their chains of data blocks with
    // the column directories; then the data-based-on choices and the panel joins.
    void OpenDataFile() override;

    // Whether the file's version supports the extended features (version 6 on).
    bool ExtendedFeatures = false;
    // The header as read by the last Open.
    const TMURSurveyFileHeader& FileHeader() const { return FileHeader_; }
    // The open survey file; null before Open.
    TQORStream* Stream() const { return Stream_.get(); }
    // The record sets an analysis can be based on: one per record set that is not hidden.
    TMURDataBasedOnList& DataBasedOnList() const { return *DataBasedOnList_; }
    // Record set i as the application's record set; null when it is not one.
    TMURRecset* GetRecset(int index) const;

protected:
    explicit TMURSurvey(std::string fileName);
    friend class TMUBSurvey;

    // Opens the stream; a test may hand in another.
    virtual std::unique_ptr<TQORStream> OpenStream(const std::string& fileName);

private:
    // The open itself, which Open guards against allocation failures.
    void OpenFile(const std::string& fileName, TQORMsgList& messages);
    void ReadRecsetChain(int index, std::int64_t headerPos, std::int64_t& nextPos);
    void BuildDataBasedOnList();
    void BuildPanelJoins();

    std::unique_ptr<TQORStream> Stream_;
    std::unique_ptr<TMURDataBasedOnList> DataBasedOnList_;
    TMURSurveyFileHeader FileHeader_;
    TQORMsgList* Messages_ = nullptr;
};

// ---------------------------------------------------------------------------------------
// The application's grammar and wave classes

class TMURSurveyParser : public TMUBSurveyParser {
public:
    using TMUBSurveyParser::TMUBSurveyParser;

protected:
    std::unique_ptr<TMUVDefComplex> CreateRecsetDef() override;
};

// The "recordset" block binding to TMURRecset (class-name prefix "MUR").
class TMURRecsetDef : public TMUBRecsetDef {
public:
    explicit TMURRecsetDef(std::string fileName) : TMUBRecsetDef(std::move(fileName), "MUR") {}
};

// A wave whose record count in a record set is the record count of its data block there.
class TMURWave : public TMUZWave {
public:
    using TMUZWave::TMUZWave;

    std::unique_ptr<TQORObject> CreateCopy() const override;
    // The records of block Number - 1 of the record set; 0 when it has no such block.
    std::int32_t RecCount(const TMUBRecset* recset) const override;
};

class TMURWaveList : public TMUZWaveList {
public:
    explicit TMURWaveList(TMUBSurveyBase* survey) : TMUZWaveList(survey, true, nullptr) {}

protected:
    std::unique_ptr<TMUZWave> CreateWave() override;
};

// Messages of the record-set reader (EMUBRecsetError).
extern const char* const SMURSurvey_TooManyRecsets;     // record sets declared
extern const char* const SMURSurvey_TooFewRecsets;      // record sets in the file, declared
extern const char* const SMURSurvey_BlockCountMismatch; // record set, blocks read, declared
extern const char* const SMURSurvey_RecordSumMismatch;  // record set, sum of blocks, records
extern const char* const SMURSurvey_ChainLoop;          // position
extern const char* const SMURSurvey_NotAppRecset;       // record set

// Registers what the definition parser of the application's surveys creates by name (the
// kit's classes and TMURRecset). Safe to call more than once.
void RegisterAppSurveyClasses();
