#pragma once
// The radio module of a survey: the stations arranged in radio modules, the regions they are
// heard in, the names of the four listening places and the four signal sources, the radio
// indicators offered, the column of the interview day, and the module of the question tree
// under which the questions generated over the radio data columns are placed.
//
// Radio listening data lie in columns with fixed name patterns: one per station and
// indicator ("R01__SPO"), one per station and quarter-hour ("R01__050") and one per quarter-
// hour for the totals ("R00__050", "RPL__050"...). AddGeneratedQuestions turns them into
// ordinary modules and questions so that analyses can use them like any other question.
//
// The place and source names belong to the radio module of the survey that read them; a
// survey opened later starts again from empty names.
#include "datakit/media/media_base.h"
#include "datakit/media/radio_inds.h"
#include "datakit/read_helpers.h"
#include "datakit/storage/recsets.h"
#include "datakit/media/regions.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TMUVScanner;
class TMUZQuestion;

// The number of listening places and of signal sources.
inline constexpr int MUZRadioPlaceCount = 4;
inline constexpr int MUZRadioSourceCount = 4;

// The fixed identifiers of the listening places and signal sources, by index. The radio
// parameters select them by index (index + 1 as value, bit index in masks).
inline constexpr std::array<const char*, MUZRadioPlaceCount> MUZRadioPlaceIDs{"home", "work",
                                                                              "car", "other"};
inline constexpr std::array<const char*, MUZRadioSourceCount> MUZRadioSourceIDs{"rso", "web",
                                                                                "sat", "cab"};

// A response of a generated question with a single code.
struct TMUZRadioCodedResponse {
    const char* ID;
    const char* Name;
    double Code;
};

// A folder of radio stations; children are radio modules and stations.
class TMUZRadioModule : public TMUZMediaModule {
public:
    using TMUZMediaModule::TMUZMediaModule;
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // Reads the body of a "module" block (the scanner after "def module"): nested modules
    // and stations, "id" unique among the radio modules of the radio tree, "name", "nick",
    // "info". The regions are the radio's current ones (null: none read yet).
    void Read(TMUVScanner& scanner, const TQORTextPos& pos, TMUZRegionList* regions,
              TMUZRadioModule* radioRoot);
};

class TMUZRadioStation : public TMUZMediaObject {
public:
    using TMUZMediaObject::TMUZMediaObject;
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // The two characters of the identifier from the second on ("r01x" gives "01"); the
    // station's data columns are named with it.
    std::string IDSuffix() const;

    // Reads the body of a "station" block (the scanner after "def station").
    void Read(TMUVScanner& scanner, const TQORTextPos& pos, TMUZRegionList* regions,
              TMUZRadioModule* radioRoot);
};

// Stations, owned.
class TMUZRadioStationList : public TMUZDataObjectList {
public:
    // The station at the index; EQORException when the item is none.
    TMUZRadioStation* GetItem(int index) const;
};

class TMUZRadio : public TMUZMedia {
public:
    // The radio root, the catalogue and, as the hook, the question tree's root module
    // (dataRoot; null when the survey has no question tree, and then no "hook" is found).
    TMUZRadio(TMUBSurveyBase* survey, TMUZModule* dataRoot);
    ~TMUZRadio() override;

    // Reads the body of the "radio" section; the scanner stands after "def radio".
    void Read(TMUVScanner& scanner, const TQORTextPos& pos);
    // Adds the generated modules and questions under the hook module. Nothing when the
    // hook the section named does not exist (the survey then fails to open anyway).
    void AddGeneratedQuestions();

    TMUZRadioModule* RadioRoot() const;
    TMUZRadioIndList* Indicators() const;
    TMUZRegionList* RadioRegions() const;
    // The respondent column of the interview day; null unless "dayColumn" was given.
    TMUBRecsetCol* DayColumn() const { return DayColumn_.get(); }
    // Whether the last "hook" named a module the question tree lacks.
    bool HookNotFound() const { return HookNotFound_; }

    // The names (bilingual) of the places and sources by index; empty until the survey's
    // definition names them, and for an index out of range.
    const std::string& GetPlaceName(int index) const;
    const std::string& GetSourceName(int index) const;
    // The index of the place or source whose identifier equals the text ignoring case; -1
    // when none.
    static int FindPlace(const std::string& id);
    static int FindSource(const std::string& id);

private:
    void ReadEntries(TMUVScanner& scanner, const char* blockName,
                     const std::array<const char*, 4>& ids, std::array<std::string, 4>& names);

    // With no coded responses: one numeric response 0 to 15 named like the module.
    void AddQuarterModule(TMUZModule& hook, const char* id, const char* name,
                          const char* pattern,
                          const std::vector<TMUZRadioCodedResponse>& responses);
    void AddStationModule(TMUZModule& parent, const std::string& id, const std::string& name,
                          const char* pattern);
    void AddAvgModule(TMUZModule& hook, const std::string& name);
    void AddQsModule(TMUZModule& hook, const std::string& name);

    TMUZModule* DataRoot_;
    std::unique_ptr<TMUBRecsetCol> DayColumn_;
    bool HookNotFound_ = false;
    // Regions of region lists replaced by a later "regions" block; stations read before
    // still refer to them.
    TQORObjectList RetiredRegions_{true};
    std::array<std::string, MUZRadioPlaceCount> PlaceNames_;
    std::array<std::string, MUZRadioSourceCount> SourceNames_;
};
