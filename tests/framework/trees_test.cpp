/*
 * Checks the ownership, links, walking order and copying of tree nodes. The fixture builds a tree
 * of seven labelled nodes, and a static counter in the node class goes up on construction and down
 * on destruction, so a test can tell how many nodes an operation created or freed. Nodes belong to
 * their parent's child list and the top one to the tree; the fixture's raw pointers only observe
 * them and dangle once their node is freed. After each fixture test the tree is destroyed and the
 * counter must be back at 0.
 */
#include "framework/trees.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>
#include <string>
#include <vector>

namespace {

// A labelled node that counts live instances, so that tests see every node freed once.
class LabelNode : public TQORTreeNode {
public:
    static int Alive;
    std::string Label;

    // Passing an owner makes that node the parent without entering this one in its child list.
    // Tests use this to build nodes that are linked in one direction only.
    explicit LabelNode(std::string label, TQORPersistent* owner = nullptr)
        : TQORTreeNode(owner), Label(std::move(label))
    {
        ++Alive;
    }
    ~LabelNode() override { --Alive; }

    // Makes the copy through the counting constructor and passes no owner, so the copy starts
    // without a parent. The children come from CopyChildrenFrom, which makes the copy deep.
    // Without this override a copy would lose its class and its label.
    std::unique_ptr<TQORObject> CreateCopy() const override
    {
        auto copy = std::make_unique<LabelNode>(Label);
        copy->CopyChildrenFrom(*this);
        return copy;
    }
};
int LabelNode::Alive = 0;

std::string LabelOf(const TQORTreeNode* node)
{
    // A null node or one of another class gives "?", so a wrong node shows up as a failed
    // comparison and not as a crash.
    auto* labelled = dynamic_cast<const LabelNode*>(node);
    return labelled ? labelled->Label : std::string("?");
}

LabelNode* AddLabel(TQORTreeNode& parent, const std::string& label)
{
    // The parent takes ownership and the returned pointer only observes. The static cast holds
    // because AddChild returns the node it was given.
    return static_cast<LabelNode*>(parent.AddChild(std::make_unique<LabelNode>(label)));
}

// root
//   a
//     a1
//     a2
//       a2x
//   b
//     b1
class TreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter is static and would otherwise carry a miscount from one test into the next.
        LabelNode::Alive = 0;
        tree = std::make_unique<TQORTree>();
        root = static_cast<LabelNode*>(tree->SetRoot(std::make_unique<LabelNode>("root")));
        a = AddLabel(*root, "a");
        AddLabel(*a, "a1");
        a2 = AddLabel(*a, "a2");
        a2x = AddLabel(*a2, "a2x");
        b = AddLabel(*root, "b");
        b1 = AddLabel(*b, "b1");
    }
    void TearDown() override
    {
        // The tree must go before the count is read. Nodes local to a test body are already
        // destroyed by then, so anything above 0 is a leak.
        tree.reset();
        EXPECT_EQ(LabelNode::Alive, 0);
    }

    // Labels and levels in GetNext order from the start node to the end of the walk.
    static std::vector<std::pair<std::string, int>> Walk(const TQORTreeNode* start)
    {
        // The limit of 100 nodes ends the walk if wrong links form a loop, so the test fails on
        // the comparison and does not hang.
        std::vector<std::pair<std::string, int>> seen;
        for (const TQORTreeNode* n = start; n && seen.size() < 100; n = n->GetNext())
            seen.emplace_back(LabelOf(n), n->GetLevel());
        return seen;
    }

    std::unique_ptr<TQORTree> tree;
    // These point into the tree and own nothing.
    LabelNode* root = nullptr;
    LabelNode* a = nullptr;
    LabelNode* a2 = nullptr;
    LabelNode* a2x = nullptr;
    LabelNode* b = nullptr;
    LabelNode* b1 = nullptr;
};

TEST_F(TreeTest, GetNextWalksInPreOrderWithLevels)
{
    const std::vector<std::pair<std::string, int>> expected{
        {"root", 0}, {"a", 1}, {"a1", 2}, {"a2", 2}, {"a2x", 3}, {"b", 1}, {"b1", 2}};
    EXPECT_EQ(Walk(root), expected);
    // From a deep leaf the walk climbs two levels to the next sibling of an ancestor.
    EXPECT_EQ(a2x->GetNext(), b);
    // The last node has no later sibling on any level, so the walk climbs past the root and ends
    // with null.
    EXPECT_EQ(b1->GetNext(), nullptr);
    // A lone node and a node whose owner is no node are roots.
    LabelNode lone("lone", tree.get());
    EXPECT_EQ(lone.GetLevel(), 0);
    EXPECT_EQ(lone.Parent(), nullptr);
    EXPECT_EQ(lone.GetNext(), nullptr);
}

TEST_F(TreeTest, NodeNamingAParentItIsNotInDoesNotRestartTheSiblings)
{
    // Created with its parent as owner but never added: the walk continues after the parent.
    LabelNode stray("stray", a);
    EXPECT_EQ(stray.Parent(), a);
    // The stray node is not found among the children of its parent. Taking "not found" as -1 and
    // stepping to the next index would lead to a1 and walk the siblings again.
    EXPECT_EQ(stray.GetNext(), b);
}

TEST_F(TreeTest, InsertChildPlacesTheNodeAndLinksIt)
{
    // An index from 0 up to the number of children is valid, the upper end meaning append. Since b
    // has one child, 0 and 1 are accepted and 2 and -1 are rejected.
    struct Case {
        int index;
        std::vector<std::string> order; // labels of b's children afterwards; empty: rejected
    };
    const Case cases[] = {
        {0, {"new", "b1"}},
        {1, {"b1", "new"}},
        {2, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const int alive = LabelNode::Alive;
        if (c.order.empty()) {
            EXPECT_THROW(b->InsertChild(std::make_unique<LabelNode>("new"), c.index), std::out_of_range);
            EXPECT_EQ(LabelNode::Alive, alive); // the rejected node was freed, nothing else
            ASSERT_EQ(b->ChildCount(), 1);
            EXPECT_EQ(b->Children().GetNode(0), b1);
            continue;
        }
        TQORTreeNode* added = b->InsertChild(std::make_unique<LabelNode>("new"), c.index);
        EXPECT_EQ(added->Parent(), b);
        EXPECT_EQ(added->Tree(), tree.get());
        EXPECT_EQ(added->GetLevel(), 2);
        std::vector<std::string> order;
        for (int i = 0; i < b->ChildCount(); ++i)
            order.push_back(LabelOf(b->Children().GetNode(i)));
        EXPECT_EQ(order, c.order);
        // Removing the node frees it and leaves b with b1 alone, which the next row relies on. The
        // pointer must not be used after this.
        b->Children().Remove(added);
        EXPECT_EQ(LabelNode::Alive, alive);
    }
}

TEST_F(TreeTest, AddedSubtreeKeepsItsTreeLinksBelowItsTopUntilSetTree)
{
    TQORTree other;
    auto top = std::make_unique<LabelNode>("top");
    LabelNode* below = AddLabel(*top, "below");
    // Gives the lower node a link that differs from the target tree, so that it shows whether
    // AddChild changes it.
    below->SetTree(&other);
    LabelNode* added = static_cast<LabelNode*>(b1->AddChild(std::move(top)));
    EXPECT_EQ(added->Tree(), tree.get());
    EXPECT_EQ(below->Tree(), &other);
    // SetTree passes the link down the whole subtree, while AddChild set it on the added node
    // only. Code that adds a ready-made subtree therefore needs this call.
    added->SetTree(tree.get());
    EXPECT_EQ(below->Tree(), tree.get());
    // The level follows from the parents: root 0, b 1, b1 2, top 3, below 4.
    EXPECT_EQ(below->GetLevel(), 4);
}

TEST_F(TreeTest, SetRootDetachesTheNodeLinksTheTreeAndFreesTheOldRoot)
{
    // Take b out of the old tree and make it the root of the same tree.
    std::unique_ptr<TQORObject> taken = root->Children().Extract(root->Children().IndexOf(b));
    // The extracted pointer has the base object type, but SetRoot wants a node, so ownership is
    // given up here and taken again through b below. Extracting first matters: if b were still a
    // child, freeing the old root would free it as well.
    taken.release();
    const int alive = LabelNode::Alive; // 7 nodes
    tree->SetRoot(std::unique_ptr<TQORTreeNode>(b));
    EXPECT_EQ(LabelNode::Alive, alive - 5); // root, a, a1, a2, a2x freed
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(b->GetLevel(), 0);
    EXPECT_EQ(b1->GetLevel(), 1);
    EXPECT_EQ(b1->Tree(), tree.get());

    TQORTree other;
    other.SetRoot(std::make_unique<LabelNode>("x"));
    // A null root empties the tree and frees "x", which leaves b and b1 as the two live nodes.
    other.SetRoot(nullptr);
    EXPECT_EQ(other.Root(), nullptr);
    EXPECT_EQ(LabelNode::Alive, 2);
}

TEST_F(TreeTest, CopyOfASubtreeIsDeepAndIndependent)
{
    const int alive = LabelNode::Alive;
    {
        // The template argument is the base class, so the LabelNode copies must come from the
        // virtual CreateCopy.
        std::unique_ptr<TQORTreeNode> copy = CopyObject<TQORTreeNode>(*a);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(LabelNode::Alive, alive + 4);
        EXPECT_EQ(copy->Parent(), nullptr);
        // A copied subtree belongs to no tree until it is put into one, and its levels count from
        // its own top, so "a" moves from level 1 to 0.
        EXPECT_EQ(copy->Tree(), nullptr);
        const std::vector<std::pair<std::string, int>> expected{
            {"a", 0}, {"a1", 1}, {"a2", 1}, {"a2x", 2}};
        EXPECT_EQ(Walk(copy.get()), expected);
        for (const TQORTreeNode* n = copy->GetNext(); n; n = n->GetNext()) {
            EXPECT_EQ(n->Tree(), nullptr);
            EXPECT_NE(n, a2);
            EXPECT_NE(n, a2x);
        }
        // Changing the copy leaves the original alone.
        TQORTreeNode* copiedA2 = copy->Children().GetNode(1);
        EXPECT_EQ(copiedA2->Parent(), copy.get());
        // Frees the copied a2x; the original a2 must still have its child.
        copiedA2->Children().Delete(0);
        AddLabel(*copy, "extra");
        EXPECT_EQ(a2->ChildCount(), 1);
        EXPECT_EQ(a->ChildCount(), 2);
    }
    EXPECT_EQ(LabelNode::Alive, alive);
    EXPECT_EQ(Walk(root).size(), 7u);
}

TEST_F(TreeTest, CopyOfATreeLinksEveryCopiedNodeToTheNewTree)
{
    std::unique_ptr<TQORTree> copy = CopyObject(*tree);
    ASSERT_NE(copy->Root(), nullptr);
    EXPECT_NE(copy->Root(), root);
    // Seven nodes in the original and seven in the copy.
    EXPECT_EQ(LabelNode::Alive, 14);
    int count = 0;
    for (const TQORTreeNode* n = copy->Root(); n; n = n->GetNext(), ++count) {
        EXPECT_EQ(n->Tree(), copy.get());
        EXPECT_NE(dynamic_cast<const LabelNode*>(n), nullptr); // each node copied through its class
    }
    // Reaching all seven by walking shows that the parent and child links of the copy are
    // complete.
    EXPECT_EQ(count, 7);
    copy.reset();
    EXPECT_EQ(LabelNode::Alive, 7);

    TQORTree empty;
    EXPECT_EQ(CopyObject(empty)->Root(), nullptr);
}

TEST_F(TreeTest, DestroyingANodeFreesItsSubtreeExactlyOnce)
{
    // Frees four of the seven nodes. A node destroyed twice would push the counter below 3.
    root->Children().Remove(a); // a, a1, a2, a2x
    EXPECT_EQ(LabelNode::Alive, 3);
    EXPECT_EQ(root->GetNext(), b);
}

TEST(TreeNodeList, GetNodeChecksTheItemClass)
{
    TQORTreeNode node;
    // The child list accepts any object, so the class is checked only when an item is read as a
    // node. A wrong class and a wrong index raise different exceptions.
    node.Children().Add(std::make_unique<TQORObject>());
    EXPECT_THROW(node.Children().GetNode(0), std::bad_cast);
    EXPECT_THROW(node.Children().GetNode(1), std::out_of_range);
}

} // namespace
