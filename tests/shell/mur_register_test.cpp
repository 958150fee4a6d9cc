// The program's class registration, from a process where nothing was registered: a television
// analysis made through the new-analysis flow gets every figure.
#include "modal_script.h"
#include "rep_window_fixture.h"

#include "shell/mur_register.h"

#include "datakit/undefined_values.h"
#include "demo_survey/demo_survey.h"
#include "parameters/res_elem_basic.h"
#include "parameters/wizards.h"
#include "reports/rep_table.h"
#include "reports/wiz_steps.h"
#include "reports/wiz_tv.h"
#include "results/media_hooks.h"
#include "results/res_elems.h"
#include "shell/analysis/new_analysis.h"
#include "shell/analysis/wiz_beg_dialog.h"
#include "shell/analysis/wiz_fin_dialog.h"
#include "support/lang_fixture.h"

namespace {

// Proves that the program's own registration call is enough for a television analysis to get
// defined figures. The fixture is also the window side of the flow: it offers no active report
// window, so the finished report goes to NewReportWindow, and Window owns the form while the test
// reads its table. The test empties the registries, registers once, finds the wizard in a demo
// survey and lets scripted steps and dialogs drive MURNewAnalysis.
class ProgramClassesTest : public ::testing::Test, public IMURNewAnalysisWindows {
protected:
    TMURRepWindow_Form* ActiveReportWindow() override { return nullptr; }
    TMURRepWindow_Form* NewReportWindow(std::unique_ptr<TMURRep> report) override
    {
        Window.reset(CreateChildForm<TMURRepWindow_Form>(nullptr, std::string(), std::move(report)));
        return Window.get();
    }

    std::unique_ptr<TMURRepWindow_Form> Window;
    ScopedLanguage English{"enu"};
    TTempFolder Folder;
};

} // namespace

TEST_F(ProgramClassesTest, ATelevisionAnalysisOfTheNewAnalysisFlowIsComputed)
{
    // What other tests of this program registered is forgotten first.
    ClearResElemClasses();
    // Assigning through the returned reference replaces the shared factory itself, so nothing made
    // earlier can hide a class missing from the registration.
    GetResElemFactory() = TMURResElemFactory{};
    for (TMURMedium medium : {TMURMedium::TV, TMURMedium::Radio, TMURMedium::Press})
        SetMediumHooks(medium, nullptr);
    MURRegisterProgramClasses();
    MURWizBegDialogLayout().Reset({});

    const std::string file = Folder.File("demo.wsv");
    WriteSurveyFile(file, DemoSurveyData(100, 80));
    auto survey = TMUBSurvey::Create<TMURSurvey>(file);
    survey->Open(file);
    ASSERT_TRUE(survey->AfterOpen());
    TMURWiz* wizard = nullptr;
    // The wizard is recognised by the address of its class object, not by a caption that changes
    // with the language.
    for (int i = 0; i < survey->WizList()->Count(); ++i)
        if (&survey->WizList()->GetItem(i)->WizClass() == &TMURWizTVAudience::MetaClass())
            wizard = survey->WizList()->GetItem(i);
    ASSERT_NE(wizard, nullptr);

    TMURScriptedWizSteps steps({{}, {}, {"def subpar list = tv1, tv2; end;"}, {"def subpar list = rch, shr; end;"}});
    TModalScript dialogs({[](QWidget* w) { dynamic_cast<TMURWizBegDialog&>(*w).accept(); },
                          [](QWidget* w) { dynamic_cast<TMURWizFinDialog&>(*w).AcceptAction->trigger(); }});
    TMURRepElemAnalysis* analysis = MURNewAnalysis(nullptr, *survey, *this, steps, wizard, false, true);
    EXPECT_TRUE(dialogs.Done());
    ASSERT_NE(analysis, nullptr);
    auto* table = dynamic_cast<TMURRepElemTable*>(analysis->GetChild(0));
    ASSERT_NE(table, nullptr);
    int cells = 0;
    for (int col = table->FirstDataCol(); col < table->GetColCount(); ++col)
        for (int row = table->FirstDataRow(); row < table->GetRowCount(); ++row)
            if (table->StoredResult(col, row)) {
                ++cells;
                EXPECT_TRUE(IsDefinedValue(table->StoredCell(col, row).Value)) << table->GetCellText(col, row);
            }
    // Two items, tv1 and tv2, times two, rch and shr, make 4 cells. Without this count an empty
    // table would pass the loop.
    EXPECT_EQ(cells, 4);
    // The survey is a local and ends before the fixture's Window member, so the report must go
    // first.
    Window.reset();
}
