#pragma once
// The demo survey written once per test suite into a folder of the suite's own and opened as
// the application opens it, for the tests of the media and indicator panes.
#include "demo_survey/demo_survey.h"
#include "datakit/media/press.h"
#include "datakit/question_tree.h"
#include "panes/win_survey.h"
#include "support/lang_fixture.h"
#include "surveywriter/survey_file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

template <class Suite>
class TDemoPaneSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Folder() = std::filesystem::temp_directory_path() /
                   ("qor_media_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_suite()->name());
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        WriteSurveyFile(File(), DemoSurveyData(30, 30));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(Folder()); }

    static std::filesystem::path& Folder()
    {
        static std::filesystem::path folder;
        return folder;
    }
    static std::string File() { return (Folder() / "demo.wsv").string(); }

    // The demo survey opened anew.
    static std::unique_ptr<TMURWinSurvey> OpenDemo()
    {
        RegisterAppSurveyClasses();
        auto survey = TMUBSurvey::Create<TMURWinSurvey>(File());
        survey->Open(File());
        survey->AfterOpen();
        return survey;
    }

    // The first object below the module (depth first) with the identifier.
    static TMUZSimpleDataObject* FindByID(const TMUZDataObject& module, const std::string& id)
    {
        const TMUZDataObjectList* children = module.Children();
        for (int i = 0; children && i < children->Count(); ++i) {
            TMUZSimpleDataObject* child = children->Item(i);
            if (child->ID == id)
                return child;
            if (auto* inner = dynamic_cast<const TMUZDataObject*>(child))
                if (TMUZSimpleDataObject* found = FindByID(*inner, id))
                    return found;
        }
        return nullptr;
    }

    ScopedLanguage English{"enu"};
};
