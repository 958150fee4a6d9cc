#pragma once
// The survey info: the survey's identity (namespace, identifier, name, data owner), its
// presentation (icon, logo, information pages), the defaults of analyses, the statistic
// catalogue with the standard and advanced selections, and which of the analysis wizards the
// survey offers. Read from the "survey" block of a definition by the grammar definitions
// declared here.
//
// Locations named by the block (the icon, information-page files) resolve inside the
// survey's folder only. Information-page addresses are checked through a hook that the GUI
// installs (SetInfoAddrCheck); without it nothing is checked and nothing is reported.
#include "datakit/stat_kinds.h"
#include "deflang/grammar.h"
#include "deflang/grammar_values.h"
#include "deflang/messages.h"
#include "framework/kernel.h"
#include "framework/objects.h"
#include "framework/properties.h"
#include "framework/trees.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------
// Messages

QOR_MSG_CLASS(TMUBWarning_AddrNotFound, TQORMsg::Class, TQORMsgKind_Warning,
              "<PLK>Adresu internetowego nie znaleziono.<ENU>Internet address not found.");

// Texts of the plain messages of the "survey" block (kind in brackets).
// [warning] a wizard listed after a group that already made it available.
extern const char* const MUBTextWizardInGroup;
// [warning] a group listed after one of its wizards.
extern const char* const MUBTextWizardGroupOverrides;
// [warning] a statistic listed again (TMUBText_StatisticAlreadyDefined of the kit's messages).
// [warning] "stdStats" names a statistic that "advStats" already holds.
extern const char* const MUBTextStatInAdvStats;
// [warning] "advStats" names a statistic that "stdStats" already holds.
extern const char* const MUBTextStatInStdStats;
// [error] a page with more than one of "text", "addr" and "file".
extern const char* const MUBTextPageFieldsExclusive;
// [error] a page with none of "text", "addr", "file" and no sub-pages.
extern const char* const MUBTextPageEmpty;
// [error] "logoPlacement" without "logo".
extern const char* const MUBTextLogoPlacementWithoutLogo;
// [warning] two pages with the same address, name or text.
extern const char* const MUBTextValueRepeated;

// ---------------------------------------------------------------------------------------
// Wizard kinds and groups

inline constexpr int MUBWizardKindCount = 42;
inline constexpr int MUBWizardGroupCount = 4;
using TMUBWizardSet = std::bitset<MUBWizardKindCount>;

struct TMUBWizardKind {
    const char* ID;
    int Group; // index into the group table
};

struct TMUBWizardGroup {
    const char* Name;
    TMUBWizardSet Members;
};

// The 42 wizard kinds in their fixed order: general 0-6, radio 7-19, press 20-30, tv 31-41.
const std::array<TMUBWizardKind, MUBWizardKindCount>& GetWizardKinds();
// The four groups "general", "radio", "press", "tv", in this order.
const std::array<TMUBWizardGroup, MUBWizardGroupCount>& GetWizardGroups();
// The index of the wizard kind with the identifier (ignoring case); -1 when none.
int FindWizardKind(const std::string& id);

// ---------------------------------------------------------------------------------------
// Checks that reach outside the definition

// Answers whether an internet address can be reached. The GUI installs one with a short
// time-out; by default there is none, and addresses are not checked.
using TMUBAddrCheck = std::function<bool(const std::string& address)>;
void SetInfoAddrCheck(TMUBAddrCheck check);
const TMUBAddrCheck& GetInfoAddrCheck();

// The path of a location named in a survey definition: the survey's folder followed by the
// name. Empty when the name is empty, absolute, or climbs out of the folder ("..").
std::string ResolveSurveyLocation(const std::string& surveyFileName, const std::string& name);

// ---------------------------------------------------------------------------------------
// Pictures

// An image file's content as read from disk. The core keeps the bytes; the GUI decodes them.
class TMUBPicture : public TQORObject {
public:
    // Reads the file; false (and nothing kept) when it is not a readable, non-empty regular
    // file.
    bool LoadFromFile(const std::string& path);

    std::string FileName;
    std::string Data;
};

// ---------------------------------------------------------------------------------------
// Information pages

// A page of the survey information: a text, a file of the survey's folder or an internet
// address, and sub-pages. Top-level pages are children of the info's root page.
class TMUBInfoPage : public TQORTreeNode, public IQORPublished {
public:
    // A page created with a TMUBInfo as owner becomes a child candidate of the info's root
    // page, so that every page has a page (or none, for the root) as parent.
    explicit TMUBInfoPage(TQORPersistent* owner = nullptr);

    std::unique_ptr<TQORObject> CreateCopy() const override;
    const TQORPropTable& PublishedProps() const override;
    // Called by the parser after appending the page to a child list: the page joins the
    // tree of the page it was appended under.
    void ReservedHook(TQORObjectList& list) override;

    static const TQORClass& MetaClass();

    // The address, shared by Addr and FileName (IsFile tells which was given).
    std::string Addr;
    std::uint8_t IsFile = 0;
    std::string Name; // bilingual
    std::uint8_t OpenInNewWindow = 0;
    std::string Text; // bilingual, may span lines

    // Writes the address and marks it as a file name.
    void SetFileName(const std::string& name);
    TMUBInfoPage* GetPage(int index) const;
};

// ---------------------------------------------------------------------------------------
// The survey info

enum TMUBHideRowsCols : std::uint8_t { hrcOff, hrcBase, hrcValues };
extern const TQOREnumInfo MUBHideRowsColsType;

class TMUBInfo : public TQORPersistent, public IQORPublished {
public:
    // Creates the page tree with an empty root page and the statistic lists.
    explicit TMUBInfo(TQORPersistent* owner = nullptr);
    ~TMUBInfo() override;

    const TQORPropTable& PublishedProps() const override;
    static const TQORClass& MetaClass();

    // Frees the three statistic lists and makes them anew: the catalogue (owning) with one
    // kind of each of the twenty statistic classes, the two selections empty.
    void ResetStatLists();

    std::uint8_t Demo = 0;
    std::uint8_t ExcludeSysMis = 0;
    std::uint8_t FixedRecordsets = 0;
    TMUBHideRowsCols HideRowsCols = hrcOff;
    std::string Icon;
    std::string ID;
    std::string Logo;
    std::string Name;      // bilingual
    std::string Namespace;
    std::string DataOwner; // bilingual; published as "Owner"
    // Availability of each wizard kind, in the order of GetWizardKinds.
    std::array<std::uint8_t, MUBWizardKindCount> Wizards{};

    // The loaded icon; null when none was given or loading failed.
    TMUBPicture* IconPicture() const { return IconPicture_.get(); }
    void SetIconPicture(std::unique_ptr<TMUBPicture> picture) { IconPicture_ = std::move(picture); }
    // The survey picture; null unless the application loads one.
    TQORObject* Picture() const { return Picture_.get(); }
    void SetPicture(std::unique_ptr<TQORObject> picture) { Picture_ = std::move(picture); }

    TQORTree& PageTree() const { return *PageTree_; }
    TMUBInfoPage& RootPage() const;
    // The top-level pages (the root page's children).
    TQORObjectList& InfoPageList() const;

    TMUZStatList& StatList() const { return *StatList_; }
    TMUZStatList& StdStatList() const { return *StdStatList_; }
    TMUZStatList& AdvStatList() const { return *AdvStatList_; }

private:
    std::unique_ptr<TMUBPicture> IconPicture_;
    std::unique_ptr<TQORTree> PageTree_;
    std::unique_ptr<TQORObject> Picture_;
    std::unique_ptr<TMUZStatList> StatList_;
    std::unique_ptr<TMUZStatList> StdStatList_;
    std::unique_ptr<TMUZStatList> AdvStatList_;
};

// ---------------------------------------------------------------------------------------
// Grammar definitions of the "survey" block

// The "survey" block; binds to TMUBInfo, runs CheckInfo after the block.
class TMUBInfoDef : public TMUVDefComplex {
public:
    explicit TMUBInfoDef(std::string fileName);

    const std::string FileName;

    // The checks after the block: "logoPlacement" needs "logo"; repeated page addresses,
    // names and texts.
    virtual void CheckInfo(TMUVNodeComplex& node, TQORObject* object);
};

// The "infopage" block; nests; runs CheckPage after each page.
class TMUBInfoPageDef : public TMUVDefComplex {
public:
    explicit TMUBInfoPageDef(std::string fileName);

    const std::string FileName;

    virtual void CheckPage(TMUVNodeComplex& node, TQORObject* object);
};

// The "wizards" key: wizard identifiers and group names.
class TMUBWizDef : public TMUVDefSimpleEnum {
public:
    TMUBWizDef();
    void AssignValue(TQORObject& target, const TQORToken& token) override;
};

// A key whose values are statistic identifiers or family prefixes.
class TMUBStatsDef : public TMUVDefSimpleEnum {
public:
    explicit TMUBStatsDef(std::string key);

protected:
    // The catalogue kinds (in catalogue order) whose identifier or family prefix equals
    // the value ignoring case.
    static std::vector<TMUZStat*> MatchingKinds(const TMUBInfo& info, const std::string& value);
};

// "stdStats" and "advStats": fill the info's standard and advanced selections.
class TMUBInfoStatsDef : public TMUBStatsDef {
public:
    using TMUBStatsDef::TMUBStatsDef;
    void AssignValue(TQORObject& target, const TQORToken& token) override;
};

// The "icon" key: stores the name and loads the icon from the survey's folder.
class TMUBIconDef : public TMUVDefSimpleStringShort {
public:
    TMUBIconDef(std::string key, TMUVDefFlags flags, std::string fileName);
    const std::string FileName;
    void AssignValue(TQORObject& target, const TQORToken& token) override;
};
