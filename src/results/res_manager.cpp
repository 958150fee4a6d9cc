#include "results/res_manager.h"

#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "framework/statistics.h"
#include "parameters/analysis_recsets.h"
#include "parameters/params.h"
#include "framework/services.h"
#include "results/res_blocks.h"
#include "results/res_cell.h"
#include "results/gen_elems.h"
#include "results/res_elems.h"
#include "datakit/responses.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <unordered_set>

const std::shared_ptr<const TMURBits>& TMURColumnSplit::Code(double value) const
{
    for (const auto& [code, bits] : Codes)
        if (code == value)
            return bits;
    return Empty;
}

namespace {

std::atomic<std::uint64_t> Stamps{0};

std::uint64_t NewStamp() { return ++Stamps; }

} // namespace

TMURResManager::TMURResManager(TMUBSurvey* survey, TMURDataBasedOn* dataBasedOn)
    : DataBasedOn(dataBasedOn), PlanStamp_(NewStamp()), Survey_(survey)
{
    SetStatsFPUMode();
    const auto count = static_cast<std::size_t>(survey ? survey->RecsetList().Count() : 0);
    LayerN.assign(count, 0);
    LayerW.assign(count, 0.0);
}

TMURResManager::~TMURResManager() = default;

std::function<void()> TMURResManager::StopCheck() const
{
    return [this] { CheckEscAbort(EscQuestion); };
}

void TMURResManager::ClearSums()
{
    Sums_.Clear();
    Unions_.Clear();
}

void TMURResManager::PrepareLayerBase(TMURRes& cell)
{
    TMURMediaHooks& hooks = MediaHooks();
    bool days = false;
    if (!LayerDirty && hooks.GetRadioDays(cell, days) && days != RadioDays) {
        LayerDirty = true;
        // The radio weekdays element selects records only for indicators that use weekdays:
        // the elements take their records anew.
        ElemBits_.clear();
    }
    // The base is built for one record set, weight and set of layer elements; a cell with
    // others gets it built anew.
    std::vector<const TMURResElem*> layer;
    const TMURResElemList& layerElems = cell.LayerElems();
    for (int i = 0; i < layerElems.Count(); ++i)
        layer.push_back(GetTargetAt(layerElems, i));
    // A station among the layer elements narrows the layer to its listeners or viewers by the
    // cell's indicator (and not at all for an indicator that does not count respondents), so
    // a cell with another indicator gets its own layer.
    std::vector<const void*> passKey;
    hooks.AddFilterPassKey(cell, layerElems, passKey);
    if (layer != LayerElemsBuilt_ || cell.RecsetIndex() != LayerRecset_ ||
        cell.Weight != LayerWeight_ || passKey != LayerPassKey_)
        LayerDirty = true;
    if (!LayerDirty)
        return;
    // Sums noted for the old layer cannot be added up over the new one: the cells left are
    // prepared no further.
    if (!Pending_.empty()) {
        Collecting_ = false;
        DropPending();
    }
    PlanStamp_ = NewStamp();
    if (hooks.GetRadioDays(cell, days))
        RadioDays = days;

    const int r = cell.RecsetIndex();
    TMUBRecset* recset = cell.Recset();
    if (r < 0 || !recset || static_cast<std::size_t>(r) >= LayerN.size())
        throw EQORException("<PLK>Komórka nie ma zbioru rekordów.<ENU>The cell has no record set.");
    const auto n = static_cast<std::size_t>(std::max(recset->GetRecCount(), 0));
    BaseFlags_.Assign(n, true);
    LayerFlags_.Assign(n, true);
    MissingFlags_.Assign(n, false);
    LayerElemsBuilt_.clear();
    LayerRecset_ = -1;

    TMURResElemList context(false);
    bool removed = false;
    for (int i = 0; i < layerElems.Count(); ++i) {
        TMURResElem* e = layerElems.GetElem(i);
        context.AddRef(e);
        cell.ApplyLayerElemBits(*this, LayerFlags_, MissingFlags_, removed, r, context, *e,
                                &BaseFlags_);
    }
    if (hooks.HasFilterPasses(cell, layerElems)) {
        double removedN = 0, removedW = 0;
        hooks.ApplyTVFilters(cell, layerElems, LayerFlags_, removedN, removedW);
        hooks.ApplyRadioFilters(cell, layerElems, LayerFlags_, removedN, removedW);
        hooks.ApplyPressFilters(cell, layerElems, LayerFlags_, removedN, removedW);
    }
    for (int i = 0; i < layerElems.Count(); ++i) {
        const TMURResElem* e = layerElems.GetElem(i);
        const TMURPar* par = e->GetPar();
        if (par && par->ParClass().RestrictsRecords() && !par->HasRecordMasks()) {
            cell.ApplyGridFilter(LayerFlags_, MissingFlags_, removed, r, layerElems, false,
                                 &BaseFlags_);
            break;
        }
    }

    TMUZWeightList* weights = Survey_->WeightList();
    weights->SelectWeight(cell.Weight, recset);
    Weights_ = weights->Weights();
    if (!Weights_ || Weights_->size() != n)
        Weights_ = std::make_shared<const TDynDoubleArr>(n, 1.0);
    TMURSums sums;
    SumCore({&LayerFlags_}, nullptr, nullptr, sums);
    const auto layerN = static_cast<std::int32_t>(sums.N);
    const double layerW = sums.W;
    LayerN[static_cast<std::size_t>(r)] = layerN;
    LayerW[static_cast<std::size_t>(r)] = layerW;
    LayerHasMissing_ = MissingFlags_.Any();
    LayerAll_ = static_cast<std::size_t>(layerN) == n;
    ClearSums();

    LayerElemsBuilt_ = std::move(layer);
    LayerPassKey_ = std::move(passKey);
    LayerRecset_ = r;
    LayerWeight_ = cell.Weight;
    LayerDirty = false;
    ++LayerBuilds_;
}

std::shared_ptr<const TMURBits> TMURResManager::Intern(TMURBits bits)
{
    std::size_t h = bits.Count();
    for (std::size_t k = 0; k < bits.WordCount(); ++k)
        h = (h ^ bits.Words()[k]) * 1099511628211ull;
    auto& bucket = Interned_[h];
    for (const auto& known : bucket)
        if (*known == bits)
            return known;
    bucket.push_back(std::make_shared<const TMURBits>(std::move(bits)));
    return bucket.back();
}

const TMURElemBits& TMURResManager::ElemBits(TMURResElem& elem, int recsetIndex)
{
    TMURResElem* target = GetTargetElem(&elem);
    const auto key = std::make_pair(static_cast<const TMURResElem*>(target), recsetIndex);
    if (auto it = ElemBits_.find(key); it != ElemBits_.end())
        return it->second;

    TMURElemBits bits;
    if (auto* own = dynamic_cast<IMURBitsElem*>(target)) {
        bits.HasGroup = own->FillBits(*this, recsetIndex, bits);
        if (bits.HasGroup && bits.Missing)
            bits.Missing = Intern(*bits.Missing);
    } else if (SlotBits(*target, recsetIndex, bits)) {
        // Selected and missing as sets of the column's slots.
        bits.HasGroup = true;
    } else if (elem.PrepareGroup()) {
        const TMURRecsetFlags& selected = elem.GetSelectedFlags();
        const TMURRecsetFlags& missing = elem.GetMissingFlags();
        const auto slot = static_cast<std::size_t>(recsetIndex);
        TMUBRecset* recset = Survey_->RecsetList()[recsetIndex];
        const auto n = static_cast<std::size_t>(std::max(recset->GetRecCount(), 0));
        if (recsetIndex < 0 || slot >= selected.size() || slot >= missing.size() ||
            selected[slot].size() != n || missing[slot].size() != n)
            throw EQORException("<PLK>Flagi rekordów nie pasują do zbioru rekordów.<ENU>The "
                                "record flags do not fit the record set.");
        bits.HasGroup = true;
        bits.Selected = std::make_shared<const TMURBits>(TMURBits::FromBytes(selected[slot]));
        bits.Missing = Intern(TMURBits::FromBytes(missing[slot]));
    }
    if (bits.HasGroup && (!bits.Selected || !bits.Missing))
        throw EQORException("<PLK>Element nie podał swoich rekordów.<ENU>The element gave no "
                            "records.");
    return ElemBits_.emplace(key, std::move(bits)).first->second;
}

const TDynDoubleArr& TMURResManager::Column(int recsetIndex, const std::string& name)
{
    const auto key = std::make_pair(recsetIndex, name);
    if (auto it = Columns_.find(key); it != Columns_.end())
        return *it->second;
    // The record set's own decoded copy where it keeps one: no second copy of the column.
    TMUBRecset* recset = Survey_->RecsetList()[recsetIndex];
    std::shared_ptr<const TDynDoubleArr> values = recset->ReadColumnShared(name);
    const auto n = static_cast<std::size_t>(std::max(recset->GetRecCount(), 0));
    if (!values || values->size() != n) {
        auto sized = std::make_shared<TDynDoubleArr>(n, 0.0);
        recset->ReadColumn(name, *sized);
        values = std::move(sized);
    }
    return *Columns_.emplace(key, std::move(values)).first->second;
}

const TDynDoubleArr& TMURResManager::SummaryValues(TMURRes& cell, TMURResElem& elem,
                                                   int recsetIndex, bool& notDefined)
{
    TMURResElem* target = GetTargetElem(&elem);
    const auto key = std::make_pair(static_cast<const TMURResElem*>(target), recsetIndex);
    auto it = Values_.find(key);
    if (it == Values_.end()) {
        TMUBRecset* recset = Survey_->RecsetList()[recsetIndex];
        TDynDoubleArr values(static_cast<std::size_t>(std::max(recset->GetRecCount(), 0)),
                             MUZMissingValue);
        bool undefined = false;
        if (auto* response = dynamic_cast<IMURResponseRole*>(target))
            response->LoadSummaryValues(cell, recsetIndex, values, undefined);
        else if (auto* general = dynamic_cast<TMURResVarVal*>(target)) {
            // A grid element's values come from the grid response its cell selects (and
            // depend on the cell): they are not kept for the run.
            if (general->IsGridElem()) {
                Grid_.assign(values.size(), MUZMissingValue);
                const bool wasUndefined = cell.NotDefined;
                LoadGridValues(cell, Grid_, *recset, *target);
                notDefined = cell.NotDefined && !wasUndefined;
                return Grid_;
            }
            TMUZResponse* response = general->Response;
            if (response && response->GetColumnGroup())
                response = response->GetColumnGroup();
            if (response)
                response->GetValues(values, *recset);
        }
        if (values.size() != static_cast<std::size_t>(std::max(recset->GetRecCount(), 0)))
            throw EQORException("<PLK>Wartości nie pasują do zbioru rekordów.<ENU>The values do "
                                "not fit the record set.");
        it = Values_.emplace(key, std::make_pair(std::move(values), undefined)).first;
    }
    notDefined = it->second.second;
    return it->second.first;
}

namespace {

// Adds to the sums the records of the words k0..k1 in the intersection of F factors (F fixed
// at compile time for the common counts, 0 for any), split by the missing set; weights added
// in record order. kept, when given, receives the records counted in N and W.
template <std::size_t F>
void SumWords(const std::vector<const TMURBits*>& factors, const TMURBits* missing,
              TMURBits* kept, const double* w, TMURSums& s, std::size_t k0, std::size_t k1)
{
    const std::size_t count = F == 0 ? factors.size() : F;
    const std::uint64_t* f[F == 0 ? 1 : F];
    std::vector<const std::uint64_t*> many;
    if constexpr (F == 0) {
        for (const TMURBits* b : factors)
            many.push_back(b->Words());
    } else {
        for (std::size_t j = 0; j < F; ++j)
            f[j] = factors[j]->Words();
    }
    const std::uint64_t* const* fp = F == 0 ? many.data() : f;
    const std::uint64_t* m = missing ? missing->Words() : nullptr;
    std::uint64_t* out = kept ? kept->Words() : nullptr;
    double n = s.N, sw = s.W, mn = s.MissN, mw = s.MissW;
    for (std::size_t k = k0; k < k1; ++k) {
        std::uint64_t a = fp[0][k];
        for (std::size_t j = 1; j < count; ++j)
            a &= fp[j][k];
        const std::uint64_t mk = m ? m[k] : 0;
        const std::uint64_t in = a & ~mk;
        if (out)
            out[k] = in;
        if (!a)
            continue;
        ForEachBit(in, k, [&](std::size_t i) {
            n += 1;
            sw += w[i];
        });
        ForEachBit(a & mk, k, [&](std::size_t i) {
            mn += 1;
            mw += w[i];
        });
    }
    s.N = n;
    s.W = sw;
    s.MissN = mn;
    s.MissW = mw;
}

void AddSums(TMURSums& total, const TMURSums& part)
{
    total.N += part.N;
    total.W += part.W;
    total.MissN += part.MissN;
    total.MissW += part.MissW;
}

void SumRange(const std::vector<const TMURBits*>& factors, const TMURBits* missing,
              TMURBits* kept, const double* w, TMURSums& s, std::size_t k0, std::size_t k1)
{
    switch (factors.size()) {
    case 1: SumWords<1>(factors, missing, kept, w, s, k0, k1); break;
    case 2: SumWords<2>(factors, missing, kept, w, s, k0, k1); break;
    case 3: SumWords<3>(factors, missing, kept, w, s, k0, k1); break;
    case 4: SumWords<4>(factors, missing, kept, w, s, k0, k1); break;
    default: SumWords<0>(factors, missing, kept, w, s, k0, k1); break;
    }
}

// Appends the sets to the key in address order, each once. Sets already so (the cells keep
// their lists so) go in as they stand; otherwise, as a key part has a few members, each goes
// into its place among those before it.
void AppendSorted(std::vector<const void*>& key, const std::vector<const TMURBits*>& sets)
{
    bool ordered = true;
    for (std::size_t k = 1; k < sets.size() && ordered; ++k)
        ordered = std::less<const TMURBits*>()(sets[k - 1], sets[k]);
    if (ordered) {
        for (const TMURBits* p : sets)
            key.push_back(p);
        return;
    }
    const auto from = static_cast<std::ptrdiff_t>(key.size());
    for (const void* p : sets) {
        const auto at = std::lower_bound(key.begin() + from, key.end(), p);
        if (at == key.end() || *at != p)
            key.insert(at, p);
    }
}

} // namespace

std::vector<const void*>& TMURResManager::SumKey(const std::vector<const TMURBits*>& factors,
                                                 const std::vector<const TMURBits*>& missing)
{
    // Built in the same vector each time: no allocation once it has grown.
    std::vector<const void*>& key = Key_;
    key.clear();
    AppendSorted(key, factors);
    key.push_back(nullptr);
    AppendSorted(key, missing);
    return key;
}

const TMURBits* TMURResManager::MissingUnion(const std::vector<const TMURBits*>& missing)
{
    if (missing.empty())
        return nullptr;
    if (missing.size() == 1)
        return missing.front();
    // Apart from Key_, which the callers still use.
    UnionKey_.clear();
    AppendSorted(UnionKey_, missing);
    if (const auto* known = Unions_.Find(UnionKey_))
        return known->Value.get();
    auto bits = std::make_unique<TMURBits>(*missing.front());
    for (std::size_t k = 1; k < missing.size(); ++k)
        bits->Or(*missing[k]);
    auto& added = Unions_.Add(UnionKey_);
    added.Value = std::move(bits);
    return added.Value.get();
}

std::vector<const TMURBits*>
TMURResManager::UsedFactors(const std::vector<const TMURBits*>& factors) const
{
    std::vector<const TMURBits*> used;
    used.reserve(factors.size());
    for (const TMURBits* f : factors)
        if (!(LayerAll_ && f == &LayerFlags_) && std::find(used.begin(), used.end(), f) == used.end())
            used.push_back(f);
    if (used.empty() && !factors.empty())
        used.push_back(factors.front());
    return used;
}

void TMURResManager::SumCore(const std::vector<const TMURBits*>& factors, const TMURBits* missing,
                             TMURBits* kept, TMURSums& s) const
{
    if (factors.empty() || !Weights_)
        return;
    const std::vector<const TMURBits*> used = UsedFactors(factors);
    const std::size_t words = used.front()->WordCount();
    const double* w = Weights_->data();
    MURSumBlocks(
        used.front()->Count(), s,
        [&](std::size_t block, TMURSums& part) {
            const std::size_t k0 = block * MURBlockWords;
            SumRange(used, missing, kept, w, part, k0, std::min(words, k0 + MURBlockWords));
        },
        AddSums, StopCheck());
}

TMURSums* TMURResManager::Defer(const std::vector<const void*>& key,
                                const std::vector<const TMURBits*>& factors,
                                const std::vector<const TMURBits*>& missing)
{
    if (!Collecting_)
        return nullptr;
    // Callers looked the key up first: its place is new.
    TSumMap::TEntry& entry = Sums_.Add(key);
    if (!factors.empty()) {
        TPending p;
        p.Entry = &entry;
        p.Factors = UsedFactors(factors);
        p.MissingSets = missing;
        p.Out = &entry.Value.Sums;
        Pending_.push_back(std::move(p));
    }
    return &entry.Value.Sums;
}

void TMURResManager::DropPending()
{
    for (const TPending& p : Pending_)
        TSumMap::Erase(*p.Entry);
    Sums_.Prune();
    Pending_.clear();
}

void TMURResManager::SumPending()
{
    if (!Pending_.empty() && Weights_) {
        // Sums over slot sets in one pass, the way a cross tabulation is added up.
        const std::vector<TPending*> rest = SumPendingSlots();
        // The union of the missing sets only for the sums the slots do not add up: the
        // others never read it.
        for (TPending* p : rest)
            p->Missing = MissingUnion(p->MissingSets);
        // The others over their bitsets, each block in parts of 256 words: 16,384 records,
        // whose weights (128 KiB) and bitset words (2 KiB a bitset) stay in the cache while
        // every sum takes its records of the part.
        constexpr std::size_t Part = 256;
        const std::size_t words = LayerFlags_.WordCount();
        const double* w = Weights_->data();
        if (!rest.empty()) {
            std::vector<TMURSums> totals(rest.size());
            MURSumBlocks(
                LayerFlags_.Count(), totals,
                [&](std::size_t block, std::vector<TMURSums>& part) {
                    part.assign(rest.size(), TMURSums());
                    const std::size_t end = std::min(words, (block + 1) * MURBlockWords);
                    for (std::size_t k0 = block * MURBlockWords; k0 < end; k0 += Part) {
                        const std::size_t k1 = std::min(end, k0 + Part);
                        for (std::size_t j = 0; j < rest.size(); ++j)
                            SumRange(rest[j]->Factors, rest[j]->Missing, nullptr, w, part[j],
                                     k0, k1);
                    }
                },
                [](std::vector<TMURSums>& total, const std::vector<TMURSums>& part) {
                    for (std::size_t j = 0; j < part.size(); ++j)
                        AddSums(total[j], part[j]);
                },
                StopCheck());
            for (std::size_t j = 0; j < rest.size(); ++j)
                *rest[j]->Out = totals[j];
        }
    }
    Pending_.clear();
}

void TMURResManager::ReadCellColumns(const std::vector<TMURRes*>& cells)
{
    const TMUBRecsetList& recsets = Survey_->RecsetList();
    std::map<int, std::vector<std::string>> names;
    std::map<int, std::vector<std::string>> weights;
    std::map<int, std::vector<std::string>> slotted;
    // Cells share their elements: each element is looked at once per record set, and each
    // weight once per run of cells with the same record set and weight.
    std::unordered_set<std::pair<const TMURResElem*, int>, TElemKeyHash> seen;
    std::pair<int, const TMUZWeight*> lastWeight{-1, nullptr};
    // The weight that the first cell of a record set selects for its layer base.
    std::map<int, const TMUZWeight*> firstWeights;
    for (const TMURRes* cell : cells) {
        const int r = cell->RecsetIndex();
        if (r < 0 || r >= recsets.Count())
            continue;
        firstWeights.try_emplace(r, cell->Weight); // no node made when r is known
        const TMUBRecset* recset = recsets[r];
        const auto add = [&](std::vector<std::string>& list, const TMUBRecsetCol* col) {
            if (col && col->Recset() == recset && !Columns_.contains({r, col->Name()}) &&
                std::find(list.begin(), list.end(), col->Name()) == list.end())
                list.push_back(col->Name());
        };
        for (const TMURResElemList* elems : {&cell->RowElems(), &cell->ColElems(), &cell->LayerElems()})
            for (int i = 0; i < elems->Count(); ++i) {
                TMURResElem* target = GetTargetAt(*elems, i);
                // insert looks the key up before it makes a node (emplace would make one for
                // every look-up).
                if (!target || !seen.insert({target, r}).second)
                    continue;
                const auto* general = dynamic_cast<const TMURResVarVal*>(target);
                if (!general || general->IsGridElem() || !general->Response ||
                    !general->Response->Columns)
                    continue;
                for (int c = 0; c < general->Response->Columns->Count(); ++c)
                    add(names[r], general->Response->Columns->GetItem(c));
                // An element that cannot say is left to the cell's own computation.
                std::string column;
                try {
                    column = SlotColumnOf(*target, r);
                } catch (const std::exception&) {
                }
                if (!column.empty() &&
                    std::find(slotted[r].begin(), slotted[r].end(), column) == slotted[r].end())
                    slotted[r].push_back(column);
            }
        if (cell->Weight && lastWeight != std::make_pair(r, static_cast<const TMUZWeight*>(cell->Weight)))
            add(weights[r], cell->Weight->Column());
        lastWeight = {r, cell->Weight};
    }
    for (auto& entry : names) {
        // Named apart: the lambdas below take it, which not every compiler allows of a
        // structured binding.
        const int r = entry.first;
        std::vector<std::string>& list = entry.second;
        // The columns split into slots are read apart, in table form where they can be.
        std::erase_if(list, [&](const std::string& name) {
            return std::find(slotted[r].begin(), slotted[r].end(), name) != slotted[r].end();
        });
        const std::size_t own = list.size();
        for (const std::string& name : weights[r])
            if (std::find(list.begin(), list.end(), name) == list.end())
                list.push_back(name);
        try {
            ReadColumnsTogether(r, list, own);
            // The columns that response elements select by are split into slots together,
            // and the weight is selected beside their read. A weight that fails is selected
            // again for the layer base, which raises the fault.
            TMUBRecset* recset = recsets[r];
            const TMUZWeight* weight = firstWeights[r];
            TMUZWeightList* weightList = Survey_->WeightList();
            PrepareColumnSlots(r, slotted[r], [&] {
                try {
                    if (weightList)
                        weightList->SelectWeight(weight, recset);
                } catch (const std::exception&) {
                }
            });
        } catch (const EEscKeyPressed&) {
            throw;
        } catch (const std::exception&) {
        }
    }
}

void TMURResManager::ReadColumnsTogether(int recsetIndex, const std::vector<std::string>& names,
                                         std::size_t keep)
{
    // One column alone gains nothing from being read early.
    if (names.size() < 2)
        return;
    TMUBRecset* recset = Survey_->RecsetList()[recsetIndex];
    const auto n = static_cast<std::size_t>(std::max(recset->GetRecCount(), 0));
    const auto columns = recset->ReadColumnsShared(names);
    for (std::size_t k = 0; k < keep && k < columns.size(); ++k)
        if (columns[k] && columns[k]->size() == n)
            Columns_.emplace(std::make_pair(recsetIndex, names[k]), columns[k]);
}

void TMURResManager::PrepareCells(const std::vector<TMURRes*>& cells)
{
    ReadCellColumns(cells);
    Collecting_ = true;
    PlanStamp_ = NewStamp();
    // The noted sums go, and with them the cells' kept computations, when the preparation
    // does not end.
    const auto fail = [this] {
        Collecting_ = false;
        DropPending();
        PlanStamp_ = NewStamp();
    };
    for (TMURRes* cell : cells) {
        if (!Collecting_)
            break;
        try {
            cell->Compute(this);
        } catch (const EEscKeyPressed&) {
            fail();
            throw;
        } catch (...) {
            // The cell's own computation raises it again.
        }
    }
    Collecting_ = false;
    try {
        SumPending();
    } catch (...) {
        fail();
        throw;
    }
}

TMURSums TMURResManager::Sum(const std::vector<const TMURBits*>& factors,
                             const std::vector<const TMURBits*>& missing, bool cacheable,
                             const TMURSums** at)
{
    TMURSums s;
    if (at)
        *at = nullptr;
    if (!cacheable) {
        std::unique_ptr<TMURBits> all;
        const TMURBits* m = missing.empty() ? nullptr : missing.front();
        if (missing.size() > 1) {
            all = std::make_unique<TMURBits>(*missing.front());
            for (std::size_t k = 1; k < missing.size(); ++k)
                all->Or(*missing[k]);
            m = all.get();
        }
        SumCore(factors, m, nullptr, s);
        return s;
    }
    std::vector<const void*>& key = SumKey(factors, missing);
    const TMURSums* place = nullptr;
    if (const auto* known = Sums_.Find(key))
        place = &known->Value.Sums;
    else if (!(place = Defer(key, factors, missing))) {
        SumCore(factors, MissingUnion(missing), nullptr, s);
        TMURSums& added = Sums_.Add(key).Value.Sums;
        added = s;
        place = &added;
    }
    if (at)
        *at = place;
    return *place;
}

TMURSums TMURResManager::SumCell(const std::vector<const TMURBits*>& factors,
                                 const std::vector<const TMURBits*>& missing,
                                 const TMURBits* rowBase, const TMURBits* colBase,
                                 const TMURSums** at)
{
    std::vector<const void*>& key = SumKey(factors, missing);
    key.push_back(&Sums_); // apart from the sums over the same factors
    const TMURSums* place = nullptr;
    if (const auto* known = Sums_.Find(key))
        place = &known->Value.Sums;
    else if (!(place = Defer(key, factors, missing))) {
        TMURSums s;
        if (rowBase && colBase)
            SumCore({rowBase, colBase}, nullptr, nullptr, s);
        else
            SumCore(factors, MissingUnion(missing), nullptr, s);
        TMURSums& added = Sums_.Add(key).Value.Sums;
        added = s;
        place = &added;
    }
    if (at)
        *at = place;
    return *place;
}

TMURSums TMURResManager::SumKeep(const std::vector<const TMURBits*>& factors,
                                 const std::vector<const TMURBits*>& missing,
                                 const TMURBits*& kept, const TMURSums** at)
{
    std::vector<const void*>& key = SumKey(factors, missing);
    kept = nullptr;
    const TMURSums* place = nullptr;
    if (const auto* known = Sums_.Find(key)) {
        // Records are kept for a key that SumKeep met first outside a preparation.
        place = &known->Value.Sums;
        kept = known->Value.Kept.get();
    } else if (!(place = Defer(key, factors, missing))) {
        TMURSums s;
        auto bits = std::make_unique<TMURBits>(factors.empty() ? 0 : factors.front()->Count());
        SumCore(factors, MissingUnion(missing), bits.get(), s);
        TSumPlace& added = Sums_.Add(key).Value;
        added.Sums = s;
        added.Kept = std::move(bits);
        kept = added.Kept.get();
        place = &added.Sums;
    }
    if (at)
        *at = place;
    return *place;
}
