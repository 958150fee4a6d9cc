// Every parameter class the demo survey registers, opened in its own dialog on the survey: the
// pane the registry names shows, and the ways of closing the dialog decide whether a choice
// added in the pane reaches the parameter.
#include "demo_dialog_fixture.h"

#include "panes/media/inds_panes.h"
#include "panes/media/qhour_panes.h"
#include "panes/media/updown_edit.h"
#include "panes/media/waves_pane.h"
#include "parameters/press_pars.h"
#include "parameters/radio_pars.h"
#include "parameters/tv_pars.h"
#include "parameters/waves_par.h"

#include "framework/prompt.h"
#include "panes/pane_class.h"
#include "parameters/par_list.h"
#include "parameters/params.h"
#include "parameters/rw_objects.h"

#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>

namespace {

enum class TClose { OKButton, Enter, CancelButton, Esc, TitleBar };

struct TCloseCase {
    TClose Close;
    bool Carried; // the choice added in the pane reaches the parameter
};

class RegisteredDialogs : public DemoDialogTest, public ::testing::WithParamInterface<TCloseCase> {};

std::string Content(const TMURRWObject& object)
{
    std::string out;
    object.WriteBody(out, 0);
    return out;
}

// Marks the first item without children of the first list or tree on the Available side and
// adds it; answers whether anything could be marked.
bool AddFirstAvailable(TMURParPanelWithTabs_Frame& pane)
{
    if (auto* tree = pane.Available_TabSheet->findChild<QTreeWidget*>()) {
        QTreeWidgetItemIterator it(tree);
        for (; *it; ++it)
            if ((*it)->childCount() == 0 && ((*it)->flags() & Qt::ItemIsSelectable))
                break;
        if (!*it)
            return false;
        tree->setCurrentItem(*it);
        (*it)->setSelected(true);
    } else if (auto* list = pane.Available_TabSheet->findChild<QListWidget*>()) {
        if (list->count() == 0)
            return false;
        list->setCurrentRow(0);
        list->item(0)->setSelected(true);
    } else {
        return false;
    }
    pane.AddSelected();
    return true;
}

// Each registered parameter class stands in a list on the demo survey and is edited in the dialog
// the registry gives it; the pane adds the first available item where it has an Available side.
TEST_P(RegisteredDialogs, OnlyAcceptingCarriesTheAddedChoice)
{
    const TCloseCase& c = GetParam();
    const TMURParPaneRegList& registry = Demo->PaneRegList();
    int dialogs = 0;
    for (int i = 0; i < registry.Count(); ++i) {
        const TMURParPaneReg& reg = *registry[i];
        std::unique_ptr<TMURRWObject> made = reg.ParClass->Create(Demo.get());
        auto* made_par = dynamic_cast<TMURPar*>(made.get());
        if (!made_par)
            continue;
        SCOPED_TRACE(reg.ParClass->Name);
        TMURParList list(Demo.get(), true);
        list.DataBasedOn = Demo->DataBasedOnList().Item(0);
        made.release();
        auto* par = list.AddPar(std::unique_ptr<TMURPar>(made_par));
        list.NotifyParListChanged();
        par->Modified = false;
        const std::string before = Content(*par);
        std::string edited;
        bool shown = false;
        WhenShown([&](TMURParDialogForm& dialog) {
            shown = true;
            Activate(dialog);
            EXPECT_EQ(dialog.Pane()->PaneClassType().Name(), reg.SimplePane);
            if (auto* tabs = dynamic_cast<TMURParPanelWithTabs_Frame*>(dialog.Pane()))
                AddFirstAvailable(*tabs);
            QApplication::processEvents();
            TQORIdleHub::Get().RunIdle();
            // What the copy holds once the dialog closed, the pane's last write included.
            QObject::connect(&dialog, &QDialog::finished, &dialog, [&] { edited = Content(dialog.Par()); });
            switch (c.Close) {
            case TClose::OKButton:
                if (dialog.AcceptButton->isEnabled())
                    QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton);
                break;
            // Enter where no list or tree takes it (in some trees it adds or deletes).
            case TClose::Enter: QTest::keyClick(&dialog, Qt::Key_Return); break;
            case TClose::CancelButton: QTest::mouseClick(dialog.CancelButton, Qt::LeftButton); break;
            case TClose::Esc: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
            case TClose::TitleBar: dialog.close(); break;
            }
            if (dialog.isVisible()) {
                // Only OK or Enter on a choice OK does not accept leaves it open.
                EXPECT_FALSE(c.Carried && dialog.AcceptButton->isEnabled());
                dialog.reject();
            }
        });
        const int result = ExecuteObjectDialog(*par, "", true, true, nullptr);
        ASSERT_TRUE(shown);
        ++dialogs;
        EXPECT_EQ(result, c.Carried && result == MURResultOK ? MURResultOK : MURResultCancel);
        EXPECT_EQ(Content(*par), result == MURResultOK ? edited : before);
        if (result == MURResultCancel) {
            EXPECT_FALSE(par->Modified);
        }
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.GetPar(0), par);
    }
    EXPECT_EQ(dialogs, 21);
}

INSTANTIATE_TEST_SUITE_P(Closes, RegisteredDialogs,
                         ::testing::Values(TCloseCase{TClose::OKButton, true}, TCloseCase{TClose::Enter, true},
                                           TCloseCase{TClose::CancelButton, false}, TCloseCase{TClose::Esc, false},
                                           TCloseCase{TClose::TitleBar, false}));

// The switch between the simple and the complex form with the panes the demo survey registers:
// the dialog shows the complex form after a switch there and back and there again, a choice added
// in it, and the source takes the form and the choice over on OK only.
TEST_F(DemoDialogTest, EveryRegisteredPaneSwitchesFormsAndOnlyOKCarriesTheComplexForm)
{
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    const TMURParPaneRegList& registry = Demo->PaneRegList();
    int switched = 0;
    for (int i = 0; i < registry.Count(); ++i) {
        const TMURParPaneReg& reg = *registry[i];
        if (reg.ComplexPane.empty() || !reg.ParClass->HasComplexForm())
            continue;
        for (const bool accept : {false, true}) {
            SCOPED_TRACE(reg.ParClass->Name + (accept ? " OK" : " Cancel"));
            TMURParList list(Demo.get(), true);
            list.DataBasedOn = Demo->DataBasedOnList().Item(0);
            std::unique_ptr<TMURRWObject> made = reg.ParClass->Create(Demo.get());
            auto* par = list.AddPar(std::unique_ptr<TMURPar>(static_cast<TMURPar*>(made.release())));
            list.NotifyParListChanged();
            const std::string before = Content(*par);
            ASSERT_EQ(par->GetComplexMode(), 0);
            std::string edited;
            WhenShown([&](TMURParDialogForm& dialog) {
                Activate(dialog);
                EXPECT_TRUE(dialog.SimpleComplexButton->isVisible());
                for (const std::uint8_t mode : {1, 0, 1}) {
                    QTest::mouseClick(dialog.SimpleComplexButton, Qt::LeftButton);
                    TQORIdleHub::Get().RunIdle();
                    EXPECT_EQ(dialog.Par().GetComplexMode(), mode);
                    ASSERT_NE(dialog.Pane(), nullptr);
                    EXPECT_EQ(dialog.Pane()->PaneClassType().Name(), mode ? reg.ComplexPane : reg.SimplePane);
                }
                // A dialog the adding asks (the days of press titles) takes its proposal.
                QTimer::singleShot(0, &dialog, [&dialog] {
                    if (auto* asked = qobject_cast<QDialog*>(QApplication::activeModalWidget()); asked && asked != &dialog)
                        asked->accept();
                });
                if (auto* tabs = dynamic_cast<TMURParPanelWithTabs_Frame*>(dialog.Pane()))
                    AddFirstAvailable(*tabs);
                TQORIdleHub::Get().RunIdle();
                QObject::connect(&dialog, &QDialog::finished, &dialog, [&] { edited = Content(dialog.Par()); });
                if (accept && dialog.AcceptButton->isEnabled())
                    QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton);
                else
                    QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
            });
            const int result = ExecuteObjectDialog(*par, "", true, true, nullptr);
            EXPECT_EQ(result, accept ? MURResultOK : MURResultCancel);
            EXPECT_EQ(par->GetComplexMode(), result == MURResultOK ? 1 : 0);
            EXPECT_EQ(Content(*par), result == MURResultOK ? edited : before);
            ++switched;
        }
    }
    // Target groups, press titles, radio days, places, quarter-hours, sources and stations,
    // television days, quarter-hours and stations, waves and user definitions, both ways.
    EXPECT_EQ(switched, 24);
}

// A pane's remembered choices from one dialog to the next: the case changes them in the first
// dialog and reads them in the second, over a new parameter of the class in the form given.
struct TLayoutCase {
    const char* Name;
    const TMURRWObjectClass& Class;
    std::uint8_t Mode;
    std::function<void(QWidget& pane)> Change;
    std::function<std::string(QWidget& pane)> Read;
};

template <class P>
P& As(QWidget& pane)
{
    return dynamic_cast<P&>(pane);
}

std::string QsLayout(QWidget& pane)
{
    auto& qs = As<TMURParPaneQsPane>(pane);
    return std::to_string(qs.StartHour_UpDown->Position()) + " " + std::to_string(qs.Segment_ComboBox->currentIndex());
}

void ChangeQsLayout(QWidget& pane)
{
    auto& qs = As<TMURParPaneQsPane>(pane);
    qs.StartHour_UpDown->SetPosition(6);
    qs.Segment_ComboBox->setCurrentIndex(2);
}

std::string IndsLayout(QWidget& pane) { return std::to_string(As<TMURParPaneMediaInds_Pane>(pane).Available_TabControl->currentIndex()); }

void ChangeIndsLayout(QWidget& pane)
{
    auto& inds = As<TMURParPaneMediaInds_Pane>(pane);
    inds.Available_TabControl->setCurrentIndex(inds.Available_TabControl->count() - 1);
    // An indicator chosen, so that OK is enabled.
    AddFirstAvailable(inds);
}

const TLayoutCase LayoutCases[] = {
    {"radio quarter-hours, simple", TMURParRadioQs::MetaClass(), 0, ChangeQsLayout, QsLayout},
    {"television quarter-hours, complex", TMURParTVQs::MetaClass(), 1, ChangeQsLayout, QsLayout},
    {"press indicators", TMURParPressInds::MetaClass(), 0, ChangeIndsLayout, IndsLayout},
    {"waves, simple", TMURParWaves::MetaClass(), 0,
     [](QWidget& pane) { As<TMURParPaneWaves_Pane>(pane).LastWaves_UpDown->SetPosition(2); },
     [](QWidget& pane) { return std::to_string(As<TMURParPaneWaves_Pane>(pane).LastWaves_UpDown->Position()); }},
    {"waves, complex", TMURParWaves::MetaClass(), 1,
     [](QWidget& pane) {
         auto& waves = As<TMURParPaneWaves_Pane>(pane);
         waves.LastWaves_RadioButton->click();
         waves.LastWaves_UpDown->SetPosition(2);
         waves.Rolled_UpDown->SetPosition(2);
         waves.AddSelected();
     },
     [](QWidget& pane) {
         auto& waves = As<TMURParPaneWaves_Pane>(pane);
         return std::to_string(waves.LastWaves_RadioButton->isChecked()) + " " +
                std::to_string(waves.LastWaves_UpDown->Position()) + " " +
                std::to_string(waves.Rolled_UpDown->Position());
     }},
};

class RememberedLayouts : public DemoDialogTest, public ::testing::WithParamInterface<TCloseCase> {};

// OK stores the pane's choices for the next dialog of the class; the ways of cancelling leave the
// next dialog where the first one began.
TEST_P(RememberedLayouts, OnlyAcceptingCarriesTheLayoutToTheNextDialog)
{
    const TCloseCase& c = GetParam();
    for (const TLayoutCase& lc : LayoutCases) {
        SCOPED_TRACE(lc.Name);
        std::string initial, changed, next;
        for (int round = 0; round < 2; ++round) {
            TMURParList list(Demo.get(), true);
            list.DataBasedOn = Demo->DataBasedOnList().Item(0);
            std::unique_ptr<TMURRWObject> made = lc.Class.Create(Demo.get());
            auto* par = list.AddPar(std::unique_ptr<TMURPar>(static_cast<TMURPar*>(made.release())));
            par->SetComplexMode(lc.Mode);
            list.NotifyParListChanged();
            WhenShown([&](TMURParDialogForm& dialog) {
                Activate(dialog);
                EXPECT_EQ(dialog.Par().GetComplexMode(), lc.Mode);
                if (round == 1) {
                    next = lc.Read(*dialog.Pane());
                    dialog.reject();
                    return;
                }
                initial = lc.Read(*dialog.Pane());
                lc.Change(*dialog.Pane());
                changed = lc.Read(*dialog.Pane());
                TQORIdleHub::Get().RunIdle();
                switch (c.Close) {
                case TClose::OKButton: QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton); break;
                case TClose::Enter: QTest::keyClick(&dialog, Qt::Key_Return); break;
                case TClose::CancelButton: QTest::mouseClick(dialog.CancelButton, Qt::LeftButton); break;
                case TClose::Esc: QTest::keyClick(&dialog, Qt::Key_Escape); break;
                case TClose::TitleBar: dialog.close(); break;
                }
                EXPECT_FALSE(dialog.isVisible());
                if (dialog.isVisible())
                    dialog.reject();
            });
            ExecuteObjectDialog(*par, "", true, true, nullptr);
        }
        EXPECT_NE(changed, initial);
        EXPECT_EQ(next, c.Carried ? changed : initial);
    }
}

INSTANTIATE_TEST_SUITE_P(Closes, RememberedLayouts,
                         ::testing::Values(TCloseCase{TClose::OKButton, true}, TCloseCase{TClose::Enter, true},
                                           TCloseCase{TClose::CancelButton, false}, TCloseCase{TClose::Esc, false},
                                           TCloseCase{TClose::TitleBar, false}));

} // namespace
