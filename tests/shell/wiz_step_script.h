#pragma once
// Steps of a modal script that take the new-analysis flow through its dialogs as a user does:
// the wizard chosen in the new-analysis dialog, each step's pane worked and left with a button,
// the finishing dialog accepted.
#include "modal_script.h"

#include "framework/gui/form.h"
#include "panes/object_dialogs.h"
#include "panes/pane_frames.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace wiz_steps {

// The child of the dialog with the object name; a missing one fails the test.
template <class W>
W* Named(QWidget* dialog, const char* name)
{
    W* w = dialog ? dialog->findChild<W*>(name) : nullptr;
    EXPECT_NE(w, nullptr) << "no " << name << " in "
                          << (dialog ? dialog->objectName().toStdString() : "(none)");
    return w;
}

inline void Click(QWidget* dialog, const char* button)
{
    if (auto* b = Named<QPushButton>(dialog, button)) {
        EXPECT_TRUE(b->isEnabled()) << button;
        b->click();
    }
}

// The first node of the tree with the caption.
inline QTreeWidgetItem* Node(QTreeWidget* tree, const QString& caption)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == caption)
            return *it;
    ADD_FAILURE() << "no node " << caption.toStdString();
    return nullptr;
}

inline std::vector<std::string> Captions(QTreeWidget* tree)
{
    std::vector<std::string> captions;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        captions.push_back((*it)->text(0).toStdString());
    return captions;
}

// The new-analysis dialog: the wizard of the tab by its name, on the records and with the weight.
inline TModalStep ChooseWizard(const QString& tab, const QString& wizard, const QString& basedOn,
                               const QString& weight)
{
    return [=](QWidget* d) {
        ASSERT_EQ(d->objectName(), "WizBegDialog");
        auto* tabs = Named<QTabBar>(d, "WizTabControl");
        auto* list = Named<QListWidget>(d, "WizListView");
        auto* records = Named<QListWidget>(d, "DataBasedOnListView");
        auto* weights = Named<QListWidget>(d, "WeightListView");
        ASSERT_TRUE(tabs && list && records && weights);
        for (int t = 0; t < tabs->count(); ++t)
            if (tabs->tabText(t) == tab)
                tabs->setCurrentIndex(t);
        const QList<QListWidgetItem*> wizards = list->findItems(wizard, Qt::MatchExactly);
        ASSERT_EQ(wizards.size(), 1) << wizard.toStdString();
        list->setCurrentItem(wizards.front());
        const QList<QListWidgetItem*> base = records->findItems(basedOn, Qt::MatchExactly);
        ASSERT_EQ(base.size(), 1) << basedOn.toStdString();
        records->setCurrentItem(base.front());
        const QList<QListWidgetItem*> chosen = weights->findItems(weight, Qt::MatchContains);
        ASSERT_EQ(chosen.size(), 1) << weight.toStdString();
        weights->setCurrentItem(chosen.front());
        Click(d, "AcceptButton");
    };
}

// A step's parameter dialog showing the pane of the class: the script works the pane, then the
// button given closes the step (Next, or Back).
inline TModalStep Step(const char* pane, std::function<void(QWidget*)> script = {},
                       const char* button = "AcceptButton")
{
    return [=](QWidget* d) {
        ASSERT_EQ(d->objectName(), "MURRWObjectDialog_Form");
        auto* form = qobject_cast<TMURRWObjectDialog_Form*>(d);
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->Pane(), nullptr);
        EXPECT_STREQ(form->Pane()->metaObject()->className(), pane);
        TQORIdleHub::Get().RunIdle();
        if (script)
            script(d);
        TQORIdleHub::Get().RunIdle();
        Click(d, button);
    };
}

// The finishing dialog accepted as it stands.
inline TModalStep Finish()
{
    return [](QWidget* d) {
        ASSERT_EQ(d->objectName(), "WizFinDialog");
        Click(d, "AcceptButton");
    };
}

} // namespace wiz_steps
