#pragma once
// The Qt tree view behind the data kit's tree sinks, and the shared variables images that the
// question trees, the selected questions and the user definitions show.
#include "datakit/data_objects.h"

#include <QIcon>
#include <QList>

class QTreeWidget;
class QTreeWidgetItem;

// The shared images of the survey's objects, by image index: 0 a folder, 1 a question, 3 a
// question of several column sets, 4 a grid question, 6 a target group, 10 a user definition.
const QList<QIcon>& MURVariablesImages();

// Adds the nodes the data objects and parameters make to a QTreeWidget; every node carries
// its object (ItemObject) and its image index.
class TQORTreeWidgetSink : public TMUZObjectTreeSink {
public:
    explicit TQORTreeWidgetSink(QTreeWidget* tree) : Tree_(tree) {}

    TMUZTreeNode* AddNode(TMUZTreeNode* parent, const std::string& caption, TMUZSimpleDataObject* data) override;
    TMUZTreeNode* AddObjectNode(TMUZTreeNode* parent, const std::string& caption, TQORObject* object) override;
    void SetExpanded(TMUZTreeNode* node, bool expanded) override;
    void SetImageIndex(TMUZTreeNode* node, int index) override;
    void SetSelectedIndex(TMUZTreeNode* node, int index) override;
    void UseDataImages() override;
    void BeginUpdate() override;
    void EndUpdate() override;
    TQORObject* GetNodeObject(TMUZTreeNode* node) const override;
    void SetNodeText(TMUZTreeNode* node, const std::string& text) override;
    int GetImageIndex(TMUZTreeNode* node) const override;

    // The sink's handle of a node of the tree, and back.
    static TMUZTreeNode* Handle(QTreeWidgetItem* item);
    static QTreeWidgetItem* Item(TMUZTreeNode* node);

private:
    QTreeWidget* Tree_;
    int Updates_ = 0;
};
