// Writes the synthetic survey of the table benchmarks, lays out and computes a table with
// rows q1 nested with q2 and five statistics, columns q3 nested with q5 and both margins, and
// shows it in the table pane's grid offscreen at 1600 x 1000. Times the grid's rebuild with
// the fitting of its cells, then 200 frames of scrolling (a line, a page, to the end and back,
// down and up, right and left), each a full repaint into an image, and a select-all. After
// every scroll the text the model gives for each cell in sight must equal the table's text; a
// difference ends the run with exit code 1.
// Usage: bench_grid [RESPONDENTS]
#include "bench_survey/bench_survey.h"
#include "datakit/question_tree.h"
#include "datakit/stat_kinds.h"
#include "datakit/survey_info.h"
#include "datakit/weights.h"
#include "framework/gui/grid.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "results/res_elems.h"
#include "shell/report/table_model.h"
#include "shell/report/table_pane.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Ms(TClock::time_point start) { return std::chrono::duration<double, std::milli>(TClock::now() - start).count(); }

// Whether every cell in sight shows the table's text; the count of cells in sight.
bool TextsInSightEqual(const TQORGrid& grid, const TMURTableModel& model, const TMURRepElemTable& table, int& cells)
{
    const QRect area = grid.viewport()->rect();
    int top = grid.rowAt(area.top()), bottom = grid.rowAt(area.bottom());
    int left = grid.columnAt(area.left()), right = grid.columnAt(area.right());
    if (bottom < 0)
        bottom = model.rowCount() - 1;
    if (right < 0)
        right = model.columnCount() - 1;
    top = std::max(top, 0);
    left = std::max(left, 0);
    cells = 0;
    bool equal = true;
    auto check = [&](int row, int col) {
        ++cells;
        if (model.index(row, col).data().toString().toStdString() != table.GetCellText(col, row)) {
            if (equal)
                std::printf("bench_grid: cell (%d, %d) shows another text than the table's\n", col, row);
            equal = false;
        }
    };
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col)
            check(row, col);
    // The frozen header rows and columns stay in sight wherever the data is scrolled to.
    for (int row = 0; row < std::min(grid.FrozenRows(), top); ++row)
        for (int col = left; col <= right; ++col)
            check(row, col);
    for (int col = 0; col < std::min(grid.FrozenCols(), left); ++col)
        for (int row = top; row <= bottom; ++row)
            check(row, col);
    return equal;
}

} // namespace

int main(int argc, char** argv)
{
    const int respondents = argc > 1 ? std::atoi(argv[1]) : 100000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterAppSurveyClasses();
    RegisterResultElements();
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("bench_grid_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/bench.wsv";
    WriteBenchSurvey(file, respondents);

    TQORMsgList messages(100, 100);
    auto survey = TMUBSurvey::Create<TMURSurvey>(file);
    survey->Open(file, messages);
    TMURRep report(survey.get());
    auto owned = std::make_unique<TMURRepElemAnalysis>(&report.Root(), survey.get());
    TMURRepElemAnalysis& analysis = *owned;
    report.Root().AddChild(std::move(owned));
    TMURParList& list = analysis.ParList();
    list.DataBasedOn = survey->DataBasedOnList().Item(0);
    list.Weight = survey->WeightList()->FindByID("wt");
    std::array<TMURParDefQuestions*, 5> questions{};
    for (int q = 0; q < 5; ++q) {
        auto par = std::make_unique<TMURParDefQuestions>(survey.get());
        par->Questions = {survey->Data()->FindQuestion("q" + std::to_string(q + 1), false)};
        questions[static_cast<std::size_t>(q)] = par.get();
        list.AddPar(std::move(par));
    }
    auto statsPar = std::make_unique<TMURParStats>(survey.get());
    TMURParStats& stats = *statsPar;
    stats.Stats.Clear();
    for (const TMUZStatClass* kind : {&TMUZStatCntW::Class(), &TMUZStatCntA::Class(), &TMUZStatPctCol::Class(),
                                      &TMUZStatPctRow::Class(), &TMUZStatPctLayer::Class()})
        if (TMUZStat* stat = survey->Info()->StatList().FindByClass(*kind))
            stats.Stats.AddRef(stat);
    stats.RowMargins = true;
    stats.ColMargins = true;
    list.AddPar(std::move(statsPar));

    auto table = std::make_unique<TMURRepElemTable>(&analysis, survey.get());
    TMURRepElemTable& t = *table;
    analysis.AddChild(std::move(table));
    t.AddRowParam(questions[0], false);
    t.AddRowParam(questions[1], false);
    t.AddRowParam(&stats, false);
    t.AddColParam(questions[2], false);
    t.AddColParam(questions[4], false);
    t.BuildGrid(true);
    MURCalculateTable(t);

    TMURTableGridPane pane(nullptr, t);
    pane.resize(1600, 1000);
    // Laid out and updated as if on screen; each frame paints once, into the image.
    pane.setAttribute(Qt::WA_DontShowOnScreen);
    pane.show();
    QApplication::processEvents();
    TQORGrid& grid = pane.Grid();

    // The rebuild with fitting, best of three.
    double rebuild = 1e300;
    for (int r = 0; r < 3; ++r) {
        const auto start = TClock::now();
        pane.RebuildGrid(false);
        QApplication::processEvents();
        rebuild = std::min(rebuild, Ms(start));
    }

    QImage image(grid.size() * grid.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(grid.devicePixelRatio());
    QScrollBar* vertical = grid.verticalScrollBar();
    QScrollBar* horizontal = grid.horizontalScrollBar();
    const QAbstractSlider::SliderAction steps[] = {
        QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderToMaximum,
        QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderPageStepSub, QAbstractSlider::SliderToMinimum,
    };
    std::vector<double> frames;
    bool equal = true;
    int cells = 0;
    for (int frame = 0; frame < 200; ++frame) {
        const int step = frame % 12;
        QScrollBar* bar = step < 6 ? vertical : horizontal;
        const auto start = TClock::now();
        bar->triggerAction(steps[step % 6]);
        QApplication::processEvents();
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            grid.render(&painter);
        }
        frames.push_back(Ms(start));
        int inSight = 0;
        equal = TextsInSightEqual(grid, pane.Model(), t, inSight) && equal;
        cells = std::max(cells, inSight);
    }
    const auto selectStart = TClock::now();
    pane.SelectAll();
    QApplication::processEvents();
    {
        QPainter painter(&image);
        grid.render(&painter);
    }
    const double selectAll = Ms(selectStart);
    std::filesystem::remove_all(folder);

    std::sort(frames.begin(), frames.end());
    const double p95 = frames[static_cast<std::size_t>(0.95 * static_cast<double>(frames.size() - 1))];
    const double mean = [&] {
        double sum = 0;
        for (double f : frames)
            sum += f;
        return sum / static_cast<double>(frames.size());
    }();
    std::printf("%d respondents, table %d x %d visible cells (rows x columns)\n", respondents,
                t.GetVisibleRowCount(), t.GetVisibleColCount());
    std::printf("frames: mean %.2f ms, median %.2f ms, max %.2f ms; select-all %.1f ms\n", mean,
                frames[frames.size() / 2], frames.back(), selectAll);
    std::printf("bench_grid: frame p95 %.1f ms, rebuild %.1f ms, %d cells, texts %s\n", p95, rebuild,
                t.GetVisibleRowCount() * t.GetVisibleColCount(), equal ? "equal" : "differ");
    return equal ? 0 : 1;
}
