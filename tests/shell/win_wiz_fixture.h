#pragma once
// The demo survey of the wizard tests opened again as the windows open it, with the panes of
// the parameter classes registered, and a new report on it; and a report window over it.
#include "reports/wiz_fixture.h"

#include "framework/gui/child_mdi.h"
#include "framework/gui/form.h"
#include "framework/prompt.h"
#include "panes/object_dialogs.h"
#include "panes/pane_class.h"
#include "panes/win_survey.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/report/rep_panes.h"
#include "shell/report/rep_window.h"
#include "support/msg_dump.h"

#include <QApplication>
#include <QPointer>

#include <memory>
#include <stdexcept>
#include <string>

class TWinWizDemoTest : public TWizDemoTest {
protected:
    void SetUp() override
    {
        TWizDemoTest::SetUp();
        RegisterPaneClasses();
        Report.reset();
        const std::string file = Folder.File("demo.wsv");
        auto survey = TMUBSurvey::Create<TMURWinSurvey>(file);
        survey->Open(file, Messages);
        ASSERT_TRUE(survey->AfterOpen());
        Survey = std::move(survey);
        Report = std::make_unique<TMURRep>(Survey.get());
    }
};

// The report made so far shown in a report window, whose parameters are edited in their real
// dialogs from the analysis pane, with the user's answers to questions scripted.
class TWinWizWindowTest : public TWinWizDemoTest {
protected:
    void SetUp() override
    {
        TWinWizDemoTest::SetUp();
        SavedDialog_ = SetMURObjectDialog([](TMURPar& par, const std::string& title, bool finalStep,
                                             bool keepOk, TMURWiz* wizard) {
            return ExecuteObjectDialog(par, title, finalStep, keepOk, wizard);
        });
        SavedPrompt_ = SetUserPrompt(&Prompt);
    }
    void TearDown() override
    {
        delete Window.data();
        SetUserPrompt(SavedPrompt_);
        SetMURObjectDialog(SavedDialog_);
        TWinWizDemoTest::TearDown();
    }

    // The report written to the named file, read back and shown in a report window with the
    // first analysis selected.
    void OpenWindow(const std::string& name)
    {
        const std::string file = Folder.File(name);
        Report->SaveToFile(file);
        auto read = std::make_unique<TMURRep>(Survey.get());
        TQORMsgList messages(100, 100);
        read->LoadFromFile(file, messages);
        EXPECT_EQ(messages.Count(), 0) << DumpMsgs(messages);
        Window = CreateChildForm<TMURRepWindow_Form>(nullptr, file, std::move(read));
        Window->resize(900, 700);
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
        SelectAnalysis();
        Window->SetModified(false);
    }
    // The window's report saved, the window closed, and the file read back into a new window
    // whose first analysis's tables are calculated.
    void Reopen()
    {
        ASSERT_TRUE(Window->Save());
        const std::string file = Window->GetFileName();
        delete Window.data();
        auto read = std::make_unique<TMURRep>(Survey.get());
        TQORMsgList messages(100, 100);
        read->LoadFromFile(file, messages);
        EXPECT_EQ(messages.Count(), 0) << DumpMsgs(messages);
        Window = CreateChildForm<TMURRepWindow_Form>(nullptr, file, std::move(read));
        QApplication::processEvents();
        SelectAnalysis();
        for (int k = 0; k < Analysis()->ChildCount(); ++k)
            Window->CalculateTableElem(Table(k));
        Window->SetModified(false);
    }
    void SelectAnalysis()
    {
        Window->SelectElement(Analysis());
        QApplication::processEvents();
    }
    TMURRepElemAnalysis* Analysis() const
    {
        return static_cast<TMURRepElemAnalysis*>(Window->Report().Root().GetChild(0));
    }
    TMURRepElemTable& Table(int index = 0) const
    {
        return *static_cast<TMURRepElemTable*>(Analysis()->GetChild(index));
    }
    // The first parameter of the class in the first analysis.
    template <class P>
    P& Par() const
    {
        auto* par = dynamic_cast<P*>(Analysis()->ParList().FindNthOfClass(P::MetaClass(), true, 0));
        if (!par)
            throw std::runtime_error("no parameter of the class");
        return *par;
    }
    // Opens the parameter's dialog from the analysis pane, as its Edit menu item does.
    void EditInPane(TMURPar& par)
    {
        SelectAnalysis();
        auto* pane = dynamic_cast<TMURRepPaneAnalysisGen_Frame*>(Analysis()->Pane);
        ASSERT_NE(pane, nullptr);
        pane->EditPar(par);
    }

    TQORScriptedPrompt Prompt;
    QPointer<TMURRepWindow_Form> Window;

private:
    TMURObjectDialogFunc SavedDialog_;
    IQORUserPrompt* SavedPrompt_ = nullptr;
};
