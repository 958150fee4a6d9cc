#pragma once
// The demo survey opened as the windows open it, for the target-group editors' tests, and
// helpers that find nodes of their trees by caption.
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "deflang/code_lists.h"
#include "demo_survey/demo_survey.h"
#include "framework/gui/controls.h"
#include "panes/win_survey.h"
#include "parameters/group_expr.h"
#include "support/lang_fixture.h"
#include "support/scratch_folder.h"
#include "surveywriter/survey_file_writer.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class DemoSurveyTest : public TScratchFolderTest {
protected:
    DemoSurveyTest() : TScratchFolderTest("qor-groups") {}

    // The survey file written with the data and opened.
    std::unique_ptr<TMURWinSurvey> OpenDemo(const TSurveyFileData& data)
    {
        const std::string file = Path("demo" + std::to_string(++Files_) + ".wsv");
        WriteSurveyFile(file, data);
        RegisterAppSurveyClasses();
        auto survey = TMUBSurvey::Create<TMURWinSurvey>(file);
        survey->Open(file);
        survey->AfterOpen();
        return survey;
    }

    ScopedLanguage English{"enu"};

private:
    int Files_ = 0;
};

// The node reached by the captions from the top level down; null when a step is missing.
inline QTreeWidgetItem* FindNode(QTreeWidget* tree, const std::vector<std::string>& path)
{
    QTreeWidgetItem* node = nullptr;
    for (const std::string& caption : path) {
        const int count = node ? node->childCount() : tree->topLevelItemCount();
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem* child = node ? node->child(i) : tree->topLevelItem(i);
            if (child->text(0).toStdString() == caption)
                found = child;
        }
        if (!found)
            return nullptr;
        node = found;
    }
    return node;
}

// The captions of the tree, one line per node, indented by two blanks per level.
inline std::string TreeText(QTreeWidget* tree)
{
    std::string text;
    std::vector<std::pair<QTreeWidgetItem*, int>> stack;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        stack.emplace_back(tree->topLevelItem(i), 0);
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        text += std::string(2 * depth, ' ') + node->text(0).toStdString() + "\n";
        for (int i = node->childCount() - 1; i >= 0; --i)
            stack.emplace_back(node->child(i), depth + 1);
    }
    return text;
}

// The expression as a compact text: op(child, child), leaves as question=value|value, code
// ranges as value[codes]; "all" without an expression.
inline std::string DumpExpr(const TMURGroupObject* object)
{
    if (!object)
        return "all";
    if (const auto* node = dynamic_cast<const TMURGroupNode*>(object)) {
        std::string text = node->Operator->ID() + "(";
        for (int i = 0; i < node->Count(); ++i)
            text += (i ? ", " : "") + DumpExpr(node->Children.Item(i));
        return text + ")";
    }
    const auto* leaf = dynamic_cast<const TMURGroupVar*>(object);
    if (!leaf)
        return "?";
    std::string text = (leaf->Question ? leaf->Question->GetID() : "?") + "=";
    for (int i = 0; i < leaf->Values->Count(); ++i) {
        const auto* value = dynamic_cast<const TMURGroupValSingle*>(leaf->Values->GetVal(i));
        text += (i ? "|" : "") + (value && value->Response ? value->Response->GetID() : "?");
        if (const auto* range = dynamic_cast<const TMURGroupValCodeRange*>(value))
            text += "[" + CodeListToUSAString(*range->Codes) + "]";
    }
    return text;
}
