#include "results/res_manager.h"

#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "framework/statistics.h"
#include "parameters/analysis_recsets.h"
#include "parameters/params.h"
#include "results/res_cell.h"
#include "results/res_elems.h"

#include <cmath>

const std::shared_ptr<const TMURBits>& TMURColumnSplit::Code(double value) const
{
    for (const auto& [code, bits] : Codes)
        if (code == value)
            return bits;
    return Empty;
}

std::size_t TMURResManager::TKeyHash::operator()(const std::vector<const void*>& key) const
{
    std::size_t h = 1469598103934665603ull;
    for (const void* p : key)
        h = (h ^ reinterpret_cast<std::uintptr_t>(p)) * 1099511628211ull;
    return h;
}

TMURResManager::TMURResManager(TMUBSurvey* survey, TMURDataBasedOn* dataBasedOn)
    : DataBasedOn(dataBasedOn), Survey_(survey)
{
    SetStatsFPUMode();
    const auto count = static_cast<std::size_t>(survey ? survey->RecsetList().Count() : 0);
    LayerN.assign(count, 0);
    LayerW.assign(count, 0.0);
}

TMURResManager::~TMURResManager() = default;

void TMURResManager::ClearSums() { Sums_.clear(); }

void TMURResManager::PrepareLayerBase(TMURRes& cell)
{
    TMURMediaHooks& hooks = MediaHooks();
    bool days = false;
    if (!LayerDirty && hooks.GetRadioDays(cell, days) && days != RadioDays)
        LayerDirty = true;
    // The base is built for one record set, weight and set of layer elements; a cell with
    // others gets it built anew.
    std::vector<const TMURResElem*> layer;
    const TMURResElemList& layerElems = cell.LayerElems();
    for (int i = 0; i < layerElems.Count(); ++i)
        layer.push_back(GetTargetAt(layerElems, i));
    if (layer != LayerElemsBuilt_ || cell.RecsetIndex() != LayerRecset_ ||
        cell.Weight != LayerWeight_)
        LayerDirty = true;
    if (!LayerDirty)
        return;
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
    const double* w = Weights_->data();
    double layerW = 0;
    std::int32_t layerN = 0;
    for (std::size_t k = 0; k < LayerFlags_.WordCount(); ++k)
        ForEachBit(LayerFlags_.Words()[k], k, [&](std::size_t i) {
            ++layerN;
            layerW += w[i];
        });
    LayerN[static_cast<std::size_t>(r)] = layerN;
    LayerW[static_cast<std::size_t>(r)] = layerW;
    LayerHasMissing_ = MissingFlags_.Any();
    ClearSums();

    LayerElemsBuilt_ = std::move(layer);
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
        return it->second;
    TMUBRecset* recset = Survey_->RecsetList()[recsetIndex];
    TDynDoubleArr values(static_cast<std::size_t>(std::max(recset->GetRecCount(), 0)), 0.0);
    recset->ReadColumn(name, values);
    return Columns_.emplace(key, std::move(values)).first->second;
}

const TMURColumnSplit& TMURResManager::SplitColumn(int recsetIndex, const std::string& name)
{
    const auto key = std::make_pair(recsetIndex, name);
    if (auto it = Splits_.find(key); it != Splits_.end())
        return it->second;
    const TDynDoubleArr& values = Column(recsetIndex, name);
    const std::size_t n = values.size();
    std::vector<std::pair<double, TMURBits>> codes;
    TMURBits missing(n);
    std::size_t last = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = values[i];
        if (!IsDefinedValue(v)) {
            missing.Set(i);
            continue;
        }
        if (std::isnan(v))
            continue;
        if (last >= codes.size() || codes[last].first != v) {
            last = 0;
            while (last < codes.size() && codes[last].first != v)
                ++last;
            if (last == codes.size())
                codes.emplace_back(v, TMURBits(n));
        }
        codes[last].second.Set(i);
    }
    TMURColumnSplit split;
    for (auto& [code, bits] : codes)
        split.Codes.emplace_back(code, std::make_shared<const TMURBits>(std::move(bits)));
    split.Missing = Intern(std::move(missing));
    split.Empty = std::make_shared<const TMURBits>(n);
    return Splits_.emplace(key, std::move(split)).first->second;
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
        if (values.size() != static_cast<std::size_t>(std::max(recset->GetRecCount(), 0)))
            throw EQORException("<PLK>Wartości nie pasują do zbioru rekordów.<ENU>The values do "
                                "not fit the record set.");
        it = Values_.emplace(key, std::make_pair(std::move(values), undefined)).first;
    }
    notDefined = it->second.second;
    return it->second.first;
}

namespace {

// The sums over the intersection of F factors (F fixed at compile time for the common
// counts) split by the union of the missing sets; weights added in record order.
template <std::size_t F>
void SumWords(const std::vector<const TMURBits*>& factors,
              const std::vector<const TMURBits*>& missing, const double* w, TMURSums& s)
{
    const std::size_t words = factors.front()->WordCount();
    const std::uint64_t* f[F == 0 ? 1 : F];
    const std::size_t count = F == 0 ? factors.size() : F;
    std::vector<const std::uint64_t*> dyn;
    if constexpr (F == 0) {
        for (const TMURBits* b : factors)
            dyn.push_back(b->Words());
    } else {
        for (std::size_t j = 0; j < F; ++j)
            f[j] = factors[j]->Words();
    }
    std::vector<const std::uint64_t*> m;
    for (const TMURBits* b : missing)
        m.push_back(b->Words());
    double n = 0, sw = 0, mn = 0, mw = 0;
    for (std::size_t k = 0; k < words; ++k) {
        std::uint64_t a;
        if constexpr (F == 0) {
            a = dyn[0][k];
            for (std::size_t j = 1; j < count && a; ++j)
                a &= dyn[j][k];
        } else {
            a = f[0][k];
            for (std::size_t j = 1; j < F; ++j)
                a &= f[j][k];
        }
        if (!a)
            continue;
        std::uint64_t mk = 0;
        for (const std::uint64_t* p : m)
            mk |= p[k];
        const std::uint64_t in = a & ~mk;
        const std::uint64_t out = a & mk;
        ForEachBit(in, k, [&](std::size_t i) {
            n += 1;
            sw += w[i];
        });
        ForEachBit(out, k, [&](std::size_t i) {
            mn += 1;
            mw += w[i];
        });
    }
    s.N = n;
    s.W = sw;
    s.MissN = mn;
    s.MissW = mw;
}

} // namespace

TMURSums TMURResManager::Sum(const std::vector<const TMURBits*>& factors,
                             const std::vector<const TMURBits*>& missing, bool cacheable)
{
    std::vector<const void*> key;
    if (cacheable) {
        key.assign(factors.begin(), factors.end());
        std::sort(key.begin(), key.end());
        key.push_back(nullptr);
        const std::size_t mid = key.size();
        key.insert(key.end(), missing.begin(), missing.end());
        std::sort(key.begin() + static_cast<std::ptrdiff_t>(mid), key.end());
        if (auto it = Sums_.find(key); it != Sums_.end())
            return it->second;
    }
    TMURSums s;
    if (!factors.empty() && Weights_) {
        const double* w = Weights_->data();
        switch (factors.size()) {
        case 1: SumWords<1>(factors, missing, w, s); break;
        case 2: SumWords<2>(factors, missing, w, s); break;
        case 3: SumWords<3>(factors, missing, w, s); break;
        case 4: SumWords<4>(factors, missing, w, s); break;
        default: SumWords<0>(factors, missing, w, s); break;
        }
    }
    if (cacheable)
        Sums_.emplace(std::move(key), s);
    return s;
}
