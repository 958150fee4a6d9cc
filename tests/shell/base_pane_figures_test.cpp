// The base parameter of a general table on the demo survey, edited in its pane: the base
// lines the pane leaves ticked show in its order under each line of the table, the actual and
// weighted bases hold the records and weights the percent above them is taken over (checked
// against a direct pass over the survey's columns), the record-set line names the record set,
// the hide-base box blanks the bases without missing data, and all of it reads back from the
// report file.
#include "modal_script.h"
#include "reports/demo_pass.h"
#include "win_wiz_fixture.h"

#include "datakit/stat_kinds.h"
#include "framework/gui/form.h"
#include "framework/lang.h"
#include "panes/general/base_pane.h"
#include "panes/object_dialogs.h"
#include "panes/pane_class.h"
#include "panes/win_survey.h"
#include "parameters/base_par.h"
#include "reports/wiz_general.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class BasePaneFigures : public TWinWizDemoTest {
protected:
    void SetUp() override
    {
        TWinWizDemoTest::SetUp();
        D = std::make_unique<TDemoColumns>(*Survey);
    }

    std::unique_ptr<TDemoColumns> D;
};

// A base line as the pane shows it: the kind and whether it is ticked.
struct TLineChoice {
    std::uint8_t Kind;
    bool Ticked;
};

struct TBaseCase {
    const char* Name;
    std::vector<TLineChoice> Lines; // the pane's list after the edit, top to bottom
    Qt::CheckState Box;
    std::vector<std::string> Shown; // the base lines' labels under each education line
};

// Education (rows, each with the base lines under it) by region (columns), column percents
// of the first wave, the records without education left out of the bases.
TEST_F(BasePaneFigures, BaseLinesChosenInThePaneShowTheirFigures)
{
    const auto stats = [](TMURPar& par) {
        auto& s = static_cast<TMURParStats&>(par);
        s.Stats.Clear();
        s.AddStatsOfClasses({&TMUZStatPctCol::Class()});
        s.ExcludeSysMis = true;
    };
    TMURRepElemAnalysis* a = Build(TMURWizGenTable2D::MetaClass(), {{"def subpar list = w1; end;"},
                                                                   {},
                                                                   {"list = region;"},
                                                                   {"list = educ;"},
                                                                   {"", stats}});
    ASSERT_NE(a, nullptr);
    TMURRepElemTable& t = *static_cast<TMURRepElemTable*>(a->GetChild(0));
    auto* base = static_cast<TMURParDefBase*>(a->ParList().AddPar(std::make_unique<TMURParDefBase>(Survey.get())));
    t.AddRowParam(base, false);

    const char* regions[] = {"North", "South", "East", "West", "Centre"};
    const char* educ[] = {"primary", "vocational", "secondary", "higher"};
    const std::string recsetName = [&] {
        const std::string nick = Tr(D->Recset->Nick);
        return nick.empty() ? Tr(D->Recset->Name) : nick;
    }();

    const TBaseCase cases[] = {
        {"all four", {{0, true}, {1, true}, {2, true}, {3, true}}, Qt::Unchecked, {"result", "n=", "nw=", "recset"}},
        {"actual base only", {{0, false}, {1, true}, {2, false}, {3, false}}, Qt::Unchecked, {"n="}},
        {"weighted base only", {{0, false}, {1, false}, {2, true}, {3, false}}, Qt::Unchecked, {"nw="}},
        {"record set only", {{0, false}, {1, false}, {2, false}, {3, true}}, Qt::Unchecked, {"recset"}},
        {"reordered",
         {{3, true}, {2, true}, {0, true}, {1, false}},
         Qt::Unchecked,
         {"recset", "nw=", "result"}},
        {"bases hidden without missing data",
         {{0, true}, {1, true}, {2, true}, {3, false}},
         Qt::Checked,
         {"result", "n=", "nw="}},
    };
    for (const TBaseCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TModalScript script({[&](QWidget* d) {
            auto* form = qobject_cast<TMURRWObjectDialog_Form*>(d);
            ASSERT_NE(form, nullptr) << d->objectName().toStdString();
            auto* pane = dynamic_cast<TMURParPaneBaseForm*>(form->Pane());
            ASSERT_NE(pane, nullptr);
            QListWidget* list = pane->BaseOptCheckListBox;
            // Each wanted kind is moved up to its place from where it stands, then ticked.
            for (int place = 0; place < static_cast<int>(c.Lines.size()); ++place) {
                const std::string caption = GetBaseOptCaption(c.Lines[place].Kind);
                int at = -1;
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->text().toStdString().starts_with(caption))
                        at = i;
                ASSERT_GE(at, place) << caption;
                list->setCurrentRow(at);
                for (; at > place; --at) {
                    // The button follows the selection at the next idle moment.
                    TQORIdleHub::Get().RunIdle();
                    pane->MoveUpToolButton->click();
                }
                list->item(place)->setCheckState(c.Lines[place].Ticked ? Qt::Checked : Qt::Unchecked);
            }
            pane->BaseDiffCheckBox->setCheckState(c.Box);
            TQORIdleHub::Get().RunIdle();
            form->AcceptButton->click();
        }});
        ASSERT_EQ(ExecuteObjectDialog(*base, "", true, true, nullptr), MURResultOK);
        EXPECT_TRUE(script.Done());
        ASSERT_EQ(base->Options.size(), c.Lines.size());
        for (std::size_t i = 0; i < c.Lines.size(); ++i) {
            EXPECT_EQ(base->Options[i].Kind, c.Lines[i].Kind) << i;
            EXPECT_EQ(base->Options[i].Show != 0, c.Lines[i].Ticked) << i;
        }
        EXPECT_EQ(base->BaseDiff, c.Box == Qt::Checked ? 1 : 0);

        t.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
        // The base lines under each education line, in order, and their figures per region.
        std::map<std::string, std::vector<std::string>> shown;
        int checked = 0;
        std::string rowLabel;
        for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r) {
            if (!t.StoredCell(t.FirstDataCol() - 2, r).Text.empty())
                rowLabel = t.StoredCell(t.FirstDataCol() - 2, r).Text;
            int code = 0;
            for (int e = 0; e < 4; ++e)
                if (rowLabel == educ[e])
                    code = e + 1;
            if (code == 0)
                continue;
            shown[rowLabel].push_back(t.StoredCell(t.FirstDataCol() - 1, r).Text);
            for (int col = t.FirstDataCol(); col < t.GetColCount(); ++col) {
                const TMURRes* res = t.StoredResult(col, r);
                if (!res || res->HasColMargins())
                    continue;
                const std::string colLabel = t.StoredCell(col, t.FirstDataRow() - 1).Text;
                int region = 0;
                for (int k = 0; k < 5; ++k)
                    if (colLabel == regions[k])
                        region = k + 1;
                if (region == 0)
                    continue;
                SCOPED_TRACE(rowLabel + " / " + colLabel + " / " + std::to_string(res->BaseOpt));
                // The column percent's base: the wave's records of the region that have an
                // education; the cell: those of them with this education.
                double n = 0, nw = 0, cell = 0, all = 0;
                for (std::size_t i = 0; i < D->N; ++i) {
                    const double e = D->Cols.at("educ")[i];
                    const double g = D->Cols.at("region")[i];
                    if (D->Wave[i] != 1 || !IsDefinedValue(g) || g != region)
                        continue;
                    all += 1;
                    if (!IsDefinedValue(e))
                        continue;
                    n += 1;
                    nw += D->W[i];
                    if (e == code)
                        cell += D->W[i];
                }
                const std::string text = t.GetCellText(col, r);
                switch (res->BaseOpt) {
                case MURBaseOpt_Result:
                    EXPECT_NEAR(res->Value, cell / nw, 1e-12);
                    break;
                case MURBaseOpt_BaseA:
                case MURBaseOpt_BaseW: {
                    const double expected = res->BaseOpt == MURBaseOpt_BaseA ? n : nw;
                    EXPECT_NEAR(res->Value, expected, 1e-9 * std::max(1.0, expected));
                    // Hidden where no record misses the education.
                    if (c.Box == Qt::Checked && n == all)
                        EXPECT_EQ(text, "");
                    else
                        EXPECT_NE(text, "");
                    break;
                }
                case MURBaseOpt_Recset:
                    EXPECT_EQ(text, recsetName);
                    break;
                }
                ++checked;
            }
        }
        EXPECT_EQ(checked, 4 * 5 * static_cast<int>(c.Shown.size())) << DumpTable(t);
        for (const char* e : educ)
            EXPECT_EQ(shown[e], c.Shown) << e;
        ExpectTheReportReadBackCalculatesTheSame();
    }
}

} // namespace
