#pragma once
// A generic generational search. TQORGA runs generations of individuals, evaluates each
// individual's fitness, sorts every generation by fitness and keeps the best individual of
// each generation in a best list; a descendant creates the generations, gives the first
// population its genes and breeds each next generation from the previous one.
//
// A stop request reaches a running search through an abort check that is polled after each
// individual's evaluation; finished generations are reported to an optional progress sink.
#include "framework/objects.h"
#include "framework/random.h"
#include "framework/services.h"

#include <memory>

// One individual. Higher fitness is better.
class TQORGAElement : public TQORObject {
public:
    double Fitness() const { return Fitness_; }
    void SetFitness(double fitness) { Fitness_ = fitness; }

    // A new individual of the receiver's class with the receiver's state.
    std::unique_ptr<TQORObject> CreateCopy() const override = 0;
    // Takes the state of the source (an individual of the same class): the fitness here,
    // the genes in descendants, which call this first.
    virtual void Assign(const TQORGAElement& source) { Fitness_ = source.Fitness_; }
    // The individual's fitness.
    virtual double Evaluate() = 0;

private:
    double Fitness_ = 0;
};

// An owning list of individuals.
class TQORGAElementList : public TQORTypedList<TQORGAElement> {
public:
    TQORGAElementList() : TQORTypedList<TQORGAElement>(true) {}
};

// Asked after each individual's evaluation whether the user wants the search stopped: the
// program's one abort check.
using IQORGAAbortCheck = IQORAbortCheck;

class TQORGA;

// Told after each finished generation (to show progress and the best individual so far).
class IQORGAProgress {
public:
    virtual ~IQORGAProgress() = default;
    virtual void GenerationDone(const TQORGA& ga) = 0;
};

// One generation: a fixed set of individuals, reused from generation to generation.
class TQORGAGeneration : public TQORGAElementList {
public:
    int GenerationNumber() const { return GenerationNumber_; }
    void SetGenerationNumber(int number) { GenerationNumber_ = number; }

    // Set from outside to end the evaluation after the individual being evaluated.
    bool AbortFlag() const { return AbortFlag_; }
    void SetAbortFlag(bool abort) { AbortFlag_ = abort; }

    // The check polled by ElementEvaluated (not owned; may be null).
    void SetAbortCheck(IQORGAAbortCheck* check) { AbortCheck_ = check; }
    IQORGAAbortCheck* AbortCheck() const { return AbortCheck_; }

    // Evaluates every individual in order, then sorts by ascending fitness (the best last).
    // An abort stops at once, leaving the generation unsorted.
    virtual void Evaluate();
    // Fills every individual of the target (of the same size) with the genes of the next
    // generation; called on a copy of the generation just evaluated and sorted.
    virtual void Breed(TQORGAGeneration& target) = 0;
    // After each individual's evaluation: sets the abort flag when the abort check asks for it.
    virtual void ElementEvaluated(TQORGAElement& element);
    // Each individual takes the state of the source's individual at the same index (as far as
    // both lists reach), then the generation number is copied. No individual is created.
    virtual void CopyFrom(const TQORGAGeneration& source);

private:
    int GenerationNumber_ = 0;
    bool AbortFlag_ = false;
    IQORGAAbortCheck* AbortCheck_ = nullptr;
};

// The best individual of one generation: its number and an owned copy of the individual.
class TQORGABestElement : public TQORObject {
public:
    TQORGABestElement(int generationNumber, std::unique_ptr<TQORGAElement> element)
        : GenerationNumber_(generationNumber), Element_(std::move(element)) {}

    int GenerationNumber() const { return GenerationNumber_; }
    const TQORGAElement& Element() const { return *Element_; }
    std::unique_ptr<TQORObject> CreateCopy() const override;

private:
    int GenerationNumber_;
    std::unique_ptr<TQORGAElement> Element_;
};

// The best individuals of all generations so far, in generation order.
class TQORGABestElementList : public TQORTypedList<TQORGABestElement> {
public:
    TQORGABestElementList() : TQORTypedList<TQORGABestElement>(true) {}

    // The element with the highest fitness over all generations; on equal fitness the
    // earlier one. Null while the list is empty.
    TQORGABestElement* Best() const { return Best_; }
    // Appends a copy of the individual as the best of the generation.
    TQORGABestElement* AddGenerationBest(int generationNumber, const TQORGAElement& element);

private:
    TQORGABestElement* Best_ = nullptr;
};

// The search: one object serves one run.
class TQORGA : public TQORObject {
public:
    // A generation limit of 0 or less means no limit. The random generator (not owned) is the
    // one descendants draw from when they create and breed individuals.
    TQORGA(int generationLimit, int populationSize, TQORRandGen& randGen = GetDefaultRandGen());
    ~TQORGA() override;

    // Gives the individuals of the first generation their starting genes.
    virtual void InitPopulation(TQORGAGeneration& generation) = 0;
    // True when the generation limit is positive and below the current generation's number.
    virtual bool IsFinished(const TQORGAGeneration& current);
    // A new generation holding PopulationSize individuals of the descendant's class.
    virtual std::unique_ptr<TQORGAGeneration> CreateGeneration() = 0;
    // After each finished generation: tells the progress sink, when there is one.
    virtual void GenerationDone();
    // Runs generations until IsFinished or an abort. Raises EQORException when the
    // generations hold no individuals.
    virtual void Run();

    const TQORGABestElementList& BestList() const { return BestList_; }
    TQORGAGeneration* CurrentGeneration() const { return Current_.get(); }
    TQORGAGeneration* PreviousGeneration() const { return Previous_.get(); }
    int GenerationLimit() const { return GenerationLimit_; }
    int PopulationSize() const { return PopulationSize_; }
    int GenerationCounter() const { return GenerationCounter_; }
    void SetGenerationCounter(int counter) { GenerationCounter_ = counter; }
    TQORRandGen& RandGen() const { return RandGen_; }

    // Both are not owned and may be null; set them before Run. The abort check is handed to
    // both generations (a check a descendant gave its generations stays when none is set).
    void SetAbortCheck(IQORGAAbortCheck* check) { AbortCheck_ = check; }
    void SetProgress(IQORGAProgress* progress) { Progress_ = progress; }

private:
    TQORGABestElementList BestList_;
    std::unique_ptr<TQORGAGeneration> Current_;
    std::unique_ptr<TQORGAGeneration> Previous_;
    int GenerationLimit_;
    int PopulationSize_;
    int GenerationCounter_ = 0;
    TQORRandGen& RandGen_;
    IQORGAAbortCheck* AbortCheck_ = nullptr;
    IQORGAProgress* Progress_ = nullptr;
};
