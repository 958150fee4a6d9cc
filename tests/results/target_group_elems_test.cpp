// The target-groups parameter with the result elements: its items are group elements over the
// parameter's own groups, and the waves of its statistics follow the analysis's waves
// parameter on the rows, columns or layers.
#include "results/gen_elems.h"

#include "datakit/waves.h"
#include "demo_survey/demo_survey.h"
#include "parameters/par_list.h"
#include "parameters/demo_survey_suite.h"
#include "parameters/target_groups.h"
#include "parameters/waves_par.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the target-groups parameter in two ways: the result elements it creates, and the wave
// list it derives from where the waves parameter stands in the analysis. The element test compares
// pointers, so an element holding a copy of a group would fail. The wave test reuses one groups
// parameter, changes its axis pointers between checks and compares the resulting waves as text
// through WaveIDs.
class TargetGroupElems : public TDemoSurveySuite<60, 40> {
protected:
    void SetUp() override
    {
        RegisterResultElements();
        TDemoSurveySuite::SetUp();
    }

    // A null list gives "none" while an empty list gives "", so the two outcomes stay
    // distinguishable; two waves give "w1,w2".
    static std::string WaveIDs(const TMUZWaveList* waves)
    {
        if (!waves)
            return "none";
        std::string ids;
        for (int i = 0; i < waves->Count(); ++i)
            ids += (i ? "," : "") + waves->GetItem(i)->GetID();
        return ids;
    }

};

TEST_F(TargetGroupElems, ItemsAreGroupElementsOverTheParametersGroups)
{
    TMURParGroups par(Survey);
    par.SubPars().AddNew(par.CreateSubPar(false));
    par.SubPars().AddNew(par.CreateSubPar(false));
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<TMURResElemBasic> basic = par.CreateResElemAt(i);
        // A borrowed view: basic owns the element, so elem is valid only within this pass of the
        // loop.
        auto* elem = dynamic_cast<TMURResGroup*>(basic.get());
        ASSERT_NE(elem, nullptr);
        EXPECT_EQ(elem->Group(), par.SubPars().GetSubPar(i));
        EXPECT_EQ(elem->GetPar(), &par);
        EXPECT_EQ(elem->ParSubGUID, par.SubPars().GetSubPar(i)->GUID);
    }
    // The element never frees the parameter's group.
    par.CreateResElemAt(0).reset();
    // Reads the group after its element has been destroyed, which is valid only while the
    // parameter still holds it.
    EXPECT_EQ(static_cast<TMURGroup*>(par.SubPars().GetSubPar(0))->Root(), nullptr);
}

TEST_F(TargetGroupElems, StatisticsCountOverTheWavesOfTheAnalysis)
{
    TMURParList list(Survey, true);
    auto* waves = static_cast<TMURParWaves*>(list.AddPar(std::make_unique<TMURParWaves>(Survey)));
    auto selection = std::make_unique<TMURSubParWaves>(Survey, waves);
    // Choosing only w2 makes a followed selection ("w2") differ from the fallback to both waves
    // ("w1,w2").
    selection->Mode = TMURSubParWaves::ModeChosen;
    selection->Elems().AddNew(selection->CreateElem("w2"));
    waves->SubPars().AddNew(std::move(selection));
    auto* groups = static_cast<TMURParGroups*>(list.AddPar(std::make_unique<TMURParGroups>(Survey)));

    TQORObjectList rows(false);
    TQORObjectList layers(false);
    TMURParSelections selections;

    struct TCase {
        const char* Where;
        TQORObject* Rows;
        TQORObject* Cols;
        TQORObject* Layers;
        TMURParSelections* Selections;
        std::string Waves;
    };
    rows.AddRef(waves);
    layers.AddRef(waves);
    // Rows and columns take effect with no selection record, but layers need one: without it the
    // result is again "w1,w2".
    const TCase cases[] = {
        {"nowhere", nullptr, nullptr, nullptr, nullptr, "w1,w2"},
        {"rows", &rows, nullptr, nullptr, nullptr, "w2"},
        {"columns", nullptr, &rows, nullptr, nullptr, "w2"},
        {"layers", nullptr, nullptr, &layers, &selections, "w2"},
        {"layers without a selection record", nullptr, nullptr, &layers, nullptr, "w1,w2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Where);
        // All four pointers are set in each pass, nulls included, because groups would otherwise
        // keep the previous case's axes.
        groups->RowList = c.Rows;
        groups->ColList = c.Cols;
        groups->LayerList = c.Layers;
        groups->Selections = c.Selections;
        // The temporary returned by GetWaveList lives until the end of this statement, long enough
        // for WaveIDs to copy the IDs.
        EXPECT_EQ(WaveIDs(groups->GetWaveList().get()), c.Waves);
    }

    // A selected layer item that gives no waves element counts no waves at all.
    waves->SubPars().Clear();
    groups->RowList = nullptr;
    groups->ColList = nullptr;
    groups->LayerList = &layers;
    groups->Selections = &selections;
    EXPECT_EQ(WaveIDs(groups->GetWaveList().get()), "none");
}

} // namespace
