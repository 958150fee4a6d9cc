/*
 * Declares the radio wizards as thin combinations of reusable bases. TMURWizRadio supplies the
 * radio caption and parameter classes, a TMURWizBcShape layer adds the table shape, and a sorting
 * or group-entry layer goes on top where needed. The classes themselves add texts, an image index
 * and, for the structure tables, the choice of statistic. They declare no data members, so the
 * state of a run lives in the bases. Where two wizards share a shape, an intermediate class holds
 * it together with the image, and the leaves differ in sorting, group entry or statistic.
 */
#pragma once
// The radio wizards: audience and ranking of stations, comparisons of waves and target groups,
// colistening, the structure of listeners by questions, listening by weekdays, quarter-hours,
// places and signal sources, and the radio media plan. Their statistics parameter holds one
// media-indicator statistic and gets no step of its own.
#include "reports/wiz_media.h"

#include <string>

class TMURWizRadio : public TMURWizBroadcast {
    // Each class with this macro has a matching QOR_WIZ_OBJECT_IMPL or QOR_WIZ_ABSTRACT_IMPL in
    // wiz_radio.cpp; a new class needs both halves.
    QOR_WIZ_OBJECT(TMURWizRadio)
public:
    using TMURWizBroadcast::TMURWizBroadcast;
    std::string GetGroupCaption() const override;
    const TMURWizBcKinds& Kinds() const override;
};

// Leaves the order of stations open: the audience and ranking wizards each put their own
// TMURWizSorted layer over this class.
class TMURWizRadio1D : public TMURWizBcShape<TMURWizRadio, MURWizBc1D> {
    QOR_WIZ_OBJECT(TMURWizRadio1D)
public:
    using TMURWizBcShape::TMURWizBcShape;
    int GetImageIndex() const override { return 22; }
};

// Sorting sits beneath the group-entry layers, so both comparison wizards inherit the alphabetical
// order and neither has to set it.
class TMURWizRadioCmpGroupsAbs
    : public TMURWizSorted<TMURWizBcShape<TMURWizRadio, MURWizBcCmpGroups>, TMURWizSort::Alphabetical> {
    QOR_WIZ_OBJECT(TMURWizRadioCmpGroupsAbs)
public:
    using TMURWizSorted::TMURWizSorted;
    int GetImageIndex() const override { return 25; }
};

class TMURWizRadioStructureAbs : public TMURWizBcShape<TMURWizRadio, MURWizBcStructure> {
    QOR_WIZ_OBJECT(TMURWizRadioStructureAbs)
public:
    using TMURWizBcShape::TMURWizBcShape;
    int GetImageIndex() const override { return 27; }

protected:
    // Declared pure again so that the class stays abstract whatever its base provides. Each leaf
    // has to choose its statistic, which decides what the percentages are relative to.
    void AddStatsParam() override = 0;
};

class TMURWizRadioAudience : public TMURWizSorted<TMURWizRadio1D, TMURWizSort::Alphabetical> {
    QOR_WIZ_OBJECT(TMURWizRadioAudience)
public:
    using TMURWizSorted::TMURWizSorted;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizRadioRanking : public TMURWizSorted<TMURWizRadio1D, TMURWizSort::Ranking> {
    QOR_WIZ_OBJECT(TMURWizRadioRanking)
public:
    using TMURWizSorted::TMURWizSorted;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizRadioCmpWaves : public TMURWizBcShape<TMURWizRadio, MURWizBcCmpWaves> {
    QOR_WIZ_OBJECT(TMURWizRadioCmpWaves)
public:
    using TMURWizBcShape::TMURWizBcShape;
    // The weekday wizard answers 24 as well, and 27 serves the structure, place and signal source
    // wizards, so an image index does not identify a wizard.
    int GetImageIndex() const override { return 24; }
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// The two target-group parameters merged into one, then the shared table.
class TMURWizRadioCmpGroupsTwo : public TMURWizTwoGroups<TMURWizRadioCmpGroupsAbs> {
    QOR_WIZ_OBJECT(TMURWizRadioCmpGroupsTwo)
public:
    using TMURWizTwoGroups::TMURWizTwoGroups;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Shares everything below the group-entry layer with TMURWizRadioCmpGroupsTwo, so a change to the
// table itself belongs in their common base.
class TMURWizRadioCmpGroupsMany : public TMURWizManyGroups<TMURWizRadioCmpGroupsAbs> {
    QOR_WIZ_OBJECT(TMURWizRadioCmpGroupsMany)
public:
    using TMURWizManyGroups::TMURWizManyGroups;
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizRadioColistening : public TMURWizBcShape<TMURWizRadio, MURWizBcPairs> {
    QOR_WIZ_OBJECT(TMURWizRadioColistening)
public:
    using TMURWizBcShape::TMURWizBcShape;
    int GetImageIndex() const override { return 23; }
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
    // Takes the column statistic: stations are in the columns, so the percentages relate to the
    // listeners of a station.
    void AddStatsParam() override;
};

class TMURWizRadioStructureRow : public TMURWizRadioStructureAbs {
    QOR_WIZ_OBJECT(TMURWizRadioStructureRow)
public:
    using TMURWizRadioStructureAbs::TMURWizRadioStructureAbs;
    std::string GetDescription() const override;
    std::string GetNameText() const override;

protected:
    // Takes the row statistic: questions are in the rows, so the percentages relate to those who
    // gave an answer.
    void AddStatsParam() override;
};

class TMURWizRadioDays : public TMURWizBcShape<TMURWizRadio, MURWizBcDaysRow> {
    QOR_WIZ_OBJECT(TMURWizRadioDays)
public:
    using TMURWizBcShape::TMURWizBcShape;
    int GetImageIndex() const override { return 24; }
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizRadioQs : public TMURWizBcShape<TMURWizRadio, MURWizBcQsRow> {
    QOR_WIZ_OBJECT(TMURWizRadioQs)
public:
    using TMURWizBcShape::TMURWizBcShape;
    int GetImageIndex() const override { return 26; }
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizRadioPlaces : public TMURWizBcShape<TMURWizRadio, MURWizBcPlaces> {
    QOR_WIZ_OBJECT(TMURWizRadioPlaces)
public:
    using TMURWizBcShape::TMURWizBcShape;
    int GetImageIndex() const override { return 27; }
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

class TMURWizRadioSources : public TMURWizBcShape<TMURWizRadio, MURWizBcSources> {
    QOR_WIZ_OBJECT(TMURWizRadioSources)
public:
    using TMURWizBcShape::TMURWizBcShape;
    int GetImageIndex() const override { return 27; }
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Does not override GetGroupCaption, so it falls in the same group as the other radio wizards,
// whereas the press plan wizards have a caption of their own.
class TMURWizRadioMediaPlan : public TMURWizBcShape<TMURWizRadio, MURWizBcMediaPlan> {
    QOR_WIZ_OBJECT(TMURWizRadioMediaPlan)
public:
    using TMURWizBcShape::TMURWizBcShape;
    int GetImageIndex() const override { return 6; }
    std::string GetDescription() const override;
    std::string GetNameText() const override;
};

// Registers the radio wizard classes by their wizard kinds.
void RegisterRadioWizards();

// Texts (bilingual).
extern const char* const SMURWizRadio_Group;
