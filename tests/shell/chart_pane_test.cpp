// The chart pane on the demo report's chart (series per age group, a point per sex): what it
// shows, series in columns and rows, the settings dialog and the looks it leaves in the
// selectors, copies on white, move mode, the menu, and templates saved and applied.
#include "rep_window_fixture.h"
#include "access_keys.h"
#include "modal_script.h"

#include "datakit/stat_kinds.h"
#include "datakit/survey_info.h"
#include "framework/dialogs.h"
#include "framework/gui/chart_gallery.h"
#include "framework/strutils.h"
#include "panes/general/load_save.h"
#include "parameters/chart_template.h"
#include "parameters/rw_object_files.h"
#include "results/res_cell.h"
#include "results/selectors.h"
#include "shell/report/chart_dialog.h"
#include "shell/report/chart_options.h"
#include "shell/report/chart_pane.h"
#include "shell/report/pivot.h"
#include "shell/report/rep_panes.h"
#include "shell/report/table_commands.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QValueAxis>
#include <QWidgetAction>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

class ChartPaneTest : public RepWindowTest {
protected:
    // The demo report opened with its chart selected; the statistic is the survey's first
    // one unless a kind is given.
    TMURRepPaneChart_Frame& OpenChart(const TMUZStatClass* statKind = nullptr)
    {
        // The statistic in the layers gives the cells their values.
        Window = Open(DemoReport([statKind](TMURRep& r) {
            auto* analysis = static_cast<TMURRepElemAnalysis*>(r.Root().GetChild(0));
            auto* table = static_cast<TMURRepElemTable*>(analysis->GetChild(0));
            if (statKind) {
                auto& stats = static_cast<TMURParStats&>(*analysis->ParList().GetPar(2));
                stats.Stats.Clear();
                stats.Stats.AddRef(r.Survey()->Info()->StatList().FindByClass(*statKind));
            }
            table->LayerParams().AddRef(analysis->ParList().GetPar(2));
            table->BuildGrid(true);
            MURCalculateTable(*table);
        }));
        Elem = static_cast<TMURRepElemChart*>(Window->Report().Root().GetChild(0)->GetChild(0)->GetChild(0));
        Window->SelectElement(Elem);
        auto* pane = dynamic_cast<TMURRepPaneChart_Frame*>(Elem->Pane);
        EXPECT_TRUE(pane);
        Window->SetModified(false);
        return *pane;
    }
    TMURRepElemTable& Table() const { return *Elem->GetTable(); }
    TMURRepPaneTable_Frame& TablePane() const { return *dynamic_cast<TMURRepPaneTable_Frame*>(Table().Pane); }

    static std::vector<std::string> Looks(const TQORChart& chart)
    {
        std::vector<std::string> looks;
        for (const auto& s : chart.Series)
            looks.push_back(std::string(s->ClassName()) + " " + std::to_string(s->SeriesColor));
        return looks;
    }
    static std::vector<std::string> Titles(const TQORChart& chart)
    {
        std::vector<std::string> titles;
        for (const auto& s : chart.Series)
            titles.push_back(s->Title);
        return titles;
    }

    TMURRepWindow_Form* Window = nullptr;
    TMURRepElemChart* Elem = nullptr;
};

TEST_F(ChartPaneTest, ThePaneShowsTheChartOfItsTable)
{
    TMURRepPaneChart_Frame& pane = OpenChart();
    EXPECT_TRUE(pane.isVisible());
    ASSERT_TRUE(Table().Pane) << "the table's pane is made, hidden";
    EXPECT_FALSE(TablePane().isVisible());
    EXPECT_EQ(Elem->SeriesIn, 0);
    EXPECT_GE(pane.Chart().Series.size(), 2u);
    EXPECT_EQ(pane.ChartView->chart()->series().isEmpty(), false);
    EXPECT_TRUE(pane.ChartView->isVisibleTo(&pane));
    EXPECT_FALSE(pane.NoData_Label->isVisibleTo(&pane));
    EXPECT_TRUE(pane.ChartSeriesInRows_Action->isChecked());
    EXPECT_FALSE(pane.ChartSeriesInCols_Action->isChecked());
    EXPECT_TRUE(pane.ChartTemplate_Action->isEnabled());
    EXPECT_TRUE(pane.ChartTemplateApply_Action->isEnabled());
    // The orthogonal view belongs to 3D.
    const bool view3D = pane.Chart().View3D.View3D;
    EXPECT_EQ(pane.ChartOrthogonalChange_Action->isEnabled(), view3D);
    pane.ChartDimChange_Action->trigger();
    EXPECT_EQ(pane.Chart().View3D.View3D, !view3D);
    EXPECT_EQ(pane.ChartOrthogonalChange_Action->isEnabled(), !view3D);
    EXPECT_TRUE(Window->GetModified());
    EXPECT_EQ(TextToComponent(UndoubleSubstr(Elem->ChartText(), ">>"))->View3D.View3D, !view3D)
        << "the template follows";
}

// A chart whose selectors pick no line of the table is hidden behind the notice; the
// template actions need series.
TEST_F(ChartPaneTest, NothingToPlotShowsTheNotice)
{
    TMURRepPaneChart_Frame& pane = OpenChart();
    int col = 0, row = 0;
    Table().FindFirstResult(col, row);
    auto* cell = dynamic_cast<TMURRes*>(Table().GetCellObject(col, row));
    ASSERT_TRUE(cell);
    // Column selectors made of a row's elements match no column.
    Elem->ColSelectors().AddDataInfo(cell->RowElems(), true);
    TablePane().RefreshGrid();
    EXPECT_TRUE(pane.Chart().Series.empty());
    EXPECT_FALSE(pane.ChartView->isVisibleTo(&pane));
    EXPECT_TRUE(pane.NoData_Label->isVisibleTo(&pane));
    EXPECT_EQ(pane.NoData_Label->text().toStdString(), "In the table there is no data the chart is connected with.");
    EXPECT_FALSE(pane.ChartTemplate_Action->isEnabled());
    EXPECT_FALSE(pane.ChartTemplateApply_Action->isEnabled());
    Elem->ColSelectors().Clear();
    TablePane().RefreshGrid();
    EXPECT_TRUE(pane.ChartView->isVisibleTo(&pane));
    EXPECT_FALSE(pane.NoData_Label->isVisibleTo(&pane));
}

// Both switches store the template first, so that going to columns and back gives the first
// look again; the switch already in force changes nothing.
TEST_F(ChartPaneTest, SeriesInColumnsAndBackRestoresTheLook)
{
    TMURRepPaneChart_Frame& pane = OpenChart();
    pane.Chart().Series[0]->SeriesColor = clOlive;
    pane.StoreTemplate();
    const std::vector<std::string> first = Looks(pane.Chart());
    const std::vector<std::string> rows = Titles(pane.Chart());

    pane.ChartSeriesInRows_Action->trigger();
    EXPECT_FALSE(Window->GetModified());
    EXPECT_EQ(Looks(pane.Chart()), first);

    pane.ChartSeriesInCols_Action->trigger();
    EXPECT_EQ(Elem->SeriesIn, 1);
    EXPECT_TRUE(Window->GetModified());
    EXPECT_TRUE(pane.ChartSeriesInCols_Action->isChecked());
    EXPECT_FALSE(pane.ChartSeriesInRows_Action->isChecked());
    EXPECT_NE(Titles(pane.Chart()), rows);

    pane.ChartSeriesInRows_Action->trigger();
    EXPECT_EQ(Elem->SeriesIn, 0);
    EXPECT_EQ(Titles(pane.Chart()), rows);
    EXPECT_EQ(Looks(pane.Chart()), first);
}

// The settings dialog: a series' colour, a series removed, nothing changed, cancelled. A
// change rebuilds the selectors from the series left, and the looks last through a
// recalculation of the table.
TEST_F(ChartPaneTest, TheSettingsDialogStoresTheSeriesLooks)
{
    const struct {
        const char* Name;
        std::function<void(TMURChartOptionsDialog&)> Edit;
        bool Ok;
        int RemovedSeries; // -1: none
        TColor SecondColor; // clNone: unchanged
        bool Modified;
        bool SelectorsMade;
    } cases[] = {
        {"second series recoloured",
         [](TMURChartOptionsDialog& d) {
             d.Series_ListBox->setCurrentRow(1);
             d.SetSeriesColor(clFuchsia);
         },
         true, -1, clFuchsia, true, true},
        {"first series removed",
         [](TMURChartOptionsDialog& d) {
             d.Series_ListBox->setCurrentRow(0);
             d.SeriesRemove_Button->click();
         },
         true, 0, clNone, true, true},
        {"nothing changed", [](TMURChartOptionsDialog&) {}, true, -1, clNone, true, false},
        {"cancelled",
         [](TMURChartOptionsDialog& d) {
             d.Series_ListBox->setCurrentRow(1);
             d.SetSeriesColor(clFuchsia);
         },
         false, -1, clNone, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURRepPaneChart_Frame& pane = OpenChart();
        const std::vector<std::string> titles = Titles(pane.Chart());
        const TColor second = pane.Chart().Series[1]->SeriesColor;
        ASSERT_EQ(Elem->RowSelectors().Count(), 0);
        TModalScript script({[&](QWidget* w) {
            auto* dialog = qobject_cast<TMURChartOptionsDialog*>(w);
            ASSERT_TRUE(dialog);
            c.Edit(*dialog);
            dialog->done(c.Ok ? QDialog::Accepted : QDialog::Rejected);
        }});
        pane.ChartOptions_Action->trigger();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(Window->GetModified(), c.Modified);
        EXPECT_EQ(Elem->RowSelectors().Count() > 0, c.SelectorsMade);
        std::vector<std::string> expected = titles;
        if (c.RemovedSeries >= 0)
            expected.erase(expected.begin() + c.RemovedSeries);
        // Recalculated, the table gives the chart the same series and looks.
        TablePane().Recalculate(true);
        EXPECT_EQ(Titles(pane.Chart()), expected);
        const std::size_t at = c.RemovedSeries == 0 ? 0 : 1;
        EXPECT_EQ(pane.Chart().Series[at]->SeriesColor,
                  c.SecondColor != clNone ? c.SecondColor : second);
    }
}

// The colour button asks with the colour dialog; the kind box turns a series into another
// kind that keeps its points.
TEST_F(ChartPaneTest, TheSettingsDialogChangesKindAndColour)
{
    TMURRepPaneChart_Frame& pane = OpenChart();
    const std::size_t points = pane.Chart().Series[0]->Points.size();
    auto options = [](QWidget* w) {
        auto* dialog = qobject_cast<TMURChartOptionsDialog*>(w);
        EXPECT_TRUE(dialog);
        return dialog;
    };
    TModalScript script({[&](QWidget* w) {
                             TMURChartOptionsDialog* dialog = options(w);
                             dialog->Series_ListBox->setCurrentRow(0);
                             dialog->SetSeriesKind(2);
                             // The colour dialog opens once this step is over.
                             QMetaObject::invokeMethod(dialog->SeriesColor_Button, &QPushButton::click,
                                                       Qt::QueuedConnection);
                         },
                         [](QWidget* w) {
                             auto* colors = qobject_cast<QColorDialog*>(w);
                             ASSERT_TRUE(colors);
                             colors->setCurrentColor(QColor(0x10, 0x20, 0x30));
                             colors->accept();
                         },
                         [&](QWidget* w) {
                             TMURChartOptionsDialog* dialog = options(w);
                             dialog->SeriesMarks_CheckBox->setChecked(true);
                             dialog->Title_Memo->setPlainText("a\nb");
                             dialog->done(QDialog::Accepted);
                         }});
    pane.ChartOptions_Action->trigger();
    EXPECT_TRUE(script.Done());
    const TQORChartSeries& first = *pane.Chart().Series[0];
    EXPECT_STREQ(first.ClassName(), "TLineSeries");
    EXPECT_EQ(first.Points.size(), points);
    EXPECT_EQ(first.SeriesColor, RGBToColor(0x10, 0x20, 0x30));
    EXPECT_TRUE(first.Marks.Visible);
    EXPECT_EQ(pane.Chart().Title.Text, (std::vector<std::string>{"a", "b"}));
    TablePane().Recalculate(true);
    EXPECT_STREQ(pane.Chart().Series[0]->ClassName(), "TLineSeries");
}

// A series turned to or from horizontal bars in the settings dialog is drawn at once against
// the value axis its statistic has in that direction: counts on the left or bottom axis,
// percentages on the right or top one, other statistics on the custom axis; categories run
// along the left for horizontal bars and along the bottom otherwise. A recalculation, which
// builds the series again, draws them the same way.
TEST_F(ChartPaneTest, ASeriesTurnedByTheSettingsDialogKeepsItsStatisticsAxis)
{
    const struct {
        const char* Name;
        const TMUZStatClass* Stat;
        bool HorizontalTemplate; // the chart starts from a template of horizontal bars
        int Kind;                // the kind index of the dialog chosen for every series
        const char* ValueAxis;
        Qt::Alignment ValueSide;
        Qt::Alignment CategorySide;
    } cases[] = {
        {"percentages to horizontal bars", &TMUZStatPctCol::Class(), false, 1, "TopAxis",
         Qt::AlignTop, Qt::AlignLeft},
        {"counts to horizontal bars", &TMUZStatCntW::Class(), false, 1, "BottomAxis",
         Qt::AlignBottom, Qt::AlignLeft},
        {"indexes to horizontal bars", &TMUZStatIndex::Class(), false, 1, "CustomAxis",
         Qt::AlignTop, Qt::AlignLeft},
        {"horizontal percentages to bars", &TMUZStatPctCol::Class(), true, 0, "RightAxis",
         Qt::AlignRight, Qt::AlignBottom},
        {"horizontal counts to lines", &TMUZStatCntW::Class(), true, 2, "LeftAxis", Qt::AlignLeft,
         Qt::AlignBottom},
        {"horizontal indexes to lines", &TMUZStatIndex::Class(), true, 2, "CustomAxis",
         Qt::AlignRight, Qt::AlignBottom},
    };
    // Each Qt series as "value axis / its side / the category axis' side".
    auto axes = [](const TMURRepPaneChart_Frame& pane) {
        std::vector<std::string> found;
        for (QAbstractSeries* series : pane.ChartView->chart()->series()) {
            std::string value = "-", valueSide = "-", categorySide = "-";
            for (QAbstractAxis* axis : series->attachedAxes()) {
                const std::string side = std::to_string(static_cast<int>(axis->alignment()));
                if (qobject_cast<QValueAxis*>(axis)) {
                    value = axis->objectName().toStdString();
                    valueSide = side;
                } else if (qobject_cast<QBarCategoryAxis*>(axis)) {
                    categorySide = side;
                }
            }
            found.push_back(value + " / " + valueSide + " / " + categorySide);
        }
        return found;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURRepPaneChart_Frame& pane = OpenChart(c.Stat);
        if (c.HorizontalTemplate) {
            TQORChart horizontal;
            TMURRepElemChart::SetDefaultLook(horizontal);
            horizontal.AddSeries(std::make_unique<THorizBarSeries>());
            Elem->SetTemplateFromChart(horizontal);
            pane.RebuildSeries();
            ASSERT_STREQ(pane.Chart().Series[0]->ClassName(), "THorizBarSeries");
        }
        ASSERT_GE(pane.Chart().Series.size(), 2u);
        TModalScript script({[&](QWidget* w) {
            auto* dialog = qobject_cast<TMURChartOptionsDialog*>(w);
            ASSERT_TRUE(dialog);
            for (int i = 0; i < dialog->Series_ListBox->count(); ++i) {
                dialog->Series_ListBox->setCurrentRow(i);
                dialog->SetSeriesKind(c.Kind);
            }
            dialog->done(QDialog::Accepted);
        }});
        pane.ChartOptions_Action->trigger();
        ASSERT_TRUE(script.Done());
        const std::string expected = std::string(c.ValueAxis) + " / " +
                                     std::to_string(static_cast<int>(c.ValueSide)) + " / " +
                                     std::to_string(static_cast<int>(c.CategorySide));
        const std::vector<std::string> shown = axes(pane);
        ASSERT_FALSE(shown.empty());
        for (const std::string& s : shown)
            EXPECT_EQ(s, expected);
        TablePane().Recalculate(true);
        EXPECT_EQ(axes(pane), shown) << "as a recalculation draws them";
    }
}

// A table with counts and column percentages in its rows: a series per row, the counts
// against the left axis and the percentages against the right one, on screen as the model
// gives them, so that percentages of some 10 to 30 are not measured against millions.
TEST_F(ChartPaneTest, CountsAndPercentagesInTheRowsStandAgainstTheirOwnAxes)
{
    Window = Open(DemoReport([](TMURRep& r) {
        auto* analysis = static_cast<TMURRepElemAnalysis*>(r.Root().GetChild(0));
        auto* table = static_cast<TMURRepElemTable*>(analysis->GetChild(0));
        auto& stats = static_cast<TMURParStats&>(*analysis->ParList().GetPar(2));
        stats.Stats.Clear();
        for (const TMUZStatClass* kind : {&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()})
            stats.Stats.AddRef(r.Survey()->Info()->StatList().FindByClass(*kind));
        table->AddRowParam(&stats, false);
        table->BuildGrid(true);
        MURCalculateTable(*table);
    }));
    Elem = static_cast<TMURRepElemChart*>(
        Window->Report().Root().GetChild(0)->GetChild(0)->GetChild(0));
    Window->SelectElement(Elem);
    auto* pane = dynamic_cast<TMURRepPaneChart_Frame*>(Elem->Pane);
    ASSERT_TRUE(pane);
    std::map<std::string, std::string> wanted; // series title -> its axis
    for (const auto& s : pane->Chart().Series)
        wanted[s->Title] = s->VertAxis == TQORVertAxis::Right  ? "RightAxis"
                           : s->VertAxis == TQORVertAxis::Left ? "LeftAxis"
                                                               : "CustomAxis";
    ASSERT_FALSE(wanted.empty());
    std::map<std::string, std::string> shown;
    double highestPercentage = 0;
    for (QAbstractSeries* series : pane->ChartView->chart()->series()) {
        auto* bars = qobject_cast<QAbstractBarSeries*>(series);
        ASSERT_TRUE(bars);
        std::string axis;
        for (QAbstractAxis* a : series->attachedAxes())
            if (qobject_cast<QValueAxis*>(a))
                axis = a->objectName().toStdString();
        for (QBarSet* set : bars->barSets()) {
            shown[set->label().toStdString()] = axis;
            if (axis == "RightAxis")
                for (int i = 0; i < set->count(); ++i)
                    highestPercentage = std::max(highestPercentage, set->at(i));
        }
    }
    EXPECT_EQ(shown, wanted);
    std::set<std::string> axes;
    for (const auto& [title, axis] : wanted)
        axes.insert(axis);
    EXPECT_EQ(axes, (std::set<std::string>{"LeftAxis", "RightAxis"}));
    EXPECT_GT(highestPercentage, 5);
    EXPECT_LE(highestPercentage, 100);
}

// Copies are drawn at 640 x 480 on white whatever the chart shows on screen, which keeps its
// colours; the SVG copy carries the bitmap as well.
TEST_F(ChartPaneTest, CopiesAreDrawnOnWhite)
{
    TMURRepPaneChart_Frame& pane = OpenChart();
    pane.Chart().Color = clRed;
    pane.Chart().Gradient = {true, clRed, clBlue};
    pane.RebuildSeries();
    const QColor screen = pane.ChartView->chart()->backgroundBrush().color();
    EXPECT_EQ(screen, QColor(Qt::red));

    pane.ChartCopyAsBMP_Action->trigger();
    const QImage image = QApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(640, 480));
    for (QPoint corner : {QPoint(0, 0), QPoint(639, 0), QPoint(0, 479), QPoint(639, 479)})
        EXPECT_EQ(image.pixelColor(corner), QColor(Qt::white)) << corner.x() << "," << corner.y();
    EXPECT_EQ(pane.Chart().Color, clRed);
    EXPECT_EQ(pane.Chart().Gradient, (TQORChartGradient{true, clRed, clBlue}));
    EXPECT_EQ(pane.ChartView->chart()->backgroundBrush().color(), screen);

    pane.ChartCopyAsSVG_Action->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    const QByteArray svg = data->data("image/svg+xml");
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    EXPECT_TRUE(svg.contains("width=\"640")) << svg.left(400).toStdString();
    EXPECT_TRUE(data->hasImage());
    EXPECT_EQ(pane.ChartCopyAsSVG_Action->text().toStdString(), "Copy as &SVG");
}

// The menu of the chart: the parameter menu, a "Chart" heading and the copy actions. The
// heading is drawn as the headings of the table's menu.
TEST_F(ChartPaneTest, TheMenuEndsWithTheCopyActions)
{
    TMURRepPaneChart_Frame& pane = OpenChart();
    std::unique_ptr<QMenu> menu(pane.BuildAnalysisMenu());
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 3);
    auto* heading = qobject_cast<QWidgetAction*>(actions[actions.size() - 3]);
    ASSERT_TRUE(heading) << "a plain section instead of a heading";
    EXPECT_EQ(heading->text().toStdString(), "Chart");
    EXPECT_FALSE(heading->isEnabled());
    auto* label = qobject_cast<QLabel*>(heading->defaultWidget());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text().toStdString(), "Chart");
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    std::unique_ptr<QMenu> tableMenu(
        TablePane().Commands->PopupMenuAt(Table().FirstDataCol(), Table().FirstDataRow()));
    ASSERT_TRUE(tableMenu);
    const QList<QAction*> tableActions = tableMenu->actions();
    const auto tableHeading = std::find_if(tableActions.begin(), tableActions.end(),
                                           [](QAction* a) { return a->text() == "Table"; });
    ASSERT_NE(tableHeading, tableActions.end());
    auto* tableLabel =
        qobject_cast<QLabel*>(qobject_cast<QWidgetAction*>(*tableHeading)->defaultWidget());
    ASSERT_TRUE(tableLabel);
    EXPECT_EQ(label->styleSheet(), tableLabel->styleSheet());
    EXPECT_EQ(actions[actions.size() - 2], pane.ChartCopyAsBMP_Action);
    EXPECT_EQ(actions[actions.size() - 1], pane.ChartCopyAsSVG_Action);
}

// In move mode the right button drags the chart and opens no menu; off, the menu is back.
TEST_F(ChartPaneTest, MoveModePansWithTheRightButton)
{
    TMURRepPaneChart_Frame& pane = OpenChart();
    EXPECT_EQ(pane.ChartView->contextMenuPolicy(), Qt::CustomContextMenu);
    pane.ChartMoveMode_Action->trigger();
    EXPECT_TRUE(Window->GetModified());
    EXPECT_EQ(pane.ChartView->contextMenuPolicy(), Qt::PreventContextMenu);
    QValueAxis* axis = nullptr;
    for (QAbstractAxis* a : pane.ChartView->chart()->axes(Qt::Vertical))
        if ((axis = qobject_cast<QValueAxis*>(a)))
            break;
    ASSERT_TRUE(axis);
    const double before = axis->max();
    QWidget* viewport = pane.ChartView->viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 160), viewport->mapToGlobal(QPointF(100, 160)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(100, 160));
    EXPECT_NE(axis->max(), before);
    pane.ChartMoveMode_Action->trigger();
    EXPECT_EQ(pane.ChartView->contextMenuPolicy(), Qt::CustomContextMenu);
}

// A template and a chart titled "a >> b" keep the title through their files.
TEST_F(ChartPaneTest, TitlesWithDoubledMarksSurviveTemplateAndReport)
{
    RegisterRWObjectClasses();
    TMURRepPaneChart_Frame& pane = OpenChart();
    pane.Chart().Title.Text = {"a >> b"};
    const std::string path = Folder.File("templates.wct");
    SetRWObjectClassFileName(TMURChartTemplate::MetaClass(), "");
    TQORScriptedFileDialog files;
    files.Choose(TQORFileDialogRequest::Save, {path});
    TQORScopedFileDialogService useFiles(files);
    TModalScript script({[](QWidget* w) {
        auto* dialog = qobject_cast<TMURRWObjectLoadSaveDialog_Form*>(w);
        ASSERT_TRUE(dialog);
        dialog->Pane()->Name_Edit->setText("T");
        dialog->done(QDialog::Accepted);
    }});
    pane.ChartTemplate_Action->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(files.Remaining(), 0u);

    TMURRWObjectFile file(&DemoReportSurvey(), MURRWObjectFileKind_Charts);
    file.LoadFromFile(path);
    ASSERT_EQ(file.Elems().Count(), 1);
    auto* tmpl = dynamic_cast<TMURChartTemplate*>(file.Elems().Item(0)->Object());
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(TextToComponent(tmpl->ChartText)->Title.Text, (std::vector<std::string>{"a >> b"}));

    pane.StoreTemplate();
    const std::string report = Folder.File("marks.wrp");
    Window->Report().SaveToFile(report);
    TMURRep read(&DemoReportSurvey());
    TQORMsgList messages(100, 100);
    read.LoadFromFile(report, messages);
    auto* chart = dynamic_cast<TMURRepElemChart*>(read.Root().GetChild(0)->GetChild(0)->GetChild(0));
    ASSERT_TRUE(chart);
    EXPECT_EQ(TextToComponent(UndoubleSubstr(chart->ChartText(), ">>"))->Title.Text,
              (std::vector<std::string>{"a >> b"}));
}

// Applying a template: the gallery's line style gives line series; cancelling changes nothing.
TEST_F(ChartPaneTest, ApplyingATemplateFromTheGallery)
{
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        MURChartLastDlgLayout() = {};
        TMURRepPaneChart_Frame& pane = OpenChart();
        const std::vector<std::string> looks = Looks(pane.Chart());
        TModalScript script({[ok](QWidget* w) {
            auto* dialog = qobject_cast<TMURChartDialogForm*>(w);
            ASSERT_TRUE(dialog);
            dialog->ChartGalleryPanel->SetSelectedIndex(2);
            dialog->done(ok ? QDialog::Accepted : QDialog::Rejected);
        }});
        pane.ChartTemplateApply_Action->trigger();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(Window->GetModified(), ok);
        if (!ok) {
            EXPECT_EQ(Looks(pane.Chart()), looks);
            continue;
        }
        for (const auto& s : pane.Chart().Series)
            EXPECT_STREQ(s->ClassName(), "TLineSeries");
        EXPECT_EQ(pane.Chart().Series.size(), looks.size());
    }
}

// A gallery template changes the series of the chart shown and keeps the rest of its look;
// the report file keeps both, so that the chart opens again as it was shown.
TEST_F(ChartPaneTest, AnAppliedGalleryTemplateIsWrittenAsTheChartShown)
{
    MURChartLastDlgLayout() = {};
    TMURRepPaneChart_Frame& pane = OpenChart();
    pane.Chart().Title.Visible = true;
    pane.Chart().Title.Text = {"kept"};
    pane.StoreTemplate();
    TModalScript script({[](QWidget* w) {
        auto* dialog = qobject_cast<TMURChartDialogForm*>(w);
        ASSERT_TRUE(dialog);
        dialog->ChartGalleryPanel->SetSelectedIndex(2);
        dialog->done(QDialog::Accepted);
    }});
    pane.ChartTemplateApply_Action->trigger();
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(pane.Chart().Title.Text, (std::vector<std::string>{"kept"}));
    const std::vector<std::string> shown = Looks(pane.Chart());

    const std::string report = Folder.File("applied.wrp");
    Window->Report().SaveToFile(report);
    TMURRep read(&DemoReportSurvey());
    TQORMsgList messages(100, 100);
    read.LoadFromFile(report, messages);
    auto* chart =
        dynamic_cast<TMURRepElemChart*>(read.Root().GetChild(0)->GetChild(0)->GetChild(0));
    ASSERT_TRUE(chart);
    const std::unique_ptr<TQORChart> tmpl =
        TextToComponent(UndoubleSubstr(chart->ChartText(), ">>"));
    EXPECT_TRUE(tmpl->Title.Visible);
    EXPECT_EQ(tmpl->Title.Text, (std::vector<std::string>{"kept"}));
    EXPECT_EQ(Looks(*tmpl), shown);
}

} // namespace

namespace {

// A language switch gives the pane the texts of the new language and keeps the chart's look.
TEST_F(ChartPaneTest, ALanguageSwitchKeepsTheLook)
{
    TMURRepPaneChart_Frame& pane = OpenChart();
    pane.Chart().Series[1]->SeriesColor = clTeal;
    pane.Chart().Title.Text = {"kept"};
    {
        ScopedLanguage polish("plk");
        Window->LanguageChanged();
        EXPECT_EQ(pane.ChartDimChange_Action->toolTip().toStdString(), "Widok 2D / 3D");
        EXPECT_EQ(pane.Chart().Series[1]->SeriesColor, clTeal);
        EXPECT_EQ(pane.Chart().Title.Text, (std::vector<std::string>{"kept"}));
    }
    Window->LanguageChanged();
    EXPECT_EQ(pane.ChartDimChange_Action->toolTip().toStdString(), "View mode 2D / 3D");
    EXPECT_EQ(pane.Chart().Series[1]->SeriesColor, clTeal);
    EXPECT_FALSE(Window->GetModified());
}


// The window's language switch reaches a chart through its table, which switches its charts
// before showing itself again: the chart takes the new language once, as under the table's
// own switch.
TEST_F(ChartPaneTest, ALanguageSwitchReachesTheChartOnce)
{
    TMURRepPaneChart_Frame& pane = OpenChart();
    // Each time the chart takes the language it builds its layer headers again.
    struct TBuilds : QObject {
        int Count = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::ChildPolished &&
                qobject_cast<TMURPivotHeaderPanel*>(static_cast<QChildEvent*>(event)->child()))
                ++Count;
            return QObject::eventFilter(watched, event);
        }
    } builds;
    pane.Layer_Panel->installEventFilter(&builds);
    ASSERT_EQ(pane.LayerHeaders().size(), 1u);
    int byTable = 0;
    {
        ScopedLanguage polish("plk");
        TablePane().LanguageChanged();
        byTable = builds.Count;
        builds.Count = 0;
    }
    Window->LanguageChanged();
    EXPECT_GT(byTable, 0);
    EXPECT_EQ(builds.Count, byTable);
    EXPECT_EQ(pane.ChartDimChange_Action->toolTip().toStdString(), "View mode 2D / 3D");
}
} // namespace

namespace {

// The chart shows its table's layers; a layer choice made there recalculates the table,
// which rebuilds the chart.
TEST_F(ChartPaneTest, TheLayerHeadersAreTheTables)
{
    TMURRepPaneChart_Frame& pane = OpenChart();
    ASSERT_EQ(pane.LayerHeaders().size(), 1u);
    TMURPivotHeaderPanel& header = *pane.LayerHeaders()[0];
    EXPECT_EQ(&header.Par(), Table().LayerParams().GetPar(0));
    const int calculations = TablePane().Calculations;
    pane.Chart().Series.clear();
    header.OnSelectionChange(header.Par());
    EXPECT_EQ(TablePane().Calculations, calculations + 1);
    EXPECT_FALSE(pane.Chart().Series.empty());
}

// Cancelling the choice of a templates file saves nothing and opens no other dialog.
TEST_F(ChartPaneTest, CancellingTheTemplateFileSavesNothing)
{
    TMURRepPaneChart_Frame& pane = OpenChart();
    SetRWObjectClassFileName(TMURChartTemplate::MetaClass(), Folder.File("missing.wct"));
    TQORScriptedFileDialog files;
    files.Cancel(TQORFileDialogRequest::Save);
    TQORScopedFileDialogService useFiles(files);
    TModalScript script({});
    pane.ChartTemplate_Action->trigger();
    EXPECT_EQ(files.Remaining(), 0u);
    ASSERT_EQ(files.Shown().size(), 1u);
    EXPECT_EQ(files.Shown()[0].Title, "Save to file");
    EXPECT_FALSE(std::filesystem::exists(Folder.File("missing.wct")));
    EXPECT_FALSE(Window->GetModified());
}

} // namespace

namespace {

// Templates files that cannot serve: saving the chart as a template into a file that cannot be
// made says so and keeps the dialog open; applying a template from a file that is not a
// templates file lists nothing and offers no OK. Cancelled, neither changes the chart, its
// template or the report.
TEST_F(ChartPaneTest, TemplatesFilesThatCannotServeChangeNothing)
{
    RegisterRWObjectClasses();
    MURChartLastDlgLayout() = {};
    TMURRepPaneChart_Frame& pane = OpenChart();
    pane.StoreTemplate();
    const std::string text = Elem->ChartText();
    const std::vector<std::string> looks = Looks(pane.Chart());
    const std::vector<std::string> titles = Titles(pane.Chart());

    // A file in a folder that is not there.
    const std::string uncreatable = Folder.File("none/templates.wct");
    SetRWObjectClassFileName(TMURChartTemplate::MetaClass(), "");
    TQORScriptedFileDialog files;
    files.Choose(TQORFileDialogRequest::Save, {uncreatable});
    TQORScopedFileDialogService useFiles(files);
    {
        TModalScript save({[this](QWidget* w) {
            auto* dialog = qobject_cast<TMURRWObjectLoadSaveDialog_Form*>(w);
            ASSERT_TRUE(dialog);
            dialog->Pane()->Name_Edit->setText("T");
            Prompt.Answer(QORIdOK, "cannot be written");
            dialog->done(QDialog::Accepted);
            EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
            EXPECT_EQ(Prompt.Remaining(), 0u);
            dialog->done(QDialog::Rejected);
        }});
        pane.ChartTemplate_Action->trigger();
        EXPECT_TRUE(save.Done());
    }
    EXPECT_FALSE(std::filesystem::exists(uncreatable));

    // A file that holds no definitions at all.
    const std::string damaged = Folder.File("damaged.wct");
    {
        std::ofstream out(damaged, std::ios::binary);
        out << "\x01\x02 not a definitions file >> end; def def ;;\n";
    }
    SetRWObjectClassFileName(TMURChartTemplate::MetaClass(), damaged);
    TModalScript apply({[this](QWidget* w) {
        auto* dialog = qobject_cast<TMURChartDialogForm*>(w);
        ASSERT_TRUE(dialog);
        // The templates' page names the file that does not read.
        Prompt.Answer(QORIdOK, "damaged.wct\" cannot be read whole");
        dialog->ChartPageControl->setCurrentWidget(dialog->ChartTemplateTabSheet);
        EXPECT_EQ(Prompt.Remaining(), 0u);
        ASSERT_TRUE(dialog->TemplatePane());
        EXPECT_EQ(dialog->TemplatePane()->TOC_TreeView->topLevelItemCount(), 0);
        dialog->ApplicationEventsIdle();
        EXPECT_FALSE(dialog->AcceptAction->isEnabled());
        dialog->done(QDialog::Accepted);
        EXPECT_EQ(dialog->ResultChart(), nullptr);
        dialog->done(QDialog::Rejected);
    }});
    pane.ChartTemplateApply_Action->trigger();
    EXPECT_TRUE(apply.Done());

    EXPECT_EQ(Elem->ChartText(), text);
    EXPECT_EQ(Looks(pane.Chart()), looks);
    EXPECT_EQ(Titles(pane.Chart()), titles);
    EXPECT_FALSE(Window->GetModified());
    std::ifstream kept(damaged, std::ios::binary);
    const std::string rest((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, "\x01\x02 not a definitions file >> end; def def ;;\n") << "the damaged file is left as it was";
}

} // namespace

namespace {

// In both languages each caption of the settings dialog and of the chart dialog's gallery page
// has an access key of its own, OK and Help included.
TEST_F(ChartPaneTest, TheDialogsGiveTheirControlsDistinctAccessKeys)
{
    MURChartLastDlgLayout() = {};
    TMURRepPaneChart_Frame& pane = OpenChart();
    TAccessKeyCheck keys;
    for (const char* language : {"enu", "plk"}) {
        ScopedLanguage switched(language);
        const QString where = QString::fromLatin1(language);
        TModalScript script({[&](QWidget* w) {
                                 keys.Window(where + " settings", *w);
                                 qobject_cast<QDialog*>(w)->done(QDialog::Rejected);
                             },
                             [&](QWidget* w) {
                                 keys.Window(where + " chart dialog", *w);
                                 qobject_cast<QDialog*>(w)->done(QDialog::Rejected);
                             }});
        pane.ChartOptions_Action->trigger();
        pane.ChartTemplateApply_Action->trigger();
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(keys.Groups, 4);
    EXPECT_EQ(keys.Shared, std::vector<std::string>{});
}

} // namespace
