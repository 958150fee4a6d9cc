#pragma once
// The chart dialog: the look of a new chart, or of a template applied to a chart, chosen from
// the chart gallery or from the chart templates of a chart definitions file (".wct"). It adds
// a templates page to the framework's chart dialog and remembers the user's choices (series
// in, 3D, labels, page and the chosen gallery chart or template) for the rest of the run.
//
// After OK the caller reads ResultChart(), SeriesIn() and the title as the framework dialog
// keeps them.
#include "framework/gui/dialog_chart.h"

#include <memory>
#include <string>

class TMUBSurvey;
class TMURChartTemplate;
class TMURRWObjectLoadSavePanel_Frame;

// The choices the dialog opens with; one set for the whole run, not saved in the settings.
struct TMURChartLastDlgLayout {
    int SeriesIn = 1; // the combo box's index: 0 rows, 1 columns
    int PageIndex = 0; // 0 the gallery, 1 the templates
    // The gallery chart or the template (the absolute index of its node) last chosen.
    int SelectedIndex = 0;
    bool View3D = true;
    bool Labels = false;
};
TMURChartLastDlgLayout& MURChartLastDlgLayout();

class TMURChartDialogForm : public TQORDialogChartForm {
    Q_OBJECT
public:
    TMURChartDialogForm(QWidget* owner, TMUBSurvey* survey, const std::string& proposedTitle);
    ~TMURChartDialogForm() override;

    // The framework's creation, then the remembered choices set (the templates page opened
    // as on a page change).
    void FormCreate();
    void SetTexts() override;
    // Accept is enabled on the gallery page, and on the templates page when a template that
    // can be read is selected.
    void ApplicationEventsIdle() override;
    // The framework's query, then the template pane's close check (from either page, so that
    // its unsaved changes are asked about);
    // with OK the resulting chart is built; the choices are remembered.
    bool FormCloseQuery(int result) override;

    // The template page became active: on the first time the definitions file is found (or
    // asked for; cancelling goes back to the gallery) and the template pane made on it.
    void ChartPageControlChange();

    // The chart built on OK; null before.
    const TQORChart* ResultChart() const { return ResultChart_.get(); }
    TMURRWObjectLoadSavePanel_Frame* TemplatePane() const { return TemplatePane_; }

    QWidget* ChartTemplateTabSheet;

private:
    bool OnTemplatePage() const;
    int SelectedTemplateIndex() const;
    void SelectTemplate(int absoluteIndex);
    std::unique_ptr<TQORChart> BuildResultChart() const;

    TMUBSurvey* Survey_;
    std::unique_ptr<TMURChartTemplate> Template_;
    TMURRWObjectLoadSavePanel_Frame* TemplatePane_ = nullptr;
    std::unique_ptr<TQORChart> ResultChart_;
};
