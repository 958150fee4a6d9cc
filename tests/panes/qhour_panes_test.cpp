// The quarter-hour panes: bands of the chosen unit from the start hour, the start-hour edit,
// appending only bands of the same length, loading, and the simple form's sub-parameter
// taking a new unit and start hour.
#include "short_list_fixture.h"

#include "demo_survey/demo_survey.h"
#include "panes/media/qhour_panes.h"
#include "panes/media/updown_edit.h"
#include "panes/object_dialogs.h"
#include "panes/pane_class.h"
#include "parameters/radio_pars.h"
#include "parameters/tv_pars.h"
#include "results/radio_elems.h"
#include "results/res_elems.h"
#include "surveywriter/survey_file_writer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <set>

namespace {

class QHourPanesTest : public ShortListTest {
protected:
    static void SetUpTestSuite()
    {
        Shared = std::make_unique<TShortListDemo>("qhours");
        Demo = Shared->Survey.get();
    }
    static void TearDownTestSuite()
    {
        Demo = nullptr;
        Shared.reset();
    }

    // A sub-parameter of bands of the length from the start hour, one element per first
    // quarter.
    static void AddBands(TMURParMulti& par, int length, int hour, const std::vector<int>& firsts)
    {
        std::unique_ptr<TMURSubPar> sub = par.CreateSubPar(false);
        auto* qs = static_cast<TMURSubParTVQs*>(sub.get());
        qs->SetSegSize(length);
        qs->StartHour = hour;
        for (int q : firsts)
            sub->Elems().AddNew(std::make_unique<TMURSubElemTVQ>(q));
        par.SubPars().AddNew(std::move(sub));
    }
    // Every sub-parameter holds bands of the length: "12 12".
    static std::string Lengths(const TMURParMulti& par)
    {
        std::string lengths;
        for (int i = 0; i < par.SubPars().Count(); ++i)
            lengths += (i ? " " : "") + std::to_string(static_cast<const TMURSubParTVQs*>(par.SubPars().GetSubPar(i))->SegSize);
        return lengths;
    }
    static void ChooseUnit(TMURParPaneQsPane* pane, int length)
    {
        pane->Segment_ComboBox->setCurrentIndex(pane->Segment_ComboBox->findData(length));
    }

    static inline std::unique_ptr<TShortListDemo> Shared;
    static inline TMURWinSurvey* Demo = nullptr;
};

TEST_F(QHourPanesTest, TheListCutsTheDayIntoBandsFromTheStartHour)
{
    struct TCase {
        int Length, Hour, Count;
        int FirstQ;
        const char* First;
        int LastQ;
        const char* Last;
    };
    const TCase cases[] = {
        {48, 2, 2, 9, "02:00 - 13:59", 57, "14:00 - 01:59"},
        {12, 2, 8, 9, "02:00 - 04:59", 93, "23:00 - 01:59"},
        {1, 2, 96, 9, "02:00 - 02:14", 8, "01:45 - 01:59"},
        {4, 23, 24, 93, "23:00 - 23:59", 89, "22:00 - 22:59"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Length << " from " << c.Hour);
        auto& par = NewPar<TMURParTVQs>(Demo);
        auto* pane = MakePane<TMURParPaneTVQsPane>(par, 1);
        // Nothing chosen yet: a new start hour adds nothing.
        pane->Sel_RadioButton->click();
        ChooseUnit(pane, c.Length);
        pane->StartHour_UpDown->SetPosition(c.Hour);
        QTreeWidget* list = pane->List_ListView;
        ASSERT_EQ(list->topLevelItemCount(), c.Count);
        EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), c.First);
        EXPECT_EQ(TMURParMultiSelPane_Pane::ItemValue(list->topLevelItem(0)), c.FirstQ);
        EXPECT_EQ(list->topLevelItem(c.Count - 1)->text(0).toStdString(), c.Last);
        EXPECT_EQ(TMURParMultiSelPane_Pane::ItemValue(list->topLevelItem(c.Count - 1)), c.LastQ);
        // With everything chosen, Add makes one sub-parameter of all the bands, written with
        // the band length and start hour and read back alike.
        pane->All_RadioButton->click();
        pane->AddSelected();
        ASSERT_EQ(par.SubPars().Count(), 1);
        const auto* qs = static_cast<const TMURSubParTVQs*>(par.SubPars().GetSubPar(0));
        EXPECT_EQ(qs->SegSize, c.Length);
        EXPECT_EQ(qs->StartHour, c.Hour);
        EXPECT_EQ(qs->Elems().Count(), c.Count);
        EXPECT_EQ(CountQuarters(qs->GetQuarterSet()), 96);
        EXPECT_EQ(ReadBackText(par), DefText(par));
    }
}

TEST_F(QHourPanesTest, TheStartHourTakesDigitsAndIsClampedWhenLeft)
{
    auto& par = NewPar<TMURParRadioQs>(Demo);
    auto* pane = MakePane<TMURParPaneRadioQsPane>(par, 0);
    QLineEdit* edit = pane->StartHour_Edit;
    edit->setFocus();
    QApplication::processEvents();
    edit->clear();
    QTest::keyClicks(edit, "3x0");
    EXPECT_EQ(edit->text(), "30");
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), "23");
    EXPECT_EQ(pane->List_ListView->topLevelItem(0)->text(0).toStdString(), "23:00 - 23:14");
    // With the selection chosen and nothing selected a new hour adds nothing.
    EXPECT_EQ(par.SubPars().Count(), 0);
}

TEST_F(QHourPanesTest, ANewStartHourAddsTheBandsOfEverythingInTheComplexForm)
{
    struct TCase {
        bool All;
        int SubPars;
    };
    for (const TCase c : {TCase{true, 1}, TCase{false, 0}}) {
        SCOPED_TRACE(c.All);
        auto& par = NewPar<TMURParTVQs>(Demo);
        auto* pane = MakePane<TMURParPaneTVQsPane>(par, 1);
        ChooseUnit(pane, 8);
        (c.All ? pane->All_RadioButton : pane->Sel_RadioButton)->click();
        ASSERT_EQ(par.SubPars().Count(), 0);
        pane->StartHour_Edit->setText("3");
        EXPECT_EQ(pane->List_ListView->topLevelItem(0)->text(0).toStdString(), "03:00 - 04:59");
        ASSERT_EQ(par.SubPars().Count(), c.SubPars);
        if (c.SubPars > 0) {
            const auto* qs = static_cast<const TMURSubParTVQs*>(par.SubPars().GetSubPar(0));
            EXPECT_EQ(qs->SegSize, 8);
            EXPECT_EQ(qs->StartHour, 3);
            EXPECT_EQ(ElemKeys(par), "Q13 Q21 Q29 Q37 Q45 Q53 Q61 Q69 Q77 Q85 Q93 Q5");
        }
    }
}

TEST_F(QHourPanesTest, AppendTakesOnlyBandsOfTheSameLength)
{
    auto& par = NewPar<TMURParTVQs>(Demo);
    auto* pane = MakePane<TMURParPaneTVQsPane>(par, 1);
    ChooseUnit(pane, 2);
    pane->Sel_RadioButton->click();
    pane->List_ListView->topLevelItem(0)->setSelected(true);
    pane->AddSelected();
    ASSERT_EQ(Lengths(par), "2");
    EXPECT_TRUE(pane->CanAppend());
    ChooseUnit(pane, 4);
    EXPECT_FALSE(pane->CanAppend());
    Idle();
    EXPECT_FALSE(pane->Append_Button->isEnabled());
    ChooseUnit(pane, 2);
    EXPECT_TRUE(pane->CanAppend());
}

TEST_F(QHourPanesTest, LoadingTurnsTheWholeDayToAllAndKeepsTheRememberedUnit)
{
    struct TCase {
        int Length, Hour;
        std::vector<int> Firsts;
        bool All;
    };
    std::vector<int> hours;
    for (int q = 1; q <= 96; q += 4)
        hours.push_back(q);
    const TCase cases[] = {{4, 5, hours, true}, {12, 2, {9, 21}, false}, {48, 2, {9, 57}, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Length);
        // The unit and start hour the pane was last closed with.
        auto& last = NewPar<TMURParRadioQs>(Demo);
        auto* pane = MakePane<TMURParPaneRadioQsPane>(last, 1);
        ChooseUnit(pane, 2);
        pane->StartHour_UpDown->SetPosition(6);
        ClosePane(pane);

        auto& par = NewPar<TMURParRadioQs>(Demo);
        AddBands(par, c.Length, c.Hour, c.Firsts);
        pane = MakePane<TMURParPaneRadioQsPane>(par, 0);
        EXPECT_EQ(pane->All_RadioButton->isChecked(), c.All);
        EXPECT_EQ(pane->ChosenBandLength(), 2);
        EXPECT_EQ(pane->StartHour_UpDown->Position(), 6);
        EXPECT_EQ(pane->List_ListView->topLevelItemCount(), 48);
        EXPECT_EQ(pane->List_ListView->topLevelItem(0)->text(0).toStdString(), "06:00 - 06:29");
        ASSERT_EQ(par.SubPars().Count(), 1);
        const auto* qs = static_cast<const TMURSubParTVQs*>(par.SubPars().GetSubPar(0));
        EXPECT_EQ(qs->SegSize, c.Length);
        EXPECT_EQ(qs->StartHour, c.Hour);
        EXPECT_EQ(static_cast<int>(qs->Elems().Count()), static_cast<int>(c.Firsts.size()));
    }
}

TEST_F(QHourPanesTest, TheSimpleFormKeepsItsBandsForAnotherUnit)
{
    // Simple form, a band of 3 hours chosen: 02:00 - 04:59.
    auto& par = NewPar<TMURParTVQs>(Demo);
    auto* pane = MakePane<TMURParPaneTVQsPane>(par, 0);
    ChooseUnit(pane, 12);
    pane->List_ListView->topLevelItem(0)->setSelected(true);
    pane->AddSelected();
    ASSERT_EQ(ElemKeys(par), "Q9");
    ASSERT_EQ(Lengths(par), "12");

    // Another unit with the selection choice adds no band; the band is read with the new
    // length, and its node says so.
    ChooseUnit(pane, 4);
    EXPECT_EQ(ElemKeys(par), "Q9");
    EXPECT_EQ(Lengths(par), "4");
    EXPECT_EQ(NodeTexts(pane->SubPar_TreeView->topLevelItem(0)), "02:00 - 02:59");
    // A new start hour is stored too; the list shows the bands from it.
    pane->StartHour_UpDown->SetPosition(5);
    EXPECT_EQ(static_cast<const TMURSubParTVQs*>(par.SubPars().GetSubPar(0))->StartHour, 5);
    EXPECT_EQ(ElemKeys(par), "Q9");
    EXPECT_EQ(ReadBackText(par), DefText(par));

    // With everything chosen the new unit's bands are appended, a band with the same first
    // quarter not repeated.
    pane->StartHour_UpDown->SetPosition(2);
    ChooseUnit(pane, 12);
    pane->All_RadioButton->click();
    ASSERT_EQ(par.SubPars().Count(), 1);
    ASSERT_EQ(par.SubPars().GetSubPar(0)->Elems().Count(), 8);
    ChooseUnit(pane, 4);
    ASSERT_EQ(par.SubPars().Count(), 1);
    const TMURSubPar* sub = par.SubPars().GetSubPar(0);
    EXPECT_EQ(Lengths(par), "4");
    EXPECT_EQ(sub->Elems().Count(), 24);
    std::set<std::string> keys;
    for (int i = 0; i < sub->Elems().Count(); ++i)
        keys.insert(sub->Elems().GetElem(i)->GetKey());
    EXPECT_EQ(keys.size(), 24u);
    EXPECT_EQ(pane->SubPar_TreeView->topLevelItem(0)->childCount(), 24);
    EXPECT_EQ(pane->SubPar_TreeView->topLevelItem(0)->child(0)->text(0).toStdString(),
              "02:00 - 02:59");
}

} // namespace

namespace {

// The quarter sets of the parameter's items as the table takes them: "29-36 33-40".
std::string ItemQuarters(TMURPar& par)
{
    std::string text;
    for (int i = 0; i < par.GetCount(); ++i) {
        std::unique_ptr<TMURResElemBasic> elem = par.CreateResElemAt(i);
        const auto* qs = dynamic_cast<const TMURResRadioQs*>(elem.get());
        if (!qs)
            return "item " + std::to_string(i) + " is no quarter-hours element";
        text += i ? " " : "";
        int run = 0;
        for (int q = 1; q <= 97; ++q) {
            const bool in = q <= 96 && qs->Quarters.test(static_cast<std::size_t>(q));
            if (in && run == 0)
                run = q;
            if (!in && run != 0) {
                text += (text.empty() || text.back() == ' ' ? "" : ",") + std::to_string(run) +
                        (q - 1 > run ? "-" + std::to_string(q - 1) : "");
                run = 0;
            }
        }
    }
    return text;
}

} // namespace

// Through the parameter dialog, on a parameter of one-hour bands from 07:00: a new time unit
// and start hour, then Cancel, leave the parameter as it was; the same with OK give it the
// new unit and hour, its items cover the bands read with the new unit, and the definition
// reads back alike.
TEST_F(QHourPanesTest, TheDialogKeepsTheBandsOnCancelAndTakesTheNewUnitOnOK)
{
    RegisterResultElements();
    ClearPaneClasses();
    RegisterPaneClasses();
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        auto& par = NewPar<TMURParRadioQs>(Demo);
        std::unique_ptr<TMURSubPar> sub = par.CreateSubPar(false);
        auto* qs = static_cast<TMURSubParTVQs*>(sub.get());
        qs->SetSegSize(4);
        qs->StartHour = 7;
        sub->Elems().AddNew(std::make_unique<TMURSubElemRadioQ>(29));
        sub->Elems().AddNew(std::make_unique<TMURSubElemRadioQ>(33));
        par.SubPars().AddNew(std::move(sub));
        par.SetComplexMode(0);
        const std::string before = DefText(par);
        ASSERT_EQ(ItemQuarters(par), "29-36 29-32 33-36");

        QTimer::singleShot(0, [this, accept] {
            auto* dialog = qobject_cast<TMURParDialogForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            Idle();
            auto* pane = static_cast<TMURParPaneRadioQsPane*>(dialog->Pane());
            ChooseUnit(pane, 8);
            pane->StartHour_UpDown->SetPosition(5);
            Idle();
            QTest::mouseClick(accept ? dialog->AcceptButton : dialog->CancelButton, Qt::LeftButton);
        });
        EXPECT_EQ(ExecuteObjectDialog(par, "", true, true, nullptr), accept ? MURResultOK : MURResultCancel);
        if (!accept) {
            EXPECT_EQ(DefText(par), before);
            EXPECT_EQ(ItemQuarters(par), "29-36 29-32 33-36");
            continue;
        }
        ASSERT_EQ(par.SubPars().Count(), 1);
        const auto* after = static_cast<const TMURSubParTVQs*>(par.SubPars().GetSubPar(0));
        EXPECT_EQ(after->SegSize, 8);
        EXPECT_EQ(after->StartHour, 5);
        EXPECT_EQ(ElemKeys(par), "Q29 Q33");
        EXPECT_EQ(ItemQuarters(par), "29-40 29-36 33-40");
        EXPECT_EQ(ReadBackText(par), DefText(par));
    }
    ClearPaneClasses();
}
