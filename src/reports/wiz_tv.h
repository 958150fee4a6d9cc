/*
 * Declares the television wizards as thin classes whose behaviour is mostly chosen by their base
 * templates. TMURWizBcShape fixes the table shape on top of TMURWizTV, TMURWizSorted adds a sort
 * order, and the two group templates bring in the target groups. The abstract classes in the
 * middle hold what a pair of wizards shares, such as the image number. Constructors are inherited
 * at each level, so a class here adds texts, an image or a statistic but no state.
 */
#pragma once
// The television wizards: audience and ranking of stations, comparisons of waves and target
// groups, coviewing, the structure of viewers by questions, and viewing by weekdays,
// quarter-hours or both. Their statistics parameter holds one media-indicator statistic and
// gets no step of its own.
#include "reports/wiz_media.h"

#include <string>

// Root of the family. It fixes the parameter classes and the caption, and leaves the shape of the
// table to the classes below it.
class TMURWizTV : public TMURWizBroadcast {
    QOR_WIZ_OBJECT(TMURWizTV)
public:
    using TMURWizBroadcast::TMURWizBroadcast;
    std::string GetGroupCaption() const override;
    const TMURWizBcKinds& Kinds() const override;
};

// The one-dimensional shape under both the audience and the ranking wizard, which differ in sort
// order and texts.
class TMURWizTV1D : public TMURWizBcShape<TMURWizTV, MURWizBc1D> {
    QOR_WIZ_OBJECT(TMURWizTV1D)
public:
    using TMURWizBcShape::TMURWizBcShape;
    int GetImageIndex() const override { return 21; }
};

// Sorting wraps the shape here, below the group templates, so both group comparisons get the
// alphabetical order without asking for it.
class TMURWizTVCmpGroupsAbs
    : public TMURWizSorted<TMURWizBcShape<TMURWizTV, MURWizBcCmpGroups>, TMURWizSort::Alphabetical> {
    QOR_WIZ_OBJECT(TMURWizTVCmpGroupsAbs)
public:
    using TMURWizSorted::TMURWizSorted;
    int GetImageIndex() const override { return 18; }
};

// Shares shape and image between the two structure wizards and leaves them the choice of percent
// base.
class TMURWizTVStructureAbs : public TMURWizBcShape<TMURWizTV, MURWizBcStructure> {
    QOR_WIZ_OBJECT(TMURWizTVStructureAbs)
public:
    using TMURWizBcShape::TMURWizBcShape;
    int GetImageIndex() const override { return 20; }

protected:
    // Made pure again, so a derived class that does not name its statistic stays abstract and
    // cannot be created by mistake.
    void AddStatsParam() override = 0;
};

// Same table as TMURWizTVRanking; the sort argument is what sets it apart.
class TMURWizTVAudience : public TMURWizSorted<TMURWizTV1D, TMURWizSort::Alphabetical> {
    QOR_WIZ_OBJECT(TMURWizTVAudience)
public:
    using TMURWizSorted::TMURWizSorted;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Sorted by the first data column, descending, so the station with the highest value comes first.
class TMURWizTVRanking : public TMURWizSorted<TMURWizTV1D, TMURWizSort::Ranking> {
    QOR_WIZ_OBJECT(TMURWizTVRanking)
public:
    using TMURWizSorted::TMURWizSorted;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Has no sort wrapper, unlike the group comparisons.
class TMURWizTVCmpWaves : public TMURWizBcShape<TMURWizTV, MURWizBcCmpWaves> {
    QOR_WIZ_OBJECT(TMURWizTVCmpWaves)
public:
    using TMURWizBcShape::TMURWizBcShape;
    int GetImageIndex() const override { return 17; }
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// The two target-group parameters merged into one, then the shared table.
class TMURWizTVCmpGroupsTwo : public TMURWizTwoGroups<TMURWizTVCmpGroupsAbs> {
    QOR_WIZ_OBJECT(TMURWizTVCmpGroupsTwo)
public:
    using TMURWizTwoGroups::TMURWizTwoGroups;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Same table as TMURWizTVCmpGroupsTwo, with the groups coming from TMURWizManyGroups.
class TMURWizTVCmpGroupsMany : public TMURWizManyGroups<TMURWizTVCmpGroupsAbs> {
    QOR_WIZ_OBJECT(TMURWizTVCmpGroupsMany)
public:
    using TMURWizManyGroups::TMURWizManyGroups;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Derives from the shape directly, as it shares neither shape nor image with another wizard here.
class TMURWizTVCoviewing : public TMURWizBcShape<TMURWizTV, MURWizBcPairs> {
    QOR_WIZ_OBJECT(TMURWizTVCoviewing)
public:
    using TMURWizBcShape::TMURWizBcShape;
    int GetImageIndex() const override { return 16; }
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Percents to the viewers of a station; the choice is made in AddStatsParam.
class TMURWizTVStructureCol : public TMURWizTVStructureAbs {
    QOR_WIZ_OBJECT(TMURWizTVStructureCol)
public:
    using TMURWizTVStructureAbs::TMURWizTVStructureAbs;
    std::string GetDescription() const override;
    std::string GetNameText() const override;

protected:
    void AddStatsParam() override;
};

// Percents to the answers of a question; otherwise like TMURWizTVStructureCol.
class TMURWizTVStructureRow : public TMURWizTVStructureAbs {
    QOR_WIZ_OBJECT(TMURWizTVStructureRow)
public:
    using TMURWizTVStructureAbs::TMURWizTVStructureAbs;
    std::string GetDescription() const override;
    std::string GetNameText() const override;

protected:
    void AddStatsParam() override;
};

class TMURWizTVDays : public TMURWizBcShape<TMURWizTV, MURWizBcDaysLayer> {
    QOR_WIZ_OBJECT(TMURWizTVDays)
public:
    using TMURWizBcShape::TMURWizBcShape;
    // The same image as TMURWizTVCmpWaves, so a change of picture 17 shows in both.
    int GetImageIndex() const override { return 17; }
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizTVQs : public TMURWizBcShape<TMURWizTV, MURWizBcQsLayer> {
    QOR_WIZ_OBJECT(TMURWizTVQs)
public:
    using TMURWizBcShape::TMURWizBcShape;
    int GetImageIndex() const override { return 19; }
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizTVDaysQs : public TMURWizBcShape<TMURWizTV, MURWizBcDaysQs> {
    QOR_WIZ_OBJECT(TMURWizTVDaysQs)
public:
    using TMURWizBcShape::TMURWizBcShape;
    // The same image as TMURWizTVQs.
    int GetImageIndex() const override { return 19; }
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Registers the television wizard classes by their wizard kinds.
void RegisterTVWizards();

// Texts (bilingual).
extern const char* const SMURWizTV_Group;
