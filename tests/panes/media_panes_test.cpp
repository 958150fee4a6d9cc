// The media panes on the demo survey: the press-titles pane in both forms (search, region and
// group filters, the remembered layout across dialogs and surveys, additions with weekdays),
// the station panes and their registration.
#include "media_fixture.h"

#include "framework/gui/form.h"
#include "panes/last_layouts.h"
#include "panes/media/day_sel.h"
#include "panes/media/media_panes.h"
#include "panes/pane_class.h"
#include "parameters/press_pars.h"
#include "parameters/radio_pars.h"
#include "parameters/tv_pars.h"
#include "deflang/scanner.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <functional>

namespace {

// The tree as "caption(child, child)", top-level nodes joined by "; ".
std::string Shape(const QTreeWidgetItem* node)
{
    std::string s = node->text(0).toStdString();
    if (node->childCount() == 0)
        return s;
    s += "(";
    for (int i = 0; i < node->childCount(); ++i)
        s += (i ? ", " : "") + Shape(node->child(i));
    return s + ")";
}
std::string Shape(const QTreeWidget* tree)
{
    std::string s;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        s += (i ? "; " : "") + Shape(tree->topLevelItem(i));
    return s;
}

QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& caption)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == caption)
            return *it;
    return nullptr;
}

void SelectOnly(QTreeWidget* tree, const QStringList& captions)
{
    tree->clearSelection();
    for (const QString& caption : captions)
        if (QTreeWidgetItem* node = FindNode(tree, caption)) {
            tree->setCurrentItem(node, 0, QItemSelectionModel::NoUpdate);
            node->setSelected(true);
        }
}

// What the days dialog does when it shows: the days it offers are recorded, then the script
// answers it. A dialog that never shows leaves Offered empty.
struct TDaysAnswer {
    explicit TDaysAnswer(std::function<void(TMURDaySelDialog&)> script) : Script(std::move(script)) {}
    std::function<void(TMURDaySelDialog&)> Script;
    QStringList Offered;
    bool Shown = false;
};

void AnswerDaysDialog(TDaysAnswer& answer)
{
    QTimer::singleShot(0, [&answer] {
        auto* dialog = qobject_cast<TMURDaySelDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.Shown = true;
        for (int i = 0; i < dialog->SelListBox->count(); ++i)
            answer.Offered << dialog->SelListBox->item(i)->text();
        answer.Script(*dialog);
    });
}

class MediaPaneTest : public TDemoPaneSuite<MediaPaneTest> {
protected:
    void SetUp() override { Survey = OpenDemo(); }
    void TearDown() override
    {
        Host.reset();
        MURForgetLastLayoutNodes();
    }

    // The pane as a parameter dialog shows it: shown, then its layout restored and the
    // parameter loaded; the idle steps run once.
    template <class P>
    P* Open(TMURPar& par)
    {
        Host = std::make_unique<QWidget>();
        Host->resize(760, 480);
        auto* layout = new QVBoxLayout(Host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* pane = static_cast<P*>(P::PaneClass().Create(Host.get(), par));
        layout->addWidget(pane);
        Host->show();
        QApplication::processEvents();
        pane->EnsureShown();
        pane->RestoreLastLayout();
        pane->LoadFromObject();
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
        return pane;
    }
    // As the dialog closes with OK.
    void Close(TMURParPanel_Frame* pane)
    {
        pane->SaveLastLayout();
        pane->SaveToObject();
        Host.reset();
    }

    std::unique_ptr<TMURParPressTitles> ComplexTitles()
    {
        auto par = std::make_unique<TMURParPressTitles>(Survey.get());
        par->SetComplexMode(1);
        return par;
    }

    // The parameter's definition body; it must read back into a parameter that writes the
    // same text.
    std::string DefText(TMURPar& par)
    {
        std::string body;
        par.WriteBody(body, 0);
        TQORMsgList msgs(100, 100);
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(body + "end;", &msgs);
        scanner->NextToken();
        std::unique_ptr<TQORObject> back = par.CreateCopy();
        auto* again = static_cast<TMURPar*>(back.get());
        again->ReadBody(*scanner, Survey.get());
        std::string rewritten;
        again->WriteBody(rewritten, 0);
        EXPECT_EQ(rewritten, body);
        return body;
    }

    TMURLastLayoutsGuard Layouts;
    std::unique_ptr<TMURWinSurvey> Survey;
    std::unique_ptr<QWidget> Host;
};

const char* const AllTitles =
    "Dailies(Daily Gazette, Southern Courier, Sport Today); Weeklies(Opinion Weekly, Home and Garden, TV Week)";

TEST_F(MediaPaneTest, SearchAndFiltersChooseTheTitlesShown)
{
    auto par = ComplexTitles();
    auto* pane = Open<TMURParPanePressTitlesPane>(*par);
    EXPECT_EQ(Shape(pane->AllTreeView), AllTitles);
    EXPECT_TRUE(pane->SearchComboBox->isVisible());

    pane->SearchComboBox->setEditText("gAzEt");
    EXPECT_EQ(Shape(pane->AllTreeView), "Dailies(Daily Gazette, Southern Courier, Sport Today)");
    pane->FoldersToolButton->click();
    EXPECT_EQ(Shape(pane->AllTreeView), "Dailies(Daily Gazette)");
    pane->FoldersToolButton->click();
    pane->SearchComboBox->setEditText("");
    EXPECT_EQ(Shape(pane->AllTreeView), AllTitles);

    // Regions: none chosen leaves the titles sold everywhere; "South" adds those sold there.
    pane->RegionsToolButton->click();
    EXPECT_TRUE(pane->ElemPanel->isVisible());
    EXPECT_EQ(Shape(pane->AllTreeView),
              "Dailies(Daily Gazette, Sport Today); Weeklies(Opinion Weekly, Home and Garden, TV Week)");
    SelectOnly(pane->ElemTreeView, {"South"});
    EXPECT_EQ(Shape(pane->AllTreeView), AllTitles);
    SelectOnly(pane->ElemTreeView, {"North"});
    EXPECT_EQ(Shape(pane->AllTreeView),
              "Dailies(Daily Gazette, Sport Today); Weeklies(Opinion Weekly, Home and Garden, TV Week)");

    // Groups alike; at most one button is down, and both may be up.
    pane->GroupsToolButton->click();
    EXPECT_FALSE(pane->RegionsToolButton->isChecked());
    EXPECT_EQ(Shape(pane->AllTreeView), "");
    SelectOnly(pane->ElemTreeView, {"Sport"});
    EXPECT_EQ(Shape(pane->AllTreeView), "Dailies(Sport Today)");
    pane->GroupsToolButton->click();
    EXPECT_FALSE(pane->GroupsToolButton->isChecked());
    EXPECT_FALSE(pane->RegionsToolButton->isChecked());
    EXPECT_FALSE(pane->ElemPanel->isVisible());
    EXPECT_EQ(Shape(pane->AllTreeView), AllTitles);
}

TEST_F(MediaPaneTest, ReopeningRestoresTheLayoutAlsoAfterTheSurveyWasOpenedAgain)
{
    auto par = ComplexTitles();
    auto* pane = Open<TMURParPanePressTitlesPane>(*par);
    pane->RegionsToolButton->click();
    SelectOnly(pane->ElemTreeView, {"North"});
    pane->ElemSplitter->setSizes({150, pane->ElemSplitter->height() - 150});
    const double fraction = 150.0 / pane->Available_TabSheet->height();
    FindNode(pane->AllTreeView, "Weeklies")->setExpanded(false);
    SelectOnly(pane->AllTreeView, {"Sport Today"});
    Close(pane);

    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        pane = Open<TMURParPanePressTitlesPane>(*par);
        EXPECT_TRUE(pane->RegionsToolButton->isChecked());
        EXPECT_FALSE(pane->GroupsToolButton->isChecked());
        EXPECT_TRUE(pane->ElemPanel->isVisible());
        ASSERT_EQ(pane->ElemTreeView->selectedItems().size(), 1);
        EXPECT_EQ(pane->ElemTreeView->selectedItems()[0]->text(0), "North");
        EXPECT_EQ(Shape(pane->AllTreeView),
                  "Dailies(Daily Gazette, Sport Today); Weeklies(Opinion Weekly, Home and Garden, TV Week)");
        EXPECT_FALSE(FindNode(pane->AllTreeView, "Weeklies")->isExpanded());
        EXPECT_TRUE(FindNode(pane->AllTreeView, "Dailies")->isExpanded());
        ASSERT_NE(pane->AllTreeView->currentItem(), nullptr);
        EXPECT_EQ(pane->AllTreeView->currentItem()->text(0), "Sport Today");
        EXPECT_NEAR(pane->ElemPanel->height(), fraction * pane->Available_TabSheet->height(), 2.0);
        Close(pane);
    };
    check("the same survey");

    // The survey closed and opened again under the same identifier: new region objects, the
    // same filter.
    par.reset();
    MURForgetLastLayoutNodes();
    Survey = OpenDemo();
    par = ComplexTitles();
    check("the survey opened again");

    // Another survey starts without filters; the buttons stay as they were.
    par.reset();
    MURForgetLastLayoutNodes();
    Survey = OpenDemo();
    Survey->Info()->ID = "another";
    par = ComplexTitles();
    pane = Open<TMURParPanePressTitlesPane>(*par);
    EXPECT_TRUE(pane->RegionsToolButton->isChecked());
    EXPECT_TRUE(pane->ElemTreeView->selectedItems().isEmpty());
    Close(pane);
}

// A pane whose layout is restored and saved before it ever shows keeps the share it had.
TEST_F(MediaPaneTest, APaneNeverShownStoresTheShareItWasGiven)
{
    auto par = ComplexTitles();
    auto& layout = static_cast<TMURLastParPaneMediaLayout&>(
        MURGetLastLayout(TMURParPanePressTitlesPane::PaneClass(), par->ClassType(), Survey->Info()->ID));
    layout.ElemHeightFraction = 0.4;
    layout.RegionsDown = true;
    QWidget host;
    auto* pane = static_cast<TMURParPanePressTitlesPane*>(TMURParPanePressTitlesPane::PaneClass().Create(&host, *par));
    pane->RestoreLastLayout();
    pane->SaveLastLayout();
    EXPECT_DOUBLE_EQ(layout.ElemHeightFraction, 0.4);
    EXPECT_TRUE(layout.RegionsDown);
}

// A filter button the survey has nothing for is disabled and comes back up.
TEST_F(MediaPaneTest, AButtonTheSurveyDisablesIsRestoredUp)
{
    auto par = ComplexTitles();
    auto& layout = static_cast<TMURLastParPaneMediaLayout&>(
        MURGetLastLayout(TMURParPanePressTitlesPane::PaneClass(), par->ClassType(), Survey->Info()->ID));
    layout.GroupsDown = true;
    GetSurveyPress(Survey.get())->GroupLists().Clear();
    auto* pane = Open<TMURParPanePressTitlesPane>(*par);
    EXPECT_FALSE(pane->GroupsToolButton->isEnabled());
    EXPECT_FALSE(pane->GroupsToolButton->isChecked());
    EXPECT_FALSE(pane->ElemPanel->isVisible());
    EXPECT_EQ(Shape(pane->AllTreeView), AllTitles);
    Close(pane);
    EXPECT_FALSE(layout.GroupsDown);
}

// A pane made while its dialog does not paint (as when the dialog switches between the simple
// and the complex form) paints its media tree again once the dialog does, also after a filter
// refilled the tree.
TEST_F(MediaPaneTest, TheMediaTreePaintsOnceTheDialogPaintsAgain)
{
    auto par = ComplexTitles();
    auto& layout = static_cast<TMURLastParPaneMediaLayout&>(
        MURGetLastLayout(TMURParPanePressTitlesPane::PaneClass(), par->ClassType(), Survey->Info()->ID));
    layout.RegionsDown = true;
    Host = std::make_unique<QWidget>();
    Host->resize(760, 480);
    auto* hostLayout = new QVBoxLayout(Host.get());
    Host->setUpdatesEnabled(false);
    auto* pane = static_cast<TMURParPanePressTitlesPane*>(TMURParPanePressTitlesPane::PaneClass().Create(Host.get(), *par));
    hostLayout->addWidget(pane);
    pane->RestoreLastLayout();
    pane->LoadFromObject();
    Host->setUpdatesEnabled(true);
    Host->show();
    QApplication::processEvents();
    EXPECT_TRUE(pane->AllTreeView->updatesEnabled());
    pane->RegionsToolButton->click();
    EXPECT_TRUE(pane->AllTreeView->updatesEnabled());
    EXPECT_EQ(Shape(pane->AllTreeView), AllTitles);
    Close(pane);
}

std::string TitleIDs(const TMURSubPar& subPar)
{
    std::string ids;
    const auto& titles = static_cast<const TMURSubParPressTitles&>(subPar);
    for (int i = 0; i < titles.Elems().Count(); ++i)
        ids += (i ? "," : "") + titles.GetTitle(i)->ID;
    return ids;
}

// These buttons show only a picture, so each needs one even where the desktop has no icon theme
// (as under the tests' platform).
TEST_F(MediaPaneTest, EveryButtonWithoutTextShowsAPicture)
{
    auto par = ComplexTitles();
    auto* pane = Open<TMURParPanePressTitlesPane>(*par);
    const std::pair<const char*, QIcon> icons[] = {
        {"search", pane->SearchToolButton->icon()},   {"folders", pane->FoldersToolButton->icon()},
        {"regions", pane->RegionsToolButton->icon()}, {"groups", pane->GroupsToolButton->icon()},
        {"days", pane->DaySetAction->icon()},
    };
    for (const auto& [name, icon] : icons)
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << name;
}

TEST_F(MediaPaneTest, AddingDailiesAsksTheirDaysAndCancelAddsNothing)
{
    auto par = ComplexTitles();
    auto* pane = Open<TMURParPanePressTitlesPane>(*par);
    SelectOnly(pane->AllTreeView, {"Dailies"});

    // Cancel: nothing made.
    TDaysAnswer cancel([](TMURDaySelDialog& d) { d.reject(); });
    AnswerDaysDialog(cancel);
    pane->AddSelected();
    EXPECT_TRUE(cancel.Shown);
    EXPECT_EQ(cancel.Offered, (QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}));
    EXPECT_EQ(par->SubPars().Count(), 0);

    // OK with All: one sub-parameter of the three titles in tree order, no day set.
    TDaysAnswer all([](TMURDaySelDialog& d) {
        d.AllRadioButton->setChecked(true);
        d.AcceptAction->trigger();
    });
    AnswerDaysDialog(all);
    pane->AddSelected();
    ASSERT_EQ(par->SubPars().Count(), 1);
    EXPECT_EQ(TitleIDs(*par->SubPars()[0]), "gaz,kur,spt");
    EXPECT_EQ(static_cast<TMURSubParPressTitles*>(par->SubPars()[0])->Days, 0);
    EXPECT_EQ(DefText(*par).find("days"), std::string::npos) << DefText(*par);

    // Replace asks again; Cancel leaves the sub-parameter whole.
    SelectOnly(pane->AllTreeView, {"Sport Today"});
    SelectOnly(pane->SubPar_TreeView, {QString::fromStdString(par->SubPars()[0]->GetName())});
    TDaysAnswer replace([](TMURDaySelDialog& d) { d.reject(); });
    AnswerDaysDialog(replace);
    pane->AddToSubPar(1);
    EXPECT_TRUE(replace.Shown);
    EXPECT_EQ(replace.Offered, (QStringList{"Monday", "Wednesday", "Friday"}));
    EXPECT_EQ(TitleIDs(*par->SubPars()[0]), "gaz,kur,spt");
    Close(pane);
}

TEST_F(MediaPaneTest, AppendingKeepsTheDaySetAndDeletingItsLastTitleClearsIt)
{
    auto par = ComplexTitles();
    auto subPar = std::make_unique<TMURSubParPressTitles>(Survey.get(), par.get());
    subPar->Elems().Add(std::make_unique<TMURSubElemPressTitle>(
        dynamic_cast<TMUZPressTitle*>(FindByID(*GetSurveyPress(Survey.get())->RootModule(), "gaz"))));
    subPar->Days = 0x20; // Saturday
    par->SubPars().Add(std::move(subPar));
    auto* pane = Open<TMURParPanePressTitlesPane>(*par);
    EXPECT_NE(DefText(*par).find("sat"), std::string::npos) << DefText(*par);

    // No question: the dialog would record that it showed.
    SelectOnly(pane->AllTreeView, {"Sport Today"});
    SelectOnly(pane->SubPar_TreeView, {QString::fromStdString(par->SubPars()[0]->GetName())});
    TDaysAnswer unexpected([](TMURDaySelDialog& d) { d.reject(); });
    AnswerDaysDialog(unexpected);
    pane->AddToSubPar(0);
    QApplication::processEvents();
    EXPECT_FALSE(unexpected.Shown);
    auto* titles = static_cast<TMURSubParPressTitles*>(par->SubPars()[0]);
    EXPECT_EQ(TitleIDs(*titles), "gaz,spt");
    EXPECT_EQ(titles->Days, 0x20);
    EXPECT_NE(DefText(*par).find("sat"), std::string::npos);

    // The day set from the tool button: All gives the empty set; then back to Saturday.
    TQORIdleHub::Get().RunIdle();
    EXPECT_TRUE(pane->DaySetAction->isEnabled());
    TDaysAnswer none([](TMURDaySelDialog& d) {
        d.AllRadioButton->setChecked(true);
        d.AcceptAction->trigger();
    });
    AnswerDaysDialog(none);
    pane->DaySetAction->trigger();
    EXPECT_EQ(none.Offered, (QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}));
    EXPECT_EQ(titles->Days, 0);
    titles->Days = 0x20;

    // Daily Gazette is the one issued on Saturdays: deleting it clears the day set.
    SelectOnly(pane->SubPar_TreeView, {"Daily Gazette"});
    pane->DeleteSelected();
    ASSERT_EQ(par->SubPars().Count(), 1);
    EXPECT_EQ(TitleIDs(*titles), "spt");
    EXPECT_EQ(titles->Days, 0);
    EXPECT_EQ(DefText(*par).find("days"), std::string::npos);
    Close(pane);
}

// With a search hiding an earlier title, adding a title the sub-parameter holds changes
// nothing.
TEST_F(MediaPaneTest, ATitleHeldIsNotAddedAgainBehindASearch)
{
    auto par = ComplexTitles();
    auto* pane = Open<TMURParPanePressTitlesPane>(*par);
    SelectOnly(pane->AllTreeView, {"Weeklies"});
    TDaysAnswer all([](TMURDaySelDialog& d) { d.AcceptAction->trigger(); });
    AnswerDaysDialog(all);
    pane->AddSelected();
    ASSERT_EQ(par->SubPars().Count(), 1);
    pane->SearchComboBox->setEditText("week");
    pane->FoldersToolButton->click();
    EXPECT_EQ(Shape(pane->AllTreeView), "Weeklies(Opinion Weekly, TV Week)");
    SelectOnly(pane->AllTreeView, {"TV Week"});
    SelectOnly(pane->SubPar_TreeView, {QString::fromStdString(par->SubPars()[0]->GetName())});
    pane->AddToSubPar(0);
    EXPECT_EQ(TitleIDs(*par->SubPars()[0]), "tyg,dom,tvt");
    Close(pane);
}

TEST_F(MediaPaneTest, StationPanesAndTheSubTotal)
{
    TMURParRadioStations radio(Survey.get());
    auto* pane = Open<TMURParPaneRadioStationsPane>(radio);
    EXPECT_TRUE(pane->AvailablePanel->isVisible());
    EXPECT_TRUE(pane->RegionsToolButton->isEnabled());
    EXPECT_FALSE(pane->GroupsToolButton->isEnabled());
    // The simple form shows only the sub-total button of the sub-parameter tool bar.
    ASSERT_NE(pane->SubTotalToolButton, nullptr);
    EXPECT_TRUE(pane->SubTotalToolButton->isVisible());
    pane->SubTotalAction->trigger();
    SelectOnly(pane->AllTreeView, {"Radio One"});
    pane->AddSelected();
    EXPECT_NE(DefText(radio).find("subTotal = 1;"), std::string::npos) << DefText(radio);
    Close(pane);

    TMURParTVStations tv(Survey.get());
    auto* tvPane = Open<TMURParPaneTVStationsPane>(tv);
    EXPECT_FALSE(tvPane->AvailablePanel->isVisible());
    SelectOnly(tvPane->AllTreeView, {"Channel Two"});
    tvPane->AddSelected();
    ASSERT_EQ(tv.SubPars().Count(), 1);
    EXPECT_EQ(tv.SubPars()[0]->Elems().Count(), 1);
    Close(tvPane);

    // A version-5 survey offers no search.
    Survey->ExtendedFeatures = false;
    auto titles = ComplexTitles();
    auto* titlesPane = Open<TMURParPanePressTitlesPane>(*titles);
    EXPECT_FALSE(titlesPane->SearchComboBox->isVisible());
    EXPECT_FALSE(titlesPane->SearchToolButton->isVisible());
    Close(titlesPane);
}

TEST_F(MediaPaneTest, TheMediaPanesAreRegisteredUnderTheirClassNames)
{
    RegisterPaneClasses();
    for (const char* name : {"TMURParPanePressTitlesPane", "TMURParPaneRadioStationsPane", "TMURParPaneTVStationsPane",
                             "TMURParPanePressInds_Pane", "TMURParPaneRadioIndsPane", "TMURParPaneTVIndsPane"})
        EXPECT_NE(FindPaneClassByKey(name), nullptr) << name;
}

} // namespace
