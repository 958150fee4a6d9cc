#pragma once
// Panes of the tests' own over the test multi parameter, and a survey to edit it in: the
// Available side lists keys in a tree, the Selected side the parameter's sub-parameters.
#include "datakit/survey_info.h"
#include "framework/gui/controls.h"
#include "framework/gui/form.h"
#include "panes/last_layouts.h"
#include "panes/pane_frames.h"
#include "parameters/app_survey.h"
#include "support/lang_fixture.h"
#include "support/test_multi.h"

#include <QApplication>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The test multi parameter with an editable name.
class TNamedMulti : public TTestMulti {
    QOR_PAR_OBJECT(TNamedMulti)
public:
    using TTestMulti::TTestMulti;
    static std::string GetFileKey() { return "namedMulti"; }
    bool HasEditableName() const override { return true; }
};
inline QOR_PAR_OBJECT_IMPL(TNamedMulti, TTestMulti)

// A pane with both pages: the keys on the Available side, one sub-parameter per added key on
// the Selected side. It counts the refreshes of the available items and keeps the available
// tree's layout.
class TTestTabsPane : public TMURParPanelWithTabs_Frame {
    QOR_PANE_CLASS(TTestTabsPane)
public:
    TTestTabsPane(QWidget* owner, TMURRWObject& object) : TMURParPanelWithTabs_Frame(owner, object)
    {
        AvailableTree = new QTreeWidget(Available_TabSheet);
        AvailableTree->setObjectName("AvailableTree");
        AvailableTree->setHeaderHidden(true);
        AvailableLayout->addWidget(AvailableTree, 1);
        SelectedTree = new QTreeWidget(Selected_TabSheet);
        SelectedTree->setObjectName("SelectedTree");
        SelectedTree->setHeaderHidden(true);
        SelectedLayout->addWidget(SelectedTree, 1);
        AvailablePanel->setVisible(true);
    }

    TTestMulti& Multi() const { return static_cast<TTestMulti&>(GetPar()); }

    void FillAvailable() override
    {
        ++Fills;
        AvailableTree->clear();
        for (const char* folder : {"f1", "f2", "f3"}) {
            auto* node = new QTreeWidgetItem(AvailableTree, QStringList(folder));
            for (int i = 1; i <= 2; ++i)
                new QTreeWidgetItem(node, QStringList(QString(folder) + "k" + QString::number(i)));
        }
    }
    void RefreshAvailable() override { ++Refreshes; }
    void AddSelected() override
    {
        if (QTreeWidgetItem* node = AvailableTree->currentItem())
            Multi().Add(node->text(0).toStdString(), {"e1"});
        LoadFromObject();
    }
    void DeleteSelected() override
    {
        ++Deletes;
        if (Multi().SubPars().Count() > 0)
            Multi().DeleteSubPar(Multi().SubPars().Count() - 1);
        LoadFromObject();
    }
    void ClearSelection() override
    {
        Multi().SubPars().Clear();
        LoadFromObject();
    }
    bool CanDelete() override { return Multi().SubPars().Count() > 0; }
    bool CanClear() override { return Multi().SubPars().Count() > 0; }
    void LoadFromObject() override
    {
        TMURParPanelWithTabs_Frame::LoadFromObject();
        ++Loads;
        SelectedTree->clear();
        for (int i = 0; i < Multi().SubPars().Count(); ++i)
            new QTreeWidgetItem(SelectedTree, QStringList(QString::fromStdString(Multi().SubPars()[i]->GetName())));
    }
    void SaveLastLayout() override
    {
        static_cast<TMURLastParDlgLayoutWithTreeView&>(GetLastLayout()).TreeViewLayout.StoreFrom(AvailableTree);
    }
    void RestoreLastLayout() override
    {
        static_cast<TMURLastParDlgLayoutWithTreeView&>(GetLastLayout()).TreeViewLayout.RestoreTo(AvailableTree);
    }

    QTreeWidget* AvailableTree;
    QTreeWidget* SelectedTree;
    int Fills = 0;
    int Refreshes = 0;
    int Deletes = 0;
    int Loads = 0;
};
inline QOR_PANE_CLASS_IMPL(TTestTabsPane, TMURLastParDlgLayoutWithTreeView)

// A second pane class of the same kind, for layouts kept apart by pane class.
class TOtherTabsPane : public TTestTabsPane {
    QOR_PANE_CLASS(TOtherTabsPane)
public:
    using TTestTabsPane::TTestTabsPane;
};
inline QOR_PANE_CLASS_IMPL(TOtherTabsPane, TMURLastParDlgLayoutWithTreeView)

// A window survey of the tests, not read from a file: identifier "small", version-6 features
// unless asked otherwise.
inline std::unique_ptr<TMURSurvey> MakeTestSurvey(const std::string& id = "small", bool extended = true)
{
    auto survey = TMUBSurvey::Create<TMURSurvey>("small.wsv");
    auto info = std::make_unique<TMUBInfo>();
    info->ID = id;
    info->Namespace = "tests";
    survey->SetInfo(std::move(info));
    survey->ExtendedFeatures = extended;
    return survey;
}

// A top-level window holding a pane for the test; the idle steps run on demand.
class PaneTest : public ::testing::Test {
protected:
    template <class P = TTestTabsPane>
    P* MakePane(TMURRWObject& object)
    {
        Host = std::make_unique<QWidget>();
        Host->resize(676, 400);
        auto* layout = new QVBoxLayout(Host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* pane = static_cast<P*>(P::PaneClass().Create(Host.get(), object));
        layout->addWidget(pane);
        return pane;
    }
    // Shows the host, makes it the active window and runs the idle steps once.
    void ShowHost()
    {
        Host->show();
        QApplication::setActiveWindow(Host.get());
        Host->activateWindow();
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
    }

    TMURLastLayoutsGuard Layouts;
    ScopedLanguage English{"enu"};
    std::unique_ptr<TMURSurvey> Survey = MakeTestSurvey();
    std::unique_ptr<TTestMulti> Par = std::make_unique<TTestMulti>(Survey.get());
    std::unique_ptr<QWidget> Host;
};
