// Choices at the edges of the station, indicator and quarter-hour panes: every station at once
// and a station chosen again, every indicator at once, a single quarter-hour, the whole day and
// a band past midnight; each written, read back, and loaded into the pane again for editing.
#include "short_list_fixture.h"

#include "demo_survey/demo_survey.h"
#include "panes/media/inds_panes.h"
#include "panes/media/media_panes.h"
#include "panes/media/qhour_panes.h"
#include "panes/media/updown_edit.h"
#include "parameters/radio_pars.h"
#include "parameters/tv_pars.h"
#include "surveywriter/survey_file_writer.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QTreeWidgetItemIterator>

#include <set>

namespace {

class EdgeChoicesTest : public ShortListTest {
protected:
    static void SetUpTestSuite()
    {
        Shared = std::make_unique<TShortListDemo>("edges");
        Demo = Shared->Survey.get();
    }
    static void TearDownTestSuite()
    {
        Demo = nullptr;
        Shared.reset();
    }

    static QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& caption)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == caption)
                return *it;
        return nullptr;
    }
    static void SelectOnly(QTreeWidget* tree, const QStringList& captions)
    {
        tree->clearSelection();
        for (const QString& caption : captions) {
            QTreeWidgetItem* node = FindNode(tree, caption);
            ASSERT_NE(node, nullptr) << caption.toStdString();
            tree->setCurrentItem(node, 0, QItemSelectionModel::NoUpdate);
            node->setSelected(true);
        }
    }
    // The captions of the leaves of the tree, in tree order.
    static std::vector<std::string> Leaves(QTreeWidget* tree)
    {
        std::vector<std::string> leaves;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->childCount() == 0)
                leaves.push_back((*it)->text(0).toStdString());
        return leaves;
    }
    static void ChooseUnit(TMURParPaneQsPane* pane, int length)
    {
        pane->Segment_ComboBox->setCurrentIndex(pane->Segment_ComboBox->findData(length));
    }
    // The covered quarters of the first sub-parameter.
    static std::set<int> Covered(const TMURParMulti& par)
    {
        const TMUZQuarterSet set = static_cast<const TMURSubParTVQs*>(par.SubPars().GetSubPar(0))->GetQuarterSet();
        std::set<int> qs;
        for (int q = 0; q < 104; ++q)
            if (set.test(static_cast<std::size_t>(q)))
                qs.insert(q);
        return qs;
    }

    // A new parameter read from the definition the parameter writes, as a saved report gives
    // it back.
    TMURParMulti& ReadBack(const TMURPar& par)
    {
        std::unique_ptr<TMURPar> copy = par.ParClass().CreatePar(par.Survey(), par.OwnerList);
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(DefText(par) + "end;", &msgs);
        scanner->NextToken();
        copy->ReadBody(*scanner, par.Survey());
        EXPECT_EQ(msgs.Count(), 0) << DefText(par);
        Pars.push_back(std::move(copy));
        return static_cast<TMURParMulti&>(*Pars.back());
    }

    static inline std::unique_ptr<TShortListDemo> Shared;
    static inline TMURWinSurvey* Demo = nullptr;
};

// Every station through the root of the media tree, with the sub-total; choosing some station
// again changes nothing; the sub-total comes back with the parameter.
TEST_F(EdgeChoicesTest, EveryStationAtOnceAndAStationChosenAgain)
{
    struct TCase {
        const char* Name;
        std::function<TMURParMulti&()> NewParameter;
        std::function<TMURParPaneMediaPane*(TMURParMulti&)> Pane;
    };
    const TCase cases[] = {
        {"radio", [this]() -> TMURParMulti& { return NewPar<TMURParRadioStations>(Demo); },
         [this](TMURParMulti& p) -> TMURParPaneMediaPane* { return MakePane<TMURParPaneRadioStationsPane>(p, 1); }},
        {"television", [this]() -> TMURParMulti& { return NewPar<TMURParTVStations>(Demo); },
         [this](TMURParMulti& p) -> TMURParPaneMediaPane* { return MakePane<TMURParPaneTVStationsPane>(p, 1); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURParMulti& par = c.NewParameter();
        TMURParPaneMediaPane* pane = c.Pane(par);
        const std::vector<std::string> stations = Leaves(pane->AllTreeView);
        ASSERT_GT(stations.size(), 1u);
        pane->AllTreeView->clearSelection();
        for (int i = 0; i < pane->AllTreeView->topLevelItemCount(); ++i)
            pane->AllTreeView->topLevelItem(i)->setSelected(true);
        pane->AddSelected();
        ASSERT_EQ(par.SubPars().Count(), 1);
        EXPECT_EQ(par.SubPars().GetSubPar(0)->Elems().Count(), static_cast<int>(stations.size()));
        const std::string all = ElemKeys(par);
        pane->SubTotalAction->trigger();
        EXPECT_TRUE(par.SubTotal);

        // The last station once more, appended to the sub-parameter: already there.
        SelectOnly(pane->AllTreeView, {QString::fromStdString(stations.back())});
        SelectOnly(pane->SubPar_TreeView, {pane->SubPar_TreeView->topLevelItem(0)->text(0)});
        pane->AddToSubPar(0);
        EXPECT_EQ(ElemKeys(par), all);
        EXPECT_EQ(pane->SubPar_TreeView->topLevelItem(0)->childCount(), static_cast<int>(stations.size()));
        ClosePane(pane);
        EXPECT_EQ(ReadBackText(par), DefText(par));
        EXPECT_NE(DefText(par).find("subTotal = 1;"), std::string::npos) << DefText(par);

        // Read back and opened again: the sub-total is on, and every station once more adds
        // nothing.
        TMURParMulti& back = ReadBack(par);
        pane = c.Pane(back);
        EXPECT_TRUE(pane->SubTotalAction->isChecked());
        pane->AllTreeView->clearSelection();
        for (int i = 0; i < pane->AllTreeView->topLevelItemCount(); ++i)
            pane->AllTreeView->topLevelItem(i)->setSelected(true);
        SelectOnly(pane->SubPar_TreeView, {pane->SubPar_TreeView->topLevelItem(0)->text(0)});
        pane->AddToSubPar(0);
        EXPECT_EQ(ElemKeys(back), all);
        ClosePane(pane);
        EXPECT_TRUE(back.SubTotal);
    }
}

// Every indicator of the catalogue at once; all of them again add nothing, also after the
// parameter was written, read back and opened again.
TEST_F(EdgeChoicesTest, EveryIndicatorAtOnce)
{
    struct TCase {
        const char* Name;
        std::function<TMURParMulti&()> NewParameter;
        std::function<TMURParPaneMediaInds_Pane*(TMURParMulti&)> Pane;
    };
    const TCase cases[] = {
        {"radio", [this]() -> TMURParMulti& { return NewPar<TMURParRadioInds>(Demo); },
         [this](TMURParMulti& p) -> TMURParPaneMediaInds_Pane* { return MakePane<TMURParPaneRadioIndsPane>(p, 0); }},
        {"television", [this]() -> TMURParMulti& { return NewPar<TMURParTVInds>(Demo); },
         [this](TMURParMulti& p) -> TMURParPaneMediaInds_Pane* { return MakePane<TMURParPaneTVIndsPane>(p, 0); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURParMulti& par = c.NewParameter();
        TMURParPaneMediaInds_Pane* pane = c.Pane(par);
        const int listed = pane->All_ListView->count();
        ASSERT_GT(listed, 1);
        pane->All_ListView->selectAll();
        EXPECT_TRUE(pane->CanAdd());
        pane->AddSelected();
        ASSERT_EQ(par.SubPars().Count(), 1);
        EXPECT_EQ(par.SubPars().GetSubPar(0)->Elems().Count(), listed);
        const std::string all = ElemKeys(par);
        std::set<std::string> distinct;
        for (int e = 0; e < par.SubPars().GetSubPar(0)->Elems().Count(); ++e)
            distinct.insert(par.SubPars().GetSubPar(0)->Elems().GetElem(e)->GetKey());
        EXPECT_EQ(static_cast<int>(distinct.size()), listed) << all;
        pane->All_ListView->selectAll();
        pane->AddSelected();
        EXPECT_EQ(ElemKeys(par), all);
        ClosePane(pane);
        EXPECT_EQ(ReadBackText(par), DefText(par));

        TMURParMulti& back = ReadBack(par);
        pane = c.Pane(back);
        EXPECT_EQ(pane->SubPar_TreeView->topLevelItem(0)->childCount(), listed);
        pane->All_ListView->selectAll();
        pane->AddSelected();
        EXPECT_EQ(ElemKeys(back), all);
        ClosePane(pane);
    }
}

// A single quarter-hour at the end of the day, the whole day in quarter-hours, and a band from
// 23:00 past midnight: the covered quarters, the written definition, and the band chosen again
// when the pane is opened on the parameter once more.
TEST_F(EdgeChoicesTest, ASingleQuarterTheWholeDayAndABandPastMidnight)
{
    struct TCase {
        const char* Name;
        int Length, Hour;
        bool All;
        int Item; // the band chosen: its index in the list
        std::set<int> Quarters;
        const char* Caption;
    };
    std::set<int> day;
    for (int q = 1; q <= 96; ++q)
        day.insert(q);
    const TCase cases[] = {
        {"last quarter", 1, 0, false, 95, {96}, "23:45 - 23:59"},
        {"whole day", 1, 5, true, -1, day, ""},
        {"past midnight", 8, 23, false, 0, {93, 94, 95, 96, 1, 2, 3, 4}, "23:00 - 00:59"},
    };
    for (const bool radio : {true, false})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(radio ? "radio " : "television ") + c.Name);
            TMURParMulti& par = radio ? static_cast<TMURParMulti&>(NewPar<TMURParRadioQs>(Demo))
                                      : static_cast<TMURParMulti&>(NewPar<TMURParTVQs>(Demo));
            const auto open = [&](TMURParMulti& p) -> TMURParPaneQsPane* {
                if (radio)
                    return MakePane<TMURParPaneRadioQsPane>(p, 1);
                return MakePane<TMURParPaneTVQsPane>(p, 1);
            };
            TMURParPaneQsPane* pane = open(par);
            pane->Sel_RadioButton->click();
            ChooseUnit(pane, c.Length);
            pane->StartHour_UpDown->SetPosition(c.Hour);
            ASSERT_EQ(par.SubPars().Count(), 0);
            if (c.All) {
                pane->All_RadioButton->click();
            } else {
                QTreeWidgetItem* item = pane->List_ListView->topLevelItem(c.Item);
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(item->text(0).toStdString(), c.Caption);
                item->setSelected(true);
            }
            pane->AddSelected();
            ASSERT_EQ(par.SubPars().Count(), 1);
            EXPECT_EQ(Covered(par), c.Quarters);
            const std::string keys = ElemKeys(par);
            ClosePane(pane);
            EXPECT_EQ(ReadBackText(par), DefText(par));

            // Read back and opened again, the same unit and start hour remembered: the band
            // once more, appended, adds nothing.
            TMURParMulti& back = ReadBack(par);
            pane = open(back);
            EXPECT_EQ(pane->ChosenBandLength(), c.Length);
            EXPECT_EQ(pane->StartHour_UpDown->Position(), c.Hour);
            pane->Sel_RadioButton->click();
            if (c.All)
                pane->List_ListView->selectAll();
            else
                pane->List_ListView->topLevelItem(c.Item)->setSelected(true);
            SelectOnly(pane->SubPar_TreeView, {pane->SubPar_TreeView->topLevelItem(0)->text(0)});
            ASSERT_TRUE(pane->CanAppend());
            pane->AddToSubPar(0);
            ASSERT_EQ(back.SubPars().Count(), 1);
            EXPECT_EQ(ElemKeys(back), keys);
            EXPECT_EQ(Covered(back), c.Quarters);
            ClosePane(pane);
            EXPECT_EQ(DefText(back), DefText(par));
        }
}

} // namespace
