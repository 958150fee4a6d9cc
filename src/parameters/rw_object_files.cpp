#include "parameters/rw_object_files.h"

#include "datakit/survey.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/codepage.h"
#include "framework/delphi.h"
#include "framework/files.h"
#include "framework/lang.h"
#include "parameters/base_par.h"
#include "parameters/chart_template.h"
#include "parameters/opt_criteria.h"
#include "parameters/press_audit.h"
#include "parameters/press_pars.h"
#include "parameters/prices.h"
#include "parameters/radio_pars.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "parameters/target_groups.h"
#include "parameters/user_def.h"
#include "parameters/waves_par.h"

#include <stdexcept>

const char* const MURParameterFilesSection = "Parameter.Files";

namespace {

TQORGUIDSignature MakeSignature(const char* guidText)
{
    TQORGUIDSignature sig;
    StringToGUID(guidText, sig.Guid);
    sig.Version = 1;
    return sig;
}

// Runs the step; a fatal stop of the message list ends only the step.
template <class F>
bool RunCatchingFatal(F step)
{
    try {
        step();
        return true;
    } catch (const EMsgList_FatalError&) {
        return false;
    }
}

// Switches the scanner's reporting off for a scope.
class TSilentScanner {
public:
    explicit TSilentScanner(TMUVScanner& scanner) : Scanner_(scanner), Saved_(scanner.Reporting())
    {
        Scanner_.SetReporting(false);
    }
    ~TSilentScanner() { Scanner_.SetReporting(Saved_); }
    TSilentScanner(const TSilentScanner&) = delete;
    TSilentScanner& operator=(const TSilentScanner&) = delete;

private:
    TMUVScanner& Scanner_;
    bool Saved_;
};

// Moves the messages of one list to the end of another, bypassing its limits.
void MoveMessages(TQORMsgList& from, TQORMsgList& to)
{
    while (!from.Empty())
        to.Add(from.Extract(0));
}

// Skips the definition whose "def" is the current token, counting nested "def" ... "end"
// pairs, and answers its source text through the ";" after the matching "end". A definition
// that the end of the text cuts off runs to the end of the text (trailing line ends dropped,
// as writing adds one) and sets cutOff. The scanner is left at the first token after the
// definition.
std::string SkipRawDefinition(TMUVScanner& scanner, bool& cutOff)
{
    cutOff = false;
    TSilentScanner silent(scanner);
    const TQORTextPos defPos = scanner.Token()->StartPos();
    int level = 0;
    for (;;) {
        const TQORToken* token = scanner.Token();
        if (token->IsA(TQORTokenEOF::Class)) {
            cutOff = true;
            std::string text = scanner.SourceText(defPos, token->StartPos());
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            return text;
        }
        if (token->IsA(TMUVTokenDefStart)) {
            ++level;
        } else if (token->IsA(TMUVTokenDefEnd) && --level == 0) {
            TQORTextPos end = token->EndPos();
            scanner.NextToken();
            if (scanner.Token()->IsA(TMUVTokenInstrSep)) {
                end = scanner.Token()->EndPos();
                scanner.NextToken();
            }
            return scanner.SourceText(defPos, end);
        }
        scanner.NextToken();
    }
}

std::vector<TMURRWObjectClassRec>& Registry()
{
    static std::vector<TMURRWObjectClassRec> registry;
    return registry;
}

TMURRWObjectClassRec* FindRec(const TMURRWObjectClass& cls)
{
    for (TMURRWObjectClassRec& rec : Registry())
        if (rec.Class == &cls)
            return &rec;
    return nullptr;
}

} // namespace

const TQORGUIDSignature& GetRWObjectFileSignature(int kind)
{
    static const TQORGUIDSignature parameters = MakeSignature("{BF2AC92A-CCC0-43FF-B261-F17C803F3A0C}");
    static const TQORGUIDSignature charts = MakeSignature("{8DDB255D-5D1E-4680-B2C8-3B449CDE62F1}");
    return kind == MURRWObjectFileKind_Charts ? charts : parameters;
}

// ---------------------------------------------------------------------------------------
// Definitions

TMURRWObjectFileElem::TMURRWObjectFileElem() : Messages_(std::make_unique<TQORMsgList>(0, 1)) {}

std::unique_ptr<TMURRWObjectFileElem> TMURRWObjectFileElem::CreateFor(std::unique_ptr<TMURRWObject> object)
{
    auto elem = std::make_unique<TMURRWObjectFileElem>();
    if (object)
        elem->Class = &object->ClassType();
    elem->Object_ = std::move(object);
    return elem;
}

std::unique_ptr<TQORObject> TMURRWObjectFileElem::CreateCopy() const
{
    auto copy = std::make_unique<TMURRWObjectFileElem>();
    copy->Messages_ = CopyObject(*Messages_);
    if (Object_)
        copy->Object_ = CopyObject(*Object_);
    copy->Class = Class;
    copy->RawText = RawText;
    return copy;
}

void TMURRWObjectFileElem::SetObject(std::unique_ptr<TMURRWObject> object) { Object_ = std::move(object); }

// ---------------------------------------------------------------------------------------
// Definitions files

TMURRWObjectFile::TMURRWObjectFile(TMUBSurvey* survey, int kind)
    : Kind_(kind),
      Survey_(survey),
      Elems_(std::make_unique<TMURRWObjectFileElemList>(true)),
      LoadMessages_(std::make_unique<TQORMsgList>())
{
}

std::string TMURRWObjectFile::GetName() const
{
    return FileName_.empty() ? Tr("<PLK>[Bez nazwy]<ENU>[Noname]") : FileName_;
}

std::string TMURRWObjectFile::FirstReadError(const TMURRWObjectClass& cls) const
{
    // The first error in the file's order among those that cost the user a definition: of a
    // definition of the class that did not read, of a definition whose class is unknown (a
    // misspelt key), and of the statements outside every definition (a misspelt "def").
    const TQORMsg* first = nullptr;
    const auto consider = [&first](const TQORMsgList& messages) {
        for (int k = 0; k < messages.Count(); ++k) {
            const TQORMsg* msg = messages.GetMsg(k);
            if (!msg->IsOfKind({&TQORMsgKind_Error}))
                continue;
            if (!first || CompareTextPos(msg->GetPos(), first->GetPos()) < 0)
                first = msg;
            return;
        }
    };
    for (int i = 0; i < Elems_->Count(); ++i) {
        const TMURRWObjectFileElem* elem = Elems_->Item(i);
        if (!elem->Object() && (!elem->Class || elem->Class == &cls))
            consider(elem->Messages());
    }
    consider(*LoadMessages_);
    if (!first)
        return {};
    return FillPlaceholders(Tr("<PLK>Wiersz %s: %s<ENU>Line %s: %s"),
                            {std::to_string(first->GetPos().Line), first->GetText()});
}

void TMURRWObjectFile::LoadFromFile(const std::string& fileName, const TMURRWObjectClass* cls)
{
    TQORFileStream stream(fileName);
    LoadFromStream(stream, cls);
    FileName_ = fileName;
}

void TMURRWObjectFile::LoadFromStream(TQORStream& stream, const TMURRWObjectClass* cls)
{
    const std::int64_t size = stream.Remaining();
    std::string text = Win1250ToUtf8(stream.ReadRaw(static_cast<std::size_t>(size)));
    // The error limit of 1 makes the first error stop what is being read: a definition then
    // stays raw. The list is emptied after each definition, so that every one starts afresh.
    TQORMsgList msgs(0, 1);
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(std::move(text), &msgs);
    scanner->RaiseOnOtherSurvey = true;
    LoadMessages_->Clear();
    const TQORGUIDSignature& sig = GetRWObjectFileSignature(Kind_);

    RunCatchingFatal([&] { scanner->NextToken(); });
    MoveMessages(msgs, *LoadMessages_);
    while (!scanner->Token()->IsA(TQORTokenEOF::Class)) {
        if (scanner->Token()->IsA(TMUVTokenDefStart)) {
            ReadDefinition(*scanner, cls, msgs);
            continue;
        }
        // A damaged header statement counts as a wrong signature or version.
        bool header = false;
        try {
            header = scanner->ReadSignature("signature", sig);
        } catch (const EMsgList_FatalError&) {
            throw ESIGErr();
        }
        if (!header) {
            try {
                header = scanner->ReadVersion("version", 0, 1);
            } catch (const EMsgList_FatalError&) {
                throw EVERErr();
            }
        }
        if (!header) {
            // A statement outside every definition (a misspelt "def", or a file that is no
            // definitions file at all) has no place to be kept: writing the file would drop
            // it. Reading ends here, as it does at a wrong signature, so that no caller takes
            // the file for one it may write back.
            EndLoadAt(*scanner, TMUVMsgError_UnknownKey, msgs);
        }
        MoveMessages(msgs, *LoadMessages_);
    }
}

void TMURRWObjectFile::EndLoadAt(TMUVScanner& scanner, const TQORMsgClass& message,
                                 TQORMsgList& msgs)
{
    const TQORTextPos pos = scanner.Token()->StartPos();
    const int first = LoadMessages_->Count();
    RunCatchingFatal([&] { scanner.AddMsgAt(message, pos); });
    MoveMessages(msgs, *LoadMessages_);
    const TQORMsg* msg = first < LoadMessages_->Count() ? LoadMessages_->GetMsg(first) : nullptr;
    throw EQORException("<PLK>Wiersz %s: %s<ENU>Line %s: %s",
                        {std::to_string(pos.Line), msg ? msg->GetText() : std::string()});
}

void TMURRWObjectFile::ReadDefinition(TMUVScanner& scanner, const TMURRWObjectClass* filter,
                                      TQORMsgList& msgs)
{
    // The definition's extent first; then it is parsed by a scanner of its own over just its
    // text, so that neither an error inside it nor what follows it can move its end. That
    // scanner starts at the definition's line and column, so messages show the file's lines.
    const TQORTextPos defPos = scanner.Token()->StartPos();
    auto elem = std::make_unique<TMURRWObjectFileElem>();
    bool cutOff = false;
    elem->RawText = SkipRawDefinition(scanner, cutOff);
    if (cutOff) {
        // A definition the end of the text cuts off (a truncated file) has no end to keep:
        // written back, it would take every definition written after it into its own block.
        // Reading ends here, as at a statement outside every definition.
        EndLoadAt(scanner, TMUVMsgError_DefEndExpected, msgs);
    }

    msgs.Clear();
    auto own = TQORScanner::CreateFromText<TMUVScanner>(elem->RawText, &msgs);
    own->RaiseOnOtherSurvey = true;
    own->RestartAt(MakeTextPos(1, defPos.Line, defPos.Col));
    try {
        own->NextToken(); // "def"
        own->NextToken();
        if (!own->Token()->IsA(TQORTokenIdentifier::Class)) {
            own->AddMsg(TMUVMsgError_IdentifierExpected);
        } else {
            const TQORTextPos keyPos = own->Token()->StartPos();
            elem->Class = FindRWObjectClass(own->Token()->GetText());
            if (!elem->Class) {
                own->AddMsgAt(TMUVMsgError_UnknownKey, keyPos);
            } else if (!filter || filter == elem->Class) {
                own->NextToken();
                std::string surveyID;
                const bool otherSurvey =
                    own->ReadIdentifier("survey", surveyID) &&
                    !(Survey_ && AnsiSameText(surveyID, Survey_->GetFullID()));
                if (!otherSurvey) {
                    std::string id;
                    own->ReadIdentifier("id", id);
                    std::unique_ptr<TMURRWObject> object = elem->Class->Create(Survey_);
                    if (object) {
                        object->ReadBody(*own, Survey_);
                        object->AfterReadFromFile();
                        elem->SetObject(std::move(object));
                    }
                }
            }
        }
    } catch (const std::exception&) {
        elem->SetObject(nullptr);
    }
    if (elem->Object())
        elem->RawText.clear();
    MoveMessages(msgs, elem->Messages());
    Elems_->AddNew(std::move(elem));
}

void TMURRWObjectFile::SaveToStream(TQORStream& stream) const
{
    stream.WriteRaw(SaveToBytes());
}

std::string TMURRWObjectFile::SaveToBytes() const
{
    std::string out;
    int indent = 0;
    WriteStreamLine(out, "// QOR Data Analyzer parameter definitions file.");
    WriteDoNotChangeLine(out);
    WriteDefSignature(out, indent, GetRWObjectFileSignature(Kind_));
    for (int i = 0; i < Elems_->Count(); ++i) {
        const TMURRWObjectFileElem* elem = Elems_->Item(i);
        const TMURRWObject* object = elem->Object();
        if (!object) {
            WriteStreamLine(out, elem->RawText);
            continue;
        }
        // Writing goes through a copy, so that the object itself never changes.
        std::unique_ptr<TMURRWObject> copy = CopyObject(*object);
        if (!copy)
            throw EQORException("<PLK>Nie można skopiować obiektu \"%s\".<ENU>Cannot copy the "
                                "object \"%s\".",
                                {object->ClassType().Name});
        WriteDefStart(out, indent, object->ClassType().GetFileKey());
        if (object->IsSurveySpecific())
            WriteDefIdentifier(out, indent, "survey", "", Survey_ ? Survey_->GetFullID() : "@");
        copy->BeforeWriteToFile();
        copy->WriteBody(out, indent);
        WriteDefEnd(out, indent);
    }
    return out;
}

void TMURRWObjectFile::SaveToFile(const std::string& fileName)
{
    WriteFileAtomic(fileName, SaveToBytes(), true);
    FileName_ = fileName;
}

// ---------------------------------------------------------------------------------------
// The class registry

void RegisterRWObjectClass(const TMURRWObjectClass& cls)
{
    const std::string key = cls.GetFileKey();
    for (const TMURRWObjectClassRec& rec : Registry())
        if (AnsiSameText(rec.Class->GetFileKey(), key))
            return;
    Registry().push_back({&cls, std::string()});
}

const TMURRWObjectClass* FindRWObjectClass(const std::string& key)
{
    for (const TMURRWObjectClassRec& rec : Registry())
        if (AnsiSameText(rec.Class->GetFileKey(), key))
            return rec.Class;
    return nullptr;
}

std::string GetRWObjectClassFileName(const TMURRWObjectClass& cls)
{
    const TMURRWObjectClassRec* rec = FindRec(cls);
    return rec ? rec->FileName : std::string();
}

void SetRWObjectClassFileName(const TMURRWObjectClass& cls, const std::string& fileName)
{
    if (TMURRWObjectClassRec* rec = FindRec(cls))
        rec->FileName = fileName;
    else
        Registry().push_back({&cls, fileName});
}

void LoadRWObjectClassFileNames(IQORSettingsStore& store, const std::string& root,
                                const std::string& section)
{
    if (!store.OpenKey(root, section, true))
        return;
    for (TMURRWObjectClassRec& rec : Registry()) {
        std::string name = store.ReadString(rec.Class->GetFileKey(), "");
        if (!name.empty())
            rec.FileName = std::move(name);
    }
    store.CloseKey();
}

void SaveRWObjectClassFileNames(IQORSettingsStore& store, const std::string& root,
                                const std::string& section)
{
    if (Registry().empty() || !store.OpenKey(root, section, true))
        return;
    for (const TMURRWObjectClassRec& rec : Registry())
        store.WriteString(rec.Class->GetFileKey(), rec.FileName);
    store.CloseKey();
}

const std::vector<TMURRWObjectClassRec>& GetRWObjectClasses() { return Registry(); }

void ClearRWObjectClasses() { Registry().clear(); }

void RegisterRWObjectClasses()
{
    // The classes register here in their fixed order, as they are added to the program.
    RegisterRWObjectClass(TMURUserDef::MetaClass());
    RegisterRWObjectClass(TMURParDefQuestions::MetaClass());
    RegisterRWObjectClass(TMURParDefResponseAxis::MetaClass());
    RegisterRWObjectClass(TMURParPrices::MetaClass());
    RegisterRWObjectClass(TMURParDefOpt::MetaClass());
    RegisterRWObjectClass(TMURParDefBase::MetaClass());
    RegisterRWObjectClass(TMURZKDP::MetaClass());
    RegisterBroadcastParClasses();
    RegisterRWObjectClass(TMURParInsertsPress::MetaClass());
    RegisterRWObjectClass(TMURParInsertsRadio::MetaClass());
    RegisterRWObjectClass(TMURParPressTitles::MetaClass());
    RegisterRWObjectClass(TMURParPressInds::MetaClass());
    RegisterRWObjectClass(TMURParGroups::MetaClass());
    RegisterRWObjectClass(TMURParWaves::MetaClass());
    RegisterRWObjectClass(TMURPrices::MetaClass());
    RegisterRWObjectClass(TMURParStats::MetaClass());
    RegisterRWObjectClass(TMURChartTemplate::MetaClass());
}

std::string GetParFileFilter()
{
    return BuildFileFilter({Tr("<PLK>Pliki parametrów<ENU>Parameter files")}, {ExtToMask(".wqt")}, true);
}

std::string GetChartFileFilter()
{
    return BuildFileFilter({Tr("<PLK>Pliki wykresów<ENU>Chart files")}, {ExtToMask(".wct")}, true);
}
