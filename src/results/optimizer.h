#pragma once
// The media-plan optimiser: a genetic search for the numbers of insertions (0 to 100) per
// press title and weekday of an insertion plan that best meet the optimisation criteria of a
// table. Each candidate plan is written into the plan, every criterion cell is computed with
// one shared result manager, and the plan's fitness is the weighted sum of the objectives, or
// the rejection value when a cell has no value or a constraint fails.
//
// The search runs on the calling thread; the view that shows its progress processes pending
// window messages when asked, which is how a Stop button or the Esc key reaches a running
// search.
#include "framework/genetic.h"
#include "framework/random.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class TMUROptElem;
class TMURParList;
class TMURRes;
class TMURResManager;
class TMURSubParInsertsPress;
class TMUVCodeList;
class TMURMPOpt;

// The rejection value of a plan: the open lower end of the undefined-value markers.
constexpr double MURMPOptRejected = -1.600006e308;

// One candidate plan.
class TMURMPOptElement : public TQORGAElement {
public:
    explicit TMURMPOptElement(TMURMPOpt& optimizer);

    std::unique_ptr<TQORObject> CreateCopy() const override;
    // The fitness and the counts of another plan of the same optimiser.
    void Assign(const TQORGAElement& source) override;
    // The plan's fitness (TMURMPOpt::ScorePlan).
    double Evaluate() override;
    // A fresh random plan.
    void Randomize();

    // One count per element of the plan being optimised, in the plan's order; each 0..100.
    std::vector<std::int32_t> Counts;
    TMURMPOpt& Optimizer() const { return *Optimizer_; }

private:
    // A random count below the maximum for the plan element, or one its count list covers.
    std::int32_t RandomCount(int element, std::int32_t maximum);

    TMURMPOpt* Optimizer_;
};

// A population of plans.
class TMURMPOptGeneration : public TQORGAGeneration {
public:
    TMURMPOptGeneration(TMURMPOpt& optimizer, int size);

    // Fills the target from the receiver (sorted, best last): the first (1 - GenFactor) share
    // by uniform crossover and mutation of two parents drawn among the best, the rest random.
    void Breed(TQORGAGeneration& target) override;
    // Lets the view process pending messages.
    void ElementEvaluated(TQORGAElement& element) override;

private:
    // The index of a parent drawn among the best LifeFactor share (or half of it).
    int DrawParent();

    TMURMPOpt& Optimizer_;
};

// What the optimiser shows while it runs: the dialog implements it.
class IMURMPOptView {
public:
    virtual ~IMURMPOptView() = default;
    // Adds the points of the generation: its best plan's fitness to the generation chart, the
    // overall best's to the best chart and the rejected share (percent) to the rejection chart.
    virtual void AddGenerationPoints(int generation, double generationBest, double overallBest,
                                     double rejectedPercent) = 0;
    // Shows the plan as the best plan, with its counts in the results grid.
    virtual void ShowBestPlan(const TMURMPOptElement& plan) = 0;
    // Shows the plan as the current one (its fitness only).
    virtual void ShowCurrentPlan(const TMURMPOptElement& plan) = 0;
    // Refreshes the memory, time and best-for statistics.
    virtual void ShowStatistics() = 0;
    // Processes pending window messages.
    virtual void ProcessMessages() = 0;
};

// The settings of one run.
struct TMURMPOptParams {
    double MaxMemUsage = 0.75;
    double GenFactor = 0.1;
    double LifeFactor = 0.1;
    int PopSize = 100;
    int Loops = 0;
};

// Holds the optimiser's own generator, made before the search that draws from it.
struct TMURMPOptRandGen {
    TQORRandGenDefault Gen;
};

class TMURMPOpt : private TMURMPOptRandGen, public TQORGA {
public:
    // The criteria and their cells (one cell per criterion, same order) are not owned and
    // must outlive the optimiser; the optimiser keeps its own order of them. The view may be
    // null.
    TMURMPOpt(TMURParList& parList, IMURMPOptView* view, const TMURMPOptParams& params,
              TMURSubParInsertsPress& plan, const std::vector<TMUROptElem*>& criteria,
              const std::vector<TMURRes*>& cells);
    ~TMURMPOpt() override;

    // The whole search; returns when finished, stopped or failed. Plan, cells and their
    // optimisation items are restored on the way out in every case.
    void Run() override;
    // Asks whether to stop; Yes sets the stop request and aborts the current generation's
    // evaluation. Answers whether Yes was chosen.
    bool AskStop();
    static bool IsAcceptable(double fitness);

    void InitPopulation(TQORGAGeneration& generation) override;
    bool IsFinished(const TQORGAGeneration& current) override;
    std::unique_ptr<TQORGAGeneration> CreateGeneration() override;
    void GenerationDone() override;

    // The seed of the next run; without one the generator is seeded from the clock at Run.
    std::optional<std::int32_t> Seed;

    const TMURMPOptParams& Params() const { return Params_; }
    TMURSubParInsertsPress& Plan() const { return Plan_; }
    TMURParList& ParList() const { return ParList_; }
    IMURMPOptView* View() const { return View_; }
    // The criteria and cells in the order the run evaluates them.
    const std::vector<TMUROptElem*>& Criteria() const { return Criteria_; }
    const std::vector<TMURRes*>& Cells() const { return Cells_; }
    // The run's manager; null outside a run.
    TMURResManager* Manager() const { return Manager_.get(); }
    // Per plan element the code list restricting its random counts, or null.
    const std::vector<const TMUVCodeList*>& CountLists() const { return CountLists_; }
    bool StopRequested() const { return StopRequested_; }
    // The number of plans rejected in the current generation.
    int RejectedCount() const { return GenerationCounter(); }
    void CountRejected() { SetGenerationCounter(GenerationCounter() + 1); }
    // Writes the counts into the plan's elements, in the plan's order (each clamped 0..100).
    void WriteCounts(const std::vector<std::int32_t>& counts);
    // The fitness of the plan with these counts: written into the plan, the criterion cells
    // computed with the run's manager (MURMPOptFitness); a rejected plan adds to the rejected
    // count. Within a run a plan met before is answered from its first scoring, the rejected
    // count added to as then.
    double ScorePlan(const std::vector<std::int32_t>& counts);
    // The total physical memory read at the start of the run, in bytes.
    std::uint64_t PhysicalMemory() const { return PhysicalMemory_; }
    // How often the press contact tables were dropped for the memory limit.
    int TableDrops() const { return TableDrops_; }

protected:
    // The operating system's total physical memory and the heap the program has in use, in
    // bytes; tests replace them.
    virtual std::uint64_t ReadPhysicalMemory() const;
    virtual std::uint64_t AllocatedMemory() const;

private:
    void OrderCriteria();
    void SetOptItems(int item);
    void FindCountLists();
    void Restore(const std::vector<std::int32_t>& counts);

    TMURParList& ParList_;
    IMURMPOptView* View_;
    TMURMPOptParams Params_;
    TMURSubParInsertsPress& Plan_;
    std::vector<TMUROptElem*> Criteria_;
    std::vector<TMURRes*> Cells_;
    std::unique_ptr<TMURResManager> Manager_;
    std::vector<const TMUVCodeList*> CountLists_;
    bool StopRequested_ = false;
    bool ValidPlanShown_ = false;
    const TQORGABestElement* LastShownBest_ = nullptr;
    std::uint64_t PhysicalMemory_ = 0;
    int TableDrops_ = 0;

    // The plans scored in the current run; emptied when it would grow beyond the bound.
    struct TScore {
        double Fitness;
        bool Rejected;
    };
    struct TCountsHash {
        std::size_t operator()(const std::vector<std::int32_t>& counts) const;
    };
    static constexpr std::size_t MaxKeptScores = 65536;
    std::unordered_map<std::vector<std::int32_t>, TScore, TCountsHash> Scores_;
};

// The fitness of the plan the cells stand for: the contact tables of the plan's counts are
// built, then each cell (one per criterion, in order) is computed with the manager. The sum of
// the objectives' weighted values (scaled as the statistic shows them), or the rejection value
// with rejected set when a cell has no value or a constraint's codes lack its value.
double MURMPOptFitness(const std::vector<TMUROptElem*>& criteria, const std::vector<TMURRes*>& cells,
                       TMURResManager* manager, bool& rejected);

// The total physical memory and the heap in use, in bytes, from the operating system.
std::uint64_t MURPhysicalMemory();
std::uint64_t MURAllocatedMemory();
