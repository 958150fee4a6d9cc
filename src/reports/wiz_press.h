#pragma once
// The press wizards: readership and ranking of titles, comparisons of target groups and
// waves, coreadership, the structure of readers by questions, and the press media plan. Their
// statistics parameter holds media-indicator statistics and gets no step of its own, so the
// user chooses waves, target groups, titles, questions where asked, and indicators.
#include "datakit/media/press_inds.h"
#include "reports/wiz_media.h"

#include <string>
#include <vector>

class TMURPar;
class TMURParPressInds;
class TMURSubPar;
class TMUZStatClass;

class TMURWizPress : public TMURWiz {
    QOR_WIZ_OBJECT(TMURWizPress)
public:
    using TMURWiz::TMURWiz;
    std::string GetGroupCaption() const override;

protected:
    TMURPar* AddTitlesPar();
    TMURPar* AddIndsPar();
    TMURPar* AddQuestionsPar();
    // The statistics parameter with the statistics of the classes, in order, hidden in the
    // wizard; margins sets both the column and the row margins.
    TMURPar* AddMediaStatsPar(const std::vector<const TMUZStatClass*>& classes, bool margins);
    // Waves, target groups, titles, indicators, then the statistics parameter as
    // AddMediaStatsPar makes it.
    void AddPressPars(const std::vector<const TMUZStatClass*>& classes, bool margins);
};

// Readership and ranking: titles in the rows, indicators in the columns.
class TMURWizPress1D : public TMURWizPress {
    QOR_WIZ_OBJECT(TMURWizPress1D)
public:
    using TMURWizPress::TMURWizPress;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 7; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
};

class TMURWizPressReadership : public TMURWizSorted<TMURWizPress1D, TMURWizSort::Alphabetical> {
    QOR_WIZ_OBJECT(TMURWizPressReadership)
public:
    using TMURWizSorted::TMURWizSorted;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizPressRanking : public TMURWizSorted<TMURWizPress1D, TMURWizSort::Ranking> {
    QOR_WIZ_OBJECT(TMURWizPressRanking)
public:
    using TMURWizSorted::TMURWizSorted;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Target groups in the columns, titles in the rows, sorted alphabetically.
class TMURWizPressCmpGroupsAbs : public TMURWizSorted<TMURWizPress, TMURWizSort::Alphabetical> {
    QOR_WIZ_OBJECT(TMURWizPressCmpGroupsAbs)
public:
    using TMURWizSorted::TMURWizSorted;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 9; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
};

// The two target-group parameters merged into one, then the shared table.
class TMURWizPressCmpGroupsTwo : public TMURWizTwoGroups<TMURWizPressCmpGroupsAbs> {
    QOR_WIZ_OBJECT(TMURWizPressCmpGroupsTwo)
public:
    using TMURWizTwoGroups::TMURWizTwoGroups;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizPressCmpGroupsMany : public TMURWizManyGroups<TMURWizPressCmpGroupsAbs> {
    QOR_WIZ_OBJECT(TMURWizPressCmpGroupsMany)
public:
    using TMURWizManyGroups::TMURWizManyGroups;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Titles in the columns, questions in the rows.
class TMURWizPressStructureAbs : public TMURWizPress {
    QOR_WIZ_OBJECT(TMURWizPressStructureAbs)
public:
    using TMURWizPress::TMURWizPress;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 11; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;

protected:
    virtual void AddStatsParam() = 0;
};

class TMURWizPressStructureCol : public TMURWizPressStructureAbs {
    QOR_WIZ_OBJECT(TMURWizPressStructureCol)
public:
    using TMURWizPressStructureAbs::TMURWizPressStructureAbs;
    std::string GetDescription() const override;
    std::string GetNameText() const override;

protected:
    void AddStatsParam() override;
};

class TMURWizPressStructureRow : public TMURWizPressStructureAbs {
    QOR_WIZ_OBJECT(TMURWizPressStructureRow)
public:
    using TMURWizPressStructureAbs::TMURWizPressStructureAbs;
    std::string GetDescription() const override;
    std::string GetNameText() const override;

protected:
    void AddStatsParam() override;
};

// One titles parameter in both the columns and the rows.
class TMURWizPressCoreadership : public TMURWizPress {
    QOR_WIZ_OBJECT(TMURWizPressCoreadership)
public:
    using TMURWizPress::TMURWizPress;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 10; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Waves in the columns, titles in the rows.
class TMURWizPressCmpWaves : public TMURWizPress {
    QOR_WIZ_OBJECT(TMURWizPressCmpWaves)
public:
    using TMURWizPress::TMURWizPress;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 8; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// The media-plan wizards: a tab of their own, indicators preset from the survey's press
// indicators, a layer statistic that hides no row or column.
class TMURWizPressMP : public TMURWizPress {
    QOR_WIZ_OBJECT(TMURWizPressMP)
public:
    using TMURWizPress::TMURWizPress;
    std::string GetGroupCaption() const override;

    // Appends to the selection an indicator element for the survey's press indicator of
    // exactly the class, with the indicator's default parameters; nothing when the survey has
    // none of the class.
    void AddPressInd(TMURSubPar& selection, const TMUZPressIndClass& cls) const;

protected:
    // The indicators parameter preset with the survey's indicators of the classes, in order.
    TMURPar* AddPresetIndsPar(const std::vector<const TMUZPressIndClass*>& classes);
    // The statistics parameter with the layer statistic alone, hidden in the wizard, hiding
    // no empty row or column whatever the survey's default.
    TMURPar* AddStatsParam();
    // Waves, target groups, titles and the price-lists parameter.
    void AddPricesPars();
    // The prices parameters, the insertions (without a step when optimised: the optimiser
    // finds them), the indicators of a media plan and the statistics parameter.
    void AddPlanPars(bool optimised);
    // The sub-total on the first titles parameter, the empty parameters deleted, then one
    // table per entry (bilingual title and placements).
    struct TTableDef {
        const char* Title;
        TMURWizPlacements Placements;
    };
    static void BuildTables(TMURRepElemAnalysis& analysis, const std::vector<TTableDef>& tables);
};

class TMURWizPressMediaPlan : public TMURWizPressMP {
    QOR_WIZ_OBJECT(TMURWizPressMediaPlan)
public:
    using TMURWizPressMP::TMURWizPressMP;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 13; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizPressPrices : public TMURWizPressMP {
    QOR_WIZ_OBJECT(TMURWizPressPrices)
public:
    using TMURWizPressMP::TMURWizPressMP;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 12; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizPressMediaPlanOpt : public TMURWizPressMP {
    QOR_WIZ_OBJECT(TMURWizPressMediaPlanOpt)
public:
    using TMURWizPressMP::TMURWizPressMP;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 14; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    // Presets the limits of the optimisation definition's preset targets on the sub-total's
    // cost and reach cells of the definition table.
    void AfterCalculate(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Registers the press wizard classes by their wizard kinds.
void RegisterPressWizards();

// Texts (bilingual).
extern const char* const SMURWizPress_Group;
extern const char* const SMURWizPressMP_Group;
extern const char* const SMURWizPressMP_PlanTable;
extern const char* const SMURWizPressMP_PlanComparison;
extern const char* const SMURWizPressMP_PlanIndicators;
extern const char* const SMURWizPressMP_PriceTable;
extern const char* const SMURWizPressMP_PriceComparison;
extern const char* const SMURWizPressMP_PriceIndicators;
extern const char* const SMURWizPressMP_OptDefinition;
