/*
 * Reads the weights of a survey definition and turns a chosen one into a vector with one number
 * for each record of a record set. ReadSection appends the entries and hands each weight block to
 * ReadBody. SelectWeight then builds the vector: shared with the record set when possible,
 * otherwise read by ReadDirect or carried over the respondents' joins by CarryAcrossJoins.
 * Weights, WeightsCount and WeightsTotal answer from the cache it leaves, so SelectWeight has to
 * run first. The cache is keyed by the addresses of weight and record set, so changed data behind
 * them needs a ClearCache.
 */
#include "datakit/weights.h"

#include "datakit/datakit_messages.h"
#include "datakit/storage/panel_join.h"
#include "datakit/read_helpers.h"
#include "datakit/storage/recsets.h"
#include "datakit/undefined_values.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"
#include "framework/lang.h"

#include <algorithm>

namespace {

const char* const NoWeightID = "off";

// The value at the index, with a missing value read as 0.
double ValueOrZero(const TDynDoubleArr& values, std::size_t index)
{
    const double v = values[index];
    return v == MUZMissingValue ? 0.0 : v;
}

// The records of a join range that lie inside a vector of the size; a damaged range never
// reaches outside it.
TMUBCaseRange ClampRange(const TMUBCaseRange& range, std::size_t size)
{
    TMUBCaseRange r = range;
    r.First = std::max(r.First, 0);
    // The limit is worked out in signed 64 bits, so that size 0 gives -1 instead of wrapping
    // round, and a loop from First to Last then runs zero times. With size 4 a range 2 to 9
    // becomes 2 to 3.
    r.Last = std::min<std::int64_t>(r.Last, static_cast<std::int64_t>(size) - 1);
    return r;
}

// The index of the record set in the list; -1 when it is not there.
int RecsetIndex(const TMUBRecsetList* recsets, const TMUBRecset* recset)
{
    return recsets && recset ? recsets->IndexOf(recset) : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TMUZWeight

TMUZWeight::TMUZWeight(TMUBSurveyBase* survey) : TMUZSimpleDataObject(survey, nullptr) {}

TMUZWeight::~TMUZWeight() = default;

std::unique_ptr<TQORObject> TMUZWeight::CreateCopy() const
{
    auto copy = std::make_unique<TMUZWeight>(Survey());
    copy->CopyContentFrom(*this);
    copy->Population = Population;
    if (Column_)
        copy->Column_ = CopyObject(*Column_);
    return copy;
}

std::string TMUZWeight::GetID() const
{
    // A weight whose column was not given answers "off" whatever its ID says. IsWeighting being
    // true therefore implies that Column() is not null, which HasPanelWeight relies on.
    return Column_ ? ID : std::string(NoWeightID);
}

std::string TMUZWeight::GetName() const
{
    if (!Column_)
        return Tr(TMUZText_NoWeight);
    return TranslateText(Name);
}

void TMUZWeight::AssignColumn(TMUVScanner& scanner, const TMUBRecsetList* recsets,
                              const std::string& columnText)
{
    (void)scanner;
    TMUBRecset* respondents = recsets && !recsets->Empty() ? recsets->GetItem(0) : nullptr;
    Column_ = std::make_unique<TMUBRecsetCol>(recsets, columnText, respondents);
}

bool TMUZWeight::IsWeighting() const { return !SameText(GetID(), NoWeightID); }

void TMUZWeight::SetColumn(std::unique_ptr<TMUBRecsetCol> column) { Column_ = std::move(column); }

void TMUZWeight::ReadBody(TMUVScanner& scanner, const TQORTextPos& pos,
                          const TMUBRecsetList* recsets)
{
    (void)pos;
    // The checks of a finished block run also when reading stops for good.
    auto checkBlock = [&] {
        // The position is taken when the check runs, so the messages point at the end of what was
        // read last. ID is tested rather than GetID(), which would answer "off" for a weight
        // without a column and hide a missing identifier.
        const TQORTextPos at = MUZEndOfLastToken(scanner);
        if (ID.empty())
            scanner.AddMsgAt(TMUBError_IDNotDefined, at);
        if (Name.empty())
            scanner.AddMsgAt(TMUBError_NameNotDefined, at);
        if (!Column_)
            scanner.AddMsgAt(TMUBError_ColNotDefined, at);
    };
    MUZReadBlockStatements(
        scanner,
        [&] {
            MUZSkipForeignBlock(scanner, TMUBMsgError_UnexpectedDef);
        },
        [&] {
            if (MUZReadObjectIDAndTexts(scanner, *this))
                return true;
            if (MUZKeyStandsHere(scanner, "population")) {
                // The statement counts as handled even when its number cannot be read; Population
                // then keeps the value it had.
                double x = 0.0;
                if (scanner.ReadNumber("population", x))
                    Population = x;
                return true;
            }
            if (MUZKeyStandsHere(scanner, "column")) {
                std::string column;
                if (scanner.ReadIdentifier("column", column))
                    AssignColumn(scanner, recsets, column);
                return true;
            }
            return false;
        },
        checkBlock);
}

// ---------------------------------------------------------------------------------------
// TMUZWeightList

TMUZWeightList::TMUZWeightList(TMUBSurveyBase* survey)
    : TQORTypedList<TMUZWeight>(true), Survey_(survey)
{
}

TMUZWeightList::~TMUZWeightList() = default;

TMUZWeight* TMUZWeightList::FindByID(const std::string& id) const
{
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(GetItem(i)->GetID(), id))
            return GetItem(i);
    return nullptr;
}

bool TMUZWeightList::HasNoWeightEntry() const { return FindByID(NoWeightID) != nullptr; }

int TMUZWeightList::CountWeightings() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->IsWeighting())
            ++n;
    return n;
}

bool TMUZWeightList::HasPanelWeight() const
{
    const TMUBRecsetList* recsets = GetRecsetList();
    if (!recsets || recsets->Empty())
        return false; // without record sets no column can lie outside the respondents
    const TMUBRecset* respondents = recsets->GetItem(0);
    for (int i = 0; i < Count(); ++i) {
        const TMUZWeight* weight = GetItem(i);
        // IsWeighting is asked first: it holds only for an entry with a column, so Column() can be
        // followed without a null test.
        if (weight->IsWeighting() && weight->Column()->Recset() != respondents)
            return true;
    }
    return false;
}

TMUZWeight* TMUZWeightList::AddNoWeight()
{
    std::unique_ptr<TMUZWeight> weight = CreateWeight();
    weight->ID = NoWeightID;
    return AddNew(std::move(weight));
}

std::unique_ptr<TMUZWeight> TMUZWeightList::CreateWeight()
{
    return std::make_unique<TMUZWeight>(Survey_);
}

void TMUZWeightList::ReadSection(TMUVScanner& scanner, const TQORTextPos& pos,
                                 const TMUBRecsetList* recsets)
{
    (void)pos;
    // The entry that a later population statement of the section belongs to; a population read
    // before noWeight is set true is dropped.
    TMUZWeight* noWeight = nullptr;
    for (;;) {
        const TQORToken* token = scanner.Token();
        if (MUZAtEndOfText(scanner)) {
            scanner.AddMsgAt(TQORMsg_FatalError_UnexpectedEOF, token->StartPos());
            return;
        }
        if (token->IsA(TMUVTokenDefStart)) {
            const TQORTextPos defPos = token->StartPos();
            if (scanner.SkipDefStart("weight")) {
                std::unique_ptr<TMUZWeight> weight = CreateWeight();
                TMUZWeight* added = AddNew(std::move(weight));
                added->ReadBody(scanner, defPos, recsets);
                // The new weight is compared with the entries before it, and the first match alone
                // is reported. A repeated weight stays in the list, where FindByID answers the
                // earlier one. A block without a column counts as "off" here and so clashes with a
                // noWeight entry above it.
                const std::string id = added->GetID();
                for (int i = 0; i + 1 < Count(); ++i)
                    if (AnsiSameText(GetItem(i)->GetID(), id)) {
                        scanner.AddMsgAt(TMUBError_IDNotUnique, MUZStartOfLastToken(scanner));
                        break;
                    }
            } else {
                MUZSkipForeignBlock(scanner, TMUVMsgError_UnknownKey);
            }
        } else if (token->IsA(TMUVTokenDefEnd)) {
            MUZReadBlockEnd(scanner);
            return;
        } else if (MUZKeyStandsHere(scanner, "noWeight")) {
            // The entry is appended where the statement stands, so it comes first in the list only
            // when noWeight precedes the weight blocks; noWeight set to false adds nothing.
            bool flag = false;
            if (scanner.ReadBoolean("noWeight", flag) && flag)
                noWeight = AddNoWeight();
        } else if (MUZKeyStandsHere(scanner, "population")) {
            double x = 0.0;
            if (scanner.ReadNumber("population", x) && noWeight)
                noWeight->Population = x;
        } else {
            scanner.AddMsgAt(TMUVMsgError_UnknownKey, token->StartPos());
            scanner.SkipStatement(true);
        }
    }
}

void TMUZWeightList::ClearCache()
{
    // HasCache_ is kept apart from the pointers because a null weight with a null record set is a
    // valid cached pair. Holders of the old vector keep it, since only this list's share is given
    // up.
    CachedWeight_ = nullptr;
    CachedRecset_ = nullptr;
    HasCache_ = false;
    Weights_.reset();
    WeightsCount_ = 0;
}

double TMUZWeightList::WeightsTotal() const
{
    // Added up when asked for: the cells sum the weights they need themselves, and a chain
    // of additions over every record would hold up each selection of a weight.
    double total = 0.0;
    if (Weights_)
        for (const double v : *Weights_)
            total += v;
    return total;
}

void TMUZWeightList::SelectWeight(const TMUZWeight* weight, const TMUBRecset* recset)
{
    if (HasCache_ && weight == CachedWeight_ && recset == CachedRecset_)
        return;
    // Cleared before anything is read: if a read raises, the list is left without a cache rather
    // than with the old vector.
    ClearCache();

    // A negative record count is treated as none. The vector then stays null and the count 0, yet
    // the pair is cached all the same.
    const std::int32_t n = recset ? std::max(recset->GetRecCount(), 0) : 0;
    if (n > 0) {
        const auto count = static_cast<std::size_t>(n);
        const TMUBRecsetCol* column = weight ? weight->Column() : nullptr;
        // The record set's own column is taken as the record set shares it, without a copy,
        // when no record lacks its weight.
        std::shared_ptr<const TDynDoubleArr> shared;
        if (column && column->Recset() == recset) {
            shared = column->Recset()->ReadColumnShared(column->Name());
            if (shared && shared->size() != count)
                shared.reset(); // read again below, which reports the size
        }
        // Without an early exit, so that the comparisons run side by side.
        bool missing = false;
        if (shared)
            for (const double v : *shared)
                missing |= v == MUZMissingValue;
        if (shared && !missing) {
            Weights_ = std::move(shared);
        } else {
            // The shared vector belongs to the record set too, so missing values are replaced in a
            // copy of it and not in place.
            std::shared_ptr<TDynDoubleArr> values;
            if (shared)
                values = std::make_shared<TDynDoubleArr>(*shared);
            else {
                // Starts from zeros, which remain wherever CarryAcrossJoins brings no weight to a
                // record; without a column each record gets 1 instead, so that it counts once.
                values = std::make_shared<TDynDoubleArr>(count, 0.0);
                if (!column)
                    std::fill(values->begin(), values->end(), 1.0);
                else if (column->Recset() == recset)
                    ReadDirect(*column, *values);
                else
                    CarryAcrossJoins(*column, *recset, *values);
            }
            for (double& v : *values)
                if (v == MUZMissingValue)
                    v = 0.0;
            Weights_ = std::move(values);
        }
        WeightsCount_ = n;
    }
    CachedWeight_ = weight;
    CachedRecset_ = recset;
    HasCache_ = true;
}

void TMUZWeightList::ReadDirect(const TMUBRecsetCol& column, TDynDoubleArr& values) const
{
    // The reader fills exactly the record set's count of values (the size the caller gave
    // them), or raises.
    column.ReadInto(values);
}

void TMUZWeightList::CarryAcrossJoins(const TMUBRecsetCol& column, const TMUBRecset& target,
                                      TDynDoubleArr& values) const
{
    // An index of -1, or a panel without a join, leaves the values at the zeros the caller filled
    // in, so every record then weighs 0. Index 0 is the respondents and needs no join.
    const TMUBRecsetList* recsets = GetRecsetList();
    const int from = RecsetIndex(recsets, column.Recset());
    const int to = RecsetIndex(recsets, &target);
    // Weights reach another record set only through the respondents' joins.
    if (from < 0 || to < 0 || (from > 0 && !GetPanelJoin(from)) || (to > 0 && !GetPanelJoin(to)))
        return;

    TDynDoubleArr source(static_cast<std::size_t>(std::max(column.Recset()->GetRecCount(), 0)),
                         0.0);
    column.ReadInto(source);
    std::vector<std::int32_t> counts(values.size(), 0);

    // Per respondent: the sum of its records' weights in the column's panel, as a mean over
    // the records when it is positive.
    auto respondentMeans = [&](const TMUBRespInPanels& join) {
        const TMUBCaseRangeArr& ranges = join.Ranges();
        TDynDoubleArr means(ranges.size(), 0.0);
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const TMUBCaseRange r = ClampRange(ranges[i], source.size());
            double sum = 0.0;
            for (std::int32_t j = r.First; j <= r.Last; ++j)
                sum += ValueOrZero(source, static_cast<std::size_t>(j));
            // Weights 2, 4 and a missing value over three records add up to 6 and give a mean of
            // 2, because the missing one still counts as a record. The floor at 0 covers a range
            // whose Last lies below its First.
            const std::int32_t k = std::max(r.Count(), 0);
            means[i] = sum > 0.0 && k > 1 ? sum / k : sum;
        }
        return means;
    };
    // Spreads per-respondent values over the records of the target panel.
    auto spread = [&](const TDynDoubleArr& perRespondent, const TMUBRespInPanels& join) {
        const TMUBCaseRangeArr& ranges = join.Ranges();
        // Both are indexed by respondent; when their lengths differ, only the common part is
        // spread and the records of the rest get nothing from it.
        const std::size_t m = std::min(ranges.size(), perRespondent.size());
        for (std::size_t i = 0; i < m; ++i) {
            const TMUBCaseRange r = ClampRange(ranges[i], values.size());
            for (std::int32_t j = r.First; j <= r.Last; ++j) {
                values[static_cast<std::size_t>(j)] += perRespondent[i];
                ++counts[static_cast<std::size_t>(j)];
            }
        }
    };

    if (from == 0) {
        // Respondent weights, analysed on a panel.
        TDynDoubleArr respondents(source.size());
        for (std::size_t i = 0; i < source.size(); ++i)
            respondents[i] = ValueOrZero(source, i);
        spread(respondents, *GetPanelJoin(to));
    } else if (to == 0) {
        // Panel weights, analysed on the respondents: each gets the sum of its records.
        const TMUBCaseRangeArr& ranges = GetPanelJoin(from)->Ranges();
        const std::size_t m = std::min(ranges.size(), values.size());
        for (std::size_t i = 0; i < m; ++i) {
            const TMUBCaseRange r = ClampRange(ranges[i], source.size());
            double sum = 0.0;
            for (std::int32_t j = r.First; j <= r.Last; ++j)
                sum += ValueOrZero(source, static_cast<std::size_t>(j));
            values[i] = sum;
            // With the record count stored here, the closing loop divides the sum: weights 2 and 4
            // give 6 and then 3. A sum of 0 is left undivided.
            counts[i] = std::max(r.Count(), 0);
        }
    } else {
        // One panel's weights, analysed on another panel, through the respondents.
        spread(respondentMeans(*GetPanelJoin(from)), *GetPanelJoin(to));
    }

    // Sums become means first, then the positive ones are scaled. Zeros neither lower the average
    // nor change: 1, 3 and 0 total 4 with two positive, so the factor is 2 / 4 and the results are
    // 0.5, 1.5 and 0.
    double total = 0.0;
    std::int32_t positive = 0;
    for (std::size_t j = 0; j < values.size(); ++j) {
        if (values[j] > 0.0 && counts[j] > 1)
            values[j] /= counts[j];
        if (values[j] > 0.0) {
            total += values[j];
            ++positive;
        }
    }
    // The positive weights average 1.
    if (total > 0.0)
        for (double& v : values)
            v = v * positive / total;
}

const TMUBRecsetList* TMUZWeightList::GetRecsetList() const
{
    return Survey_ ? Survey_->GetRecsets() : nullptr;
}

const TMUBRespInPanels* TMUZWeightList::GetPanelJoin(int recsetIndex) const
{
    return Survey_ && recsetIndex > 0 ? Survey_->GetRespInPanels(recsetIndex) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Views

void TMUZWeightList::FillComboBox(TMUZComboBoxSink& box, bool includeFirst) const
{
    box.Clear();
    int widest = 0;
    for (int i = includeFirst ? 0 : 1; i < Count(); ++i) {
        const std::string text = GetItem(i)->GetName();
        box.AddItem(text, GetItem(i));
        widest = std::max(widest, box.TextWidth(text));
    }
    box.SetItemIndex(0);
    box.SetDropDownCount(box.Count());
    // A widest text of 90 with a scroll bar of 17 gives 90 + 17 + 15 = 122; sums under 100 or over
    // 150 are held at those limits, whatever the text needs.
    box.SetWidth(std::clamp(widest + box.ScrollBarWidth() + 15, 100, 150));
}

void TMUZWeightList::FillListView(TMUZReportListSink& view, bool includeFirst, int selectIndex,
                                  bool clearFirst) const
{
    if (clearFirst)
        view.Clear();
    for (int i = includeFirst ? 0 : 1; i < Count(); ++i) {
        TMUZWeight* weight = GetItem(i);
        TMUZListItem* item = view.AddItem(weight->GetName(), weight);
        view.SetImageIndex(item, i == 0 ? 1 : 2);
    }
    // selectIndex counts the items of the view, not the entries of the list: with the first entry
    // left out of a cleared view, item 0 is the second weight.
    view.SelectItem(selectIndex);
    view.ScrollFocusedIntoView();
}
