#pragma once
// The result manager: the scratch state of one computation run, shared by every cell that a
// table pane or the optimiser computes with it. It keeps the layer base of the cells' base
// record set, each decoded column once, each element's selected and missing records as
// bitsets built once, and the sums of bases and cells that cells with the same elements share.
#include "framework/objects.h"
#include "results/res_bits.h"
#include "results/res_key_map.h"
#include "results/res_slot_sums.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class TMUBSurvey;
class TMURDataBasedOn;
class TMURRes;
class TMURResElem;
class TMURResManager;
class TMUZWeight;

// An element's records in one record set: selected and missing. HasGroup false: the element
// narrows nothing (it has no records of its own).
struct TMURElemBits {
    bool HasGroup = false;
    std::shared_ptr<const TMURBits> Selected;
    std::shared_ptr<const TMURBits> Missing;
};

// An element that fills its bitsets itself (for instance from the manager's one-pass split of
// its question's column) instead of through its byte flags.
class IMURBitsElem {
public:
    virtual ~IMURBitsElem() = default;
    // False: the element has no records of its own here.
    virtual bool FillBits(TMURResManager& manager, int recsetIndex, TMURElemBits& bits) = 0;
};

// The records of a column split by value in one pass: one bitset per value met, and the
// records whose value is missing.
struct TMURColumnSplit {
    std::vector<std::pair<double, std::shared_ptr<const TMURBits>>> Codes;
    std::shared_ptr<const TMURBits> Missing;
    std::shared_ptr<const TMURBits> Empty;
    // The records holding the value (an empty set when none does).
    const std::shared_ptr<const TMURBits>& Code(double value) const;
};

class TMURResManager : public TQORObject {
public:
    TMURResManager(TMUBSurvey* survey, TMURDataBasedOn* dataBasedOn);
    ~TMURResManager() override;

    // Brings the layer base up to date for the cell: built for the cell's base record set
    // the first time, and again when the cell's layer elements, record set or weight differ
    // from those it was built for, or the radio indicator's use of weekdays changed.
    void PrepareLayerBase(TMURRes& cell);

    TMURDataBasedOn* DataBasedOn = nullptr;
    std::vector<std::int32_t> LayerN; // per record set of the survey
    std::vector<double> LayerW;
    bool LayerDirty = true;
    bool RadioDays = false;

    // The question asked when the user presses Esc between the blocks of a long pass over the
    // records: the answer Yes, or the key itself when there is no question, stops the
    // computation with EEscKeyPressed.
    std::string EscQuestion;
    // What a pass runs between its blocks, on the calling thread: the Esc check above.
    std::function<void()> StopCheck() const;

    TMUBSurvey* Survey() const { return Survey_; }
    // How often the layer base was built.
    int LayerBuildCount() const { return LayerBuilds_; }
    // The record set the layer base was built for (-1 before the first build) and its flags.
    int LayerRecset() const { return LayerRecset_; }
    const TMURBits& LayerFlags() const { return LayerFlags_; }
    const TMURBits& BaseFlags() const { return BaseFlags_; }
    const TMURBits& MissingFlags() const { return MissingFlags_; }
    bool LayerHasMissing() const { return LayerHasMissing_; }
    // The weight vector of the layer's weight and record set.
    const double* Weights() const { return Weights_ ? Weights_->data() : nullptr; }

    // The element's bitsets in the record set (references resolved), built once per run.
    const TMURElemBits& ElemBits(TMURResElem& elem, int recsetIndex);
    // The column of the record set at the index, decoded once per run.
    const TDynDoubleArr& Column(int recsetIndex, const std::string& name);
    // The column split by value in one pass, once per run.
    const TMURColumnSplit& SplitColumn(int recsetIndex, const std::string& name);
    // A summary response's values in the record set, loaded once per run.
    const TDynDoubleArr& SummaryValues(TMURRes& cell, TMURResElem& elem, int recsetIndex,
                                       bool& notDefined);

    // Sums over the records in every factor, split by the union of the missing sets; the
    // answer is remembered for the same factors and missing sets unless cacheable is false
    // (factors whose contents change). Every remembered answer stays in one place until the
    // layer base is built anew; at, when given, receives that place (null when the answer is
    // not remembered). While PrepareCells notes sums, the place holds zeros until the pass.
    TMURSums Sum(const std::vector<const TMURBits*>& factors,
                 const std::vector<const TMURBits*>& missing, bool cacheable,
                 const TMURSums** at = nullptr);
    // The same for factors that do not change during the run, also answering the records
    // counted in N and W (the factors' records outside the missing ones) as a bitset kept
    // for the run; cells that share a base share it.
    TMURSums SumKeep(const std::vector<const TMURBits*>& factors,
                     const std::vector<const TMURBits*>& missing, const TMURBits*& kept,
                     const TMURSums** at = nullptr);
    // The sum over the records of every factor outside the missing ones, for a cell whose
    // row base and column base (kept by SumKeep) intersect in those records; remembered for
    // the factors and missing sets.
    TMURSums SumCell(const std::vector<const TMURBits*>& factors,
                     const std::vector<const TMURBits*>& missing, const TMURBits* rowBase,
                     const TMURBits* colBase, const TMURSums** at = nullptr);
    // Works out, before the cells are computed, the sums they will ask for, and adds them up
    // in one pass over the records (each sum still in record order): sums over the slots of
    // response elements that select by one column's value the way a cross tabulation is, the
    // others over their bitsets in blocks that stay in the processor's cache. The cells' values
    // are not kept: a table's calculation calls this with all its cells, then computes each.
    void PrepareCells(const std::vector<TMURRes*>& cells);
    // Whether PrepareCells is noting the sums of its cells.
    bool Collecting() const { return Collecting_; }
    // The mark under which the computations that PrepareCells kept hold (each cell keeps its
    // own, and TMURRes::Compute goes on from it): unique in the process, and new with each
    // preparation, each build of the layer base and each preparation that fails.
    std::uint64_t PlanStamp() const { return PlanStamp_; }
    // Shares equal bitsets: answers an earlier one with the same records when there is one.
    std::shared_ptr<const TMURBits> Intern(TMURBits bits);

    // What a media library keeps for the run (the press reading probabilities and contact
    // tables, the radio quarter-hour columns): one object of each type, made on first use
    // and freed with the manager.
    template <class T>
    T& MediaCache()
    {
        std::shared_ptr<void>& slot = MediaCaches_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    // Reads the columns of the cells' response elements several at once, so that the record
    // sets decode them side by side, their weights' columns last, which the record sets then
    // hold for the weights; the columns that elements select by are split into slots instead
    // (PrepareColumnSlots), while the weight of the record set's first cell is selected beside
    // them. A fault leaves the columns and the weight to the cells' own reads, which raise it.
    void ReadCellColumns(const std::vector<TMURRes*>& cells);
    // Reads the named columns of the record set together when there are two or more, and
    // keeps the first keep of them for the run.
    void ReadColumnsTogether(int recsetIndex, const std::vector<std::string>& names,
                             std::size_t keep);
    // A remembered sum, with the records it counted when they are kept (SumKeep).
    struct TSumPlace {
        TMURSums Sums;
        std::unique_ptr<TMURBits> Kept;
    };
    using TSumMap = TMURKeyMap<TSumPlace>;
    void ClearSums();
    // The key of a sum: its factors, null, its missing sets, each part in address order and
    // each set once; SumCell adds a mark of its own. Built in Key_, whose room stays.
    std::vector<const void*>& SumKey(const std::vector<const TMURBits*>& factors,
                                     const std::vector<const TMURBits*>& missing);
    std::vector<const void*> Key_;
    std::vector<const void*> UnionKey_;
    // The union of the missing sets (null for none), kept for the run.
    const TMURBits* MissingUnion(const std::vector<const TMURBits*>& missing);
    void SumCore(const std::vector<const TMURBits*>& factors, const TMURBits* missing,
                 TMURBits* kept, TMURSums& sums) const;
    // The factors that narrow something (the layer of all records does not), each once.
    std::vector<const TMURBits*> UsedFactors(const std::vector<const TMURBits*>& factors) const;
    // While cells are prepared: notes a sum to be added up later, in its place among the
    // remembered sums (zeros until then); null when the manager is not noting sums.
    TMURSums* Defer(const std::vector<const void*>& key, const std::vector<const TMURBits*>& factors,
                    const std::vector<const TMURBits*>& missing);
    void SumPending();
    // Drops the noted sums, with their places.
    void DropPending();

    struct TPending {
        TSumMap::TEntry* Entry = nullptr; // its place in Sums_
        std::vector<const TMURBits*> Factors;
        std::vector<const TMURBits*> MissingSets;
        const TMURBits* Missing = nullptr; // their union, made for the sums over bitsets
        TMURSums* Out = nullptr; // the sums of its entry
    };
    // Columns split into slots, and bitsets known as slot sets (res_manager_slots.cpp).
    // The column's position in Slots_; -1 when it has too many distinct values.
    int ColumnSlots(int recsetIndex, const std::string& name);
    // The column a response element selects by when it selects by the value of that one
    // column alone; empty when it does not.
    std::string SlotColumnOf(TMURResElem& target, int recsetIndex);
    // Splits the named columns of the record set into slots together, those not split yet;
    // beside (when given) runs beside the read of their table form, and reads nothing that
    // read writes.
    void PrepareColumnSlots(int recsetIndex, const std::vector<std::string>& names,
                            const std::function<void()>& beside = {});
    // The bitsets of a response element that selects by the value of one column; false when
    // the element is not one.
    bool SlotBits(TMURResElem& target, int recsetIndex, TMURElemBits& bits);
    // The union of the slots' bitsets, known as a slot set.
    std::shared_ptr<const TMURBits> SlotUnion(int column, const std::bitset<TMURColumnSlots::MaxSlots>& mask,
                                              bool intern);
    // Adds up the noted sums whose factors and missing sets are slot sets; answers the others.
    std::vector<TPending*> SumPendingSlots();
    std::map<std::pair<int, std::string>, int> SlotIndex_;
    std::vector<std::unique_ptr<TMURColumnSlots>> Slots_;
    std::map<std::pair<int, std::string>, std::shared_ptr<const TMURBits>> SlotUnions_;
    std::unordered_map<const TMURBits*, std::pair<TMURSlotSet, std::shared_ptr<const TMURBits>>> SlotSets_;
    bool Collecting_ = false;
    std::vector<TPending> Pending_;
    std::uint64_t PlanStamp_ = 0;

    TMUBSurvey* Survey_;
    int LayerBuilds_ = 0;
    int LayerRecset_ = -1;
    const TMUZWeight* LayerWeight_ = nullptr;
    std::vector<const TMURResElem*> LayerElemsBuilt_;
    std::vector<const void*> LayerPassKey_;
    TMURBits LayerFlags_;
    TMURBits BaseFlags_;
    TMURBits MissingFlags_;
    bool LayerHasMissing_ = false;
    bool LayerAll_ = false;
    std::shared_ptr<const TDynDoubleArr> Weights_;
    // An element in a record set, hashed.
    struct TElemKeyHash {
        std::size_t operator()(const std::pair<const TMURResElem*, int>& key) const
        {
            return std::hash<const void*>()(key.first) ^ (static_cast<std::size_t>(key.second) << 1);
        }
    };
    // Looked up for every line element of every cell: hashed (its values stay in place).
    std::unordered_map<std::pair<const TMURResElem*, int>, TMURElemBits, TElemKeyHash> ElemBits_;
    std::map<std::pair<int, std::string>, std::shared_ptr<const TDynDoubleArr>> Columns_;
    std::map<std::pair<int, std::string>, TMURColumnSplit> Splits_;
    std::map<std::pair<const TMURResElem*, int>, std::pair<TDynDoubleArr, bool>> Values_;
    TDynDoubleArr Grid_;
    std::unordered_map<std::size_t, std::vector<std::shared_ptr<const TMURBits>>> Interned_;
    // Every remembered sum; a key's records kept by SumKeep with it.
    TSumMap Sums_;
    TMURKeyMap<std::unique_ptr<TMURBits>> Unions_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> MediaCaches_;
};
