#include "framework/genetic.h"

#include "framework/kernel.h"

#include <cmath>

void TQORGAGeneration::Evaluate()
{
    AbortFlag_ = false;
    for (int i = 0; i < Count(); ++i) {
        TQORGAElement* element = Item(i);
        element->SetFitness(element->Evaluate());
        ElementEvaluated(*element);
        if (AbortFlag_)
            return;
    }
    // Ascending fitness; an individual without a number (NaN) counts as the worst, so the
    // order stays well defined whatever an evaluation returns.
    Sort([](const TQORObject* a, const TQORObject* b) {
        double fa = static_cast<const TQORGAElement*>(a)->Fitness();
        double fb = static_cast<const TQORGAElement*>(b)->Fitness();
        if (std::isnan(fa))
            return !std::isnan(fb);
        return fa < fb;
    });
}

void TQORGAGeneration::ElementEvaluated(TQORGAElement& element)
{
    (void)element;
    if (AbortCheck_ && AbortCheck_->AbortRequested())
        AbortFlag_ = true;
}

void TQORGAGeneration::CopyFrom(const TQORGAGeneration& source)
{
    int count = Count() < source.Count() ? Count() : source.Count();
    for (int i = 0; i < count; ++i)
        Item(i)->Assign(*source.Item(i));
    GenerationNumber_ = source.GenerationNumber_;
}

std::unique_ptr<TQORObject> TQORGABestElement::CreateCopy() const
{
    return std::make_unique<TQORGABestElement>(GenerationNumber_, CopyObject(*Element_));
}

TQORGABestElement* TQORGABestElementList::AddGenerationBest(int generationNumber, const TQORGAElement& element)
{
    std::unique_ptr<TQORGAElement> copy = CopyObject(element);
    if (!copy)
        throw EQORException("<PLK>Nie można skopiować osobnika.<ENU>The individual cannot be copied.");
    TQORGABestElement* added = AddNew(std::make_unique<TQORGABestElement>(generationNumber, std::move(copy)));
    if (!Best_ || added->Element().Fitness() > Best_->Element().Fitness())
        Best_ = added;
    return added;
}

TQORGA::TQORGA(int generationLimit, int populationSize, TQORRandGen& randGen)
    : GenerationLimit_(generationLimit), PopulationSize_(populationSize), RandGen_(randGen)
{
}

TQORGA::~TQORGA() = default;

bool TQORGA::IsFinished(const TQORGAGeneration& current)
{
    return GenerationLimit_ > 0 && GenerationLimit_ < current.GenerationNumber();
}

void TQORGA::GenerationDone()
{
    if (Progress_)
        Progress_->GenerationDone(*this);
}

void TQORGA::Run()
{
    Previous_ = CreateGeneration();
    Current_ = CreateGeneration();
    if (!Previous_ || !Current_ || Current_->Empty() || Previous_->Empty())
        throw EQORException("<PLK>Populacja algorytmu genetycznego jest pusta.<ENU>The population of the genetic algorithm is empty.");
    if (AbortCheck_) {
        Previous_->SetAbortCheck(AbortCheck_);
        Current_->SetAbortCheck(AbortCheck_);
    }
    InitPopulation(*Current_);
    Current_->SetGenerationNumber(1);

    // The previous generation holds an evaluated generation only after the first one is
    // done; before that its individuals were never given genes.
    bool previousFilled = false;
    while (!IsFinished(*Current_)) {
        GenerationCounter_ = 0;
        Current_->Evaluate();
        if (Current_->AbortFlag()) {
            // Fall back to the last fully evaluated generation. In the first generation there
            // is none, and the current one keeps its starting population.
            if (previousFilled)
                Current_->CopyFrom(*Previous_);
            return;
        }
        BestList_.AddGenerationBest(Current_->GenerationNumber(), *Current_->Last());
        Previous_->CopyFrom(*Current_);
        previousFilled = true;
        Current_->SetGenerationNumber(Previous_->GenerationNumber() + 1);
        Previous_->Breed(*Current_);
        GenerationDone();
    }
}
