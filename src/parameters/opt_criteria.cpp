/*
 * Turns a limit, typed in a table cell or read from an "element" block, into a criterion: an
 * operator with a weight, or a code list, together with a selector of the cell. Create and ReadDef
 * both go through ParseLimit, which expects the current token to be loaded and leaves operator and
 * codes mutually exclusive. SetLimit checks the new criterion completely before it replaces the
 * old ones, so a refused text changes nothing. Selectors come from the element factory and may be
 * null, so each use tests for that. GetText and GetDefText turn the parsed state back into text,
 * for display and for definitions.
 */
#include "parameters/opt_criteria.h"

#include "datakit/media/media_ind.h"
#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "deflang/messages.h"
#include "deflang/writer.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/strutils.h"
#include "parameters/par_list.h"
#include "parameters/press_pars.h"

// Fixed names, whereas GetItemLabel shows the same two items in the user's language.
const char* const MUROptItemValue = "Value";
const char* const MUROptItemLimit = "Limit";

namespace {

const char* const SInvalidLimit = "<PLK>Nieprawidłowa definicja limitu.<ENU>Invalid limit specification.";
const char* const SDiscreteLimit = "<PLK>Dokładne limity nie są dopuszczalne dla ciągłych "
                                   "wskaźników.<ENU>Discrete limits are invalid for continuous "
                                   "indicators.";

// Null when the factory has no selector function. A criterion without a selector matches no cell
// in FindLimit and DeleteLimits, and has no indicator to check.
std::unique_ptr<TMURCellSelector> NewSelector(TMUBSurvey* survey, const TQORObjectList* cols,
                                              const TQORObjectList* rows)
{
    const auto& create = GetResElemFactory().CreateOptSelector;
    return create ? create(survey, cols, rows) : nullptr;
}

std::string ReplaceAll(std::string text, char from, char to)
{
    if (from != to)
        for (char& c : text)
            if (c == from)
                c = to;
    return text;
}

bool HasErrors(const TQORMsgList& messages)
{
    // Messages of other kinds do not make a limit invalid.
    return messages.CountOfKinds({&TQORMsgKind_Error, &TQORMsgKind_FatalError}) > 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Operators

const TMURMPOptExprOperatorMin& TMURMPOptExprOperatorMin::Class()
{
    // One shared instance, so criteria can hold a plain pointer to it and their copies can take
    // over that pointer without owning anything.
    static const TMURMPOptExprOperatorMin instance;
    return instance;
}

const TMURMPOptExprOperatorMax& TMURMPOptExprOperatorMax::Class()
{
    static const TMURMPOptExprOperatorMax instance;
    return instance;
}

// ---------------------------------------------------------------------------------------
// Criteria

TMUROptElem::TMUROptElem(TMUBSurvey* survey) : Survey(survey) {}

TMUROptElem::~TMUROptElem() = default;

// Leaves one of three states: operator set and no codes, codes and no operator, or neither. With
// an end token the limit is a statement of a definition; without one it must fill the whole text.
void TMUROptElem::ParseLimit(TMUVScanner& scanner, const TQORTokenClass* endTokenClass)
{
    // Starts from the defaults, so a second "expr" in the same block replaces the first instead of
    // mixing with it.
    Operator = nullptr;
    WeightGiven = false;
    Weight = 1;
    Codes.reset();
    const TQORToken* token = scanner.Token();
    if (token->IsA(TQORTokenIdentifier::Class) &&
        (SameText(token->GetText(), "min") || SameText(token->GetText(), "max"))) {
        if (SameText(token->GetText(), "min"))
            Operator = &TMURMPOptExprOperatorMin::Class();
        else
            Operator = &TMURMPOptExprOperatorMax::Class();
        scanner.NextToken();
        // SkipToken has already moved past the number, hence PrevToken. "min 2" gives Weight 2 and
        // WeightGiven true; plain "min" keeps Weight 1 and WeightGiven false, so the text is later
        // written back without a number.
        if (scanner.SkipToken(TQORTokenInteger::Class)) {
            Weight = scanner.PrevToken()->As<TQORTokenInteger>()->Value();
            WeightGiven = true;
        } else if (scanner.SkipToken(TQORTokenFloat::Class)) {
            Weight = scanner.PrevToken()->As<TQORTokenFloat>()->Value();
            WeightGiven = true;
        }
        // Nothing may follow the weight. In typed text such as "max 2 3" the leftover 3 is
        // reported as a message, and Create looks through the messages once parsing is done.
        if (endTokenClass)
            scanner.ExpectToken(*endTokenClass, TMUVMsgError_InstrSepExpected, true);
        else if (!scanner.Token()->IsA(TQORTokenEOF::Class))
            scanner.AddMsgAt(TMUVMsgError_InstrSepExpected, scanner.Token()->StartPos());
        return;
    }
    // A written criterion without operator and codes: "expr = ;".
    if (endTokenClass && token->IsA(*endTokenClass)) {
        // The separator has to be consumed here, as in the other branches, so that reading goes on
        // with the next statement.
        scanner.NextToken();
        return;
    }
    // Whatever does not start with "min" or "max" is taken for codes and ranges. From here on the
    // criterion counts as a constraint, because IsConstraint only tests this pointer.
    Codes = std::make_unique<TMUVCodeList>();
    ReadCodeList(*Codes, scanner, endTokenClass);
}

// Empty text is not an error: it gives a criterion with a selector but neither operator nor codes.
// The text is overwritten only at the end, so it is unchanged when an exception leaves the method.
std::unique_ptr<TMUROptElem> TMUROptElem::Create(TMUBSurvey* survey, const TQORObjectList* cols,
                                                 const TQORObjectList* rows, std::string& text)
{
    auto elem = std::make_unique<TMUROptElem>(survey);
    elem->Selector = NewSelector(survey, cols, rows);
    if (!text.empty()) {
        const TFormatSettings& settings = GetLangManager().FormatSettings();
        // The decimal separator must be replaced first. With "," for decimals and ";" for lists,
        // "1,5;3" becomes "1.5;3" and then "1.5,3"; in the other order the list comma would be
        // turned into a point as well.
        const std::string typed =
            ReplaceAll(ReplaceAll(text, settings.DecimalSeparator, '.'), settings.ListSeparator, ',');
        TQORMsgList messages(100, 100);
        // Errors can arrive as an exception or as collected messages. Both end in the same
        // EQORException, the type SetLimit catches.
        try {
            auto scanner = TQORScanner::CreateFromText<TMUVScanner>(typed, &messages);
            // Loads the first token, which ParseLimit inspects before it advances.
            scanner->NextToken();
            elem->ParseLimit(*scanner, nullptr);
        } catch (const EMsgList&) {
            throw EQORException(SInvalidLimit);
        }
        if (HasErrors(messages))
            throw EQORException(SInvalidLimit);
    }
    // Gives the caller the normalised form: a weight typed as 2.50 comes back as 2.5 with the
    // language's decimal separator.
    text = elem->GetText();
    return elem;
}

std::unique_ptr<TQORObject> TMUROptElem::CreateCopy() const
{
    // The object built below is a plain TMUROptElem, so a derived class needs its own CreateCopy
    // to keep its type and added fields.
    CheckCopiedAsItsOwnClass(typeid(TMUROptElem));
    auto copy = std::make_unique<TMUROptElem>(Survey);
    copy->Operator = Operator;
    copy->WeightGiven = WeightGiven;
    copy->Weight = Weight;
    if (Codes)
        copy->Codes = CopyObject(*Codes);
    // Codes and selector are owned by the element and may be null, so they are duplicated only
    // when present; the operator pointer above can be shared.
    if (Selector)
        copy->Selector = CopyObject(*Selector);
    return copy;
}

std::string TMUROptElem::GetText() const
{
    if (Operator)
        return WeightGiven ? Operator->Name() + " " + Format("%g", {Weight}) : Operator->Name();
    if (Codes)
        return CodeListToString(*Codes, GetLangManager().FormatSettings());
    return {};
}

// Uses fixed settings instead of the language's, so a definition does not depend on who saves it.
// With a decimal comma, GetText shows "min 1,5" where this gives "min 1.5".
std::string TMUROptElem::GetDefText() const
{
    if (Operator)
        return WeightGiven ? Operator->ID() + " " + Format("%g", {Weight}, TFormatSettings{}) : Operator->ID();
    if (Codes)
        return CodeListToUSAString(*Codes);
    return {};
}

void TMUROptElem::ReadDef(TMUBSurvey* survey, TMUVScanner& scanner)
{
    MUZReadBlockStatements(
        scanner,
        [&] {
            // Other nested blocks are skipped whole, and the statements behind them are still
            // read.
            if (!scanner.SkipDefStart("dataInfo")) {
                MUZSkipUnknownDef(scanner);
                return;
            }
            // TMURParDefOpt::ReadBody has already tried to create a selector; this covers an
            // element read without that preparation.
            if (!Selector)
                Selector = NewSelector(survey, nullptr, nullptr);
            if (Selector) {
                Selector->ReadBody(survey, scanner);
            } else {
                // No result engine to read the cell's elements: the block is kept out.
                scanner.SkipDefinition(MUZStartOfLastToken(scanner));
            }
        },
        [&] {
            if (!scanner.ReadKeyAssign("expr"))
                return false;
            ParseLimit(scanner, &TMUVTokenInstrSep);
            return true;
        });
}

void TMUROptElem::WriteDef(std::string& out, int indent) const
{
    WriteDefStart(out, indent, "element");
    WriteDefValue(out, indent, "expr", "", GetDefText());
    // Without a selector the element is written with its limit alone, and reading it back gives a
    // criterion tied to no particular cell.
    if (Selector)
        Selector->WriteDef(out, indent);
    WriteDefEnd(out, indent);
}

std::unique_ptr<TQORObject> TMUROptElemList::CreateCopy() const
{
    auto copy = std::make_unique<TMUROptElemList>();
    copy->CopyItemsFrom(*this);
    return copy;
}

// ---------------------------------------------------------------------------------------
// The optimisation parameter

const TMURParClass& TMURParDefOpt::MetaClass()
{
    class TOptClass : public TMURParClassOf<TMURParDefOpt> {
    public:
        using TMURParClassOf<TMURParDefOpt>::TMURParClassOf;
        bool HasWizardStep() const override { return true; }
    };
    // The single metaclass object is also the identity of the class: exact class tests in
    // TMURParList compare its address.
    static const TOptClass cls("TMURParDefOpt", &TMURPar::MetaClass());
    return cls;
}

// Criteria_ is never null: it is created here and CopyFrom replaces it with a copy of another
// list. The other methods dereference it without a test.
TMURParDefOpt::TMURParDefOpt(TMUBSurvey* survey) : TMURPar(survey), Criteria_(std::make_unique<TMUROptElemList>()) {}

void TMURParDefOpt::CopyFrom(const TMURRWObject& source)
{
    TMURPar::CopyFrom(source);
    // The cast is unchecked, so the source must be a TMURParDefOpt.
    const auto& opt = static_cast<const TMURParDefOpt&>(source);
    Criteria_ = CopyObject(*opt.Criteria_);
    PresetMinReach = opt.PresetMinReach;
    PresetMaxBudget = opt.PresetMaxBudget;
}

bool TMURParDefOpt::IsAllowedIn(const TMURParList& list)
{
    // A descendant of the press-titles class is enough, wherever it lies in the list.
    return list.FindNthOfClass(TMURParPressTitles::MetaClass(), false, 0) != nullptr;
}

bool TMURParDefOpt::SetLimit(std::string& text, const TQORObjectList& cols, const TQORObjectList& rows)
{
    // The cell keeps its criteria until the new one is known to be valid: a typing slip must
    // not drop the cell's objective or constraint.
    std::string parsed = text;
    std::unique_ptr<TMUROptElem> elem;
    try {
        elem = TMUROptElem::Create(Survey(), &cols, &rows, parsed);
    } catch (const EQORException& e) {
        ShowErrorBox(e.RawMessage());
        return false;
    }
    // Only constraints can be refused here. An objective has no codes, and a cell without a
    // selector or press indicator gives nothing to judge by.
    if (elem->Codes && CodeListIsDiscrete(*elem->Codes) && elem->Selector) {
        const TMUZMediaInd* ind = elem->Selector->GetPressIndicator();
        if (ind && ind->IsContinuous()) {
            ShowErrorBox(SDiscreteLimit);
            return false;
        }
    }
    // The old criteria must go before the new one is added, since the new one selects the same
    // cell and would be deleted with them.
    DeleteLimits(cols, rows);
    Criteria_->AddNew(std::move(elem));
    text = parsed;
    return true;
}

void TMURParDefOpt::DeleteLimits(const TQORObjectList& cols, const TQORObjectList& rows)
{
    // Runs backwards so that a deletion does not shift items still to be visited, and goes on
    // after a match because a cell may have several criteria.
    for (int i = Criteria_->Count() - 1; i >= 0; --i) {
        TMUROptElem* elem = Criteria_->GetOptElem(i);
        if (elem->Selector && elem->Selector->MatchesCell(cols, rows))
            Criteria_->Delete(i);
    }
}

// Reading a definition does not check for two elements on one cell; searching from the end lets
// the later one win. The result still belongs to the list and is gone once its criterion is
// deleted.
TMUROptElem* TMURParDefOpt::FindLimit(const TQORObjectList& cols, const TQORObjectList& rows)
{
    for (int i = Criteria_->Count() - 1; i >= 0; --i) {
        TMUROptElem* elem = Criteria_->GetOptElem(i);
        if (elem->Selector && elem->Selector->MatchesCell(cols, rows))
            return elem;
    }
    return nullptr;
}

std::string TMURParDefOpt::GetKindName() const { return Tr("<PLK>Optymalizacja<ENU>Optimization"); }

void TMURParDefOpt::ReadBody(TMUVScanner& scanner, TMUBSurvey* survey)
{
    // Reading replaces the criteria instead of adding to them.
    Criteria_->Clear();
    MUZReadBlockStatements(
        scanner,
        [&] {
            if (!scanner.SkipDefStart("element")) {
                MUZSkipUnknownDef(scanner);
                return;
            }
            auto elem = std::make_unique<TMUROptElem>(survey);
            // No cell is known yet; the "dataInfo" block supplies it in ReadDef.
            elem->Selector = NewSelector(survey, nullptr, nullptr);
            elem->ReadDef(survey, scanner);
            Criteria_->AddNew(std::move(elem));
        },
        [&] { return ReadKey(scanner); });
}

void TMURParDefOpt::WriteBody(std::string& out, int indent) const
{
    TMURPar::WriteBody(out, indent);
    // Written in list order, which matters when two criteria share a cell, because FindLimit takes
    // the last.
    for (int i = 0; i < Criteria_->Count(); ++i)
        Criteria_->GetOptElem(i)->WriteDef(out, indent);
}

void TMURParDefOpt::RelinkToParList(TMURParList& list)
{
    TMURPar::RelinkToParList(list);
    for (int i = 0; i < Criteria_->Count(); ++i)
        if (TMURCellSelector* selector = Criteria_->GetOptElem(i)->Selector.get())
            selector->RelinkToParList(list);
}

// The criteria stay in the list; only the links their selectors hold to the parameter are dropped.
void TMURParDefOpt::ForgetPar(const TMURPar& par)
{
    for (int i = 0; i < Criteria_->Count(); ++i)
        if (TMURCellSelector* selector = Criteria_->GetOptElem(i)->Selector.get())
            selector->ForgetPar(par);
}

std::unique_ptr<TMURResElemBasic> TMURParDefOpt::CreateResElem(TMURItemPos pos, bool listed,
                                                               bool expansion, bool groupHeads)
{
    (void)listed;
    (void)expansion;
    (void)groupHeads;
    const auto& create = GetResElemFactory().CreateOpt;
    // X is the item, 0 for the value and 1 for the limit, and must agree with GetItemDims and
    // GetItemLabel. Any other X, or a factory without the function, gives null.
    if (pos.X < 0 || pos.X >= 2 || !create)
        return nullptr;
    return create(Survey(), pos.X, this);
}

TMURItemDims TMURParDefOpt::GetItemDims(bool listed, bool groupHeads, bool expansion) const
{
    (void)listed;
    (void)groupHeads;
    (void)expansion;
    return {2, 1};
}

std::string TMURParDefOpt::GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption,
                                        bool expansion, bool groupHeads) const
{
    (void)listed;
    (void)codes;
    (void)labelOption;
    (void)expansion;
    (void)groupHeads;
    if (pos.X == 1)
        return Tr("<PLK>Limit<ENU>Limit");
    if (pos.X == 0)
        return Tr("<PLK>Wartość<ENU>Value");
    return {};
}
