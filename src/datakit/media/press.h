#pragma once
// The press module of a survey: the press titles arranged in press modules (folders), with
// their data files, codes, regions, groups and publication weekdays; the regions and group
// lists that filter titles; the distribution-data flag; the indicator catalogue; and the
// question-tree module under which the indicators' generated questions go.
//
// What the press needs of the survey that reads it (the question tree, the survey's folder,
// the strict check, column references, response lists and the respondent columns) it asks
// through a site object, so that the press can be read and tested on its own.
#include "datakit/media/media_base.h"
#include "datakit/media/press_inds.h"
#include "datakit/media/regions.h"
#include "framework/kernel.h"
#include "framework/weekdays.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TMUVScanner;

class TMUZPress;
class TMUZPressModule;
class TMUZPressTitle;

// One publication day of a title.
class TMUZPressDay : public TQORObject {
public:
    TMUZPressDay(TMUZPressTitle* title, std::uint8_t weekday) : Title(title), Weekday(weekday) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;

    TMUZPressTitle* Title;
    std::uint8_t Weekday; // 0 Monday .. 6 Sunday
};

// The days of a title in weekday order; owns them.
class TMUZPressDayList : public TQORTypedList<TMUZPressDay> {
public:
    TMUZPressDayList() : TQORTypedList<TMUZPressDay>(true) {}
    // The day at the index; EQORException when there is none.
    TMUZPressDay* GetItem(int index) const;
    // The day with the weekday number; null when the title does not appear on it.
    TMUZPressDay* FindDay(int weekday) const;
};

class TMUZPress : public TMUZMedia {
public:
    // Creates the press root and the catalogue; the press takes over the site. Without a
    // site the press asks the survey's own factories and has no question tree nor folder.
    TMUZPress(TMUBSurveyBase* survey, std::unique_ptr<TMUZPressSite> site);
    ~TMUZPress() override;

    // Reads the body of the "press" section (the scanner after "def press").
    void Read(TMUVScanner& scanner, const TQORTextPos& pos);
    // Collects the shared columns of the indicators, in catalogue order.
    void CheckIndicatorColumns(TMUVScanner& scanner);
    // Lets every indicator add its generated questions under the hook module.
    void InitIndicatorQuestions();

    TMUZPressModule& PressRoot() const;
    TMUZPressIndList& PressIndList() const;
    // The region list (null until a "regions" block is read) and the group lists.
    TMUZRegionList* PressRegions() const;
    TMUZPressSite& Site() const { return *Site_; }

    std::uint8_t DistributionData = 0;
    // Set when "hook" named no module; no questions are generated then.
    bool HookNotFound = false;

private:
    std::unique_ptr<TMUZPressSite> Site_;
    // Region lists replaced by a later "regions" block. Titles read before it still refer
    // to their regions, so they live as long as the press.
    TQORObjectList RetiredRegions_;
};

// A folder of press titles; its children are press modules and titles.
class TMUZPressModule : public TMUZMediaModule {
public:
    using TMUZMediaModule::TMUZMediaModule;
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // Reads the body of a "module" block (the scanner after "def module").
    // The press's current group lists and regions serve for the titles' look-ups.
    void Read(TMUVScanner& scanner, const TQORTextPos& pos, TMUZPress& press);
};

class TMUZPressTitle : public TMUZMediaObject {
public:
    using TMUZMediaObject::TMUZMediaObject;
    ~TMUZPressTitle() override;
    // Texts, file, code and days; no groups, regions nor day list.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // Reads the body of a "title" block (the scanner after "def title").
    // The press's current group lists and regions serve for the titles' look-ups.
    void Read(TMUVScanner& scanner, const TQORTextPos& pos, TMUZPress& press);

    // The day list, built on the first call from the day set.
    TMUZPressDayList& GetDays();

    TMUZGroupList* TitleGroups() const;
    TMUZRegionList* TitleRegions() const;

    double Code = 0;
    TQORDaySet Days = 0;

private:
    std::unique_ptr<TMUZPressDayList> DayList_;
};

// Reads the body of the press section's "indicators" block (the scanner after
// "def indicators") into the press's catalogue.
void ReadPressIndicators(TMUZPress& press, TMUVScanner& scanner, const TQORTextPos& pos);
