// The price editors over the demo survey: the editor of a title's global price list with its
// price dialog, the insertion-prices grid with its drop-down of the title's prices, and the
// global price lists edited as a whole from the grid.
#include "press_panes_fixture.h"

#include "panes/grids/global_prices_pane.h"
#include "panes/grids/price_edit.h"
#include "panes/grids/prices_frame.h"
#include "panes/grids/prices_pane.h"
#include "panes/object_dialogs.h"
#include "parameters/pane_registry.h"
#include "parameters/prices.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

// "name=price" per price, "*" after a default, the days in brackets.
std::string ListText(const TMURPriceList* list)
{
    std::string text;
    for (int i = 0; list && i < list->Count(); ++i) {
        const TMURPrice* p = list->GetPrice(i);
        if (!text.empty())
            text += "; ";
        text += p->Name + "=" + p->FormatPrice(TFormatSettings{}) + (p->Default ? "*" : "");
        if (p->Days)
            text += "[" + p->GetDaysText() + "]";
    }
    return text;
}

// A price to put into a list.
struct TPriceRow {
    const char* Name;
    TQORDaySet Days;
    double Price;
    bool Default = false;
};

// What a scripted price dialog does: the inputs to type (null: leave as shown), then OK or
// Cancel; with expectShown, the name and price the dialog must show first.
struct TDialogInput {
    const char* Name = nullptr;
    const char* Price = nullptr;
    bool Ok = true;
    const char* ShownName = nullptr;
    const char* ShownPrice = nullptr;
};

class PricesFrameTest : public PressPaneTest {
protected:
    void SetUp() override
    {
        PressPaneTest::SetUp();
        Prompt = std::make_unique<TQORScriptedPrompt>();
        Installed = std::make_unique<TQORScopedPrompt>(*Prompt);
    }
    void TearDown() override
    {
        EXPECT_EQ(Prompt->Remaining(), 0u);
        Host.reset();
    }
    TMURPanePrices_Frame* Open(const char* title)
    {
        TMURPanePrices_Frame* frame = MakePane<TMURPanePrices_Frame>(Prices);
        frame->LoadFromObject();
        frame->SetTitle(Title(title));
        ShowHost();
        frame->ExecuteDialog = [this](TMURPriceEditDialog& dialog) {
            EXPECT_FALSE(Inputs.empty()) << "an unexpected price dialog";
            if (Inputs.empty())
                return int(QDialog::Rejected);
            const TDialogInput in = Inputs.front();
            Inputs.erase(Inputs.begin());
            ++Dialogs;
            if (in.ShownName) {
                EXPECT_EQ(dialog.NameEdit->text(), in.ShownName);
            }
            if (in.ShownPrice) {
                EXPECT_EQ(dialog.PriceEdit->text(), in.ShownPrice);
            }
            dialog.setResult(QDialog::Rejected);
            if (in.Name)
                dialog.NameEdit->setText(QString::fromUtf8(in.Name));
            if (in.Price)
                dialog.PriceEdit->setText(QString::fromUtf8(in.Price));
            if (in.Ok)
                dialog.accept();
            else
                dialog.reject();
            return dialog.result();
        };
        return frame;
    }
    TMURPriceList* GazList() const { return Prices.FindPriceList(Title("gaz")); }
    static void Fill(TMURPrices& lists, const char* title, const std::vector<TPriceRow>& prices)
    {
        TMURPriceList* list = lists.FindPriceList(Title(title));
        if (!list)
            list = lists.AddPriceList(Title(title));
        list->Clear();
        for (const TPriceRow& p : prices)
            list->AddNew(std::make_unique<TMURPrice>(p.Name, p.Days, p.Price, p.Default));
    }

    TMURPrices Prices{Demo().get()};
    std::unique_ptr<TQORScriptedPrompt> Prompt;
    std::unique_ptr<TQORScopedPrompt> Installed;
    std::vector<TDialogInput> Inputs;
    int Dialogs = 0;
};

} // namespace

// The price list editor's operations as a table: the list, the selection and the modified
// flag after each, with the dialogs' inputs and the questions' answers scripted.
TEST_F(PricesFrameTest, EditingAListOfPrices)
{
    TMURPanePrices_Frame* frame = Open("gaz");
    const struct {
        const char* Step;
        std::vector<TDialogInput> Inputs;
        std::vector<std::pair<int, const char*>> Answers; // button, fragment of the question
        std::function<void()> Run;
        const char* List;
        std::vector<int> Selected;
        bool Modified;
    } steps[] = {
        {"add", {{"Full page", "12.5"}}, {}, [&] { frame->PriceAddAction->trigger(); }, "Full page=12.50", {0}, true},
        {"add cancelled", {{"Half", "3", false}}, {}, [&] { frame->PriceAddAction->trigger(); }, "Full page=12.50",
         {0}, false},
        // A name taken: No shows the dialog again with the typed values.
        {"add, same name, no",
         {{"Full page", "20"}, {"Half page", nullptr, true, "Full page", "20"}},
         {{QORIdNo, "already exists"}},
         [&] { frame->PriceAddAction->trigger(); },
         "Full page=12.50; Half page=20.00",
         {1},
         true},
        {"add, same name, yes", {{"Full page", "30"}}, {{QORIdYes, "Replace the definition?"}},
         [&] { frame->PriceAddAction->trigger(); }, "Full page=30.00; Half page=20.00", {0}, true},
        {"add a third", {{"Back", "1,234.5"}}, {}, [&] { frame->PriceAddAction->trigger(); },
         "Full page=30.00; Half page=20.00; Back=1,234.50", {2}, true},
        // Editing the second, renamed as the first, with Yes: the first goes and the edited
        // price takes its place.
        {"edit second as first",
         {{"Full page", nullptr, true, "Half page", "20.00"}},
         {{QORIdYes, "already exists"}},
         [&] {
             frame->SelectIndexes({1});
             frame->PriceEditAction->trigger();
         },
         "Full page=20.00; Back=1,234.50",
         {0},
         true},
        // Cancel after a refused replacement restores the price.
        {"edit, no, cancel",
         {{"Full page", "99", true, "Back", "1234.50"}, {nullptr, nullptr, false}},
         {{QORIdNo, "already exists"}},
         [&] {
             frame->SelectIndexes({1});
             frame->PriceEditAction->trigger();
         },
         "Full page=20.00; Back=1,234.50",
         {1},
         false},
        {"default of both", {}, {}, [&] {
             frame->SelectIndexes({0, 1});
             frame->PriceDefaultAction->trigger();
         },
         "Full page=20.00*; Back=1,234.50*", {0, 1}, true},
        {"default of one", {}, {}, [&] {
             frame->SelectIndexes({1});
             frame->PriceDefaultAction->trigger();
         },
         "Full page=20.00; Back=1,234.50*", {1}, true},
        {"move up", {}, {}, [&] { frame->PriceMoveUpAction->trigger(); }, "Back=1,234.50*; Full page=20.00", {0},
         true},
        {"move down", {}, {}, [&] { frame->PriceMoveDownAction->trigger(); }, "Full page=20.00; Back=1,234.50*",
         {1}, true},
        {"delete, no", {}, {{QORIdNo, "Delete selected prices?"}}, [&] { frame->PriceDelAction->trigger(); },
         "Full page=20.00; Back=1,234.50*", {1}, false},
        {"delete the last, yes", {}, {{QORIdYes, "Delete selected prices?"}},
         [&] { frame->PriceDelAction->trigger(); }, "Full page=20.00", {0}, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Step);
        Prices.Modified = false;
        Inputs = step.Inputs;
        for (const auto& [button, fragment] : step.Answers)
            Prompt->Answer(button, fragment);
        step.Run();
        EXPECT_TRUE(Inputs.empty());
        EXPECT_EQ(Prompt->Remaining(), 0u);
        EXPECT_EQ(ListText(GazList()), step.List);
        EXPECT_EQ(frame->SelectedIndexes(), step.Selected);
        EXPECT_EQ(Prices.Modified, step.Modified);
        EXPECT_EQ(frame->Prices_ListView->topLevelItemCount(), GazList()->Count());
        // The default prices carry the mark, the others none.
        for (int i = 0; i < frame->Prices_ListView->topLevelItemCount() && i < GazList()->Count(); ++i) {
            EXPECT_EQ(!frame->Prices_ListView->topLevelItem(i)->icon(0).isNull(), GazList()->GetPrice(i)->Default)
                << i;
        }
    }
}

// The dialog refuses a blank name and a price that is not a positive finite number, and stays
// open until the input is good.
TEST_F(PricesFrameTest, TheDialogRefusesBadInput)
{
    TMURPanePrices_Frame* frame = Open("gaz");
    const struct {
        const char* Name;
        const char* Price;
        const char* Error;
    } cases[] = {
        {"A", "0", "Entered price is invalid."},      {"A", "abc", "Entered price is invalid."},
        {"A", "inf", "Entered price is invalid."},    {"A", "-3", "Entered price is invalid."},
        {"A", "1e999", "Entered price is invalid."},  {"A", "", "Entered price is invalid."},
        {"A", "1,5", "Entered price is invalid."},    {"A", "2,50", "Entered price is invalid."},
        {"   ", "5", "Enter a name for this price."}, {"", "5", "Enter a name for this price."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + "/" + c.Price);
        Prompt->Answer(QORIdOK, c.Error);
        auto dialog = CreateForm<TMURPriceEditDialog>(frame, nullptr, Title("gaz"));
        dialog->NameEdit->setText(c.Name);
        dialog->PriceEdit->setText(c.Price);
        dialog->show();
        dialog->accept();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->Price(), nullptr);
        EXPECT_EQ(Prompt->Remaining(), 0u);
    }
    // Good input: the new price holds the trimmed name, the number and the chosen days.
    auto dialog = CreateForm<TMURPriceEditDialog>(frame, nullptr, Title("gaz"));
    EXPECT_EQ(dialog->windowTitle(), "Add price");
    ASSERT_EQ(dialog->DaysListBox->count(), 6); // Monday to Saturday
    EXPECT_TRUE(dialog->DaysListBox->isEnabled());
    dialog->NameEdit->setText("  Front  ");
    dialog->PriceEdit->setText("1\u00a0000.25");
    dialog->DaysListBox->item(0)->setSelected(true);
    dialog->DaysListBox->item(4)->setSelected(true);
    dialog->DefaultCheckBox->setChecked(true);
    dialog->accept();
    std::unique_ptr<TMURPrice> price = dialog->TakeNewPrice();
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->Name, "Front");
    EXPECT_DOUBLE_EQ(price->GetPrice(), 1000.25);
    EXPECT_EQ(price->Days, Mon | Fri);
    EXPECT_TRUE(price->Default);
}

// A title without weekday set: the days column has no width and the dialog's days are
// disabled; an edited price shows its values, the price without thousands separators.
TEST_F(PricesFrameTest, ATitleWithoutWeekdaysHasNoDays)
{
    TMURPrices prices(Plain().get());
    prices.AddPriceList(PlainTitle("a"))->AddNew(std::make_unique<TMURPrice>("Cover", 0, 2500, true));
    auto* frame = MakePane<TMURPanePrices_Frame>(prices);
    frame->SetTitle(PlainTitle("a"));
    ShowHost();
    EXPECT_EQ(frame->Prices_ListView->columnWidth(1), 0);
    EXPECT_EQ(frame->Prices_ListView->topLevelItem(0)->text(2), "2,500.00");
    auto dialog =
        CreateForm<TMURPriceEditDialog>(frame, prices.FindPriceList(PlainTitle("a"))->GetPrice(0), PlainTitle("a"));
    EXPECT_EQ(dialog->windowTitle(), "Edit price");
    EXPECT_FALSE(dialog->DaysListBox->isEnabled());
    EXPECT_FALSE(dialog->DaysLabel->isEnabled());
    EXPECT_EQ(dialog->NameEdit->text(), "Cover");
    EXPECT_EQ(dialog->PriceEdit->text(), "2500.00");
    EXPECT_TRUE(dialog->DefaultCheckBox->isChecked());
    // A title with weekdays shows them; no title asks for one.
    frame->SetTitle(PlainTitle("b"));
    EXPECT_GT(frame->Prices_ListView->columnWidth(1), 0);
    frame->SetTitle(nullptr);
    EXPECT_TRUE(frame->Prices_Panel->isHidden());
    EXPECT_FALSE(frame->NoPress_Label->isHidden());
    EXPECT_EQ(frame->NoPress_Label->text(), "Select a press title");
    dialog.reset();
    Host.reset();
}

// The list's keys: Ctrl+A selects every price, Delete deletes, F2 edits, Insert adds.
TEST_F(PricesFrameTest, ListKeys)
{
    Fill(Prices, "gaz", {{"A", 0, 1}, {"B", 0, 2}, {"C", 0, 3}});
    TMURPanePrices_Frame* frame = Open("gaz");
    QTreeWidget* view = frame->Prices_ListView;
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(frame->SelectedIndexes(), (std::vector<int>{0, 1, 2}));
    // F2 edits only a single price.
    QTest::keyClick(view, Qt::Key_F2);
    EXPECT_EQ(Dialogs, 0);
    frame->SelectIndexes({1});
    Inputs = {{"Bee", nullptr, true, "B", "2.00"}};
    QTest::keyClick(view, Qt::Key_F2);
    EXPECT_EQ(Dialogs, 1);
    EXPECT_EQ(ListText(GazList()), "A=1.00; Bee=2.00; C=3.00");
    Inputs = {{"D", "4"}};
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_EQ(ListText(GazList()), "A=1.00; Bee=2.00; C=3.00; D=4.00");
    frame->SelectIndexes({0, 2});
    Prompt->Answer(QORIdYes, "Delete selected prices?");
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(ListText(GazList()), "Bee=2.00; D=4.00");
    EXPECT_EQ(frame->SelectedIndexes(), (std::vector<int>{0}));
    EXPECT_TRUE(Prices.Modified);
}

// The lists edited elsewhere (the object dialog writes back its copy, the grid adds prices):
// the list shows them at the next idle step with nothing selected, and an action asked for
// before that acts on nothing rather than on the price now at the selected place.
TEST_F(PricesFrameTest, AListChangedElsewhereIsShownAgain)
{
    for (const bool idleFirst : {true, false}) {
        SCOPED_TRACE(idleFirst);
        Fill(Prices, "gaz", {{"A", 0, 1}, {"B", 0, 2}});
        TMURPanePrices_Frame* frame = Open("gaz");
        frame->SelectIndexes({0});
        TMURPrices edited(Demo().get());
        edited.AssignContent(Prices);
        edited.FindPriceList(Title("gaz"))->Delete(0);
        Prices.AssignContent(edited);
        if (idleFirst) {
            TQORIdleHub::Get().RunIdle();
            EXPECT_EQ(frame->Prices_ListView->topLevelItemCount(), 1);
            EXPECT_EQ(frame->Prices_ListView->topLevelItem(0)->text(0), "B");
            EXPECT_TRUE(frame->SelectedIndexes().empty());
            EXPECT_FALSE(frame->PriceDelAction->isEnabled());
        }
        frame->PriceDelAction->trigger();
        frame->PriceEditAction->trigger();
        frame->PriceDefaultAction->trigger();
        EXPECT_EQ(ListText(GazList()), "B=2.00");
        EXPECT_EQ(frame->Prices_ListView->topLevelItemCount(), 1);
        // The frame's own changes keep the selection through the idle steps.
        frame->SelectIndexes({0});
        frame->PriceDefaultAction->trigger();
        TQORIdleHub::Get().RunIdle();
        EXPECT_EQ(ListText(GazList()), "B=2.00*");
        EXPECT_EQ(frame->SelectedIndexes(), std::vector<int>{0});
        Host.reset();
    }
}

// Going through the global lists' tree with the arrow keys shows each title's prices with none
// selected, and the tree keeps the focus, so that the next key moves on to the next title.
TEST_F(PricesFrameTest, TheArrowKeysGoThroughTheTitles)
{
    Fill(Prices, "gaz", {{"A", 0, 1}, {"B", 0, 2}});
    Fill(Prices, "kur", {{"C", 0, 3}});
    Fill(Prices, "spt", {{"D", 0, 4}});
    auto* pane = MakePane<TMURParPaneGlobalPrices_Pane>(Prices);
    ShowHost();
    QTreeWidget* tree = pane->Titles_TreeView;
    pane->SelectTitle(Title("gaz"));
    tree->setFocus();
    QApplication::processEvents();
    const struct {
        Qt::Key Key;
        const char* Title;
        int Shown;
    } steps[] = {{Qt::Key_Down, "kur", 1},
                 {Qt::Key_Down, "spt", 1},
                 {Qt::Key_Up, "kur", 1},
                 {Qt::Key_Up, "gaz", 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Title);
        QTest::keyClick(tree, step.Key);
        QApplication::processEvents();
        EXPECT_EQ(pane->SelectedTitle(), Title(step.Title));
        EXPECT_EQ(pane->PricesFrame->Title(), Title(step.Title));
        EXPECT_EQ(pane->PricesFrame->Prices_ListView->topLevelItemCount(), step.Shown);
        EXPECT_TRUE(pane->PricesFrame->SelectedIndexes().empty());
        EXPECT_TRUE(tree->hasFocus());
    }
    Host.reset();
}

// ---- the insertion-prices grid ----

namespace {

class PricesPaneTest : public PricesFrameTest {
protected:
    void SetUp() override
    {
        PricesFrameTest::SetUp();
        ClearPaneClasses();
        RegisterPaneClasses();
        Lists = GetSurveyPrices(Demo().get());
        ASSERT_NE(Lists, nullptr);
        TMURPrices empty(Demo().get());
        Lists->AssignContent(empty);
        Lists->Modified = false;
        AddTitles({"tyg", "gaz"}, Mon | Fri);
        Par = static_cast<TMURParPrices*>(List->AddPar(std::make_unique<TMURParPrices>(Demo().get())));
        Par->SubPars().AddNew(Par->CreateSubPar(false));
        Par->ParListChanged();
    }
    void TearDown() override
    {
        PricesFrameTest::TearDown();
        TMURPrices empty(Demo().get());
        Lists->AssignContent(empty);
        ClearPaneClasses();
    }
    TMURParPanePrices_Pane* OpenPane()
    {
        TMURParPanePrices_Pane* pane = MakePane<TMURParPanePrices_Pane>(*Par);
        pane->LoadFromObject();
        ShowHost();
        pane->SubParListGrid->setFocus();
        return pane;
    }
    TMURSubElemPrice* Elem(const char* title, int day) const
    {
        return static_cast<TMURSubParPrices&>(*Par->SubPars().GetSubPar(0)).FindPrice(Title(title), day);
    }
    void GazPrices(const std::vector<TPriceRow>& prices) { Fill(*Lists, "gaz", prices); }

    TMURPrices* Lists = nullptr;
    TMURParPrices* Par = nullptr;
};

} // namespace

// A daily's drop-down lists the prices of its row's day; a chosen item stores its price, a
// typed text its number, and a text that is no number keeps the price.
TEST_F(PricesPaneTest, TheDropDownOfferedPerRow)
{
    GazPrices({{"Full page", Mon, 12.5}, {"Back", Fri, 8}, {"", 0, 5}});
    TMURParPanePrices_Pane* pane = OpenPane();
    TMURGridCells& cells = pane->Cells();
    ASSERT_EQ(ColumnTexts(cells, 0),
              (std::vector<std::string>{"", "Opinion Weekly [Mon]", "Daily Gazette", "  Monday", "  Friday"}));
    const struct {
        int Row;
        int Kind;
        QStringList Items;
    } editors[] = {
        {1, QORGridEditFloat, {}},
        {3, QORGridEditCombo, {"12.50 (Full page)", "5.00"}},
        {4, QORGridEditCombo, {"8.00 (Back)", "5.00"}},
    };
    for (const auto& e : editors) {
        SCOPED_TRACE(e.Row);
        EXPECT_EQ(cells.index(e.Row, 1).data(QORGridEditorRole).toInt(), e.Kind);
        EXPECT_EQ(cells.index(e.Row, 1).data(QORGridComboItemsRole).toStringList(), e.Items);
    }

    TQORGrid* grid = pane->SubParListGrid;
    const struct {
        const char* Step;
        int Row;
        int Item;        // the item chosen in the drop-down; -1: the keys typed
        const char* Keys;
        double Stored;
        const char* Shown;
    } steps[] = {
        {"chosen", 3, 0, "", 12.5, "12.50"},
        {"typed", 3, -1, "7.25", 7.25, "7.25"},
        {"typed with thousands", 3, -1, "1,234.5", 1234.5, "1,234.50"},
        {"an item's text typed", 4, -1, "8.00 (Back)", 8, "8.00"},
        {"not a number", 4, -1, "abc", 8, "8.00"},
        {"a comma that groups no thousands", 4, -1, "1,5", 8, "8.00"},
        {"negative", 4, -1, "-4", 0, "0.00"},
        {"weekly typed", 1, -1, "3.5", 3.5, "3.50"},
        {"weekly letters", 1, -1, "x", 3.5, "3.50"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Step);
        grid->setCurrentIndex(cells.index(s.Row, 1));
        Press(grid, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(grid->IsEditing());
        if (s.Item >= 0) {
            auto* box = qobject_cast<QComboBox*>(grid->CellEditor());
            ASSERT_NE(box, nullptr);
            box->setCurrentIndex(s.Item);
        } else {
            if (auto* box = qobject_cast<QComboBox*>(grid->CellEditor()))
                box->setEditText(QString());
            else
                qobject_cast<QLineEdit*>(grid->CellEditor())->clear();
            Type(grid, s.Keys);
        }
        Press(grid, Qt::Key_Return);
        EXPECT_FALSE(grid->IsEditing());
        TMURSubElemPrice* elem = s.Row == 1 ? Elem("tyg", 0) : Elem("gaz", s.Row == 3 ? 0 : 4);
        EXPECT_DOUBLE_EQ(elem->GetPrice(), s.Stored);
        EXPECT_EQ(cells.index(s.Row, 1).data().toString(), s.Shown);
    }
}

// Revert puts the defaults of the global list into the current column: for a daily's day the
// first default valid on that day (one without days applies to every day), else 0.
TEST_F(PricesPaneTest, RevertToDefaults)
{
    GazPrices({{"Tue", Tue, 9, true}, {"Any", 0, 6, true}, {"Mon", Mon, 4}});
    TMURParPanePrices_Pane* pane = OpenPane();
    Elem("gaz", 0)->SetPrice(50);
    Elem("gaz", 4)->SetPrice(51);
    Elem("tyg", 0)->SetPrice(52);
    Prompt->Answer(QORIdNo, "will be changed to their default values");
    pane->RevertToGlobalButton->click();
    EXPECT_DOUBLE_EQ(Elem("gaz", 0)->GetPrice(), 50);
    Prompt->Answer(QORIdYes, "will be changed to their default values").Answer(QORIdOK, "Default prices restored.");
    pane->RevertToGlobalButton->click();
    EXPECT_DOUBLE_EQ(Elem("gaz", 0)->GetPrice(), 6);
    EXPECT_DOUBLE_EQ(Elem("gaz", 4)->GetPrice(), 6);
    EXPECT_DOUBLE_EQ(Elem("tyg", 0)->GetPrice(), 0);
    EXPECT_EQ(ColumnTexts(pane->Cells(), 1), (std::vector<std::string>{"Prices", "0.00", "", "6.00", "6.00"}));
}

// Update adds each typed price the lists lack as a default "noname" price at the top of its
// title's list (its day for a daily) and marks a matching one default; twice adds nothing new.
TEST_F(PricesPaneTest, UpdateTheGlobalLists)
{
    GazPrices({{"Full", Mon, 12.5}});
    TMURParPanePrices_Pane* pane = OpenPane();
    Elem("gaz", 0)->SetPrice(12.5);
    Elem("gaz", 4)->SetPrice(9);
    Elem("tyg", 0)->SetPrice(7);
    Prompt->Answer(QORIdNo, "will be added to the global price list");
    pane->UpdateGlobalButton->click();
    EXPECT_FALSE(Lists->Modified);
    EXPECT_EQ(ListText(Lists->FindPriceList(Title("gaz"))), "Full=12.50[Mon]");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < Lists->Count(); ++i)
            for (int p = 0; p < Lists->GetPriceList(i)->Count(); ++p)
                Lists->GetPriceList(i)->GetPrice(p)->Default = false;
        Prompt->Answer(QORIdYes, "will be added to the global price list")
            .Answer(QORIdNo, "View global price definitions now?");
        pane->UpdateGlobalButton->click();
        EXPECT_TRUE(Lists->Modified);
        EXPECT_EQ(ListText(Lists->FindPriceList(Title("gaz"))), "noname=9.00*[Fri]; Full=12.50*[Mon]");
        EXPECT_EQ(ListText(Lists->FindPriceList(Title("tyg"))), "noname=7.00*[Mon]");
    }
}

// "Edit global price list" opens the lists' pane on the current row's title: OK keeps the
// change in the survey's lists, Cancel drops it.
TEST_F(PricesPaneTest, EditTheGlobalListsFromTheGrid)
{
    EXPECT_EQ(Demo()->PaneRegList().FindPaneClass(TMURPrices::MetaClass(), 0), "TMURParPaneGlobalPrices_Pane");
    GazPrices({{"Full", Mon, 12.5}});
    TMURParPanePrices_Pane* pane = OpenPane();
    pane->SubParListGrid->setCurrentIndex(pane->Cells().index(4, 1));
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TMURRWObjectDialog_Form*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* host = dynamic_cast<TMURParPaneGlobalPrices_Pane*>(dialog->Pane());
            ASSERT_NE(host, nullptr);
            EXPECT_EQ(host->SelectedTitle(), Title("gaz"));
            EXPECT_EQ(host->PricesFrame->Title(), Title("gaz"));
            EXPECT_EQ(host->PricesFrame->Prices_ListView->topLevelItemCount(), 1);
            host->PricesFrame->ExecuteDialog = [](TMURPriceEditDialog& d) {
                d.NameEdit->setText("Added");
                d.PriceEdit->setText("3");
                d.accept();
                return d.result();
            };
            host->PricesFrame->PriceAddAction->trigger();
            TQORIdleHub::Get().RunIdle();
            ran = true;
            QTest::mouseClick(ok ? dialog->AcceptButton : dialog->CancelButton, Qt::LeftButton);
        });
        Lists->Modified = false;
        pane->EditGlobalButton->click();
        EXPECT_TRUE(ran);
        EXPECT_EQ(ListText(Lists->FindPriceList(Title("gaz"))), ok ? "Full=12.50[Mon]; Added=3.00" : "Full=12.50[Mon]");
        EXPECT_EQ(Lists->Modified, ok);
    }
}
