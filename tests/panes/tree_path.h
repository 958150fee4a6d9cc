#pragma once
// A tree's node found by the path of captions from the top level, joined by "/".
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <string>

// The first node whose captions from the top level down, joined by "/", are the path; a test
// failure and null when there is none.
inline QTreeWidgetItem* FindPath(QTreeWidget* tree, const std::string& path)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        std::string p = (*it)->text(0).toStdString();
        for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            p = up->text(0).toStdString() + "/" + p;
        if (p == path)
            return *it;
    }
    ADD_FAILURE() << "no node " << path;
    return nullptr;
}
