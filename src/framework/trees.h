#pragma once
// A generic tree whose nodes own their children. Report elements and survey information
// pages derive their nodes and trees from these classes.
//
// A node's parent is its owner link; the tree link names the tree the node belongs to.
// Nodes are handed over as unique_ptr, so a node is always held by exactly one owner: the
// caller, a parent's child list or a tree (as its root).
#include "framework/objects.h"

#include <memory>

class TQORTree;
class TQORTreeNode;

// The child list of a node; owns its items.
class TQORTreeNodeList : public TQORObjectList {
public:
    TQORTreeNodeList() : TQORObjectList(true) {}

    // A copy holding a copy of every child, each made through the child's own class.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // The child at the index; std::out_of_range for a bad index, std::bad_cast when the item
    // there is not a node.
    TQORTreeNode* GetNode(int index) const;
};

class TQORTreeNode : public TQORPersistent {
public:
    // The owner becomes the parent. The node is not added to the parent's children here:
    // AddChild or InsertChild does that.
    explicit TQORTreeNode(TQORPersistent* owner = nullptr);
    ~TQORTreeNode() override;

    // A copy of this node and its whole subtree, each child copied through its own class.
    // The copy has no parent and no tree.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // The parent node; none for a root (or for a node whose owner is not a node).
    TQORTreeNode* Parent() const;
    TQORTree* Tree() const { return Tree_; }
    TQORTreeNodeList& Children() { return *Children_; }
    const TQORTreeNodeList& Children() const { return *Children_; }
    int ChildCount() const { return Children_->Count(); }

    // Appends the node to the children and gives it this node as parent and this node's
    // tree; the node's own descendants keep their tree until SetTree runs. Returns the node.
    TQORTreeNode* AddChild(std::unique_ptr<TQORTreeNode> node);
    // Inserts the node at the index (0..ChildCount) the same way; std::out_of_range for
    // another index, in which case the node is freed and the children stay as they were.
    TQORTreeNode* InsertChild(std::unique_ptr<TQORTreeNode> node, int index);

    // The number of ancestors (0 for a root).
    virtual int GetLevel() const;
    // The next node in depth-first pre-order; none after the last.
    TQORTreeNode* GetNext() const;
    // Sets the tree of this node and of all its descendants.
    void SetTree(TQORTree* tree);

protected:
    // Replaces the children by copies of the source's children (each through its own
    // class), parented to this node and without a tree. Descendants call it from CreateCopy.
    void CopyChildrenFrom(const TQORTreeNode& source);

private:
    friend class TQORTree;

    void SetParent(TQORTreeNode* parent) { SetOwner(parent); }
    TQORTreeNode* Adopt(TQORTreeNode* node);

    TQORTree* Tree_ = nullptr;
    std::unique_ptr<TQORTreeNodeList> Children_;
};

// A tree with one root node, owned by the tree.
class TQORTree : public TQORPersistent {
public:
    explicit TQORTree(TQORPersistent* owner = nullptr) : TQORPersistent(owner) {}
    ~TQORTree() override;

    // A copy of the tree with a copy of the root's whole subtree, all linked to the new tree.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    TQORTreeNode* Root() const { return Root_.get(); }
    // Makes the node the root: it loses its parent and it and all its descendants get this
    // tree. The previous root and its subtree are freed. Returns the new root.
    TQORTreeNode* SetRoot(std::unique_ptr<TQORTreeNode> node);

protected:
    // Replaces the root by a copy of the source's root (through its own class). Descendants
    // call it from CreateCopy.
    void CopyRootFrom(const TQORTree& source);

private:
    std::unique_ptr<TQORTreeNode> Root_;
};
