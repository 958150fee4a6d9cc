#pragma once
// The data kit's survey: the object that owns everything a survey definition declares (the
// survey info, the environment, the record sets, weights, waves, the question tree and the
// media modules) and that reads the definition text.
//
// The header of a definition ("environ", "survey" and the "recordset" blocks) is read by the
// grammar parser; the sections after it are read by hand, in a fixed order:
//   "weights" (optional), "waves" (required), "data" (required), "press", "radio", "tv".
// Each section is read through a virtual hook of the survey (ReadWeights, ReadWaves,
// ReadDataSection, ReadPressSection, ReadRadioSection, ReadTVSection), so that the
// application's survey can take a section over. A survey that leaves a section unread
// skips it up to its "end;" with TMUBWarning_SectionNotRead (SkipSection), never silently.
//
// Creation is two-step (the weight list comes from a virtual factory):
//   auto survey = TMUBSurvey::Create<TMySurvey>("/data/demo.qsv");
#include "datakit/data_objects.h"
#include "datakit/environ.h"
#include "datakit/storage/recsets.h"
#include "datakit/survey_info.h"
#include "deflang/grammar.h"
#include "deflang/grammar_values.h"
#include "deflang/messages.h"
#include "framework/delphi.h"
#include "framework/kernel.h"
#include "framework/objects.h"
#include "framework/properties.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMUBRespInPanels;
class TMUVScanner;
class TMUZData;
class TMUBTV;
class TMUZMedia;
class TMUZPress;
class TMUZPressSite;
class TMUZRadio;
class TMUZWaveList;
class TMUZWeightList;

// A section of the definition that this build has no reader for. Argument: the section's
// name. Reading goes on after the section's "end;".
QOR_MSG_CLASS(TMUBWarning_SectionNotRead, TQORMsg::Class, TQORMsgKind_Warning,
              "<PLK>Sekcja \"%s\" pominięta: brak modułu, który ją czyta.<ENU>Section \"%s\" "
              "skipped: no module reads it.");

// Raised by ReadDefinition when the survey has no weight list (its CreateWeightList answered
// none): such a survey cannot read a definition.
class EMUBSurveyError : public EQORException {
public:
    using EQORException::EQORException;
};

// ---------------------------------------------------------------------------------------
// The survey

class TMUBSurvey : public TMUBSurveyBase, public IQORPublished {
public:
    // A survey of the class T, built in two steps so that T's factories run:
    // the constructor, then AfterConstruction.
    template <class T = TMUBSurvey, class... Args>
    static std::unique_ptr<T> Create(Args&&... args)
    {
        auto survey = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        survey->AfterConstruction();
        return survey;
    }

    ~TMUBSurvey() override;

    // The class descriptor under which the definition parser finds surveys.
    static const TQORClass& MetaClass();

    // ---- factories and hooks -----------------------------------------------------------

    // A new wave list and a new weight list for the survey; none in the kit (the
    // application answers its own lists).
    virtual std::unique_ptr<TMUZWaveList> CreateWaveList();
    virtual std::unique_ptr<TMUZWeightList> CreateWeightList();
    // Reads the "waves" section (the scanner stands after "def waves"): creates the wave
    // list through CreateWaveList when there is none yet and lets it read the section.
    // Without a wave list the section is skipped with TMUBWarning_SectionNotRead.
    virtual void ReadWaves(TMUVScanner& scanner, const TQORTextPos& pos);
    // Reads the "weights" section into the weight list.
    virtual void ReadWeights(TMUVScanner& scanner, const TQORTextPos& pos);
    // Called once the header of the definition has been parsed; nothing in the kit (the
    // application reads the record-set section of the survey file here).
    virtual void OpenDataFile();
    // The folder of FileName, with its trailing separator; empty when the name has none.
    virtual std::string GetDirectory() const;
    // Called after the survey has been opened; true in the kit.
    virtual bool AfterOpen();
    // Asked before the survey closes; true in the kit.
    virtual bool CloseQuery();
    // A new header parser for the file name, reporting unknown keys.
    virtual std::unique_ptr<TMUVParser> CreateParser(const std::string& fileName);
    // The factories of questions, responses, response lists and column references
    // (CreateQuestion, CreateResponse, CreateResponseList, CreateRecsetCol) are those of
    // TMUBSurveyBase, which answers the kit's plain kinds over GetRecsets.
    // Reads the whole definition from the scanner (its current token may be the start of
    // the text). Problems go to the scanner's message list; only a missing "waves" or "data"
    // section and the end of the text inside a block stop reading (EMsgList_FatalError).
    virtual void ReadDefinition(TMUVScanner& scanner);
    // Gives every record set its survey.
    virtual void AttachRecsets();

    // The section hooks after "weights" and "waves" (the scanner stands after "def" and
    // the section's name; pos is the position of the name). "data" builds the question tree,
    // "press", "radio" and "tv" their media modules. A descendant that cannot read a
    // section skips it with SkipSection.
    virtual void ReadDataSection(TMUVScanner& scanner, const TQORTextPos& pos);
    virtual void ReadPressSection(TMUVScanner& scanner, const TQORTextPos& pos);
    virtual void ReadRadioSection(TMUVScanner& scanner, const TQORTextPos& pos);
    virtual void ReadTVSection(TMUVScanner& scanner, const TQORTextPos& pos);

    // ---- survey identity -----------------------------------------------------------------

    // The survey identifier, "@" and the namespace; "@" alone without survey info.
    std::string GetFullID() const;

    TMUBEnviron* GetEnviron() const override { return Environ_.get(); }
    const TMUBRecsetList* GetRecsets() const override { return RecsetList_.get(); }
    // The panel join of the record set at the index; null for the respondents and for
    // panels not joined yet.
    const TMUBRespInPanels* GetRespInPanels(int recsetIndex) const override;
    bool GetStrictCheck() const override { return StrictCheck; }
    std::string GetSurveyNamespace() const override;
    std::string GetSurveyID() const override;

    const TQORPropTable& PublishedProps() const override;

    // ---- owned parts -----------------------------------------------------------------------

    TMUBEnviron& Environ() const { return *Environ_; }
    // Null until the "survey" block has been read.
    TMUBInfo* Info() const { return Info_.get(); }
    void SetInfo(std::unique_ptr<TMUBInfo> info);
    TMUBRecsetList& RecsetList() const { return *RecsetList_; }
    // Null when the factory answered none.
    TMUZWeightList* WeightList() const { return WeightList_.get(); }
    // Null until the "waves" section has been read.
    TMUZWaveList* WaveList() const { return WaveList_.get(); }
    // Null until the "data" section has been read.
    TMUZData* Data() const { return Data_.get(); }
    // The media modules; each null unless its section was read.
    TMUZMedia* Press() const { return Press_.get(); }
    TMUZMedia* Radio() const { return Radio_.get(); }
    TMUZMedia* TV() const { return TV_.get(); }
    void SetPress(std::unique_ptr<TMUZMedia> module);
    void SetRadio(std::unique_ptr<TMUZMedia> module);
    void SetTV(std::unique_ptr<TMUZMedia> module);

    // The panel joins, indexed like RecsetList; entry 0 stays empty. Filled by the
    // application.
    std::vector<std::unique_ptr<TMUBRespInPanels>>& PanelJoins() { return PanelJoins_; }

    // When the survey file's data were processed (set by the application's file reader).
    TDateTime DataProcessed = 0;
    const std::string FileName;
    // Where the record-set section starts in the survey file (the application's reader).
    std::int32_t RecsetSectionOffset = 0;
    // Responses and questions run their extra definition checks.
    bool StrictCheck = false;

protected:
    // Creates the environment and the record-set list; the weight list follows in
    // AfterConstruction.
    explicit TMUBSurvey(std::string fileName);
    // The second creation step: the weight list through CreateWeightList.
    virtual void AfterConstruction();
    // Skips the rest of a section whose "def" and name were read, with
    // TMUBWarning_SectionNotRead at the name.
    void SkipSection(TMUVScanner& scanner, const std::string& name, const TQORTextPos& pos);

private:
    std::unique_ptr<TMUBEnviron> Environ_;
    std::unique_ptr<TMUBInfo> Info_;
    std::unique_ptr<TMUBRecsetList> RecsetList_;
    std::unique_ptr<TMUZWeightList> WeightList_;
    std::unique_ptr<TMUZWaveList> WaveList_;
    std::unique_ptr<TMUZData> Data_;
    std::unique_ptr<TMUZMedia> Press_;
    std::unique_ptr<TMUZMedia> Radio_;
    std::unique_ptr<TMUZMedia> TV_;
    std::vector<std::unique_ptr<TMUBRespInPanels>> PanelJoins_;
};

// ---------------------------------------------------------------------------------------
// The header grammar

// The root grammar of a definition's header: "environ", "survey" and "recordset", in this
// order.
class TMUBSurveyParser : public TMUVParser {
public:
    explicit TMUBSurveyParser(std::string fileName);

    const std::string FileName;

    // The second creation step: adds the root definitions through the two factories (a
    // constructor cannot reach a descendant's factory). CreateSurveyParser does both steps.
    void Init();

protected:
    // The "survey" definition (TMUBInfoDef) and the "recordset" definition (TMUBRecsetDef).
    virtual std::unique_ptr<TMUVDefComplex> CreateInfoDef();
    virtual std::unique_ptr<TMUVDefComplex> CreateRecsetDef();
};

// A new header parser of the class T for the file name, with its grammar built.
template <class T = TMUBSurveyParser>
std::unique_ptr<T> CreateSurveyParser(std::string fileName)
{
    auto parser = std::make_unique<T>(std::move(fileName));
    parser->Init();
    return parser;
}

// The "recordset" block: one record set per block, appended to the survey's RecsetList.
class TMUBRecsetDef : public TMUVDefComplex {
public:
    // The prefix of the class the blocks bind to ("MUB": TMUBRecset).
    explicit TMUBRecsetDef(std::string fileName, std::string classPrefix = "MUB");

    const std::string FileName;

    // The second creation step: adds the keys, the "files" block from CreateFilesDef last.
    void Init();

protected:
    virtual std::unique_ptr<TMUVDefComplex> CreateFilesDef();
};

// The "files" block of a record set: checked only, its values are not kept.
class TMUBFilesDef : public TMUVDefComplex {
public:
    explicit TMUBFilesDef(std::string fileName);
    const std::string FileName;
};

// The "stats" key of a record set: appends the statistic kinds the values name (from the
// survey info's catalogue) to the record set's statistics.
class TMUBRecsetStatsDef : public TMUBStatsDef {
public:
    using TMUBStatsDef::TMUBStatsDef;
    void AssignValue(TQORObject& target, const TQORToken& token) override;
};

// ---------------------------------------------------------------------------------------
// The survey's media sections

// The press site over the survey: its question tree, folder, strict check, factories and
// respondent columns.
std::unique_ptr<TMUZPressSite> CreateSurveyPressSite(TMUBSurvey& survey);

// Reads a "press" section for the survey (the scanner after "def press"): creates the press,
// reads it, collects the indicators' columns and adds the generated questions. The survey
// keeps the answer as its press module.
std::unique_ptr<TMUZPress> ReadPressModule(TMUBSurvey& survey, TMUVScanner& scanner,
                                           const TQORTextPos& pos);

// Reads a "radio" section for the survey (the scanner after "def radio"): creates the radio
// module with the survey's question tree, reads it and adds the generated questions. The
// survey keeps the answer as its radio module.
std::unique_ptr<TMUZRadio> ReadRadioModule(TMUBSurvey& survey, TMUVScanner& scanner,
                                           const TQORTextPos& pos);

// Reads a "tv" section for the survey (the scanner after "def tv"): creates the television
// module and reads it. The survey keeps the answer as its television module.
std::unique_ptr<TMUBTV> ReadTVModule(TMUBSurvey& survey, TMUVScanner& scanner,
                                     const TQORTextPos& pos);

// Registers the classes the header parser creates by name (the environment, the survey, the
// record set, the survey info and its pages) and hooks the media statistic kinds to their
// indicators. Safe to call more than once.
void RegisterSurveyClasses();
