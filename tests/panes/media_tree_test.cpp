// The trees of the media panes on the demo survey's press: the media tree under a search, the
// filter lists, and titles merged into a sub-parameter in tree order.
#include "media_fixture.h"

#include "datakit/media/regions.h"
#include "framework/delphi.h"
#include "framework/gui/controls.h"
#include "panes/media/media_tree.h"
#include "parameters/press_pars.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Fills one QTreeWidget from the demo survey's press and compares what it shows as text. SetUp
// opens the survey and sets Press, a plain pointer into it, before the tests fill the tree, select
// nodes by identifier and read the outcome back. Members are destroyed in reverse order, so the
// tree goes before the survey whose objects its nodes refer to.
class MediaTreeTest : public TDemoPaneSuite<MediaTreeTest> {
protected:
    void SetUp() override
    {
        Survey = OpenDemo();
        Press = GetSurveyPress(Survey.get());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use Press
        // and its root module without a check.
        ASSERT_TRUE(Press && Press->RootModule());
        // Tests select several nodes together, for example south and west, so the tree must allow
        // more than one.
        Tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    }

    // The tree as "caption(child, child)" lines, depth first.
    static std::string Shape(const QTreeWidgetItem* node)
    {
        std::string s = node->text(0).toStdString();
        // A leaf is its bare caption, without an empty pair of brackets.
        if (node->childCount() == 0)
            return s;
        s += "(";
        for (int i = 0; i < node->childCount(); ++i)
            s += (i ? ", " : "") + Shape(node->child(i));
        return s + ")";
    }
    static std::string Shape(const QTreeWidget& tree)
    {
        std::string s;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            s += (i ? "; " : "") + Shape(tree.topLevelItem(i));
        return s;
    }

    // Goes by identifier, not by caption, and so can mark a module such as "dailies" as well as a
    // title. An identifier with no node in the tree is passed over silently.
    void Select(const std::vector<std::string>& ids)
    {
        Tree.clearSelection();
        for (QTreeWidgetItemIterator it(&Tree); *it; ++it)
            if (auto* object = dynamic_cast<TMUZSimpleDataObject*>(ItemObject(*it)))
                if (std::find(ids.begin(), ids.end(), object->ID) != ids.end())
                    (*it)->setSelected(true);
    }

    // Gives null when the identifier belongs to something other than a press title.
    TMUZPressTitle* Title(const std::string& id) const
    {
        return dynamic_cast<TMUZPressTitle*>(FindByID(*Press->RootModule(), id));
    }

    std::unique_ptr<TMURWinSurvey> Survey;
    TMUZPress* Press = nullptr;
    QTreeWidget Tree;
};

TEST_F(MediaTreeTest, TheMediaTreeShowsWhatTheFilterKeeps)
{
    // "week" without FoldersDown keeps Home and Garden, which does not match itself but shares a
    // folder with titles that do. With FoldersDown only the matching titles stay.
    const struct {
        const char* Search;
        bool FoldersDown;
        const char* Shape;
    } cases[] = {
        {"", false,
         "Dailies(Daily Gazette, Southern Courier, Sport Today); Weeklies(Opinion Weekly, Home and Garden, TV Week)"},
        {"week", false, "Weeklies(Opinion Weekly, Home and Garden, TV Week)"},
        {"week", true, "Weeklies(Opinion Weekly, TV Week)"},
        {"zzz", false, ""},
    };
    for (const auto& c : cases) {
        TMURMediaFilter filter;
        // The filter takes its text in upper case; this is how "week" comes to match "TV Week".
        filter.SearchUpper = AnsiUpperCase(c.Search);
        filter.FoldersDown = c.FoldersDown;
        // The same tree is filled on each pass, so the expected shape also shows that the former
        // nodes are gone.
        MURFillMediaTree(&Tree, *Press->RootModule(), filter);
        EXPECT_EQ(Shape(Tree), c.Shape) << c.Search;
    }
}

TEST_F(MediaTreeTest, TheFilterListsSelectTheChosenOnesAndReadBackTheirIdentifiers)
{
    MURFillRegionsTree(&Tree, Press->Regions(), std::vector<std::string>{"south", "west"});
    EXPECT_EQ(Shape(Tree), "North; South; East; West; Centre");
    EXPECT_EQ(MURSelectedFilterIDs(&Tree), (std::vector<std::string>{"south", "west"}));
    // With no chosen list nothing is selected, and the earlier south and west must not survive the
    // refill.
    MURFillRegionsTree(&Tree, Press->Regions(), std::nullopt);
    EXPECT_TRUE(MURSelectedFilterIDs(&Tree).empty());

    MURFillGroupsTree(&Tree, Press->GroupLists(), std::vector<std::string>{"sport"});
    EXPECT_EQ(Shape(Tree), "Publishers(Eagle Press, Regional Media, Linden Publishing); Segments(News, Sport, Lifestyle)");
    EXPECT_TRUE(Tree.topLevelItem(0)->isExpanded());
    // A selected group list adds nothing.
    Tree.topLevelItem(0)->setSelected(true);
    EXPECT_EQ(MURSelectedFilterIDs(&Tree), (std::vector<std::string>{"sport"}));
}

TEST_F(MediaTreeTest, ChosenTitlesMergeInTreeOrderAndATitleHeldIsNotAddedAgain)
{
    // Null tells the merge that an object cannot become an element.
    const TMURCreateMediaElem create = [](TMUZSimpleDataObject& object) -> std::unique_ptr<TMURSubElem> {
        if (auto* title = dynamic_cast<TMUZPressTitle*>(&object))
            return std::make_unique<TMURSubElemPressTitle>(title);
        return nullptr;
    };
    // Leads from an element back to its title, which lets the merge recognise titles already held.
    // The cast holds because these sub-parameters contain press titles only.
    const TMURMediaElemObject object = [](const TMURSubElem& elem) -> const TQORObject* {
        return static_cast<const TMURSubElemPressTitle&>(elem).Title;
    };
    const struct {
        const char* Name;
        std::vector<std::string> Held;
        const char* Search;
        bool FoldersDown;
        std::vector<std::string> Selected;
        std::vector<std::string> Expected;
    } cases[] = {
        {"a module", {}, "", false, {"dailies"}, {"gaz", "kur", "spt"}},
        {"around a held title", {"kur"}, "", false, {"dailies"}, {"gaz", "kur", "spt"}},
        {"across modules", {"tyg"}, "", false, {"gaz", "dom"}, {"gaz", "tyg", "dom"}},
        {"held behind a search", {"gaz", "spt"}, "sport", true, {"spt"}, {"gaz", "spt"}},
        {"held behind a search, out of order", {"spt", "gaz"}, "gazette", true, {"gaz"}, {"spt", "gaz"}},
        {"nothing selected", {"tyg"}, "", false, {}, {"tyg"}},
    };
    for (const auto& c : cases) {
        TMURParPressTitles par(Survey.get());
        TMURSubParPressTitles subPar(Survey.get(), &par);
        QTreeWidget selectedTree;
        auto* subParNode = new QTreeWidgetItem(&selectedTree, QStringList("sub"));
        // Elements and child nodes are built side by side, so child i stands for element i before
        // the merge starts.
        for (const std::string& id : c.Held) {
            subPar.Elems().Add(std::make_unique<TMURSubElemPressTitle>(Title(id)));
            new QTreeWidgetItem(subParNode, QStringList(QString::fromStdString(id)));
        }
        TMURMediaFilter filter;
        filter.SearchUpper = AnsiUpperCase(c.Search);
        filter.FoldersDown = c.FoldersDown;
        MURFillMediaTree(&Tree, *Press->RootModule(), filter);
        // Selecting comes after the fill, which replaces the nodes.
        Select(c.Selected);

        const int added = MURMergeSelectedMedia(&Tree, subPar, subParNode, create, object);
        std::vector<std::string> ids;
        for (int i = 0; i < subPar.Elems().Count(); ++i)
            ids.push_back(subPar.GetTitle(i)->ID);
        EXPECT_EQ(ids, c.Expected) << c.Name;
        // Held titles do not count as added: "across modules" expects three and holds one, so two
        // are added.
        EXPECT_EQ(added, static_cast<int>(c.Expected.size() - c.Held.size())) << c.Name;
        // Must stop here on a mismatch, because the loop below uses the node index to fetch
        // titles.
        ASSERT_EQ(subParNode->childCount(), subPar.Elems().Count()) << c.Name;
        for (int i = 0; i < subParNode->childCount(); ++i) {
            // The nodes made above show an identifier and were given no object, so the caption
            // check is for nodes that have one.
            if (ItemObject(subParNode->child(i))) {
                EXPECT_EQ(subParNode->child(i)->text(0).toStdString(), subPar.GetTitle(i)->GetName()) << c.Name;
            }
        }
    }
}

} // namespace
