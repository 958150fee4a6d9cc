#pragma once
// The remembered layouts of the short-list panes: which radio choice was on, and for the
// quarter-hours and waves the numbers beside the list. A layout reset for another survey
// turns the choice of everything on and forgets the rest.
#include "panes/last_layouts.h"

#include <cstdint>

class TMURParPaneMultiSelLayout : public TMURLastParDlgLayout {
public:
    explicit TMURParPaneMultiSelLayout(const std::string& surveyID);
    // The everything choice on; the selection flag is left as it was.
    void Reset(const std::string& surveyID) override;

    bool AllChecked = true;
    bool SelChecked = false;
};

// Days: the weekdays and weekend choices besides.
class TMURParDaysLastDlgLayout : public TMURParPaneMultiSelLayout {
public:
    explicit TMURParDaysLastDlgLayout(const std::string& surveyID);
    void Reset(const std::string& surveyID) override;

    bool WeekdaysChecked = false;
    bool WeekendChecked = false;
};

class TMURParRadioDaysLastDlgLayout : public TMURParDaysLastDlgLayout {
public:
    using TMURParDaysLastDlgLayout::TMURParDaysLastDlgLayout;
};

class TMURParTVDaysLastDlgLayout : public TMURParDaysLastDlgLayout {
public:
    using TMURParDaysLastDlgLayout::TMURParDaysLastDlgLayout;
};

// Quarter-hours: the start hour (2 after a reset) and the time unit's index (0).
class TMURParQsLastDlgLayout : public TMURParPaneMultiSelLayout {
public:
    explicit TMURParQsLastDlgLayout(const std::string& surveyID);
    void Reset(const std::string& surveyID) override;

    std::int32_t StartHour = 2;
    std::int32_t UnitIndex = 0;
};

class TMURParRadioQsLastDlgLayout : public TMURParQsLastDlgLayout {
public:
    using TMURParQsLastDlgLayout::TMURParQsLastDlgLayout;
};

class TMURParTVQsLastDlgLayout : public TMURParQsLastDlgLayout {
public:
    using TMURParQsLastDlgLayout::TMURParQsLastDlgLayout;
};

// Waves: the last-n choice, the count n and the window w (both 1 after a reset).
class TMURParWavesLastDlgLayout : public TMURParPaneMultiSelLayout {
public:
    explicit TMURParWavesLastDlgLayout(const std::string& surveyID);
    void Reset(const std::string& surveyID) override;

    bool LastChecked = false;
    std::int32_t LastCount = 1;
    std::int32_t Rolled = 1;
};
