// The base levels of the panes: the name panel, the active side and the central buttons, the
// search bar, the clearing of the choice, the page geometry, the texts, the remembered layouts
// and the expanded folders of a question tree.
#include "pane_fixture.h"

#include "datakit/question_tree.h"
#include "framework/prompt.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

bool Within(const QWidget* widget, const QWidget* container)
{
    return widget && (widget == container || container->isAncestorOf(widget));
}

void ClickOn(QTreeWidget* tree)
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
}

// Focus moves between the sides: the flag follows the page that receives the focus, the
// clicked central button leaves it, and the idle step sets the button's caption and enabling.
TEST_F(PaneTest, TheFocusedSideDecidesWhatTheCentralButtonDoes)
{
    TTestTabsPane* pane = MakePane(*Par);
    ShowHost();
    ASSERT_TRUE(Host->isActiveWindow());
    EXPECT_FALSE(pane->SelectedSideActive());

    ClickOn(pane->AvailableTree);
    EXPECT_FALSE(pane->SelectedSideActive());
    pane->AvailableTree->setCurrentItem(pane->AvailableTree->topLevelItem(1));
    QTest::mouseClick(pane->AddDel_Button, Qt::LeftButton);
    EXPECT_EQ(Par->SubPars().Count(), 1);

    // Tab walks on from the central buttons into the Selected page.
    pane->Clear_Button->setFocus();
    for (int i = 0; i < 10 && !Within(QApplication::focusWidget(), pane->Selected_PageControl); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(Within(QApplication::focusWidget(), pane->Selected_PageControl));
    EXPECT_TRUE(pane->SelectedSideActive());
    TQORIdleHub::Get().RunIdle();
    EXPECT_EQ(pane->AddDel_Button->text(), "&<< Delete");
    EXPECT_TRUE(pane->AddDel_Button->isEnabled());

    // The click on the central button deletes and leaves the Selected side active.
    QTest::mouseClick(pane->AddDel_Button, Qt::LeftButton);
    EXPECT_EQ(pane->Deletes, 1);
    EXPECT_TRUE(pane->SelectedSideActive());
    TQORIdleHub::Get().RunIdle();
    EXPECT_FALSE(pane->AddDel_Button->isEnabled()) << "nothing left to delete";
    EXPECT_FALSE(pane->Clear_Button->isEnabled());

    ClickOn(pane->AvailableTree);
    EXPECT_FALSE(pane->SelectedSideActive());
    TQORIdleHub::Get().RunIdle();
    EXPECT_EQ(pane->AddDel_Button->text(), "Add >&>");
    EXPECT_TRUE(pane->AddDel_Button->isEnabled());
}

// Typing checks the search action, a blank text unchecks it, and every change refreshes the
// available items once; Ctrl+F checks it and focuses the search box.
TEST_F(PaneTest, TheSearchTextSwitchesTheSearchAction)
{
    TTestTabsPane* pane = MakePane(*Par);
    ShowHost();
    ASSERT_TRUE(pane->ParSearchAction->isEnabled());
    QLineEdit* edit = pane->SearchComboBox->lineEdit();

    QTest::keyClicks(edit, "ab");
    EXPECT_TRUE(pane->ParSearchAction->isChecked());
    EXPECT_EQ(pane->Refreshes, 2);
    EXPECT_EQ(pane->GetSearchText(), "ab");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_TRUE(pane->ParSearchAction->isChecked());
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(pane->ParSearchAction->isChecked());
    EXPECT_EQ(pane->Refreshes, 4);
    QTest::keyClicks(edit, "  ");
    EXPECT_FALSE(pane->ParSearchAction->isChecked());
    EXPECT_EQ(pane->GetSearchText(), "");
    EXPECT_EQ(pane->Refreshes, 6);
    edit->clear();
    QTest::keyClicks(edit, " x ");
    EXPECT_TRUE(pane->ParSearchAction->isChecked());
    EXPECT_EQ(pane->GetSearchText(), "x");
    const int refreshes = pane->Refreshes;

    // Ctrl+F on a checked action keeps it checked.
    ClickOn(pane->AvailableTree);
    QTest::keyClick(pane->AvailableTree, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(pane->ParSearchAction->isChecked());
    EXPECT_TRUE(Within(QApplication::focusWidget(), pane->SearchComboBox));
    EXPECT_EQ(pane->Refreshes, refreshes + 1);
}

TEST_F(PaneTest, AVersionFiveSurveyOffersNoSearch)
{
    Survey->ExtendedFeatures = false;
    TTestTabsPane* pane = MakePane(*Par);
    ShowHost();
    EXPECT_FALSE(pane->ParSearchAction->isEnabled());
}

// Clear asks first: No keeps the choice, Yes clears it.
TEST_F(PaneTest, ClearAsksBeforeClearingTheChoice)
{
    Par->Add("A", {"a1"});
    TTestTabsPane* pane = MakePane(*Par);
    ShowHost();
    for (int answer : {QORIdNo, QORIdYes}) {
        TQORScriptedPrompt prompt;
        TQORScopedPrompt installed(prompt);
        prompt.Answer(answer, "Clear current choice?");
        QTest::mouseClick(pane->Clear_Button, Qt::LeftButton);
        EXPECT_EQ(prompt.Remaining(), 0u);
        EXPECT_EQ(Par->SubPars().Count(), answer == QORIdYes ? 0 : 1);
    }
}

// The name panel shows only for an object with an editable name; a blank edit leaves the name.
TEST_F(PaneTest, TheNameEditNamesOnlyObjectsWithAnEditableName)
{
    const struct {
        bool Editable;
        const char* Typed;
        const char* Name;
    } cases[] = {{true, "  Readers ", "Readers"}, {true, "   ", "Old"}, {false, "Readers", "Old"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        std::unique_ptr<TTestMulti> object = c.Editable ? std::make_unique<TNamedMulti>(Survey.get())
                                                        : std::make_unique<TTestMulti>(Survey.get());
        object->SetName("Old");
        TTestTabsPane* pane = MakePane(*object);
        pane->LoadFromObject();
        ShowHost();
        EXPECT_EQ(pane->NamePanel->isVisible(), c.Editable);
        if (c.Editable) {
            EXPECT_EQ(pane->NameEdit->text(), "Old");
        }
        pane->NameEdit->setText(c.Typed);
        pane->SaveToObject();
        EXPECT_EQ(object->GetName(), c.Name);
        Host.reset();
    }
}

TEST_F(PaneTest, AnEmptyObjectCannotBeSaved)
{
    TTestTabsPane* pane = MakePane(*Par);
    EXPECT_TRUE(pane->CanAccept());
    EXPECT_FALSE(pane->CanSave());
    Par->Add("A", {"a1"});
    EXPECT_TRUE(pane->CanSave());
}

// The pages share the width left by the 76 pixels of the central panel; the buttons sit
// around its middle.
TEST_F(PaneTest, ThePagesShareTheMainPanel)
{
    TTestTabsPane* pane = MakePane(*Par);
    ShowHost();
    ASSERT_EQ(pane->Main_Panel->width(), 676);
    EXPECT_EQ(pane->Available_PageControl->width(), 300);
    EXPECT_EQ(pane->Selected_PageControl->width(), 300);
    EXPECT_EQ(pane->Selected_PageControl->x(), 376);
    const int middle = pane->AddDelClearButtons_Panel->height() / 2;
    EXPECT_EQ(pane->AddDel_Button->y(), middle - 31);
    EXPECT_EQ(pane->Clear_Button->y(), middle + 6);
    Host->resize(677, 400);
    QApplication::processEvents();
    EXPECT_EQ(pane->Available_PageControl->width(), 300);
}

TEST_F(PaneTest, TheTextsFollowTheLanguage)
{
    ScopedLanguage polish("plk");
    TTestTabsPane* pane = MakePane(*Par);
    EXPECT_EQ(pane->Available_PageControl->tabText(0), "Dostępne");
    EXPECT_EQ(pane->Selected_PageControl->tabText(0), "Wybrane");
    EXPECT_EQ(pane->Clear_Button->text(), "&Wyczyść");
    GetLangManager().SetLanguage("enu");
    pane->LanguageChanged();
    EXPECT_EQ(pane->Available_PageControl->tabText(0), "Available");
}

TEST_F(PaneTest, TheWizardHintShowsTheHeader)
{
    for (const char* hint : {"", "<PLK>Wybierz<ENU>Choose"}) {
        TTestMulti par(Survey.get());
        par.WizardHint = hint;
        TTestTabsPane* pane = MakePane(par);
        ShowHost();
        EXPECT_EQ(pane->WizHeaderPanel->isVisible(), *hint != 0);
        EXPECT_EQ(pane->WizHeaderLabel->text(), *hint ? "Choose" : "");
        Host.reset();
    }
}

// ---- remembered layouts --------------------------------------------------------------------

// One layout per pane class and parameter class; another survey identifier resets it.
TEST_F(PaneTest, LayoutsAreKeptPerPaneAndParameterClassAndResetForAnotherSurvey)
{
    TTestTabsPane* pane = MakePane(*Par);
    ShowHost();
    pane->AvailableTree->topLevelItem(1)->setExpanded(true);
    pane->SaveLastLayout();
    auto& layout = static_cast<TMURLastParDlgLayoutWithTreeView&>(pane->GetLastLayout());
    EXPECT_EQ(layout.SurveyID, "small");
    EXPECT_EQ(layout.TreeViewLayout.ExpandedIndexes(), std::vector<int>{3});
    EXPECT_EQ(&MURGetLastLayout(TTestTabsPane::PaneClass(), TTestMulti::MetaClass(), "small"), &layout);

    TMURLastParDlgLayout& other = MURGetLastLayout(TOtherTabsPane::PaneClass(), TTestMulti::MetaClass(), "small");
    EXPECT_NE(&other, &layout);
    EXPECT_NE(dynamic_cast<TMURLastParDlgLayoutWithTreeView*>(&other), nullptr);
    EXPECT_NE(&MURGetLastLayout(TTestTabsPane::PaneClass(), TNamedMulti::MetaClass(), "small"), &layout);
    EXPECT_EQ(MURLastLayoutCount(), 3);

    EXPECT_EQ(&MURGetLastLayout(TTestTabsPane::PaneClass(), TTestMulti::MetaClass(), "big"), &layout);
    EXPECT_EQ(layout.SurveyID, "big");
    EXPECT_TRUE(layout.TreeViewLayout.ExpandedIndexes().empty());
    EXPECT_EQ(MURLastLayoutCount(), 3);
}

// A restore that expands module nodes fires the tree's expand events: the handler that keeps
// the pairs must not overwrite them meanwhile.
TEST_F(PaneTest, ExpandEventsDuringARestoreKeepThePairs)
{
    TMUZModule first(Survey.get(), nullptr);
    TMUZModule second(Survey.get(), nullptr);
    QTreeWidget tree;
    auto module = [&](TMUZModule& m, const char* caption) {
        auto* node = new QTreeWidgetItem(&tree, QStringList(caption));
        SetItemObject(node, &m);
        new QTreeWidgetItem(node, QStringList("child"));
        return node;
    };
    QTreeWidgetItem* a = module(first, "a");
    QTreeWidgetItem* b = module(second, "b");
    TMURExpandedNodes nodes;
    QObject::connect(&tree, &QTreeWidget::itemExpanded, [&] { nodes.SaveExpandedModules(&tree); });
    QObject::connect(&tree, &QTreeWidget::itemCollapsed, [&] { nodes.SaveExpandedModules(&tree); });
    a->setExpanded(true);
    b->setExpanded(true);
    b->setExpanded(false);
    using TPairs = std::vector<std::pair<TMUZModule*, bool>>;
    EXPECT_EQ(nodes.Modules, (TPairs{{&first, true}, {&second, false}}));

    // The rebuilt tree shows both collapsed; the restore opens the first only.
    a->setExpanded(false);
    nodes.Modules = {{&first, true}, {&second, false}};
    b->setExpanded(false);
    nodes.Modules = {{&first, true}, {&second, false}};
    nodes.RestoreExpandedModules(&tree);
    EXPECT_TRUE(a->isExpanded());
    EXPECT_FALSE(b->isExpanded());
    EXPECT_EQ(nodes.Modules, (TPairs{{&first, true}, {&second, false}}));
    EXPECT_FALSE(nodes.Restoring);
}

} // namespace
