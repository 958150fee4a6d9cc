#pragma once
// The Qt views behind the data kit's view sinks: data objects, parameters and their
// sub-parameters add their items and nodes to a QListWidget or a QTreeWidget through these
// adapters. Every item carries its object under controls.h's item role; image indexes refer
// to the shared image lists below.
#include "datakit/data_objects.h"

#include <QIcon>
#include <QList>

#include <string>

class QListWidget;
class QListWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;

// The opaque handles of the sinks are the Qt items themselves.
QTreeWidgetItem* MURTreeItem(TMUZTreeNode* node);
TMUZTreeNode* MURTreeNode(QTreeWidgetItem* item);
QListWidgetItem* MURListItem(TMUZListItem* item);
TMUZListItem* MURListHandle(QListWidgetItem* item);

// ---- shared images -------------------------------------------------------------------------

// The images of the survey's variables, by the indexes the data objects and parameters use:
// 0 folder, 1 question, 2 response, 3 question with several column sets, 4 grid question,
// 5 station or title, 6 target-group expression, 7 value, 8 price list, 9 price,
// 10 user definition.
const QList<QIcon>& MURVarsImages();
// The images of sub-parameters: 0 grouped, 1 split, 2 hidden.
const QList<QIcon>& MURParMultiImages();
// The image list a read/write object names (TMURRWObject::GetImageList): "ParMulti_ImageList"
// gives the sub-parameter images, any other name the variables images.
const QList<QIcon>& MURImageList(const std::string& name);
// The tree shows the named image list.
void MURUseImageList(QTreeWidget* tree, const std::string& name);

// ---- sinks ---------------------------------------------------------------------------------

// Appends items to a list widget.
class TMURListWidgetSink : public TMUZListViewSink {
public:
    explicit TMURListWidgetSink(QListWidget* list) : List_(list) {}
    TMUZListItem* AddItem(const std::string& caption, TMUZSimpleDataObject* data) override;

    QListWidget* List() const { return List_; }

private:
    QListWidget* List_;
};

// Adds nodes to a tree widget; serves as the plain tree sink of the data objects and as the
// object tree sink of the parameters. BeginUpdate and EndUpdate nest: the tree paints again
// only after the outermost EndUpdate.
class TMURTreeWidgetSink : public TMUZObjectTreeSink {
public:
    explicit TMURTreeWidgetSink(QTreeWidget* tree) : Tree_(tree) {}
    ~TMURTreeWidgetSink() override;

    TMUZTreeNode* AddNode(TMUZTreeNode* parent, const std::string& caption, TMUZSimpleDataObject* data) override;
    void SetExpanded(TMUZTreeNode* node, bool expanded) override;
    void SetImageIndex(TMUZTreeNode* node, int index) override;
    // The tree shows one image for both states: the image index is set.
    void SetSelectedIndex(TMUZTreeNode* node, int index) override;
    void UseDataImages() override;
    void BeginUpdate() override;
    void EndUpdate() override;

    TMUZTreeNode* AddObjectNode(TMUZTreeNode* parent, const std::string& caption, TQORObject* object) override;
    TQORObject* GetNodeObject(TMUZTreeNode* node) const override;
    void SetNodeText(TMUZTreeNode* node, const std::string& text) override;
    int GetImageIndex(TMUZTreeNode* node) const override;

    QTreeWidget* Tree() const { return Tree_; }

private:
    QTreeWidget* Tree_;
    int Updating_ = 0;
    bool OwnsUpdates_ = false;
};
