// The target-group pane in the parameter dialog at the dialog's own size: every button of the
// Selected page's toolbar is in sight, none behind the toolbar's overflow arrow.
#include "demo_dialog_fixture.h"

#include "panes/general/groups_pane.h"
#include "parameters/target_groups.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace {

// The objectNames of the toolbar's shown buttons that do not fit on it.
std::string HiddenTools(QToolBar& bar)
{
    std::string hidden;
    for (QAction* action : bar.actions()) {
        QWidget* widget = bar.widgetForAction(action);
        if (action->isVisible() && !action->isSeparator() && widget && !widget->isVisible())
            hidden += (hidden.empty() ? "" : ",") + widget->objectName().toStdString();
    }
    return hidden;
}

TEST_F(DemoDialogTest, TheComplexTargetGroupToolbarShowsAllItsButtonsAtTheDialogsSize)
{
    for (const char* language : {"enu", "plk"}) {
        SCOPED_TRACE(language);
        ScopedLanguage chosen(language);
        TMURParGroups par(Demo.get());
        par.SetComplexMode(1);
        WhenShown([&](TMURParDialogForm& dialog) {
            auto& pane = PaneOf<TMURParPaneGroups_Pane>(dialog);
            QApplication::processEvents();
            QToolBar& bar = *pane.SubPar_ToolBar;
            EXPECT_EQ(HiddenTools(bar), "");
            EXPECT_TRUE(pane.OpOR_SpeedButton->isVisible());
            auto* overflow = bar.findChild<QToolButton*>("qt_toolbar_ext_button");
            EXPECT_TRUE(!overflow || !overflow->isVisible());
            dialog.reject();
        });
        ExecuteObjectDialog(par, "", true, true, nullptr);
    }
}

} // namespace
