/*
 * Gives tests of group expressions one opened survey and two views of a result. Dump turns a tree
 * into a compact text to compare with an expected string, and ShapeFault checks the structure and
 * the parent links that Dump does not show. Scan puts a scanner on a text, Read runs one statement
 * through it, and ReadClean also expects that no message was raised. The fixture's helpers all
 * work on the Survey shared by the suite, so whatever one test changes there the next one sees.
 */
#pragma once
#include "parameters/demo_survey_suite.h"
// The demo survey as the target-group tests use it: written and opened once per test suite,
// with helpers that read expressions and dump expression trees.
#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "demo_survey/demo_survey.h"
#include "deflang/def_scanner.h"
#include "parameters/app_survey.h"
#include "parameters/group_expr.h"
#include "support/msg_dump.h"
#include "survey_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>


inline constexpr int GroupDemoWave1 = 700;
inline constexpr int GroupDemoWave2 = 500;

inline std::string MessagesText(const TQORMsgList& messages)
{
    return DumpMsgs(messages);
}

inline std::unique_ptr<TMUVScanner> Scan(const std::string& text, TQORMsgList& messages)
{
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &messages);
    // The first token is read here, so callers can hand the scanner straight to a reading method.
    // The message list is passed by address and has to outlive the scanner.
    scanner->NextToken();
    return scanner;
}

// The tree as a compact text: op(child, child), leaves as question=value|value, code ranges
// as value[codes].
inline std::string Dump(const TMURGroupObject* object)
{
    if (!object)
        return "all";
    if (const auto* node = dynamic_cast<const TMURGroupNode*>(object)) {
        std::string text = node->Operator->ID() + "(";
        for (int i = 0; i < node->Count(); ++i)
            text += (i ? ", " : "") + Dump(node->Children.Item(i));
        return text + ")";
    }
    // Whatever is not a node is taken for a leaf without a check, so pass a node, a leaf or null,
    // but not a value or a bracket placeholder.
    const auto* leaf = dynamic_cast<const TMURGroupVar*>(object);
    std::string text = (leaf->Question ? leaf->Question->GetID() : "?") + "=";
    for (int i = 0; i < leaf->Values->Count(); ++i) {
        const auto* value = dynamic_cast<const TMURGroupValSingle*>(leaf->Values->GetVal(i));
        text += (i ? "|" : "") + (value->Response ? value->Response->GetID() : "?");
        if (const auto* range = dynamic_cast<const TMURGroupValCodeRange*>(value))
            text += "[" + CodeListToUSAString(*range->Codes) + "]";
    }
    return text;
}

// The simplified shape, with consistent parent links; an empty text when it holds.
inline std::string ShapeFault(const TMURGroupNode* node, bool isRoot)
{
    if (!node)
        return {};
    if (node->Count() == 0)
        return "empty node";
    if (node->IsNegation() && node->Count() != 1)
        return "negation with " + std::to_string(node->Count()) + " children";
    // Too few children are accepted at the root alone, and there just for a leaf: and(sex=male)
    // passes, while a root "and" holding a single "not" node is a fault, because the negation
    // should be the root itself.
    if (node->Count() < node->Operator->ParamsCountMin()) {
        if (!isRoot)
            return "inner node with too few children";
        if (!node->VarAt(0))
            return "root with a single node";
    }
    if (isRoot && node->Parent)
        return "root with a parent";
    for (int i = 0; i < node->Count(); ++i) {
        // Dump shows no links, so a child moved to another node with its old parent pointer would
        // go unnoticed without this check.
        const TMURGroupObject* child = node->Children.Item(i);
        if (child->Parent != node)
            return "child without its parent link";
        if (const TMURGroupVar* leaf = node->VarAt(i)) {
            if (!leaf->Question || leaf->Values->Count() == 0)
                return "empty leaf";
            if (leaf->Values->Leaf != leaf)
                return "value list of another leaf";
            for (int k = 0; k < leaf->Values->Count(); ++k)
                if (leaf->Values->GetVal(k)->Parent != leaf)
                    return "value without its leaf";
        } else if (std::string fault = ShapeFault(node->NodeAt(i), false); !fault.empty()) {
            return fault;
        }
    }
    return {};
}

// The demo survey, written and opened once for the suite.
class TGroupDemoSurvey : public TDemoSurveySuite<GroupDemoWave1, GroupDemoWave2> {
protected:

    static TMURRecset* Resp() { return Survey->GetRecset(0); }
    static TMUZQuestion* Question(const std::string& id) { return Survey->Data()->FindQuestion(id, false); }

    // Gives one value per record of the first recordset, so the same index in two columns means
    // the same respondent.
    static std::vector<double> Column(const std::string& name)
    {
        TMURCol* col = Resp()->FindColumn(name);
        EXPECT_NE(col, nullptr) << name;
        TDynDoubleArr values;
        Resp()->ReadColumnValues(col, values);
        return values;
    }

    // Reads "expr = text;" into the expression; the messages go to the list.
    static std::unique_ptr<TMURGroupExpr> Read(const std::string& text, TQORMsgList& messages)
    {
        auto expr = std::make_unique<TMURGroupExpr>(Survey);
        auto scanner = Scan("expr = " + text + ";", messages);
        EXPECT_TRUE(expr->ReadExprStatement(*scanner));
        // The statement must use up the whole text; tokens left behind would mean that the reader
        // stopped early.
        EXPECT_TRUE(scanner->Token()->IsA(TQORTokenEOF::Class)) << text;
        return expr;
    }
    static std::unique_ptr<TMURGroupExpr> ReadClean(const std::string& text)
    {
        TQORMsgList messages(100, 100);
        auto expr = Read(text, messages);
        EXPECT_EQ(messages.Count(), 0) << text << "\n" << MessagesText(messages);
        return expr;
    }

    // A leaf question = response (or response in [codes] when codes are given).
    static std::unique_ptr<TMURGroupVar> Leaf(const std::string& question, const std::string& response)
    {
        // The leaf starts without a parent; AddVar takes it over and links it. Both identifiers
        // must exist in the survey, since the lookups are used unchecked.
        auto leaf = std::make_unique<TMURGroupVar>(nullptr, Survey);
        leaf->Question = Question(question);
        leaf->Values->AddSingle(leaf->Question->Responses().FindResponse(response));
        return leaf;
    }

};
