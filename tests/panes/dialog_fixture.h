#pragma once
// The object dialogs over the tests' panes: the survey's registry names them, the table of
// pane classes builds them, and a script runs once the modal dialog shows.
#include "pane_fixture.h"

#include "panes/object_dialogs.h"
#include "parameters/pane_registry.h"

#include <QTimer>

#include <functional>

// A pane that writes its choice only when the dialog closes: the sub-parameter "saved".
class TSaveOnlyPane : public TMURParPanel_Frame {
    QOR_PANE_CLASS(TSaveOnlyPane)
public:
    using TMURParPanel_Frame::TMURParPanel_Frame;
    void SaveToObject() override
    {
        TMURParPanel_Frame::SaveToObject();
        static_cast<TTestMulti&>(GetPar()).Add("saved", {"s1"});
    }
};
inline QOR_PANE_CLASS_IMPL(TSaveOnlyPane, TMURLastParDlgLayout)

// A plain parameter pane for any parameter; OK follows Acceptable, and its creation raises
// when Raise is set.
class TPlainParPane : public TMURParPanel_Frame {
    QOR_PANE_CLASS(TPlainParPane)
public:
    using TMURParPanel_Frame::TMURParPanel_Frame;
    void PaneCreate() override
    {
        TMURParPanel_Frame::PaneCreate();
        if (Raise)
            throw EQORException("<PLK>Błąd panelu<ENU>Pane failure");
    }
    bool CanAccept() override { return Acceptable; }
    static inline bool Acceptable = true;
    static inline bool Raise = false;
};
inline QOR_PANE_CLASS_IMPL(TPlainParPane, TMURLastParDlgLayout)

class DialogTest : public PaneTest {
protected:
    void SetUp() override
    {
        ClearPaneClasses();
        for (const TMURPaneClass* cls : {&TTestTabsPane::PaneClass(), &TOtherTabsPane::PaneClass(),
                                         &TSaveOnlyPane::PaneClass(), &TPlainParPane::PaneClass()})
            RegisterPaneClass(*cls);
        TPlainParPane::Acceptable = true;
        TPlainParPane::Raise = false;
    }
    void TearDown() override { ClearPaneClasses(); }

    // Registers the panes of the test multi parameter.
    void Register(const std::string& simple, const std::string& complex)
    {
        Survey->PaneRegList().Clear();
        Survey->RegisterPane(TTestMulti::MetaClass(), simple, complex);
    }

    // Runs the script on the parameter dialog once it shows modally (after an idle step); a
    // dialog the script leaves open is cancelled, a missing one fails the test.
    static void WhenShown(std::function<void(TMURParDialogForm&)> script)
    {
        QTimer::singleShot(0, [script] {
            auto* dialog = qobject_cast<TMURParDialogForm*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no parameter dialog shows";
                return;
            }
            TQORIdleHub::Get().RunIdle();
            script(*dialog);
        });
    }
};
