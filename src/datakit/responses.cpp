/*
 * Reads responses and response lists from the definition text and evaluates them against record
 * sets. A list hands its default columns, codes and attributes to the responses it reads, and each
 * response settles its codes when its own block ends. EvaluateRecords expects columns that are
 * already loaded and turns their values into match and no-answer flags per target record, joining
 * respondents (record set 0) and panels (higher indexes) through case ranges. BuildColumnGroups
 * needs responses that have been read, since it gathers their codes; the group captions and the
 * group count rest on its result.
 */
#include "datakit/responses.h"

#include "datakit/datakit_messages.h"
#include "datakit/storage/panel_join.h"
#include "datakit/read_helpers.h"
#include "datakit/undefined_values.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"
#include "framework/lang.h"

#include <algorithm>

namespace {

// Reads "column = identifier;" or "columnList = identifier, ...;" when one of them stands
// here; the columns become a new list.
bool ReadColumns(TMUVScanner& scanner, TMUBSurveyBase* survey,
                 std::unique_ptr<TMUBRecsetColList>& columns)
{
    if (MUZKeyStandsHere(scanner, "column")) {
        std::string text;
        if (scanner.ReadIdentifier("column", text)) {
            // The new list replaces the columns set before, such as those preset by the enclosing
            // list, but only once the identifier has been read; a failed read keeps the earlier
            // ones.
            columns = std::make_unique<TMUBRecsetColList>(survey);
            columns->AddNew(NewRecsetCol(survey, text));
        }
        return true;
    }
    if (MUZKeyStandsHere(scanner, "columnList")) {
        std::unique_ptr<TMUVTextList> names;
        if (scanner.ReadIdentifierList("columnList", names) && names) {
            columns = std::make_unique<TMUBRecsetColList>(survey);
            for (int i = 0; i < names->Count(); ++i)
                columns->AddNew(NewRecsetCol(survey, names->GetItem(i)->Text()));
        }
        return true;
    }
    return false;
}

// The codes of a response or of a list's defaults: the last of "code", "range" and
// "numeric" given wins.
struct TCodes {
    // Value counts only while this is set. A code list can be present at the same time, when
    // "code" was read after "range" or "numeric".
    bool Single = false;
    double Value = 0;
    std::unique_ptr<TMUVCodeList> Range;
    std::unique_ptr<TMUVCodeList> Numeric;

    bool Any() const { return Single || Range || Numeric; }
};

// Reads "code", "range" or "numeric" when one of them stands here. "code" keeps the code
// lists as they are (the response then matches its single code only where it has no range
// codes); "range" and "numeric" clear the single code and the other list.
bool ReadCodes(TMUVScanner& scanner, TCodes& codes, bool& codesDefined)
{
    if (MUZKeyStandsHere(scanner, "code")) {
        double value = 0;
        // Example: range codes 1 to 3 followed by code 5 leave both set. For a response
        // MatchesValue then still goes by 1 to 3, while OverlapCodes takes the 5.
        if (scanner.ReadNumber("code", value)) {
            codes.Value = value;
            codes.Single = true;
            codesDefined = true;
        }
        return true;
    }
    const bool range = MUZKeyStandsHere(scanner, "range");
    if (!range && !MUZKeyStandsHere(scanner, "numeric"))
        return false;
    // Without a proper assignment the statement still counts as taken, and the codes read before
    // stay in force.
    if (!scanner.ReadKeyAssign(range ? "range" : "numeric"))
        return true;
    auto list = std::make_unique<TMUVCodeList>();
    ReadCodeList(*list, scanner, &TMUVTokenInstrSep);
    // The old codes are dropped only after the new list has been read, so an exception thrown
    // while reading leaves them as they were.
    codes.Single = false;
    if (range) {
        codes.Numeric.reset();
        codes.Range = std::move(list);
    } else {
        codes.Range.reset();
        codes.Numeric = std::move(list);
    }
    codesDefined = true;
    return true;
}

// Reads "attr = word, ...;" when it stands here, adding the words' bits.
bool ReadAttributes(TMUVScanner& scanner, std::uint8_t& bits)
{
    if (!MUZKeyStandsHere(scanner, "attr"))
        return false;
    std::unique_ptr<TMUVTextList> words;
    if (!scanner.ReadIdentifierList("attr", words) || !words)
        return true;
    static const std::pair<const char*, std::uint8_t> known[] = {
        {"estIndependent", MUZAttr_EstIndependent},
        {"allowOverlaps", MUZAttr_AllowOverlaps},
        {"noMean", MUZAttr_NoMean},
        {"substStats", MUZAttr_SubstStats}};
    // Bits are only added, so a response can extend the attributes preset by its list but cannot
    // take one back. Letter case is ignored. An unknown word is reported at its own position and
    // the remaining words still count.
    for (int i = 0; i < words->Count(); ++i) {
        const TMUVTextElem* word = words->GetItem(i);
        bool found = false;
        for (const auto& [text, bit] : known)
            if (SameText(word->Text(), text)) {
                bits |= bit;
                found = true;
            }
        if (!found)
            scanner.AddMsgAt(TMUVMsgError_UnknownKey, word->Token()->StartPos());
    }
    return true;
}

// The index of the record set in the survey's list; -1 when it is not there.
int RecsetIndex(const TMUBRecsetList* recsets, const TMUBRecset* recset)
{
    // The answer -1 matters to the evaluation: it is neither the respondents' index 0 nor a
    // panel's index above 0, so no join is tried for such a record set.
    if (!recsets || !recset)
        return -1;
    return recsets->IndexOf(recset);
}

// The value of the record, or the missing value where the column has none.
double ValueAt(const TDynDoubleArr* values, std::int64_t record)
{
    if (!values || record < 0 || record >= static_cast<std::int64_t>(values->size()))
        return MUZMissingValue;
    return (*values)[static_cast<size_t>(record)];
}

// The records of a range that lie in [0, count).
TMUBCaseRange ClampRange(const TMUBCaseRange& range, std::int64_t count)
{
    // Both ends are inclusive. With 5 records, 3 to 7 becomes 3 to 4. A range wholly outside comes
    // out with First above Last, for example 6 to 8 becomes 6 to 4, and a loop from First to Last
    // then runs zero times; so it does for a count of 0, where Last becomes -1.
    TMUBCaseRange r = range;
    if (r.First < 0)
        r.First = 0;
    if (r.Last >= count)
        r.Last = static_cast<std::int32_t>(count - 1);
    return r;
}

// All the responses below the list, nested lists included, in order.
void CollectResponses(const TMUBResponseList& list, std::vector<TMUZResponse*>& out)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        TMUZSimpleDataObject* item = list.GetItem(i);
        if (auto* response = dynamic_cast<TMUZResponse*>(item))
            out.push_back(response);
        else if (auto* nested = dynamic_cast<TMUBResponseList*>(item))
            CollectResponses(*nested, out);
    }
}

// The codes a response is checked for overlaps with: its single code, else its range
// codes, else its numeric codes.
std::unique_ptr<TMUVCodeList> OverlapCodes(const TMUZResponse& r)
{
    // The single code goes first here, whereas CollectCodes puts it last. The result is never
    // null: a response without codes gives an empty list.
    if (!r.SingleCode && r.RangeCodes)
        return CopyObject(*r.RangeCodes);
    if (!r.SingleCode && r.NumericCodes)
        return CopyObject(*r.NumericCodes);
    auto list = std::make_unique<TMUVCodeList>();
    if (r.SingleCode)
        list->AddNew(std::make_unique<TMUVCodeSingle>(r.CodeValue));
    return list;
}

bool SameNonEmptyCodes(const TMUVCodeList* a, const TMUVCodeList* b)
{
    // A missing list equals nothing, not even another missing one. Otherwise two responses that
    // have only single codes would count as having the same range codes.
    if (!a || !b)
        return false;
    // The comparison normalises its arguments; the responses keep their codes as written.
    auto ca = CopyObject(*a);
    auto cb = CopyObject(*b);
    return CodeListsEqual(ca.get(), cb.get());
}

} // namespace

// ---------------------------------------------------------------------------------------
// What the survey answers to questions and responses

std::unique_ptr<TMUZResponse> TMUBSurveyBase::CreateResponse(TMUZDataObject* parent)
{
    return std::make_unique<TMUZResponse>(this, parent);
}

std::unique_ptr<TMUBResponseList> TMUBSurveyBase::CreateResponseList(TMUZDataObject* parent)
{
    return std::make_unique<TMUBResponseList>(this, parent);
}

std::unique_ptr<TMUBRecsetCol> TMUBSurveyBase::CreateRecsetCol(const std::string& columnText)
{
    const TMUBRecsetList* recsets = GetRecsets();
    // The first record set of the survey holds the respondents; it is handed to the new column
    // beside the whole list. Without record sets it is null.
    TMUBRecset* respondents = recsets && recsets->Count() > 0 ? recsets->GetItem(0) : nullptr;
    return std::make_unique<TMUBRecsetCol>(recsets, columnText, respondents);
}

// With no record sets every index is -1, so EvaluateRecords reaches only columns that lie in the
// target itself, which it recognises by pointer.
const TMUBRecsetList* TMUBSurveyBase::GetRecsets() const { return nullptr; }

// Null stands for "no join": records that could be reached only through it keep no match and no
// answer.
const TMUBRespInPanels* TMUBSurveyBase::GetRespInPanels(int recsetIndex) const
{
    (void)recsetIndex;
    return nullptr;
}

// Without the strict check the end of a response block neither calls CheckDefinition nor looks for
// similar responses.
bool TMUBSurveyBase::GetStrictCheck() const { return false; }

std::unique_ptr<TMUZResponse> NewResponse(TMUBSurveyBase* survey, TMUZDataObject* parent)
{
    // The survey's factory decides the class of the object. Without a survey, or when the factory
    // answers null, a plain response is made, so callers get an object in every case.
    std::unique_ptr<TMUZResponse> response = survey ? survey->CreateResponse(parent) : nullptr;
    return response ? std::move(response) : std::make_unique<TMUZResponse>(survey, parent);
}

std::unique_ptr<TMUBResponseList> NewResponseList(TMUBSurveyBase* survey, TMUZDataObject* parent)
{
    std::unique_ptr<TMUBResponseList> list = survey ? survey->CreateResponseList(parent) : nullptr;
    return list ? std::move(list) : std::make_unique<TMUBResponseList>(survey, parent);
}

std::unique_ptr<TMUBRecsetCol> NewRecsetCol(TMUBSurveyBase* survey, const std::string& columnText)
{
    std::unique_ptr<TMUBRecsetCol> col = survey ? survey->CreateRecsetCol(columnText) : nullptr;
    // The fallback column knows its text but is given neither the record sets nor the respondents.
    return col ? std::move(col) : std::make_unique<TMUBRecsetCol>(nullptr, columnText, nullptr);
}

// ---------------------------------------------------------------------------------------
// TMUZResponse

TMUZResponse::TMUZResponse(TMUBSurveyBase* survey, TMUZDataObject* parent)
    : TMUZSimpleDataObject(survey, parent)
{
}

TMUZResponse::~TMUZResponse() = default;

std::unique_ptr<TQORObject> TMUZResponse::CreateCopy() const
{
    // The copy has the same survey but no parent; whoever takes it places it in a tree. Lists are
    // copied as objects of their own, so changing the codes of the copy leaves this response
    // alone. The cached distinct values are not taken over.
    auto copy = std::make_unique<TMUZResponse>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    copy->Attributes = Attributes;
    copy->CodeValue = CodeValue;
    copy->SingleCode = SingleCode;
    if (RangeCodes)
        copy->RangeCodes = CopyObject(*RangeCodes);
    if (NumericCodes)
        copy->NumericCodes = CopyObject(*NumericCodes);
    if (GroupCodes)
        copy->GroupCodes = CopyObject(*GroupCodes);
    copy->ColumnMask = ColumnMask;
    copy->ColumnText = ColumnText;
    if (Columns)
        copy->Columns = CopyObject(*Columns);
    copy->Listed = Listed;
    copy->GroupHead = GroupHead;
    if (ColumnGroup)
        copy->ColumnGroup = CopyObject(*ColumnGroup);
    return copy;
}

bool TMUZResponse::MatchesValue(double value) const
{
    // Range codes take precedence over the single code, which is compared only when there are
    // none. An empty but present range list therefore does not fall back to CodeValue. Where
    // numeric codes exist beside range codes, the value must be in both lists.
    if (!RangeCodes)
        return value == CodeValue;
    if (!CodeListHasValue(*RangeCodes, value))
        return false;
    return !NumericCodes || CodeListHasValue(*NumericCodes, value);
}

bool TMUZResponse::HasAnswer(double value) const
{
    // With group codes only their values are answers: for group codes 1 to 5 a stored 9 counts as
    // no answer, though it is not the missing value. Without them everything but the missing value
    // is an answer.
    if (GroupCodes)
        return CodeListHasValue(*GroupCodes, value);
    return value != MUZMissingValue;
}

bool TMUZResponse::HasCodes() const { return SingleCode || RangeCodes || NumericCodes; }

void TMUZResponse::ComputeDistinctValues()
{
    // Filled apart and kept only when complete, so that a failed read caches nothing.
    auto distinct = std::make_unique<TDynDoubleArr>();
    // Only the first column is read. Without columns the result is an empty array, not null, and
    // the count becomes 0. The filter below dereferences NumericCodes, so callers check them
    // first.
    if (Columns && Columns->Count() > 0) {
        // The buffer is ours alone, so it is sorted where it stands.
        TDynDoubleArr& values = *distinct;
        Columns->GetItem(0)->ReadInto(values);
        // Sorting has to come first, as unique removes only neighbouring duplicates. For numeric
        // codes 1 to 5 the values 3, 1, 9, 3 become 1, 3, 3, 9, then 1, 3, 9, and the filter
        // leaves 1, 3.
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        std::erase_if(values, [this](double v) { return !CodeListHasValue(*NumericCodes, v); });
        values.shrink_to_fit();
    }
    // The array and its count are set together, so whichever getter is called first fills both.
    DistinctValues_ = std::move(distinct);
    DistinctValueCount_ = static_cast<std::int32_t>(DistinctValues_->size());
}

const TDynDoubleArr* TMUZResponse::GetDistinctValues()
{
    if (!NumericCodes)
        return nullptr;
    // The first call reads the column; later calls return the same array, which stays owned by the
    // response.
    if (!DistinctValues_)
        ComputeDistinctValues();
    return DistinctValues_.get();
}

std::int32_t TMUZResponse::GetDistinctValueCount()
{
    // A negative count means not yet determined. A response without numeric codes counts as one
    // value; otherwise the column is read to find out. The result is kept, so a later change of
    // codes does not show here.
    if (DistinctValueCount_ < 0) {
        if (!NumericCodes)
            DistinctValueCount_ = 1;
        else
            ComputeDistinctValues();
    }
    return DistinctValueCount_;
}

void TMUZResponse::CheckDefinition(TMUVScanner& scanner, bool codesDefined, bool columnsFixed)
{
    (void)scanner;
    (void)codesDefined;
    (void)columnsFixed;
}

void TMUZResponse::AddColumnsTo(TMUBRecsetColList& list) const
{
    // A column that several responses share enters the list once.
    if (Columns)
        for (int i = 0; i < Columns->Count(); ++i)
            list.AddUnique(*Columns->GetItem(i));
}

std::unique_ptr<TMUBRecsetColList> TMUZResponse::SelectColumns(TDynByteArr& matches,
                                                               TDynByteArr& noAnswer,
                                                               bool initialise,
                                                               const TMUBRecsetColList& loadedColumns,
                                                               TMUBRecset& recset)
{
    auto selected = std::make_unique<TMUBRecsetColList>(Survey());
    // The list only refers to columns owned by loadedColumns, which must outlive it. These are
    // used instead of the response's own column objects because their values are the loaded ones.
    selected->SetOwnsObjects(false);
    if (Columns)
        for (int i = 0; i < Columns->Count(); ++i) {
            // A column that was not loaded is left out without a message; the response is then
            // judged by its remaining columns.
            const int index = loadedColumns.IndexOf(*Columns->GetItem(i));
            if (index >= 0)
                selected->AddRef(loadedColumns.GetItem(index));
        }
    if (selected->Count() > 0)
        return selected;
    // A response with no usable column matches nothing and has no answer anywhere. Without
    // initialise the flags of earlier responses must survive, so they are left untouched.
    if (initialise) {
        const size_t count = static_cast<size_t>(std::max(recset.GetRecCount(), 0));
        matches.assign(count, 0);
        noAnswer.assign(count, 1);
    }
    return nullptr;
}

void TMUZResponse::EvaluateRecords(TDynByteArr& matches, TDynByteArr& noAnswer, bool initialise,
                                   const TMUBRecsetColList& loadedColumns, TMUBRecset& recset)
{
    const std::int64_t count = std::max(recset.GetRecCount(), 0);
    // The flags always cover the target's records, whatever the caller handed in.
    if (static_cast<std::int64_t>(matches.size()) != count)
        matches.resize(static_cast<size_t>(count), 0);
    // New entries get the values that change nothing when flags are combined: 0 for matches, which
    // are joined by "or", and 1 for no answer, which is joined by "and".
    if (static_cast<std::int64_t>(noAnswer.size()) != count)
        noAnswer.resize(static_cast<size_t>(count), 1);

    std::unique_ptr<TMUBRecsetColList> selected =
        SelectColumns(matches, noAnswer, initialise, loadedColumns, recset);
    if (!selected)
        return;

    const TMUBRecsetList* recsets = Survey() ? Survey()->GetRecsets() : nullptr;
    // The index selects the kind of join below: 0 is the respondents' record set, above 0 a panel,
    // -1 a set the survey does not list.
    const int target = RecsetIndex(recsets, &recset);
    // An index above 0 can only come from the survey's own list, so Survey() is not null when it
    // is used here. Null ranges mean that the survey has no join for this panel.
    auto joinOf = [&](int index) -> const TMUBCaseRangeArr* {
        const TMUBRespInPanels* join = index > 0 ? Survey()->GetRespInPanels(index) : nullptr;
        return join ? &join->Ranges() : nullptr;
    };
    // The flags of one respondent from its records in a panel: no answer while no record read
    // answers; a match at the first matching record, where the reading stops.
    auto fromPanel = [&](const TDynDoubleArr* values, const TMUBCaseRangeArr* ranges,
                         std::int64_t respondent, bool& m, bool& n) {
        m = false;
        n = true;
        if (!values || !ranges || respondent >= static_cast<std::int64_t>(ranges->size()))
            return;
        const TMUBCaseRange r =
            ClampRange((*ranges)[static_cast<size_t>(respondent)], static_cast<std::int64_t>(values->size()));
        // Example for a single code 3 and panel records missing, 3, 2: the first leaves both flags
        // as they are, the second clears "no answer" and sets the match, and the third is not
        // read. An empty range leaves no match and no answer.
        for (std::int64_t k = r.First; k <= r.Last; ++k) {
            const double v = (*values)[static_cast<size_t>(k)];
            if (HasAnswer(v))
                n = false;
            if (MatchesValue(v)) {
                m = true;
                break;
            }
        }
    };

    // One column's flags per target record; records it cannot reach have no match and no
    // answer.
    TDynByteArr colMatch(static_cast<size_t>(count));
    // Both buffers are allocated once and reused for each column.
    TDynByteArr colNoAnswer(static_cast<size_t>(count));
    bool first = true;
    for (int c = 0; c < selected->Count(); ++c) {
        const TMUBRecsetCol* col = selected->GetItem(c);
        const TDynDoubleArr* values = col->Values();
        // Refilled for each column, since the branches below may write only some of the records.
        // What stays as filled here counts as unreachable: no match and no answer.
        std::fill(colMatch.begin(), colMatch.end(), 0);
        std::fill(colNoAnswer.begin(), colNoAnswer.end(), 1);
        const int source = RecsetIndex(recsets, col->Recset());

        // Compared by pointer and before the indexes, so this also works when the survey lists no
        // record sets.
        if (col->Recset() == &recset) {
            // The column lies in the target itself.
            for (std::int64_t i = 0; i < count; ++i) {
                const double v = ValueAt(values, i);
                colMatch[static_cast<size_t>(i)] = MatchesValue(v);
                colNoAnswer[static_cast<size_t>(i)] = !HasAnswer(v);
            }
        } else if (target == 0 && source > 0) {
            // Panel records gathered per respondent.
            const TMUBCaseRangeArr* ranges = joinOf(source);
            // The target holds one record per respondent here, so the record number j is also the
            // index into the panel's ranges.
            for (std::int64_t j = 0; j < count; ++j) {
                bool m, n;
                fromPanel(values, ranges, j, m, n);
                colMatch[static_cast<size_t>(j)] = m;
                colNoAnswer[static_cast<size_t>(j)] = n;
            }
        } else if (source == 0 && target > 0) {
            // A respondent's value spread over its panel records.
            if (const TMUBCaseRangeArr* ranges = joinOf(target))
                for (size_t j = 0; j < ranges->size(); ++j) {
                    // A respondent beyond the end of the column yields the missing value, so a
                    // short column needs no check of its own.
                    const double v = ValueAt(values, static_cast<std::int64_t>(j));
                    const bool m = MatchesValue(v);
                    const bool n = !HasAnswer(v);
                    const TMUBCaseRange r = ClampRange((*ranges)[j], count);
                    for (std::int64_t i = r.First; i <= r.Last; ++i) {
                        // Flags are combined rather than set, in case a record lies in the ranges
                        // of more than one respondent: one match is enough, and no answer stays
                        // only if none of them answered.
                        colMatch[static_cast<size_t>(i)] |= m;
                        colNoAnswer[static_cast<size_t>(i)] &= n;
                    }
                }
        } else if (source > 0 && target > 0) {
            // From one panel through the respondents into another.
            const TMUBCaseRangeArr* from = joinOf(source);
            if (const TMUBCaseRangeArr* to = joinOf(target))
                for (size_t j = 0; j < to->size(); ++j) {
                    bool m, n;
                    // The respondent is the link: its records in the source panel are reduced to
                    // one pair of flags, which then goes to all its records in the target panel.
                    fromPanel(values, from, static_cast<std::int64_t>(j), m, n);
                    const TMUBCaseRange r = ClampRange((*to)[j], count);
                    for (std::int64_t i = r.First; i <= r.Last; ++i) {
                        colMatch[static_cast<size_t>(i)] |= m;
                        colNoAnswer[static_cast<size_t>(i)] &= n;
                    }
                }
        }

        // Only the first column of an initialising call replaces the flags. Further columns, and
        // responses evaluated without initialise, are merged into what is there.
        if (first && initialise) {
            matches = colMatch;
            noAnswer = colNoAnswer;
        } else {
            // A record matches if any column matches and has no answer only if no column has one.
            // Example for two records: matches 1, 0 with 0, 0 stay 1, 0; no-answer flags 0, 1 with
            // 1, 1 stay 0, 1.
            for (size_t i = 0; i < colMatch.size(); ++i) {
                matches[i] = matches[i] || colMatch[i];
                noAnswer[i] = noAnswer[i] && colNoAnswer[i];
            }
        }
        first = false;
    }
}

void TMUZResponse::GetValues(TDynDoubleArr& values, TMUBRecset& recset)
{
    const std::int64_t count = std::max(recset.GetRecCount(), 0);
    // Every early return below relies on this: the caller gets one missing value per record of the
    // target whenever no values can be delivered.
    values.assign(static_cast<size_t>(count), MUZMissingValue);
    if (!Columns || Columns->Count() != 1)
        return;
    TMUBRecsetCol* col = Columns->GetItem(0);
    // Declared before Load, so the column is released on every way out, also when loading throws.
    struct TRelease {
        TMUBRecsetCol* Col;
        ~TRelease() { Col->Release(); }
    } release{col};
    col->Load();
    const TDynDoubleArr* source = col->Values();
    // A value that HasAnswer rejects, for example one outside the group codes, is delivered as
    // missing.
    auto answer = [&](std::int64_t k) {
        const double v = ValueAt(source, k);
        return HasAnswer(v) ? v : MUZMissingValue;
    };

    if (col->Recset() == &recset) {
        for (std::int64_t i = 0; i < count; ++i)
            values[static_cast<size_t>(i)] = answer(i);
        return;
    }
    const TMUBRecsetList* recsets = Survey() ? Survey()->GetRecsets() : nullptr;
    const int target = RecsetIndex(recsets, &recset);
    // Across record sets only one direction is served: from the respondents (index 0) to a panel.
    // Other combinations keep the missing values.
    if (RecsetIndex(recsets, col->Recset()) != 0 || target <= 0)
        return;
    // A panel with fewer records than there are respondents gets no values at all.
    if (count < std::max(recsets->GetItem(0)->GetRecCount(), 0))
        return;
    const TMUBRespInPanels* join = Survey()->GetRespInPanels(target);
    if (!join)
        return;
    const TMUBCaseRangeArr& ranges = join->Ranges();
    for (size_t j = 0; j < ranges.size(); ++j) {
        // Each respondent's value is fetched once and repeated over its panel records: with the
        // range 4 to 6, records 4, 5 and 6 get the same value.
        const double v = answer(static_cast<std::int64_t>(j));
        const TMUBCaseRange r = ClampRange(ranges[j], count);
        for (std::int64_t i = r.First; i <= r.Last; ++i)
            values[static_cast<size_t>(i)] = v;
    }
}

bool TMUZResponse::IsFromOtherRecset(const TMUBRecset* recset) const
{
    // Only the first column is looked at. A response without columns is not from another record
    // set.
    return Columns && Columns->Count() > 0 && Columns->GetItem(0)->Recset() != recset;
}

bool TMUZResponse::SameColumnSet(const TMUZResponse& other) const
{
    // The order of the columns does not matter: with equal counts, each column only has to occur
    // in the other list. A response without a column list is never the same as another, unlike in
    // CheckOverlaps, where two such responses count as having equal columns.
    if (!Columns || !other.Columns || Columns->Count() != other.Columns->Count())
        return false;
    for (int i = 0; i < Columns->Count(); ++i)
        if (other.Columns->IndexOf(*Columns->GetItem(i)) < 0)
            return false;
    return true;
}

std::unique_ptr<TMUVCodeList> TMUZResponse::CollectCodes() const
{
    // Numeric codes go before range codes and these before the single code. The caller gets a list
    // of its own and never null; it is empty for a response without codes.
    if (NumericCodes)
        return CopyObject(*NumericCodes);
    if (RangeCodes)
        return CopyObject(*RangeCodes);
    auto list = std::make_unique<TMUVCodeList>();
    if (SingleCode)
        list->AddNew(std::make_unique<TMUVCodeSingle>(CodeValue));
    return list;
}

TMUZListItem* TMUZResponse::AddToListView(TMUZListViewSink& view)
{
    // A response without a name would show as an empty row, so it gets a translated general text
    // instead.
    if (Name.empty())
        return view.AddItem(Tr(TMUZText_SelectValuesRange), this);
    return TMUZSimpleDataObject::AddToListView(view);
}

std::string TMUZResponse::GetCaptionWithCode(bool showCodes, bool appendCodes, bool countColumns,
                                             int distinctIndex)
{
    const TFormatSettings& settings = GetLangManager().FormatSettings();
    std::string caption = GetFullName();
    // No single code can be shown when the response takes no part in means, or when its columns
    // are counted and there is more than one.
    const bool noCodes = HasAttr(MUZAttr_NoMean) ||
                         (countColumns && Columns && Columns->Count() > 1);
    if (showCodes && noCodes) {
        if (appendCodes)
            caption += " [--]";
    } else if (NumericCodes) {
        // Reached whatever appendCodes says, and also without showCodes, because only the value
        // tells the captions of one numeric response apart. With distinct values 1, 3 the index 1
        // appends " [3]"; an index outside the array appends nothing.
        const TDynDoubleArr* values = GetDistinctValues();
        if (values && distinctIndex >= 0 && distinctIndex < static_cast<int>(values->size()))
            caption += " " + Format("[%g]", {(*values)[static_cast<size_t>(distinctIndex)]}, settings);
    } else if (showCodes && appendCodes) {
        if (RangeCodes)
            caption += " [" + CodeListToString(*RangeCodes, settings) + "]";
        else if (SingleCode)
            caption += " " + Format("[%g]", {CodeValue}, settings);
    }
    return caption;
}

void TMUZResponse::GetGroupCaption(int shownCount, bool join, std::string& caption) const
{
    // For a group head the codes of the whole group replace the caption passed in; for other
    // responses it is kept. Group codes are preferred to range codes, and "[--]" stands for a
    // group without codes.
    if (GroupHead) {
        const TMUVCodeList* codes = nullptr;
        if (ColumnGroup)
            codes = ColumnGroup->GroupCodes ? ColumnGroup->GroupCodes.get()
                                            : ColumnGroup->RangeCodes.get();
        if (codes && codes->Count() > 0)
            caption = "[" + CodeListToString(*codes, GetLangManager().FormatSettings()) + "]";
        else
            caption = "[--]";
    }
    // With a single caption shown, the codes are enough and no name is put in front.
    if (shownCount <= 1)
        return;
    std::string prefix;
    if (GroupHead)
        prefix = ColumnGroup ? ColumnGroup->GetFullName() : std::string();
    else
        prefix = GetFullName();
    if (!GroupHead && prefix.empty())
        return;
    // join only decides about the blank: the name "Age" and the caption "[1]" give "Age [1]" with
    // it and "Age[1]" without. No blank is added when either part is empty.
    const bool blank = join && !prefix.empty() && !caption.empty();
    caption = prefix + (blank ? " " : "") + caption;
}

void TMUZResponse::ReadBody(TMUVScanner& scanner, const TQORTextPos& pos, bool columnsFixed,
                            bool codesDefined, TMUBResponseList* root)
{
    (void)pos;

    // Every block ends with these steps, also when reading stops for good.
    auto finish = [&] {
        // Group codes that already exist are brought in line with the codes just read, which is
        // why storeCodes has to run before this.
        if (GroupCodes) {
            CopyCodeList(*GroupCodes, *CollectCodes());
            NormalizeCodeList(*GroupCodes);
        }
        if (!Survey() || !Survey()->GetStrictCheck())
            return;
        CheckDefinition(scanner, codesDefined, columnsFixed);
        if (!root)
            return;
        // The comparison covers the whole tree below root, nested lists included, so similar
        // responses are also found in another list.
        std::vector<TMUZResponse*> others;
        CollectResponses(*root, others);
        for (const TMUZResponse* other : others) {
            if (other == this)
                continue;
            const bool sameCodes = (SingleCode && other->SingleCode && CodeValue == other->CodeValue) ||
                                   SameNonEmptyCodes(RangeCodes.get(), other->RangeCodes.get()) ||
                                   SameNonEmptyCodes(NumericCodes.get(), other->NumericCodes.get());
            // Both must agree, codes and columns; the same code in another column is normal. One
            // warning is enough, so the search ends at the first hit.
            if (sameCodes && Columns && Columns->SameColumns(other->Columns.get())) {
                scanner.AddMsgAt(TMUBMsgWarning_SimilarCodeCol, MUZStartOfLastToken(scanner));
                break;
            }
        }
    };

    // The codes start from what the enclosing list has preset. Until storeCodes runs, the
    // response's own code lists are empty pointers, so nothing in between may rely on them.
    TCodes codes;
    codes.Single = SingleCode;
    codes.Value = CodeValue;
    codes.Range = std::move(RangeCodes);
    codes.Numeric = std::move(NumericCodes);
    auto storeCodes = [&] {
        SingleCode = codes.Single;
        CodeValue = codes.Value;
        RangeCodes = std::move(codes.Range);
        NumericCodes = std::move(codes.Numeric);
    };

    MUZReadBlockStatements(
        scanner,
        [&] {
            // A response holds no nested blocks; the whole block is skipped so that its "end" is
            // not taken for the end of this one.
            MUZSkipForeignBlock(scanner, TMUBMsgError_UnexpectedDef);
        },
        [&] {
            if (MUZKeyStandsHere(scanner, "id")) {
                std::string id;
                // An empty or unreadable identifier keeps the old one. A duplicate is reported but
                // still stored, so reading goes on with the identifier as written.
                if (scanner.ReadIdentifier("id", id) && !id.empty()) {
                    ID = id;
                    TMUZSimpleDataObject* found =
                        root ? root->FindObject(DataClassOf<TMUZResponse>(), ID) : nullptr;
                    if (found && found != this)
                        scanner.AddMsgAt(TMUBError_IDNotUnique, MUZStartOfLastToken(scanner));
                }
                return true;
            }
            if (MUZReadObjectTexts(scanner, *this))
                return true;
            if (ReadColumns(scanner, Survey(), Columns))
                return true;
            // With fixed columns "columnMask" and "columnText" are not accepted: no reader takes
            // them and they are reported as unknown keys.
            if (!columnsFixed && MUZKeyStandsHere(scanner, "columnMask")) {
                std::string s;
                if (scanner.ReadString("columnMask", s, false, false))
                    ColumnMask = s;
                return true;
            }
            if (!columnsFixed && MUZKeyStandsHere(scanner, "columnText")) {
                std::string s;
                if (scanner.ReadString("columnText", s, false, false))
                    ColumnText = s;
                return true;
            }
            if (ReadCodes(scanner, codes, codesDefined))
                return true;
            return ReadAttributes(scanner, Attributes);
        },
        [&] {
            // The order matters: the codes return to the response first, since finish compares and
            // collects them from there. Both steps also run when the reading throws.
            storeCodes();
            finish();
        });
}

// ---------------------------------------------------------------------------------------
// TMUBResponseList

TMUBResponseList::TMUBResponseList(TMUBSurveyBase* survey, TMUZDataObject* parent)
    : TMUZDataObject(survey, parent)
{
    // Created at once, so the child list is there before the first response is added.
    EnsureChildren();
}

std::unique_ptr<TQORObject> TMUBResponseList::CreateCopy() const
{
    auto copy = std::make_unique<TMUBResponseList>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

TMUZListItem* TMUBResponseList::AddToListView(TMUZListViewSink& view)
{
    // The caller gets the item of the last child, or null for an empty list.
    TMUZListItem* last = nullptr;
    for (int i = 0; i < GetCount(); ++i)
        last = GetItem(i)->AddToListView(view);
    return last;
}

int TMUBResponseList::GetCount() const { return Children() ? Children()->Count() : 0; }

TMUZSimpleDataObject* TMUBResponseList::GetItem(int index) const
{
    return Children() ? Children()->GetItem(index) : nullptr;
}

TMUZResponse* TMUBResponseList::GetResponse(int index) const
{
    // Null also for a child that is a nested list, so callers looping over the children must test
    // the result.
    return dynamic_cast<TMUZResponse*>(GetItem(index));
}

int TMUBResponseList::IndexOf(const TMUZSimpleDataObject* item) const
{
    return Children() ? Children()->IndexOf(item) : -1;
}

bool TMUBResponseList::SameItems(const TMUBResponseList* a, const TMUBResponseList* b)
{
    // Two missing lists are the same, one missing list is not. Otherwise the lists must hold the
    // very same objects in the same order; equal copies do not count.
    if (!a || !b)
        return !a && !b;
    if (a->GetCount() != b->GetCount())
        return false;
    for (int i = 0; i < a->GetCount(); ++i)
        if (a->GetItem(i) != b->GetItem(i))
            return false;
    return true;
}

std::string TMUBResponseList::GetIDs() const
{
    std::string s;
    for (int i = 0; i < GetCount(); ++i)
        s += (i > 0 ? ", " : "") + GetItem(i)->GetID();
    return s;
}

std::string TMUBResponseList::GetNicks() const
{
    std::string s;
    for (int i = 0; i < GetCount(); ++i) {
        const TMUZSimpleDataObject* item = GetItem(i);
        // An item without a nick is listed by its name, so the text has one entry per item.
        s += (i > 0 ? ", " : "") + (item->Nick.empty() ? item->GetName() : item->GetNick());
    }
    return s;
}

TMUZResponse* TMUBResponseList::FindResponse(const std::string& id) const
{
    for (int i = 0; i < GetCount(); ++i) {
        TMUZSimpleDataObject* item = GetItem(i);
        // Nested lists are searched where they stand, so the first match in definition order wins.
        // Letter case is ignored.
        if (auto* nested = dynamic_cast<TMUBResponseList*>(item)) {
            if (TMUZResponse* found = nested->FindResponse(id))
                return found;
        } else if (auto* response = dynamic_cast<TMUZResponse*>(item)) {
            if (AnsiSameText(response->GetID(), id))
                return response;
        }
    }
    return nullptr;
}

bool TMUBResponseList::HasSeveralColumnSets() const
{
    std::vector<TMUZResponse*> responses;
    CollectResponses(*this, responses);
    for (size_t i = 0; i < responses.size(); ++i) {
        if (responses[i]->Columns && responses[i]->Columns->Count() > 1)
            return true;
        // Comparing neighbours is enough: responses with more than one column have already ended
        // the loop, so a chain of equal neighbours means one column throughout. Columns A, A, B
        // differ at the third response.
        if (i > 0 && !responses[i]->SameColumnSet(*responses[i - 1]))
            return true;
    }
    return false;
}

int TMUBResponseList::GetColumnGroupCount() const
{
    int n = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (const TMUZResponse* r = GetResponse(i); r && r->GroupHead)
            ++n;
    return n;
}

void TMUBResponseList::ReadBody(TMUVScanner& scanner, const TQORTextPos& pos, bool columnsFixed,
                                bool codesDefined, TMUBResponseList* root)
{
    (void)pos;
    // The defaults of this block; a nested block starts with none of its own.
    std::unique_ptr<TMUBRecsetColList> columns;
    // The defaults apply to the responses that follow in the block; one read before a default
    // statement does not get it.
    TCodes codes;
    std::uint8_t attributes = 0;
    bool defaultCodes = false;

    MUZReadBlockStatements(
        scanner,
        [&] {
            const TQORTextPos defPos = scanner.Token()->StartPos();
            scanner.NextToken();
            if (scanner.SkipKeyword("responseList")) {
                // A nested block is read into this same list rather than into a child list. Only
                // the defaults are scoped: the inner block starts empty, and the outer ones are
                // back in force after its end.
                ReadBody(scanner, defPos, columnsFixed, codesDefined, root);
            } else if (scanner.SkipKeyword("response")) {
                std::unique_ptr<TMUZResponse> response = NewResponse(Survey(), this);
                // Each response gets its own copies, so what its block changes reaches neither the
                // defaults nor its siblings.
                if (columns)
                    response->Columns = CopyObject(*columns);
                response->SingleCode = codes.Single;
                response->CodeValue = codes.Value;
                if (codes.Range)
                    response->RangeCodes = CopyObject(*codes.Range);
                if (codes.Numeric)
                    response->NumericCodes = CopyObject(*codes.Numeric);
                response->Attributes |= attributes;
                // Added to the list before its body is read, so the response already has its place
                // in the tree when its identifier is looked up below root.
                auto* added = static_cast<TMUZResponse*>(AddChild(std::move(response)));
                // Default codes count as defined codes for the response, so its check can tell
                // that it has some although its own block names none.
                added->ReadBody(scanner, defPos, columnsFixed, codesDefined || defaultCodes, root);
            } else {
                MUZSkipUnknownBlock(scanner, defPos);
            }
        },
        [&] {
            if (ReadColumns(scanner, Survey(), columns))
                return true;
            if (ReadCodes(scanner, codes, defaultCodes)) {
                // A list's "code" replaces its default codes as a whole.
                if (codes.Single) {
                    // Without this a default range followed by a default code would reach the
                    // responses together, and MatchesValue would still go by the range.
                    codes.Range.reset();
                    codes.Numeric.reset();
                }
                return true;
            }
            return ReadAttributes(scanner, attributes);
        });
}

void TMUBResponseList::CheckOverlaps(TMUVScanner& scanner)
{
    const int count = GetCount();
    if (count < 2)
        return;
    bool warned = false;
    for (int i = 0; i < count; ++i) {
        const TMUZResponse* a = GetResponse(i);
        if (!a)
            continue;
        // Taken once per outer response, as it is compared with all the later ones.
        const std::unique_ptr<TMUVCodeList> codesA = OverlapCodes(*a);
        for (int j = i + 1; j < count; ++j) {
            const TMUZResponse* b = GetResponse(j);
            if (!b)
                continue;
            // Responses on different columns may share codes. Two responses without columns are
            // compared as if on the same column.
            const bool sameColumns = (!a->Columns && !b->Columns) ||
                                     (a->Columns && a->Columns->SameColumns(b->Columns.get()));
            if (!sameColumns)
                continue;
            if (!CodeListsOverlap(*codesA, *OverlapCodes(*b)))
                continue;
            // One warning serves the whole list, and the attribute on either response of the pair
            // silences it for that pair.
            if (!warned && !a->HasAttr(MUZAttr_AllowOverlaps) && !b->HasAttr(MUZAttr_AllowOverlaps)) {
                scanner.AddMsgAt(TMUBMsgWarning_CodeOverlaps, MUZStartOfLastToken(scanner));
                warned = true;
            }
            // Checked for every overlapping pair, also where overlaps are allowed. The first such
            // error ends the check.
            if (a->HasAttr(MUZAttr_NoMean) != b->HasAttr(MUZAttr_NoMean)) {
                scanner.AddMsgAt(TMUBMsgError_NoMeanInconsistent, MUZStartOfLastToken(scanner));
                return;
            }
        }
    }
}

void TMUBResponseList::BuildColumnGroups()
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (TMUZResponse* r = GetResponse(i)) {
            // All old groups go before new ones are built: the copy made of a head below would
            // otherwise take its old group along.
            r->GroupHead = false;
            r->ColumnGroup.reset();
        }
    for (int i = 0; i < count; ++i) {
        TMUZResponse* r = GetResponse(i);
        if (!r)
            continue;
        TMUZResponse* earlier = nullptr;
        // The search runs from the front and stops at the first hit, so members are gathered in
        // the group of the earliest response with the same columns.
        for (int j = 0; j < i && !earlier; ++j)
            if (TMUZResponse* e = GetResponse(j); e && e->SameColumnSet(*r))
                earlier = e;
        if (earlier) {
            TMUZResponse* group = earlier->ColumnGroup.get();
            // A response that takes no part in means adds no codes to the group.
            if (!group || r->HasAttr(MUZAttr_NoMean))
                continue;
            if (!group->RangeCodes)
                group->RangeCodes = std::make_unique<TMUVCodeList>();
            CopyCodeList(*group->RangeCodes, *r->CollectCodes());
            continue;
        }
        r->GroupHead = true;
        // The group is a copy of its head, so it carries the head's name and columns while its
        // codes can grow without changing the head.
        r->ColumnGroup = CopyObject(*r);
        TMUZResponse& group = *r->ColumnGroup;
        if (r->HasAttr(MUZAttr_NoMean)) {
            group.NumericCodes.reset();
            // An empty list, not a null one: MatchesValue would otherwise compare with the head's
            // single code. Later members without the attribute can still add their codes to it.
            group.RangeCodes = std::make_unique<TMUVCodeList>();
        } else {
            // The group keeps its codes as range codes, whatever kind the head has. Numeric codes
            // are moved over and replace the range; a single code becomes a list of one, so a head
            // with code 1 starts the group with the list 1.
            if (group.NumericCodes)
                group.RangeCodes = std::move(group.NumericCodes);
            if (group.SingleCode && !group.RangeCodes) {
                group.RangeCodes = std::make_unique<TMUVCodeList>();
                group.RangeCodes->AddNew(std::make_unique<TMUVCodeSingle>(group.CodeValue));
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        TMUZResponse* r = GetResponse(i);
        if (!r || !r->ColumnGroup || !r->ColumnGroup->RangeCodes)
            continue;
        TMUZResponse& group = *r->ColumnGroup;
        // Done in a pass of its own, after the members have handed over their codes. The group
        // codes are a copy of the normalised list, so in the group object the values that match
        // and those that count as answers come from the same codes.
        NormalizeCodeList(*group.RangeCodes);
        group.GroupCodes = CopyObject(*group.RangeCodes);
    }
}
