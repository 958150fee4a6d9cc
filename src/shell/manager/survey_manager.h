#pragma once
// The survey manager: the project-manager window of the main form. A header with the survey's
// owner, name and icon above a tree of pages (the survey's reports, its data description, its
// information pages, its user definitions, its price lists and its press-audit figures); a
// welcome page for opening a survey while none is open.
#include "framework/gui/app_project_form.h"
#include "framework/gui/master_detail.h"

#include <functional>
#include <string>

class QLabel;
class TMUBInfoPage;
class TMURParPaneGlobalPrices_Pane;
class TMURSurvey;

// What the manager asks of the main window. Every member may be empty.
struct TMURSurveyManagerLinks {
    // The main window's open survey (read whenever it is needed, never kept); null: none.
    std::function<TMURSurvey*()> Survey;
    // The new-analysis flow proposing a new report; the open-report dialog; opening one
    // report file; the open-survey dialog.
    std::function<void()> NewReport;
    std::function<void()> OpenReportDialog;
    std::function<void(const std::string& fileName)> OpenReport;
    std::function<void()> OpenSurvey;
    // Whether the application is ending (the pages are then only cleared).
    std::function<bool()> Terminating;
};

// The manager window. The pages are made anew on every change of the survey state and of the
// language (UpdateProjectView).
class TMURSurveyManagerForm : public TQORProjectManagerForm {
    Q_OBJECT
public:
    TMURSurveyManagerForm(QWidget* parent, TMURSurveyManagerLinks links);

    void SetTexts() override;
    // Clears the pages, then: with the survey open (state 1) the header of the survey and
    // its pages; otherwise the product name over the status text and, without a survey
    // (state 0), the welcome page; while a survey opens or closes no page at all.
    void UpdateProjectView(const std::string& fileName, const std::string& text, int state) override;

    TMURSurvey* Survey() const;
    const TMURSurveyManagerLinks& Links() const { return Links_; }

    QFrame* NamePanel;
    QLabel* SurveyOwnerLabel;
    QLabel* SurveyNameLabel;
    QLabel* SurveyIconImage;
    TQORMasterTOCTreeViewPane* Master;

private:
    // The information page's pane under the parent's, then its sub-pages under it.
    void AddInfoPage(TMUBInfoPage& page, TQORDetailPane* parent);

    TMURSurveyManagerLinks Links_;
};

// The reports page: a new report, opening a report, the recent reports and the notice of a
// demonstration survey.
class TMURDetailReportsPane : public TQORDetailWelcomePane {
    Q_OBJECT
public:
    explicit TMURDetailReportsPane(const TMURSurveyManagerLinks& links, QWidget* parent = nullptr);

    std::string GetPageCaption() const override;
    void SetTexts() override;
    int GetRecentsLevel() const override { return 1; }
    void OpenRecentEntry(const std::string& fileName) override;
    // The survey information marks a demonstration data set.
    bool IsDemoNoticeShown() const override;

private:
    const TMURSurveyManagerLinks& Links_;
};

// The welcome page without a survey: opening a survey and the recent surveys.
class TMURDetailWelcomePane : public TQORDetailWelcomePane {
    Q_OBJECT
public:
    explicit TMURDetailWelcomePane(QWidget* parent = nullptr);
    void SetTexts() override;
};

// A page of survey texts: its location and HTML text are shown in the survey's language.
class TMURDetailBrowserPane : public TQORDetailBrowserPane {
    Q_OBJECT
public:
    TMURDetailBrowserPane(QWidget* parent, TMURSurvey& survey);

    std::string GetLocation() const override;
    std::string GetHtmlText() const override;
    TMURSurvey& Survey() const { return Survey_; }

private:
    TMURSurvey& Survey_;
};

// The data page: the survey's logo above its information page.
class TMURDetailBrowserDataPane : public TMURDetailBrowserPane {
    Q_OBJECT
public:
    TMURDetailBrowserDataPane(QWidget* parent, TMURSurvey& survey);

    std::string GetPageCaption() const override;
    // The logo (its panel as high as the image and the frame; 0 without one) and the
    // survey's information page.
    void SetTexts() override;

    QFrame* LogoPanel;
    QLabel* LogoImage;
};

// One information page of the survey: its HTML text, else its address (a file of the
// survey's folder when the page says so, never one outside it).
class TMURDetailInfoPagePane : public TMURDetailBrowserPane {
    Q_OBJECT
public:
    TMURDetailInfoPagePane(QWidget* parent, TMUBInfoPage& page, TMURSurvey& survey);

    std::string GetPageCaption() const override;
    TMUBInfoPage& Page() const { return Page_; }

private:
    TMUBInfoPage& Page_;
};

// The price-lists page: the survey's global price lists, the press titles beside the price
// list of the chosen title.
class TMURDetailPricesPane : public TQORDetailPane {
    Q_OBJECT
public:
    TMURDetailPricesPane(QWidget* parent, TMURSurvey& survey);

    std::string GetPageCaption() const override;
    void SetTexts() override;

    // The host of the price lists; null when the survey has none.
    TMURParPaneGlobalPrices_Pane* Prices;
    // The label of the titles tree, and the request to choose a title shown in place of the
    // price list while none is chosen; null without price lists.
    QLabel* TitlesLabel = nullptr;
    QLabel* InfoPanelLabel = nullptr;

private:
    // The price list shows only while a title is chosen.
    void TitleChanged();
};

// The survey manager of the main window, in its MDI area, over the main window's links; the
// main window's CreateProjectManager answers it.
TQORProjectManagerForm* MURCreateSurveyManager(TMURSurveyManagerLinks links);
