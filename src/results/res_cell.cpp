#include "results/res_cell.h"

#include "datakit/stat_kinds.h"
#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "parameters/params.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "parameters/stats_par.h"
#include "parameters/user_def.h"
#include "results/gen_elems.h"
#include "results/media_hooks.h"
#include "results/opt_elems.h"
#include "results/res_blocks.h"
#include "results/res_manager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <typeinfo>

namespace {

// The smallest base a division accepts, and the smallest base of a variance.
constexpr double BaseLimit = 1e-8;
constexpr double VarianceLimit = 1 + 1e-8;

TMURMediaHooks* InstalledHooks = nullptr;

// A fact of the element's class (Tag names it), found by find the first time for each class
// and remembered: the roles of an element follow from its class alone, and a cast that fails
// compares class names along the hierarchy, which costs far more than a look-up.
template <class Tag, class T, class FFind>
T ClassFact(TMURResElem& target, FFind&& find)
{
    // Per thread, so that no lock is taken; a program has a few dozen element classes.
    thread_local std::vector<std::pair<const std::type_info*, T>> known;
    const std::type_info* type = &typeid(target);
    for (const auto& [cls, fact] : known)
        if (cls == type)
            return fact;
    const T fact = find();
    known.emplace_back(type, fact);
    return fact;
}

// The element as a T, with whether the cast succeeds remembered per element class.
template <class T>
T* ElemAs(TMURResElem* target)
{
    if (!target || !ClassFact<T, bool>(*target, [&] { return dynamic_cast<T*>(target) != nullptr; }))
        return nullptr;
    return dynamic_cast<T*>(target);
}

// What a cell's roles ask of an element's class, found once per class (per thread): one
// look-up per element instead of one per question. The facts are bits of one byte: they are
// copied per element, and separate bytes stored one by one and then read together would stall
// the load until the stores are done.
struct TElemFacts {
    bool StatRole : 1 = false;
    bool GeneralStat : 1 = false;
    bool WavesRole : 1 = false;
    bool GeneralWaves : 1 = false;
    bool Media : 1 = false;
    bool Margins : 1 = false;
};

TElemFacts FactsOf(TMURResElem& target)
{
    return ClassFact<TElemFacts, TElemFacts>(target, [&] {
        TElemFacts facts;
        facts.StatRole = dynamic_cast<IMURStatRole*>(&target) != nullptr;
        facts.GeneralStat = dynamic_cast<TMURResStat*>(&target) != nullptr;
        facts.WavesRole = dynamic_cast<IMURWavesRole*>(&target) != nullptr;
        facts.GeneralWaves = dynamic_cast<TMURResWaves*>(&target) != nullptr;
        facts.Media = IsMediaElem(target);
        facts.Margins = dynamic_cast<IMURMarginsRole*>(&target) != nullptr ||
                        dynamic_cast<TMURResMargins*>(&target) != nullptr;
        return facts;
    });
}

// The general element classes, as the roles see them.
class TStatAdapter : public IMURStatRole {
public:
    explicit TStatAdapter(TMURResStat& elem) : Elem_(elem), Stats_(StatsParOf(elem.GetPar())) {}
    TMUZStat* CellStat() const override { return Elem_.StatKind; }
    bool ExcludesMissing() const override { return Stats_ && Stats_->ExcludeSysMis; }
    bool HasStatsPar() const { return Stats_ != nullptr; }

private:
    // A cast that fails compares class names along the hierarchy: the parameter's own class
    // is asked first.
    static const TMURParStats* StatsParOf(const TMURPar* par)
    {
        if (par && typeid(*par) == typeid(TMURParStats))
            return static_cast<const TMURParStats*>(par);
        return dynamic_cast<const TMURParStats*>(par);
    }

    TMURResStat& Elem_;
    const TMURParStats* Stats_; // an element's parameter stays the same
};

// The response element's summary use (how a summary statistic can use its values).
bool SummaryUseOf(TMURResElem& elem, IMURResponseRole::TSummaryUse& use)
{
    if (auto* role = ElemAs<IMURResponseRole>(&elem)) {
        use = role->SummaryUse();
        return true;
    }
    auto* response = ElemAs<TMURResVarVal>(&elem);
    if (!response)
        return false;
    using TUse = IMURResponseRole::TSummaryUse;
    // The responses of a user-defined question are target groups: they carry no values.
    if (dynamic_cast<const TMURUserDefQuestion*>(response->Question)) {
        use = TUse::NotDefined;
        return true;
    }
    if (response->IsGridElem()) {
        const int axes = response->Question ? response->Question->Axes().Count() : 0;
        const bool last =
            response->Question && response->Question->Axes().IndexOf(response->Axis) == axes - 1;
        if (!last) {
            use = TUse::NotDefined;
            return true;
        }
        // On the last axis the values belong to the response that heads the axis's column
        // group, as for a question's own responses: the other responses of the axis show
        // nothing.
    }
    auto* code = ElemAs<TMURResVarValCode>(&elem);
    if (!response->Response || !response->Response->GetColumnGroup() || (code && !code->FirstCode))
        use = TUse::NotApplicable;
    else
        use = TUse::Usable;
    return true;
}

TMURResElem* FindMargins(const TMURResElemList& list)
{
    for (int i = 0; i < list.Count(); ++i) {
        TMURResElem* target = GetTargetAt(list, i);
        if (target && FactsOf(*target).Margins)
            return list.GetElem(i);
    }
    return nullptr;
}

bool Restricts(const TMURResElem& elem)
{
    const TMURPar* par = elem.GetPar();
    return par && par->ParClass().RestrictsRecords();
}

// Whether an element of the list restricts records without record masks (the grid filter
// acts for such elements only).
bool NeedsGridFilter(const TMURResElemList& list)
{
    for (int i = 0; i < list.Count(); ++i) {
        const TMURResElem* e = list.GetElem(i);
        if (Restricts(*e) && !e->GetPar()->HasRecordMasks())
            return true;
    }
    return false;
}

bool Is(const TMUZStat* stat, const TMUZStatClass& cls) { return stat && stat->InheritsFrom(cls); }

// What a computation asks of its statistic kind, found once per kind class (per thread, so
// that no lock is taken): a kind's class decides every answer, and each InheritsFrom walks
// the class chain after a guarded static. No statistic answers false throughout.
struct TStatFacts {
    bool Summary : 1 = false;
    bool Share : 1 = false;
    bool Est : 1 = false;
    bool Index : 1 = false;
    bool CntW : 1 = false;
    bool CntA : 1 = false;
    bool ColPct : 1 = false;   // column percent or column media indicator
    bool RowPct : 1 = false;   // row percent or row media indicator
    bool LayerPct : 1 = false; // layer percent or layer media indicator
    bool Media : 1 = false;
    bool AlongRows : 1 = false;
    bool AlongCols : 1 = false;
};

TStatFacts StatFactsOf(const TMUZStat* stat)
{
    if (!stat)
        return {};
    const TMUZStatClass& cls = stat->ClassType();
    thread_local std::vector<std::pair<const TMUZStatClass*, TStatFacts>> known;
    for (const auto& [c, facts] : known)
        if (c == &cls)
            return facts;
    const auto is = [&cls](const TMUZStatClass& other) { return cls.InheritsFrom(&other); };
    TStatFacts facts;
    facts.Summary = is(TMUZStatSummary::Class());
    facts.Share = is(TMUZStatShare::Class());
    facts.Est = is(TMUZStatEst::Class());
    facts.Index = is(TMUZStatIndex::Class());
    facts.CntW = is(TMUZStatCntW::Class());
    facts.CntA = is(TMUZStatCntA::Class());
    facts.ColPct = is(TMUZStatPctCol::Class()) || is(TMUZStatMediaIndCol::Class());
    facts.RowPct = is(TMUZStatPctRow::Class()) || is(TMUZStatMediaIndRow::Class());
    facts.LayerPct = is(TMUZStatPctLayer::Class()) || is(TMUZStatMediaIndLayer::Class());
    facts.Media = is(TMUZStatMedia::Class());
    facts.AlongRows = cls.IsAlong(MUZDirRows);
    facts.AlongCols = cls.IsAlong(MUZDirCols);
    known.emplace_back(&cls, facts);
    return facts;
}

// Adds the set unless the list holds it, in address order: the manager then takes a list as
// it stands for the key of its sum.
void AddUnique(std::vector<const TMURBits*>& list, const TMURBits* bits)
{
    auto at = list.end();
    while (at != list.begin() && std::less<const TMURBits*>()(bits, *(at - 1)))
        --at;
    if (at != list.begin() && *(at - 1) == bits)
        return;
    list.insert(at, bits);
}

} // namespace

// What one computation of a cell works on. The row base, the column base and the cell are
// kept as lists of bitsets whose intersection they are, and the missing records as a list
// whose union they are, so that cells with the same elements share their sums through the
// manager. A buffer that a filter pass changes is made real (Materialize) and then no
// longer shared.
struct TMURWorkState {
    TMURResManager* Manager = nullptr;
    int Recset = -1;
    bool Excl = false;
    std::vector<const TMURBits*> Buffers[2]; // 0 row base, 1 column base
    std::vector<const TMURBits*> Missing;
    std::vector<const TMURBits*> Cell;
    std::vector<const TMURBits*> CellMissing;
    std::vector<const TMURBits*> CellFactors;
    std::vector<const TMURBits*> Layer; // the layer's records alone
    // The row and column base records the manager keeps for the run; null while the manager
    // collects sums or when it already knew the base's sums.
    const TMURBits* RowKept = nullptr;
    const TMURBits* ColKept = nullptr;
    // Where the manager keeps the sums of the row base, column base, cell and layer, as noted
    // while it prepared a table; null when not noted.
    const TMURSums* RowSums = nullptr;
    const TMURSums* ColSums = nullptr;
    const TMURSums* CellSums = nullptr;
    const TMURSums* LayerSums = nullptr;
    std::vector<std::unique_ptr<TMURBits>> Owned;
    bool Cacheable = true;
    bool HasBaseCopy = false;
    TMURBits BaseCopy;
    bool Removed = false;
    TMURResElem* SummaryElem = nullptr;
    bool SummaryUndefined = true;
    bool RowHadMissing = false;
    bool ColHadMissing = false;
    double RemovedN = 0;
    double RemovedW = 0;
    // The grid filter's context while narrowing by lines, made when the filter acts: the
    // line at ContextAt of ContextLines is being applied (ContextAlong: the walk from the
    // innermost line).
    std::vector<TMURResElem*> Context;
    const TMURResElemList* ContextLines = nullptr;
    int ContextAt = -1;
    bool ContextAlong = false;
    // The manager is preparing a table: the computation only notes the sums it will ask for.
    bool Collect = false;
    // The statistic kind's facts (the kind stays the same during a computation).
    TStatFacts Kind;
    // The computation goes on from the state a table's preparation kept (TMURCellPlan).
    bool Resumed = false;

    // Back to the state of a new computation; the lists keep their capacity. Every field
    // above is set here.
    void Reset(TMURResManager* manager, int recset)
    {
        Manager = manager;
        Recset = recset;
        Excl = false;
        for (auto& buffer : Buffers)
            buffer.clear();
        Missing.clear();
        Cell.clear();
        CellMissing.clear();
        CellFactors.clear();
        Layer.clear();
        RowKept = nullptr;
        ColKept = nullptr;
        RowSums = ColSums = CellSums = LayerSums = nullptr;
        Owned.clear();
        Cacheable = true;
        HasBaseCopy = false;
        BaseCopy = TMURBits();
        Removed = false;
        SummaryElem = nullptr;
        SummaryUndefined = true;
        RowHadMissing = false;
        ColHadMissing = false;
        RemovedN = 0;
        RemovedW = 0;
        Context.clear();
        ContextLines = nullptr;
        ContextAt = -1;
        ContextAlong = false;
        Collect = false;
        Kind = TStatFacts();
        Resumed = false;
    }

    // The cell as its factors outside the missing records, for a computation that went on
    // from its noted sums without making it.
    void EnsureCell()
    {
        if (!Cell.empty())
            return;
        MakeCellFactors();
        Cell = CellFactors;
        CellMissing = Missing;
    }

    // The cell's factors: the row base's and the column base's, each once.
    void MakeCellFactors()
    {
        CellFactors = Buffers[0];
        for (const TMURBits* f : Buffers[1])
            AddUnique(CellFactors, f);
    }

    // Whether the state can be kept as a plan: it owns no bitsets and its sums are shared.
    bool Keepable() const { return Owned.empty() && !HasBaseCopy && Cacheable; }

    TMURBits MissingUnion() const
    {
        TMURBits bits(Manager->LayerFlags().Count());
        for (const TMURBits* m : Missing)
            bits.Or(*m);
        return bits;
    }
    TMURBits& Materialize(std::vector<const TMURBits*>& factors, bool withoutMissing)
    {
        auto bits = std::make_unique<TMURBits>(*factors.front());
        for (std::size_t k = 1; k < factors.size(); ++k)
            bits->And(*factors[k]);
        if (withoutMissing)
            bits->AndNot(MissingUnion());
        TMURBits& real = *bits;
        Owned.push_back(std::move(bits));
        factors.assign(1, &real);
        Cacheable = false;
        return real;
    }
    TMURBits& MaterializeMissing()
    {
        auto bits = std::make_unique<TMURBits>(MissingUnion());
        TMURBits& real = *bits;
        Owned.push_back(std::move(bits));
        Missing.assign(1, &real);
        Cacheable = false;
        return real;
    }
};

// The elements of a cell that play a role, found once (type checks are not free) and found
// again when the cell's elements change.
struct TMURCellRoles {
    // The elements they were found for: the first few beside the roles, so that checking
    // them reads no other block.
    static constexpr std::size_t FewElems = 8;
    std::size_t ElemCount = 0;
    std::array<const TQORObject*, FewElems> Elems{};
    std::vector<const TQORObject*> MoreElems;
    void AddElem(const TQORObject* elem)
    {
        if (ElemCount < FewElems)
            Elems[ElemCount] = elem;
        else
            MoreElems.push_back(elem);
        ++ElemCount;
    }
    bool FoundFor(const TMURResElemList& elems) const
    {
        if (static_cast<std::size_t>(elems.Count()) != ElemCount)
            return false;
        const auto few = std::min(ElemCount, FewElems);
        return std::equal(Elems.begin(), Elems.begin() + static_cast<std::ptrdiff_t>(few),
                          elems.begin()) &&
               std::equal(MoreElems.begin(), MoreElems.end(),
                          elems.begin() + static_cast<std::ptrdiff_t>(few));
    }
    IMURStatRole* Stat = nullptr;
    std::optional<TStatAdapter> StatAdapter;
    IMURWavesRole* Waves = nullptr;
    TMURResWaves* GeneralWaves = nullptr;
    TMURResElem* RowMargins = nullptr;
    TMURResElem* ColMargins = nullptr;
    bool MediaElems = false;
};

// A cell's computation up to its record pass, kept while the manager prepares a table: the
// inputs of the record pass with the places of its sums, and what it holds for. A kept computation has
// changed none of the cell's figures (the grid filter, the one step before the record pass
// that could, leaves a state that is not kept), so that the cell's own computation starts
// from them afresh.
struct TMURCellPlan {
    // The row base's factors, the column base's and the missing sets, one list after the
    // other (a plan is kept for every cell of a table): in the plan itself when they are few.
    static constexpr std::size_t FewSets = 10;
    std::array<const TMURBits*, FewSets> Few{};
    std::vector<const TMURBits*> More;
    std::uint32_t SetCount = 0;
    const TMURBits* const* Sets() const { return SetCount <= FewSets ? Few.data() : More.data(); }
    std::uint32_t RowCount = 0;
    std::uint32_t ColCount = 0;
    TMURResManager* Manager = nullptr;
    int Recset = -1;
    bool Excl = false;
    bool Removed = false;
    bool SummaryUndefined = true;
    TMURResElem* SummaryElem = nullptr;
    const TMURSums* RowSums = nullptr;
    const TMURSums* ColSums = nullptr;
    const TMURSums* CellSums = nullptr;
    const TMURSums* LayerSums = nullptr;
    std::uint64_t Stamp = 0; // the manager's plan stamp
    std::shared_ptr<const TMURCellRoles> Roles;

    // Keeps the inputs of the record pass from a state that can be kept.
    void Keep(const TMURWorkState& work)
    {
        const std::size_t count =
            work.Buffers[0].size() + work.Buffers[1].size() + work.Missing.size();
        const TMURBits** out = Few.data();
        if (count > FewSets) {
            More.resize(count);
            out = More.data();
        }
        out = std::copy(work.Buffers[0].begin(), work.Buffers[0].end(), out);
        out = std::copy(work.Buffers[1].begin(), work.Buffers[1].end(), out);
        std::copy(work.Missing.begin(), work.Missing.end(), out);
        SetCount = static_cast<std::uint32_t>(count);
        RowCount = static_cast<std::uint32_t>(work.Buffers[0].size());
        ColCount = static_cast<std::uint32_t>(work.Buffers[1].size());
        Manager = work.Manager;
        Recset = work.Recset;
        Excl = work.Excl;
        Removed = work.Removed;
        SummaryUndefined = work.SummaryUndefined;
        SummaryElem = work.SummaryElem;
        RowSums = work.RowSums;
        ColSums = work.ColSums;
        CellSums = work.CellSums;
        LayerSums = work.LayerSums;
    }
    // The state as it was kept, the rest as after Reset.
    void Resume(TMURWorkState& work) const
    {
        work.Reset(Manager, Recset);
        const TMURBits* const* sets = Sets();
        const auto row = sets + RowCount;
        const auto col = row + ColCount;
        work.Buffers[0].assign(sets, row);
        work.Buffers[1].assign(row, col);
        work.Missing.assign(col, sets + SetCount);
        work.Excl = Excl;
        work.Removed = Removed;
        work.SummaryUndefined = SummaryUndefined;
        work.SummaryElem = SummaryElem;
        work.RowSums = RowSums;
        work.ColSums = ColSums;
        work.CellSums = CellSums;
        work.LayerSums = LayerSums;
    }
};

namespace {

// While a computation runs, whether the cell is media free is known (the hooks ask it often);
// outside one it is found afresh.
class TMediaFreeScope {
public:
    TMediaFreeScope(std::int8_t& free, bool value) : Free_(free) { Free_ = value ? 1 : 0; }
    ~TMediaFreeScope() { Free_ = -1; }
    TMediaFreeScope(const TMediaFreeScope&) = delete;
    TMediaFreeScope& operator=(const TMediaFreeScope&) = delete;

private:
    std::int8_t& Free_;
};

// While a computation runs, the cell's roles are those found at its start (its elements do
// not change during it); outside one they are checked against the elements on each use.
class THeldRoles {
public:
    THeldRoles(const TMURCellRoles*& held, const TMURCellRoles& roles) : Held_(held)
    {
        Held_ = &roles;
    }
    ~THeldRoles() { Held_ = nullptr; }
    THeldRoles(const THeldRoles&) = delete;
    THeldRoles& operator=(const THeldRoles&) = delete;

private:
    const TMURCellRoles*& Held_;
};

// Work states of finished computations are kept per thread for their lists' capacity: a
// table computes thousands of cells.
class TWorkLease {
public:
    TWorkLease()
    {
        if (Spare().empty())
            State_ = std::make_unique<TMURWorkState>();
        else {
            State_ = std::move(Spare().back());
            Spare().pop_back();
        }
    }
    ~TWorkLease()
    {
        State_->Reset(nullptr, -1);
        try {
            Spare().push_back(std::move(State_));
        } catch (...) {
            // Not kept: the next computation makes a new one.
        }
    }
    TWorkLease(const TWorkLease&) = delete;
    TWorkLease& operator=(const TWorkLease&) = delete;
    TMURWorkState& operator*() const { return *State_; }

private:
    static std::vector<std::unique_ptr<TMURWorkState>>& Spare()
    {
        thread_local std::vector<std::unique_ptr<TMURWorkState>> spare;
        return spare;
    }
    std::unique_ptr<TMURWorkState> State_;
};

} // namespace

// ---- media hooks ----

void TMURMediaHooks::ApplyTVFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                                    double& removedN, double& removedW)
{
    (void)cell, (void)elems, (void)flags;
    removedN = removedW = 0;
}

void TMURMediaHooks::ApplyRadioFilters(TMURRes& cell, const TMURResElemList& elems,
                                       TMURBits& flags, double& removedN, double& removedW)
{
    (void)cell, (void)elems, (void)flags;
    removedN = removedW = 0;
}

void TMURMediaHooks::ApplyPressFilters(TMURRes& cell, const TMURResElemList& elems,
                                       TMURBits& flags, double& removedN, double& removedW)
{
    (void)cell, (void)elems, (void)flags;
    removedN = removedW = 0;
}

bool TMURMediaHooks::ComputeOptLimitItem(TMURRes& cell) { return ComputeOptLimit(cell); }

TMURMediaHooks& MediaHooks() { return InstalledHooks ? *InstalledHooks : CombinedMediaHooks(); }
void SetMediaHooks(TMURMediaHooks* hooks) { InstalledHooks = hooks; }

const TMURBits& TMURCellRecords::Flags()
{
    Work_.EnsureCell();
    if (Work_.Cell.size() != 1 || !Work_.CellMissing.empty()) {
        TMURBits& cell = Work_.Materialize(Work_.Cell, false);
        for (const TMURBits* m : Work_.CellMissing)
            cell.AndNot(*m);
        Work_.CellMissing.clear();
    }
    return *Work_.Cell.front();
}

double& TMURCellRecords::RemovedN() { return Work_.RemovedN; }
double& TMURCellRecords::RemovedW() { return Work_.RemovedW; }

// ---- the cell ----

TMURRes::TMURRes(TMUBSurvey* survey) : Survey_(survey) {}

TMURRes::TMURRes(TMUBSurvey* survey, TMUZWeight* weight, TMURDataBasedOn* dataBasedOn)
    : Weight(weight), NotDefined(false), Survey_(survey)
{
    SetDataBasedOn(dataBasedOn);
}

TMURRes::~TMURRes() = default;

std::unique_ptr<TQORObject> TMURRes::CreateCopy() const
{
    auto copy = std::make_unique<TMURRes>(Survey_, Weight, DataBasedOn_);
    for (int i = 0; i < Elems_.Count(); ++i) {
        TMURResElem* e = Elems_.GetElem(i);
        const int where = RowElems_.IndexOf(e) >= 0 ? 0 : ColElems_.IndexOf(e) >= 0 ? 1 : 2;
        copy->AddElem(std::make_unique<TMURResElemRef>(Survey_, GetTargetElem(e)), where);
    }
    copy->Stat = Stat;
    copy->OwnedStat_ = OwnedStat_;
    copy->BaseOpt = BaseOpt;
    copy->NotComputable = NotComputable;
    copy->NotApplicable = NotApplicable;
    copy->NotDefined = NotDefined;
    copy->Manager = Manager;
    copy->Value = Value;
    copy->Variance = Variance;
    copy->N = N;
    copy->NW = NW;
    copy->LayerBaseW = LayerBaseW;
    copy->ColBaseW = ColBaseW;
    copy->RowBaseW = RowBaseW;
    copy->CellW = CellW;
    copy->LayerBaseN = LayerBaseN;
    copy->ColBaseN = ColBaseN;
    copy->RowBaseN = RowBaseN;
    copy->CellN = CellN;
    copy->Partial = Partial;
    copy->SigMark = SigMark;
    copy->LayerN = LayerN;
    copy->LayerW = LayerW;
    copy->ExcludeSysMis = ExcludeSysMis;
    return copy;
}

void TMURRes::AddElem(std::unique_ptr<TMURResElem> ref, int where)
{
    if (!ref)
        return;
    ref->SetRes(this);
    TMURResElem* e = ref.get();
    Elems_.AddRef(e);
    if (where == 0) {
        RowElems_.AddRef(ref.release());
        RowBaseElems_.AddRef(e);
    } else if (where == 1) {
        ColElems_.AddRef(ref.release());
        ColBaseElems_.AddRef(e);
    } else {
        LayerElems_.AddRef(ref.release());
        ColBaseElems_.AddRef(e);
        RowBaseElems_.AddRef(e);
    }
    TMURResElem* target = GetTargetElem(e);
    if (auto* base = ElemAs<IMURBaseRole>(target))
        BaseOpt = base->CellBaseOpt();
    else if (auto* general = ElemAs<TMURResBase>(target))
        BaseOpt = general->BaseOpt;
    if (auto* stat = ElemAs<IMURStatRole>(target))
        Stat = stat->CellStat();
    else if (auto* general = ElemAs<TMURResStat>(target))
        Stat = general->StatKind;
}

void TMURRes::AddRowElem(std::unique_ptr<TMURResElem> ref) { AddElem(std::move(ref), 0); }
void TMURRes::AddColElem(std::unique_ptr<TMURResElem> ref) { AddElem(std::move(ref), 1); }
void TMURRes::AddLayerElem(std::unique_ptr<TMURResElem> ref) { AddElem(std::move(ref), 2); }

void TMURRes::SetDataBasedOn(TMURDataBasedOn* basedOn)
{
    DataBasedOn_ = basedOn;
    RecsetIndex_ = -1;
    if (basedOn && basedOn->Recset && Survey_)
        RecsetIndex_ = Survey_->RecsetList().IndexOf(basedOn->Recset);
}

TMUBRecset* TMURRes::Recset() const { return DataBasedOn_ ? DataBasedOn_->Recset : nullptr; }

const TMURCellRoles& TMURRes::Roles() const
{
    if (HeldRoles_)
        return *HeldRoles_;
    if (Roles_ && Roles_->FoundFor(Elems_))
        return *Roles_;
    auto roles = std::make_shared<TMURCellRoles>();
    // The first statistics element and the first waves element, each as its role or its
    // general class; the first margins element among the rows and among the columns, whose
    // lists the cell's elements hold in the same order (found in them alone otherwise).
    int row = 0, col = 0;
    for (int i = 0; i < Elems_.Count(); ++i) {
        TMURResElem* e = Elems_.GetElem(i);
        roles->AddElem(e);
        const bool isRow = row < RowElems_.Count() && RowElems_.GetElem(row) == e;
        const bool isCol = !isRow && col < ColElems_.Count() && ColElems_.GetElem(col) == e;
        row += isRow ? 1 : 0;
        col += isCol ? 1 : 0;
        TMURResElem* target = GetTargetElem(e);
        if (!target)
            continue;
        const TElemFacts facts = FactsOf(*target);
        if (facts.Margins && isRow && !roles->RowMargins)
            roles->RowMargins = e;
        if (facts.Margins && isCol && !roles->ColMargins)
            roles->ColMargins = e;
        if (!roles->Stat) {
            if (facts.StatRole)
                roles->Stat = dynamic_cast<IMURStatRole*>(target);
            else if (facts.GeneralStat)
                roles->Stat = &roles->StatAdapter.emplace(*dynamic_cast<TMURResStat*>(target));
        }
        if (!roles->Waves && !roles->GeneralWaves) {
            if (facts.WavesRole)
                roles->Waves = dynamic_cast<IMURWavesRole*>(target);
            else if (facts.GeneralWaves)
                roles->GeneralWaves = dynamic_cast<TMURResWaves*>(target);
        }
        roles->MediaElems = roles->MediaElems || facts.Media;
    }
    if (row != RowElems_.Count())
        roles->RowMargins = FindMargins(RowElems_);
    if (col != ColElems_.Count())
        roles->ColMargins = FindMargins(ColElems_);
    Roles_ = std::move(roles);
    return *Roles_;
}

bool TMURRes::ExcludesMissing() const
{
    const TMURCellRoles& roles = Roles();
    // A statistic element without a statistics parameter leaves it to ExcludeSysMis.
    if (roles.Stat && (!roles.StatAdapter || roles.StatAdapter->HasStatsPar()))
        return roles.Stat->ExcludesMissing();
    return ExcludeSysMis;
}

bool TMURRes::HasMediaElems() const { return Roles().MediaElems; }

bool TMURRes::IsMediaFree() const
{
    if (MediaFree_ >= 0)
        return MediaFree_ == 1;
    return !HasMediaElems() && !StatFactsOf(Stat).Media;
}
bool TMURRes::HasRowMargins() const { return Roles().RowMargins != nullptr; }
bool TMURRes::HasColMargins() const { return Roles().ColMargins != nullptr; }

bool TMURRes::ShowsBase() const
{
    return !Stat || BaseOpt != 0 || (HasRowMargins() && Stat->IsAlong(MUZDirCols)) ||
           (HasColMargins() && Stat->IsAlong(MUZDirRows));
}

bool TMURRes::UsesOtherRecset() const
{
    for (int i = 0; i < Elems_.Count(); ++i)
        if (Elems_.GetElem(i)->UsesOtherRecset(Recset()))
            return true;
    return false;
}

void TMURRes::BindMediaIndicator()
{
    if (StatFactsOf(Stat).Media)
        MediaHooks().BindMediaIndicator(*this);
}

bool TMURRes::IsDataIndependent()
{
    BindMediaIndicator();
    TMURMediaHooks& hooks = MediaHooks();
    const bool valid =
        hooks.IsRadioCellValid(*this) && hooks.IsPressCellValid(*this) && hooks.IsTVCellValid(*this);
    if (!valid && !HasRowMargins() && !HasColMargins())
        return true;
    return hooks.ComputeOptLimitItem(*this) || hooks.ComputePressInsertIndicator(*this) ||
           hooks.ComputePressAuditIndicator(*this);
}

void TMURRes::SubstituteStat()
{
    const TMURResElemList* lines = nullptr;
    const TMUZStatClass* mean = nullptr;
    if (Is(Stat, TMUZStatPctCol::Class())) {
        lines = &RowElems_;
        mean = &TMUZStatMeanCol::Class();
    } else if (Is(Stat, TMUZStatPctRow::Class())) {
        lines = &ColElems_;
        mean = &TMUZStatMeanRow::Class();
    } else
        return;
    for (int i = lines->Count() - 1; i >= 0; --i) {
        TMURResElem* e = lines->GetElem(i);
        if (!Restricts(*e))
            continue;
        auto* response = dynamic_cast<IMURResponseRole*>(GetTargetElem(e));
        auto* general = dynamic_cast<TMURResVarVal*>(GetTargetElem(e));
        const bool substitutes =
            response ? response->SubstitutesStats()
                     : general && general->Response &&
                                     general->Response->HasAttr(MUZAttr_SubstStats);
        if (substitutes) {
            OwnedStat_ = std::shared_ptr<TMUZStat>(mean->CreateStat());
            Stat = OwnedStat_.get();
        }
        return;
    }
}

// ---- narrowing by one element ----

void TMURRes::ApplyGridFilter(TDynByteArr& flags, TDynByteArr& missing, bool& removed,
                              int recsetIndex, TMURResElemList& context, TDynByteArr* base)
{
    (void)recsetIndex;
    GridFilter(*this, context, flags, removed, false, base, missing);
}

void TMURRes::ApplyGridFilter(TMURBits& flags, TMURBits& missing, bool& removed, int recsetIndex,
                              const TMURResElemList& context, bool noMargins, TMURBits* base)
{
    (void)recsetIndex;
    // Only the grid elements of the context filter: without one the records stay as they are,
    // and need not go through bytes.
    bool anyGrid = false;
    for (int i = 0; i < context.Count() && !anyGrid; ++i) {
        const auto* response = ElemAs<TMURResVarVal>(GetTargetAt(context, i));
        anyGrid = response && response->IsGridElem();
    }
    if (!anyGrid)
        return;
    TDynByteArr f = flags.ToBytes();
    TDynByteArr m = missing.ToBytes();
    TDynByteArr b = base ? base->ToBytes() : TDynByteArr();
    TMURResElemList list(false);
    for (int i = 0; i < context.Count(); ++i)
        list.AddRef(context.GetElem(i));
    if (!GridFilter(*this, list, f, removed, noMargins, base ? &b : nullptr, m))
        return;
    flags = TMURBits::FromBytes(f);
    missing = TMURBits::FromBytes(m);
    if (base)
        *base = TMURBits::FromBytes(b);
}

void TMURRes::ApplyLayerElem(TDynByteArr& flags, TDynByteArr& missing, bool& removed, int recsetIndex,
                             TMURResElemList& context, TMURResElem& elem, TDynByteArr* base)
{
    const TMURPar* par = elem.GetPar();
    if (!par || !par->ParClass().RestrictsRecords())
        return;
    if (!par->HasRecordMasks()) {
        ApplyGridFilter(flags, missing, removed, recsetIndex, context, base);
        return;
    }
    if (!elem.PrepareGroup())
        return;

    const std::size_t n = flags.size();
    const TMURRecsetFlags& selectedSets = elem.GetSelectedFlags();
    const TMURRecsetFlags& missingSets = elem.GetMissingFlags();
    const auto slot = static_cast<std::size_t>(recsetIndex);
    if (recsetIndex < 0 || slot >= selectedSets.size() || slot >= missingSets.size() ||
        selectedSets[slot].size() != n || missingSets[slot].size() != n || missing.size() != n ||
        (base && base->size() != n))
        throw EQORException("<PLK>Flagi rekordów nie pasują do zbioru rekordów.<ENU>The record "
                            "flags do not fit the record set.");

    const std::uint8_t* selected = selectedSets[slot].data();
    const std::uint8_t* elemMissing = missingSets[slot].data();
    std::uint8_t* f = flags.data();
    std::uint8_t* m = missing.data();
    const bool excludeMissing = ExcludesMissing();
    for (std::size_t i = 0; i < n; ++i)
        f[i] = static_cast<std::uint8_t>(f[i] && selected[i]);
    if (excludeMissing)
        for (std::size_t i = 0; i < n; ++i)
            m[i] = static_cast<std::uint8_t>(m[i] || elemMissing[i]);
    if (!base)
        return;
    std::uint8_t* b = base->data();
    if (elem.RestrictsBase())
        for (std::size_t i = 0; i < n; ++i)
            b[i] = static_cast<std::uint8_t>(b[i] && selected[i]);
    if (excludeMissing)
        for (std::size_t i = 0; i < n; ++i) {
            if (b[i] && m[i]) {
                removed = true;
                b[i] = 0;
            }
        }
}

void TMURRes::ApplyLayerElemBits(TMURResManager& manager, TMURBits& flags, TMURBits& missing,
                                 bool& removed, int recsetIndex, TMURResElemList& context,
                                 TMURResElem& elem, TMURBits* base)
{
    if (!Restricts(elem))
        return;
    if (!elem.GetPar()->HasRecordMasks()) {
        ApplyGridFilter(flags, missing, removed, recsetIndex, context, false, base);
        return;
    }
    const TMURElemBits& bits = manager.ElemBits(elem, recsetIndex);
    if (!bits.HasGroup)
        return;
    const bool excludeMissing = ExcludesMissing();
    flags.And(*bits.Selected);
    if (excludeMissing)
        missing.Or(*bits.Missing);
    if (!base)
        return;
    if (elem.RestrictsBase())
        base->And(*bits.Selected);
    if (excludeMissing) {
        if (base->Intersects(missing))
            removed = true;
        base->AndNot(missing);
    }
}

// One element narrows a work buffer (0 row base, 1 column base) and collects its missing
// records; the same as ApplyLayerElemBits, with the buffer kept as its factors.
void TMURRes::ApplyToBuffer(TMURWorkState& work, int buffer, TMURResElem& elem)
{
    if (!Restricts(elem))
        return;
    auto& factors = work.Buffers[buffer];
    if (!elem.GetPar()->HasRecordMasks()) {
        TMURBits& flags = work.Materialize(factors, false);
        TMURBits& missing = work.MaterializeMissing();
        // The elements not yet applied: walking from the innermost line, all the cell's
        // elements but the lines after this one; otherwise the layer elements and the lines
        // up to this one.
        std::vector<TMURResElem*>& elems = work.Context;
        elems.clear();
        if (const TMURResElemList* lines = work.ContextLines) {
            if (work.ContextAlong) {
                for (int i = 0; i < Elems_.Count(); ++i) {
                    TMURResElem* e = Elems_.GetElem(i);
                    bool applied = false;
                    for (int j = work.ContextAt + 1; j < lines->Count() && !applied; ++j)
                        applied = lines->GetElem(j) == e;
                    if (!applied)
                        elems.push_back(e);
                }
            } else {
                for (int i = 0; i < LayerElems_.Count(); ++i)
                    elems.push_back(LayerElems_.GetElem(i));
                for (int j = 0; j <= work.ContextAt; ++j)
                    elems.push_back(lines->GetElem(j));
            }
        }
        TMURResElemList context(false);
        for (TMURResElem* e : elems)
            context.AddRef(e);
        ApplyGridFilter(flags, missing, work.Removed, work.Recset, context, false,
                        work.HasBaseCopy ? &work.BaseCopy : nullptr);
        return;
    }
    const TMURElemBits& bits = work.Manager->ElemBits(elem, work.Recset);
    if (!bits.HasGroup)
        return;
    AddUnique(factors, bits.Selected.get());
    if (work.Excl)
        AddUnique(work.Missing, bits.Missing.get());
    if (!work.HasBaseCopy)
        return;
    if (elem.RestrictsBase())
        work.BaseCopy.And(*bits.Selected);
    if (work.Excl) {
        const TMURBits missing = work.MissingUnion();
        if (work.BaseCopy.Intersects(missing))
            work.Removed = true;
        work.BaseCopy.AndNot(missing);
    }
}

// ---- the computation ----

void TMURRes::StartCompute(TMURResManager* manager)
{
    Manager = manager;
    NotComputable = false;
    NotDefined = false;
    N = 0;
    NW = 0;
    // A computation starts afresh: a mark left from an earlier computation (with other
    // options) would otherwise stay for good.
    Partial = false;
    BindMediaIndicator();
    for (const TMURResElemList* list : {&LayerElems_, &ColElems_, &RowElems_})
        for (int i = 0; i < list->Count(); ++i)
            list->GetElem(i)->SetRes(this);
    Value = MUZMissingValue;
    Variance = MUZMissingValue;
    NotApplicable = false;
}

const TMURCellPlan* TMURRes::TakePlan(TMURResManager& manager)
{
    if (!Plan_)
        return nullptr;
    // The plan holds for the preparation that made it while the cell has the elements it was
    // made for, and for one computation: taken, it holds no longer (no stamp is 0), and stays
    // only for its lists' capacity.
    const bool holds = Plan_->Stamp == manager.PlanStamp() && !manager.LayerDirty &&
                       &Roles() == Plan_->Roles.get() && IsMediaFree();
    Plan_->Stamp = 0;
    return holds ? Plan_.get() : nullptr;
}

void TMURRes::ResumePlan(TMURResManager& manager, const TMURCellPlan& plan)
{
    LayerN = manager.LayerN[static_cast<std::size_t>(RecsetIndex_)];
    LayerW = manager.LayerW[static_cast<std::size_t>(RecsetIndex_)];
    const TWorkLease lease;
    TMURWorkState& work = *lease;
    plan.Resume(work);
    work.Kind = StatFactsOf(Stat);
    work.Resumed = true;
    RecordPass(work);
}

void TMURRes::Compute(TMURResManager* manager)
{
    // The roles are found (or checked against the elements) once for the computation.
    const TMURCellRoles& roles = Roles();
    const THeldRoles held(HeldRoles_, roles);
    // A cell that the manager's preparation of the table took up to its record pass goes on
    // from there.
    const TMURCellPlan* plan = manager && !manager->Collecting() ? TakePlan(*manager) : nullptr;
    const TMediaFreeScope media(MediaFree_, plan || IsMediaFree());
    StartCompute(manager);
    // The selected waves (checked already when the plan was made).
    int selectedWaves = -1;
    if (!plan && roles.Waves)
        selectedWaves = roles.Waves->SelectedWaveCount();
    else if (!plan && roles.GeneralWaves)
        selectedWaves = roles.GeneralWaves->WaveList().Count();
    if (selectedWaves >= 0) {
        const TMUZWaveList* list = Survey_ ? Survey_->WaveList() : nullptr;
        if (list && selectedWaves < list->MinSelCount) {
            NotDefined = true;
            Value = MUZUndefinedValue;
            return;
        }
    }
    RowMargins_ = roles.RowMargins;
    ColMargins_ = roles.ColMargins;

    // The finishing step runs however the computation ends; an exception then goes on.
    struct TFinishGuard {
        TMURRes* Cell;
        ~TFinishGuard() { Cell->Finish(); }
    } guard{this};

    if (plan) {
        ResumePlan(*manager, *plan);
        return;
    }
    LayerN = LayerW = 0;
    if (manager) {
        manager->PrepareLayerBase(*this);
        LayerN = manager->LayerN[static_cast<std::size_t>(RecsetIndex_)];
        LayerW = manager->LayerW[static_cast<std::size_t>(RecsetIndex_)];
    }
    TMURMediaHooks& hooks = MediaHooks();
    const bool valid =
        hooks.IsRadioCellValid(*this) && hooks.IsPressCellValid(*this) && hooks.IsTVCellValid(*this);
    if (!valid && !RowMargins_ && !ColMargins_) {
        NotDefined = true;
        return;
    }
    if (hooks.ComputeOptLimitItem(*this) || hooks.ComputePressInsertIndicator(*this) ||
        hooks.ComputePressAuditIndicator(*this) || !manager)
        return;
    // A table's preparation notes the sums of cells without media; a medium's cell does its
    // work once, when it is computed.
    const bool collect = manager->Collecting();
    if (collect && !IsMediaFree())
        return;
    if (hooks.NeedsPressDistribution(*this))
        hooks.PreparePressProbabilities(*manager, *this);

    const TWorkLease lease;
    TMURWorkState& work = *lease;
    work.Reset(manager, RecsetIndex_);
    work.Kind = StatFactsOf(Stat);
    work.Excl = ExcludesMissing();
    PrepareBases(work);
    work.Collect = collect;
    RecordPass(work);
    if (collect && work.Keepable()) {
        if (!Plan_)
            Plan_ = std::make_unique<TMURCellPlan>();
        Plan_->Keep(work);
        Plan_->Stamp = manager->PlanStamp();
        Plan_->Roles = Roles_;
    }
}

void TMURRes::PrepareBases(TMURWorkState& work)
{
    TMURResManager& manager = *work.Manager;
    TMURMediaHooks& hooks = MediaHooks();
    work.HasBaseCopy = hooks.IsPressGrossImpressions(*this) || work.Kind.Est;
    if (work.HasBaseCopy)
        work.BaseCopy = manager.BaseFlags();
    if (manager.LayerHasMissing())
        work.Missing.push_back(&manager.MissingFlags());
    work.Buffers[0].assign(1, &manager.LayerFlags());
    work.Buffers[1].assign(1, &manager.LayerFlags());

    NarrowBaseByLines(work, RowElems_, !Stat || work.Kind.AlongCols, true, RowBaseElems_,
                      work.Kind.RowPct || work.Kind.Index);
    NarrowBaseByLines(work, ColElems_, !Stat || work.Kind.AlongRows, false, ColBaseElems_,
                      work.Kind.ColPct || work.Kind.Index);
}

void TMURRes::NarrowBaseByLines(TMURWorkState& work, const TMURResElemList& lines, bool along,
                                bool ownIsRow, const TMURResElemList& baseElems, bool mediaPasses)
{
    if (lines.Count() == 0)
        return;
    const int own = ownIsRow ? 0 : 1;
    const int other = 1 - own;
    const bool share = work.Kind.Share;
    const bool summary = work.Kind.Summary;
    // The grid filter's context (the elements not yet applied) is made from the line being
    // applied when the filter acts.
    work.ContextLines = &lines;
    work.ContextAlong = along;
    if (along) {
        for (int i = lines.Count() - 1; i >= 0; --i) {
            TMURResElem* e = lines.GetElem(i);
            if (summary)
                UpdateSummaryElem(work, *e);
            if (!Restricts(*e))
                continue;
            work.ContextAt = i;
            if (!share)
                ApplyToBuffer(work, own, *e);
            for (int j = i - 1; j >= 0; --j) {
                TMURResElem* e2 = lines.GetElem(j);
                work.ContextAt = j;
                if (share)
                    ApplyToBuffer(work, own, *e2);
                ApplyToBuffer(work, other, *e2);
            }
            break;
        }
    } else {
        for (int i = 0; i < lines.Count(); ++i) {
            work.ContextAt = i;
            ApplyToBuffer(work, own, *lines.GetElem(i));
        }
    }
    work.ContextLines = nullptr;
    if (mediaPasses && MediaHooks().HasFilterPasses(*this, baseElems)) {
        TMURBits& flags = work.Materialize(work.Buffers[own], false);
        double removedN = 0, removedW = 0;
        MediaHooks().ApplyTVFilters(*this, baseElems, flags, removedN, removedW);
        MediaHooks().ApplyRadioFilters(*this, baseElems, flags, removedN, removedW);
        MediaHooks().ApplyPressFilters(*this, baseElems, flags, removedN, removedW);
    }
}

void TMURRes::UpdateSummaryElem(TMURWorkState& work, TMURResElem& elem)
{
    IMURResponseRole::TSummaryUse use;
    if (!SummaryUseOf(*GetTargetElem(&elem), use)) {
        work.SummaryUndefined = work.SummaryElem == nullptr;
        return;
    }
    switch (use) {
    case IMURResponseRole::TSummaryUse::Usable:
        work.SummaryElem = &elem;
        work.SummaryUndefined = false;
        break;
    case IMURResponseRole::TSummaryUse::NotApplicable:
        work.SummaryElem = nullptr;
        work.SummaryUndefined = false;
        break;
    case IMURResponseRole::TSummaryUse::NotDefined:
        work.SummaryElem = nullptr;
        work.SummaryUndefined = true;
        break;
    }
}

void TMURRes::RecordPass(TMURWorkState& work)
{
    TMURResManager& manager = *work.Manager;
    TMURMediaHooks& hooks = MediaHooks();
    const bool noMargins = !RowMargins_ && !ColMargins_;
    RowBaseN = ColBaseN = LayerBaseN = 0;
    RowBaseW = ColBaseW = LayerBaseW = 0;

    // Cell := row base and column base; the grid filter acts on it. A state with the grid
    // filter is not kept, so a resumed computation has none. While the bases stay shared the
    // cell is made anew below.
    const bool grid = !work.Resumed && NeedsGridFilter(Elems_);
    if (grid || !work.Cacheable) {
        work.Cell = work.Buffers[0];
        for (const TMURBits* f : work.Buffers[1])
            AddUnique(work.Cell, f);
    }
    if (grid) {
        TMURBits& cell = work.Materialize(work.Cell, false);
        TMURBits& missing = work.MaterializeMissing();
        ApplyGridFilter(cell, missing, work.Removed, work.Recset, Elems_, noMargins,
                        work.HasBaseCopy ? &work.BaseCopy : nullptr);
    }
    // Sums over records that change are not noted: they are added up when asked for.
    if (work.Collect && !work.Cacheable)
        return;

    // Row base and column base without the missing records. Bases of elements that do not
    // change during the run are kept by the manager, so that the cell is their intersection.
    const TMURBits* rowKept = nullptr;
    const TMURBits* colKept = nullptr;
    // Sums noted while the manager prepared the table are where it keeps them.
    const TMURSums row = work.RowSums    ? *work.RowSums
                         : work.Cacheable ? manager.SumKeep(work.Buffers[0], work.Missing,
                                                            rowKept, &work.RowSums)
                                          : manager.Sum(work.Buffers[0], work.Missing, false);
    work.RowHadMissing = row.MissN > 0;
    RowBaseN = row.N;
    RowBaseW = row.W;
    const TMURSums col = work.ColSums    ? *work.ColSums
                         : work.Cacheable ? manager.SumKeep(work.Buffers[1], work.Missing,
                                                            colKept, &work.ColSums)
                                          : manager.Sum(work.Buffers[1], work.Missing, false);
    work.ColHadMissing = col.MissN > 0;
    ColBaseN = col.N;
    ColBaseW = col.W;
    // Cell := cell and row base and column base.
    if (work.Cacheable && work.Resumed && work.CellSums) {
        // The cell's sums were noted: its records are made when a pass asks for them.
        work.Cell.clear();
        work.CellMissing.clear();
    } else if (work.Cacheable) {
        // Cells with the same elements share the sum, however their elements are split
        // between the bases.
        work.MakeCellFactors();
        work.RowKept = rowKept;
        work.ColKept = colKept;
        if (rowKept && colKept) {
            work.Cell = {rowKept, colKept};
            work.CellMissing.clear();
        } else {
            // No kept records (the sums are being collected, or were known already): the
            // cell is its factors outside the missing records, made real when a pass needs
            // its records.
            work.Cell = work.CellFactors;
            work.CellMissing = work.Missing;
        }
    } else {
        for (const TMURBits* f : work.Buffers[0])
            AddUnique(work.Cell, f);
        for (const TMURBits* f : work.Buffers[1])
            AddUnique(work.Cell, f);
        work.CellMissing = work.Missing;
    }

    if (work.Collect) {
        // The sums of the cell and of the layer the statistics below ask for.
        if (Stat && !work.Kind.Summary) {
            manager.SumCell(work.CellFactors, work.Missing, work.RowKept, work.ColKept,
                            &work.CellSums);
            work.Layer.assign(1, &manager.LayerFlags());
            manager.Sum(work.Layer, work.Missing, true, &work.LayerSums);
        }
        return;
    }
    if (!Stat) {
        if (BaseOpt == 0 && noMargins) {
            Value = MUZUndefinedValue;
            NotDefined = true;
        } else if (RowMargins_) {
            N = ColBaseN;
            NW = ColBaseW;
        } else if (ColMargins_) {
            N = RowBaseN;
            NW = RowBaseW;
        }
        return;
    }
    CellW = 0;
    CellN = 0;
    work.RemovedN = 0;
    work.RemovedW = 0;
    if (hooks.HasFilterPasses(*this, Elems_)) {
        work.EnsureCell();
        TMURBits& cell = work.Materialize(work.Cell, false);
        for (const TMURBits* m : work.CellMissing)
            cell.AndNot(*m);
        work.CellMissing.clear();
        hooks.ApplyTVFilters(*this, Elems_, cell, work.RemovedN, work.RemovedW);
        hooks.ApplyRadioFilters(*this, Elems_, cell, work.RemovedN, work.RemovedW);
        hooks.ApplyPressFilters(*this, Elems_, cell, work.RemovedN, work.RemovedW);
    }
    Dispatch(work);
}

void TMURRes::PartialCheck(const TMURWorkState& work)
{
    Partial = Partial || work.RemovedN > 0 || work.RemovedW > 0;
}

void TMURRes::TakeEstimateBase(TMURWorkState& work)
{
    // The base records' count and weight, summed as every other sum of the manager.
    const TMURSums sums = work.Manager->Sum({&work.BaseCopy}, {}, false);
    N = sums.N;
    NW = sums.W;
    PartialCheck(work);
    N -= work.RemovedN;
    NW -= work.RemovedW;
}

void TMURRes::Dispatch(TMURWorkState& work)
{
    TMURResManager& manager = *work.Manager;
    TMURMediaHooks& hooks = MediaHooks();
    const double population = Weight ? Weight->Population : 0.0;
    const TStatFacts kind = work.Kind;
    const bool estimate = kind.Est;

    TMURCellRecords records(work);
    if (hooks.ComputePressContactDistribution(*this, records)) {
        PartialCheck(work);
        if (HasValue()) {
            if (estimate)
                TakeEstimateBase(work);
            if (NW >= BaseLimit)
                Value = estimate ? Value / NW * population : Value / NW;
            else
                NotComputable = true;
        }
        return;
    }
    if (hooks.ComputeTVIndicator(*this, records) || hooks.ComputeRadioIndicator(*this, records) ||
        hooks.ComputePressMeans(*this, records)) {
        PartialCheck(work);
        if (!HasValue())
            return;
        if (hooks.IsPressGrossImpressions(*this) || estimate) {
            TakeEstimateBase(work);
            if (NW < BaseLimit)
                NotComputable = true;
            else
                Value = Value / NW * population;
        } else if (NW < BaseLimit || kind.Index)
            NotComputable = true;
        else
            Value = Value / NW;
        return;
    }

    if (!kind.Summary) {
        // The layer's sums over the records outside the cell's missing ones.
        const auto layerSums = [&] {
            return work.LayerSums && work.Cacheable
                       ? *work.LayerSums
                       : manager.Sum({&manager.LayerFlags()}, work.Missing, work.Cacheable);
        };
        const TMURSums cell =
            !work.Cacheable ? manager.Sum(work.Cell, work.CellMissing, false)
            : work.CellSums ? *work.CellSums
                            : manager.SumCell(work.CellFactors, work.Missing, work.RowKept,
                                              work.ColKept);
        CellW = cell.W;
        CellN = cell.N;
        const double layerN = manager.LayerN[static_cast<std::size_t>(work.Recset)];
        const double layerW = manager.LayerW[static_cast<std::size_t>(work.Recset)];
        if (kind.CntW) {
            LayerBaseW = layerSums().W;
            Value = CellW;
            N = NW = MUZEmptyValue;
        } else if (kind.CntA) {
            LayerBaseN = layerSums().N;
            Value = CellN;
            N = NW = MUZEmptyValue;
        } else if (estimate) {
            Partial = Partial || work.Removed;
            TakeEstimateBase(work);
            LayerBaseW = NW;
            if (NW >= BaseLimit)
                Value = CellW / NW * population;
            else
                NotComputable = true;
        } else if (kind.Index) {
            const double colW = ColBaseW - work.RemovedW;
            const double rowW = RowBaseW - work.RemovedW;
            const double d = colW * rowW;
            if (colW < BaseLimit || rowW < BaseLimit || d < BaseLimit) {
                NotComputable = true;
                return;
            }
            const TMURSums l = layerSums();
            if (l.MissN > 0) {
                Partial = true;
                work.RemovedN += l.MissN;
                work.RemovedW += l.MissW;
            }
            PartialCheck(work);
            N = layerN - work.RemovedN;
            NW = layerW - work.RemovedW;
            LayerBaseW = NW;
            if (RowMargins_) {
                N = ColBaseN;
                NW = ColBaseW;
            } else if (ColMargins_) {
                N = RowBaseN;
                NW = RowBaseW;
            } else
                Value = NW * CellW * 100 / d;
        } else if (kind.ColPct || kind.RowPct) {
            const bool cols = kind.ColPct;
            LayerBaseW += layerSums().W;
            Partial = Partial || work.RemovedN > 0 || work.RemovedW > 0 ||
                      (cols ? work.ColHadMissing : work.RowHadMissing);
            N = (cols ? ColBaseN : RowBaseN) - work.RemovedN;
            NW = (cols ? ColBaseW : RowBaseW) - work.RemovedW;
            if (NW >= BaseLimit)
                Value = CellW / NW;
            else
                NotComputable = true;
        } else if (kind.LayerPct) {
            const TMURSums l = layerSums();
            if (l.MissN > 0) {
                Partial = true;
                work.RemovedN += l.MissN;
                work.RemovedW += l.MissW;
            }
            PartialCheck(work);
            N = layerN - work.RemovedN;
            NW = layerW - work.RemovedW;
            LayerBaseW = NW;
            if (NW >= BaseLimit)
                Value = CellW / NW;
            else
                NotComputable = true;
        }
        return;
    }

    if (work.SummaryElem) {
        SummaryPass(work);
        return;
    }
    if (ColMargins_ && Stat->IsAlong(MUZDirRows)) {
        Partial = Partial || work.RemovedN > 0 || work.RemovedW > 0 || work.RowHadMissing;
        N = RowBaseN - work.RemovedN;
        NW = RowBaseW - work.RemovedW;
    } else if (RowMargins_ && Stat->IsAlong(MUZDirCols)) {
        Partial = Partial || work.RemovedN > 0 || work.RemovedW > 0 || work.ColHadMissing;
        N = ColBaseN - work.RemovedN;
        NW = ColBaseW - work.RemovedW;
    } else {
        N = 0;
        NW = 0;
        if (work.SummaryUndefined) {
            NotDefined = true;
            Value = MUZUndefinedValue;
        } else {
            NotApplicable = true;
            Value = MUZEmptyValue;
        }
    }
}

void TMURRes::SummaryPass(TMURWorkState& work)
{
    TMURResManager& manager = *work.Manager;
    bool notDefined = false;
    const TDynDoubleArr& values =
        manager.SummaryValues(*this, *work.SummaryElem, work.Recset, notDefined);
    if (notDefined)
        NotDefined = true;
    if (NotDefined)
        return;
    const bool rows = Stat->IsAlong(MUZDirRows);
    if (!rows && !Stat->IsAlong(MUZDirCols))
        return;
    const double* w = manager.Weights();
    // The base the values are summed over, and the other base.
    TMURBits own = work.Materialize(work.Buffers[rows ? 0 : 1], true);
    TMURBits other = work.Materialize(work.Buffers[rows ? 1 : 0], true);
    double& baseN = rows ? RowBaseN : ColBaseN;
    double& baseW = rows ? RowBaseW : ColBaseW;
    Partial = Partial || (rows ? work.RowHadMissing : work.ColHadMissing);
    // The sums of the values over the own base, and the weights of its records without a
    // value, which leave the base; the sum of the values over the other base.
    struct TValueSums {
        double X = 0, X2 = 0, Other = 0, LeftN = 0, LeftW = 0;
    } sums;
    MURSumBlocks(
        own.Count(), sums,
        [&](std::size_t block, TValueSums& part) {
            const std::size_t k0 = block * MURBlockWords;
            const std::size_t k1 = std::min(own.WordCount(), k0 + MURBlockWords);
            for (std::size_t k = k0; k < k1; ++k)
                ForEachBit(own.Words()[k], k, [&](std::size_t i) {
                    const double x = values[i];
                    if (x != MUZMissingValue) {
                        part.X += x * w[i];
                        part.X2 += x * x * w[i];
                    } else {
                        part.LeftN += 1;
                        part.LeftW += w[i];
                    }
                });
            for (std::size_t k = k0; k < k1; ++k)
                ForEachBit(other.Words()[k], k, [&](std::size_t i) {
                    const double x = values[i];
                    if (x != MUZMissingValue)
                        part.Other += x * w[i];
                });
        },
        [](TValueSums& total, const TValueSums& part) {
            total.X += part.X;
            total.X2 += part.X2;
            total.Other += part.Other;
            total.LeftN += part.LeftN;
            total.LeftW += part.LeftW;
        },
        manager.StopCheck());
    const double sumX = sums.X, sumX2 = sums.X2, sumOther = sums.Other;
    if (sums.LeftN > 0) {
        Partial = true;
        baseN -= sums.LeftN;
        baseW -= sums.LeftW;
    }
    const bool mean = Is(Stat, rows ? TMUZStatMeanRow::Class() : TMUZStatMeanCol::Class());
    if ((mean && baseW < BaseLimit) || (!mean && baseW < VarianceLimit)) {
        NotComputable = true;
        return;
    }
    N = baseN;
    NW = baseW;
    if (NW >= VarianceLimit)
        Variance = std::max(0.0, (sumX2 - sumX * sumX / NW) / (NW - 1));
    if (mean)
        Value = sumX / NW;
    else if (Is(Stat, rows ? TMUZStatVarianceRow::Class() : TMUZStatVarianceCol::Class()))
        Value = Variance;
    else if (Is(Stat, rows ? TMUZStatStdDevRow::Class() : TMUZStatStdDevCol::Class()))
        Value = std::sqrt(Variance);
    else if (Is(Stat, rows ? TMUZStatSumRow::Class() : TMUZStatSumCol::Class()))
        Value = sumX;
    else if (Is(Stat, rows ? TMUZStatShareCol::Class() : TMUZStatShareRow::Class())) {
        if (sumOther < BaseLimit)
            NotComputable = true;
        else
            Value = sumX / sumOther;
    }
}

void TMURRes::Finish()
{
    const bool marginsRule = (RowMargins_ && (!Stat || Stat->IsAlong(MUZDirCols))) ||
                             (ColMargins_ && (!Stat || Stat->IsAlong(MUZDirRows)));
    if (NotComputable) {
        if (BaseOpt == 1 || BaseOpt == 2) {
            NotComputable = false;
            Value = BaseOpt == 1 ? N : NW;
        } else if (BaseOpt == 3)
            NotComputable = false;
        else if (marginsRule) {
            NotComputable = false;
            Value = N;
        } else
            Value = MUZMissingValue;
    } else if (NotApplicable)
        Value = MUZEmptyValue;
    else if (NotDefined)
        Value = MUZUndefinedValue;
    else if (BaseOpt == 1)
        Value = N;
    else if (BaseOpt == 2)
        Value = NW;
    else if (marginsRule)
        Value = N;
}
