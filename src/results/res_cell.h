#pragma once
// The result cell: one data cell of a cross table, conditioned on its row, column and layer
// elements, computing one statistic kind over the records of its analysis's base record set,
// weighted by the analysis's weight. It keeps the bases its value was computed on, the flags
// that say why it has no value, and a significance mark.
//
// The cell recognises the statistic, base, waves, margins and response elements by the
// small role interfaces below (the element classes implement them); the media passes are
// reached through one interface of hooks (TMURMediaHooks), by default "valid" and "not
// handled".
#include "deflang/streams.h"
#include "framework/objects.h"
#include "results/res_bits.h"
#include "results/res_elems.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IMURNeighbourSearch;
class TMUBRecset;
class TMURDataBasedOn;
class TMURRes;
class TMURResManager;
class TMUZStat;
class TMUZStatClass;
class TMUZWeight;
struct TFormatSettings;
struct TMURCellPlan;
struct TMURCellRoles;
struct TMURWorkState;

// ---- roles of elements, as the cell sees them ----

// The statistics element: the kind of the cell and whether records with missing values are
// left out ("excludeSysMis" of its statistics parameter).
class IMURStatRole {
public:
    virtual ~IMURStatRole() = default;
    virtual TMUZStat* CellStat() const = 0;
    virtual bool ExcludesMissing() const = 0;
};

// The base element: the cell shows a base (1 actual, 2 weighted, 3 record set).
class IMURBaseRole {
public:
    virtual ~IMURBaseRole() = default;
    virtual std::uint8_t CellBaseOpt() const = 0;
};

// The waves element: how many waves its selection holds.
class IMURWavesRole {
public:
    virtual ~IMURWavesRole() = default;
    virtual int SelectedWaveCount() const = 0;
};

// The margins (total line) element.
class IMURMarginsRole {
public:
    virtual ~IMURMarginsRole() = default;
};

// A response element: whether a summary statistic can use its values, and the values.
class IMURResponseRole {
public:
    enum class TSummaryUse {
        Usable,        // a numeric response heading its column group
        NotApplicable, // missing response, no column group, a code that is not the first
        NotDefined,    // a user-defined question, a grid axis that is not the last
    };
    virtual ~IMURResponseRole() = default;
    virtual TSummaryUse SummaryUse() const = 0;
    // One value per record of the record set at the index (MUZMissingValue: none); a grid
    // element may set notDefined instead.
    virtual void LoadSummaryValues(TMURRes& cell, int recsetIndex, TDynDoubleArr& values,
                                   bool& notDefined) = 0;
    // Whether the response asks for a column percent to become a mean ("substStats").
    virtual bool SubstitutesStats() const { return false; }
};

// ---- the media passes ----

// The records a media indicator computes a cell over (the cell's records without its missing
// ones) and the records it removes from the cell. The records are made on first use, so that
// cells whose indicator is no media indicator never pay for them.
class TMURCellRecords {
public:
    explicit TMURCellRecords(TMURWorkState& work) : Work_(work) {}
    const TMURBits& Flags();
    double& RemovedN();
    double& RemovedW();

private:
    TMURWorkState& Work_;
};

// What the press, radio and television computations do for a cell. Every answer of the base
// class is "valid" or "not handled". Each medium installs its own object
// (SetMediumHooks, results/media_hooks.h); the cell sees them combined.
class TMURMediaHooks {
public:
    virtual ~TMURMediaHooks() = default;

    // Points a media statistic kind at the cell's television, radio or press indicator.
    virtual void BindMediaIndicator(TMURRes& cell) { (void)cell; }
    virtual bool IsTVCellValid(TMURRes& cell) { (void)cell; return true; }
    virtual bool IsRadioCellValid(TMURRes& cell) { (void)cell; return true; }
    virtual bool IsPressCellValid(TMURRes& cell) { (void)cell; return true; }
    // The limit item of the optimisation parameter (sets the cell's Value): ComputeOptLimit.
    virtual bool ComputeOptLimitItem(TMURRes& cell);
    // Press insertion and cost indicators, and circulation-audit indicators (set the Value).
    virtual bool ComputePressInsertIndicator(TMURRes& cell) { (void)cell; return false; }
    virtual bool ComputePressAuditIndicator(TMURRes& cell) { (void)cell; return false; }
    // Whether the press indicator is the gross-impressions one (the cell keeps a base copy).
    virtual bool IsPressGrossImpressions(const TMURRes& cell) { (void)cell; return false; }
    virtual bool NeedsPressDistribution(TMURRes& cell) { (void)cell; return false; }
    virtual void PreparePressProbabilities(TMURResManager& manager, TMURRes& cell)
    {
        (void)manager;
        (void)cell;
    }
    // Whether any filter pass below can take records out for these elements; when false the
    // passes are not called at all.
    virtual bool HasFilterPasses(const TMURRes& cell, const TMURResElemList& elems)
    {
        (void)cell;
        (void)elems;
        return false;
    }
    // The filter passes over the elements on the flags; each sets removedN and removedW to
    // zero and then counts what it takes out.
    virtual void ApplyTVFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                                double& removedN, double& removedW);
    virtual void ApplyRadioFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                                   double& removedN, double& removedW);
    virtual void ApplyPressFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                                   double& removedN, double& removedW);
    // The indicator computations over the cell's records: true when they computed the cell
    // (the value sum in Value, the bases in N and NW where the indicator keeps them, the
    // records they removed in the records' RemovedN and RemovedW).
    virtual bool ComputePressContactDistribution(TMURRes& cell, TMURCellRecords& records)
    {
        (void)cell, (void)records;
        return false;
    }
    virtual bool ComputeTVIndicator(TMURRes& cell, TMURCellRecords& records)
    {
        (void)cell, (void)records;
        return false;
    }
    virtual bool ComputeRadioIndicator(TMURRes& cell, TMURCellRecords& records)
    {
        (void)cell, (void)records;
        return false;
    }
    virtual bool ComputePressMeans(TMURRes& cell, TMURCellRecords& records)
    {
        (void)cell, (void)records;
        return false;
    }
    // The "Days" answer of the cell's radio indicator; false when it has none.
    virtual bool GetRadioDays(const TMURRes& cell, bool& days)
    {
        (void)cell;
        (void)days;
        return false;
    }
    // Adds to key what the filter passes over these elements take from the cell beyond the
    // elements themselves: the indicator of each medium whose pass acts on them. Flags
    // narrowed by the passes for one key do not serve a cell with another.
    virtual void AddFilterPassKey(const TMURRes& cell, const TMURResElemList& elems, std::vector<const void*>& key)
    {
        (void)cell;
        (void)elems;
        (void)key;
    }
};

// The hooks the cell calls: the media's hooks combined (results/media_hooks.h) unless a
// test installs its own object; null restores the combination.
TMURMediaHooks& MediaHooks();
void SetMediaHooks(TMURMediaHooks* hooks);

// ---- the cell ----

class TMURRes : public TQORObject {
public:
    explicit TMURRes(TMUBSurvey* survey);
    TMURRes(TMUBSurvey* survey, TMUZWeight* weight, TMURDataBasedOn* dataBasedOn);
    ~TMURRes() override;

    // A copy with new references to the same table elements, the same statistic kind (a
    // substituted kind is shared with the copy and freed with the last of them), the bases,
    // flags and value.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // All elements in the order added, and the elements of the row base and column base.
    TMURResElemList& Elems() { return Elems_; }
    const TMURResElemList& RowBaseElems() const { return RowBaseElems_; }
    const TMURResElemList& ColBaseElems() const { return ColBaseElems_; }
    const TMURResElemList& RowElems() const { return RowElems_; }
    const TMURResElemList& ColElems() const { return ColElems_; }
    const TMURResElemList& LayerElems() const { return LayerElems_; }

    // The cell takes the references (nothing for null); a statistics element sets Stat, a
    // base element BaseOpt.
    void AddRowElem(std::unique_ptr<TMURResElem> ref);
    void AddColElem(std::unique_ptr<TMURResElem> ref);
    void AddLayerElem(std::unique_ptr<TMURResElem> ref);

    // Sets the based-on choice and finds its record set's position in the survey's list.
    void SetDataBasedOn(TMURDataBasedOn* basedOn);
    TMURDataBasedOn* DataBasedOn() const { return DataBasedOn_; }
    // The record set the cell is computed on, and its position; null and -1 when none.
    TMUBRecset* Recset() const;
    int RecsetIndex() const { return RecsetIndex_; }

    // Whether records with missing values are left out of the cell: the statistics element's
    // answer; without one, ExcludeSysMis.
    virtual bool ExcludesMissing() const;

    // Computes the cell; without a manager only data-independent cells get a value.
    void Compute(TMURResManager* manager);
    bool IsDataIndependent();
    bool HasValue() const { return !NotComputable && !NotApplicable && !NotDefined; }
    bool ShowsBase() const;
    bool UsesOtherRecset() const;
    void BindMediaIndicator();
    // A column percent over a response that asks for it becomes a column mean (a row
    // percent a row mean); the new kind belongs to the cell and its copies.
    void SubstituteStat();
    bool OwnsStat() const { return OwnedStat_ != nullptr; }
    bool HasRowMargins() const;
    bool HasColMargins() const;
    // Whether an element of the cell (references resolved) belongs to a medium or to the
    // optimiser (IsMediaElem); found once for the elements the cell has.
    bool HasMediaElems() const;
    // Whether no medium acts on the cell: no media element and no media statistic. Found
    // once per computation (its hooks ask it often), afresh outside one.
    bool IsMediaFree() const;

    // Narrows the record flags of the record set at the index by the element: nothing
    // unless its parameter restricts records; through the grid filter when the parameter
    // keeps no record masks; otherwise by the element's selected and missing flags (see the
    // .cpp). Every array must be as long as the record set has records (EQORException).
    void ApplyLayerElem(TDynByteArr& flags, TDynByteArr& missing, bool& removed, int recsetIndex,
                        TMURResElemList& context, TMURResElem& elem, TDynByteArr* base);
    // The same on record bitsets, with the element's flags as the manager keeps them.
    void ApplyLayerElemBits(TMURResManager& manager, TMURBits& flags, TMURBits& missing,
                            bool& removed, int recsetIndex, TMURResElemList& context,
                            TMURResElem& elem, TMURBits* base);

    // ---- significance and texts (res_cell_text.cpp) ----
    // Sets SigMark by the count test or the means test of the cell's statistics parameter;
    // the table finds the reference cells of the means test through the search.
    void TestSignificance(int col, int row, IMURNeighbourSearch& search);
    // The text of a value in the grid; with the language manager's format settings unless
    // others are given.
    std::string GetDisplayText(double value);
    std::string GetDisplayText(double value, const TFormatSettings& settings);
    // The text of a value for copying and export (mode MUZCellTextDisplay or MUZCellTextRaw;
    // general: numbers as "%g"; pctSign: percent signs where the kind shows them). A media
    // kind without an indicator gives "!DEF", as the grid shows.
    std::string FormatCellValue(int textMode, bool general, bool pctSign, double value);
    std::string FormatCellValue(const TFormatSettings& settings, int textMode, bool general,
                                bool pctSign, double value);
    // The spreadsheet number mask of the cell's values.
    std::string GetNumberMask(const TFormatSettings& settings);
    // The value as a chart shows it (percentages times 100...); 0 without a value.
    double GetChartValue(double value);
    // Whether the user may type into the cell (a press media-plan cell).
    bool IsEditable() const;
    // The cell is the limit item of the optimisation parameter.
    bool IsOptLimitItem() const;
    // The layer's case count and weight sum in the cell's record set when the cell was last
    // computed with a manager (0 otherwise): the count test scales weighted sizes by them.
    double LayerN = 0;
    double LayerW = 0;

    TMUBSurvey* Survey() const { return Survey_; }
    TMUZWeight* Weight = nullptr;
    TMUZStat* Stat = nullptr;
    std::uint8_t BaseOpt = 0;
    bool NotComputable = false;
    bool NotApplicable = false;
    bool NotDefined = true;
    TMURResManager* Manager = nullptr;
    double Value = 0;
    double Variance = 0;
    double N = 0;
    double NW = 0;
    double LayerBaseW = 0;
    double ColBaseW = 0;
    double RowBaseW = 0;
    double CellW = 0;
    double LayerBaseN = 0;
    double ColBaseN = 0;
    double RowBaseN = 0;
    double CellN = 0;
    bool Partial = false;
    std::int32_t SigMark = 0;
    bool ExcludeSysMis = false;

    // The grid filter over the context list on bitsets (GridFilter of the general elements).
    // Public so that the manager can run it over the layer elements.
    virtual void ApplyGridFilter(TMURBits& flags, TMURBits& missing, bool& removed,
                                 int recsetIndex, const TMURResElemList& context,
                                 bool noMargins, TMURBits* base);

protected:
    // The grid filter on byte flags for an element whose parameter keeps no record masks
    // (GridFilter, without the no-margins check).
    virtual void ApplyGridFilter(TDynByteArr& flags, TDynByteArr& missing, bool& removed,
                                 int recsetIndex, TMURResElemList& context, TDynByteArr* base);

private:
    void AddElem(std::unique_ptr<TMURResElem> ref, int where);
    void StartCompute(TMURResManager* manager);
    // The computation the manager's preparation kept for the cell, taken; null when it kept
    // none or the one kept no longer holds.
    const TMURCellPlan* TakePlan(TMURResManager& manager);
    // The computation from the record pass on, with the state the preparation kept.
    void ResumePlan(TMURResManager& manager, const TMURCellPlan& plan);
    // The row base and column base narrowed by the lines, before the record pass.
    void PrepareBases(TMURWorkState& work);
    // mediaPasses: the statistic is the base's percent or media indicator kind or the index,
    // for which the media passes run over the base elements on the own base.
    void NarrowBaseByLines(TMURWorkState& work, const TMURResElemList& lines, bool along,
                           bool ownIsRow, const TMURResElemList& baseElems, bool mediaPasses);
    // The grid filter's context is the work state's.
    void ApplyToBuffer(TMURWorkState& work, int buffer, TMURResElem& elem);
    void RecordPass(TMURWorkState& work);
    void Dispatch(TMURWorkState& work);
    void SummaryPass(TMURWorkState& work);
    void UpdateSummaryElem(TMURWorkState& work, TMURResElem& elem);
    void TakeEstimateBase(TMURWorkState& work);
    void PartialCheck(const TMURWorkState& work);
    void Finish();

    TMUBSurvey* Survey_;
    TMURResElemList Elems_{false};
    TMURResElemList RowBaseElems_{false};
    TMURResElemList ColBaseElems_{false};
    TMURResElemList RowElems_{true};
    TMURResElemList ColElems_{true};
    TMURResElemList LayerElems_{true};
    TMURDataBasedOn* DataBasedOn_ = nullptr;
    int RecsetIndex_ = -1;
    std::shared_ptr<TMUZStat> OwnedStat_;
    TMURResElem* RowMargins_ = nullptr;
    TMURResElem* ColMargins_ = nullptr;
    // Which elements play which role, found once for the elements the cell has.
    const TMURCellRoles& Roles() const;
    mutable std::shared_ptr<TMURCellRoles> Roles_;
    const TMURCellRoles* HeldRoles_ = nullptr; // while computing: the roles found at its start
    mutable std::int8_t MediaFree_ = -1; // while computing: 1 media free, 0 not
    // The computation kept while the manager prepared a table (TMURResManager::PrepareCells);
    // once taken, kept for the next preparation to fill.
    std::unique_ptr<TMURCellPlan> Plan_;
};

// A list of cells.
class TMURResList : public TQORTypedList<TMURRes> {
public:
    explicit TMURResList(bool ownsObjects = true) : TQORTypedList<TMURRes>(ownsObjects) {}
    TMURRes* GetRes(int index) const { return Item(index); }
};
