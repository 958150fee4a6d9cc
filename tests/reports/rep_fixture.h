/*
 * Supplies report tests with a shared survey and with two sinks that store what they receive in
 * public vectors. Report code draws through the print engine interface; each text, line and chart
 * is kept with the page that was current at that moment, and a test compares the vectors
 * afterwards. Tree-building code gets node pointers from the view, and Dump turns the nodes into
 * one comparable string. Functions here are inline, so several test sources can include them.
 */
#pragma once
// Fixtures of the report tests: the demo survey (written and opened once), stand-in
// parameters registered under their definition keys, a recording print engine and a
// recording tree view.
#include "datakit/data_objects.h"
#include "datakit/datakit_messages.h"
#include "datakit/question_tree.h"
#include "datakit/read_helpers.h"
#include "demo_survey/demo_survey.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/chart.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/params.h"
#include "parameters/question_par.h"
#include "parameters/rw_object_files.h"
#include "parameters/survey_fixture.h"
#include "reports/rep_print.h"
#include "results/res_elems.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The program's parameter classes and result elements.
inline void RegisterTestParameters()
{
    RegisterResultElements();
    RegisterRWObjectClasses();
}

// ---------------------------------------------------------------------------------------
// The demo survey, written and opened once for every test that asks for it.

inline TMURSurvey& DemoReportSurvey()
{
    // Declared before the survey so that it outlives it at program exit: the survey's file lies in
    // this folder.
    static std::unique_ptr<TTempFolder> folder;
    static std::unique_ptr<TMURSurvey> survey;
    // The pointer doubles as the "already opened" flag. Later callers get the same object, so a
    // change one test makes to the survey is seen by the next.
    if (!survey) {
        folder = std::make_unique<TTempFolder>();
        TQORMsgList messages(100, 100);
        const std::string file = folder->File("demo.wsv");
        WriteSurveyFile(file, DemoSurveyData(60, 40));
        survey = OpenSurvey(file, messages);
    }
    return *survey;
}

// ---------------------------------------------------------------------------------------
// A print engine that records every text with its page, position and font. Every character
// is one unit wide, a line is as high as its font's points.

class TRecordingPrintEngine : public IMURPrintEngine {
public:
    struct TText {
        int Page;
        int X;
        int Y;
        std::string Text;
        std::string Font;
    };

    TRecordingPrintEngine(int width, int height, TMURPageMargins margins)
        : Width_(width), Height_(height), Margins_(margins)
    {
    }

    void SetFont(const std::string& name, int points, bool bold) override
    {
        // Gives strings such as "Arial 12 bold" or "Arial 8", which tests compare literally. The
        // points are kept apart because TextHeight answers with them.
        Font_ = name + " " + std::to_string(points) + (bold ? " bold" : "");
        Points_ = points;
    }
    int TextHeight(const std::string& text) override
    {
        (void)text;
        // The height depends on the last SetFont alone, not on the text, so a caller must set the
        // font before it measures.
        return Points_;
    }
    void TextOut(int x, int y, const std::string& text) override
    {
        Texts.push_back({Page, x, y, text, Font_});
    }
    // Splits at line feeds, drops one carriage return before each, then cuts hard at the width
    // without looking for word ends. With width 4, "ab\r\nabcdef" gives "ab", "abcd", "ef". The
    // width must be at least 1, as 0 would never shorten the line.
    std::vector<std::string> BreakLines(const std::string& text, int width) override
    {
        std::vector<std::string> lines;
        std::size_t from = 0;
        for (;;) {
            std::size_t lf = text.find('\n', from);
            // Without a further line feed the count is npos, which makes substr take the rest of
            // the text.
            std::string line = text.substr(from, lf == std::string::npos ? lf : lf - from);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // The body runs before the test, so an empty line still yields one empty entry; blank
            // lines keep their height and empty text gives one line.
            do {
                lines.push_back(line.substr(0, static_cast<std::size_t>(width)));
                line = line.size() > static_cast<std::size_t>(width) ? line.substr(width) : "";
            } while (!line.empty());
            if (lf == std::string::npos)
                break;
            from = lf + 1;
        }
        return lines;
    }
    int PageWidth() override { return Width_; }
    int PageHeight() override { return Height_; }
    TMURPageMargins Margins() override { return Margins_; }
    void DrawLine(int x1, int y1, int x2, int y2, TColor color) override
    {
        Lines.push_back({Page, x1, y1, x2, y2, color});
    }
    void DrawChart(const TQORChart& chart, const TMURPageRect& rect) override
    {
        // The chart is stored in its text form, so the record does not depend on the chart object
        // living on.
        Charts.push_back({Page, rect, ComponentToText(chart)});
    }
    void NewPage() override
    {
        ++Page;
        // A runaway printing stops the test instead of the machine.
        if (Page > 1000)
            throw std::runtime_error("printing does not end");
    }

    // The texts of one page in printing order.
    std::vector<std::string> PageTexts(int page) const
    {
        std::vector<std::string> texts;
        for (const TText& t : Texts)
            if (t.Page == page)
                texts.push_back(t.Text);
        return texts;
    }

    struct TLine {
        int Page;
        int X1, Y1, X2, Y2;
        TColor Color;
    };

    struct TDrawnChart {
        int Page;
        TMURPageRect Rect;
        std::string Text; // the chart's text form
    };

    std::vector<TText> Texts;
    std::vector<TLine> Lines;
    std::vector<TDrawnChart> Charts;
    // Starts at 1 and grows with each NewPage, so after a run it is also the number of pages.
    int Page = 1;

private:
    int Width_;
    int Height_;
    TMURPageMargins Margins_;
    std::string Font_;
    // Height in use until the first SetFont.
    int Points_ = 10;
};

// ---------------------------------------------------------------------------------------
// A tree view that records its nodes as indented lines ("+" expanded, "-" collapsed).

struct TMUZTreeNode {
    std::string Caption;
    // Kept and handed back as a plain pointer; the view does not delete it.
    TQORObject* Object = nullptr;
    TMUZTreeNode* Parent = nullptr;
    bool Expanded = false;
};

class TRecordingTreeView : public TMUZObjectTreeSink {
public:
    TMUZTreeNode* AddNode(TMUZTreeNode* parent, const std::string& caption,
                          TMUZSimpleDataObject* data) override
    {
        return AddObjectNode(parent, caption, data);
    }
    TMUZTreeNode* AddObjectNode(TMUZTreeNode* parent, const std::string& caption,
                                TQORObject* object) override
    {
        // Each node has its own heap block, so the pointer returned here, and the Parent pointers
        // of children, stay valid when the vector grows.
        Nodes.push_back(std::make_unique<TMUZTreeNode>(TMUZTreeNode{caption, object, parent}));
        return Nodes.back().get();
    }
    TQORObject* GetNodeObject(TMUZTreeNode* node) const override { return node->Object; }
    void SetNodeText(TMUZTreeNode* node, const std::string& text) override { node->Caption = text; }
    int GetImageIndex(TMUZTreeNode*) const override { return -1; }
    void SetExpanded(TMUZTreeNode* node, bool expanded) override { node->Expanded = expanded; }
    void SetImageIndex(TMUZTreeNode*, int) override {}
    void SetSelectedIndex(TMUZTreeNode*, int) override {}
    void UseDataImages() override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}

    // Writes nodes in the order they were added, not in tree order: a child added late to an early
    // parent appears at the end. Depth is counted by walking up the parents, two spaces a level,
    // so an expanded "A" with child "B" gives "+ A" and then "  - B".
    std::string Dump() const
    {
        std::string text;
        for (const auto& node : Nodes) {
            int depth = 0;
            for (const TMUZTreeNode* p = node->Parent; p; p = p->Parent)
                ++depth;
            text += std::string(static_cast<std::size_t>(2 * depth), ' ') +
                    (node->Expanded ? "+ " : "- ") + node->Caption + "\n";
        }
        return text;
    }

    std::vector<std::unique_ptr<TMUZTreeNode>> Nodes;
};
