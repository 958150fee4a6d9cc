// The Qt views behind the data kit's sinks: the demo survey's question tree and a folder's
// list, every item with its object, caption, image and expansion.
#include "demo_survey/demo_survey.h"
#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "framework/gui/controls.h"
#include "panes/view_sinks.h"
#include "parameters/app_survey.h"
#include "support/lang_fixture.h"
#include "support/scratch_folder.h"
#include "surveywriter/survey_file_writer.h"

#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ViewSinksTest : public TScratchFolderTest {
protected:
    ViewSinksTest() : TScratchFolderTest("qor-view-sinks") {}
    // A fatal failure here makes GoogleTest skip the test body, so the tests may use
    // Survey->Data() without a null check of their own. The file is written and the classes are
    // registered before Open reads the file.
    void SetUp() override
    {
        TScratchFolderTest::SetUp();
        const std::string file = Path("demo.wsv");
        WriteSurveyFile(file, DemoSurveyData(20, 20));
        RegisterAppSurveyClasses();
        Survey = TMUBSurvey::Create<TMURSurvey>(file);
        Survey->Open(file);
        ASSERT_NE(Survey->Data(), nullptr);
    }

    // Declared before Survey, so it is built first and destroyed last: English is in force for the
    // whole life of the survey.
    ScopedLanguage English{"enu"};
    std::unique_ptr<TMURSurvey> Survey;
};

// Walks the data object's children and the node's children side by side.
void ExpectMirrors(const TMUZDataObject& object, const QTreeWidgetItem* parent, const QTreeWidget& tree, int& nodes)
{
    const TMUZDataObjectList* children = object.Children();
    const int count = children ? children->Count() : 0;
    // A null parent stands for the top level of the tree, which is how the first call starts at
    // the root. A null child list counts as zero children.
    const int nodeCount = parent ? parent->childCount() : tree.topLevelItemCount();
    // Leaves only this level of the recursion on a mismatch, and keeps the loop from asking for a
    // node that is not there.
    ASSERT_EQ(nodeCount, count) << object.GetName();
    for (int i = 0; i < count; ++i) {
        TMUZSimpleDataObject* child = children->GetItem(i);
        const QTreeWidgetItem* node = parent ? parent->child(i) : tree.topLevelItem(i);
        ++nodes;
        EXPECT_EQ(ItemObject(node), child);
        EXPECT_EQ(node->text(0).toStdString(), child->GetName());
        const bool module = dynamic_cast<TMUZModule*>(child) != nullptr;
        // A module has image 0 whatever its own index, a question keeps its own index, and other
        // objects have none, written -1. Only an image of 0 or more needs an icon.
        const int image = module ? 0 : child->AsQuestion() ? child->GetImageIndex() : -1;
        EXPECT_EQ(TreeNodeImage(node), image) << child->GetName();
        EXPECT_FALSE(node->icon(0).isNull() && image >= 0) << child->GetName();
        if (module && node->childCount() > 0) {
            EXPECT_TRUE(node->isExpanded()) << child->GetName();
        }
        // Only modules are followed down, so whatever hangs below a question is not compared.
        if (auto* data = dynamic_cast<const TMUZDataObject*>(child); data && module)
            ExpectMirrors(*data, node, tree, nodes);
    }
}

TEST_F(ViewSinksTest, TheQuestionTreeFillsATreeWidgetThroughTheSink)
{
    QTreeWidget tree;
    TMURTreeWidgetSink sink(&tree);
    Survey->Data()->AddToTreeView(sink, true);
    EXPECT_TRUE(tree.updatesEnabled()) << "the update guard ended";

    int nodes = 0;
    ExpectMirrors(Survey->Data()->Root(), nullptr, tree, nodes);
    // An empty survey would match an empty tree without checking anything; the lower bound rules
    // that out.
    EXPECT_GT(nodes, 20);

    // Collapsed when asked so.
    QTreeWidget collapsed;
    TMURTreeWidgetSink collapsedSink(&collapsed);
    Survey->Data()->AddToTreeView(collapsedSink, false);
    for (int i = 0; i < collapsed.topLevelItemCount(); ++i)
        EXPECT_FALSE(collapsed.topLevelItem(i)->isExpanded()) << i;
}

TEST_F(ViewSinksTest, ObjectNodesCarryTheirObjectTextAndImage)
{
    QTreeWidget tree;
    MURUseImageList(&tree, "ParMulti_ImageList");
    TMURTreeWidgetSink sink(&tree);
    TMUZModule object(Survey.get(), nullptr);
    TMUZTreeNode* top = sink.AddObjectNode(nullptr, "top", &object);
    sink.SetImageIndex(top, 2);
    TMUZTreeNode* child = sink.AddObjectNode(top, "child", nullptr);
    sink.SetImageIndex(child, sink.GetImageIndex(top));
    sink.SetNodeText(top, "renamed");

    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "renamed");
    EXPECT_EQ(sink.GetNodeObject(top), &object);
    EXPECT_EQ(sink.GetNodeObject(child), nullptr);
    EXPECT_EQ(TreeNodeImage(tree.topLevelItem(0)->child(0)), 2);
    EXPECT_FALSE(tree.topLevelItem(0)->icon(0).isNull());

    // Nested updates: the tree paints again only after the outermost end.
    sink.BeginUpdate();
    // The depth goes 1, 2, 1, so painting is still off after the first end. The second end reaches
    // 0 and turns it on, and the surplus third end must leave it on.
    sink.BeginUpdate();
    sink.EndUpdate();
    EXPECT_FALSE(tree.updatesEnabled());
    sink.EndUpdate();
    EXPECT_TRUE(tree.updatesEnabled());
    sink.EndUpdate();
    EXPECT_TRUE(tree.updatesEnabled());
}

TEST_F(ViewSinksTest, AFolderFillsAListWidgetFlat)
{
    const TMUZDataObjectList* top = Survey->Data()->Root().Children();
    ASSERT_TRUE(top && top->Count() > 0);
    auto* module = dynamic_cast<TMUZDataObject*>(top->GetItem(0));
    ASSERT_NE(module, nullptr);
    QListWidget list;
    TMURListWidgetSink sink(&list);
    module->AddToListView(sink);
    ASSERT_GE(list.count(), 1);
    EXPECT_EQ(ItemObject(list.item(0)), module);
    EXPECT_EQ(list.item(0)->text().toStdString(), module->GetName());
    const int children = module->Children() ? module->Children()->Count() : 0;
    // The folder's own row comes first and then one row for each direct child: 4 children give 5
    // rows. Grandchildren add none.
    EXPECT_EQ(list.count(), 1 + children);
}

// The images are drawn for both pixel densities.
TEST(ViewImagesTest, EveryImageIsSharpAtTwiceTheDensity)
{
    for (const QList<QIcon>* images : {&MURVarsImages(), &MURParMultiImages()})
        for (const QIcon& icon : *images) {
            // 16 logical pixels at a ratio of 2 are 32 device pixels. An icon holding just a
            // 16-pixel image would give a smaller pixmap, since QIcon does not scale up.
            const QPixmap pixmap = icon.pixmap(QSize(16, 16), 2.0);
            EXPECT_EQ(pixmap.width(), 32);
            EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
        }
    EXPECT_EQ(MURParMultiImages().size(), 3);
    EXPECT_EQ(&MURImageList("Vars_ImageList"), &MURVarsImages());
}

} // namespace
