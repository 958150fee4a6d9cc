/*
 * Turns the chance that a respondent reads an issue into the contact figures of a result cell.
 * Probabilities are read as a column of doubles, kept as floats per title-day slot in
 * TMURPressCaches, and expanded there into one binomial table per insertion count.
 * TMURPressContactPass takes units pointing into those arrays, convolves them record by record
 * into one distribution, and adds it to the sums. A slot has to be loaded before its table can be
 * built, and the units' pointers hold only until the tables are dropped or the record count
 * changes.
 */
#include "results/press_dist.h"

#include "datakit/media/press.h"
#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "datakit/survey.h"
#include "datakit/undefined_values.h"
#include "results/res_blocks.h"

#include <algorithm>
#include <bit>
#include <cmath>

bool ReadReadingProbabilities(TMUBSurvey& survey, const TMUZPressTitle& title, int weekday,
                              std::vector<double>& values)
{
    values.clear();
    std::unique_ptr<TMUBRecsetCol> column;
    // The low seven bits of Days are the publication weekdays. A title without them has no issue
    // per day, so the weekday argument is ignored and the title's readership column is used.
    if ((title.Days & 0x7F) != 0) {
        if (weekday < 0 || weekday >= 7 || !survey.Data())
            return false;
        // Found by its whole identifier: the dots are part of it, not a qualification.
        auto* question = dynamic_cast<TMUZQuestion*>(survey.Data()->Root().FindObject(
            DataClassOf<TMUZQuestion>(), TMUZPressIndList::GetDayQuestionID(weekday, title.GetID())));
        TMUZResponse* response =
            question && question->Responses().GetCount() > 0 ? question->Responses().GetResponse(0) : nullptr;
        if (!response || !response->Columns || response->Columns->Count() == 0)
            return false;
        // A copy is read, so the column object of the response stays as it is and the local
        // pointer can own what it holds in both branches.
        column.reset(static_cast<TMUBRecsetCol*>(response->Columns->Item(0)->CreateCopy().release()));
    } else {
        auto* press = dynamic_cast<TMUZPress*>(survey.Press());
        const std::string name = press ? press->PressIndList().GetARColumnName(title.GetID()) : std::string();
        if (name.empty())
            return false;
        column = NewRecsetCol(&survey, name);
    }
    if (!column || !column->Recset())
        return false;
    try {
        column->ReadInto(values);
    } catch (const EQORException&) {
        // A column the record set does not hold counts as missing.
        values.clear();
        return false;
    }
    // An empty result is a success only for a record set without records; otherwise it would pass
    // for a column that was read.
    return !values.empty() || column->Recset()->GetRecCount() == 0;
}

void FillBinomialDistribution(float* cells, int m, int n, double p)
{
    if (m <= 0)
        return;
    std::fill(cells, cells + m, 0.0f);
    if (p <= 0 || n <= 0) {
        cells[0] = 1;
        return;
    }
    // A certain reader has exactly n contacts. This case must leave before the recurrence, whose
    // ratio p / q would divide by zero.
    if (p >= 1) {
        if (n < m)
            cells[n] = 1;
        return;
    }
    const double q = 1 - p;
    double c = q;
    for (int i = 1; i < n; ++i)
        c *= q;
    cells[0] = static_cast<float>(c);
    const int last = std::min(m - 1, n);
    const double ratio = p / q;
    // Each cell follows from the one before: P(k) = P(k-1) * (n-k+1) / k * p/q. For n = 2 and p =
    // 0.5 the start is 0.25, then 0.25 * 2 / 1 * 1 = 0.5, then 0.5 * 1 / 2 * 1 = 0.25. With m
    // below n + 1 the upper cells are cut off, not gathered in the last one.
    for (int k = 1; k <= last; ++k) {
        c = c * (n - k + 1) / k * ratio;
        cells[k] = static_cast<float>(c);
    }
}

// ---------------------------------------------------------------------------------------
// Caches

int TMURPressCaches::AddTitle(const TMUZPressTitle* title)
{
    // Titles are compared by address and only appended, so an index once given stays valid, and
    // with it the slot numbers computed from it.
    const int index = TitleIndex(title);
    if (index >= 0)
        return index;
    Titles_.push_back(title);
    return static_cast<int>(Titles_.size()) - 1;
}

int TMURPressCaches::TitleIndex(const TMUZPressTitle* title) const
{
    const auto it = std::find(Titles_.begin(), Titles_.end(), title);
    return it == Titles_.end() ? -1 : static_cast<int>(it - Titles_.begin());
}

void TMURPressCaches::SetRecordCount(int count)
{
    count = std::max(count, 0);
    if (count == RecCount_)
        return;
    RecCount_ = count;
    // The slots go because their arrays are sized by the record count. The title list stays, so
    // indices handed out earlier still fit.
    Slots_.clear();
    HasTables_ = false;
}

TMURPressCaches::TSlot& TMURPressCaches::SlotAt(int slot)
{
    if (static_cast<std::size_t>(slot) >= Slots_.size())
        Slots_.resize(static_cast<std::size_t>(slot) + 1);
    // Slots are held by pointer, so growing the vector moves no slot and the float arrays handed
    // out earlier stay where they are.
    std::unique_ptr<TSlot>& s = Slots_[static_cast<std::size_t>(slot)];
    if (!s)
        s = std::make_unique<TSlot>();
    return *s;
}

bool TMURPressCaches::IsLoaded(int slot) const
{
    return slot >= 0 && static_cast<std::size_t>(slot) < Slots_.size() && Slots_[static_cast<std::size_t>(slot)] &&
           Slots_[static_cast<std::size_t>(slot)]->Prob.size() == static_cast<std::size_t>(RecCount_);
}

void TMURPressCaches::LoadProbabilities(int slot, const double* column)
{
    if (slot < 0 || IsLoaded(slot))
        return;
    TSlot& s = SlotAt(slot);
    s.Prob.assign(static_cast<std::size_t>(RecCount_), 0.0f);
    if (!column)
        return;
    for (int r = 0; r < RecCount_; ++r) {
        const double v = column[r];
        // Undefined, infinite and NaN values become the missing marker, which later removes the
        // record from the cell. This differs from the 0 of a missing column, which merely adds no
        // contacts.
        s.Prob[static_cast<std::size_t>(r)] =
            IsDefinedValue(v) && std::isfinite(v) ? static_cast<float>(v) : MURPressMissingProb;
    }
}

const float* TMURPressCaches::Probabilities(int slot) const
{
    return IsLoaded(slot) ? Slots_[static_cast<std::size_t>(slot)]->Prob.data() : nullptr;
}

void TMURPressCaches::BuildTable(int slot, int count)
{
    if (count < 0 || count > MURPressMaxContacts || !IsLoaded(slot))
        return;
    TSlot& s = SlotAt(slot);
    const auto a = static_cast<std::size_t>(count);
    if (s.Built[a])
        return;
    const std::size_t width = a + 1;
    std::vector<float>& table = s.Tables[a];
    table.assign(static_cast<std::size_t>(RecCount_) * width, 0.0f);
    for (int r = 0; r < RecCount_; ++r) {
        const float p = s.Prob[static_cast<std::size_t>(r)];
        // Rows of records with p = 0 or a missing probability stay all zero. They are no valid
        // distributions, and RecordDistribution checks p before it touches a row.
        if (p > 0 && p <= 1)
            FillBinomialDistribution(table.data() + static_cast<std::size_t>(r) * width, count + 1, count, p);
    }
    s.Built[a] = true;
    HasTables_ = true;
}

const float* TMURPressCaches::Table(int slot, int count) const
{
    if (count < 0 || count > MURPressMaxContacts || slot < 0 || static_cast<std::size_t>(slot) >= Slots_.size())
        return nullptr;
    const TSlot* s = Slots_[static_cast<std::size_t>(slot)].get();
    return s && s->Built[static_cast<std::size_t>(count)] ? s->Tables[static_cast<std::size_t>(count)].data() : nullptr;
}

void TMURPressCaches::DropTables()
{
    for (std::unique_ptr<TSlot>& s : Slots_) {
        if (!s)
            continue;
        for (std::vector<float>& table : s->Tables)
            std::vector<float>().swap(table);
        s->Built.fill(false);
    }
    HasTables_ = false;
}

// ---------------------------------------------------------------------------------------
// Contact pass

TMURPressContactPass::TMURPressContactPass(TMURContactKind kind, int limit, const TMUVCodeList* codes)
    : Kind_(kind), Limit_(std::clamp(limit, 0, MURPressMaxContacts))
{
    // The code list is resolved once per contact count here, so the loop over the records needs
    // just an array lookup.
    if (codes)
        for (int k = 0; k <= MURPressMaxContacts; ++k)
            InCodes_[static_cast<std::size_t>(k)] = CodeListHasValue(*codes, k);
}

void TMURPressContactPass::Convolve(const float* t, int a)
{
    const int L = Limit_;
    if (L == 0) {
        S_[0] = 1;
    } else if (L == 1) {
        if (a == 0) {
            S_[0] = D_[0];
            S_[1] = D_[1];
        } else {
            S_[0] = D_[0] * t[0];
            S_[1] = 1 - S_[0];
            // The last cell is a remainder, so rounding can leave a tiny or negative value where 0
            // is meant; all below 1e-5 is set to 0.
            if (S_[1] < 1e-5)
                S_[1] = 0;
        }
    } else {
        double sum = 0;
        for (int i = 0; i < L; ++i) {
            double s = 0;
            // Cell i gathers each split into j earlier contacts and i - j new ones, with i - j at
            // most a. For a = 2 and i = 4 that is D[2]*t[2] + D[3]*t[1] + D[4]*t[0]. As i stays
            // below L, the open-ended last cell is never used as an exact count.
            for (int j = std::max(0, i - a); j <= i; ++j)
                s += D_[j] * t[i - j];
            S_[i] = s;
            sum += s;
        }
        S_[L] = 1 - sum;
        if (S_[L] < 1e-5)
            S_[L] = 0;
    }
    std::swap(D_, S_);
}

const double* TMURPressContactPass::RecordDistribution(int record)
{
    // Starts from certainty of no contact and folds in one unit after another. With limit 1 and
    // two units whose chances of no contact are 0.5 and 0.8, cell 0 goes 1, 0.5, 0.4 and cell 1
    // ends at 0.6. The result lies in a scratch buffer and is overwritten by the next call.
    D_[0] = 1;
    for (int k = 1; k <= Limit_; ++k)
        D_[k] = 0;
    for (const TMURPressUnit& unit : Units_) {
        const float p = unit.Prob ? unit.Prob[record] : 0.0f;
        if (p == 0)
            continue;
        // Written as a negation so that a NaN fails as well. One unusable unit rejects the whole
        // record.
        if (!(p > 0 && p <= 1) || !unit.Table)
            return nullptr;
        Convolve(unit.Table + static_cast<std::size_t>(record) * static_cast<std::size_t>(unit.Count + 1), unit.Count);
    }
    return D_;
}

double TMURPressContactPass::ExpectedContacts(int record) const
{
    double sum = 0;
    for (const TMURPressUnit& unit : Units_) {
        const float p = unit.Prob ? unit.Prob[record] : 0.0f;
        if (p > 0 && p <= 1)
            sum += unit.Count * static_cast<double>(p);
    }
    return sum;
}

void TMURPressContactPass::AddRecord(int r, double w, TMURContactSums& sums, double& afNum,
                                     double& afDen)
{
    const double* dist = RecordDistribution(r);
    if (!dist) {
        sums.RemovedN += 1;
        sums.RemovedW += w;
        return;
    }
    sums.N += 1;
    sums.NW += w;
    switch (Kind_) {
    case TMURContactKind::AF:
        // The denominator adds the chance of at least one contact, the numerator the expected
        // contacts, which the limit does not cut.
        afDen += 1 - dist[0];
        afNum += ExpectedContacts(r);
        break;
    case TMURContactKind::FD: {
        double share = 0;
        for (int k = 0; k <= Limit_; ++k)
            if (InCodes_[static_cast<std::size_t>(k)])
                share += dist[k];
        sums.Value += w * share;
        break;
    }
    case TMURContactKind::FDPlus:
        // The last cell already means Limit or more contacts, so no summing is needed.
        sums.Value += w * dist[Limit_];
        break;
    }
}

void TMURPressContactPass::Finish(TMURContactSums& sums, double afNum, double afDen) const
{
    if (Kind_ == TMURContactKind::AF) {
        // The mean per reached person is scaled by the weighted base: 3 contacts over 1.5 reached
        // with NW = 200 give 400. With practically nobody reached there is no mean.
        if (afDen >= 1e-8)
            sums.Value = afNum / afDen * sums.NW;
        else
            sums.NotComputable = true;
    }
}

TMURContactSums TMURPressContactPass::Compute(const std::uint8_t* flags, const double* weights, int recordCount)
{
    TMURContactSums sums;
    double afNum = 0;
    double afDen = 0;
    for (int r = 0; r < recordCount; ++r)
        if (!flags || flags[r])
            AddRecord(r, weights ? weights[r] : 1.0, sums, afNum, afDen);
    Finish(sums, afNum, afDen);
    return sums;
}

// BufA_, BufB_, D_ and S_ are left to their initialisers on purpose: copied pointers would make
// the new pass write into the buffers of the old one.
TMURPressContactPass::TMURPressContactPass(const TMURPressContactPass& other)
    : Kind_(other.Kind_), Limit_(other.Limit_), InCodes_(other.InCodes_), Units_(other.Units_)
{
}

TMURContactSums TMURPressContactPass::ComputeBits(const std::uint64_t* words, std::size_t wordCount,
                                                  const double* weights,
                                                  const std::function<void()>& stop)
{
    struct TPart {
        TMURContactSums Sums;
        double AfNum = 0;
        double AfDen = 0;
    };
    auto sumWords = [&](TMURPressContactPass& pass, std::size_t k0, std::size_t k1, TPart& part) {
        for (std::size_t k = k0; k < k1; ++k) {
            std::uint64_t word = words[k];
            while (word) {
                // Bit 3 of word 1 is record 64 + 3 = 67. Clearing the lowest set bit afterwards
                // lets the loop visit selected records only.
                const int r = static_cast<int>(k * 64 + static_cast<std::size_t>(std::countr_zero(word)));
                pass.AddRecord(r, weights ? weights[r] : 1.0, part.Sums, part.AfNum, part.AfDen);
                word &= word - 1;
            }
        }
    };
    TPart total;
    const std::size_t blocks = MURBlockCount(wordCount * 64);
    if (blocks <= 1)
        sumWords(*this, 0, wordCount, total);
    else
        MURSumBlocks(
            wordCount * 64, total,
            [&](std::size_t block, TPart& part) {
                // Each block needs its own pass because computing a distribution writes to the
                // scratch buffers.
                TMURPressContactPass pass(*this);
                const std::size_t k0 = block * MURBlockWords;
                sumWords(pass, k0, std::min(wordCount, k0 + MURBlockWords), part);
            },
            [](TPart& sum, const TPart& part) {
                sum.Sums.Value += part.Sums.Value;
                sum.Sums.N += part.Sums.N;
                sum.Sums.NW += part.Sums.NW;
                sum.Sums.RemovedN += part.Sums.RemovedN;
                sum.Sums.RemovedW += part.Sums.RemovedW;
                sum.AfNum += part.AfNum;
                sum.AfDen += part.AfDen;
            },
            stop);
    // Finish runs once on the merged sums, since the quotients of single blocks could not be added
    // up.
    Finish(total.Sums, total.AfNum, total.AfDen);
    return total.Sums;
}
