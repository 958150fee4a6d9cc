// Wizard runs on the demo survey that go back from later steps and change an earlier one: the
// parameters that follow the changed one keep only what still fits it, and the analysis holds
// the last choices.
#include "wiz_fixture.h"

#include "parameters/press_pars.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "reports/wiz_press.h"
#include "reports/wiz_steps.h"

#include <gtest/gtest.h>

namespace {

using TEnd = TMURScriptedWizSteps::TEnd;

// A step that replaces the choice of a multi parameter with the definition body, as the pane
// does when its choice is cleared and made anew, and ends as given.
TMURScriptedWizSteps::TStep Replace(const std::string& body, TEnd end = TEnd::Next)
{
    return {"",
            [body](TMURPar& par) {
                static_cast<TMURParMulti&>(par).SubPars().Clear();
                TQORMsgList messages(10, 10);
                auto scanner = TQORScanner::CreateFromText<TMUVScanner>(body + " end;", &messages);
                scanner->NextToken();
                par.ReadBody(*scanner, par.Survey());
                par.ContentChanged();
            },
            end};
}

// "title:count" of every insertion of the parameter's plans, in order.
std::string Insertions(const TMURParList& list)
{
    auto* inserts =
        dynamic_cast<const TMURParInsertsPress*>(list.FindNthOfClass(TMURParInsertsPress::MetaClass(), true, 0));
    if (!inserts)
        return "(none)";
    std::string s;
    for (int p = 0; p < inserts->SubPars().Count(); ++p) {
        auto* plan = static_cast<const TMURSubParInsertsPress*>(inserts->SubPars().GetSubPar(p));
        for (int i = 0; i < plan->Elems().Count(); ++i) {
            const TMURSubElemInsertsPress* elem = plan->GetInsert(i);
            s += (s.empty() ? "" : ", ") + (elem->GetTitle() ? elem->GetTitle()->GetID() : std::string("?")) + ":" + std::to_string(elem->GetCount());
        }
    }
    return s;
}

class WizBack : public TWizDemoTest {};

// Media plan: titles taken away after the insertions were entered leave no insertions behind.
TEST_F(WizBack, TitlesTakenAwayAfterTheInsertionsTakeTheirInsertionsAlong)
{
    const std::string wave1 = "def subpar list = w1; end;";
    TMURRepElemAnalysis* a = Build(
        TMURWizPressMediaPlan::MetaClass(),
        {{wave1},
         {},
         Replace("def subpar list = gaz, tyg, dom; end;"),
         {},
         Replace("def subpar def inserts objectID = gaz; noi = 2; end; def inserts objectID = tyg; noi = 3; end; "
                 "def inserts objectID = dom; noi = 1; day = thu; end; end;"),
         {"", {}, TEnd::Back},
         {"", {}, TEnd::Back},
         {"", {}, TEnd::Back},
         Replace("def subpar list = tyg; end;"),
         {},
         {},
         {}});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Insertions(a->ParList()), "tyg:3");
}

} // namespace
