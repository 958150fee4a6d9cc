/*
 * Implements a tree whose nodes own their children through a list, with two links kept beside that
 * ownership: the parent, held as the owner link, and the tree. Adding or inserting moves a node
 * into the list first and then sets both links. Copying duplicates a list through the items' own
 * classes and points the copies at their new parent, and the tree link is spread over a whole
 * subtree when it becomes a root.
 */
#include "framework/trees.h"

#include <typeinfo>

std::unique_ptr<TQORObject> TQORTreeNodeList::CreateCopy() const
{
    auto copy = std::make_unique<TQORTreeNodeList>();
    copy->CopyItemsFrom(*this);
    return copy;
}

TQORTreeNode* TQORTreeNodeList::GetNode(int index) const
{
    auto* node = dynamic_cast<TQORTreeNode*>(Item(index));
    if (!node)
        throw std::bad_cast();
    return node;
}

TQORTreeNode::TQORTreeNode(TQORPersistent* owner)
    : TQORPersistent(owner), Children_(std::make_unique<TQORTreeNodeList>())
{
}

// The child list frees every child, and each child its own subtree.
TQORTreeNode::~TQORTreeNode() = default;

std::unique_ptr<TQORObject> TQORTreeNode::CreateCopy() const
{
    auto copy = std::make_unique<TQORTreeNode>();
    copy->CopyChildrenFrom(*this);
    return copy;
}

void TQORTreeNode::CopyChildrenFrom(const TQORTreeNode& source)
{
    // The copies are complete before the old list is replaced below, so an exception while copying
    // leaves this node's children as they were.
    std::unique_ptr<TQORTreeNodeList> children = CopyObject(*source.Children_);
    if (!children)
        children = std::make_unique<TQORTreeNodeList>();
    // Copied children do not yet know this node; without the parent link GetNext could not climb
    // out of them and GetLevel would count too few ancestors.
    for (TQORObject* item : *children)
        if (auto* child = dynamic_cast<TQORTreeNode*>(item))
            child->SetParent(this);
    Children_ = std::move(children);
}

TQORTreeNode* TQORTreeNode::Parent() const { return dynamic_cast<TQORTreeNode*>(Owner()); }

TQORTreeNode* TQORTreeNode::Adopt(TQORTreeNode* node)
{
    node->SetParent(this);
    node->Tree_ = Tree_;
    return node;
}

TQORTreeNode* TQORTreeNode::AddChild(std::unique_ptr<TQORTreeNode> node)
{
    if (!node)
        return nullptr;
    // The address is taken before the move, which leaves the unique_ptr empty.
    TQORTreeNode* raw = node.get();
    Children_->Add(std::move(node));
    return Adopt(raw);
}

TQORTreeNode* TQORTreeNode::InsertChild(std::unique_ptr<TQORTreeNode> node, int index)
{
    if (!node)
        return nullptr;
    TQORTreeNode* raw = node.get();
    Children_->Insert(index, std::move(node));
    return Adopt(raw);
}

int TQORTreeNode::GetLevel() const
{
    int level = 0;
    for (const TQORTreeNode* p = Parent(); p; p = p->Parent())
        ++level;
    return level;
}

TQORTreeNode* TQORTreeNode::GetNext() const
{
    if (ChildCount() > 0)
        return Children_->GetNode(0);
    const TQORTreeNode* current = this;
    // From the last grandchild under a first child A, the climb finds no later sibling, moves up
    // to A and returns A's sibling B.
    for (TQORTreeNode* parent = current->Parent(); parent; parent = current->Parent()) {
        const TQORTreeNodeList& siblings = *parent->Children_;
        // A node that names a parent without being among its children (created with an
        // owner but not yet added) has no following sibling there: the climb goes on.
        const int index = siblings.IndexOf(current);
        if (index >= 0 && index < siblings.Count() - 1)
            return siblings.GetNode(index + 1);
        current = parent;
    }
    return nullptr;
}

void TQORTreeNode::SetTree(TQORTree* tree)
{
    Tree_ = tree;
    for (TQORObject* item : *Children_)
        if (auto* child = dynamic_cast<TQORTreeNode*>(item))
            child->SetTree(tree);
}

TQORTree::~TQORTree() = default;

std::unique_ptr<TQORObject> TQORTree::CreateCopy() const
{
    auto copy = std::make_unique<TQORTree>();
    copy->CopyRootFrom(*this);
    return copy;
}

void TQORTree::CopyRootFrom(const TQORTree& source)
{
    SetRoot(source.Root_ ? CopyObject(*source.Root_) : nullptr);
}

TQORTreeNode* TQORTree::SetRoot(std::unique_ptr<TQORTreeNode> node)
{
    Root_ = std::move(node);
    if (Root_) {
        // The owner link is cleared so that Parent() ends at the root.
        Root_->SetParent(nullptr);
        Root_->SetTree(this);
    }
    return Root_.get();
}
