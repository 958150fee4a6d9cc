#pragma once
// The radio wizards: audience and ranking of stations, comparisons of waves and target groups,
// colistening, the structure of listeners by questions, listening by weekdays, quarter-hours,
// places and signal sources, and the radio media plan. Their statistics parameter holds one
// media-indicator statistic and gets no step of its own.
#include "reports/wizards.h"

#include <string>
#include <vector>

class TMURPar;
class TMURParClass;
class TMUZStatClass;

class TMURWizRadio : public TMURWiz {
    QOR_WIZ_OBJECT(TMURWizRadio)
public:
    using TMURWiz::TMURWiz;
    std::string GetGroupCaption() const override;

protected:
    // The parameters of the kinds, in order.
    void AddMediaPars(const std::vector<const TMURParClass*>& classes);
    // The statistics parameter with the one statistic, hidden in the wizard.
    TMURPar* AddMediaStatsPar(const TMUZStatClass& stat);
};

class TMURWizRadio1D : public TMURWizRadio {
    QOR_WIZ_OBJECT(TMURWizRadio1D)
public:
    using TMURWizRadio::TMURWizRadio;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 22; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
};

class TMURWizRadioCmpGroupsAbs : public TMURWizRadio {
    QOR_WIZ_OBJECT(TMURWizRadioCmpGroupsAbs)
public:
    using TMURWizRadio::TMURWizRadio;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 25; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    void AfterCalculate(TMURRepElemAnalysis& analysis) override;
};

class TMURWizRadioStructureAbs : public TMURWizRadio {
    QOR_WIZ_OBJECT(TMURWizRadioStructureAbs)
public:
    using TMURWizRadio::TMURWizRadio;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 27; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;

protected:
    virtual void AddStatsParam() = 0;
};

class TMURWizRadioAudience : public TMURWizRadio1D {
    QOR_WIZ_OBJECT(TMURWizRadioAudience)
public:
    using TMURWizRadio1D::TMURWizRadio1D;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
    void AfterCalculate(TMURRepElemAnalysis& analysis) override;
};

class TMURWizRadioRanking : public TMURWizRadio1D {
    QOR_WIZ_OBJECT(TMURWizRadioRanking)
public:
    using TMURWizRadio1D::TMURWizRadio1D;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
    void AfterCalculate(TMURRepElemAnalysis& analysis) override;
};

class TMURWizRadioCmpWaves : public TMURWizRadio {
    QOR_WIZ_OBJECT(TMURWizRadioCmpWaves)
public:
    using TMURWizRadio::TMURWizRadio;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 24; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizRadioCmpGroupsTwo : public TMURWizRadioCmpGroupsAbs {
    QOR_WIZ_OBJECT(TMURWizRadioCmpGroupsTwo)
public:
    using TMURWizRadioCmpGroupsAbs::TMURWizRadioCmpGroupsAbs;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
    void AddGroupsParams() override;
    // The two target-group parameters merged into one, then the shared table.
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
};

class TMURWizRadioCmpGroupsMany : public TMURWizRadioCmpGroupsAbs {
    QOR_WIZ_OBJECT(TMURWizRadioCmpGroupsMany)
public:
    using TMURWizRadioCmpGroupsAbs::TMURWizRadioCmpGroupsAbs;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
    void AddGroupsParams() override;
};

class TMURWizRadioColistening : public TMURWizRadio {
    QOR_WIZ_OBJECT(TMURWizRadioColistening)
public:
    using TMURWizRadio::TMURWizRadio;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 23; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizRadioStructureCol : public TMURWizRadioStructureAbs {
    QOR_WIZ_OBJECT(TMURWizRadioStructureCol)
public:
    using TMURWizRadioStructureAbs::TMURWizRadioStructureAbs;
    std::string GetDescription() const override;
    std::string GetNameText() const override;

protected:
    void AddStatsParam() override;
};

class TMURWizRadioStructureRow : public TMURWizRadioStructureAbs {
    QOR_WIZ_OBJECT(TMURWizRadioStructureRow)
public:
    using TMURWizRadioStructureAbs::TMURWizRadioStructureAbs;
    std::string GetDescription() const override;
    std::string GetNameText() const override;

protected:
    void AddStatsParam() override;
};

class TMURWizRadioDays : public TMURWizRadio {
    QOR_WIZ_OBJECT(TMURWizRadioDays)
public:
    using TMURWizRadio::TMURWizRadio;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 24; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizRadioQs : public TMURWizRadio {
    QOR_WIZ_OBJECT(TMURWizRadioQs)
public:
    using TMURWizRadio::TMURWizRadio;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 26; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizRadioPlaces : public TMURWizRadio {
    QOR_WIZ_OBJECT(TMURWizRadioPlaces)
public:
    using TMURWizRadio::TMURWizRadio;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 27; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizRadioSources : public TMURWizRadio {
    QOR_WIZ_OBJECT(TMURWizRadioSources)
public:
    using TMURWizRadio::TMURWizRadio;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 27; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizRadioMediaPlan : public TMURWizRadio {
    QOR_WIZ_OBJECT(TMURWizRadioMediaPlan)
public:
    using TMURWizRadio::TMURWizRadio;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 6; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Registers the radio wizard classes by their wizard kinds.
void RegisterRadioWizards();

// Texts (bilingual).
extern const char* const SMURWizRadio_Group;
