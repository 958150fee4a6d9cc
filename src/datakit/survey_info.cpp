/*
 * Holds the contents of a definition's "survey" block and the grammar that reads it. The block
 * definition binds its keys to a survey info and its page tree; wizard lists, statistic lists and
 * the icon have key definitions that write into the info themselves. Once a block is parsed, its
 * AfterParse callback checks rules that span several keys, so these checks see the finished object
 * and report through the scanner. Names of local files are resolved against the folder of the
 * survey file. The standard and advanced statistic lists refer to kinds held by the info's
 * catalogue, so the catalogue must outlive both.
 */
#include "datakit/survey_info.h"

#include "datakit/datakit_messages.h"
#include "framework/delphi.h"
#include "framework/lang.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

// Used when a single wizard is named after its flag was already set. The next text is for the
// reverse order, a group named after one of its members.
const char* const MUBTextWizardInGroup =
    "<PLK>Kreator już zdefiniowany za pomocą grupy kreatorów.<ENU>Wizard already defined "
    "through a wizard group definition.";
const char* const MUBTextWizardGroupOverrides =
    "<PLK>Grupa kreatorów przesłania definicje poszczególnych kreatorów.<ENU>Wizard group "
    "overrides single wizard definitions.";
const char* const MUBTextStatInAdvStats =
    "<PLK>Statystyka już zdefiniowana w advStats.<ENU>Statistic already defined in advStats.";
const char* const MUBTextStatInStdStats =
    "<PLK>Statystyka już zdefiniowana w stdStats.<ENU>Statistic already defined in stdStats.";
const char* const MUBTextPageFieldsExclusive =
    "<PLK>Pola \"text\" oraz adresowe (\"addr\" i \"file\") nie mogą być zdefiniowane "
    "jednocześnie.<ENU>Text (\"text\") and address (\"addr\" and \"file\") cannot be defined "
    "simultaneously.";
const char* const MUBTextPageEmpty =
    "<PLK>Dla strony muszą być zdefiniowane pod-strony lub jedno z pól: \"text\", \"addr\" lub "
    "\"file\".<ENU>Sub-pages must be defined for pages, or one of the fields: \"text\", "
    "\"addr\", or \"file\".";
const char* const MUBTextLogoPlacementWithoutLogo =
    "<PLK>logoPlacement dozwolone jest tylko przy definicji logo.<ENU>logoPlacement is allowed "
    "only with a logo definition.";
const char* const MUBTextValueRepeated =
    "<PLK>Powtórzona wartość pola.<ENU>Value repeated for field.";

// The names are the prefix "hrc" plus the values that the "hideRowsCols" key accepts ("base" goes
// with hrcBase), so a value added here needs its counterpart in TMUBInfoDef.
const TQOREnumInfo MUBHideRowsColsType{"TMUBHideRowsCols", {"hrcOff", "hrcBase", "hrcValues"}};

namespace {

// The single slot behind SetInfoAddrCheck and GetInfoAddrCheck. Being local to the function, it is
// constructed on first use and so does not depend on the initialization order of other globals.
TMUBAddrCheck& AddrCheck()
{
    static TMUBAddrCheck check;
    return check;
}

// The start of the statement of the key in the block node; the block's own start when the
// block has no such statement.
TQORTextPos StatementPos(const TMUVNode& block, const std::string& key)
{
    // A statement without a key token falls through to the block's start as well, and a block
    // without tokens gives a default position, so callers get a usable value in each case.
    if (const TMUVNode* child = block.FindChild(key, 0))
        if (child->KeyToken)
            return child->KeyToken->StartPos();
    if (const auto* complex = dynamic_cast<const TMUVNodeComplex*>(&block))
        if (complex->DefToken)
            return complex->DefToken->StartPos();
    return block.KeyToken ? block.KeyToken->StartPos() : TQORTextPos{};
}

// Position for messages about the block as a whole rather than one of its keys.
TQORTextPos BlockStart(const TMUVNodeComplex& node)
{
    if (node.DefToken)
        return node.DefToken->StartPos();
    return node.KeyToken ? node.KeyToken->StartPos() : TQORTextPos{};
}

// The texts of a value in each of the languages, or the value itself without languages.
std::vector<std::string> PerLanguage(const std::string& value, const TQORLangManager* languages)
{
    std::vector<std::string> result;
    // A manager without languages counts as no manager. The result therefore has at least one
    // entry, and the checks that loop over it run at least once.
    if (languages && !languages->Languages().empty()) {
        for (const std::string& code : languages->Languages())
            result.push_back(languages->TranslateTo(value, code));
    } else {
        result.push_back(value);
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Wizard kinds and groups

const std::array<TMUBWizardKind, MUBWizardKindCount>& GetWizardKinds()
{
    // A row's position is the wizard's number: it indexes TMUBInfo::Wizards and the Members bits
    // of the groups, so moving a row renumbers wizards. The second value is the position of the
    // group in GetWizardGroups, for example 3 for "tv". The rows must agree in number with
    // MUBWizardKindCount.
    static const std::array<TMUBWizardKind, MUBWizardKindCount> kinds{{
        {"table1d", 0},          {"cmpGroups2", 0},       {"cmpGroups", 0},
        {"table2d", 0},          {"cmpWaves", 0},         {"genComplex", 0},
        {"genCrossBann", 0},     {"radioAudience", 1},    {"radioRanking", 1},
        {"radioCmpWaves", 1},    {"radioCmpGroups2", 1},  {"radioCmpGroups", 1},
        {"radioColistening", 1}, {"radioStructure", 1},   {"radioStructureRow", 1},
        {"radioDays", 1},        {"radioQs", 1},          {"radioPlaces", 1},
        {"radioSources", 1},     {"radioMediaPlan", 1},   {"pressReadership", 2},
        {"pressRanking", 2},     {"pressCmpGroups2", 2},  {"pressCmpGroups", 2},
        {"pressCmpWaves", 2},    {"pressCoreadership", 2}, {"pressStructure", 2},
        {"pressStructureRow", 2}, {"pressPrices", 2},     {"pressMediaPlan", 2},
        {"pressMediaPlanOpt", 2}, {"tvAudience", 3},      {"tvRanking", 3},
        {"tvCmpWaves", 3},       {"tvCmpGroups2", 3},     {"tvCmpGroups", 3},
        {"tvCoviewing", 3},      {"tvStructureCol", 3},   {"tvStructureRow", 3},
        {"tvDays", 3},           {"tvQs", 3},             {"tvDaysQs", 3},
    }};
    return kinds;
}

// Derives membership from the wizard table, so a wizard's group is stated in one place. The order
// of the four names must match the Group numbers there.
const std::array<TMUBWizardGroup, MUBWizardGroupCount>& GetWizardGroups()
{
    static const std::array<TMUBWizardGroup, MUBWizardGroupCount> groups = [] {
        std::array<TMUBWizardGroup, MUBWizardGroupCount> g{{{"general", {}},
                                                            {"radio", {}},
                                                            {"press", {}},
                                                            {"tv", {}}}};
        const auto& kinds = GetWizardKinds();
        // For example, "radioAudience" stands at position 7 with Group 1, so bit 7 is set in the
        // members of "radio".
        for (int i = 0; i < MUBWizardKindCount; ++i)
            g[static_cast<size_t>(kinds[static_cast<size_t>(i)].Group)].Members.set(
                static_cast<size_t>(i));
        return g;
    }();
    return groups;
}

// Compares without regard to case and answers -1 for an unknown name. Group names such as "radio"
// also give -1, which is how TMUBWizDef::AssignValue knows to look among the groups.
int FindWizardKind(const std::string& id)
{
    const auto& kinds = GetWizardKinds();
    for (int i = 0; i < MUBWizardKindCount; ++i)
        if (SameText(kinds[static_cast<size_t>(i)].ID, id))
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------
// Checks that reach outside the definition

void SetInfoAddrCheck(TMUBAddrCheck check) { AddrCheck() = std::move(check); }

// Answers a reference to the shared slot, so a check installed later is seen through it. It is
// empty until one is installed; test it before calling.
const TMUBAddrCheck& GetInfoAddrCheck() { return AddrCheck(); }

// Turns a name from the definition into a path below the survey file's folder, or an empty string
// when the name is refused. With "/data/demo.qsv", the name "img\logo.png" leads to logo.png in
// /data/img. Whether the file exists is left to the caller.
std::string ResolveSurveyLocation(const std::string& surveyFileName, const std::string& name)
{
    std::string relative = name;
    // Definitions written on other systems may separate folders with backslashes.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // An empty name would otherwise resolve to the folder itself, which passes an existence check.
    if (relative.empty())
        return {};
    const fs::path rel(relative);
    // Joining paths drops the left side when the right one is absolute, so a rooted name would
    // ignore the survey's folder.
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
        return {};
    // Compares whole path components: "a..b" is accepted, while "img/../x.png" is refused although
    // it would end up inside the folder.
    for (const fs::path& part : rel)
        if (part == "..")
            return {};
    return (fs::path(surveyFileName).parent_path() / rel).string();
}

// ---------------------------------------------------------------------------------------
// TMUBPicture

bool TMUBPicture::LoadFromFile(const std::string& path)
{
    // With an error code, a failing file system query makes the load answer false instead of
    // throwing.
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The parentheses around the first iterator keep this line from being read as a function
    // declaration.
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || data.empty())
        return false;
    // The members change only after a complete, non-empty read, so a failed load leaves the
    // previous name and data in place.
    FileName = path;
    Data = std::move(data);
    return true;
}

// ---------------------------------------------------------------------------------------
// TMUBInfoPage

namespace {
// A page created for a survey info gets the info's root page as its owner, which places top-level
// pages in the tree. Other owners, such as a parent page, pass unchanged, and so does an info
// whose tree has no root yet.
TQORPersistent* PageOwner(TQORPersistent* owner)
{
    if (auto* info = dynamic_cast<TMUBInfo*>(owner))
        if (info->PageTree().Root())
            return &info->RootPage();
    return owner;
}
} // namespace

TMUBInfoPage::TMUBInfoPage(TQORPersistent* owner) : TQORTreeNode(PageOwner(owner)) {}

// The copy starts without an owner. Addr and IsFile are copied as a pair, because going through
// SetFileName would turn a web address into a file.
std::unique_ptr<TQORObject> TMUBInfoPage::CreateCopy() const
{
    auto copy = std::make_unique<TMUBInfoPage>();
    copy->Addr = Addr;
    copy->IsFile = IsFile;
    copy->Name = Name;
    copy->OpenInNewWindow = OpenInNewWindow;
    copy->Text = Text;
    copy->CopyChildrenFrom(*this);
    return copy;
}

// A file name and an address share the field Addr; IsFile tells which of the two it holds.
void TMUBInfoPage::SetFileName(const std::string& name)
{
    Addr = name;
    IsFile = 1;
}

// Null when the child at the index is not an info page.
TMUBInfoPage* TMUBInfoPage::GetPage(int index) const
{
    return dynamic_cast<TMUBInfoPage*>(Children().GetNode(index));
}

// Takes over the tree of the parent; a node without a parent keeps the tree it has.
void TMUBInfoPage::ReservedHook(TQORObjectList& list)
{
    (void)list;
    if (TQORTreeNode* parent = Parent())
        SetTree(parent->Tree());
}

const TQORPropTable& TMUBInfoPage::PublishedProps() const
{
    static const TQORPropTable table("TMUBInfoPage", nullptr, [] {
        // Reads the same field as "Addr" but writes through SetFileName, so that assigning this
        // property also sets IsFile. The "file" key of a page relies on this.
        TQORPropInfo fileName = TextProp("FileName", &TMUBInfoPage::Addr);
        fileName.SetText = [](TQORObject& o, const std::string& v) {
            static_cast<TMUBInfoPage&>(o).SetFileName(v);
        };
        TQORPropInfo pages;
        pages.Name = "InfoPageList";
        pages.Kind = TQORPropKind::ObjectList;
        pages.GetList = [](TQORObject& o) -> TQORObjectList* {
            return &static_cast<TMUBInfoPage&>(o).Children();
        };
        return std::vector<TQORPropInfo>{TextProp("Addr", &TMUBInfoPage::Addr),
                                         fileName,
                                         pages,
                                         TextProp("Name", &TMUBInfoPage::Name),
                                         OrdinalProp("OpenInNewWindow", &TMUBInfoPage::OpenInNewWindow),
                                         TextProp("Text", &TMUBInfoPage::Text)};
    }());
    return table;
}

// Pages made through this factory pass their owner to the constructor, so PageOwner applies to
// them too.
const TQORClass& TMUBInfoPage::MetaClass()
{
    static const TQORClass cls("TMUBInfoPage", nullptr, [](TQORPersistent* owner) {
        return std::unique_ptr<TQORPersistent>(std::make_unique<TMUBInfoPage>(owner));
    });
    return cls;
}

// ---------------------------------------------------------------------------------------
// TMUBInfo

TMUBInfo::TMUBInfo(TQORPersistent* owner)
    : TQORPersistent(owner), PageTree_(std::make_unique<TQORTree>(this))
{
    // The root has to exist before pages are created for this info: PageOwner looks for it, and
    // RootPage dereferences it without a test.
    PageTree_->SetRoot(std::make_unique<TMUBInfoPage>());
    ResetStatLists();
}

TMUBInfo::~TMUBInfo()
{
    // The standard and advanced lists refer to kinds of StatList, so they are released before it.
    // Keep this order.
    IconPicture_.reset();
    PageTree_.reset();
    Picture_.reset();
    AdvStatList_.reset();
    StdStatList_.reset();
    StatList_.reset();
}

// Rebuilds the catalogue and empties both selections. Pointers to kinds taken from the previous
// catalogue must not be used after this call.
void TMUBInfo::ResetStatLists()
{
    // The lists that refer to the old kinds go first, before the assignment below replaces the
    // catalogue.
    AdvStatList_.reset();
    StdStatList_.reset();
    StatList_ = std::make_unique<TMUZStatList>(true);
    StdStatList_ = std::make_unique<TMUZStatList>(false);
    AdvStatList_ = std::make_unique<TMUZStatList>(false);
    // One kind per known statistic class, in the order of the classes; MatchingKinds answers in
    // that order as well.
    for (const TMUZStatClass* cls : GetStatKindClasses())
        StatList_->AddNew(cls->CreateStat());
}

TMUBInfoPage& TMUBInfo::RootPage() const { return static_cast<TMUBInfoPage&>(*PageTree_->Root()); }

// The top-level pages are the children of the root; the root itself is not in the list.
TQORObjectList& TMUBInfo::InfoPageList() const { return RootPage().Children(); }

const TQORPropTable& TMUBInfo::PublishedProps() const
{
    // Wizards, statistic lists and the icon picture are not published, because their key
    // definitions write them directly. The "Owner" property is kept in DataOwner.
    static const TQORPropTable table("TMUBInfo", nullptr, [] {
        TQORPropInfo pages;
        pages.Name = "InfoPageList";
        pages.Kind = TQORPropKind::ObjectList;
        pages.GetList = [](TQORObject& o) -> TQORObjectList* {
            return &static_cast<TMUBInfo&>(o).InfoPageList();
        };
        return std::vector<TQORPropInfo>{
            OrdinalProp("Demo", &TMUBInfo::Demo),
            OrdinalProp("ExcludeSysMis", &TMUBInfo::ExcludeSysMis),
            OrdinalProp("FixedRecordsets", &TMUBInfo::FixedRecordsets),
            EnumProp("HideRowsCols", &TMUBInfo::HideRowsCols, MUBHideRowsColsType),
            TextProp("ID", &TMUBInfo::ID),
            TextProp("Icon", &TMUBInfo::Icon),
            TextProp("Logo", &TMUBInfo::Logo),
            TextProp("Name", &TMUBInfo::Name),
            TextProp("Namespace", &TMUBInfo::Namespace),
            TextProp("Owner", &TMUBInfo::DataOwner),
            pages};
    }());
    return table;
}

const TQORClass& TMUBInfo::MetaClass()
{
    static const TQORClass cls("TMUBInfo", nullptr, [](TQORPersistent* owner) {
        return std::unique_ptr<TQORPersistent>(std::make_unique<TMUBInfo>(owner));
    });
    return cls;
}

// ---------------------------------------------------------------------------------------
// TMUBInfoDef

TMUBInfoDef::TMUBInfoDef(std::string fileName)
    : TMUVDefComplex("survey", dfMandatory | dfUnique, "MUB"), FileName(std::move(fileName))
{
    // Together with the prefix "MUB" this names the class TMUBInfo, which the key "survey" alone
    // would not give.
    ClassSuffix = "Info";
    AddDef(std::make_unique<TMUVDefSimpleIdentifier>("namespace", dfMandatory | dfUnique));
    AddDef(std::make_unique<TMUVDefSimpleIdentifier>("id", dfMandatory | dfUnique));
    AddDef(std::make_unique<TMUVDefSimpleStringShort>("name", dfMandatory | dfUnique | dfNotBlank));
    AddDef(std::make_unique<TMUBWizDef>());
    AddDef(std::make_unique<TMUVDefSimpleStringShort>("owner", dfUnique | dfNotBlank));
    AddDef(std::make_unique<TMUVDefSimpleBoolean>("demo", dfUnique));
    AddDef(std::make_unique<TMUVDefSimpleBoolean>("excludeSysMis", dfUnique));
    AddDef(std::make_unique<TMUVDefSimpleEnum>(
        "hideRowsCols", dfUnique, std::vector<std::string>{"off", "base", "values"}, "hrc"));
    AddDef(std::make_unique<TMUBIconDef>("icon", dfUnique, FileName));
    AddDef(std::make_unique<TMUVDefSimpleStringShort>("logo", dfUnique));
    // TMUBInfo publishes no property for this key, nor for "version" and "protected" below.
    // CheckInfo still needs its node to tie it to "logo".
    AddDef(std::make_unique<TMUVDefSimpleEnum>(
        "logoPlacement", dfUnique | dfIgnore,
        std::vector<std::string>{"statusbar", "surveyManager"}, "lp"));
    AddDef(std::make_unique<TMUBInfoPageDef>(FileName));
    AddDef(std::make_unique<TMUVDefSimpleIdentifier>("version", dfUnique | dfIgnore));
    AddDef(std::make_unique<TMUVDefSimpleBoolean>("protected", dfUnique | dfIgnore));
    AddDef(std::make_unique<TMUVDefSimpleBoolean>("fixedRecordsets", dfUnique));
    // Both statistic keys use the same class, which tells them apart by the key's name when it
    // assigns.
    AddDef(std::make_unique<TMUBInfoStatsDef>("stdStats"));
    AddDef(std::make_unique<TMUBInfoStatsDef>("advStats"));
    // The callback captures this definition, so the object must stay at its address for as long as
    // the callback can run.
    AfterParse = [this](TMUVNode& node, TQORObject* object) {
        CheckInfo(static_cast<TMUVNodeComplex&>(node), object);
    };
}

// Reports a logo placement without a logo, then texts that several pages share. The second part
// needs the info object, since it walks the page tree; without one, only the first check runs.
void TMUBInfoDef::CheckInfo(TMUVNodeComplex& node, TQORObject* object)
{
    if (NodeHasChild(node, "logoPlacement") && !NodeHasChild(node, "logo"))
        Scanner->AddTextMsgAt(StatementPos(node, "logoPlacement"), TQORMsgKind_Error,
                              MUBTextLogoPlacementWithoutLogo);

    auto* info = dynamic_cast<TMUBInfo*>(object);
    if (!info)
        return;

    struct Entry {
        std::string Value;
        TQORTextPos Pos;
    };
    enum Field { fAddr, fName, fText };
    // One pass per field, so a name equal to another page's text is no repetition. Addresses and
    // file names share the first pass because they share the field Addr.
    for (Field field : {fAddr, fName, fText}) {
        std::vector<Entry> entries;
        for (TQORTreeNode* n = info->PageTree().Root(); n; n = n->GetNext()) {
            auto* page = dynamic_cast<TMUBInfoPage*>(n);
            if (!page)
                continue;
            const std::string& raw =
                field == fAddr ? page->Addr : field == fName ? page->Name : page->Text;
            // Surrounding blanks do not count in the comparison, and pages without a value, such
            // as the bare root, drop out.
            std::string value = Trim(raw);
            if (value.empty())
                continue;
            // Without its node a page has no position to report, so it is left out of the
            // comparison.
            const TMUVNodeComplex* pageNode = node.FindNodeOf(page, true);
            if (!pageNode)
                continue;
            // Picks the key that was really written, so that the message lands on "file" or "addr"
            // as the case may be.
            const char* key = field == fAddr ? (page->IsFile ? "file" : "addr")
                              : field == fName ? "name"
                                               : "text";
            entries.push_back({std::move(value), StatementPos(*pageNode, key)});
        }
        // Ignoring case first; equal texts then stay together in text order, so that each
        // repetition is reported once, at the later page.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            const int c = CompareText(AnsiUpperCase(a.Value), AnsiUpperCase(b.Value));
            if (c != 0)
                return c < 0;
            if (a.Value != b.Value)
                return a.Value < b.Value;
            return CompareTextPos(a.Pos, b.Pos) < 0;
        });
        // Equal texts are neighbours after the sort, so comparing pairs is enough. Three pages
        // named "Home" give two warnings, at the second and the third; "Home" and "home" give
        // none, since the comparison here is exact.
        for (size_t i = 1; i < entries.size(); ++i) {
            if (entries[i].Value != entries[i - 1].Value)
                continue;
            const TQORTextPos& later = CompareTextPos(entries[i].Pos, entries[i - 1].Pos) > 0
                                           ? entries[i].Pos
                                           : entries[i - 1].Pos;
            Scanner->AddTextMsgAt(later, TQORMsgKind_Warning, MUBTextValueRepeated);
        }
    }
}

// ---------------------------------------------------------------------------------------
// TMUBInfoPageDef

TMUBInfoPageDef::TMUBInfoPageDef(std::string fileName)
    : TMUVDefComplex("infopage", dfNested, "MUB"), FileName(std::move(fileName))
{
    // With the prefix "MUB" this binds the block to TMUBInfoPage.
    ClassSuffix = "InfoPage";
    AddDef(std::make_unique<TMUVDefSimpleStringShort>("name", dfMandatory | dfUnique | dfNotBlank));
    AddDef(std::make_unique<TMUVDefSimpleStringShort>("addr", dfUnique | dfNotBlank));
    auto* file = AddDef(std::make_unique<TMUVDefSimpleStringShort>("file", dfUnique | dfNotBlank));
    // Sends the value through the FileName property, whose setter marks the page as a file. Bound
    // to Addr directly, the page would not be marked.
    file->PropName = "FileName";
    AddDef(std::make_unique<TMUVDefSimpleStringLong>("text", dfUnique | dfNotBlank));
    AddDef(std::make_unique<TMUVDefSimpleBoolean>("openInNewWindow", dfUnique));
    AfterParse = [this](TMUVNode& node, TQORObject* object) {
        CheckPage(static_cast<TMUVNodeComplex&>(node), object);
    };
}

// Checks that the target of a page can be found, then that the page has exactly one kind of
// content or consists of sub-pages. An unreachable target is a warning; wrong content is an error.
void TMUBInfoPageDef::CheckPage(TMUVNodeComplex& node, TQORObject* object)
{
    auto* page = dynamic_cast<TMUBInfoPage*>(object);
    const bool hasAddr = NodeHasChild(node, "addr");
    const bool hasFile = NodeHasChild(node, "file");
    const bool hasText = NodeHasChild(node, "text");
    const TQORLangManager* languages = GetLanguages();

    // The target is checked only when one of "addr" and "file" is given. With both, the shared
    // field holds just one of the values, and the count below reports the error.
    if (page && hasAddr && !hasFile && !page->Addr.empty()) {
        page->IsFile = 0;
        // Reachability is asked of the installed check only: the core does no network
        // access of its own.
        if (const TMUBAddrCheck& check = GetInfoAddrCheck()) {
            // Each translation of the address is tried, and the first failure ends the loop, so a
            // page gets at most one such warning.
            for (const std::string& address : PerLanguage(page->Addr, languages))
                if (!check(address)) {
                    Scanner->AddMsgAt(TMUBWarning_AddrNotFound, StatementPos(node, "addr"));
                    break;
                }
        }
    }
    if (page && hasFile && !hasAddr && !page->Addr.empty()) {
        for (const std::string& name : PerLanguage(page->Addr, languages)) {
            const std::string path = ResolveSurveyLocation(FileName, name);
            std::error_code ec;
            // An empty path means that ResolveSurveyLocation refused the name; it is reported like
            // a missing file.
            if (path.empty() || !fs::exists(path, ec)) {
                Scanner->AddMsgAt(TMUBWarning_FileNotFound, StatementPos(node, "file"));
                break;
            }
        }
    }

    // For example, "addr" with "text" counts 2 and is an error. A count of 1 is accepted with or
    // without sub-pages, and 0 needs at least one sub-page.
    const int given = int(hasAddr) + int(hasFile) + int(hasText);
    if (given > 1) {
        Scanner->AddTextMsgAt(BlockStart(node), TQORMsgKind_Error, MUBTextPageFieldsExclusive);
    } else if (given == 0) {
        // Without a page object the sub-pages are looked for in the parsed node, as nested blocks
        // with this definition's own key.
        const bool hasPages = page ? page->ChildCount() > 0 : NodeHasChild(node, Key);
        if (!hasPages)
            Scanner->AddTextMsgAt(BlockStart(node), TQORMsgKind_Error, MUBTextPageEmpty);
    }
}

// ---------------------------------------------------------------------------------------
// TMUBWizDef

namespace {
// Wizards and groups form one list of accepted values. No group shares its name with a wizard, so
// AssignValue can try them one after the other.
std::vector<std::string> WizardValues()
{
    std::vector<std::string> values;
    for (const auto& kind : GetWizardKinds())
        values.emplace_back(kind.ID);
    for (const auto& group : GetWizardGroups())
        values.emplace_back(group.Name);
    return values;
}
} // namespace

TMUBWizDef::TMUBWizDef()
    : TMUVDefSimpleEnum("wizards", dfMandatory | dfUnique | dfList | dfUniqueElems, WizardValues(),
                        "wk")
{
}

// Sets the flag of one wizard or of a whole group. Flags are only ever set here, so the order of
// values affects the warnings but not the result: "radio, radioDays" and "radioDays, radio" enable
// the same wizards with different texts.
void TMUBWizDef::AssignValue(TQORObject& target, const TQORToken& token)
{
    auto* info = dynamic_cast<TMUBInfo*>(&target);
    if (!info)
        return;
    const std::string& value = token.GetText();
    const int kind = FindWizardKind(value);
    if (kind >= 0) {
        auto& flag = info->Wizards[static_cast<size_t>(kind)];
        if (flag)
            AddText(token.StartPos(), MUBTextWizardInGroup, TQORMsgKind_Warning);
        flag = 1;
        return;
    }
    for (const auto& group : GetWizardGroups()) {
        if (!SameText(group.Name, value))
            continue;
        // Each member that is already on gives its own warning at the group's name: "radioDays,
        // radioQs, radio" gives two.
        for (size_t j = 0; j < MUBWizardKindCount; ++j) {
            if (!group.Members.test(j))
                continue;
            if (info->Wizards[j])
                AddText(token.StartPos(), MUBTextWizardGroupOverrides, TQORMsgKind_Warning);
            info->Wizards[j] = 1;
        }
        return;
    }
}

// ---------------------------------------------------------------------------------------
// Statistic keys

namespace {
// Accepts full identifiers of the known statistic kinds and the general prefixes. The list is made
// when the key definition is constructed, so a statistic class that becomes known later is not in
// it.
std::vector<std::string> StatValues()
{
    std::vector<std::string> values;
    for (const TMUZStatClass* cls : GetStatKindClasses())
        values.push_back(cls->GetID());
    for (const char* prefix : {"cnt", "pct", "mean", "var", "stdDev", "sum", "share", "ind"})
        values.emplace_back(prefix);
    return values;
}
} // namespace

TMUBStatsDef::TMUBStatsDef(std::string key)
    : TMUVDefSimpleEnum(std::move(key), dfUnique | dfList | dfUniqueElems, StatValues(), "")
{
}

// A prefix can select several kinds, a full identifier selects the kind that bears it. A kind
// matching both ways is still listed once. The pointers belong to the info's catalogue and hold
// until ResetStatLists; an empty result means no match.
std::vector<TMUZStat*> TMUBStatsDef::MatchingKinds(const TMUBInfo& info, const std::string& value)
{
    std::vector<TMUZStat*> result;
    const TMUZStatList& catalogue = info.StatList();
    for (int i = 0; i < catalogue.Count(); ++i) {
        TMUZStat* kind = catalogue.Item(i);
        if (SameText(kind->IDPrefix(), value) || SameText(kind->GetID(), value))
            result.push_back(kind);
    }
    return result;
}

// Adds references to the matching kinds to the list of this key. A kind already in the other list
// draws a warning but is added all the same, so it may end up in both.
void TMUBInfoStatsDef::AssignValue(TQORObject& target, const TQORToken& token)
{
    auto* info = dynamic_cast<TMUBInfo*>(&target);
    if (!info)
        return;
    const bool standard = KeyUpper == "STDSTATS";
    TMUZStatList& own = standard ? info->StdStatList() : info->AdvStatList();
    TMUZStatList& other = standard ? info->AdvStatList() : info->StdStatList();
    bool warned = false;
    // A prefix may match many kinds; the flag limits the warnings to one per value, and the first
    // reason found is the one shown.
    auto warn = [&](const char* text) {
        if (!warned)
            AddText(token.StartPos(), text, TQORMsgKind_Warning);
        warned = true;
    };
    for (TMUZStat* kind : MatchingKinds(*info, token.GetText())) {
        // Both branches add under the same condition and differ in the order of the tests. As only
        // the first warning is shown, "stdStats" reports a clash with advStats before a repetition
        // in its own list, while "advStats" reports its own repetition first.
        if (standard) {
            if (other.IndexOf(kind) >= 0)
                warn(MUBTextStatInAdvStats);
            if (own.IndexOf(kind) >= 0)
                warn(TMUBText_StatisticAlreadyDefined);
            else
                own.AddRef(kind);
        } else {
            if (own.IndexOf(kind) >= 0)
                warn(TMUBText_StatisticAlreadyDefined);
            else
                own.AddRef(kind);
            if (other.IndexOf(kind) >= 0)
                warn(MUBTextStatInStdStats);
        }
    }
}

// ---------------------------------------------------------------------------------------
// TMUBIconDef

TMUBIconDef::TMUBIconDef(std::string key, TMUVDefFlags flags, std::string fileName)
    : TMUVDefSimpleStringShort(std::move(key), flags), FileName(std::move(fileName))
{
}

// Stores the name through the base class first, then loads the picture. When loading fails, the
// info keeps the name from the definition but has no picture.
void TMUBIconDef::AssignValue(TQORObject& target, const TQORToken& token)
{
    TMUVDefSimpleStringShort::AssignValue(target, token);
    auto* info = dynamic_cast<TMUBInfo*>(&target);
    if (!info)
        return;
    auto picture = std::make_unique<TMUBPicture>();
    const std::string path = ResolveSurveyLocation(FileName, token.GetText());
    if (path.empty() || !picture->LoadFromFile(path)) {
        // Drops a picture that may have been set before, so that it cannot stay behind under the
        // new name.
        info->SetIconPicture(nullptr);
        Scanner->AddMsgAt(TMUBWarning_FileNotFound, token.StartPos());
        return;
    }
    info->SetIconPicture(std::move(picture));
}
