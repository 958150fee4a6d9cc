// The chart dialog: its first opening, the resulting chart from the gallery and from a
// template, the template page's file (asked for, or cancelled back to the gallery) and the
// choices remembered for the next opening.
#include "rep_window_fixture.h"

#include "framework/dialogs.h"
#include "framework/gui/chart_gallery.h"
#include "panes/general/load_save.h"
#include "parameters/chart_template.h"
#include "parameters/rw_object_files.h"
#include "shell/report/chart_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

class ChartDialogTest : public RepWindowTest {
protected:
    void SetUp() override
    {
        RepWindowTest::SetUp();
        RegisterRWObjectClasses();
        MURChartLastDlgLayout() = {};
        SetRWObjectClassFileName(TMURChartTemplate::MetaClass(), "");
    }

    // A templates file holding a template per list of series kinds.
    std::string WriteTemplates(const std::string& name, const std::vector<std::vector<const char*>>& templates)
    {
        const std::string path = Folder.File(name);
        TMURRWObjectFile file(&DemoReportSurvey(), MURRWObjectFileKind_Charts);
        int number = 0;
        for (const auto& kinds : templates) {
            TQORChart chart;
            for (const char* kind : kinds)
                chart.AddSeries(CreateSeriesByClassName(kind));
            auto tmpl = std::make_unique<TMURChartTemplate>(&DemoReportSurvey());
            tmpl->SetName("T" + std::to_string(++number));
            tmpl->ChartText = ComponentToText(chart);
            file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(tmpl)));
        }
        file.SaveToFile(path);
        return path;
    }

    std::unique_ptr<TMURChartDialogForm> Dialog()
    {
        auto dialog = std::make_unique<TMURChartDialogForm>(nullptr, &DemoReportSurvey(), "Chart 1");
        dialog->FormCreate();
        dialog->ApplicationEventsIdle();
        return dialog;
    }

    static std::vector<std::string> Kinds(const TQORChart& chart)
    {
        std::vector<std::string> kinds;
        for (const auto& s : chart.Series)
            kinds.emplace_back(s->ClassName());
        return kinds;
    }
};

TEST_F(ChartDialogTest, FirstOpeningAndTheGallery)
{
    auto dialog = Dialog();
    EXPECT_EQ(dialog->SeriesInComboBox->currentIndex(), 1) << "series in columns";
    EXPECT_TRUE(dialog->Chart3DCheckBox->isChecked());
    EXPECT_FALSE(dialog->ChartLabelsCheckBox->isChecked());
    EXPECT_EQ(dialog->ChartPageControl->currentWidget(), dialog->ChartGalleryTabSheet);
    EXPECT_EQ(dialog->ChartPageControl->tabText(1).toStdString(), "Chart templates");
    EXPECT_EQ(dialog->HelpKeyword(), "RepElemChart");
    EXPECT_TRUE(dialog->AcceptAction->isEnabled());
    EXPECT_EQ(dialog->ResultChart(), nullptr);

    // Horizontal bars, stacked: one series of the sub-style's kind and setting.
    dialog->ChartGalleryPanel->SetSelectedIndex(1);
    dialog->ChartSubGalleryPanel->SetSelectedIndex(1);
    dialog->SeriesInComboBox->setCurrentIndex(0);
    dialog->ChartLabelsCheckBox->setChecked(true);
    dialog->done(QDialog::Accepted);
    ASSERT_TRUE(dialog->ResultChart());
    EXPECT_EQ(Kinds(*dialog->ResultChart()), (std::vector<std::string>{"THorizBarSeries"}));
    auto& bars = static_cast<const THorizBarSeries&>(*dialog->ResultChart()->Series[0]);
    EXPECT_EQ(bars.MultiBar, TQORMultiBar::Stacked);
    EXPECT_TRUE(bars.Points.empty());

    // The next opening starts from these choices.
    dialog = Dialog();
    EXPECT_EQ(dialog->SeriesInComboBox->currentIndex(), 0);
    EXPECT_TRUE(dialog->ChartLabelsCheckBox->isChecked());
    EXPECT_EQ(dialog->ChartGalleryPanel->SelectedIndex(), 1);
}

// The template page: cancelling the file choice goes back to the gallery and chooses
// nothing; a chosen file lists its templates, and one with three series gives three series
// of its kinds.
TEST_F(ChartDialogTest, TheTemplatePageAndItsResult)
{
    const std::string path = WriteTemplates("three.wct", {{"TBarSeries"}, {"TLineSeries", "TPieSeries", "TAreaSeries"}});
    TQORScriptedFileDialog files;
    files.Cancel(TQORFileDialogRequest::Open).Choose(TQORFileDialogRequest::Open, {path});
    TQORScopedFileDialogService useFiles(files);
    auto dialog = Dialog();
    dialog->ChartPageControl->setCurrentWidget(dialog->ChartTemplateTabSheet);
    EXPECT_EQ(dialog->ChartPageControl->currentWidget(), dialog->ChartGalleryTabSheet);
    EXPECT_EQ(dialog->TemplatePane(), nullptr);

    dialog->ChartPageControl->setCurrentWidget(dialog->ChartTemplateTabSheet);
    ASSERT_TRUE(dialog->TemplatePane());
    EXPECT_EQ(files.Remaining(), 0u);
    EXPECT_EQ(dialog->TemplatePane()->FileName(), path);
    QTreeWidget* tree = dialog->TemplatePane()->TOC_TreeView;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    tree->setCurrentItem(tree->topLevelItem(1));
    dialog->ApplicationEventsIdle();
    EXPECT_TRUE(dialog->AcceptAction->isEnabled());
    dialog->done(QDialog::Accepted);
    ASSERT_TRUE(dialog->ResultChart());
    EXPECT_EQ(Kinds(*dialog->ResultChart()), (std::vector<std::string>{"TLineSeries", "TPieSeries", "TAreaSeries"}));
}

// Closed on the template page, the dialog reopens there with the same file and template; a
// file with fewer templates now gives the first one.
TEST_F(ChartDialogTest, ReopeningOnTheTemplatePage)
{
    const std::string path = WriteTemplates("kept.wct", {{"TBarSeries"}, {"TLineSeries"}, {"TPieSeries"}});
    SetRWObjectClassFileName(TMURChartTemplate::MetaClass(), path);
    {
        auto dialog = Dialog();
        dialog->ChartPageControl->setCurrentWidget(dialog->ChartTemplateTabSheet);
        ASSERT_TRUE(dialog->TemplatePane());
        QTreeWidget* tree = dialog->TemplatePane()->TOC_TreeView;
        tree->setCurrentItem(tree->topLevelItem(2));
        dialog->done(QDialog::Rejected);
    }
    const struct {
        const char* Name;
        std::vector<std::vector<const char*>> Templates;
        int Selected;
    } cases[] = {
        {"same file", {{"TBarSeries"}, {"TLineSeries"}, {"TPieSeries"}}, 2},
        {"fewer templates", {{"TBarSeries"}, {"TLineSeries"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteTemplates("kept.wct", c.Templates);
        auto dialog = Dialog();
        EXPECT_EQ(dialog->ChartPageControl->currentWidget(), dialog->ChartTemplateTabSheet);
        ASSERT_TRUE(dialog->TemplatePane());
        EXPECT_EQ(dialog->TemplatePane()->FileName(), path);
        QTreeWidget* tree = dialog->TemplatePane()->TOC_TreeView;
        EXPECT_EQ(tree->indexOfTopLevelItem(tree->currentItem()), c.Selected);
        dialog->done(QDialog::Rejected);
        // The remembered template stays the third for the next case.
        MURChartLastDlgLayout().SelectedIndex = 2;
    }
}

// Remembered on the template page, whose file is gone: cancelling the file choice opens the
// gallery with its first style, not with the style at the remembered template's index.
TEST_F(ChartDialogTest, ACancelledTemplateFileLeavesTheGalleryAsItOpens)
{
    SetRWObjectClassFileName(TMURChartTemplate::MetaClass(), Folder.File("gone.wct"));
    MURChartLastDlgLayout().PageIndex = 1;
    MURChartLastDlgLayout().SelectedIndex = 2;
    TQORScriptedFileDialog files;
    files.Cancel(TQORFileDialogRequest::Open);
    TQORScopedFileDialogService useFiles(files);
    auto dialog = Dialog();
    EXPECT_EQ(files.Remaining(), 0u);
    EXPECT_EQ(dialog->ChartPageControl->currentWidget(), dialog->ChartGalleryTabSheet);
    EXPECT_EQ(dialog->TemplatePane(), nullptr);
    EXPECT_EQ(dialog->ChartGalleryPanel->SelectedIndex(), 0);
}

// A template moved on the templates page and not saved yet is asked about also when the dialog
// closes on the gallery page: Yes saves the file, No drops the move, Cancel keeps the dialog
// open.
TEST_F(ChartDialogTest, UnsavedTemplateChangesAreAskedAboutFromTheGallery)
{
    const struct {
        const char* Name;
        int Answer;
        bool Closed;
        std::vector<std::string> Names; // the file's definitions afterwards
    } cases[] = {
        {"yes", QORIdYes, true, {"T2", "T1"}},
        {"no", QORIdNo, true, {"T1", "T2"}},
        {"cancel", QORIdCancel, false, {"T1", "T2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = WriteTemplates("moved.wct", {{"TBarSeries"}, {"TLineSeries"}});
        SetRWObjectClassFileName(TMURChartTemplate::MetaClass(), path);
        auto dialog = Dialog();
        dialog->ChartPageControl->setCurrentWidget(dialog->ChartTemplateTabSheet);
        ASSERT_TRUE(dialog->TemplatePane());
        QTreeWidget* tree = dialog->TemplatePane()->TOC_TreeView;
        tree->setCurrentItem(tree->topLevelItem(0));
        dialog->TemplatePane()->MoveDown_Action->trigger();
        dialog->ChartPageControl->setCurrentWidget(dialog->ChartGalleryTabSheet);
        Prompt.Answer(c.Answer, "Save changes?");
        dialog->done(QDialog::Accepted);
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_EQ(dialog->ResultChart() != nullptr, c.Closed);
        TMURRWObjectFile file(&DemoReportSurvey(), MURRWObjectFileKind_Charts);
        file.LoadFromFile(path);
        std::vector<std::string> names;
        for (int i = 0; i < file.Elems().Count(); ++i)
            names.push_back(file.Elems().Item(i)->Object()->GetName());
        EXPECT_EQ(names, c.Names);
    }
}

// A template whose text cannot be read gives no chart: Accept is off and OK keeps the dialog
// open.
TEST_F(ChartDialogTest, AnUnreadableTemplateGivesNoChart)
{
    const std::string path = Folder.File("damaged.wct");
    {
        TMURRWObjectFile file(&DemoReportSurvey(), MURRWObjectFileKind_Charts);
        auto tmpl = std::make_unique<TMURChartTemplate>(&DemoReportSurvey());
        tmpl->SetName("D");
        tmpl->ChartText = "object TQORChart\r\n  Width = \r\n";
        file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(tmpl)));
        file.SaveToFile(path);
    }
    SetRWObjectClassFileName(TMURChartTemplate::MetaClass(), path);
    auto dialog = Dialog();
    dialog->ChartPageControl->setCurrentWidget(dialog->ChartTemplateTabSheet);
    ASSERT_TRUE(dialog->TemplatePane());
    QTreeWidget* tree = dialog->TemplatePane()->TOC_TreeView;
    tree->setCurrentItem(tree->topLevelItem(0));
    dialog->ApplicationEventsIdle();
    EXPECT_FALSE(dialog->AcceptAction->isEnabled());
    dialog->done(QDialog::Accepted);
    EXPECT_EQ(dialog->ResultChart(), nullptr);
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(MURChartLastDlgLayout().PageIndex, 0) << "nothing remembered while open";
}

} // namespace
