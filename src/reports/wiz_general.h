#pragma once
// The general wizards: frequencies, comparisons of target groups or waves, cross-tabs,
// cross-tabs with means, and grid questions split into their axes. They leave their statistics
// parameter visible, so the user chooses the statistics in a step of its own.
#include "reports/wiz_media.h"

#include <string>
#include <vector>

class TMUZStatClass;

class TMURWizGen : public TMURWiz {
    QOR_WIZ_OBJECT(TMURWizGen)
public:
    using TMURWiz::TMURWiz;
    std::string GetGroupCaption() const override;

protected:
    // Appends the questions parameter (hint and qualifier bilingual, may be empty).
    TMURPar* AddQuestionsPar(const std::string& hint = {}, const std::string& qualifier = {});
    // Appends the statistics parameter with the statistics of the classes, in order; margins
    // 0 none, 1 column margins only, 2 both.
    TMURPar* AddStatsPar(const std::vector<const TMUZStatClass*>& classes, int margins);
    // Waves, target groups, questions and the statistics of the comparisons of groups and
    // waves, with both margins.
    void AddCompareParams();
};

class TMURWizGenTable1D : public TMURWizGen {
    QOR_WIZ_OBJECT(TMURWizGenTable1D)
public:
    using TMURWizGen::TMURWizGen;
    void AfterConstruction() override;
    std::string GetDescription() const override;
    int GetImageIndex() const override { return 0; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetNameText() const override;
};

class TMURWizGenCmpGroupsAbs : public TMURWizGen {
    QOR_WIZ_OBJECT(TMURWizGenCmpGroupsAbs)
public:
    using TMURWizGen::TMURWizGen;
    void AfterConstruction() override;
    int GetImageIndex() const override { return 3; }
    // The target-group parameters merged into one, then the table.
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
};

class TMURWizGenCmpGroupsTwo : public TMURWizGenCmpGroupsAbs {
    QOR_WIZ_OBJECT(TMURWizGenCmpGroupsTwo)
public:
    using TMURWizGenCmpGroupsAbs::TMURWizGenCmpGroupsAbs;
    void AddGroupsParams() override;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizGenCmpGroupsMany : public TMURWizManyGroups<TMURWizGenCmpGroupsAbs> {
    QOR_WIZ_OBJECT(TMURWizGenCmpGroupsMany)
public:
    using TMURWizManyGroups::TMURWizManyGroups;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizGenTable2D : public TMURWizGen {
    QOR_WIZ_OBJECT(TMURWizGenTable2D)
public:
    using TMURWizGen::TMURWizGen;
    void AfterConstruction() override;
    std::string GetDescription() const override;
    int GetImageIndex() const override { return 1; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetNameText() const override;
};

class TMURWizGenCrossBann : public TMURWizGen {
    QOR_WIZ_OBJECT(TMURWizGenCrossBann)
public:
    using TMURWizGen::TMURWizGen;
    void AfterConstruction() override;
    std::string GetDescription() const override;
    int GetImageIndex() const override { return 1; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetNameText() const override;
};

class TMURWizGenCmpWaves : public TMURWizGen {
    QOR_WIZ_OBJECT(TMURWizGenCmpWaves)
public:
    using TMURWizGen::TMURWizGen;
    void AfterConstruction() override;
    std::string GetDescription() const override;
    int GetImageIndex() const override { return 2; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetNameText() const override;
};

class TMURWizGenComplex : public TMURWizGen {
    QOR_WIZ_OBJECT(TMURWizGenComplex)
public:
    using TMURWizGen::TMURWizGen;
    void AfterConstruction() override;
    std::string GetDescription() const override;
    int GetImageIndex() const override { return 15; }
    // The questions in the rows; a split grid question's further axes but the last in the
    // rows after it, the last axis in the columns.
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    std::string GetNameText() const override;
};

// Texts (bilingual).
extern const char* const SMURWizGen_Group;
extern const char* const SMURWizGen_InColumns;
extern const char* const SMURWizGen_InRows;
extern const char* const SMURWizGen_CrossBannHint;
extern const char* const SMURWizGen_ComplexHint;
