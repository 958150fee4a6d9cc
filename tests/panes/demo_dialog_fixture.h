#pragma once
// The object dialogs over the demo survey, with the library's own pane classes registered: a
// small demo survey is written once per test program and opened as a window survey per test.
#include "dialog_fixture.h"

#include "demo_survey/demo_survey.h"
#include "panes/win_survey.h"

#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

// The demo survey file of the test program, written on first use.
inline const std::string& DemoSurveyFile()
{
    static const std::string file = [] {
        const auto folder = std::filesystem::temp_directory_path() / ("qor_panes_demo_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "demo.wsv").string();
        WriteSurveyFile(path, DemoSurveyData(30, 30));
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("qor_panes_demo_" + std::to_string(::getpid())),
                                        ignored);
        });
        return path;
    }();
    return file;
}

// The language's number format for the duration of a test.
class ScopedFormat {
public:
    ScopedFormat(char decimalSeparator, char thousandSeparator) : Saved_(GetLangManager().FormatSettings())
    {
        TFormatSettings settings = Saved_;
        settings.DecimalSeparator = decimalSeparator;
        settings.ThousandSeparator = thousandSeparator;
        GetLangManager().SetFormatSettings(settings);
    }
    ~ScopedFormat() { GetLangManager().SetFormatSettings(Saved_); }
    ScopedFormat(const ScopedFormat&) = delete;
    ScopedFormat& operator=(const ScopedFormat&) = delete;

private:
    TFormatSettings Saved_;
};

class DemoDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        RegisterPaneClasses();
        RegisterAppSurveyClasses();
        Demo = TMUBSurvey::Create<TMURWinSurvey>(DemoSurveyFile());
        Demo->Open(DemoSurveyFile());
        Demo->AfterOpen();
    }
    void TearDown() override
    {
        Demo.reset();
        DialogTest::TearDown();
    }

    // The pane the parameter dialog shows, of class P.
    template <class P>
    static P& PaneOf(TMURParDialogForm& dialog)
    {
        auto* pane = dynamic_cast<P*>(dialog.Pane());
        if (!pane)
            throw std::logic_error("the dialog shows another pane");
        return *pane;
    }

    // Makes the dialog the active window, so that focus and mnemonics reach it.
    static void Activate(QWidget& dialog)
    {
        QApplication::setActiveWindow(&dialog);
        dialog.activateWindow();
        QApplication::processEvents();
    }

    std::unique_ptr<TMURWinSurvey> Demo;
};
