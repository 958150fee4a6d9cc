/*
 * Checks how file types are associated with a program through desktop entries and MIME packages,
 * and which targets may be handed to the desktop for opening. The fixture points HOME and the XDG
 * data variables into a temporary folder, and the tests look at the files written there or read
 * the command back with GetFileTypeCommand. Questions to the user go to a scripted prompt whose
 * answers must be queued before the call that asks. Opening goes to a replacement opener that only
 * records its arguments, so no program is started.
 */
#include "framework/shell.h"

#include "framework/prompt.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p)
{
    std::ifstream in(p);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteText(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the caller goes on.
    std::ofstream(p) << text;
}

// A temporary home with its own data folders; the user's real desktop data is never touched.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char tmpl[] = "/tmp/qor-shell-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        Root_ = tmpl;
        // The old values must be recorded before the setenv calls below, or TearDown would restore
        // the temporary paths.
        Save("HOME");
        Save("XDG_DATA_HOME");
        Save("XDG_DATA_DIRS");
        setenv("HOME", Root_.c_str(), 1);
        setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        setenv("XDG_DATA_DIRS", SystemData().c_str(), 1);
    }
    void TearDown() override
    {
        // Restores what Save recorded. If no folder could be made, SetUp returned before the first
        // Save and the list is empty.
        for (auto& [name, value] : Saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(Root_);
    }

    fs::path DataHome() const { return Root_ / "data"; }
    fs::path SystemData() const { return Root_ / "system"; }
    fs::path Entry() const { return DataHome() / "applications" / "qor-wsv.desktop"; }
    fs::path Package() const { return DataHome() / "mime" / "packages" / "qor-wsv.xml"; }

    fs::path Root_;

private:
    // Keeps an unset variable apart from an empty one, and copies the text because the getenv
    // pointer may not survive the next setenv.
    void Save(const char* name)
    {
        const char* v = std::getenv(name);
        Saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved_;
};

TEST_F(ShellTest, RegistrationWritesAQuotedDesktopEntryAndAMimePackage)
{
    // Two layers of escaping apply. Quoting for Exec puts a backslash before a quote, dollar,
    // backtick or backslash, and the string value then doubles each backslash: one in the path
    // becomes two, then four. A percent sign is doubled because a single one starts a field code
    // such as %f.
    const struct {
        std::string Program;
        std::string Exec;
    } cases[] = {
        {"/opt/qor/qor-analyzer", "Exec=\"/opt/qor/qor-analyzer\" %f"},
        {"/home/u/My Apps/qor-analyzer", "Exec=\"/home/u/My Apps/qor-analyzer\" %f"},
        // The quoting backslashes are themselves escaped as in every string value.
        {"/x/a\"b$c`d/prog", "Exec=\"/x/a\\\\\"b\\\\$c\\\\`d/prog\" %f"},
        {"/x/50%/back\\slash", "Exec=\"/x/50%%/back\\\\\\\\slash\" %f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Program);
        ASSERT_TRUE(RegisterFileType(".wsv", "QOR.wsv", "", c.Program, ""));
        const std::string entry = ReadText(Entry());
        // The line breaks on both sides make the search match the whole line, so extra text before
        // or after the command is caught.
        EXPECT_NE(entry.find("\n" + c.Exec + "\n"), std::string::npos) << entry;
        EXPECT_NE(entry.find("MimeType=application/x-qor-wsv;\n"), std::string::npos);
        EXPECT_EQ(entry.find("Icon="), std::string::npos);
        const std::string package = ReadText(Package());
        EXPECT_NE(package.find("<mime-type type=\"application/x-qor-wsv\">"), std::string::npos);
        EXPECT_NE(package.find("<glob pattern=\"*.wsv\"/>"), std::string::npos);
        // Skips the five characters of "Exec=". The command comes back as it stands in the file,
        // with its escapes still in place.
        EXPECT_EQ(GetFileTypeCommand(".wsv"), c.Exec.substr(5));
        EXPECT_EQ(GetFileTypeCommand(".WSV"), c.Exec.substr(5));
    }
}

TEST_F(ShellTest, BadArgumentsWriteNothing)
{
    const struct {
        const char* Ext;
        const char* ProgId;
        const char* Program;
    } cases[] = {
        {"wsv", "QOR.wsv", "/opt/prog"},          // no dot
        {".w/../x", "QOR.wsv", "/opt/prog"},      // path characters
        {".wsv", "QOR/../x", "/opt/prog"},        // identifier with a path
        {".wsv", "QOR.wsv", "prog"},              // relative program
        {".wsv", "QOR.wsv", "/opt/a\nExec=evil"}, // a line break would add a key
        {".wsv", "QOR.wsv", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ext + std::string(" ") + c.ProgId + " " + c.Program);
        EXPECT_FALSE(RegisterFileType(c.Ext, c.ProgId, "", c.Program, ""));
    }
    // Not even the data folder may appear, so the arguments have to be checked before any folder
    // is created.
    EXPECT_FALSE(fs::exists(DataHome()));
}

TEST_F(ShellTest, StartUpOffersTheAssociationAndWritesOnlyOnYes)
{
    ScopedLanguage language("enu");
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);

    prompt.Answer(QORIdNo, ".wsv");
    std::vector<std::string> declined;
    EXPECT_EQ(OfferFileTypeRegistration({".wsv"}, "/opt/qor/qor-analyzer", "", {}, &declined), 0);
    EXPECT_EQ(declined, std::vector<std::string>{".wsv"});
    EXPECT_FALSE(fs::exists(Entry()));
    EXPECT_FALSE(fs::exists(Package()));

    prompt.Answer(QORIdYes, ".wsv");
    // Emptied so that the check after the second offer sees only what that call adds.
    declined.clear();
    EXPECT_EQ(OfferFileTypeRegistration({".wsv"}, "/opt/qor/qor-analyzer", "", {}, &declined), 1);
    EXPECT_TRUE(declined.empty());
    EXPECT_EQ(GetFileTypeCommand(".wsv"), "\"/opt/qor/qor-analyzer\" %f");

    // Registered now: the next start asks nothing (the prompt would fail on a question).
    EXPECT_EQ(OfferFileTypeRegistration({".wsv"}, "/opt/qor/qor-analyzer"), 0);
    EXPECT_EQ(OfferFileTypeRegistration({}, "/opt/qor/qor-analyzer"), 0);
    // Both queued answers were used, one for each of the first two offers.
    EXPECT_EQ(prompt.Remaining(), 0u);
}

TEST_F(ShellTest, AnotherProgramsAssociationStaysInPlace)
{
    // The lookup goes in steps: globs2 ties *.wsv to application/x-other, the desktop entry that
    // lists this type in MimeType is found, and its Exec line gives the command.
    WriteText(SystemData() / "mime" / "globs2", "# comment\n50:application/x-other:*.wsv\n");
    WriteText(SystemData() / "applications" / "other.desktop",
              "[Desktop Entry]\nType=Application\nName=Other\nExec=other-viewer %f\n"
              "MimeType=text/plain;application/x-other;\n");
    EXPECT_EQ(GetFileTypeCommand(".wsv"), "other-viewer %f");

    TQORScriptedPrompt prompt; // no answers: any question fails
    TQORScopedPrompt installed(prompt);
    EXPECT_EQ(OfferFileTypeRegistration({".wsv"}, "/opt/qor/qor-analyzer"), 0);
    // The user's own data folder stays absent: an association found in the system folder is enough
    // to hold back both the question and the registration.
    EXPECT_FALSE(fs::exists(DataHome()));
}

TEST_F(ShellTest, UnregisterRemovesOnlyAnEntryThatRunsTheProgram)
{
    ASSERT_TRUE(RegisterFileType(".wsv", "QOR.wsv", "", "/opt/qor/qor-analyzer", ""));
    // The entry runs a different program than the one named here, so it has to stay.
    UnregisterFileType(".wsv", "/opt/other/program");
    EXPECT_TRUE(fs::exists(Entry()));
    UnregisterFileType(".wsv", "/opt/qor/qor-analyzer");
    EXPECT_FALSE(fs::exists(Entry()));
    EXPECT_FALSE(fs::exists(Package()));
    EXPECT_EQ(GetFileTypeCommand(".wsv"), "");
}

TEST_F(ShellTest, ShellOpenHandsOnlyWebMailAndAgreedDocumentsToTheDesktop)
{
    ScopedLanguage language("enu");
    const fs::path doc = Root_ / "report.txt";
    WriteText(doc, "text");
    const fs::path script = Root_ / "run.sh";
    WriteText(script, "#!/bin/sh\n");
    chmod(script.c_str(), 0755);
    const fs::path entry = Root_ / "launcher.desktop";
    WriteText(entry, "[Desktop Entry]\n");

    std::vector<std::pair<std::string, bool>> opened;
    // The opener refers to the local list, so the saved one must be put back before this test
    // ends. Its flag tells a local file from a web or mail address.
    TQORShellOpener saved = SetShellOpener([&](const std::string& t, bool local) {
        opened.emplace_back(t, local);
        return true;
    });
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);

    // Zero is free to mean that no question is expected, because the loop queues an answer only
    // for a nonzero value. The last two rows use the same document, so the answer alone decides
    // whether it opens.
    const struct {
        std::string Target;
        int Answer; // 0: no question expected
        bool Opened;
    } cases[] = {
        {"http://www.example.com", 0, true},
        {"HTTPS://www.example.com/a?b=c", 0, true},
        {"mailto:support@example.com", 0, true},
        {"ftp://example.com/file", 0, false},
        {"javascript:alert(1)", 0, false},
        {"file:///etc/passwd", 0, false},
        {"report.txt", 0, false},          // relative
        {Root_.string(), 0, false},        // a folder
        {script.string(), 0, false},       // executable
        {entry.string(), 0, false},        // desktop entry
        {(Root_ / "missing.txt").string(), 0, false},
        {"http://example.com/\nx", 0, false},
        {doc.string(), QORIdNo, false},
        {doc.string(), QORIdYes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Target);
        opened.clear();
        if (c.Answer)
            prompt.Answer(c.Answer, "report.txt");
        EXPECT_EQ(ShellOpen(c.Target), c.Opened);
        EXPECT_EQ(opened.size(), c.Opened ? 1u : 0u);
        if (c.Opened) {
            // Only a target that starts with a slash is expected to be marked as local.
            EXPECT_EQ(opened[0], std::make_pair(c.Target, c.Target[0] == '/'));
        }
        // A queued answer left over would mean that the expected question was never asked.
        EXPECT_EQ(prompt.Remaining(), 0u);
    }
    SetShellOpener(saved);
}

} // namespace
