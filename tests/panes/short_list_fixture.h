#pragma once
// The short-list panes over surveys written for the test: a host window, the idle steps on
// demand, the parameter's definition text and its reading back.
#include "deflang/def_scanner.h"
#include "demo_survey/demo_survey.h"
#include "framework/gui/form.h"
#include "panes/last_layouts.h"
#include "panes/pane_frames.h"
#include "panes/win_survey.h"
#include "parameters/app_survey.h"
#include "parameters/params.h"
#include "support/lang_fixture.h"
#include "surveywriter/survey_file_writer.h"

#include <QApplication>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// A folder of the test's own, removed at the end.
class TShortListScratch {
public:
    explicit TShortListScratch(const std::string& name)
    {
        Path_ = std::filesystem::temp_directory_path() / ("qor_shortlists_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(Path_);
        std::filesystem::create_directories(Path_);
    }
    ~TShortListScratch() { std::filesystem::remove_all(Path_); }
    TShortListScratch(const TShortListScratch&) = delete;
    TShortListScratch& operator=(const TShortListScratch&) = delete;
    std::string File(const std::string& name) const { return (Path_ / name).string(); }

private:
    std::filesystem::path Path_;
};

inline std::unique_ptr<TMURWinSurvey> OpenShortListSurvey(const std::string& file)
{
    RegisterAppSurveyClasses();
    auto survey = TMUBSurvey::Create<TMURWinSurvey>(file);
    survey->Open(file);
    survey->AfterOpen();
    return survey;
}

// A small demo survey (ten respondents a wave) written into a scratch folder of its own and
// opened, for the tests of a suite to share.
struct TShortListDemo {
    explicit TShortListDemo(const std::string& name) : Scratch(name)
    {
        const std::string file = Scratch.File("demo.wsv");
        WriteSurveyFile(file, DemoSurveyData(10, 10));
        Survey = OpenShortListSurvey(file);
    }
    TShortListScratch Scratch;
    std::unique_ptr<TMURWinSurvey> Survey; // closed before its folder goes
};

// The statements of the parameter's definition.
inline std::string DefText(const TMURPar& par)
{
    std::string text;
    par.WriteBody(text, 0);
    return text;
}

// The parameter read back from its definition text into a new one of its class, written
// again; messages of the reading fail the test.
inline std::string ReadBackText(const TMURPar& par)
{
    const std::string text = DefText(par);
    std::unique_ptr<TMURPar> copy = par.ParClass().CreatePar(par.Survey(), par.OwnerList);
    TQORMsgList msgs;
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text + "end;", &msgs);
    scanner->NextToken();
    copy->ReadBody(*scanner, par.Survey());
    EXPECT_EQ(msgs.Count(), 0) << text;
    return DefText(*copy);
}

// The keys of the elements of each sub-parameter: "sat sun | mon".
inline std::string ElemKeys(const TMURParMulti& par)
{
    std::string keys;
    for (int i = 0; i < par.SubPars().Count(); ++i) {
        if (i)
            keys += " | ";
        const TMURSubPar* sub = par.SubPars().GetSubPar(i);
        for (int e = 0; e < sub->Elems().Count(); ++e)
            keys += (e ? " " : "") + sub->Elems().GetElem(e)->GetKey();
    }
    return keys;
}

// The captions of a sub-parameter node's children in the Selected tree.
inline std::string NodeTexts(const QTreeWidgetItem* node)
{
    std::string texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts += (i ? " | " : "") + node->child(i)->text(0).toStdString();
    return texts;
}

class ShortListTest : public ::testing::Test {
protected:
    // The pane of class P over the parameter in the form (0 simple, 1 complex), shown the way
    // the parameter dialog shows it: the show step, the remembered layout, the object; then
    // one idle step, after which the pane is no longer being created.
    template <class P>
    P* MakePane(TMURPar& par, int form)
    {
        par.SetComplexMode(static_cast<std::uint8_t>(form));
        Host = std::make_unique<QWidget>();
        Host->resize(700, 460);
        auto* layout = new QVBoxLayout(Host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* pane = static_cast<P*>(P::PaneClass().Create(Host.get(), par));
        layout->addWidget(pane);
        Host->show();
        QApplication::setActiveWindow(Host.get());
        QApplication::processEvents();
        pane->EnsureShown();
        pane->RestoreLastLayout();
        pane->LoadFromObject();
        Idle();
        return pane;
    }
    // Closes the pane as OK does: the layout saved, the object written.
    template <class P>
    void ClosePane(P* pane)
    {
        pane->SaveLastLayout();
        pane->SaveToObject();
        Host.reset();
    }
    static void Idle() { TQORIdleHub::Get().RunIdle(); }
    // The captions of the list items, or of the selected ones.
    static std::vector<std::string> Captions(const QTreeWidget* list, bool selectedOnly)
    {
        std::vector<std::string> captions;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (!selectedOnly || list->topLevelItem(i)->isSelected())
                captions.push_back(list->topLevelItem(i)->text(0).toStdString());
        return captions;
    }

    // A new parameter of class T that outlives the panes made over it.
    template <class T>
    T& NewPar(TMUBSurvey* survey)
    {
        Pars.push_back(std::make_unique<T>(survey));
        return static_cast<T&>(*Pars.back());
    }

    TMURLastLayoutsGuard Layouts;
    ScopedLanguage English{"enu"};
    std::vector<std::unique_ptr<TMURPar>> Pars;
    std::unique_ptr<QWidget> Host;
};
