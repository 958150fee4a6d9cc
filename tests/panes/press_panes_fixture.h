#pragma once
// The demo survey opened once for the tests of the grid panes, with empty global price lists,
// an analysis over it (a press titles parameter and the edited grid parameter), and a host
// window for the pane. A second, small survey has a title published on no particular weekday.
#include "pane_fixture.h"

#include "demo_survey/demo_survey.h"
#include "framework/gui/grid.h"
#include "framework/prompt.h"
#include "panes/win_survey.h"
#include "parameters/global_defs.h"
#include "parameters/par_list.h"
#include "parameters/press_fixture.h"
#include "parameters/press_pars.h"
#include "parameters/prices.h"
#include "surveywriter/survey_file_writer.h"

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <unistd.h>

class PressPaneTest : public PaneTest {
protected:
    static void SetUpTestSuite()
    {
        namespace fs = std::filesystem;
        Folder() = fs::temp_directory_path() / ("qor_grid_panes_" + std::to_string(::getpid()));
        fs::create_directories(Folder());
        RegisterAppSurveyClasses();
        SavedPricesClass() = SetGlobalDefClass(TMURGlobalDefKind::Prices, &TMURPrices::MetaClass());
        Demo() = OpenFile("demo.wsv", DemoSurveyData(30, 30));
        Plain() = OpenFile("press.wsv", PressSurveyData());
    }
    static void TearDownTestSuite()
    {
        Demo().reset();
        Plain().reset();
        SetGlobalDefClass(TMURGlobalDefKind::Prices, SavedPricesClass());
        std::filesystem::remove_all(Folder());
    }
    static std::unique_ptr<TMURWinSurvey> OpenFile(const std::string& name, const TSurveyFileData& data)
    {
        const std::string file = (Folder() / name).string();
        WriteSurveyFile(file, data);
        std::unique_ptr<TMURWinSurvey> survey = TMUBSurvey::Create<TMURWinSurvey>(file);
        survey->Open(file);
        survey->AfterOpen();
        return survey;
    }
    static const TMURRWObjectClass*& SavedPricesClass()
    {
        static const TMURRWObjectClass* cls = nullptr;
        return cls;
    }
    static std::filesystem::path& Folder()
    {
        static std::filesystem::path folder;
        return folder;
    }
    static std::unique_ptr<TMURWinSurvey>& Demo()
    {
        static std::unique_ptr<TMURWinSurvey> survey;
        return survey;
    }
    // Titles a (no weekday set), b (Mon, Wed, Fri) and c (Mon:Sat).
    static std::unique_ptr<TMURWinSurvey>& Plain()
    {
        static std::unique_ptr<TMURWinSurvey> survey;
        return survey;
    }
    static TMUZPressTitle* PlainTitle(const std::string& id)
    {
        return dynamic_cast<TMUZPressTitle*>(
            GetSurveyPress(Plain().get())->PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
    }
    // gaz Daily Gazette (Mon:Sat), kur Southern Courier (Mon:Fri), spt Sport Today
    // (Mon, Wed, Fri), tyg Opinion Weekly (Mon), dom Home and Garden, tvt TV Week.
    static TMUZPressTitle* Title(const std::string& id)
    {
        return dynamic_cast<TMUZPressTitle*>(
            GetSurveyPress(Demo().get())->PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
    }

    void SetUp() override
    {
        ASSERT_NE(GetSurveyPress(Demo().get()), nullptr);
        ASSERT_NE(GetSurveyPress(Plain().get()), nullptr);
        List = std::make_unique<TMURParList>(Demo().get(), true);
        Titles = static_cast<TMURParPressTitles*>(
            List->AddPar(std::make_unique<TMURParPressTitles>(Demo().get())));
    }

    // A sub-parameter of the titles parameter holding the titles, on the days (none: every
    // publication day), grouped when asked.
    TMURSubParPressTitles& AddTitles(std::initializer_list<const char*> ids, TQORDaySet days, bool grouped = false,
                                     const std::string& name = "")
    {
        auto sub = std::make_unique<TMURSubParPressTitles>(Demo().get(), Titles);
        for (const char* id : ids)
            sub->Elems().AddNew(std::make_unique<TMURSubElemPressTitle>(Title(id)));
        sub->Days = days;
        sub->Grouped = grouped;
        if (!name.empty())
            sub->SetName(name);
        return static_cast<TMURSubParPressTitles&>(*Titles->SubPars().AddNew(std::move(sub)));
    }

    // The texts of the grid's cells of a column.
    static std::vector<std::string> ColumnTexts(const QAbstractItemModel& model, int col)
    {
        std::vector<std::string> texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts.push_back(model.index(r, col).data().toString().toStdString());
        return texts;
    }

    // Types the keys where the user's typing goes: into the open editor, else to the grid.
    static void Type(TQORGrid* grid, const QString& keys)
    {
        for (const QChar k : keys) {
            QWidget* target = grid->CellEditor() ? grid->CellEditor() : static_cast<QWidget*>(grid);
            QTest::keyClick(target, k.toLatin1());
        }
    }
    // A key to the open editor, else to the grid; an editor commits once events are processed.
    static void Press(TQORGrid* grid, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = grid->CellEditor() ? grid->CellEditor() : static_cast<QWidget*>(grid);
        QTest::keyClick(target, key, mods);
        QApplication::processEvents();
    }


    static constexpr TQORDaySet Mon = 1, Tue = 2, Wed = 4, Thu = 8, Fri = 16, Sat = 32, Sun = 64;

    std::unique_ptr<TMURParList> List;
    TMURParPressTitles* Titles = nullptr;
};
