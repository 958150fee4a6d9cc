// Media-plan optimisation criteria with their cell selectors: parsing limit texts, setting,
// finding and keeping limits, criteria read back in an analysis, the elements a press cell's
// selector keeps, and the value of the "Limit" item.
#include "results/opt_elems.h"

#include "framework/prompt.h"
#include "parameters/opt_criteria.h"
#include "parameters/par_list.h"
#include "parameters/press_fixture.h"
#include "parameters/prices.h"
#include "results/gen_elems.h"
#include "results/press_elems.h"
#include "results/res_cell.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr TQORDaySet Wed = 4;

// Sets the language's number format for the duration of a test.
class ScopedNumberFormat {
public:
    ScopedNumberFormat(char decimal, char list) : Saved_(GetLangManager().FormatSettings())
    {
        TFormatSettings settings = Saved_;
        settings.DecimalSeparator = decimal;
        settings.ThousandSeparator = decimal == ',' ? ' ' : ',';
        settings.ListSeparator = list;
        GetLangManager().SetFormatSettings(settings);
    }
    ~ScopedNumberFormat() { GetLangManager().SetFormatSettings(Saved_); }

private:
    TFormatSettings Saved_;
};

std::unique_ptr<TMUVScanner> ScanText(const std::string& text, TQORMsgList& messages)
{
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &messages);
    scanner->NextToken();
    return scanner;
}

std::unique_ptr<TMURResElem> AsElem(std::unique_ptr<TMURResElemBasic> basic)
{
    return std::unique_ptr<TMURResElem>(static_cast<TMURResElem*>(basic.release()));
}

// An analysis of title b on Wednesday with the indicators reach, noi and ar, a price list and
// the optimisation parameter; its cells as column and row element lists.
struct TAnalysis {
    explicit TAnalysis(TMUBSurvey* survey) : List(survey, true) {}

    TMURParList List;
    TMURParPressTitles* Titles = nullptr;
    TMURParPressInds* Inds = nullptr;
    TMURParPrices* Prices = nullptr;
    TMURParDefOpt* Opt = nullptr;

    // The cell of the optimisation item (0 Value, 1 Limit) and the indicator item.
    struct TCell {
        TMURResElemList Cols;
        TMURResElemList Rows;
    };
    std::unique_ptr<TCell> Cell(int optItem, int indItem) const
    {
        auto cell = std::make_unique<TCell>();
        cell->Cols.AddNew(AsElem(Opt->CreateResElemAt(optItem)));
        cell->Rows.AddNew(AsElem(Titles->CreateResElemAt(0)));
        cell->Rows.AddNew(AsElem(Inds->CreateResElemAt(indItem)));
        cell->Rows.AddNew(AsElem(Prices->CreateResElemAt(0)));
        return cell;
    }
    TMUROptElem* FindLimit(const TCell& cell) const { return Opt->FindLimit(cell.Cols, cell.Rows); }
};

class OptElemsTest : public PressSurveyTest {
protected:
    void SetUp() override
    {
        PressSurveyTest::SetUp();
        RegisterResultElements();
    }

    std::unique_ptr<TAnalysis> MakeAnalysis()
    {
        auto a = std::make_unique<TAnalysis>(Survey);
        a->Titles = static_cast<TMURParPressTitles*>(a->List.AddPar(std::make_unique<TMURParPressTitles>(Survey)));
        auto titles = std::make_unique<TMURSubParPressTitles>(Survey, a->Titles);
        titles->Elems().AddNew(std::make_unique<TMURSubElemPressTitle>(Title("b")));
        titles->Days = Wed;
        titles->Grouped = true;
        a->Titles->SubPars().AddNew(std::move(titles));
        a->Inds = static_cast<TMURParPressInds*>(a->List.AddPar(std::make_unique<TMURParPressInds>(Survey)));
        std::unique_ptr<TMURSubPar> inds = a->Inds->CreateSubPar(false);
        for (const char* id : {"reach", "noi", "ar"})
            inds->Elems().AddNew(std::make_unique<TMURSubElemPressInd>(Ind(id)));
        a->Inds->SubPars().AddNew(std::move(inds));
        a->Prices = static_cast<TMURParPrices*>(a->List.AddPar(std::make_unique<TMURParPrices>(Survey)));
        a->Opt = static_cast<TMURParDefOpt*>(a->List.AddPar(std::make_unique<TMURParDefOpt>(Survey)));
        a->List.NotifyParListChanged();
        return a;
    }

    ScopedLanguage Language{"ENU"};
};

std::string ClassNames(const TMURResElemList& elems)
{
    std::string text;
    for (int i = 0; i < elems.Count(); ++i)
        text += (i ? " " : "") + elems.GetElem(i)->ClassType().Name;
    return text;
}

} // namespace

TEST_F(OptElemsTest, LimitTexts)
{
    struct TCase {
        const char* Text;
        char Decimal, List;
        bool Valid;
        const char* Op; // "" for none
        double Weight;
        bool WeightGiven;
        int Codes; // -1: no code list
        const char* Shown;
        const char* Written;
    };
    const TCase cases[] = {
        {"max", '.', ',', true, "max", 1, false, -1, "max", "max"},
        {"MIN 3", '.', ',', true, "min", 3, true, -1, "min 3", "min 3"},
        {"max 2.5", '.', ',', true, "max", 2.5, true, -1, "max 2.5", "max 2.5"},
        {"max 2,5", ',', ';', true, "max", 2.5, true, -1, "max 2,5", "max 2.5"},
        {"min 3 4", '.', ',', false, "", 1, false, -1, "", ""},
        {"max -2", '.', ',', false, "", 1, false, -1, "", ""},
        {"<= 10000", '.', ',', true, "", 1, false, 1, "<= 10000", "<= 10000"},
        {"5", '.', ',', true, "", 1, false, 1, "5", "5"},
        {"1; 2,5 : 4", ',', ';', true, "", 1, false, 2, "1; 2,5 : 4", "1, 2.5 : 4"},
        {"", '.', ',', true, "", 1, false, -1, "", ""},
        {"abc", '.', ',', false, "", 1, false, -1, "", ""},
        {"3 :", '.', ',', true, "", 1, false, 1, ">= 3", ">= 3"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        ScopedNumberFormat numbers(c.Decimal, c.List);
        std::string text = c.Text;
        if (!c.Valid) {
            try {
                TMUROptElem::Create(Survey, nullptr, nullptr, text);
                ADD_FAILURE() << "accepted";
            } catch (const EQORException& e) {
                EXPECT_EQ(e.Message(), "Invalid limit specification.");
            }
            EXPECT_EQ(text, c.Text);
            continue;
        }
        std::unique_ptr<TMUROptElem> elem = TMUROptElem::Create(Survey, nullptr, nullptr, text);
        EXPECT_EQ(elem->Operator ? elem->Operator->ID() : std::string(), c.Op);
        EXPECT_EQ(elem->Weight, c.Weight);
        EXPECT_EQ(elem->WeightGiven, c.WeightGiven);
        EXPECT_EQ(elem->Codes ? elem->Codes->Count() : -1, c.Codes);
        EXPECT_EQ(text, c.Shown);
        EXPECT_EQ(elem->GetDefText(), c.Written);
    }
}

// A limit replaces the cell's criteria only when it is valid; the refused text leaves the old
// criterion in place.
TEST_F(OptElemsTest, SetLimitKeepsTheCriterionOfARefusedText)
{
    auto a = MakeAnalysis();
    auto reach = a->Cell(1, 0);
    auto noi = a->Cell(1, 1);
    TQORScriptedPrompt prompt;
    TQORScopedPrompt scoped(prompt);
    prompt.Answer(QORIdOK, "Invalid limit specification.")
        .Answer(QORIdOK, "Discrete limits are invalid for continuous indicators.")
        .Answer(QORIdOK, "Invalid limit specification.");

    struct TStep {
        TAnalysis::TCell* Cell;
        const char* Text;
        bool Accepted;
        const char* Shown; // the cell's criterion afterwards
    };
    const TStep steps[] = {
        {reach.get(), "max  2", true, "max 2"},
        {reach.get(), "min 3 4", false, "max 2"},
        {reach.get(), "5", false, "max 2"}, // reach is continuous
        {noi.get(), "5", true, "5"},        // the number of insertions is not
        {reach.get(), ">= 40", true, ">= 40"},
        {noi.get(), "", true, ""},
        {noi.get(), "min", true, "min"},
        {reach.get(), "x y", false, ">= 40"},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Text);
        std::string text = step.Text;
        EXPECT_EQ(a->Opt->SetLimit(text, step.Cell->Cols, step.Cell->Rows), step.Accepted);
        if (step.Accepted) {
            EXPECT_EQ(text, step.Shown);
        }
        const TMUROptElem* found = a->FindLimit(*step.Cell);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetText(), step.Shown);
    }
    EXPECT_EQ(prompt.Remaining(), 0u);
    // One criterion per cell; the ar cell has none.
    EXPECT_EQ(a->Opt->Criteria().Count(), 2);
    EXPECT_EQ(a->FindLimit(*a->Cell(1, 2)), nullptr);
    a->Opt->DeleteLimits(reach->Cols, reach->Rows);
    EXPECT_EQ(a->FindLimit(*reach), nullptr);
    EXPECT_NE(a->FindLimit(*noi), nullptr);
}

TEST_F(OptElemsTest, FindLimitAnswersTheLaterOfTwo)
{
    auto a = MakeAnalysis();
    auto cell = a->Cell(1, 1);
    for (const char* limit : {"max 1", "< 7"}) {
        std::string text = limit;
        a->Opt->Criteria().AddNew(TMUROptElem::Create(Survey, &cell->Cols, &cell->Rows, text));
    }
    ASSERT_NE(a->FindLimit(*cell), nullptr);
    EXPECT_EQ(a->FindLimit(*cell)->GetText(), "< 7");

    // Copies keep the weight and its flag, the codes and the presets; the presets are not
    // written.
    a->Opt->PresetMinReach = 40;
    a->Opt->PresetMaxBudget = 1000;
    auto copy = CopyObject(*a->Opt);
    ASSERT_EQ(copy->Criteria().Count(), 2);
    EXPECT_TRUE(copy->Criteria().GetOptElem(0)->WeightGiven);
    EXPECT_EQ(copy->Criteria().GetOptElem(0)->Weight, 1);
    EXPECT_EQ(copy->Criteria().GetOptElem(1)->GetText(), "< 7");
    EXPECT_NE(copy->Criteria().GetOptElem(1)->Codes.get(), a->Opt->Criteria().GetOptElem(1)->Codes.get());
    EXPECT_EQ(copy->PresetMinReach, 40);
    EXPECT_EQ(copy->PresetMaxBudget, 1000);
    EXPECT_EQ(copy->FindLimit(cell->Cols, cell->Rows)->GetText(), "< 7");
    std::string out;
    copy->WriteBody(out, 0);
    EXPECT_NE(out.find("expr = max 1;"), std::string::npos) << out;
    auto bare = CopyObject(*copy);
    bare->PresetMinReach = bare->PresetMaxBudget = -1;
    std::string bareOut;
    bare->WriteBody(bareOut, 0);
    EXPECT_EQ(out, bareOut);
    TQORMsgList messages(100, 100);
    auto scanner = ScanText(out + "end;", messages);
    TMURParDefOpt back(Survey);
    back.ReadBody(*scanner, Survey);
    EXPECT_EQ(DumpMsgs(messages), "");
    ASSERT_EQ(back.Criteria().Count(), 2);
    EXPECT_TRUE(back.Criteria().GetOptElem(0)->WeightGiven);
    EXPECT_EQ(back.Criteria().GetOptElem(0)->GetText(), "max 1");
    EXPECT_EQ(back.PresetMinReach, -1);
    std::string again;
    back.WriteBody(again, 0);
    EXPECT_EQ(again, out);
}

// Criteria written with an analysis and read back find the same cells once their elements are
// linked to the parameters of the list they were read into.
TEST_F(OptElemsTest, CriteriaReadBackInAnAnalysisMatchTheSameCells)
{
    auto a = MakeAnalysis();
    for (const auto& [ind, limit] : {std::pair{0, "max 2.5"}, std::pair{1, "1 : 5"}}) {
        auto cell = a->Cell(1, ind);
        std::string text = limit;
        ASSERT_TRUE(a->Opt->SetLimit(text, cell->Cols, cell->Rows));
    }
    // The analysis written parameter by parameter and read into a new list.
    TAnalysis b(Survey);
    for (int i = 0; i < a->List.Count(); ++i) {
        const TMURPar& par = *a->List.GetPar(i);
        std::string out;
        par.WriteBody(out, 1);
        TQORMsgList messages(100, 100);
        auto scanner = ScanText(out + "end;", messages);
        std::unique_ptr<TMURPar> read = par.ParClass().CreatePar(Survey, &b.List);
        read->ReadBody(*scanner, Survey);
        EXPECT_EQ(DumpMsgs(messages), "") << out;
        b.List.AddPar(std::move(read));
    }
    b.Titles = static_cast<TMURParPressTitles*>(b.List.GetPar(0));
    b.Inds = static_cast<TMURParPressInds*>(b.List.GetPar(1));
    b.Prices = static_cast<TMURParPrices*>(b.List.GetPar(2));
    b.Opt = static_cast<TMURParDefOpt*>(b.List.GetPar(3));
    b.Opt->RelinkToParList(b.List);

    // Every selector element refers to a parameter of the new list or to none.
    for (int i = 0; i < b.Opt->Criteria().Count(); ++i) {
        const TMURTableDataInfoMPOpt* info = GetOptElemDataInfo(*b.Opt->Criteria().GetOptElem(i));
        ASSERT_NE(info, nullptr);
        for (int k = 0; k < info->Elems().Count(); ++k) {
            TMURPar* par = info->Elems().GetElem(k)->GetPar();
            EXPECT_TRUE(!par || b.List.IndexOf(par) >= 0) << info->Elems().GetElem(k)->ClassType().Name;
        }
    }
    struct TCase {
        int OptItem, Ind;
        const char* Limit; // "" for none
    };
    const TCase cases[] = {{1, 0, "max 2.5"}, {1, 1, "1 : 5"}, {1, 2, ""}, {0, 0, "max 2.5"}};
    for (const TCase& c : cases) {
        for (TAnalysis* analysis : {a.get(), &b}) {
            const TMUROptElem* found = analysis->FindLimit(*analysis->Cell(c.OptItem, c.Ind));
            EXPECT_EQ(found ? found->GetText() : std::string(), c.Limit) << c.OptItem << " " << c.Ind;
        }
    }
    // The grouped titles selection gains a title: linked to their parameters, the criteria
    // follow it; linked to a list of other parameters, the elements have no parameter and
    // compare by their own titles.
    static_cast<TMURSubParPressTitles*>(b.Titles->SubPars().GetSubPar(0))
        ->Elems()
        .AddNew(std::make_unique<TMURSubElemPressTitle>(Title("c")));
    TMURParList other(Survey, true);
    b.Opt->RelinkToParList(other);
    const TMURTableDataInfoMPOpt* info = GetOptElemDataInfo(*b.Opt->Criteria().GetOptElem(0));
    for (int k = 0; k < info->Elems().Count(); ++k)
        EXPECT_EQ(info->Elems().GetElem(k)->GetPar(), nullptr);
    EXPECT_EQ(b.FindLimit(*b.Cell(1, 0)), nullptr);
    b.Opt->RelinkToParList(b.List);
    ASSERT_NE(b.FindLimit(*b.Cell(1, 0)), nullptr);
    EXPECT_EQ(b.FindLimit(*b.Cell(1, 0))->GetText(), "max 2.5");
}

// What a press cell's selector keeps: only the elements that identify the cell.
TEST_F(OptElemsTest, SelectorsOfPressCellsKeepTheElementsThatIdentifyThem)
{
    struct TCase {
        const char* Ind; // "" for no indicator element
        const char* Kept;
    };
    const TCase cases[] = {
        // The insertion kinds keep no waves, groups or responses; cpi keeps its prices.
        {"cpi", "TMURResPressTitles TMURResPressInd TMURResPressPrices TMURResStat"},
        {"noi", "TMURResPressTitles TMURResPressInd TMURResStat"},
        // A cost per point keeps its prices, reach does not.
        {"cppg", "TMURResWaves TMURResPressTitles TMURResPressInd TMURResPressPrices TMURResGroup "
                 "TMURResVarVal TMURResVarValCode TMURResStat"},
        {"reach", "TMURResWaves TMURResPressTitles TMURResPressInd TMURResGroup TMURResVarVal "
                  "TMURResVarValCode TMURResStat"},
        // Without a press indicator nothing is removed.
        {"", "TMURResElemOpt TMURResWaves TMURResPressTitles TMURResPressInserts TMURResPressPrices "
             "TMURResGroup TMURResVarVal TMURResVarValCode TMURResStat"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(*c.Ind ? c.Ind : "no indicator");
        // The survey declares no cost per point: a kind object of the test's own stands in.
        TMUZPressInd_CPPG cppg(Survey, nullptr, "cppg");
        TMUZPressInd* ind = std::string(c.Ind) == "cppg" ? &cppg : (*c.Ind ? Ind(c.Ind) : nullptr);
        if (*c.Ind) {
            ASSERT_NE(ind, nullptr);
        }
        TMURSubElemPressInd selection(ind);
        TMURResElemList cols, rows;
        cols.AddNew(TMURResElemOpt::MetaClass().CreateBare(Survey));
        TMURResElem* waves = cols.AddNew(TMURResWaves::MetaClass().CreateBare(Survey));
        rows.AddNew(TMURResPressTitles::MetaClass().CreateBare(Survey));
        if (*c.Ind)
            static_cast<TMURResPressInd*>(rows.AddNew(TMURResPressInd::MetaClass().CreateBare(Survey)))
                ->SetSelection(&selection);
        rows.AddNew(TMURResPressInserts::MetaClass().CreateBare(Survey));
        rows.AddNew(TMURResPressPrices::MetaClass().CreateBare(Survey));
        rows.AddNew(TMURResGroup::MetaClass().CreateBare(Survey));
        rows.AddNew(TMURResVarVal::MetaClass().CreateBare(Survey));
        rows.AddNew(TMURResVarValCode::MetaClass().CreateBare(Survey));
        rows.AddNew(TMURResStat::MetaClass().CreateBare(Survey));
        rows.AddNew(std::make_unique<TMURResElemRef>(Survey, waves)); // present already
        auto info = CreateMPOptDataInfo(&cols, &rows);
        EXPECT_EQ(ClassNames(info->Elems()), c.Kept);
    }
}

// A "Limit" cell is 1 with a criterion and 0 without, computed without data; other cells are
// not the limit item's.
TEST_F(OptElemsTest, LimitCellsComputeWhetherTheyHoldACriterion)
{
    auto a = MakeAnalysis();
    auto withLimit = a->Cell(1, 0);
    std::string text = "max";
    ASSERT_TRUE(a->Opt->SetLimit(text, withLimit->Cols, withLimit->Rows));

    struct TCase {
        int OptItem, Ind;
        bool Handled;
        double Value;
    };
    const TCase cases[] = {{1, 0, true, 1}, {1, 1, true, 0}, {0, 1, false, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.OptItem) + " " + std::to_string(c.Ind));
        auto elems = a->Cell(c.OptItem, c.Ind);
        TMURRes cell(Survey);
        for (int i = 0; i < elems->Cols.Count(); ++i)
            cell.AddColElem(std::make_unique<TMURResElemRef>(Survey, elems->Cols.GetElem(i)));
        for (int i = 0; i < elems->Rows.Count(); ++i)
            cell.AddRowElem(std::make_unique<TMURResElemRef>(Survey, elems->Rows.GetElem(i)));
        EXPECT_EQ(ComputeOptLimit(cell), c.Handled);
        // The text the cell shows.
        std::string shown;
        EXPECT_EQ(FindOptLimitText(*elems->Cols.GetElem(0), elems->Cols, elems->Rows, shown), c.Value == 1);
        EXPECT_EQ(shown, c.Value == 1 ? "max" : "");
        if (!c.Handled)
            continue;
        EXPECT_TRUE(cell.IsDataIndependent());
        cell.Compute(nullptr);
        EXPECT_TRUE(cell.HasValue());
        EXPECT_EQ(cell.Value, c.Value);
    }
    // The items of the parameter.
    EXPECT_EQ(a->Opt->GetCount(), 2);
    EXPECT_EQ(a->Opt->GetItemLabelAt(0), "Value");
    EXPECT_EQ(a->Opt->GetItemLabelAt(1), "Limit");
    EXPECT_EQ(a->Opt->CreateResElemAt(2), nullptr);
    EXPECT_FALSE(TMURParDefOpt::MetaClass().IsEditable());
    EXPECT_TRUE(TMURParDefOpt::MetaClass().HasWizardStep());
    EXPECT_FALSE(TMURParDefOpt::MetaClass().RestrictsRecords());
    TMURParList empty(Survey, true);
    EXPECT_FALSE(TMURParDefOpt::MetaClass().IsAllowedIn(empty));
    EXPECT_TRUE(TMURParDefOpt::MetaClass().IsAllowedIn(a->List));
}
