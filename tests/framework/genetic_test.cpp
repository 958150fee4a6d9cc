/*
 * Runs a small genetic search over 8-bit numbers to check the search loop, the list of best
 * individuals and the generation container. A test builds a TProblem, a seeded random generator
 * and a TNumberGA; Run then creates and fills generations, evaluates them through TNumberElement
 * and breeds the next one in TNumberGeneration. Elements, generations and the search refer to the
 * problem and the generator without owning them, so both must be declared first and outlive the
 * search. The evaluation counter in the shared TProblem tells how far a run got.
 */
#include "framework/genetic.h"
#include "framework/kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// A tiny problem: an 8-bit number as the only gene. Unless a test says otherwise the fitness
// is -(x - 173)^2, so the optimum is 173 with fitness 0.
struct TProblem {
    std::function<double(int)> Fitness = [](int x) { return -double((x - 173) * (x - 173)); };
    // Raised by each Evaluate call of the elements that share this problem, so a full run gives
    // population size times evaluated generations.
    int Evaluations = 0;
};

class TNumberElement : public TQORGAElement {
public:
    explicit TNumberElement(TProblem& problem) : Problem(problem) {}

    TProblem& Problem;
    int Genes = -1;  // -1 until the individual is given genes

    // The copy refers to the same problem, and Assign carries over the genes and the base state.
    // Copying does not touch the evaluation counter.
    std::unique_ptr<TQORObject> CreateCopy() const override
    {
        auto copy = std::make_unique<TNumberElement>(Problem);
        copy->Assign(*this);
        return copy;
    }
    void Assign(const TQORGAElement& source) override
    {
        TQORGAElement::Assign(source);
        // The cast is unchecked, so the source must be a TNumberElement too.
        Genes = static_cast<const TNumberElement&>(source).Genes;
    }
    double Evaluate() override
    {
        ++Problem.Evaluations;
        return Problem.Fitness(Genes);
    }
};

// Valid only for generations filled with TNumberElement, because the cast is not checked.
TNumberElement& At(const TQORGAGeneration& g, int i)
{
    return *static_cast<TNumberElement*>(g.Item(i));
}

void AddNumber(TQORGAGeneration& g, TProblem& problem, int genes)
{
    auto e = std::make_unique<TNumberElement>(problem);
    e->Genes = genes;
    g.AddNew(std::move(e));
}

std::vector<int> GenesOf(const TQORGAGeneration& g)
{
    std::vector<int> genes;
    for (int i = 0; i < g.Count(); ++i)
        genes.push_back(At(g, i).Genes);
    return genes;
}

class TNumberGeneration : public TQORGAGeneration {
public:
    explicit TNumberGeneration(TQORRandGen& rand) : Rand(rand) {}
    // The generator of the search itself, so breeding continues the sequence that produced the
    // starting population and a run depends on its seed alone.
    TQORRandGen& Rand;

    // Keeps the two best, fills the rest with uniform crossovers of tournament winners and
    // flips each bit with probability 1/8.
    void Breed(TQORGAGeneration& target) override
    {
        int n = Count();
        auto pick = [&]() -> int {
            // Draws of 3 and 9 pick the individual at 9. Both draws may give the same index, which
            // then wins against itself.
            int a = Rand.RandomInt(n), b = Rand.RandomInt(n);
            return At(*this, a > b ? a : b).Genes;  // sorted ascending: the higher index is fitter
        };
        for (int i = 0; i < target.Count(); ++i) {
            int genes;
            // With 12 slots, indexes 10 and 11 are copied unchanged, and they hold the two
            // fittest. This needs a sorted source at least as long as the target.
            if (i >= target.Count() - 2) {
                genes = At(*this, i).Genes;
            } else {
                int mask = Rand.RandomInt(256);
                // A one in the mask takes the bit from the first parent, a zero from the second:
                // mask 0xF0 with 0xAD and 0x53 gives 0xA3. The 255 drops the high bits that ~mask
                // sets.
                genes = (pick() & mask) | (pick() & ~mask & 255);
                for (int bit = 0; bit < 8; ++bit)
                    if (Rand.RandomInt(8) == 0)
                        genes ^= 1 << bit;
            }
            // Genes go into elements the target already has, so the target must be filled
            // beforehand and its earlier genes are lost.
            At(target, i).Genes = genes;
        }
    }
};

class TNumberGA : public TQORGA {
public:
    TNumberGA(TProblem& problem, int limit, int size, TQORRandGen& rand) : TQORGA(limit, size, rand), Problem(problem)
    {
    }
    TProblem& Problem;
    // The first population in creation order, for comparison with what an aborted run leaves
    // behind.
    std::vector<int> StartGenes;
    bool StopAtOptimum = false;

    void InitPopulation(TQORGAGeneration& generation) override
    {
        for (int i = 0; i < generation.Count(); ++i) {
            At(generation, i).Genes = RandGen().RandomInt(256);
            StartGenes.push_back(At(generation, i).Genes);
        }
    }
    bool IsFinished(const TQORGAGeneration& current) override
    {
        // The base rule is asked first. Best() is null while the list is empty, hence the check
        // before its fitness is read; 0 is the highest value the default fitness can reach.
        if (TQORGA::IsFinished(current))
            return true;
        return StopAtOptimum && BestList().Best() && BestList().Best()->Element().Fitness() >= 0;
    }
    std::unique_ptr<TQORGAGeneration> CreateGeneration() override
    {
        auto g = std::make_unique<TNumberGeneration>(RandGen());
        // InitPopulation and Breed write genes but add no elements, so the generation gets its
        // full size here.
        for (int i = 0; i < PopulationSize(); ++i)
            g->AddNew(std::make_unique<TNumberElement>(Problem));
        return g;
    }
};

// Asks for a stop at the given evaluation (counted over the whole run).
class TAbortAt : public IQORGAAbortCheck {
public:
    explicit TAbortAt(int at) : At_(at) {}
    // With At_ at 3 the first two calls return false, the third and later ones true.
    bool AbortRequested() override { return ++Calls_ >= At_; }

private:
    int At_;
    int Calls_ = 0;
};

class TProgressCount : public IQORGAProgress {
public:
    std::vector<int> Numbers;  // the current generation's number at each report
    void GenerationDone(const TQORGA& ga) override { Numbers.push_back(ga.CurrentGeneration()->GenerationNumber()); }
};

TEST(TQORGA, FindsTheOptimumOfASeededProblem)
{
    for (std::int32_t seed : {1, 42, 2024}) {
        TProblem problem;
        TQORRandGenDefault rand(seed);
        TNumberGA ga(problem, 40, 12, rand);
        ga.Run();
        const TQORGABestElement* best = ga.BestList().Best();
        ASSERT_NE(best, nullptr);
        EXPECT_EQ(static_cast<const TNumberElement&>(best->Element()).Genes, 173) << seed;
        EXPECT_EQ(best->Element().Fitness(), 0.0) << seed;
        // Every kept individual is a copy that still matches its fitness, though the
        // generations it came from were overwritten since.
        for (int i = 0; i < ga.BestList().Count(); ++i) {
            const auto& e = static_cast<const TNumberElement&>(ga.BestList()[i]->Element());
            EXPECT_EQ(e.Fitness(), problem.Fitness(e.Genes));
            // Each evaluated generation adds one entry and numbering starts at 1, so entry 0
            // belongs to generation 1.
            EXPECT_EQ(ga.BestList()[i]->GenerationNumber(), i + 1);
            EXPECT_LE(e.Fitness(), best->Element().Fitness());
        }

        // The same seed gives the same run.
        TProblem again;
        // The first generator has moved on during its run, so repeating the run needs a new one
        // with the same seed.
        TQORRandGenDefault rand2(seed);
        TNumberGA ga2(again, 40, 12, rand2);
        ga2.Run();
        EXPECT_EQ(ga2.BestList().Best()->GenerationNumber(), best->GenerationNumber());
        EXPECT_EQ(GenesOf(*ga2.CurrentGeneration()), GenesOf(*ga.CurrentGeneration()));
    }
}

TEST(TQORGA, GenerationLimitEvaluatesThatManyGenerations)
{
    struct Case {
        int limit;
    } cases[] = {{1}, {3}};
    for (const Case& c : cases) {
        TProblem problem;
        TQORRandGenDefault rand(7);
        TNumberGA ga(problem, c.limit, 5, rand);
        TProgressCount progress;
        ga.SetProgress(&progress);
        ga.Run();
        // Limit 3 with five individuals makes 15 evaluations.
        EXPECT_EQ(problem.Evaluations, c.limit * 5) << c.limit;
        EXPECT_EQ(ga.BestList().Count(), c.limit);
        // The last generation is bred but not evaluated.
        EXPECT_EQ(ga.CurrentGeneration()->GenerationNumber(), c.limit + 1);
        EXPECT_EQ(ga.PreviousGeneration()->GenerationNumber(), c.limit);
        std::vector<int> expected;
        // Progress is reported after the next generation has become current, so the numbers start
        // at 2: limit 3 gives 2, 3, 4.
        for (int g = 2; g <= c.limit + 1; ++g)
            expected.push_back(g);
        EXPECT_EQ(progress.Numbers, expected);
    }
}

TEST(TQORGA, StopByIsFinishedLeavesTheGenerationBredLast)
{
    TProblem problem;
    TQORRandGenDefault rand(3);
    // Limit 0 does not end this run; it goes on until StopAtOptimum sees fitness 0.
    TNumberGA ga(problem, 0, 8, rand);
    ga.StopAtOptimum = true;
    ga.Run();
    ASSERT_NE(ga.BestList().Best(), nullptr);
    EXPECT_EQ(ga.BestList().Best()->Element().Fitness(), 0.0);
    int evaluated = ga.BestList().Count();
    EXPECT_EQ(problem.Evaluations, evaluated * 8);
    EXPECT_EQ(ga.CurrentGeneration()->GenerationNumber(), evaluated + 1);
}

TEST(TQORGA, AbortInTheFirstGenerationKeepsTheStartingPopulation)
{
    TProblem problem;
    TQORRandGenDefault rand(11);
    TNumberGA ga(problem, 0, 6, rand);
    // Three of the six individuals get evaluated, so no generation is completed and the list of
    // the best stays empty.
    TAbortAt abort(3);
    ga.SetAbortCheck(&abort);
    ga.Run();
    EXPECT_EQ(problem.Evaluations, 3);
    EXPECT_TRUE(ga.BestList().Empty());
    EXPECT_EQ(ga.BestList().Best(), nullptr);
    // Not the previous generation, whose individuals never had genes.
    const TQORGAGeneration& current = *ga.CurrentGeneration();
    EXPECT_EQ(current.GenerationNumber(), 1);
    EXPECT_EQ(GenesOf(current), ga.StartGenes);
    EXPECT_TRUE(current.AbortFlag());
}

TEST(TQORGA, AbortLaterFallsBackToTheLastEvaluatedGeneration)
{
    TProblem problem;
    TQORRandGenDefault rand(5);
    TNumberGA ga(problem, 0, 6, rand);
    // Two full generations take 12 evaluations, so the 14th falls on the second individual of the
    // third.
    TAbortAt abort(6 * 2 + 2);  // during the third generation
    ga.SetAbortCheck(&abort);
    ga.Run();
    EXPECT_EQ(problem.Evaluations, 14);
    ASSERT_EQ(ga.BestList().Count(), 2);
    const TQORGAGeneration& current = *ga.CurrentGeneration();
    EXPECT_EQ(current.GenerationNumber(), 2);
    // The unfinished third generation has been replaced by the contents of the second, so both now
    // hold equal genes.
    EXPECT_EQ(GenesOf(current), GenesOf(*ga.PreviousGeneration()));
    for (int i = 1; i < current.Count(); ++i)
        EXPECT_LE(current[i - 1]->Fitness(), current[i]->Fitness());
    EXPECT_EQ(current.Last()->Fitness(), ga.BestList()[1]->Element().Fitness());
}

TEST(TQORGA, EqualBestFitnessKeepsTheEarlierGeneration)
{
    TProblem problem;
    // All individuals tie, so the first entry must stay the best; a later equal one may not
    // replace it.
    problem.Fitness = [](int) { return 1.5; };
    TQORRandGenDefault rand(9);
    TNumberGA ga(problem, 3, 4, rand);
    ga.Run();
    ASSERT_EQ(ga.BestList().Count(), 3);
    EXPECT_EQ(ga.BestList().Best(), ga.BestList()[0]);
    EXPECT_EQ(ga.BestList().Best()->GenerationNumber(), 1);
}

TEST(TQORGA, EmptyPopulationIsAnError)
{
    TProblem problem;
    TQORRandGenDefault rand(1);
    TNumberGA ga(problem, 5, 0, rand);
    EXPECT_THROW(ga.Run(), EQORException);
    EXPECT_EQ(problem.Evaluations, 0);
}

TEST(TQORGAGeneration, SortsByFitnessWithUnknownValuesFirst)
{
    TProblem problem;
    // NaN compares false with every number, so a plain less-than would give the sort no consistent
    // order.
    problem.Fitness = [](int x) { return x < 0 ? NAN : double(x); };
    TQORRandGenDefault rand(1);
    TNumberGeneration g(rand);
    for (int genes : {5, -7, 1, 9, 3, -2})
        AddNumber(g, problem, genes);
    g.Evaluate();
    std::vector<int> genes = GenesOf(g);
    // The order of the two unknown values between themselves is left open, so just their place at
    // the front is checked.
    EXPECT_TRUE(genes[0] < 0 && genes[1] < 0);
    EXPECT_EQ(std::vector<int>(genes.begin() + 2, genes.end()), (std::vector<int>{1, 3, 5, 9}));
}

TEST(TQORGAGeneration, CopyFromTakesStateUpToTheShorterList)
{
    TProblem problem;
    TQORRandGenDefault rand(1);
    TNumberGeneration source(rand), target(rand);
    for (int genes : {10, 20, 30})
        AddNumber(source, problem, genes);
    for (int i = 0; i < 2; ++i)
        target.AddNew(std::make_unique<TNumberElement>(problem));
    // Set by hand, without Evaluate, so 2.5 can reach the target only by being copied.
    source.Item(1)->SetFitness(2.5);
    source.SetGenerationNumber(7);
    TQORGAElement* first = target.Item(0);
    target.CopyFrom(source);
    EXPECT_EQ(GenesOf(target), (std::vector<int>{10, 20}));
    EXPECT_EQ(target.Item(1)->Fitness(), 2.5);
    EXPECT_EQ(target.GenerationNumber(), 7);
    EXPECT_EQ(target.Item(0), first);  // the same objects, no new ones
}

}  // namespace
