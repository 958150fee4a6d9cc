/*
 * Runs a genetic search in which each candidate is a vector of counts, scored by writing it into
 * the one shared plan and computing the criterion cells against it. Run saves the plan's counts,
 * prepares the cells and a result manager, hands control to the base search, and puts plan and
 * cells back afterwards. The base search calls back to fill, breed and evaluate populations, and
 * evaluation ends in ScorePlan, which keeps scores for repeated plans. Because plan, cells,
 * manager and random generator are shared, plans have to be scored one at a time. Progress and
 * stop requests travel through the view's message processing.
 */
#include "results/optimizer.h"

#include "datakit/media/press.h"
#include "datakit/stat_kinds.h"
#include "deflang/code_lists.h"
#include "framework/delphi.h"
#include "framework/prompt.h"
#include "parameters/opt_criteria.h"
#include "parameters/par_list.h"
#include "parameters/press_pars.h"
#include "results/gen_elems.h"
#include "results/press_elems.h"
#include "results/press_hooks.h"
#include "results/res_cell.h"
#include "results/res_manager.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <limits>

namespace {

constexpr std::int32_t MaxCount = 100;
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

std::int32_t ClampCount(std::int32_t count)
{
    return std::clamp(count, 0, MaxCount);
}

} // namespace

// Answers 0 when the system reports no usable figure. GenerationDone then compares against a limit
// of 0 and drops the contact tables each time it gets to its memory check. The factors are widened
// before multiplying so that the product is formed in 64 bits.
std::uint64_t MURPhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::uint64_t MURAllocatedMemory()
{
    // Large blocks are mapped separately by the allocator and are missing from uordblks, so hblkhd
    // has to be added.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::uint64_t>(info.uordblks) + static_cast<std::uint64_t>(info.hblkhd);
}

// ---------------------------------------------------------------------------------------
// One plan

TMURMPOptElement::TMURMPOptElement(TMURMPOpt& optimizer)
    : Counts(static_cast<std::size_t>(optimizer.Plan().Elems().Count()), 0), Optimizer_(&optimizer)
{
}

std::unique_ptr<TQORObject> TMURMPOptElement::CreateCopy() const
{
    auto copy = std::make_unique<TMURMPOptElement>(*Optimizer_);
    copy->Assign(*this);
    return copy;
}

// The cast is unchecked, so the source must be a TMURMPOptElement. Optimizer_ is left as it is,
// which is why both plans have to belong to the same optimiser.
void TMURMPOptElement::Assign(const TQORGAElement& source)
{
    TQORGAElement::Assign(source);
    Counts = static_cast<const TMURMPOptElement&>(source).Counts;
}

// Without a count list the draw is exclusive of the maximum: 5 gives 0 to 4. With a list the
// maximum matters only when the list yields no integer, and then it is returned itself; otherwise
// the list alone decides, and a drawn 250 would end as 100.
std::int32_t TMURMPOptElement::RandomCount(int element, std::int32_t maximum)
{
    const TMUVCodeList* list = Optimizer_->CountLists()[static_cast<std::size_t>(element)];
    std::int32_t count;
    if (list) {
        // Open ends reach from 0 to the largest integer; the clamp below keeps the count in
        // the plan's range.
        if (CodeListIntCount(*list, 0, Int32Max, Int32Max, Int32Max) > 0)
            count = RandomCodeFromList(*list, 0, Int32Max, Int32Max, Int32Max, Optimizer_->RandGen());
        else
            count = maximum;
    } else {
        count = Optimizer_->RandGen().RandomInt(maximum);
    }
    return ClampCount(count);
}

// One plan in twenty is empty except for a single element, one in twenty has counts of 0 or 1, and
// the other eighteen have 0 to 4. Elements with a count list follow their list instead of these
// ranges.
void TMURMPOptElement::Randomize()
{
    TQORRandGen& gen = Optimizer_->RandGen();
    const int n = static_cast<int>(Counts.size());
    const std::int32_t r = gen.RandomInt(20);
    if (r == 0) {
        std::fill(Counts.begin(), Counts.end(), 0);
        // A plan without elements gives no index to draw, so it stays empty.
        if (n > 0) {
            const int k = gen.RandomInt(n);
            Counts[static_cast<std::size_t>(k)] = RandomCount(k, 5);
        }
        return;
    }
    const std::int32_t maximum = r == 1 ? 2 : 5;
    for (int k = 0; k < n; ++k)
        Counts[static_cast<std::size_t>(k)] = RandomCount(k, maximum);
}

double TMURMPOptElement::Evaluate()
{
    return Optimizer_->ScorePlan(Counts);
}

// Works through the cells in order and gives up at the first rejection, so the order of the lists
// decides how much work a bad plan costs. With no cells the fitness is 0 and nothing is rejected.
double MURMPOptFitness(const std::vector<TMUROptElem*>& criteria, const std::vector<TMURRes*>& cells,
                       TMURResManager* manager, bool& rejected)
{
    rejected = false;
    // The tables are extended once per plan, before the first cell is computed; the first cell is
    // enough to start from.
    if (!cells.empty() && manager)
        ExtendContactTables(*manager, *cells.front());
    double fitness = 0;
    for (std::size_t j = 0; j < cells.size() && j < criteria.size(); ++j) {
        TMURRes& cell = *cells[j];
        const TMUROptElem& criterion = *criteria[j];
        cell.Compute(manager);
        cell.BindMediaIndicator();
        // A missing value rejects the plan for objectives too, not only for constraints.
        if (!cell.HasValue()) {
            rejected = true;
            return MURMPOptRejected;
        }
        // Scaling works on a copy, so the cell keeps its own unscaled Value.
        double value = cell.Value;
        if (cell.Stat)
            cell.Stat->ScaleValue(value);
        // The search maximises, so a minimised value is subtracted. A maximised 30 with weight 2
        // and a minimised 10 with weight 1 give 60 - 10 = 50. A constraint that holds adds
        // nothing, so it never makes one plan better than another.
        if (criterion.Operator == &TMURMPOptExprOperatorMax::Class())
            fitness += criterion.Weight * value;
        else if (criterion.Operator == &TMURMPOptExprOperatorMin::Class())
            fitness -= criterion.Weight * value;
        else if (criterion.Codes && !CodeListHasValue(*criterion.Codes, value)) {
            rejected = true;
            return MURMPOptRejected;
        }
    }
    return fitness;
}

// ---------------------------------------------------------------------------------------
// A population

TMURMPOptGeneration::TMURMPOptGeneration(TMURMPOpt& optimizer, int size) : Optimizer_(optimizer)
{
    for (int i = 0; i < size; ++i)
        AddNew(std::make_unique<TMURMPOptElement>(optimizer));
}

// Counts back from the end, where the best plans are. With 100 plans and a LifeFactor of 0.1 the
// share is 10, and k is 5 or 10 with equal chance: the index falls in 95..99 or 90..99, which
// makes each of the top five three times as likely as each of the next five. When k rounds to 0
// the best plan is taken.
int TMURMPOptGeneration::DrawParent()
{
    TQORRandGen& gen = Optimizer_.RandGen();
    const int size = Count();
    const double share = size * Optimizer_.Params().LifeFactor;
    const std::int64_t k = gen.RandomInt(2) == 0 ? Round(share / 2) : Round(share);
    const int r = k > 0 ? gen.RandomInt(static_cast<std::int32_t>(std::min<std::int64_t>(k, size))) : 0;
    return size - r - 1;
}

// The receiver must already be sorted, since DrawParent goes by position. With 100 plans and a
// GenFactor of 0.1, items 0..89 are bred and 90..99 are random; a fractional share rounds up, so
// 13.5 breeds 14.
void TMURMPOptGeneration::Breed(TQORGAGeneration& target)
{
    TQORRandGen& gen = Optimizer_.RandGen();
    const int size = std::min(Count(), target.Count());
    const double bred = (1 - Optimizer_.Params().GenFactor) * size;
    int i = 0;
    for (; i < size && i < bred; ++i) {
        auto& child = static_cast<TMURMPOptElement&>(*target.Item(i));
        // The child starts as a full copy of one parent. The second draw may hit the same parent,
        // and then only mutation can make a difference.
        child.Assign(*Item(DrawParent()));
        const auto& other = static_cast<const TMURMPOptElement&>(*Item(DrawParent()));
        for (std::size_t j = 0; j < child.Counts.size() && j < other.Counts.size(); ++j) {
            if (gen.RandomInt(2) == 0)
                child.Counts[j] = other.Counts[j];
            // One count in ten is shifted by -1, 0 or +1, so a third of these mutations change
            // nothing. The clamp holds a count of 0 or 100 inside the range.
            if (gen.RandomInt(10) == 0)
                child.Counts[j] = ClampCount(child.Counts[j] + gen.RandomInt(3) - 1);
        }
    }
    for (; i < target.Count(); ++i)
        static_cast<TMURMPOptElement&>(*target.Item(i)).Randomize();
}

void TMURMPOptGeneration::ElementEvaluated(TQORGAElement& element)
{
    // Messages are processed after every plan, so AskStop can run inside this call and set the
    // abort flag before the base class goes on.
    if (IMURMPOptView* view = Optimizer_.View())
        view->ProcessMessages();
    TQORGAGeneration::ElementEvaluated(element);
}

// ---------------------------------------------------------------------------------------
// The search

TMURMPOpt::TMURMPOpt(TMURParList& parList, IMURMPOptView* view, const TMURMPOptParams& params,
                     TMURSubParInsertsPress& plan, const std::vector<TMUROptElem*>& criteria,
                     const std::vector<TMURRes*>& cells)
    : TQORGA(params.Loops, params.PopSize, Gen), ParList_(parList), View_(view), Params_(params),
      Plan_(plan), Criteria_(criteria), Cells_(cells)
{
    // One cell per criterion: extra entries of the longer list take part in nothing.
    const std::size_t n = std::min(Criteria_.size(), Cells_.size());
    Criteria_.resize(n);
    Cells_.resize(n);
    // No abort check between plans: the view serves keys and clicks when it processes the
    // pending messages, and a stop comes through AskStop. The program's Esc check would take
    // the view's pending input away (a click on Stop lost, an Esc ending the run unasked).
}

TMURMPOpt::~TMURMPOpt() = default;

// The bounds are about -1.0e307 and +1.0e307, which leaves the rejection value far outside. A NaN
// fails both comparisons and is not acceptable either.
bool TMURMPOpt::IsAcceptable(double fitness)
{
    return MURMPOptRejected / 16 < fitness && fitness < -MURMPOptRejected / 16;
}

// Ranks the criteria by cost so that MURMPOptFitness can reject a plan early: 0 for cells that
// need no data, 1 for ordinary constraints, 2 for those needing a press distribution, 3 for
// anything with an operator.
void TMURMPOpt::OrderCriteria()
{
    std::vector<int> ranks(Cells_.size());
    TMURMediaHooks& hooks = MediaHooks();
    for (std::size_t i = 0; i < Cells_.size(); ++i) {
        TMURRes& cell = *Cells_[i];
        if (Criteria_[i]->Operator)
            ranks[i] = 3;
        else if (cell.IsDataIndependent())
            ranks[i] = 0;
        else if (hooks.NeedsPressDistribution(cell))
            ranks[i] = 2;
        else
            ranks[i] = 1;
    }
    for (std::size_t i = 0; i + 1 < ranks.size(); ++i)
        for (std::size_t j = i + 1; j < ranks.size(); ++j)
            if (ranks[j] < ranks[i]) {
                // Ranks, cells and criteria are swapped together, because the same index must keep
                // naming one criterion and its cell. Equal ranks may change their relative order.
                std::swap(ranks[i], ranks[j]);
                std::swap(Cells_[i], Cells_[j]);
                std::swap(Criteria_[i], Criteria_[j]);
            }
}

// Item 0 makes the cells compute values, item 1 the limit. Earlier indexes are not saved: Restore
// sets 1 everywhere, so the cells are expected to arrive with the limit selected.
void TMURMPOpt::SetOptItems(int item)
{
    for (TMURRes* cell : Cells_) {
        TMURResElemList& elems = cell->Elems();
        for (int i = 0; i < elems.Count(); ++i) {
            TMURResElem* target = GetTargetAt(elems, i);
            if (target && IsResElemOfClass(target, TMURResElemOpt::MetaClass())) {
                target->SetIndex(item);
                // Going to the value item touches the first one only; back to the limit, all.
                if (item == 0)
                    break;
            }
        }
    }
}

// Finds constraints that speak of exactly one plan element, so that random draws can start from
// counts the constraint allows. If two constraints name the same element, the later one in
// evaluation order wins.
void TMURMPOpt::FindCountLists()
{
    CountLists_.assign(static_cast<std::size_t>(Plan_.Elems().Count()), nullptr);
    for (std::size_t j = 0; j < Cells_.size(); ++j) {
        const TMUROptElem& criterion = *Criteria_[j];
        if (!criterion.Codes)
            continue;
        auto* titles = static_cast<TMURResPressTitles*>(
            FindResElem(Cells_[j]->Elems(), TMURResPressTitles::MetaClass()));
        if (!titles || titles->Titles.size() != 1)
            continue;
        const TMURPressTitleDays& entry = titles->Titles.front();
        // Only the seven weekday bits count. Days of 0x04 has one bit set and gives day 2; no bit
        // gives day 0; two or more bits cover several elements and are skipped.
        const TQORDaySet days = entry.Days & 0x7F;
        if (!entry.Title || std::popcount(static_cast<unsigned>(days)) > 1)
            continue;
        const int day = days ? std::countr_zero(static_cast<unsigned>(days)) : 0;
        // A title the plan does not hold restricts nothing.
        TMURSubElemInsertsPress* elem = Plan_.FindPressElem(entry.Title, day);
        if (!elem)
            continue;
        const int index = Plan_.Elems().IndexOf(elem);
        if (index >= 0)
            CountLists_[static_cast<std::size_t>(index)] = criterion.Codes.get();
    }
}

void TMURMPOpt::Restore(const std::vector<std::int32_t>& counts)
{
    // The cells must let go of the manager before it is destroyed, or they would keep dangling
    // pointers.
    for (TMURRes* cell : Cells_)
        cell->Manager = nullptr;
    Manager_.reset();
    Scores_.clear();
    SetOptItems(1);
    WriteCounts(counts);
}

// Multiplying after each count makes position matter, so {1, 0} and {0, 1} hash differently. A
// collision costs only time, since the map still compares the whole vectors.
std::size_t TMURMPOpt::TCountsHash::operator()(const std::vector<std::int32_t>& counts) const
{
    std::uint64_t h = 1469598103934665603ull;
    for (const std::int32_t count : counts) {
        h ^= static_cast<std::uint32_t>(count);
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

double TMURMPOpt::ScorePlan(const std::vector<std::int32_t>& counts)
{
    // The cells give a plan the same figures every time within a run: a plan met again (a
    // copied parent, a crossover of equal parents) is scored from the first time.
    if (Manager_) {
        const auto known = Scores_.find(counts);
        if (known != Scores_.end()) {
            // The rejected count belongs to the generation, so a repeated bad plan has to be
            // counted again.
            if (known->second.Rejected)
                CountRejected();
            // A known plan is answered without being written: the shared plan and the cells still
            // hold the last plan that was computed.
            return known->second.Fitness;
        }
    }
    WriteCounts(counts);
    bool rejected = false;
    const double fitness = MURMPOptFitness(Criteria_, Cells_, Manager_.get(), rejected);
    if (rejected)
        CountRejected();
    if (Manager_) {
        // The whole store is emptied at the bound rather than trimmed; plans met again afterwards
        // are simply computed anew.
        if (Scores_.size() >= MaxKeptScores)
            Scores_.clear();
        Scores_.emplace(counts, TScore{fitness, rejected});
    }
    return fitness;
}

void TMURMPOpt::WriteCounts(const std::vector<std::int32_t>& counts)
{
    TMURSubElemList& elems = Plan_.Elems();
    for (int k = 0; k < elems.Count() && k < static_cast<int>(counts.size()); ++k)
        static_cast<TMURSubElemInserts*>(elems.Item(k))->SetCount(counts[static_cast<std::size_t>(k)]);
}

void TMURMPOpt::Run()
{
    if (Seed)
        Gen.SetSeed(*Seed);
    else
        Gen.Randomize();
    // A stop left over from an earlier run would make IsFinished end this one at once.
    StopRequested_ = false;

    // Taken before the search starts, because scoring overwrites the plan's own counts.
    std::vector<std::int32_t> kept;
    TMURSubElemList& elems = Plan_.Elems();
    for (int k = 0; k < elems.Count(); ++k)
        kept.push_back(static_cast<TMURSubElemInserts*>(elems.Item(k))->GetCount());

    try {
        // The cells compute values rather than limits from here on; ranked on their values,
        // so that constraints without a record pass come first and objectives last.
        SetOptItems(0);
        OrderCriteria();
        FindCountLists();
        Scores_.clear();
        Manager_ = std::make_unique<TMURResManager>(ParList_.Survey(), ParList_.DataBasedOn);
        for (TMURRes* cell : Cells_)
            cell->Manager = Manager_.get();
        ValidPlanShown_ = false;
        // The best plan is recognised by address, and an address from an earlier run could be
        // reused by a new object.
        LastShownBest_ = nullptr;
        PhysicalMemory_ = ReadPhysicalMemory();
        TableDrops_ = 0;
        TQORGA::Run();
    } catch (...) {
        // The plan is put back before the exception leaves, so a failed run ends in the same state
        // as a finished one.
        Restore(kept);
        throw;
    }
    Restore(kept);
}

bool TMURMPOpt::AskStop()
{
    if (AskYesNo("<PLK>Zatrzymać optymalizację?<ENU>Stop optimization?") != QORIdYes)
        return false;
    // Two signals are needed: the request makes IsFinished end the search, while the abort flag
    // cuts short the generation being evaluated.
    StopRequested_ = true;
    if (TQORGAGeneration* current = CurrentGeneration())
        current->SetAbortFlag(true);
    return true;
}

void TMURMPOpt::InitPopulation(TQORGAGeneration& generation)
{
    for (int i = 0; i < generation.Count(); ++i)
        static_cast<TMURMPOptElement&>(*generation.Item(i)).Randomize();
}

bool TMURMPOpt::IsFinished(const TQORGAGeneration& current)
{
    return TQORGA::IsFinished(current) || StopRequested_;
}

std::unique_ptr<TQORGAGeneration> TMURMPOpt::CreateGeneration()
{
    return std::make_unique<TMURMPOptGeneration>(*this, PopulationSize());
}

void TMURMPOpt::GenerationDone()
{
    TQORGA::GenerationDone();
    const TQORGABestElementList& list = BestList();
    if (list.Empty() || !list.Best())
        return;
    const TQORGABestElement& generationBest = *list.Last();
    const TQORGABestElement& overallBest = *list.Best();
    const double rejected = PopulationSize() > 0 ? 100.0 * RejectedCount() / PopulationSize() : 0;
    // Nothing is charted until the first acceptable best plan, as a rejection value near -1.6e308
    // would swamp the scale. From then on every generation reaching this point is charted.
    if (ValidPlanShown_ || IsAcceptable(overallBest.Element().Fitness())) {
        if (View_)
            View_->AddGenerationPoints(generationBest.GenerationNumber(),
                                       generationBest.Element().Fitness(),
                                       overallBest.Element().Fitness(), rejected);
        ValidPlanShown_ = true;
    }
    if (&overallBest != LastShownBest_) {
        LastShownBest_ = &overallBest;
        if (View_)
            View_->ShowBestPlan(static_cast<const TMURMPOptElement&>(overallBest.Element()));
    }
    if (View_) {
        View_->ShowCurrentPlan(static_cast<const TMURMPOptElement&>(generationBest.Element()));
        View_->ShowStatistics();
        View_->ProcessMessages();
    }
    // The limit is a share of physical memory: 16 GiB at 0.75 allows 12 GiB of heap. Only the
    // contact tables are dropped, between generations; the kept scores stay valid and remain.
    if (Manager_ && static_cast<double>(AllocatedMemory()) > static_cast<double>(PhysicalMemory_) * Params_.MaxMemUsage) {
        PressCaches(*Manager_).DropTables();
        ++TableDrops_;
        if (View_)
            View_->ProcessMessages();
    }
}

std::uint64_t TMURMPOpt::ReadPhysicalMemory() const
{
    return MURPhysicalMemory();
}

std::uint64_t TMURMPOpt::AllocatedMemory() const
{
    return MURAllocatedMemory();
}
