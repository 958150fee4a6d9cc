/*
 * Names table lines by copies of the result elements that define them, finds those lines again in
 * other element lists, and reads and writes the selectors as "def" blocks. AddElemsFrom fills a
 * selector; Matches, MatchesAt and MapPositions compare it with a list, and all three go through
 * ElemEquals, which may exchange a stored element, so matching can change the selector. Each kind
 * plugs into the shared copying, reading and writing through virtual methods. Elements point at
 * parameters they don't own: MURRelinkElems sets those links, and MURForgetParInElems must clear
 * them before a parameter is freed.
 */
#include "results/selectors.h"

#include "datakit/read_helpers.h"
#include "deflang/writer.h"
#include "framework/strutils.h"
#include "parameters/par_list.h"
#include "parameters/params.h"
#include "parameters/question_par.h"
#include "results/gen_elems.h"

#include <cctype>
#include <typeinfo>

namespace {

// True when one class descends from the other, in either direction. TMURResTVDays and its base
// TMURResElemTV are related; TMURResTVDays and TMURResTVInd, two children of that base, are not.
bool Related(const TMURResElem& a, const TMURResElem& b)
{
    const TMURResElemClass& ca = a.ClassType();
    const TMURResElemClass& cb = b.ClassType();
    return ca.InheritsFrom(&cb) || cb.InheritsFrom(&ca);
}

bool SameClass(const TMURResElem& a, const TMURResElem& b)
{
    return &a.ClassType() == &b.ClassType();
}

// A copy of the element without flags, for a selector.
std::unique_ptr<TMURResElem> SelectorCopy(TMURResElem& elem)
{
    return elem.ClassType().CreateFrom(elem.Survey(), &elem);
}

// Answers null when the parameter no longer holds a sub-parameter with this GUID, which ElemEquals
// treats as a case of its own.
TMURSubPar* FindSubParByGUID(const TMURParMulti& par, const TGUID& guid)
{
    for (int i = 0; i < par.SubPars().Count(); ++i)
        if (par.SubPars().GetSubPar(i)->GUID == guid)
            return par.SubPars().GetSubPar(i);
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TMURTableDataInfo

TMURTableDataInfo::TMURTableDataInfo() : Elems_(std::make_unique<TMURResElemList>(true)) {}

TMURTableDataInfo::~TMURTableDataInfo() = default;

std::unique_ptr<TQORObject> TMURTableDataInfo::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TMURTableDataInfo));
    return CopySelector();
}

std::unique_ptr<TQORObject> TMURTableDataInfo::CopySelector() const
{
    // Create is virtual, so the copy gets the receiver's class, and CopyOwnFields can rely on both
    // sides being of that class. A kind that doesn't override Create would be copied as its base.
    auto copy = Create();
    copy->CopyOwnFields(*this);
    for (int i = 0; i < Elems_->Count(); ++i)
        copy->Elems_->AddNew(std::unique_ptr<TMURResElem>(
            static_cast<TMURResElem*>(Elems_->GetElem(i)->CreateCopy().release())));
    return copy;
}

void TMURTableDataInfo::CopyOwnFields(const TMURTableDataInfo&) {}

std::string TMURTableDataInfo::GetDefKey() const { return "dataInfo"; }

bool TMURTableDataInfo::ReadDefKey(TMUVScanner&) { return false; }

void TMURTableDataInfo::WriteDefKeys(std::string&, int) const {}

std::unique_ptr<TMURTableDataInfo> TMURTableDataInfo::Create() const
{
    return std::make_unique<TMURTableDataInfo>();
}

void TMURTableDataInfo::Transpose()
{
    for (int i = 0; i < Elems_->Count(); ++i)
        Elems_->GetElem(i)->Transpose();
}

void TMURTableDataInfo::AddElemsFrom(const TMURResElemList& elems)
{
    for (int i = 0; i < elems.Count(); ++i) {
        // The selector stores its own copy of the resolved element, so it doesn't depend on the
        // list it was made from.
        TMURResElem* elem = GetTargetAt(elems, i);
        if (elem)
            Elems_->AddNew(SelectorCopy(*elem));
    }
}

// Without a multi-parameter or a sub-parameter GUID, the values alone decide. With both, the GUIDs
// must agree and the sub-parameter must still exist; otherwise the pair is unequal unless loose is
// set, which falls back to the values.
bool TMURTableDataInfo::ElemEquals(TMURResElem* p, int j, bool loose)
{
    TMURResElem* s = Elems_->GetElem(j);
    auto* multi = dynamic_cast<TMURParMulti*>(s->GetPar());
    if (multi && !IsNullGUID(s->ParSubGUID)) {
        TMURSubPar* sub = FindSubParByGUID(*multi, s->ParSubGUID);
        if (sub && p->ParSubGUID == s->ParSubGUID) {
            // A grouped sub-parameter, or one without elements, matches any of its items. If the
            // selector holds item 3 and the line shows item 5, the answer is true and the selector
            // holds item 5 from then on.
            if (sub->Grouped || !sub->HasElems()) {
                // The selector follows the sub-parameter whatever its current item: it takes
                // the line's element in place of its own, at the same position.
                Elems_->Put(j, SelectorCopy(*p));
                return true;
            }
            return p->TableDataInfo_ComparePrivate(*s);
        }
        return loose && p->TableDataInfo_ComparePrivate(*s);
    }
    return p->TableDataInfo_ComparePrivate(*s);
}

// Selector elements left over at the end don't make the match fail: a selector of two elements
// against a line that meets only one answers true with count 1. A caller that needs a full match
// has to compare count with the number of selector elements.
bool TMURTableDataInfo::Matches(const TMURResElemList& elems, int& count, bool loose)
{
    count = 0;
    if (elems.Count() == 0 || Elems_->Count() == 0)
        return elems.Count() == 0 && Elems_->Count() == 0;
    // Keeps a selector element from being used twice, so several elements of one class pair up in
    // list order.
    std::vector<bool> taken(static_cast<size_t>(Elems_->Count()), false);
    for (int k = 0; k < elems.Count(); ++k) {
        TMURResElem* p = GetTargetAt(elems, k);
        if (!p)
            continue;
        for (int j = 0; j < Elems_->Count(); ++j) {
            if (taken[static_cast<size_t>(j)] || !Related(*p, *Elems_->GetElem(j)))
                continue;
            // The first free related element decides, and later ones aren't tried. With elements A
            // and B of one class, the line A, B doesn't match the selector B, A. The class is
            // tested first so that ElemEquals can't replace an element by one of another class.
            if (!SameClass(*p, *Elems_->GetElem(j)) || !ElemEquals(p, j, loose))
                return false;
            ++count;
            taken[static_cast<size_t>(j)] = true;
            break;
        }
    }
    // A line whose elements were all passed over hasn't matched anything, so it must not count as
    // a match.
    return count > 0;
}

// positions is indexed by selector element and holds list positions, the form MapPositions fills
// in. Entries outside the list, such as -1, are skipped, and a shorter vector leaves the remaining
// selector elements uncompared.
bool TMURTableDataInfo::MatchesAt(const TMURResElemList& elems, const std::vector<int>& positions,
                                  int& count)
{
    count = 0;
    bool result = false;
    for (int i = 0; i < Elems_->Count() && static_cast<size_t>(i) < positions.size(); ++i) {
        const int pos = positions[static_cast<size_t>(i)];
        if (pos < 0 || pos >= elems.Count())
            continue;
        TMURResElem* p = GetTargetAt(elems, pos);
        if (!p || !Related(*p, *Elems_->GetElem(i)))
            continue;
        // The loop stops at the first unequal pair, so a final true means that at least one pair
        // was compared and every compared pair was equal. Skipped pairs leave the result as it
        // was.
        result = SameClass(*p, *Elems_->GetElem(i)) && ElemEquals(p, i, false);
        if (!result)
            break;
        ++count;
    }
    return result;
}

// Unlike Matches, this tries every free related selector element, so order doesn't matter. For the
// list A, B and the selector B, A, all of one class, element A finds selector index 1 and B finds
// index 0, giving positions 1, 0 and count 2.
bool TMURTableDataInfo::MapPositions(const TMURResElemList& elems, std::vector<int>& positions,
                                     int& count)
{
    positions.assign(static_cast<size_t>(Elems_->Count()), -1);
    count = 0;
    bool result = false;
    for (int k = 0; k < elems.Count(); ++k) {
        TMURResElem* p = GetTargetAt(elems, k);
        if (!p)
            continue;
        // Tells an element that the selector has nothing free to compare with, which is passed
        // over, from one that had related candidates but equalled none, which fails the whole
        // mapping.
        bool candidates = false;
        bool matched = false;
        for (int i = 0; i < Elems_->Count(); ++i) {
            if (positions[static_cast<size_t>(i)] != -1 || !Related(*p, *Elems_->GetElem(i)))
                continue;
            candidates = true;
            if (SameClass(*p, *Elems_->GetElem(i)) && ElemEquals(p, i, false)) {
                positions[static_cast<size_t>(i)] = k;
                ++count;
                matched = true;
                break;
            }
        }
        if (!candidates)
            continue;
        if (!matched) {
            positions.assign(positions.size(), -1);
            return false;
        }
        result = true;
    }
    return result;
}

// The block name comes from the virtual GetDefKey. It must equal the GetItemDefKey of the list
// that reads the selector back, or ReadDef skips the block as unknown.
void TMURTableDataInfo::WriteDef(std::string& out, int indent) const
{
    WriteDefStart(out, indent, GetDefKey());
    for (int i = 0; i < Elems_->Count(); ++i)
        Elems_->GetElem(i)->WriteDef(out, indent);
    WriteDefKeys(out, indent);
    WriteDefEnd(out, indent);
}

void ReadDataInfoElems(TMURTableDataInfo& info, TMUBSurvey* survey, TMUVScanner& scanner)
{
    // The shared reader handles the element blocks and calls back for anything else, so the
    // virtual ReadDefKey lets each kind take its own keys.
    ReadDataInfoElems(info.Elems(), survey, scanner, [&] { return info.ReadDefKey(scanner); });
}

void MURRelinkElems(TMURResElemList& elems, const TMURParList& pars)
{
    for (int i = 0; i < elems.Count(); ++i)
        if (TMURResElem* elem = elems.GetElem(i)) {
            // The result is set even when no parameter was found, so an element can't keep a
            // pointer from an earlier list.
            elem->SetPar(pars.FindMultiParBySubParGUID(elem->ParSubGUID));
            MURBindUserResponse(*elem, pars);
        }
}

// Has to run while the parameter is still alive, because the cast and the axis test below read it.
void MURForgetParInElems(TMURResElemList& elems, const TMURPar& par)
{
    // A question split into its axes makes its items' elements with the parameter that
    // stands for its first axis, which it owns.
    const auto* questions = dynamic_cast<const TMURParDefQuestions*>(&par);
    for (int i = 0; i < elems.Count(); ++i)
        if (TMURResElem* elem = elems.GetElem(i)) {
            if (elem->GetPar() == &par || (questions && questions->HoldsAxisPar(elem->GetPar())))
                elem->SetPar(nullptr);
            // Done for every element, not just those unlinked above: an answer of a user question
            // can be bound separately from the element's parameter.
            MURUnbindUserResponse(*elem, par);
        }
}

// ---------------------------------------------------------------------------------------
// Kinds

std::unique_ptr<TMURTableDataInfo> TMURTableDataInfoMPOpt::Create() const
{
    // This kind doesn't override GetDefKey, so it is written under the base name "dataInfo".
    return std::make_unique<TMURTableDataInfoMPOpt>();
}

std::unique_ptr<TQORObject> TMURTableDataInfoMPOpt::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TMURTableDataInfoMPOpt));
    return CopySelector();
}

// Chart series

std::unique_ptr<TQORObject> TMURChartDataInfo::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TMURChartDataInfo));
    return CopySelector();
}

void TMURChartDataInfo::CopyOwnFields(const TMURTableDataInfo& source)
{
    const auto& src = static_cast<const TMURChartDataInfo&>(source);
    HasSeries = src.HasSeries;
    SeriesText = src.SeriesText;
}

std::string TMURChartDataInfo::GetDefKey() const { return "chartDataInfo"; }

std::unique_ptr<TMURTableDataInfo> TMURChartDataInfo::Create() const
{
    return std::make_unique<TMURChartDataInfo>();
}

bool TMURChartDataInfo::ReadDefKey(TMUVScanner& scanner)
{
    // "stat" is accepted but not kept: answering true stops the caller from reporting it as
    // unknown, and WriteDefKeys doesn't write it back.
    if (MUZKeyStandsHere(scanner, "stat")) {
        scanner.SkipStatement(false);
        return true;
    }
    if (!MUZKeyStandsHere(scanner, "object"))
        return false;
    scanner.NextToken();
    // Clears the earlier series first, so a repeated "object" key replaces it and an unreadable
    // one leaves nothing behind.
    HasSeries = false;
    SeriesText.clear();
    if (scanner.Token()->IsA(TQORTokenStringMultiLine::Class)) {
        // The long text as it stands in the source, its doubled ">>" undone.
        const TQORToken* token = scanner.Token();
        const std::string source = scanner.SourceText(token->StartPos(), token->EndPos());
        if (source.size() >= 4 && source.compare(0, 2, "<<") == 0 &&
            source.compare(source.size() - 2, 2, ">>") == 0) {
            // The writer puts the text on lines of its own and the closing ">>" indented.
            std::string text = UndoubleSubstr(source.substr(2, source.size() - 4), ">>");
            // Only line breaks are cut at the front, so the first line keeps its indentation,
            // while blanks are cut at the end too. A line break, "  a b", another line break and
            // two spaces become "  a b".
            const size_t begin = text.find_first_not_of("\r\n");
            const size_t end = text.find_last_not_of(" \t\r\n");
            SeriesText = begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
            HasSeries = true;
        }
        scanner.NextToken();
    } else if (scanner.Token()->IsA(TQORTokenString::Class)) {
        SeriesText = scanner.Token()->GetText();
        HasSeries = true;
        scanner.NextToken();
    }
    // A series that cannot be read leaves none; the rest of the statement is passed over.
    if (!scanner.Token()->IsA(TMUVTokenInstrSep)) {
        scanner.SkipStatement(true);
        return true;
    }
    scanner.NextToken();
    return true;
}

void TMURChartDataInfo::WriteDefKeys(std::string& out, int indent) const
{
    // Doubling ">>" keeps one inside the text from ending the long string early; ReadDefKey undoes
    // it.
    if (HasSeries)
        WriteDefObject(out, indent, "", "", DoubleSubstr(SeriesText, ">>"));
}

// Sort keys

std::unique_ptr<TQORObject> TMURSortDataInfo::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TMURSortDataInfo));
    return CopySelector();
}

void TMURSortDataInfo::CopyOwnFields(const TMURTableDataInfo& source)
{
    const auto& src = static_cast<const TMURSortDataInfo&>(source);
    // Only the pointer is copied: the copy and its source refer to the same parameter, which
    // neither owns.
    SortPar = src.SortPar;
    SortParIndex = src.SortParIndex;
    Orientation = src.Orientation;
    MatchedLine = src.MatchedLine;
    SortOrder = src.SortOrder;
}

std::string TMURSortDataInfo::GetDefKey() const { return "sortDataInfo"; }

std::unique_ptr<TMURTableDataInfo> TMURSortDataInfo::Create() const
{
    return std::make_unique<TMURSortDataInfo>();
}

// True means the key was dealt with, even if its value couldn't be read. A bad sortParIndex leaves
// the old index in place and still answers true.
bool TMURSortDataInfo::ReadDefKey(TMUVScanner& scanner)
{
    int32_t n = 0;
    if (MUZKeyStandsHere(scanner, "sortParIndex")) {
        if (scanner.ReadInteger("sortParIndex", n))
            SortParIndex = n;
        return true;
    }
    if (!MUZKeyStandsHere(scanner, "sortOrder"))
        return false;
    // Only a recognised direction counts as read: for any other value the caller reports the
    // key as unknown and skips the rest of the statement.
    if (!scanner.ReadKeyAssign("sortOrder"))
        return true; // reported and skipped by the reader
    if (!scanner.Token()->IsA(TQORTokenIdentifier::Class))
        return false;
    std::string id = scanner.Token()->GetText();
    // Makes "Descending" and "descending" equal. The cast to unsigned char is needed because
    // tolower is undefined for negative char values.
    for (auto& c : id)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    uint8_t order = 0;
    if (id == "ascending")
        order = 1;
    else if (id == "descending")
        order = 2;
    if (order == 0)
        return false;
    // The token is passed only once it was recognised, so an unknown word is still current when
    // the caller reports it. SortOrder is set before the separator is checked, so a missing
    // separator doesn't lose the direction.
    scanner.NextToken();
    SortOrder = order;
    scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    return true;
}

void TMURSortDataInfo::WriteDefKeys(std::string& out, int indent) const
{
    // The index means nothing without its parameter. Orientation and MatchedLine aren't written
    // either, so a key read back has their defaults, 0 and -1, until they are set again.
    if (SortPar)
        WriteDefInteger(out, indent, "sortParIndex", "", SortParIndex);
    // A key read without a direction it recognised sorts nothing; written as "descending" it
    // would sort the table the next time the report is opened.
    if (SortOrder != 0)
        WriteDefIdentifier(out, indent, "sortOrder", "", SortOrder == 1 ? "ascending" : "descending");
}

// ---------------------------------------------------------------------------------------
// Lists

TMURTableDataInfoList::TMURTableDataInfoList(std::string name)
    : TQORTypedList<TMURTableDataInfo>(true), Name(std::move(name))
{
}

void TMURTableDataInfoList::CopyListFrom(const TMURTableDataInfoList& source)
{
    CopyItemsFrom(source);
    Name = source.Name;
}

void TMURTableDataInfoList::Transpose()
{
    for (int i = 0; i < Count(); ++i)
        GetDataInfo(i)->Transpose();
}

std::unique_ptr<TMURTableDataInfo> TMURTableDataInfoList::AddDataInfo(const TMURResElemList& elems,
                                                                      bool add,
                                                                      TMURTableDataInfo** added)
{
    auto info = CreateItem();
    info->AddElemsFrom(elems);
    // The pointer stays valid after the move below, since only ownership changes hands. With add
    // the method returns null, so this is the caller's direct way to the new selector.
    if (added)
        *added = info.get();
    if (add) {
        AddNew(std::move(info));
        return nullptr;
    }
    return info;
}

std::size_t TMURTableDataInfoList::ReadDef(TMUBSurvey* survey, TMUVScanner& scanner, std::size_t maxCount)
{
    std::size_t dropped = 0;
    MUZReadBlockStatements(
        scanner,
        [&] {
            // Taken before "def" is passed, because both ways of skipping a block need the
            // position where it began.
            const TQORTextPos defPos = scanner.Token()->StartPos();
            scanner.NextToken(); // "def"
            if (!MUZKeyStandsHere(scanner, GetItemDefKey().c_str())) {
                MUZSkipUnknownBlock(scanner, defPos);
                return;
            }
            // Tested after the name, so unknown blocks don't count as dropped. Items already in
            // the list count towards the limit: with maxCount 2 and an empty list, four selectors
            // give two items and the answer 2.
            if (static_cast<std::size_t>(Count()) >= maxCount) {
                ++dropped;
                scanner.NextToken();
                scanner.SkipDefinition(defPos);
                return;
            }
            scanner.NextToken();
            auto info = CreateItem();
            ReadDataInfoElems(*info, survey, scanner);
            AddNew(std::move(info));
        },
        [] { return false; });
    return dropped;
}

void TMURTableDataInfoList::WriteDef(std::string& out, int indent) const
{
    if (Count() == 0)
        return;
    WriteDefStart(out, indent, Name);
    for (int i = 0; i < Count(); ++i)
        GetDataInfo(i)->WriteDef(out, indent);
    WriteDefEnd(out, indent);
}

std::unique_ptr<TQORObject> TMURChartDataInfoList::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TMURChartDataInfoList));
    auto copy = std::make_unique<TMURChartDataInfoList>(Name);
    copy->CopyListFrom(*this);
    return copy;
}

std::unique_ptr<TMURTableDataInfo> TMURChartDataInfoList::CreateItem() const
{
    return std::make_unique<TMURChartDataInfo>();
}

std::string TMURChartDataInfoList::GetItemDefKey() const { return "chartDataInfo"; }

TMURChartDataInfo* TMURChartDataInfoList::GetChartDataInfo(int index) const
{
    // The cast relies on the list holding only items of the kind its CreateItem makes; the same
    // goes for GetSortDataInfo.
    return static_cast<TMURChartDataInfo*>(Item(index));
}

std::unique_ptr<TQORObject> TMURSortDataInfoList::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TMURSortDataInfoList));
    auto copy = std::make_unique<TMURSortDataInfoList>(Name);
    copy->CopyListFrom(*this);
    return copy;
}

std::unique_ptr<TMURTableDataInfo> TMURSortDataInfoList::CreateItem() const
{
    return std::make_unique<TMURSortDataInfo>();
}

std::string TMURSortDataInfoList::GetItemDefKey() const { return "sortDataInfo"; }

TMURSortDataInfo* TMURSortDataInfoList::GetSortDataInfo(int index) const
{
    return static_cast<TMURSortDataInfo*>(Item(index));
}

void TMURSortDataInfoList::SetOrientation(uint8_t orientation)
{
    for (int i = 0; i < Count(); ++i)
        GetSortDataInfo(i)->Orientation = orientation;
}

// For MatchedLine values 3, 5, 3, -1 the last key goes as unmatched and the third as a repeat of
// the first, leaving 3, 5. The earlier key of equal ones survives, which is the one with the
// higher priority.
void TMURSortDataInfoList::RemoveUnmatched()
{
    // Going backwards keeps the indexes still to be visited valid after a deletion.
    for (int i = Count() - 1; i >= 0; --i) {
        const int32_t line = GetSortDataInfo(i)->MatchedLine;
        bool remove = line <= 0;
        for (int k = 0; k < i && !remove; ++k)
            remove = GetSortDataInfo(k)->MatchedLine == line;
        if (remove)
            Delete(i);
    }
}
