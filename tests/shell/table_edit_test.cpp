// Typing into a press media plan's cells on the demo survey: the drop-down of a CPI cell with
// the title's prices for its days, what a chosen or typed price and a typed insertion count
// do to the plan and to every table of the analysis, and the optimisation limit that the
// definition refuses.
#include "modal_script.h"
#include "reports/wiz_fixture.h"

#include "datakit/media/press.h"
#include "datakit/undefined_values.h"
#include "framework/dialogs.h"
#include "framework/gui/app_mdi_form.h"
#include "framework/gui/child_mdi_list.h"
#include "framework/gui/grid.h"
#include "framework/prompt.h"
#include "parameters/opt_criteria.h"
#include "parameters/press_pars.h"
#include "parameters/prices.h"
#include "reports/wiz_press.h"
#include "results/press_elems.h"
#include "shell/report/rep_panes.h"
#include "shell/report/rep_window.h"
#include "shell/report/table_model.h"
#include "shell/report/table_pane.h"
#include "shell/testgen/qa_menu.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>

namespace {

// Definition texts like this one are what MediaPlan() and the optimiser test hand to Build, one
// brace list per entry. This one narrows the analysis to the first wave, which is why the figures
// test keeps just the first 300 respondents.
const std::string Wave1 = "def subpar list = w1; end;";
// The tables show gaz as Daily Gazette, tyg as Opinion Weekly and dom as Home and Garden. The edit
// cases use the shown names to find rows and the ids to look into the plan.
const std::string Titles3 = "def subpar list = gaz, tyg, dom; end;";
// The analysis' own price: the Daily Gazette on Mondays at 800.
const std::string MondayPrice = "def subpar def parPrice objectID = gaz; price = 800; day = mon; end; end;";

class TableEdit : public TWizDemoTest {
protected:
    // A fatal assertion in here makes GoogleTest skip the test body, so the tests can rely on the
    // price list being there.
    void SetUp() override
    {
        TWizDemoTest::SetUp();
        TMURPrices* catalogue = GetSurveyPrices(Survey.get());
        ASSERT_NE(catalogue, nullptr);
        // The Daily Gazette appears Monday to Saturday.
        TMURPriceList* list = catalogue->AddPriceList(Title("gaz"));
        // The day argument is a bit mask, and 0 ties the price to no weekday, so it is offered for
        // Monday and Saturday alike. The entry flagged true is the one a day starts from when the
        // analysis sets no price: Saturday opens at 1000.00, not at its own 1200.
        list->AddNew(std::make_unique<TMURPrice>("Cover", 0, 1000, true));
        // Bit 0 is Monday, so the mask is 1. The entry is listed for Monday but not for Saturday.
        list->AddNew(std::make_unique<TMURPrice>("Monday", 1, 800));
        // 1 << 5 is bit 5, counted from Monday as 0: Saturday.
        list->AddNew(std::make_unique<TMURPrice>("Saturday", 1 << 5, 1200));
        // This becomes the third item of the drop-down, index 2, which the tests that choose from
        // the list rely on.
        list->AddNew(std::make_unique<TMURPrice>("", 0, 1234.5));
    }

    // Gives null when the id is not found or is no press title. The callers use the result
    // unchecked, so pass ids that exist in the demo survey.
    TMUZPressTitle* Title(const std::string& id) const
    {
        return dynamic_cast<TMUZPressTitle*>(
            GetSurveyPress(Survey.get())->PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
    }

    // The media plan (one Monday insertion in the Daily Gazette) with its tables calculated:
    // the comparison (indicators in rows, the plan's first title in the layer) and the
    // indicators table (titles by day in rows, indicators in columns).
    TMURRepElemAnalysis& MediaPlan()
    {
        TMURRepElemAnalysis* a = Build(TMURWizPressMediaPlan::MetaClass(),
                                       {{Wave1}, {}, {Titles3}, {MondayPrice},
                                        {"def subpar def inserts objectID = gaz; noi = 1; day = mon; end; end;"}, {}});
        // The function returns a reference, so a fatal GoogleTest assertion, which needs a void
        // function, cannot be used. The exception ends the test as a failure instead.
        if (!a)
            throw std::runtime_error("no analysis");
        // The cast is unchecked: this relies on the children of the analysis being tables.
        for (int k = 0; k < a->ChildCount(); ++k)
            MURCalculateTable(static_cast<TMURRepElemTable&>(*a->GetChild(k)));
        // The analysis belongs to the report, not to the caller. Moving Report into a window later
        // keeps this reference good, because the report object itself stays where it is.
        return *a;
    }
    // For the media plan, k = 1 is the comparison and k = 2 the indicators table. The optimiser
    // test takes its limits from k = 0.
    static TMURRepElemTable& TableOf(TMURRepElemAnalysis& a, int k) { return static_cast<TMURRepElemTable&>(*a.GetChild(k)); }

    // The visible row whose label is the text, the column whose header is the text; -1 when none.
    static int RowOf(const TMURRepElemTable& t, const std::string& label)
    {
        // Goes from the top down and takes the first exact match in the label columns, 1 up to the
        // one before the data. With equal labels the topmost row wins. Callers check for a result
        // above 0, which also catches the -1.
        for (int r = t.FirstDataRow(); r < t.GetVisibleRowCount(); ++r)
            for (int c = 1; c < t.FirstDataCol(); ++c)
                if (t.GetCellText(c, r) == label)
                    return r;
        return -1;
    }
    static int ColOf(const TMURRepElemTable& t, const std::string& header)
    {
        // The mirror of RowOf: columns from left to right, looking through the header rows above
        // the data, so the leftmost match wins.
        for (int c = t.FirstDataCol(); c < t.GetVisibleColCount(); ++c)
            for (int r = 1; r < t.FirstDataRow(); ++r)
                if (t.GetCellText(c, r) == header)
                    return c;
        return -1;
    }
    // The cell's text without the two blanks that keep the place of a mark.
    static std::string Text(const TMURTableModel& model, int col, int row)
    {
        // The model's index takes the row first, while this helper and the table's own calls take
        // the column first. Without a role, data() gives the display text, thousands separators
        // included.
        return model.index(row, col).data().toString().trimmed().toStdString();
    }
    // Types the text into the cell's editor (opened empty) and presses Enter.
    static void Type(TMURTableGridPane& pane, int col, int row, const QString& text)
    {
        // The grid edits its current cell, so the cell has to be made current before OpenEditor.
        // The assertions in this helper leave the helper alone; the calling test goes on after a
        // failure.
        pane.Grid().setCurrentIndex(pane.Model().index(row, col));
        ASSERT_TRUE(pane.Grid().OpenEditor(true));
        QWidget* editor = pane.Grid().CellEditor();
        auto* box = qobject_cast<QComboBox*>(editor);
        // A price cell with a list opens a combo box, whose text is typed into its inner line
        // edit; other cells take the keys directly.
        QTest::keyClicks(box ? box->lineEdit() : editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate closes the editor through a queued call.
        QCoreApplication::processEvents();
        // If the editor were still open here, the next call would type into a cell that has not
        // taken its text yet.
        ASSERT_FALSE(pane.Grid().IsEditing());
    }
};

TEST_F(TableEdit, CpiCellsListTheTitlesPricesForTheirDays)
{
    TMURRepElemAnalysis& a = MediaPlan();
    TMURTableGridPane pane(nullptr, TableOf(a, 2));
    const TMURRepElemTable& t = pane.Table();
    const int cpi = ColOf(t, "Cost per insertion");
    ASSERT_GT(cpi, 0);
    // Monday lists the two prices without a day plus its own, and leaves out Saturday's 1,200;
    // Saturday does the reverse. Monday starts from 800 because MondayPrice sets it in the
    // analysis, Saturday from the catalogue's 1000.
    struct TCase {
        const char* Row;
        int Editor;
        QStringList Items;
        const char* EditText; // what the editor starts from: no thousands separators
    } cases[] = {
        {"Daily Gazette (Mon)", QORGridEditCombo, {"1,000.00 (Cover)", "800.00 (Monday)", "1,234.50"}, "800.00"},
        {"Daily Gazette (Sat)", QORGridEditCombo, {"1,000.00 (Cover)", "1,200.00 (Saturday)", "1,234.50"}, "1000.00"},
        // No price list for the title: a number editor.
        {"Opinion Weekly (Mon)", QORGridEditFloat, {}, "0.00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Row);
        const int row = RowOf(t, c.Row);
        ASSERT_GT(row, 0);
        const QModelIndex index = pane.Model().index(row, cpi);
        EXPECT_TRUE(index.flags() & Qt::ItemIsEditable);
        // The role tells the grid which editor to create: a combo box where the title has prices
        // to offer, a number field where it has none. The list is empty in the second case.
        EXPECT_EQ(index.data(QORGridEditorRole).toInt(), c.Editor);
        EXPECT_EQ(index.data(QORGridComboItemsRole).toStringList(), c.Items);
        EXPECT_EQ(index.data(Qt::EditRole).toString().toStdString(), c.EditText);
    }
    // The drop-down the grid opens: the items, completion off.
    pane.Grid().setCurrentIndex(pane.Model().index(RowOf(t, "Daily Gazette (Mon)"), cpi));
    // False keeps the cell's present text in the editor, as the check for 800.00 below shows; true
    // would open it empty.
    ASSERT_TRUE(pane.Grid().OpenEditor(false));
    auto* box = qobject_cast<QComboBox*>(pane.Grid().CellEditor());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 3);
    // An editable QComboBox has a completer by default. With it, typing a price such as 1 could be
    // filled up to 1,000.00 (Cover), and Enter would store a price that nobody typed.
    EXPECT_EQ(box->completer(), nullptr);
    EXPECT_EQ(box->currentText(), "800.00");
}

TEST_F(TableEdit, AChosenPriceIsStoredAndEveryTableShowsTheRecomputedCells)
{
    TMURRepElemAnalysis& a = MediaPlan();
    // Both panes stand on tables of the same analysis, but the edit goes through the indicators
    // pane alone. The comparison has to follow without being told to calculate.
    TMURTableGridPane comparison(nullptr, TableOf(a, 1));
    TMURTableGridPane indicators(nullptr, TableOf(a, 2));
    int modified = 0;
    indicators.OnModified = [&] { ++modified; };
    const TMURRepElemTable& t = indicators.Table();
    const int row = RowOf(t, "Daily Gazette (Mon)");
    const int cpi = ColOf(t, "Cost per insertion");
    const int cost = ColOf(t, "Cost of insertions");
    const int otherCost = RowOf(comparison.Table(), "Cost of insertions");
    ASSERT_GT(row, 0);
    ASSERT_GT(cost, 0);
    ASSERT_GT(otherCost, 0);
    // The comparison has one data column, at index 2. One insertion at 800 costs 800, which is the
    // figure the choice below must replace.
    ASSERT_EQ(Text(comparison.Model(), 2, otherCost), "800.00");

    indicators.Grid().setCurrentIndex(indicators.Model().index(row, cpi));
    ASSERT_TRUE(indicators.Grid().OpenEditor(false));
    auto* box = qobject_cast<QComboBox*>(indicators.Grid().CellEditor());
    ASSERT_NE(box, nullptr);
    // Choosing the item in code stores nothing yet, as the Esc test shows with the same call.
    // EndCellEdit is what takes the text, here 1,234.50, into the plan.
    box->setCurrentIndex(2);
    indicators.EndCellEdit();

    auto* prices = dynamic_cast<TMURParPrices*>(a.ParList().FindNthOfClass(TMURParPrices::MetaClass(), true, 0));
    ASSERT_NE(prices, nullptr);
    auto* sub = static_cast<TMURSubParPrices*>(prices->SubPars().GetSubPar(0));
    // FindPrice takes a weekday index, 0 for Monday, and not the bit mask the price list uses,
    // where Monday is 1.
    EXPECT_DOUBLE_EQ(sub->FindPrice(Title("gaz"), 0)->GetPrice(), 1234.5);
    EXPECT_EQ(Text(indicators.Model(), cpi, row), "1,234.50");
    // The text and the number are checked apart, since the cell could show the new price while its
    // stored value is still the old one.
    EXPECT_DOUBLE_EQ(t.GetCellValue(cpi, row), 1234.5);
    // One Monday insertion: the cost is the price, in both tables.
    EXPECT_EQ(Text(indicators.Model(), cost, row), "1,234.50");
    EXPECT_EQ(Text(comparison.Model(), 2, otherCost), "1,234.50");
    // One edit reports one change, although cells in two tables were refreshed.
    EXPECT_EQ(modified, 1);
}

TEST_F(TableEdit, TypedPricesAndCounts)
{
    // The cases run in order on one plan and each starts from what the former ones left. So
    // 1500.50 changes nothing because 1,500.5 was stored just before, and letters typed into the
    // count leave 100, the result of typing 150. Moving a case changes what the later ones should
    // show.
    struct TCase {
        const char* Name;
        const char* Row;
        const char* Col;
        const char* Typed;
        const char* Shown;
        bool Modified;
    } cases[] = {
        {"letters keep the price", "Daily Gazette (Mon)", "Cost per insertion", "abc", "800.00", false},
        {"a price with separators", "Daily Gazette (Mon)", "Cost per insertion", "1,500.5", "1,500.50", true},
        {"the same price changes nothing", "Daily Gazette (Mon)", "Cost per insertion", "1500.50", "1,500.50", false},
        {"150 insertions store 100", "Daily Gazette (Mon)", "Number of insertions", "150", "100", true},
        {"letters keep the count", "Daily Gazette (Mon)", "Number of insertions", "x", "100", false},
        {"a count on another day", "Daily Gazette (Sat)", "Number of insertions", "2", "2", true},
        // A separator that groups no thousands makes no number: the value stays.
        {"a decimal comma in a price", "Daily Gazette (Mon)", "Cost per insertion", "1500,5", "1,500.50", false},
        {"a decimal comma in a count", "Daily Gazette (Sat)", "Number of insertions", "2,5", "2", false},
        {"a decimal point in a count", "Daily Gazette (Sat)", "Number of insertions", "2.5", "2", false},
    };
    TMURRepElemAnalysis& a = MediaPlan();
    TMURTableGridPane pane(nullptr, TableOf(a, 2));
    int modified = 0;
    pane.OnModified = [&] { ++modified; };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int row = RowOf(pane.Table(), c.Row);
        const int col = ColOf(pane.Table(), c.Col);
        ASSERT_GT(row, 0);
        ASSERT_GT(col, 0);
        // Cleared for each case, so that an earlier edit cannot pass for a change made by this
        // one.
        modified = 0;
        Type(pane, col, row, QString::fromUtf8(c.Typed));
        EXPECT_EQ(Text(pane.Model(), col, row), c.Shown);
        EXPECT_EQ(modified > 0, c.Modified);
    }
    auto* inserts = dynamic_cast<TMURParInsertsPress*>(
        a.ParList().FindNthOfClass(TMURParInsertsPress::MetaClass(), true, 0));
    ASSERT_NE(inserts, nullptr);
    auto* plan = static_cast<TMURSubParInserts*>(inserts->SubPars().GetSubPar(0));
    // The limit of 100 must hold in the plan itself, not just in the text of the cell. This also
    // confirms that the unreadable entries after it did not alter the count.
    EXPECT_EQ(plan->FindPressElem(Title("gaz"), 0)->GetCount(), 100);
}

// The plan the tables are computed for, as the user set it up: insertions and price per
// title-day, and the figures of a cell worked out from them and from the respondents'
// reading probabilities of each title-day.
class TPlanFigures {
public:
    // The key is the title id and the weekday index, 0 for Monday to 6 for Sunday. Figure reads
    // the maps with at(), which throws for a title-day that was not filled in.
    std::map<std::pair<std::string, int>, int> Counts;
    // A price is kept for a title-day without insertions too, because its cost-per-insertion cell
    // still shows it.
    std::map<std::pair<std::string, int>, double> Prices;
    // The position in this vector is the respondent's, and each vector in Prob has to follow the
    // same order and length, since Figure uses one index for both.
    std::vector<double> Weight; // the first wave's respondents
    std::map<std::pair<std::string, int>, std::vector<double>>
        Prob; // title-day: reading probability

    // One title on one weekday, the smallest piece a cell is made of. A title-day row has one, a
    // sub-total has several.
    struct TUnit {
        std::string Title;
        int Day;
    };

    // The figure of the indicator over the title-days; nothing when it cannot be computed.
    std::optional<double> Figure(const std::string& ind, const std::vector<TUnit>& units,
                                 bool oneTitle) const
    {
        // The first three indicators need no respondents. With 3 Mondays at 800 and 2 Wednesdays
        // at 1500.5, noi is 5 and cost is 2400 + 3001 = 5401.
        double noi = 0, cost = 0;
        for (const TUnit& u : units) {
            noi += Counts.at({u.Title, u.Day});
            cost += Counts.at({u.Title, u.Day}) * Prices.at({u.Title, u.Day});
        }
        if (ind == "Number of insertions")
            return noi;
        if (ind == "Cost of insertions")
            return cost;
        if (ind == "Cost per insertion") {
            // An average weighted by insertions, not the mean of the prices: 5401 / 5 = 1080.2 in
            // that example, where the plain mean would be 1150.25.
            if (noi > 0)
                return cost / noi;
            // Without insertions there is nothing to divide by, but a single title-day can still
            // show the price it would be bought at. Reading units[0] needs a list that is not
            // empty, which eachCell asserts before it calls this.
            if (oneTitle && units.size() <= 1)
                return Prices.at({units[0].Title, units[0].Day});
            // Several title-days without insertions have no common price, so the cell has no
            // value.
            return std::nullopt;
        }
        // nw gathers the weights of the respondents that count and value their weighted figures.
        // num and den serve the average frequency alone.
        double value = 0, nw = 0, num = 0, den = 0;
        for (std::size_t r = 0; r < Weight.size(); ++r) {
            // For one respondent, none is the chance of meeting no insertion at all and expected
            // the number of contacts to be expected. With p = 0.5 and two insertions, none is 0.25
            // and expected is 1.
            double sum = 0, count = 0, none = 1, expected = 0;
            bool missing = false;
            for (const TUnit& u : units) {
                const int a = Counts.at({u.Title, u.Day});
                // The contact counts leave out the title-days without insertions.
                const bool contacts = ind == "Reach" || ind == "Average frequency";
                // This stands before the check of the probability on purpose: for Reach and
                // Average frequency, an undefined probability on a day without insertions must not
                // drop the respondent. For GRP and Readership it does.
                if (contacts && a == 0)
                    continue;
                const double p = Prob.at({u.Title, u.Day})[r];
                // One undefined or impossible probability takes the respondent out of the whole
                // cell, not just out of this title-day.
                if (!IsDefinedValue(p) || p < 0 || p > 1) {
                    missing = true;
                    break;
                }
                // Readership weighs a title-day by its insertions; a single title-day without
                // any counts once.
                const double q =
                    a == 0 && oneTitle && units.size() <= 1 && ind == "Readership (probability)"
                        ? 1
                        : a;
                // q equals the insertions except for the Readership of a lone title-day without
                // any. There q is 1, so sum / count comes to p itself instead of 0 / 0.
                sum += q * p;
                count += q;
                // With a = 0 the factor is 1 even when p is 1, because pow(0, 0) gives 1; a day
                // without insertions leaves the chance as it was.
                none *= std::pow(1 - p, a);
                expected += a * p;
            }
            // The respondent is skipped before the weight is added, so the base of the figure
            // shrinks as well and the missing answer does not count as a zero.
            if (missing)
                continue;
            const double w = Weight[r];
            if (ind == "Readership (probability)") {
                // The mean probability over the insertions: 3 at p = 0.2 and 2 at p = 0.4 give
                // (0.6 + 0.8) / 5 = 0.28. Several title-days without insertions leave count at 0,
                // so nobody enters nw and the cell ends up without a figure.
                if (count > 0) {
                    nw += w;
                    value += sum / count * w;
                }
            } else {
                nw += w;
                // sum is insertions times probability added over the title-days, so GRP may pass
                // 1. No factor of 100 is applied, here or in the return.
                if (ind == "GRP")
                    value += sum * w;
                else if (ind == "Reach")
                    value += (1 - none) * w;
                den += 1 - none;
                num += expected;
            }
        }
        // Nobody was counted, or those counted have no weight: there is no base to divide by.
        if (nw < 1e-8)
            return std::nullopt;
        // Contacts per person reached. With the p = 0.5 and two insertions from above, 1 / 0.75
        // gives about 1.33. If nobody is reached, the figure does not exist rather than being 0.
        if (ind == "Average frequency")
            return den >= 1e-8 ? std::optional<double>(num / den) : std::nullopt;
        return value / nw;
    }
};

// These texts must match the labels in the tables letter for letter: they are used to recognise
// the cells, and Figure picks its formula by comparing with the same words.
const char* const PlanIndicators[] = {"Number of insertions",
                                      "Cost per insertion",
                                      "Cost of insertions",
                                      "Readership (probability)",
                                      "GRP",
                                      "Average frequency",
                                      "Reach"};

bool IsPlanIndicator(const std::string& label)
{
    // The label is a std::string, so == compares the characters and not the pointers in the array.
    return std::find_if(std::begin(PlanIndicators), std::end(PlanIndicators),
                        [&](const char* i) { return label == i; }) != std::end(PlanIndicators);
}

// The title-days of the cell's titles: each title's chosen weekdays among those it appears on,
// all of them when none is chosen.
std::vector<TPlanFigures::TUnit> UnitsOf(const TMURRes& cell, bool& oneTitle)
{
    std::vector<TPlanFigures::TUnit> units;
    oneTitle = false;
    // The const_cast is there for the lookup; the cell is only read here. If it has no titles
    // element, the list stays empty and eachCell reports that.
    if (auto* titles = dynamic_cast<TMURResPressTitles*>(
            FindResElem(const_cast<TMURRes&>(cell).Elems(), TMURResPressTitles::MetaClass()))) {
        // True for a title's sub-total as well, where one title has several days. That is why the
        // single title-day rules ask for the number of units too.
        oneTitle = titles->Titles.size() == 1;
        for (const TMURPressTitleDays& e : titles->Titles) {
            // Keeps the seven weekday bits, Monday in bit 0, and drops whatever else the field may
            // hold.
            const int published = e.Title->Days & 0x7F;
            // For a title that appears Monday to Saturday, published is 63. Chosen days 1 give
            // Monday alone; 0 gives all six, and so does 64, Sunday, as it has no day in common
            // with 63.
            const int days = (e.Days & published) ? (e.Days & published) : published;
            for (int d = 0; d < 7; ++d)
                if (days & (1 << d))
                    units.push_back({e.Title->GetID(), d});
            // A title without weekdays would add nothing in the loop above. It gets one unit under
            // day 0, so its cells still have a title-day to stand for.
            if (!published)
                units.push_back({e.Title->GetID(), 0});
        }
    }
    return units;
}

// Counts and prices typed into the indicators table, allowed ones and ones out of range or
// unreadable: the plan takes exactly what the cell allows, the cells that need no data show
// their new figures at once, those that need the respondents and depend on the typed cell are
// blanked until the next calculation while every other cell keeps its figure, the next
// calculation gives the figures of the new plan in both tables, and the report keeps the plan.
TEST_F(TableEdit, TypedPlanReachesTheDependentCellsAndTheNextCalculation)
{
    TMURRepElemAnalysis& a = MediaPlan();
    TMURTableGridPane comparison(nullptr, TableOf(a, 1));
    TMURTableGridPane indicators(nullptr, TableOf(a, 2));
    comparison.Calculate();
    indicators.Calculate();
    // The order fixes the table number k used below: 0 is the comparison, 1 the indicators table.
    TMURTableGridPane* panes[] = {&comparison, &indicators};

    // Serves the live analysis and, at the end, the one read back from the saved report, so both
    // are looked up in the same way. The checks are not fatal because the lambda returns a value.
    const auto planOf = [this](TMURRepElemAnalysis& analysis) {
        auto* inserts = dynamic_cast<TMURParInsertsPress*>(
            analysis.ParList().FindNthOfClass(TMURParInsertsPress::MetaClass(), true, 0));
        auto* prices = dynamic_cast<TMURParPrices*>(
            analysis.ParList().FindNthOfClass(TMURParPrices::MetaClass(), true, 0));
        EXPECT_NE(inserts, nullptr);
        EXPECT_NE(prices, nullptr);
        return std::pair{static_cast<TMURSubParInserts*>(inserts->SubPars().GetSubPar(0)),
                         static_cast<TMURSubParPrices*>(prices->SubPars().GetSubPar(0))};
    };
    // The pointers lead to the analysis' own parameters, so they show each later edit without
    // being fetched again.
    const auto [plan, prices] = planOf(a);

    TPlanFigures f;
    TMURRecset* resp = Survey->GetRecset(0);
    const auto column = [resp](const std::string& name) {
        TMURCol* col = resp->FindColumn(name);
        EXPECT_NE(col, nullptr) << name;
        TDynDoubleArr values;
        if (col)
            resp->ReadColumnValues(col, values);
        // Brings the weight and probability columns to one length. Figure walks them with a single
        // index, and respondents of later waves would spoil the base.
        values.resize(300); // the first wave
        return std::vector<double>(values.begin(), values.end());
    };
    f.Weight = column("weight");
    // An undefined weight as 0 keeps the respondent's position but adds nothing to the sums.
    for (double& w : f.Weight)
        if (!IsDefinedValue(w))
            w = 0;
    for (const char* id : {"gaz", "tyg", "dom"})
        for (int d = 0; d < 7; ++d)
            if (Title(id)->Days & (1 << d)) {
                // The expected plan starts from what the analysis holds, so prices from the
                // catalogue and from MondayPrice need not be repeated here. From then on the edits
                // below update it separately.
                f.Counts[{id, d}] = plan->FindPressElem(Title(id), d)->GetCount();
                f.Prices[{id, d}] = prices->FindPrice(Title(id), d)->GetPrice();
                // The column name is built from the day's keyword and the title id, with the same
                // day index that is used for the plan.
                f.Prob[{id, d}] = column(
                    "ard_" + std::string(QORDayKeywords[static_cast<std::size_t>(d)]) + "_" + id);
            }
    // Six days of the Daily Gazette and one each of the other two titles. Another number would
    // mean that the demo survey's publication days changed and the edit cases no longer fit.
    ASSERT_EQ(f.Counts.size(), 8u);

    // Both sides of a cell are kept, because an untouched cell must keep its text as well as its
    // exact value.
    struct TShown {
        std::string Text;
        double Value;
    };
    using TSnapshot = std::map<std::tuple<int, int, int>, TShown>;
    const auto snapshot = [&] {
        TSnapshot s;
        for (int k = 0; k < 2; ++k) {
            const TMURRepElemTable& t = panes[k]->Table();
            for (int c = t.FirstDataCol(); c < t.GetVisibleColCount(); ++c)
                for (int r = t.FirstDataRow(); r < t.GetVisibleRowCount(); ++r)
                    s[{k, c, r}] = {Text(panes[k]->Model(), c, r), t.GetCellValue(c, r)};
        }
        return s;
    };
    // Every result cell of both tables: expect(cell, indicator, its title-days, one title, table,
    // col, row).
    const auto eachCell = [&](const std::function<void(const TMURRes&, const std::string&,
                                                       const std::vector<TPlanFigures::TUnit>&,
                                                       bool, int, int, int)>& expect) {
        int cells = 0;
        for (int k = 0; k < 2; ++k) {
            const TMURRepElemTable& t = panes[k]->Table();
            for (int c = t.FirstDataCol(); c < t.GetVisibleColCount(); ++c)
                for (int r = t.FirstDataRow(); r < t.GetVisibleRowCount(); ++r) {
                    // Cells that carry no result are passed over. The count at the end makes sure
                    // that this does not quietly skip cells that should be checked.
                    auto* cell = dynamic_cast<TMURRes*>(t.GetCellObject(c, r));
                    if (!cell)
                        continue;
                    const TMURRes& res = *cell;
                    const std::string rowLabel = t.GetCellText(t.FirstDataCol() - 1, r);
                    const std::string colLabel = t.GetCellText(c, t.FirstDataRow() - 1);
                    // The comparison has its indicators in the rows and the other table in the
                    // columns. Asking the row label first lets one loop serve both.
                    const std::string ind = IsPlanIndicator(rowLabel) ? rowLabel : colLabel;
                    SCOPED_TRACE("table " + std::to_string(k) + ": " + rowLabel + " / " + colLabel);
                    ASSERT_TRUE(IsPlanIndicator(ind));
                    bool oneTitle = false;
                    const auto units = UnitsOf(res, oneTitle);
                    ASSERT_FALSE(units.empty());
                    ++cells;
                    expect(res, ind, units, oneTitle, k, c, r);
                }
        }
        // Seven rows in the one column of the comparison, and ten rows by seven indicators in the
        // other table: the eight title-days and two more.
        EXPECT_EQ(cells, 7 + 10 * 7);
    };
    const auto expectFigure = [&](const TMURRes& res, const std::string& ind,
                                  const std::vector<TPlanFigures::TUnit>& units, bool oneTitle,
                                  int k, int c, int r) {
        const std::optional<double> want = f.Figure(ind, units, oneTitle);
        if (!want) {
            // A cell without a figure must say so itself; a 0 in its place would be an error, not
            // a rounding matter.
            EXPECT_FALSE(res.HasValue()) << res.Value;
            return;
        }
        ASSERT_TRUE(res.HasValue());
        // The reading probabilities are kept in single precision for the contact tables.
        EXPECT_NEAR(panes[k]->Table().GetCellValue(c, r), *want,
                    1e-6 * std::max(1.0, std::fabs(*want)));
        EXPECT_FALSE(Text(panes[k]->Model(), c, r).empty());
    };
    // Checked before the first edit, so that a mismatch further down can be put down to the edit.
    eachCell(expectFigure);

    // Stands for an entry the cell refuses. NaN equals nothing, not even itself, so it has to be
    // asked for with std::isnan and not with ==.
    const double keep = std::nan("");
    // The edits build on one another. Out-of-range numbers are pulled to the limit, so -20 and -4
    // become 0 and 100000 becomes 100, while 2.5 for a count, ten and a blank text leave the plan
    // alone.
    struct TEdit {
        const char* Row;
        const char* Col;
        const char* Typed;
        const char* Title;
        int Day;
        double Becomes; // the count or price the plan holds afterwards
    } edits[] = {
        {"Daily Gazette (Mon)", "Number of insertions", "3", "gaz", 0, 3},
        {"Daily Gazette (Wed)", "Number of insertions", "2", "gaz", 2, 2},
        {"Daily Gazette (Wed)", "Cost per insertion", "1500.5", "gaz", 2, 1500.5},
        {"Opinion Weekly (Mon)", "Cost per insertion", "2,000", "tyg", 0, 2000},
        {"Opinion Weekly (Mon)", "Number of insertions", "1", "tyg", 0, 1},
        {"Opinion Weekly (Mon)", "Cost per insertion", "-20", "tyg", 0, 0},
        {"Daily Gazette (Mon)", "Number of insertions", "-4", "gaz", 0, 0},
        {"Daily Gazette (Mon)", "Number of insertions", "2.5", "gaz", 0, keep},
        {"Home and Garden (Thu)", "Number of insertions", "100000", "dom", 3, 100},
        {"Daily Gazette (Wed)", "Number of insertions", "", "gaz", 2, keep},
        {"Daily Gazette (Wed)", "Cost per insertion", "", "gaz", 2, keep},
        {"Daily Gazette (Wed)", "Cost per insertion", "ten", "gaz", 2, keep},
    };
    for (const TEdit& e : edits) {
        SCOPED_TRACE(std::string(e.Row) + " / " + e.Col + " <- \"" + e.Typed + "\"");
        const bool count = std::string(e.Col) == "Number of insertions";
        // Taken before the typing, since this is what the cells that do not depend on the edit are
        // compared with.
        const TSnapshot before = snapshot();
        const int row = RowOf(indicators.Table(), e.Row);
        const int col = ColOf(indicators.Table(), e.Col);
        ASSERT_GT(row, 0);
        ASSERT_GT(col, 0);
        Type(indicators, col, row, QString::fromUtf8(e.Typed));
        const std::pair<std::string, int> unit{e.Title, e.Day};
        // Has to be read before the expected plan is updated just below; otherwise no edit would
        // count as a change.
        const double was = count ? f.Counts.at(unit) : f.Prices.at(unit);
        if (!std::isnan(e.Becomes) && count)
            f.Counts[unit] = static_cast<int>(e.Becomes);
        else if (!std::isnan(e.Becomes))
            f.Prices[unit] = e.Becomes;
        // Only the typed title-day changed in the plan.
        for (const auto& [unit, n] : f.Counts) {
            // The whole plan is compared, not just the typed title-day, so a value that lands on
            // the wrong title or day is found.
            EXPECT_EQ(plan->FindPressElem(Title(unit.first), unit.second)->GetCount(), n)
                << unit.first << unit.second;
            EXPECT_DOUBLE_EQ(prices->FindPrice(Title(unit.first), unit.second)->GetPrice(),
                             f.Prices[unit])
                << unit.first << unit.second;
        }
        // An entry that is refused, or that comes to the value already there, must not blank
        // anything.
        const bool changed = !std::isnan(e.Becomes) && e.Becomes != was;
        // At once: the figures without data are those of the new plan; the cells needing the
        // respondents that depend on the typed count are blank, all others as they were.
        eachCell([&](const TMURRes& res, const std::string& ind,
                     const std::vector<TPlanFigures::TUnit>& units, bool oneTitle, int k, int c,
                     int r) {
            const bool dataFree = ind == "Number of insertions" || ind == "Cost per insertion" ||
                                  ind == "Cost of insertions";
            if (dataFree) {
                // These cells are held against the new plan at once, before Calculate, because
                // counts and prices are enough to work them out.
                expectFigure(res, ind, units, oneTitle, k, c, r);
                return;
            }
            const bool holdsTyped =
                std::any_of(units.begin(), units.end(), [&](const TPlanFigures::TUnit& u) {
                    return u.Title == e.Title && u.Day == e.Day;
                });
            // A price edit blanks nothing here, as no respondent figure uses prices. Readership of
            // a single title-day does not depend on the count: 3 insertions at p = 0.2 give 0.6 /
            // 3 = 0.2, and none at all also gives 0.2. In a sub-total the count shifts the
            // weighting, so that cell is blanked.
            const bool dependent =
                changed && count && holdsTyped &&
                !(oneTitle && units.size() == 1 && ind == "Readership (probability)");
            if (dependent) {
                EXPECT_EQ(Text(panes[k]->Model(), c, r), "");
                // The stored value has to be emptied together with the text, or something reading
                // the number would still get the figure of the old plan.
                EXPECT_EQ(panes[k]->Table().GetCellValue(c, r), MUZEmptyValue);
            } else {
                EXPECT_EQ(Text(panes[k]->Model(), c, r), before.at({k, c, r}).Text);
                // Compared for equality with no tolerance: the cell should hold the very same
                // number as before.
                EXPECT_EQ(panes[k]->Table().GetCellValue(c, r), before.at({k, c, r}).Value);
            }
        });
        // Both tables are filled again, which also gives the next edit a full set of figures to
        // start from.
        comparison.Calculate();
        indicators.Calculate();
        eachCell(expectFigure);
    }

    // The report written and read back holds the plan as typed.
    std::string saved;
    Report->SaveToStream(saved);
    auto messages = MURCreateReportMsgList();
    TMURRep back(Survey.get());
    back.LoadFromStream(saved, *messages);
    // Loading the program's own output must raise no message. A count above 0 means that some of
    // the saved text was not understood.
    EXPECT_EQ(messages->Count(), 0);
    ASSERT_EQ(back.Root().ChildCount(), 1);
    const auto [readPlan, readPrices] =
        planOf(static_cast<TMURRepElemAnalysis&>(*back.Root().GetChild(0)));
    // Compared with the expected plan, so the written report and the live one are held to the same
    // numbers.
    for (const auto& [unit, n] : f.Counts) {
        EXPECT_EQ(readPlan->FindPressElem(Title(unit.first), unit.second)->GetCount(), n)
            << unit.first << unit.second;
        EXPECT_DOUBLE_EQ(readPrices->FindPrice(Title(unit.first), unit.second)->GetPrice(),
                         f.Prices[unit])
            << unit.first << unit.second;
    }
}

// Esc in the editor of a count, of a typed price and of a price chosen from the list: the
// plan, the cell and the report stay as they were.
TEST_F(TableEdit, EscLeavesTheCellAsItWas)
{
    TMURRepElemAnalysis& a = MediaPlan();
    TMURTableGridPane pane(nullptr, TableOf(a, 2));
    pane.Calculate();
    int modified = 0;
    pane.OnModified = [&] { ++modified; };
    auto* inserts = dynamic_cast<TMURParInsertsPress*>(
        a.ParList().FindNthOfClass(TMURParInsertsPress::MetaClass(), true, 0));
    auto* prices = dynamic_cast<TMURParPrices*>(
        a.ParList().FindNthOfClass(TMURParPrices::MetaClass(), true, 0));
    ASSERT_NE(inserts, nullptr);
    ASSERT_NE(prices, nullptr);
    auto* plan = static_cast<TMURSubParInserts*>(inserts->SubPars().GetSubPar(0));
    auto* list = static_cast<TMURSubParPrices*>(prices->SubPars().GetSubPar(0));
    const TMURRepElemTable& t = pane.Table();
    const int row = RowOf(t, "Daily Gazette (Mon)");
    ASSERT_GT(row, 0);
    // The first two cases type over an empty editor; the third picks an item and leaves Typed
    // unused.
    const struct {
        const char* Name;
        const char* Col;
        const char* Typed;
        int Choice; // the item chosen from the list, -1 for none
    } cases[] = {
        {"count", "Number of insertions", "7", -1},
        {"typed price", "Cost per insertion", "950", -1},
        {"chosen price", "Cost per insertion", "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int col = ColOf(t, c.Col);
        ASSERT_GT(col, 0);
        const std::string text = Text(pane.Model(), col, row);
        const double value = t.GetCellValue(col, row);
        pane.Grid().setCurrentIndex(pane.Model().index(row, col));
        // Opens empty for typing but with the present price for choosing, as when the list is
        // simply dropped down.
        ASSERT_TRUE(pane.Grid().OpenEditor(c.Choice < 0));
        QWidget* editor = pane.Grid().CellEditor();
        auto* box = qobject_cast<QComboBox*>(editor);
        if (c.Choice >= 0) {
            ASSERT_NE(box, nullptr);
            box->setCurrentIndex(c.Choice);
        } else {
            QTest::keyClicks(box ? box->lineEdit() : editor, c.Typed);
        }
        // For a combo box the key goes to the inner line edit, where it would arrive from the
        // keyboard.
        QTest::keyClick(box ? box->lineEdit() : editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(pane.Grid().IsEditing());
        // This is the call that stores a choice in the price test. After Esc it must find nothing
        // left to store.
        pane.EndCellEdit();
        EXPECT_EQ(plan->FindPressElem(Title("gaz"), 0)->GetCount(), 1);
        EXPECT_DOUBLE_EQ(list->FindPrice(Title("gaz"), 0)->GetPrice(), 800);
        EXPECT_EQ(Text(pane.Model(), col, row), text);
        EXPECT_EQ(t.GetCellValue(col, row), value);
    }
    // Counted over the three cases together: even a change that was put back again would show up
    // here.
    EXPECT_EQ(modified, 0);
}

// A limit the definition refuses leaves the cell showing the limit the optimiser keeps.
TEST_F(TableEdit, ARefusedLimitShowsTheCurrentLimit)
{
    TMURRepElemAnalysis* a = Build(TMURWizPressMediaPlanOpt::MetaClass(),
                                   {{Wave1}, {}, {Titles3}, {MondayPrice}, {""}, {""}});
    ASSERT_NE(a, nullptr);
    auto* def = dynamic_cast<TMURParDefOpt*>(a->ParList().FindNthOfClass(TMURParDefOpt::MetaClass(), true, 0));
    ASSERT_NE(def, nullptr);
    TMURRepElemTable& t = TableOf(*a, 0);
    MURCalculateTable(t);
    TMURTableGridPane pane(nullptr, t);
    int col = -1, row = -1;
    // col serves as the stop sign for both loops, so the search ends at the first editable limit
    // cell.
    for (int c = t.FirstDataCol(); c < t.GetVisibleColCount() && col < 0; ++c)
        for (int r = t.FirstDataRow(); r < t.GetVisibleRowCount() && col < 0; ++r)
            if (auto* res = dynamic_cast<TMURRes*>(t.GetCellObject(c, r)); res && res->IsOptLimitItem() && t.IsEditableCell(c, r)) {
                col = c;
                row = r;
            }
    // On failure the message prints the table, since the reason is then most likely in its layout.
    ASSERT_GE(col, 0) << DumpTable(t);
    auto* cell = static_cast<TMURRes*>(t.GetCellObject(col, row));
    // A limit such as <= 5000 holds a comparison sign, so the cell needs a plain text editor and
    // not the number editor of the plan's cells.
    EXPECT_EQ(pane.Model().index(row, col).data(QORGridEditorRole).toInt(), QORGridEditNormal);

    Type(pane, col, row, "<= 5000");
    // The definition finds a limit by the column and row elements of the cell, not by its position
    // in the grid.
    ASSERT_NE(def->FindLimit(cell->ColElems(), cell->RowElems()), nullptr);
    // Remembered as the cell shows it and not as it was typed; the test requires just the digits
    // 5000 to be in it. The refused entry must bring back this same text.
    const std::string limit = Text(pane.Model(), col, row);
    EXPECT_NE(limit.find("5000"), std::string::npos) << limit;

    TQORScriptedPrompt prompt;
    TQORScopedPrompt scoped(prompt);
    // The answer must be in place before the typing, because the message comes up while Type is
    // still running. Remaining() at 0 afterwards proves that it was shown.
    prompt.Answer(QORIdOK, "Invalid limit specification.");
    Type(pane, col, row, "<= nonsense");
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_NE(def->FindLimit(cell->ColElems(), cell->RowElems()), nullptr);
    EXPECT_EQ(Text(pane.Model(), col, row), limit);

    // A blank text removes the limit.
    Type(pane, col, row, "");
    EXPECT_EQ(def->FindLimit(cell->ColElems(), cell->RowElems()), nullptr);
}

// Closing the report window while a count is typed into a cell but not confirmed (the close
// command takes no focus from the editor): the count is taken first, so the window asks
// whether to save it, and Cancel keeps the window open with the count in the plan.
TEST_F(TableEdit, ClosingTheReportWhileACountIsTypedAsksToSaveIt)
{
    TMURRepElemAnalysis& a = MediaPlan();
    TMURRepElemTable& table = TableOf(a, 2);
    auto* inserts = dynamic_cast<TMURParInsertsPress*>(
        a.ParList().FindNthOfClass(TMURParInsertsPress::MetaClass(), true, 0));
    ASSERT_NE(inserts, nullptr);
    auto* plan = static_cast<TMURSubParInserts*>(inserts->SubPars().GetSubPar(0));
    TQORScriptedPrompt prompt;
    TQORScopedPrompt scoped(prompt);
    // The window takes the report over, while table and plan still point into the same objects.
    // QPointer turns null by itself if the window is destroyed.
    QPointer<TMURRepWindow_Form> window =
        CreateChildForm<TMURRepWindow_Form>(nullptr, Folder.File("plan.wrp"), std::move(Report));
    window->resize(900, 700);
    window->show();
    // The table gets its pane through being selected; table.Pane is read after this for that
    // reason.
    window->SelectElement(&table);
    QCoreApplication::processEvents();
    // From here the typed count is the one thing that can make the window ask about saving.
    window->SetModified(false);
    auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table.Pane);
    ASSERT_NE(pane, nullptr);
    TQORGrid& grid = pane->GridPane->Grid();
    const int row = RowOf(table, "Daily Gazette (Mon)");
    const int col = ColOf(table, "Number of insertions");
    ASSERT_GT(row, 0);
    ASSERT_GT(col, 0);
    grid.setCurrentIndex(grid.model()->index(row, col));
    ASSERT_TRUE(grid.OpenEditor(true));
    QTest::keyClicks(grid.CellEditor(), "3");

    prompt.Answer(QORIdCancel, "Changes in file not saved");
    // Cancel makes close() return false. The count stays in the plan all the same, because it was
    // taken before the question was asked.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_TRUE(window->GetModified());
    EXPECT_EQ(plan->FindPressElem(Title("gaz"), 0)->GetCount(), 3);
    // The cancelled close left the window alive, so the test has to remove it.
    delete window.data();
}

// A main window that only holds the report windows, so that its commands reach them as the
// program's own do: no settings, no command line, no second-instance server of the program's name.
class TReportsMain : public TQORAppMDIForm {
public:
    using TQORAppMDIForm::FileExportAction;
    using TQORAppMDIForm::FilePrintPreviewAction;
    using TQORAppMDIForm::FileSaveAllAction;
    using TQORAppMDIForm::FileSaveAsAction;
    bool UsesSettings() const override { return false; }
    bool AcceptsParamFiles() const override { return false; }
    void CheckWhatsNew() override {}
    QString GetInstanceName() const override
    {
        // The process id keeps test programs that run side by side from taking one another for the
        // same instance.
        return QString("table-edit-test-%1").arg(QCoreApplication::applicationPid());
    }
};

std::string ReadText(const std::string& file)
{
    // Read as binary, so line ends arrive as written and the reader of the export strips the
    // carriage returns itself. A missing file gives an empty text, which the caller turns into the
    // count -1.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Ctrl+S and the save-as, save-all, export and print-preview commands of the main window (and
// the text export of the test menu, which saves first), given while a caption is still being
// typed in the contents or a count into a cell (none of them takes the focus from the editor):
// what is typed goes into the file written, or into the preview, and a saved window is left
// unmodified.
TEST_F(TableEdit, CommandsThatWriteTheReportTakeWhatIsStillBeingTyped)
{
    enum class TTyped { Caption, Count };
    enum class TCommand { Save, SaveAs, SaveAll, Export, Preview, TestMenuExport };
    const struct {
        const char* Name;
        TCommand Command;
        TTyped Typed;
    } cases[] = {
        {"save, caption", TCommand::Save, TTyped::Caption},
        {"save, count", TCommand::Save, TTyped::Count},
        {"save as, caption", TCommand::SaveAs, TTyped::Caption},
        {"save as, count", TCommand::SaveAs, TTyped::Count},
        {"save all, caption", TCommand::SaveAll, TTyped::Caption},
        {"save all, count", TCommand::SaveAll, TTyped::Count},
        {"export, caption", TCommand::Export, TTyped::Caption},
        {"export, count", TCommand::Export, TTyped::Count},
        {"preview, caption", TCommand::Preview, TTyped::Caption},
        {"preview, count", TCommand::Preview, TTyped::Count},
        {"test menu's text export, caption", TCommand::TestMenuExport, TTyped::Caption},
        {"test menu's text export, count", TCommand::TestMenuExport, TTyped::Count},
    };
    TQORScriptedPrompt prompt;
    TQORScopedPrompt scopedPrompt(prompt);
    TQORScriptedFileDialog dialogs;
    TQORScopedFileDialogService scopedDialogs(dialogs);
    auto main = CreateForm<TReportsMain>();
    main->show();
    main->activateWindow();
    TQORIdleHub::Get().RunIdle();
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = "plan" + std::to_string(++number);
        // The former round moved its report into a window, so MediaPlan() needs a new one to build
        // into.
        Report = std::make_unique<TMURRep>(Survey.get());
        TMURRepElemAnalysis& a = MediaPlan();
        TMURRepElemTable& table = TableOf(a, 2);
        const int row = RowOf(table, "Daily Gazette (Mon)");
        const int col = ColOf(table, "Number of insertions");
        ASSERT_GT(row, 0);
        ASSERT_GT(col, 0);
        const std::string file = Folder.File(name + ".wrp");
        QPointer<TMURRepWindow_Form> window = CreateChildForm<TMURRepWindow_Form>(nullptr, file, std::move(Report));
        window->resize(900, 700);
        // The caption is edited on the analysis' node and the count in the table's grid, so the
        // selection follows what is typed.
        window->SelectElement(c.Typed == TTyped::Caption ? static_cast<TMURRepElem*>(&a) : &table);
        QCoreApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
        window->SetModified(false);

        if (c.Typed == TTyped::Caption) {
            window->TOC_TreeView->setFocus();
            // Opens the tree's own editor on the current item, which is the analysis selected
            // above. The new text is set but not confirmed.
            window->TOC_TreeView->editItem(window->TOC_TreeView->currentItem());
            QCoreApplication::processEvents();
            auto* edit = window->TOC_TreeView->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->setText("Renamed plan");
        } else {
            auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table.Pane);
            ASSERT_NE(pane, nullptr);
            TQORGrid& grid = pane->GridPane->Grid();
            grid.setCurrentIndex(grid.model()->index(row, col));
            ASSERT_TRUE(grid.OpenEditor(true));
            QTest::keyClicks(grid.CellEditor(), "3");
        }
        // Nothing has been taken over yet. What turns up in the output below must have been taken
        // by the command itself.
        ASSERT_FALSE(window->GetModified());

        // What the command wrote (or showed): the analysis' caption and the Monday count.
        std::string written = file;
        std::string caption;
        int count = -1;
        switch (c.Command) {
        case TCommand::Save:
            // The shortcut is sent to the widget that holds the focus instead of triggering the
            // action, because the question is whether the key gets through from there.
            ASSERT_TRUE(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            break;
        case TCommand::SaveAs:
            written = Folder.File(name + "-as.wrp");
            dialogs.Choose(TQORFileDialogRequest::Save, {written});
            main->FileSaveAsAction->trigger();
            break;
        case TCommand::SaveAll: {
            bool listed = false;
            // trigger() does not return while the modal dialog is open, so the script that works
            // the dialog is set up beforehand.
            TModalScript script({[&](QWidget* dialog) {
                auto* list = qobject_cast<TQORChildMDIListForm*>(dialog);
                ASSERT_NE(list, nullptr);
                TQORIdleHub::Get().RunIdle();
                // The window was unmodified a moment ago. Finding it in the list shows that the
                // typed text was taken before the list was made.
                listed = list->WindowsListView->topLevelItemCount() == 1;
                QTest::mouseClick(list->SaveAllButton, Qt::LeftButton);
                list->reject();
            }});
            main->FileSaveAllAction->trigger();
            EXPECT_TRUE(script.Done());
            EXPECT_TRUE(listed);
            break;
        }
        case TCommand::Export: {
            written = Folder.File(name + ".txt");
            dialogs.Choose(TQORFileDialogRequest::Save, {written});
            prompt.Answer(QORIdNo, "Open output file");
            TModalScript script({[&](QWidget* dialog) {
                auto click = [dialog](const char* button) {
                    auto* widget = dialog->findChild<QAbstractButton*>(button);
                    ASSERT_NE(widget, nullptr) << button;
                    widget->click();
                };
                // These buttons are toggles: clicking one that is already checked would switch it
                // off.
                if (!dialog->findChild<QToolButton*>("ExportToTXTToolButton")->isChecked())
                    click("ExportToTXTToolButton");
                if (!dialog->findChild<QToolButton*>("ExportTOCToolButton")->isChecked())
                    click("ExportTOCToolButton");
                click("ExportSelAllToolButton");
                // Asks for the file name, which the scripted file dialog answers with the path
                // chosen above.
                click("ExportGetFileButton");
                click("AcceptButton");
            }});
            main->FileExportAction->trigger();
            EXPECT_TRUE(script.Done());
            break;
        }
        case TCommand::Preview: {
            written.clear();
            TModalScript script({[&](QWidget* dialog) {
                ASSERT_NE(qobject_cast<QPrintPreviewDialog*>(dialog), nullptr);
                caption = a.GetCaption();
                // Read while the preview is open, so the typed count must be in the table by the
                // time the pages are shown. An empty cell would make stoi throw.
                count = std::stoi(TableOf(a, 2).GetCellText(col, row));
                static_cast<QDialog*>(dialog)->reject();
            }});
            main->FilePrintPreviewAction->trigger();
            EXPECT_TRUE(script.Done());
            break;
        }
        case TCommand::TestMenuExport:
            written = Folder.File(name + ".txt");
            // No file dialog is scripted for this one: the text is expected next to the report,
            // with the same name and the ending .txt.
            MURQAReportExportMenuClick(*main);
            break;
        }
        QCoreApplication::processEvents();
        // Every scripted answer must have been used; a leftover would mean that a question or file
        // dialog did not come up.
        EXPECT_EQ(prompt.Remaining(), 0u);
        EXPECT_EQ(dialogs.Remaining(), 0u);

        const bool text = c.Command == TCommand::Export || c.Command == TCommand::TestMenuExport;
        if (text) {
            const std::string text = ReadText(written);
            // Compares two truth values, so the new caption must be there when it was typed and
            // must be absent when the count was.
            EXPECT_EQ(text.find("Renamed plan") != std::string::npos, c.Typed == TTyped::Caption) << text;
            // 0 says that there was text but no Monday row was found in it, -1 that there was no
            // text. Neither matches an expected count.
            count = text.empty() ? -1 : 0;
            // The row of the Monday insertions in the indicators table, its count field.
            std::istringstream lines(text);
            std::vector<std::string> header;
            for (std::string line; std::getline(lines, line);) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                std::vector<std::string> fields;
                std::istringstream split(line);
                for (std::string f; std::getline(split, f, '\t');)
                    fields.push_back(f);
                // A line with this field replaces the header found before, so the nearest one
                // above the Monday row decides which column is read.
                const auto at = std::find(fields.begin(), fields.end(), "Number of insertions");
                if (at != fields.end())
                    header = fields;
                else if (!header.empty() && !fields.empty() && fields[0] == "Daily Gazette (Mon)") {
                    const auto i = std::find(header.begin(), header.end(), "Number of insertions") - header.begin();
                    // Splitting at tabs yields no field after a closing tab, so a row can be
                    // shorter than its header.
                    if (i < static_cast<long>(fields.size()))
                        count = std::stoi(fields[i]);
                }
            }
        } else if (!written.empty() && !std::filesystem::exists(written)) {
            ADD_FAILURE() << "no file written";
        } else if (!written.empty()) {
            // The report file read back.
            TMURRep read(Survey.get());
            TQORMsgList messages(100, 100);
            read.LoadFromFile(written, messages);
            EXPECT_EQ(messages.Count(), 0);
            ASSERT_EQ(read.Root().ChildCount(), 1);
            auto& readPlan = static_cast<TMURRepElemAnalysis&>(*read.Root().GetChild(0));
            caption = readPlan.GetCaption();
            auto* inserts = dynamic_cast<TMURParInsertsPress*>(
                readPlan.ParList().FindNthOfClass(TMURParInsertsPress::MetaClass(), true, 0));
            ASSERT_NE(inserts, nullptr);
            count = static_cast<TMURSubParInserts*>(inserts->SubPars().GetSubPar(0))
                        ->FindPressElem(Title("gaz"), 0)
                        ->GetCount();
            // Asked just where a report file was written: saving must clear the mark that taking
            // the typed text had set.
            EXPECT_FALSE(window->GetModified());
        }
        if (!text) {
            EXPECT_EQ(caption == "Renamed plan", c.Typed == TTyped::Caption) << caption;
        }
        // 3 was typed over the plan's single insertion; in the caption cases the plan must still
        // hold that 1.
        EXPECT_EQ(count, c.Typed == TTyped::Count ? 3 : 1);

        // Drops the mark that an export or preview leaves behind, so closing asks nothing that the
        // script has no answer for.
        window->SetModified(false);
        window->CloseWindow(false);
        // processEvents() does not carry out deferred deletes, so they are sent by hand. A window
        // left over from this round could otherwise show up in the next save-all list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    main->close();
}

} // namespace

// A count still being typed into a cell when its table, or the table's analysis, is taken
// away by the contents' toolbar (which takes no focus from the editor): the window goes on
// and closes without the typed count.
class TableEditTakenAway : public TableEdit, public ::testing::WithParamInterface<bool> {};

TEST_P(TableEditTakenAway, WhileACountIsTyped)
{
    {
        // False removes the table alone, true the analysis with the table in it.
        const bool analysisToo = GetParam();
        TMURRepElemAnalysis& a = MediaPlan();
        TMURRepElemTable& table = TableOf(a, 2);
        TQORScriptedPrompt prompt;
        TQORScopedPrompt scoped(prompt);
        QPointer<TMURRepWindow_Form> window =
            CreateChildForm<TMURRepWindow_Form>(nullptr, Folder.File("taken.wrp"), std::move(Report));
        window->resize(900, 700);
        window->show();
        window->SelectElement(&table);
        QCoreApplication::processEvents();
        auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table.Pane);
        ASSERT_NE(pane, nullptr);
        TQORGrid& grid = pane->GridPane->Grid();
        const int row = RowOf(table, "Daily Gazette (Mon)");
        const int col = ColOf(table, "Number of insertions");
        grid.setCurrentIndex(grid.model()->index(row, col));
        ASSERT_TRUE(grid.OpenEditor(true));
        grid.CellEditor()->setFocus();
        QTest::keyClicks(grid.CellEditor(), "3");
        // The selection is changed on the tree's items instead of through SelectElement, so the
        // pane with the open editor is still there when the delete command runs.
        for (QTreeWidgetItem* item : window->TOC_TreeView->selectedItems())
            item->setSelected(false);
        window->FindNode(analysisToo ? static_cast<TMURRepElem*>(&a) : &table)->setSelected(true);
        prompt.Answer(QORIdYes, "Delete");
        // The table, and with true the analysis too, may be gone after this, and the grid with
        // them; the references taken above must not be used any more.
        window->RepElemDel_Action->trigger();
        EXPECT_EQ(prompt.Remaining(), 0u);
        QCoreApplication::processEvents();
        // Work that was queued for the removed pane or its editor gets its turn here, while the
        // window is still open.
        TQORIdleHub::Get().RunIdle();
        // Visiting what is left in the contents makes the window build its panes again without the
        // removed element.
        for (TMURRepElem* elem : window->CollectElements(false)) {
            window->SelectElement(elem);
            QCoreApplication::processEvents();
        }
        window->SaveToFile(Folder.File(analysisToo ? "taken_a.wrp" : "taken_t.wrp"));
        window->SetModified(false);
        EXPECT_TRUE(window->close());
        delete window.data();
    }
}

// Bool() yields two runs, one with false and one with true.
INSTANTIATE_TEST_SUITE_P(TheTableOrItsAnalysis, TableEditTakenAway, ::testing::Bool());
// Keys typed into the media plan's table reach the cell the user chose, or no cell when it takes
// no text: right after a click on it, and on a sub-total. The sub-total's count
// "1" and cost "800.00" lie above Tuesday's "0" and "1,000.00": a search by the typed text
// would take the current cell, and the editor the next key opens, to Tuesday.
TEST_F(TableEdit, TypedKeysGoToTheChosenCellOnly)
{
    const struct {
        const char* Name;
        const char* Row;
        const char* Col;
        bool Click;
        // The keys are picked to begin like Tuesday's cells: 05 starts as the count 0 does, and 12
        // as the cost 1,000.00 does. A search by text would therefore leave the chosen cell at the
        // first key.
        const char* Keys;
        const char* Monday; // the count and the cost afterwards
        const char* Tuesday;
    } cases[] = {
        {"a click on Monday's count, then typing", "Daily Gazette (Mon)", "Number of insertions", true, "3",
         "3 800.00", "0 1,000.00"},
        {"typing on Monday's count", "Daily Gazette (Mon)", "Number of insertions", false, "12", "12 800.00",
         "0 1,000.00"},
        {"typing on the sub-total's count", "Sub-total", "Number of insertions", false, "05", "1 800.00",
         "0 1,000.00"},
        {"a click on the sub-total's count, then typing", "Sub-total", "Number of insertions", true, "05",
         "1 800.00", "0 1,000.00"},
        {"typing on the sub-total's cost", "Sub-total", "Cost per insertion", false, "12", "1 800.00", "0 1,000.00"},
        {"a click on Monday's cost, then typing", "Daily Gazette (Mon)", "Cost per insertion", true, "950",
         "1 950.00", "0 1,000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new plan for each case, so the expected texts start from one insertion at 800 every
        // time.
        TMURRepElemAnalysis& a = MediaPlan();
        TMURTableGridPane pane(nullptr, TableOf(a, 2));
        const TMURRepElemTable& t = pane.Table();
        pane.resize(900, 500);
        pane.show();
        // Item views join keys that follow quickly into one search text. Waiting longer than that
        // interval keeps the keys of the former case out of this one.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QApplication::setActiveWindow(&pane);
        TQORGrid& grid = pane.Grid();
        grid.setFocus();
        const int row = RowOf(t, c.Row);
        const int col = ColOf(t, c.Col);
        const int counts = ColOf(t, "Number of insertions");
        const int costs = ColOf(t, "Cost per insertion");
        const int monday = RowOf(t, "Daily Gazette (Mon)");
        const int tuesday = RowOf(t, "Daily Gazette (Tue)");
        ASSERT_GT(row, 0);
        ASSERT_GT(col, 0);
        const QModelIndex chosen = pane.Model().index(row, col);
        grid.setCurrentIndex(chosen);
        // The cell is already current, so this is a click on the chosen cell, which may start an
        // editor of its own after a delay.
        if (c.Click)
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(chosen).center());
        // The focus is looked up anew for each key: the first may open an editor, and the next
        // then has to go into it.
        for (const char* k = c.Keys; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
        // A sub-total opens no editor, and Return is sent just where there is something to
        // confirm.
        if (grid.IsEditing())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // An editor started by the click would open with a delay. Waiting past the double-click
        // time lets it appear before the check that nothing is being edited.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        EXPECT_FALSE(grid.IsEditing());
        // The current cell must not have moved, neither through a search nor through confirming
        // the entry.
        EXPECT_EQ(grid.currentIndex(), chosen);
        EXPECT_EQ(Text(pane.Model(), counts, monday) + " " + Text(pane.Model(), costs, monday), c.Monday);
        // Tuesday is where a misdirected key would end up, so its count and price are checked even
        // though no case types there.
        EXPECT_EQ(Text(pane.Model(), counts, tuesday) + " " + Text(pane.Model(), costs, tuesday), c.Tuesday);
    }
}
