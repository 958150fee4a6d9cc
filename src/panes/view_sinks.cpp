#include "panes/view_sinks.h"

#include "framework/gui/controls.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

const QList<QIcon>& MURVariablesImages()
{
    static const QList<QIcon> images = [] {
        QStyle* style = QApplication::style();
        const QIcon folder = style->standardIcon(QStyle::SP_DirIcon);
        const QIcon file = style->standardIcon(QStyle::SP_FileIcon);
        const QIcon grid = style->standardIcon(QStyle::SP_FileDialogDetailedView);
        const QIcon group = style->standardIcon(QStyle::SP_FileDialogContentsView);
        const QIcon userDef = style->standardIcon(QStyle::SP_FileDialogInfoView);
        QList<QIcon> list;
        for (int i = 0; i < 16; ++i)
            list.append(file);
        list[0] = folder;
        list[4] = grid;
        list[6] = group;
        list[10] = userDef;
        return list;
    }();
    return images;
}

TMUZTreeNode* TQORTreeWidgetSink::Handle(QTreeWidgetItem* item) { return reinterpret_cast<TMUZTreeNode*>(item); }

QTreeWidgetItem* TQORTreeWidgetSink::Item(TMUZTreeNode* node) { return reinterpret_cast<QTreeWidgetItem*>(node); }

TMUZTreeNode* TQORTreeWidgetSink::AddNode(TMUZTreeNode* parent, const std::string& caption, TMUZSimpleDataObject* data)
{
    return AddObjectNode(parent, caption, data);
}

TMUZTreeNode* TQORTreeWidgetSink::AddObjectNode(TMUZTreeNode* parent, const std::string& caption, TQORObject* object)
{
    auto* item = parent ? new QTreeWidgetItem(Item(parent)) : new QTreeWidgetItem(Tree_);
    item->setText(0, QString::fromStdString(caption));
    SetItemObject(item, object);
    return Handle(item);
}

void TQORTreeWidgetSink::SetExpanded(TMUZTreeNode* node, bool expanded)
{
    if (node)
        Item(node)->setExpanded(expanded);
}

void TQORTreeWidgetSink::SetImageIndex(TMUZTreeNode* node, int index)
{
    if (node)
        SetTreeNodeImage(Item(node), index);
}

void TQORTreeWidgetSink::SetSelectedIndex(TMUZTreeNode* node, int index)
{
    // One image serves both states.
    SetImageIndex(node, index);
}

void TQORTreeWidgetSink::UseDataImages() { SetTreeImages(Tree_, MURVariablesImages()); }

void TQORTreeWidgetSink::BeginUpdate()
{
    if (Updates_++ == 0)
        Tree_->setUpdatesEnabled(false);
}

void TQORTreeWidgetSink::EndUpdate()
{
    if (Updates_ > 0 && --Updates_ == 0)
        Tree_->setUpdatesEnabled(true);
}

TQORObject* TQORTreeWidgetSink::GetNodeObject(TMUZTreeNode* node) const { return node ? ItemObject(Item(node)) : nullptr; }

void TQORTreeWidgetSink::SetNodeText(TMUZTreeNode* node, const std::string& text)
{
    if (node)
        Item(node)->setText(0, QString::fromStdString(text));
}

int TQORTreeWidgetSink::GetImageIndex(TMUZTreeNode* node) const { return node ? TreeNodeImage(Item(node)) : -1; }
