#pragma once
// The television wizards: audience and ranking of stations, comparisons of waves and target
// groups, coviewing, the structure of viewers by questions, and viewing by weekdays,
// quarter-hours or both. Their statistics parameter holds one media-indicator statistic and
// gets no step of its own.
#include "reports/wizards.h"

#include <string>
#include <vector>

class TMURPar;
class TMURParClass;
class TMUZStatClass;

class TMURWizTV : public TMURWiz {
    QOR_WIZ_OBJECT(TMURWizTV)
public:
    using TMURWiz::TMURWiz;
    std::string GetGroupCaption() const override;

protected:
    // The parameters of the kinds, in order.
    void AddMediaPars(const std::vector<const TMURParClass*>& classes);
    // The statistics parameter with the one statistic, hidden in the wizard.
    TMURPar* AddMediaStatsPar(const TMUZStatClass& stat);
};

class TMURWizTV1D : public TMURWizTV {
    QOR_WIZ_OBJECT(TMURWizTV1D)
public:
    using TMURWizTV::TMURWizTV;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 21; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
};

class TMURWizTVCmpGroupsAbs : public TMURWizTV {
    QOR_WIZ_OBJECT(TMURWizTVCmpGroupsAbs)
public:
    using TMURWizTV::TMURWizTV;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 18; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    void AfterCalculate(TMURRepElemAnalysis& analysis) override;
};

class TMURWizTVStructureAbs : public TMURWizTV {
    QOR_WIZ_OBJECT(TMURWizTVStructureAbs)
public:
    using TMURWizTV::TMURWizTV;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 20; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;

protected:
    virtual void AddStatsParam() = 0;
};

class TMURWizTVAudience : public TMURWizTV1D {
    QOR_WIZ_OBJECT(TMURWizTVAudience)
public:
    using TMURWizTV1D::TMURWizTV1D;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
    void AfterCalculate(TMURRepElemAnalysis& analysis) override;
};

class TMURWizTVRanking : public TMURWizTV1D {
    QOR_WIZ_OBJECT(TMURWizTVRanking)
public:
    using TMURWizTV1D::TMURWizTV1D;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
    void AfterCalculate(TMURRepElemAnalysis& analysis) override;
};

class TMURWizTVCmpWaves : public TMURWizTV {
    QOR_WIZ_OBJECT(TMURWizTVCmpWaves)
public:
    using TMURWizTV::TMURWizTV;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 17; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizTVCmpGroupsTwo : public TMURWizTVCmpGroupsAbs {
    QOR_WIZ_OBJECT(TMURWizTVCmpGroupsTwo)
public:
    using TMURWizTVCmpGroupsAbs::TMURWizTVCmpGroupsAbs;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
    void AddGroupsParams() override;
    // The two target-group parameters merged into one, then the shared table.
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
};

class TMURWizTVCmpGroupsMany : public TMURWizTVCmpGroupsAbs {
    QOR_WIZ_OBJECT(TMURWizTVCmpGroupsMany)
public:
    using TMURWizTVCmpGroupsAbs::TMURWizTVCmpGroupsAbs;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
    void AddGroupsParams() override;
};

class TMURWizTVCoviewing : public TMURWizTV {
    QOR_WIZ_OBJECT(TMURWizTVCoviewing)
public:
    using TMURWizTV::TMURWizTV;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 16; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizTVStructureCol : public TMURWizTVStructureAbs {
    QOR_WIZ_OBJECT(TMURWizTVStructureCol)
public:
    using TMURWizTVStructureAbs::TMURWizTVStructureAbs;
    std::string GetDescription() const override;
    std::string GetNameText() const override;

protected:
    void AddStatsParam() override;
};

class TMURWizTVStructureRow : public TMURWizTVStructureAbs {
    QOR_WIZ_OBJECT(TMURWizTVStructureRow)
public:
    using TMURWizTVStructureAbs::TMURWizTVStructureAbs;
    std::string GetDescription() const override;
    std::string GetNameText() const override;

protected:
    void AddStatsParam() override;
};

class TMURWizTVDays : public TMURWizTV {
    QOR_WIZ_OBJECT(TMURWizTVDays)
public:
    using TMURWizTV::TMURWizTV;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 17; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizTVQs : public TMURWizTV {
    QOR_WIZ_OBJECT(TMURWizTVQs)
public:
    using TMURWizTV::TMURWizTV;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 19; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizTVDaysQs : public TMURWizTV {
    QOR_WIZ_OBJECT(TMURWizTVDaysQs)
public:
    using TMURWizTV::TMURWizTV;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 19; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Registers the television wizard classes by their wizard kinds.
void RegisterTVWizards();

// Texts (bilingual).
extern const char* const SMURWizTV_Group;
