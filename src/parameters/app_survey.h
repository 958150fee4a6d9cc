#pragma once
// The survey as the application opens it: the survey file stays open (read-only) while the
// survey lives; the header and the definition are read at once, the record-set section while
// the definition is parsed (right after its header blocks), and the columns later on demand.
//
// Creation is two-step, as for every survey:
//   auto survey = TMUBSurvey::Create<TMURSurvey>(fileName, context);
//   survey->Open(fileName);   // raises when the file cannot be read; then free the survey
//   survey->LoadSettings(store, root);
//   survey->AfterOpen();      // statistics, wizards, parameters, global definitions, panes
// and on closing: CloseQuery, SaveSettings, then the survey is freed.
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
#include <vector>

class IQORSettingsStore;
class TMURParList;
class TMURParPaneRegList;
class TMURRWObject;
class TMURRWObjectClass;
class TMURUserDefFileList;
class TMURWizList;

// The warning a demonstration survey gives: in its information, above its tables and on the
// survey manager's pages (bilingual, its line break written as "\\n").
extern const char* const SMURSurvey_DemoWarning;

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

    // Reads the survey picture of length bytes (checked to lie within the stream) at the
    // stream's position; the reader goes on behind the picture whatever this consumed.
    // Nothing here (the window survey loads the image); answers whether a picture was loaded.
    virtual bool LoadPicture(TQORStream& stream, std::int32_t length);

    std::unique_ptr<TMUZWaveList> CreateWaveList() override;
    std::unique_ptr<TMUZWeightList> CreateWeightList() override;
    // The header parser whose record-set blocks create TMURRecset objects; unknown keys are
    // not reported.
    std::unique_ptr<TMUVParser> CreateParser(const std::string& fileName) override;
    // Reads the record-set section: record-set headers and their chains of data blocks with
    // the column directories; then the data-based-on choices and the panel joins.
    void OpenDataFile() override;

    // ---- life cycle (after the open) ---------------------------------------------------

    // Called once the survey's settings were loaded: trims the statistic lists of the survey
    // info to what the file supports, builds the wizard list and the parameter prototypes
    // (always with a base parameter), loads the global price list and circulation data of a
    // press survey, drops what the context does not offer and registers the panes. A global
    // file that cannot be read is reported once and leaves its object empty. Answers true.
    bool AfterOpen() override;
    // Offers to save a changed global price list and circulation data, then asks about
    // user-definition files never saved; whether the survey may be closed.
    bool CloseQuery() override;
    // The survey's own settings below root (a key path ending in "\"), in the key named by
    // GetFullID: "Language", the global definition files and the user-definition files.
    void LoadSettings(IQORSettingsStore& store, const std::string& root);
    void SaveSettings(IQORSettingsStore& store, const std::string& root);
    // Registers the panes of the parameter classes (RegisterPane per class). A survey
    // without windows registers none; the window survey answers its panes.
    virtual void RegisterPanes();
    // Appends a registration when the class is offered in the survey's context; the pane
    // keys are pane class names, the complex one empty for a class with a single pane.
    void RegisterPane(const TMURRWObjectClass& parClass, const std::string& simplePane,
                      const std::string& complexPane);
    // Frees the circulation data and, for a press module that declares distribution data,
    // makes it anew, loaded from the global circulation-data file when that exists.
    void LoadCirculationData();
    // Frees the user-definition files and starts an empty list.
    void ResetUserDefFiles();

    // ---- texts -------------------------------------------------------------------------

    // Appends the summary lines of table headers: survey, fieldwork, dates (both "TEST" in
    // the test mode) and, for a demonstration survey, the warning.
    void GetSummaryLines(std::vector<std::string>& lines) const;
    // The survey information as HTML for the survey manager; format 1 leaves out the font
    // and the folder. Every text taken from the survey file is escaped.
    void GetInfoHtml(int format, std::string& text) const;
    // Names and fills the root of the information pages, the introductory page above the
    // survey's own pages (escaping the owner).
    void FillInfoIntroPage();

    // ---- parts -------------------------------------------------------------------------

    // The survey mode in which classes, wizards and panes are offered (windows: 0).
    std::uint8_t Context() const { return Context_; }
    // One prototype of every parameter class a wizard uses, with a base parameter.
    TMURParList& ParList() const { return *ParList_; }
    TMURParPaneRegList& PaneRegList() const { return *PaneRegList_; }
    // Null until AfterOpen builds it.
    TMURWizList* WizList() const { return WizList_.get(); }
    TMURUserDefFileList& UserDefFiles() const { return *UserDefFiles_; }
    // The global press price list and the circulation data; null when the survey has none.
    TMURRWObject* GlobalPrices() const { return GlobalPrices_.get(); }
    TMURRWObject* CirculationData() const { return CirculationData_.get(); }
    // The files they are kept in (settings "GlobalPricesFile" and "GlobalZKDPFile").
    std::string GlobalPricesFile;
    std::string GlobalZKDPFile;
    // User-definition files named in the settings that were not loaded (missing or not
    // readable): kept, each before the loaded file it preceded, so that saving the settings
    // keeps them in their place.
    struct TUnloadedUserDefFile {
        int Before = 0; // index of the loaded file it stands before
        std::string FileName;
    };
    const std::vector<TUnloadedUserDefFile>& UnloadedUserDefFiles() const { return UnloadedUserDefFiles_; }

    // Whether the file's version supports the extended features (version 6 on).
    bool ExtendedFeatures = false;
    // The signature of the survey's data that report files store and compare: a report
    // saved against another value is recalculated when opened. Open sets it to the
    // data-processed date, the one value of the file that changes whenever its data are
    // processed anew (the header's date, else the file's modification time).
    double DataSignature = 0;
    // The header as read by the last Open.
    const TMURSurveyFileHeader& FileHeader() const { return FileHeader_; }
    // The open survey file; null before Open.
    TQORStream* Stream() const { return Stream_.get(); }
    // The record sets an analysis can be based on: one per record set that is not hidden.
    TMURDataBasedOnList& DataBasedOnList() const { return *DataBasedOnList_; }
    // Record set i as the application's record set; null when it is not one.
    TMURRecset* GetRecset(int index) const;

protected:
    explicit TMURSurvey(std::string fileName, std::uint8_t context = 0);
    friend class TMUBSurvey;

    // Opens the stream; a test may hand in another.
    virtual std::unique_ptr<TQORStream> OpenStream(const std::string& fileName);

private:
    // The open itself, which Open guards against allocation failures.
    void OpenFile(const std::string& fileName, TQORMsgList& messages);
    void ReadRecsetChain(int index, std::int64_t headerPos, std::int64_t& nextPos);
    void BuildDataBasedOnList();
    void BuildPanelJoins();

    // AfterOpen's steps.
    void AdjustStatLists();
    void BuildWizards();
    void LoadGlobalPrices();
    void RemoveUnavailableInContext();
    // Offers to save one changed global definition; false refuses the close.
    bool OfferSaveGlobalDef(TMURRWObject* object, std::string& fileName, const char* defName,
                            const char* title, const char* question);

    std::unique_ptr<TQORStream> Stream_;
    std::unique_ptr<TMURDataBasedOnList> DataBasedOnList_;
    TMURSurveyFileHeader FileHeader_;
    TQORMsgList* Messages_ = nullptr;
    std::uint8_t Context_ = 0;
    std::unique_ptr<TMURRWObject> GlobalPrices_;
    std::unique_ptr<TMURRWObject> CirculationData_;
    std::unique_ptr<TMURParList> ParList_;
    std::unique_ptr<TMURParPaneRegList> PaneRegList_;
    std::unique_ptr<TMURUserDefFileList> UserDefFiles_;
    std::unique_ptr<TMURWizList> WizList_;
    std::vector<TUnloadedUserDefFile> UnloadedUserDefFiles_;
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
