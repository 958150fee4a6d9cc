/*
 * Reads a survey definition into a survey object and owns what comes out of it. ReadDefinition
 * drives the work: a lenient grammar parse takes the environment, the info and the record sets,
 * and a fixed chain of section tests then hands the same scanner to the weights, waves, data and
 * media readers. The later readers lean on the earlier ones: weights and waves receive the
 * record-set list, press and radio reach the question tree through the survey. The factories for
 * the wave and weight lists give null here, which decides whether a section is read, skipped or
 * refused.
 */
#include "datakit/survey.h"

#include "datakit/datakit_messages.h"
#include "datakit/environ_def.h"
#include "datakit/media/media_base.h"
#include "datakit/media/media_ind.h"
#include "datakit/media/press.h"
#include "datakit/media/radio.h"
#include "datakit/media/tv.h"
#include "datakit/question_tree.h"
#include "datakit/storage/panel_join.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "deflang/def_scanner.h"

namespace {

// Thrown by ReadDefinition before it touches the scanner, so a survey without a weight list
// consumes no input.
const char* const SMUBSurveyNoWeightList =
    "<PLK>Badanie nie ma listy wag i nie może czytać definicji.<ENU>The survey has no weight "
    "list and cannot read a definition.";

// The press site over a survey of the kit.
class TSurveyPressSite : public TMUZPressSite {
public:
    // Keeps only a reference, so the survey must outlive the site. The press module that owns the
    // site is itself owned by the survey, which keeps that order.
    explicit TSurveyPressSite(TMUBSurvey& survey) : Survey_(survey) {}

    TMUZModule* GetQuestionRoot() const override
    {
        // Asked anew at each call, so the answer follows the current data tree; null as long as no
        // data section has been read.
        return Survey_.Data() ? &Survey_.Data()->Root() : nullptr;
    }
    std::string GetDirectory() const override { return Survey_.GetDirectory(); }
    bool GetStrictCheck() const override { return Survey_.StrictCheck; }
    std::unique_ptr<TMUBRecsetCol> CreateRecsetCol(const std::string& columnText) override
    {
        return Survey_.CreateRecsetCol(columnText);
    }
    std::unique_ptr<TMUBResponseList> CreateResponseList(TMUZDataObject* parent) override
    {
        return Survey_.CreateResponseList(parent);
    }
    std::optional<TDynStringArr> GetColumnsMatching(const std::string& mask) const override
    {
        const TMUBRecsetList& recsets = Survey_.RecsetList();
        // The guard must come before GetItem(0). Only the respondents' record set at index 0 is
        // searched, never a panel, and no record sets gives the same "no answer" as a record set
        // without columns in the kit.
        if (recsets.Empty())
            return std::nullopt;
        return recsets.GetItem(0)->GetColumnsMatching(mask);
    }

private:
    TMUBSurvey& Survey_;
};

} // namespace

// ---------------------------------------------------------------------------------------
// TMUBSurvey

TMUBSurvey::TMUBSurvey(std::string fileName)
    : TMUBSurveyBase(nullptr), FileName(std::move(fileName))
{
    // Both objects must exist before ReadDefinition, which uses the environment without a null
    // check and passes the record-set list on to the section readers.
    Environ_ = std::make_unique<TMUBEnviron>(this);
    RecsetList_ = std::make_unique<TMUBRecsetList>(this);
}

// The weight list is made in a step apart from the constructor. This class's own factory gives
// null, and with a null list ReadDefinition throws.
void TMUBSurvey::AfterConstruction() { WeightList_ = CreateWeightList(); }

TMUBSurvey::~TMUBSurvey()
{
    // The order is spelled out so that it does not depend on how the members are declared. The
    // wave and weight lists were handed the record-set list and go before it; the record sets
    // refer to statistic kinds matched from the info without owning them and go before Info_; the
    // radio was given the root of the data tree and goes before Data_.
    WaveList_.reset();
    WeightList_.reset();
    PanelJoins_.clear();
    RecsetList_.reset();
    Press_.reset();
    Radio_.reset();
    TV_.reset();
    Data_.reset();
    Info_.reset();
    Environ_.reset();
}

const TQORClass& TMUBSurvey::MetaClass()
{
    // Built once, on the first call. Surveys created through the descriptor start with an empty
    // file name, for which GetDirectory gives an empty string.
    static const TQORClass cls("TMUBSurvey", nullptr, [](TQORPersistent*) {
        return std::unique_ptr<TQORPersistent>(TMUBSurvey::Create<TMUBSurvey>(std::string()));
    });
    return cls;
}

const TQORPropTable& TMUBSurvey::PublishedProps() const
{
    // The three published properties correspond to the three definitions that
    // TMUBSurveyParser::Init adds. The weights, waves, data and media are not published, as
    // ReadDefinition fills them section by section.
    static const TQORPropTable table(
        "TMUBSurvey", nullptr,
        {ObjectProp("Environ", &TMUBSurvey::Environ_, &EnvironMetaClass()),
         ObjectProp("Info", &TMUBSurvey::Info_, &TMUBInfo::MetaClass()),
         ObjectListProp("RecsetList", &TMUBSurvey::RecsetList_)});
    return table;
}

// Null makes ReadWaves skip the section with a warning.
std::unique_ptr<TMUZWaveList> TMUBSurvey::CreateWaveList() { return nullptr; }

std::unique_ptr<TMUZWeightList> TMUBSurvey::CreateWeightList() { return nullptr; }

void TMUBSurvey::SkipSection(TMUVScanner& scanner, const std::string& name, const TQORTextPos& pos)
{
    // The warning stands at the section's name. Skipping the body lets the next SkipDefStart test
    // in ReadDefinition meet the section that follows.
    scanner.AddMsgFmtAt(TMUBWarning_SectionNotRead, pos, {name});
    scanner.SkipDefinition(pos);
}

void TMUBSurvey::ReadWaves(TMUVScanner& scanner, const TQORTextPos& pos)
{
    // Unlike the weight list, the wave list is created on first use; a list that already exists is
    // read into again.
    if (!WaveList_)
        WaveList_ = CreateWaveList();
    if (!WaveList_) {
        SkipSection(scanner, "waves", pos);
        return;
    }
    WaveList_->ReadSection(scanner, pos, RecsetList_.get());
}

void TMUBSurvey::ReadWeights(TMUVScanner& scanner, const TQORTextPos& pos)
{
    if (!WeightList_) {
        SkipSection(scanner, "weights", pos);
        return;
    }
    WeightList_->ReadSection(scanner, pos, RecsetList_.get());
}

// A hook that ReadDefinition calls once the record sets are known and before the first section is
// read.
void TMUBSurvey::OpenDataFile() {}

std::string TMUBSurvey::GetDirectory() const
{
    // The slash stays in the result, so a file name can be appended directly: "dane/x.def" has its
    // last slash at 4 and gives the first 5 characters, "dane/", while "x.def" gives an empty
    // string.
    const std::string::size_type slash = FileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : FileName.substr(0, slash + 1);
}

bool TMUBSurvey::AfterOpen() { return true; }

bool TMUBSurvey::CloseQuery() { return true; }

std::unique_ptr<TMUVParser> TMUBSurvey::CreateParser(const std::string& fileName)
{
    std::unique_ptr<TMUVParser> parser = CreateSurveyParser<TMUBSurveyParser>(fileName);
    parser->SetReportUnknownKeys(true);
    return parser;
}

const TMUBRespInPanels* TMUBSurvey::GetRespInPanels(int recsetIndex) const
{
    // Index 0 is the respondents, who need no join to themselves. With three entries in
    // PanelJoins_, indexes 1 and 2 are looked up and all others give null; an empty entry gives
    // null too.
    if (recsetIndex < 1 || recsetIndex >= static_cast<int>(PanelJoins_.size()))
        return nullptr;
    return PanelJoins_[static_cast<size_t>(recsetIndex)].get();
}

void TMUBSurvey::AttachRecsets()
{
    // The kit's record sets are created with their survey already; descendants whose record
    // sets learn their survey later link them here.
}

void TMUBSurvey::ReadDataSection(TMUVScanner& scanner, const TQORTextPos& pos)
{
    Data_.reset();
    // Data_ is set before reading starts, so code that asks the survey for its data during
    // ReadData already gets the new tree.
    Data_ = std::make_unique<TMUZData>(this);
    Data_->ReadData(scanner, pos);
}

void TMUBSurvey::ReadPressSection(TMUVScanner& scanner, const TQORTextPos& pos)
{
    // The old module is freed first, and Press_ stays null until the new one is completely read;
    // if reading throws, it remains null. Radio and television follow the same pattern.
    Press_.reset();
    Press_ = ReadPressModule(*this, scanner, pos);
}

void TMUBSurvey::ReadRadioSection(TMUVScanner& scanner, const TQORTextPos& pos)
{
    Radio_.reset();
    Radio_ = ReadRadioModule(*this, scanner, pos);
}

void TMUBSurvey::ReadTVSection(TMUVScanner& scanner, const TQORTextPos& pos)
{
    TV_.reset();
    TV_ = ReadTVModule(*this, scanner, pos);
}

void TMUBSurvey::ReadDefinition(TMUVScanner& scanner)
{
    // Checked up front because the last step of this method uses the list without another test.
    if (!WeightList_)
        throw EMUBSurveyError(SMUBSurveyNoWeightList);

    // The header, read by the grammar up to the first item it does not know.
    {
        std::unique_ptr<TMUVParser> parser = CreateParser(FileName);
        parser->Lenient = true;
        // The lambda holds a plain pointer, so this environment object must live until Parse
        // returns. Passing a function lets the language manager be fetched when it is needed.
        TMUBEnviron* env = Environ_.get();
        parser->Parse(TMUVLanguagesRef([env]() -> const TQORLangManager* {
                          return &env->LangManager();
                      }),
                      scanner, this);
    }
    // Has to follow the header, since the record sets that name their data files are read there.
    OpenDataFile();
    // The lenient parse stepped back to the item it did not know: read that item again.
    if (CompareTextPos(scanner.Cursor(), scanner.Token()->StartPos()) == 0 &&
        !scanner.Token()->IsA(TQORTokenEOF::Class))
        scanner.NextToken();

    // The section's name is the token before the one the scanner stands on after
    // SkipDefStart.
    auto sectionPos = [&scanner] { return scanner.PrevToken()->StartPos(); };

    // The tests run once each, in the order weights, waves, data, press, radio, tv. A section out
    // of place is not found: with press after radio, the press test has already failed when radio
    // is read, and press ends up as the unknown key below.
    if (scanner.SkipDefStart("weights"))
        ReadWeights(scanner, sectionPos());

    if (scanner.SkipDefStart("waves"))
        ReadWaves(scanner, sectionPos());
    else
        scanner.AddMsgAt(TMUZFatal_Waves_NotDefined, scanner.Token()->StartPos());

    if (scanner.SkipDefStart("data"))
        ReadDataSection(scanner, sectionPos());
    else
        scanner.AddMsgAt(TMUZFatal_Data_NotDefined, scanner.Token()->StartPos());

    // The media sections are optional and come after the data, because press and radio take their
    // question root from Data_.
    if (scanner.SkipDefStart("press"))
        ReadPressSection(scanner, sectionPos());
    if (scanner.SkipDefStart("radio"))
        ReadRadioSection(scanner, sectionPos());
    if (scanner.SkipDefStart("tv"))
        ReadTVSection(scanner, sectionPos());

    // Whatever is left gets a single message at its first token and is not read.
    if (!scanner.Token()->IsA(TQORTokenEOF::Class))
        scanner.AddMsgAt(TMUVMsgError_UnknownKey, scanner.Token()->StartPos());

    // A survey read without errors ends with at least the "no weight" entry when it defined no
    // weights. After an error an empty list stays empty; a scanner without a message list counts
    // as free of errors.
    const TQORMsgList* messages = scanner.MsgList();
    const bool errors = messages && messages->CountOfKinds({&TQORMsgKind_Error}) > 0;
    if (!errors && WeightList_->Count() == 0)
        WeightList_->AddNoWeight();
}

std::string TMUBSurvey::GetFullID() const
{
    // ID "a" in namespace "b" gives "a@b". A lone "@" means no info, or an info with both parts
    // empty.
    if (!Info_)
        return "@";
    return Info_->ID + "@" + Info_->Namespace;
}

std::string TMUBSurvey::GetSurveyNamespace() const { return Info_ ? Info_->Namespace : std::string(); }

std::string TMUBSurvey::GetSurveyID() const { return Info_ ? Info_->ID : std::string(); }

void TMUBSurvey::SetInfo(std::unique_ptr<TMUBInfo> info) { Info_ = std::move(info); }

void TMUBSurvey::SetPress(std::unique_ptr<TMUZMedia> module) { Press_ = std::move(module); }

void TMUBSurvey::SetRadio(std::unique_ptr<TMUZMedia> module) { Radio_ = std::move(module); }

void TMUBSurvey::SetTV(std::unique_ptr<TMUZMedia> module) { TV_ = std::move(module); }

// ---------------------------------------------------------------------------------------
// TMUBSurveyParser

TMUBSurveyParser::TMUBSurveyParser(std::string fileName)
    : TMUVParser(true), FileName(std::move(fileName))
{
    // Done before any parsing, since objects are created through their class descriptors. It is
    // repeated for each parser constructed.
    RegisterSurveyClasses();
}

void TMUBSurveyParser::Init()
{
    // Only these three items belong to the header grammar. The first other item, normally a
    // section such as weights or waves, ends the lenient parse and is left to ReadDefinition.
    Root->AddDef(std::make_unique<TMUBEnvironDef>());
    Root->AddDef(CreateInfoDef());
    Root->AddDef(CreateRecsetDef());
}

std::unique_ptr<TMUVDefComplex> TMUBSurveyParser::CreateInfoDef()
{
    return std::make_unique<TMUBInfoDef>(FileName);
}

std::unique_ptr<TMUVDefComplex> TMUBSurveyParser::CreateRecsetDef()
{
    auto def = std::make_unique<TMUBRecsetDef>(FileName);
    // The keys are added by Init and not by the constructor; without this call the definition
    // would know none of them.
    def->Init();
    return def;
}

// ---------------------------------------------------------------------------------------
// TMUBRecsetDef

TMUBRecsetDef::TMUBRecsetDef(std::string fileName, std::string classPrefix)
    : TMUVDefComplex("recordset", dfMandatory, std::move(classPrefix)), FileName(std::move(fileName))
{
    ClassSuffix = "Recset";
    // Runs after each parsed record set, so an AttachRecsets override is called repeatedly, with
    // later record sets still to come. Objects that are not record sets, or whose owner is not a
    // TMUBSurvey, are passed over.
    AfterParse = [](TMUVNode&, TQORObject* object) {
        auto* recset = dynamic_cast<TMUBRecset*>(object);
        if (!recset)
            return;
        if (auto* survey = dynamic_cast<TMUBSurvey*>(recset->Owner()))
            survey->AttachRecsets();
    };
}

void TMUBRecsetDef::Init()
{
    AddDef(std::make_unique<TMUVDefSimpleIdentifier>("id", dfMandatory | dfUnique));
    AddDef(std::make_unique<TMUVDefSimpleStringShort>("name", dfMandatory | dfUnique | dfNotBlank));
    AddDef(std::make_unique<TMUVDefSimpleStringShort>("nick", dfUnique | dfNotBlank));
    AddDef(std::make_unique<TMUVDefSimpleStringLong>("info", dfUnique | dfNotBlank));
    AddDef(std::make_unique<TMUVDefSimpleIdentifier>("join", dfUnique));
    AddDef(std::make_unique<TMUVDefSimpleBoolean>("hidden", dfUnique));
    AddDef(std::make_unique<TMUBRecsetStatsDef>("stats"));
    AddDef(CreateFilesDef());
}

std::unique_ptr<TMUVDefComplex> TMUBRecsetDef::CreateFilesDef()
{
    return std::make_unique<TMUBFilesDef>(FileName);
}

// ---------------------------------------------------------------------------------------
// TMUBFilesDef

TMUBFilesDef::TMUBFilesDef(std::string fileName)
    : TMUVDefComplex("files", dfMandatory | dfUnique, "MUB"), FileName(std::move(fileName))
{
    AddDef(std::make_unique<TMUVDefSimpleEnum>("colSpecFormat", dfUnique,
                                               std::vector<std::string>{"simple", "sps"}, "csf_"));
    AddDef(std::make_unique<TMUVDefSimpleStringShort>("colSpec", dfMandatory | dfUnique | dfNotBlank));
    AddDef(std::make_unique<TMUVDefSimpleStringShort>("dataFile", dfMandatory | dfUnique | dfNotBlank));
}

// ---------------------------------------------------------------------------------------
// TMUBRecsetStatsDef

void TMUBRecsetStatsDef::AssignValue(TQORObject& target, const TQORToken& token)
{
    auto* recset = dynamic_cast<TMUBRecset*>(&target);
    if (!recset)
        return;
    auto* survey = dynamic_cast<TMUBSurvey*>(recset->Owner());
    // The kinds are looked up in the survey's info, so the info has to be read before a record set
    // that names statistics; otherwise the token adds nothing.
    if (!survey || !survey->Info())
        return;
    // One token may match several kinds but warns at most once. If it matches three and two are
    // already listed, the third is added and a single warning is placed at the token.
    bool warned = false;
    for (TMUZStat* kind : MatchingKinds(*survey->Info(), token.GetText())) {
        if (recset->Stats().IndexOf(kind) < 0) {
            recset->Stats().AddRef(kind);
        } else if (!warned) {
            AddText(token.StartPos(), TMUBText_StatisticAlreadyDefined, TQORMsgKind_Warning);
            warned = true;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Registration

void RegisterSurveyClasses()
{
    TQORClassRegistry& registry = GetClassRegistry();
    registry.Register(&EnvironMetaClass());
    registry.Register(&TMUBSurvey::MetaClass());
    registry.Register(&TMUBRecset::MetaClass());
    registry.Register(&TMUBInfo::MetaClass());
    registry.Register(&TMUBInfoPage::MetaClass());
    // Media statistic kinds answer through their indicator.
    InstallMediaIndStatQuery();
}

// ---------------------------------------------------------------------------------------
// The survey's press section

std::unique_ptr<TMUZPressSite> CreateSurveyPressSite(TMUBSurvey& survey)
{
    return std::make_unique<TSurveyPressSite>(survey);
}

std::unique_ptr<TMUZPress> ReadPressModule(TMUBSurvey& survey, TMUVScanner& scanner,
                                           const TQORTextPos& pos)
{
    // The module takes ownership of the site. The later steps work on indicators, so Read has to
    // come first; an exception in any step frees the unfinished module.
    auto press = std::make_unique<TMUZPress>(&survey, CreateSurveyPressSite(survey));
    press->Read(scanner, pos);
    press->CheckIndicatorColumns(scanner);
    press->InitIndicatorQuestions();
    return press;
}

// ---------------------------------------------------------------------------------------
// The survey's radio section

std::unique_ptr<TMUZRadio> ReadRadioModule(TMUBSurvey& survey, TMUVScanner& scanner,
                                           const TQORTextPos& pos)
{
    // The root is taken once, as a plain pointer, whereas the press site asks for it each time.
    // The data section must therefore be read before the radio and its tree kept while the radio
    // uses it.
    TMUZModule* dataRoot = survey.Data() ? &survey.Data()->Root() : nullptr;
    auto radio = std::make_unique<TMUZRadio>(&survey, dataRoot);
    radio->Read(scanner, pos);
    radio->AddGeneratedQuestions();
    return radio;
}

// ---------------------------------------------------------------------------------------
// The survey's television section

std::unique_ptr<TMUBTV> ReadTVModule(TMUBSurvey& survey, TMUVScanner& scanner,
                                     const TQORTextPos& pos)
{
    auto tv = std::make_unique<TMUBTV>(&survey);
    tv->Read(scanner, pos);
    return tv;
}
