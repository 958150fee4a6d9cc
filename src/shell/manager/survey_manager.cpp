/*
 * Builds and refills the survey manager window, a coloured header over a tree of pages.
 * UpdateProjectView is the centre: it clears the tree, then makes the pages anew from the open
 * survey, or shows a status text and, with nothing open, a welcome page. User requests go back to
 * the main window through the function links, which the window stores and the reports page reads
 * by reference. Survey pages keep references to the survey, so the tree has to be cleared before
 * the survey is freed. Wording written here goes through Tr, while data from the survey goes
 * through the survey's own language manager.
 */
#include "shell/manager/survey_manager.h"

#include "datakit/environ.h"
#include "datakit/media/press.h"
#include "datakit/survey_info.h"
#include "framework/app.h"
#include "framework/lang.h"
#include "panes/general/user_defs_pane.h"
#include "panes/grids/global_prices_pane.h"
#include "panes/grids/prices_frame.h"
#include "panes/win_survey.h"
#include "parameters/app_survey.h"
#include "parameters/press_audit.h"
#include "parameters/press_pars.h"
#include "shell/manager/zkdp_pane.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A survey text in the survey's own language.
std::string SurveyTr(const TMURSurvey& survey, const std::string& text)
{
    return survey.Environ().LangManager().Translate(text);
}

// Makes a page's texts (the creation step of its form) before the master shows it.
template <class P>
P* Made(P* page)
{
    // Runs after the constructor has finished, when virtual calls reach the page's own overrides.
    // Returning the same type lets a page be made, prepared and added in one expression.
    page->FormCreate();
    return page;
}

} // namespace

// ---- the window ----------------------------------------------------------------------------

TMURSurveyManagerForm::TMURSurveyManagerForm(QWidget* parent, TMURSurveyManagerLinks links)
    : TQORProjectManagerForm(parent), Links_(std::move(links))
{
    setObjectName("TMURSurveyManagerForm");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    NamePanel = new QFrame(this);
    NamePanel->setObjectName("NamePanel");
    // Without this the frame would not paint its background, and the Window colour replaced below
    // would not show.
    NamePanel->setAutoFillBackground(true);
    QPalette highlight = NamePanel->palette();
    highlight.setColor(QPalette::Window, highlight.color(QPalette::Highlight));
    highlight.setColor(QPalette::WindowText, highlight.color(QPalette::HighlightedText));
    NamePanel->setPalette(highlight);
    auto* header = new QHBoxLayout(NamePanel);
    header->setContentsMargins(8, 4, 8, 4);
    auto* names = new QVBoxLayout;
    SurveyOwnerLabel = new QLabel(NamePanel);
    SurveyOwnerLabel->setObjectName("SurveyOwnerLabel");
    QFont small = SurveyOwnerLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    SurveyOwnerLabel->setFont(small);
    SurveyNameLabel = new QLabel(NamePanel);
    SurveyNameLabel->setObjectName("SurveyNameLabel");
    QFont large = SurveyNameLabel->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.4);
    SurveyNameLabel->setFont(large);
    names->addWidget(SurveyOwnerLabel);
    names->addWidget(SurveyNameLabel);
    header->addLayout(names, 1);
    SurveyIconImage = new QLabel(NamePanel);
    SurveyIconImage->setObjectName("SurveyIconImage");
    SurveyIconImage->setAlignment(Qt::AlignCenter);
    header->addWidget(SurveyIconImage, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(NamePanel);

    Master = new TQORMasterTOCTreeViewPane(this);
    Master->FormCreate();
    // The stretch of 1 gives spare height to the page tree, so the header keeps its natural
    // height.
    layout->addWidget(Master, 1);
    Master->show();
}

void TMURSurveyManagerForm::SetTexts()
{
    TQORProjectManagerForm::SetTexts();
    setWindowTitle(Q(Tr("<PLK>Menedżer badania<ENU>Survey manager")));
}

// Asks the link on each call instead of keeping the pointer, because the survey may be closed or
// replaced between calls. Answers null when the link is empty or no survey is open.
TMURSurvey* TMURSurveyManagerForm::Survey() const { return Links_.Survey ? Links_.Survey() : nullptr; }

// Walks the page tree depth first: the pane is added before its children so that it can serve as
// their parent. The survey is dereferenced unchecked, so call this only while one is open. A null
// parent puts the pane at the root, and null child pages are skipped.
void TMURSurveyManagerForm::AddInfoPage(TMUBInfoPage& page, TQORDetailPane* parent)
{
    auto* pane = Made(new TMURDetailInfoPagePane(nullptr, page, *Survey()));
    Master->AddDetail(pane, parent);
    for (int i = 0; i < page.ChildCount(); ++i)
        if (TMUBInfoPage* child = page.GetPage(i))
            AddInfoPage(*child, pane);
}

void TMURSurveyManagerForm::UpdateProjectView(const std::string& fileName, const std::string& text, int state)
{
    (void)fileName;
    // Comes before anything else, even the check for ending, because the old pages refer to a
    // survey that may be on its way out.
    Master->ClearDetails();
    if (Links_.Terminating && Links_.Terminating())
        return;
    TMURSurvey* survey = Survey();
    // The state alone is not enough: the header and pages read the survey information, so both
    // pointers must be there too. Otherwise the other branch shows the product name and status
    // text.
    if (state == QORProject_Open && survey && survey->Info()) {
        TMUBInfo& info = *survey->Info();
        SurveyOwnerLabel->setText(Q(SurveyTr(*survey, info.DataOwner)));
        SurveyNameLabel->setText(Q(SurveyTr(*survey, info.Name)));
        QPixmap icon;
        if (info.IconPicture())
            icon.loadFromData(reinterpret_cast<const uchar*>(info.IconPicture()->Data.data()),
                              static_cast<uint>(info.IconPicture()->Data.size()));
        // Covers both a survey without a picture and picture data that could not be decoded; the
        // window icon then stands in.
        if (icon.isNull())
            icon = QApplication::windowIcon().pixmap(32, 32);
        SurveyIconImage->setPixmap(icon);

        // The page keeps a reference to the window's own Links_, so it must be given that member
        // and never a temporary. The handlers below capture the window for the same lifetime.
        auto* reports = Made(new TMURDetailReportsPane(Links_));
        if (Links_.NewReport)
            reports->OnProjectNew = [this](TQORDetailWelcomePane&) { Links_.NewReport(); };
        if (Links_.OpenReportDialog)
            reports->OnProjectOpen = [this](TQORDetailWelcomePane&) { Links_.OpenReportDialog(); };
        reports->UpdateLayout();
        Master->AddDetail(reports);
        Master->AddDetail(Made(new TMURDetailBrowserDataPane(nullptr, *survey)));
        // Must stand before the page count is read and the root page is walked, so that both see
        // the introductory page already filled.
        survey->FillInfoIntroPage();
        // The introductory root page with the survey's own pages below it.
        if (info.InfoPageList().Count() > 0)
            AddInfoPage(info.RootPage(), nullptr);
        if (survey->ExtendedFeatures)
            Master->AddDetail(Made(new TMURWinUserDefsPane(nullptr, survey->UserDefFiles())));
        // Price lists appear only for a survey that has a press object. The press-audit page
        // further needs distribution data and circulation data that really is a TMURZKDP; with any
        // other type the cast gives null and the page is left out.
        if (TMUZPress* press = GetSurveyPress(survey)) {
            Master->AddDetail(Made(new TMURDetailPricesPane(nullptr, *survey)));
            if (press->DistributionData)
                if (auto* zkdp = dynamic_cast<TMURZKDP*>(survey->CirculationData()))
                    Master->AddDetail(Made(new TMURZKDPDetailPane(nullptr, *survey, *zkdp)));
        }
    } else {
        SurveyOwnerLabel->setText(Q(GetApp() ? GetApp()->GetInfo(QORInfo_ProductName) : std::string()));
        SurveyNameLabel->setText(Q(text));
        // Opening and closing also reach this branch but add no page, so the user cannot start
        // opening another survey from here meanwhile.
        if (state == QORProject_NotOpen) {
            auto* welcome = Made(new TMURDetailWelcomePane);
            if (Links_.OpenSurvey)
                welcome->OnProjectOpen = [this](TQORDetailWelcomePane&) { Links_.OpenSurvey(); };
            welcome->UpdateLayout();
            Master->AddDetail(welcome);
        }
    }
    SurveyIconImage->setVisible(state == QORProject_Open);
    // Ends the rebuild begun by ClearDetails, so pages have to be added above this call.
    Master->EndBuild();
    update();
}

// ---- reports and welcome -------------------------------------------------------------------

TMURDetailReportsPane::TMURDetailReportsPane(const TMURSurveyManagerLinks& links, QWidget* parent)
    : TQORDetailWelcomePane(parent), Links_(links)
{
    setObjectName("TMURDetailReportsPane");
}

std::string TMURDetailReportsPane::GetPageCaption() const { return Tr("<PLK>Raporty<ENU>Reports"); }

namespace {

void SetLink(QLabel* label, const char* text)
{
    // The text is translated first and escaped afterwards, so an ampersand or angle bracket in a
    // translation shows as itself. The link target is only a placeholder that makes the label
    // clickable.
    label->setText("<a href=\"#\">" + Q(EscapeHtml(Tr(text))) + "</a>");
}

} // namespace

void TMURDetailReportsPane::SetTexts()
{
    // The base goes first so that the wording set below replaces whatever it put into the same
    // labels.
    TQORDetailWelcomePane::SetTexts();
    SetLink(ProjectNewLinkLabel, "<PLK>Nowy raport<ENU>New report");
    ProjectNewInfoLabel->setText(Q(Tr("<PLK>Utwórz nowy raport korzystając z jednego z predefiniowanych kreatorów."
                                      "<ENU>Create a new report using one of the predefined wizards.")));
    SetLink(ProjectOpenLinkLabel, "<PLK>Otwórz raport<ENU>Open report");
    ProjectOpenInfoLabel->setText(Q(Tr("<PLK>Otwórz plik raportu (.wrp).<ENU>Open a report file (.wrp).")));
    ProjectRecentLinkLabel->setText(Q(Tr("<PLK>Ostatnio otwierane raporty<ENU>Recently opened reports")));
    ProjectRecentInfoLabel->setText(Q(Tr("<PLK>Kliknij podwójnie na jeden z ostatnio otwieranych raportów aby go "
                                         "otworzyć.<ENU>Double click on one of the recently opened reports to open it.")));
    // The survey's own demonstration warning, as in the table headers and on the data page.
    DemoLabel->setText(Q(Tr(SMURSurvey_DemoWarning, "\n")));
}

void TMURDetailReportsPane::OpenRecentEntry(const std::string& fileName)
{
    // With no link set, choosing a recent report does nothing.
    if (Links_.OpenReport)
        Links_.OpenReport(fileName);
}

bool TMURDetailReportsPane::IsDemoNoticeShown() const
{
    // The survey is fetched anew here; without a survey or its information the notice stays
    // hidden.
    TMURSurvey* survey = Links_.Survey ? Links_.Survey() : nullptr;
    return survey && survey->Info() && survey->Info()->Demo != 0;
}

TMURDetailWelcomePane::TMURDetailWelcomePane(QWidget* parent) : TQORDetailWelcomePane(parent)
{
    setObjectName("TMURDetailWelcomePane");
}

void TMURDetailWelcomePane::SetTexts()
{
    TQORDetailWelcomePane::SetTexts();
    SetLink(ProjectOpenLinkLabel, "<PLK>Otwórz badanie<ENU>Open survey");
    ProjectOpenInfoLabel->setText(Q(Tr("<PLK>Otwórz plik badania (.wsv).<ENU>Open a survey file (.wsv).")));
    ProjectRecentLinkLabel->setText(Q(Tr("<PLK>Ostatnio otwierane badania<ENU>Recently opened surveys")));
    ProjectRecentInfoLabel->setText(Q(Tr("<PLK>Kliknij podwójnie na jedno z ostatnio otwieranych badań aby je "
                                         "otworzyć.<ENU>Double click on one of the recently opened surveys to open it.")));
}

// ---- survey texts --------------------------------------------------------------------------

TMURDetailBrowserPane::TMURDetailBrowserPane(QWidget* parent, TMURSurvey& survey)
    : TQORDetailBrowserPane(parent), Survey_(survey)
{
}

std::string TMURDetailBrowserPane::GetLocation() const
{
    // Translation happens on reading, not on setting, so the base keeps the original text and a
    // changed survey language takes effect at the next read.
    return SurveyTr(Survey_, TQORDetailBrowserPane::GetLocation());
}

std::string TMURDetailBrowserPane::GetHtmlText() const
{
    return SurveyTr(Survey_, TQORDetailBrowserPane::GetHtmlText());
}

TMURDetailBrowserDataPane::TMURDetailBrowserDataPane(QWidget* parent, TMURSurvey& survey)
    : TMURDetailBrowserPane(parent, survey)
{
    setObjectName("TMURDetailBrowserDataPane");
    LogoPanel = new QFrame(this);
    LogoPanel->setObjectName("LogoPanel");
    auto* logoLayout = new QHBoxLayout(LogoPanel);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    LogoImage = new QLabel(LogoPanel);
    LogoImage->setObjectName("LogoImage");
    logoLayout->addWidget(LogoImage);
    logoLayout->addStretch(1);
    // Index 0 puts the logo above the browser that the base has already laid out. If the base
    // layout is not a box layout, the panel is left outside it.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(0, LogoPanel);
}

std::string TMURDetailBrowserDataPane::GetPageCaption() const { return Tr("<PLK>Dane<ENU>Data"); }

void TMURDetailBrowserDataPane::SetTexts()
{
    TMURDetailBrowserPane::SetTexts();
    // Only a TMURWinSurvey carries a picture; for any other survey the cast gives null and the
    // page is shown without a logo.
    auto* windowSurvey = dynamic_cast<TMURWinSurvey*>(&Survey());
    TMURSurveyPicture* picture = windowSurvey ? windowSurvey->Picture() : nullptr;
    if (picture && !picture->Image.isNull()) {
        LogoImage->setPixmap(QPixmap::fromImage(picture->Image));
        // The frame is counted at top and bottom: an image 60 pixels high in a frame 1 pixel wide
        // gives 62.
        LogoPanel->setFixedHeight(picture->Image.height() + 2 * LogoPanel->frameWidth());
    } else {
        LogoImage->clear();
        LogoPanel->setFixedHeight(0);
    }
    std::string html;
    Survey().GetInfoHtml(0, html);
    SetHtmlText(html);
    SetBaseFolder(Survey().GetDirectory());
}

TMURDetailInfoPagePane::TMURDetailInfoPagePane(QWidget* parent, TMUBInfoPage& page, TMURSurvey& survey)
    : TMURDetailBrowserPane(parent, survey), Page_(page)
{
    setObjectName("TMURDetailInfoPagePane");
    // Pictures and links of a page stay within the survey's folder.
    SetBaseFolder(survey.GetDirectory());
    // The page's own text wins over its address, and with both empty nothing is loaded. A file
    // address is appended to the survey directory with no separator added: "C:\S\" and "a.htm"
    // give "C:\S\a.htm". Other addresses are passed on unchanged.
    if (!page.Text.empty())
        SetHtmlText("<font face=\"MS Sans Serif\" size=1>" + page.Text);
    else if (!page.Addr.empty())
        SetLocation(page.IsFile ? survey.GetDirectory() + page.Addr : page.Addr, page.OpenInNewWindow != 0,
                    page.IsFile != 0);
}

std::string TMURDetailInfoPagePane::GetPageCaption() const { return SurveyTr(Survey(), Page_.Name); }

// ---- price lists ---------------------------------------------------------------------------

TMURDetailPricesPane::TMURDetailPricesPane(QWidget* parent, TMURSurvey& survey) : TQORDetailPane(parent), Prices(nullptr)
{
    setObjectName("TMURDetailPricesPane");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TMURRWObject* lists = survey.GlobalPrices();
    // Leaves Prices and both labels null. SetTexts tests the labels for this reason, and
    // TitleChanged, which does not test, is never connected or called on this path.
    if (!lists)
        return;
    // The static cast relies on PaneClass creating exactly this pane type; nothing checks it at
    // run time.
    Prices = static_cast<TMURParPaneGlobalPrices_Pane*>(TMURParPaneGlobalPrices_Pane::PaneClass().Create(this, *lists));
    layout->addWidget(Prices);
    // The tree under its label on one side of the splitter; on the other the price list, or
    // while no title is chosen the request to choose one.
    auto* titles = new QWidget;
    auto* titlesLayout = new QVBoxLayout(titles);
    titlesLayout->setContentsMargins(0, 0, 0, 0);
    TitlesLabel = new QLabel(titles);
    TitlesLabel->setObjectName("TitlesLabel");
    // Makes the ampersand in the label's text work: its shortcut letter, T in both languages,
    // moves the focus to the tree.
    TitlesLabel->setBuddy(Prices->Titles_TreeView);
    titlesLayout->addWidget(TitlesLabel);
    // Adding the tree to this layout reparents it, so the splitter receives it as part of the
    // labelled panel. PricesFrame is moved into the info panel below in the same way.
    titlesLayout->addWidget(Prices->Titles_TreeView, 1);
    Prices->Splitter->insertWidget(0, titles);
    auto* info = new QWidget;
    info->setObjectName("InfoPanel");
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    InfoPanelLabel = new QLabel(info);
    InfoPanelLabel->setObjectName("InfoPanelLabel");
    InfoPanelLabel->setAlignment(Qt::AlignCenter);
    infoLayout->addWidget(InfoPanelLabel, 1);
    infoLayout->addWidget(Prices->PricesFrame, 1);
    Prices->Splitter->insertWidget(1, info);
    // Index 1 is the price side, which therefore takes the extra width when the window grows.
    Prices->Splitter->setStretchFactor(1, 1);
    connect(Prices->Titles_TreeView, &QTreeWidget::currentItemChanged, this, [this] { TitleChanged(); });
    // The signal reports later changes only, so the starting state has to be set by hand. Both
    // labels and the frame must exist by now.
    TitleChanged();
}

std::string TMURDetailPricesPane::GetPageCaption() const { return Tr("<PLK>Cenniki<ENU>Price lists"); }

void TMURDetailPricesPane::SetTexts()
{
    TQORDetailPane::SetTexts();
    if (TitlesLabel)
        TitlesLabel->setText(Q(Tr("<PLK>&Tytuły<ENU>&Titles")));
    if (InfoPanelLabel)
        InfoPanelLabel->setText(Q(Tr("<PLK>Wybierz tytuł<ENU>Select a title")));
}

void TMURDetailPricesPane::TitleChanged()
{
    // The frame and the request label share one panel and get opposite visibility, so exactly one
    // of them is switched on at a time.
    const bool chosen = Prices->SelectedTitle() != nullptr;
    Prices->PricesFrame->setVisible(chosen);
    InfoPanelLabel->setVisible(!chosen);
}

// ---- creation ------------------------------------------------------------------------------

TQORProjectManagerForm* MURCreateSurveyManager(TMURSurveyManagerLinks links)
{
    // The links are moved on into the window, whose own copy then serves its pages for as long as
    // the window lives.
    return CreateChildForm<TMURSurveyManagerForm>(nullptr, std::move(links));
}
