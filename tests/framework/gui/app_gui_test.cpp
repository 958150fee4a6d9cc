/*
 * Starts a small GUI application through the framework's entry points and checks its exit code,
 * the calls it made and the questions it asked. The application writes its calls to a log shared
 * by the code here, which the fixture empties before a test runs. Questions go to a scripted
 * prompt, so an answer has to be queued before the step that asks. The last test needs no
 * application: it switches Qt's default locale and checks the settings derived from it.
 */
#include "framework/gui/app_gui.h"

#include "framework/prompt.h"
#include "support/lang_fixture.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

class TTestGUIApp : public TQORAppGUI {
public:
    static inline bool FailInCreateForms = false;

    std::string GetInfo(TQORAppInfoKind) const override { return {}; }
    void CreateForms() override
    {
        // Logged before the throw, so a start that fails still leaves its trace.
        Log().push_back("CreateForms");
        // Holds the text in both languages; under the fixture's "enu" it reads "No form Main",
        // which the failure test expects.
        if (FailInCreateForms)
            throw EQORException("<PLK>Brak formy %s<ENU>No form %s", {"Main"});
        auto form = std::make_unique<QWidget>();
        form->setObjectName("MainForm");
        AddForm(std::move(form));
    }
    TDynStringArr GetFileExtensions() const override
    {
        Log().push_back("GetFileExtensions");
        return {".tst"};
    }
};

// Keeps the desktop data of the test in a temporary folder.
class TTempDataHome {
public:
    TTempDataHome()
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char* v = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to an empty string, so that
            // the destructor can unset it again.
            Saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // literal.
        char tmpl[] = "/tmp/qor-appgui-XXXXXX";
        Root_ = mkdtemp(tmpl);
        // Neither folder is created here; that "data" exists later would show that something was
        // written.
        setenv("XDG_DATA_HOME", (Root_ / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (Root_ / "system").c_str(), 1);
    }
    ~TTempDataHome()
    {
        for (const auto& [name, value] : Saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(Root_);
    }
    fs::path Root_;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved_;
};

class AppGUITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log().clear();
        TTestGUIApp::FailInCreateForms = false;
    }
    void TearDown() override { FreeApp(); }
    // Members outlive TearDown, so FreeApp still finds the prompt installed and the temporary
    // folder in place.
    ScopedLanguage Language_{"enu"};
    TTempDataHome Data_;
    TQORScriptedPrompt Prompt_;
    TQORScopedPrompt Installed_{Prompt_};
};

TEST_F(AppGUITest, StartsFormsThenOffersTheAssociationsThenRunsUntilTheMainFormCloses)
{
    Prompt_.Answer(QORIdNo, ".tst");
    // Queued before the application starts, this fires once the event loop runs, when the main
    // form is already there; closing the form lets RunApplication return.
    QTimer::singleShot(0, [] {
        auto* app = dynamic_cast<TQORAppGUI*>(GetApp());
        ASSERT_NE(app, nullptr);
        ASSERT_NE(app->MainForm(), nullptr);
        EXPECT_TRUE(app->MainForm()->isVisible());
        app->MainForm()->close();
    });
    EXPECT_EQ(RunApplication(AppClassOf<TTestGUIApp>()), QORExit_OK);
    EXPECT_EQ(Log(), (std::vector<std::string>{"CreateForms", "GetFileExtensions"}));
    EXPECT_EQ(Prompt_.Remaining(), 0u);
    EXPECT_FALSE(fs::exists(Data_.Root_ / "data")) << "declined: nothing written";
}

TEST_F(AppGUITest, AStartUpFailureIsShownAndEndsWithAFailureCode)
{
    TTestGUIApp::FailInCreateForms = true;
    Prompt_.Answer(QORIdOK, "No form Main");
    EXPECT_EQ(RunApplication(AppClassOf<TTestGUIApp>()), QORExit_Failure);
    ASSERT_EQ(Prompt_.Shown().size(), 1u);
    EXPECT_EQ(Prompt_.Shown()[0].Caption, "Error");
}

// An object whose event handling fails.
class TFailingObject : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler failed");
        return QObject::event(e);
    }
};

TEST_F(AppGUITest, AnExceptionInTheEventLoopIsShownNotFatal)
{
    TFailingObject object;
    Prompt_.Answer(QORIdOK, "handler failed");
    // The queue takes ownership of the event, so it must come from new. The next line delivers it
    // at once, without a running loop.
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&object, QEvent::User);
    EXPECT_EQ(Prompt_.Remaining(), 0u);
}

TEST(QtLocale, FormatSettingsAndLanguageFollowTheLocale)
{
    const struct {
        QLocale Locale;
        char Decimal;
        char List;
        const char* Language;
        const char* January;
        const char* Sunday;
    } cases[] = {
        {QLocale::c(), '.', ',', "ENU", "January", "Sunday"},
        {QLocale(QLocale::Polish, QLocale::Poland), ',', ';', "PLK", "stycznia", "niedziela"},
        {QLocale(QLocale::German, QLocale::Germany), ',', ';', "ENU", "Januar", "Sonntag"},
    };
    // A default-constructed QLocale copies the current default, which is process-wide and must be
    // put back for later tests.
    const QLocale saved;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Locale.name().toStdString());
        QLocale::setDefault(c.Locale);
        const TFormatSettings fs = QtLocaleFormatSettings();
        EXPECT_EQ(fs.DecimalSeparator, c.Decimal);
        EXPECT_NE(fs.ThousandSeparator, fs.DecimalSeparator);
        EXPECT_EQ(fs.ListSeparator, c.List);
        EXPECT_EQ(QtSystemLanguage(), c.Language);
        EXPECT_EQ(fs.LongMonthNames[0], c.January);
        // Index 0 is Sunday here, while Qt numbers the days from Monday as 1 to Sunday as 7.
        EXPECT_EQ(fs.LongDayNames[0], c.Sunday);
    }
    QLocale::setDefault(saved);
}

} // namespace
