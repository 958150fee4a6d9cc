#pragma once
// The statistics parameter of a table: its items are the statistic kinds the table shows, and
// its options say how the table is computed and shown (missing data, margins, significance
// tests, decimals, percent signs and codes, hiding of empty rows and columns). Every table
// keeps one; it restricts no records.
#include "datakit/stat_kinds.h"
#include "parameters/params.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The decimals of percentages and means as read are kept within 0 .. MURMaxDecPlaces.
inline constexpr std::int32_t MURMaxDecPlaces = 15;

class TMURParStats : public TMURPar {
    QOR_PAR_OBJECT(TMURParStats)
public:
    // The defaults: the global preferences and the survey's settings.
    explicit TMURParStats(TMUBSurvey* survey);

    static std::string GetFileKey() { return "statList"; }
    static bool IsAvailableInMode(int mode) { return mode < 2; }
    static bool RestrictsRecords() { return false; }
    std::string GetKindName() const override;
    bool IsEmpty() const override { return Stats.Count() == 0; }
    void ReadBody(TMUVScanner& scanner, TMUBSurvey* survey) override;
    void WriteBody(std::string& out, int indent) const override;
    bool CanDelete() const override { return false; }
    std::string GetItemDescription(int format, int index) const override;
    bool ShowsFullDescription() const override { return true; }
    void FillRandom() override;
    std::unique_ptr<TMURResElemBasic> CreateResElem(TMURItemPos pos, bool listed, bool expansion,
                                                    bool groupHeads) override;
    TMURItemDims GetItemDims(bool listed, bool groupHeads, bool expansion) const override;
    bool CanSaveLoad() const override { return false; }
    // The short display caption; " (N = )" for a kind along rows with the label option.
    std::string GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption, bool expansion,
                             bool groupHeads) const override;
    std::string GetItemLabelAt(int index) const override;
    // As GetItemLabel, with the kinds along columns.
    std::string GetItemLabelSwapped(TMURItemPos pos, const TMURItemFlags& flags) const override;

    // Appends, per class in order, the catalogue's kind of that identifier (classes the
    // catalogue lacks are skipped).
    void AddStatsOfClasses(const std::vector<const TMUZStatClass*>& classes);
    // The kind at the index (any kind for a negative index) summarizes along columns / rows as
    // asked.
    bool SummarizesAlongCols(int index, bool value) const;
    bool SummarizesAlongRows(int index, bool value) const;
    // Kinds with a transposed class become the catalogue's kind of it; margins swap; the means
    // direction flips.
    void Transpose();
    // The effective settings: the own value when 0 or 1, the global preference when 2.
    bool GetShowPctSign() const;
    bool GetShowCodesForMeans() const;

    // Not owning; kinds of the survey's catalogue.
    TMUZStatList Stats{false};
    bool ExcludeSysMis = false;
    bool ColMargins = false;
    bool RowMargins = false;
    bool RecsetDiff = true;
    std::uint8_t ShowPctSign = 2;
    std::uint8_t ShowCodesForMeans = 2;
    double SigLevel = 0.05;
    bool SigMeans = false;
    std::uint8_t SigMeansDim = 1;
    bool SigMeansDir = false;
    bool SigMeansNOn = false;
    std::int32_t SigMeansNPos = 1;
    bool SigPct = false;
    std::int32_t DecPlacesPct = 1;
    std::int32_t DecPlacesMeans = 2;
    std::uint8_t HideRowsCols = 0;

protected:
    void CopyFrom(const TMURRWObject& source) override;

private:
    TMUZStatList* Catalogue() const;
    bool HasExtendedFeatures() const;
    TMUZStat* StatAt(int index) const;
};
