// The test generator on the demo survey (its reports and parameter files, written into a
// temporary folder holding Data/demo/) and the switches of the command-line test runs.
#include "rep_window_fixture.h"
#include "reports/demo_pass.h"

#include "datakit/stat_kinds.h"
#include "datakit/weights.h"
#include "framework/random.h"
#include "framework/services.h"
#include "framework/shell.h"
#include "parameters/prices.h"
#include "parameters/question_par.h"
#include "parameters/rw_object_files.h"
#include "parameters/stats_par.h"
#include "parameters/wizards.h"
#include "reports/rep_register.h"
#include "reports/wiz_media.h"
#include "shell/main_form.h"
#include "shell/report/rep_panes.h"
#include "shell/testgen/backward_check_dialog.h"
#include "shell/testgen/qa_menu.h"
#include "shell/testgen/test_run.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QProgressBar>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A parameter of 40 items that counts its random fillings; two of them in a table never fit
// (40 x 40 cells) although either side alone would.
class TBigTestPar : public TMURPar {
    QOR_PAR_OBJECT(TBigTestPar)
public:
    using TMURPar::TMURPar;
    static std::string GetFileKey() { return "testBig"; }
    std::string GetKindName() const override { return GetFileKey(); }
    // Two of these side by side make 40 x 40 = 1600 data cells. The count is fixed, so drawing the
    // contents again leaves the size as it was and no further draw can bring the table under the
    // limit.
    int GetCount() const override { return 40; }
    void FillRandom() override { ++Fillings; }
    // Static, because the parameters that get filled are made by the wizard and out of the test's
    // reach. Both parameters of a wizard add to the one counter, so a test sets it to 0 before the
    // run it measures.
    static inline int Fillings = 0;
};
QOR_PAR_OBJECT_IMPL(TBigTestPar, TMURPar)

class TBigTestWiz : public TMURWiz {
    QOR_WIZ_OBJECT(TBigTestWiz)
public:
    using TMURWiz::TMURWiz;
    // Adds two separate parameters of one class. Their positions matter: BuildAnalysis puts the
    // one at 0 in the columns and the one at 1 in the rows.
    void AfterConstruction() override
    {
        AddWizPar(std::make_unique<TBigTestPar>(Survey()));
        AddWizPar(std::make_unique<TBigTestPar>(Survey()));
    }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override
    {
        // The parameters come from the analysis's own list, not from the wizard's, and the table
        // becomes the first child, which is where the tests look for it with GetChild(0).
        auto table = std::make_unique<TMURRepElemTable>(&analysis, analysis.Survey());
        table->AddColParam(analysis.ParList().GetPar(0), false);
        table->AddRowParam(analysis.ParList().GetPar(1), false);
        analysis.AddChild(std::move(table));
    }
};
QOR_WIZ_OBJECT_IMPL(TBigTestWiz, TMURWiz, true, false)

std::vector<std::string> Texts(const QListWidget& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.item(i)->text().toStdString());
    return texts;
}

// An empty list also counts as all checked, so callers compare the list's texts as well.
bool AllChecked(const QListWidget& list)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->checkState() != Qt::Checked)
            return false;
    return true;
}

// Leaves only the items at the rows checked.
void CheckOnly(QListWidget& list, const std::vector<int>& rows)
{
    // Both states are written, because the dialog opens with its items checked and the unwanted
    // ones have to be switched off. A row number beyond the list matches no item and is ignored.
    for (int i = 0; i < list.count(); ++i)
        list.item(i)->setCheckState(std::count(rows.begin(), rows.end(), i) ? Qt::Checked : Qt::Unchecked);
}

// The files of the folder with the extension, by name.
std::vector<fs::path> FilesOf(const fs::path& folder, const std::string& ext)
{
    std::vector<fs::path> files;
    // A folder that was never made gives an empty list instead of the exception directory_iterator
    // would throw, so tests can expect "no files" without caring whether the generator created the
    // folder.
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ext)
                files.push_back(entry.path());
    // directory_iterator promises no order. The numbers in the parameter files' names are padded
    // with zeros, so sorting by name also puts them in the order of their numbering, on which the
    // count of definitions running across the files relies.
    std::sort(files.begin(), files.end());
    return files;
}

// The survey and its temporary folder are made once for the suite and shared by its tests, while
// the prompt, the seed and the output folders are renewed for each test. A test that changes the
// survey, such as one inserting a wizard into its list, must therefore undo that before it ends,
// and a test that writes below Root_ outside Reports and bwd_test leaves its files to the tests
// after it.
class TestGenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterTestParameters();
        RegisterReports();
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        Root_ = new fs::path(fs::temp_directory_path() / ("qor_testgen_" + std::to_string(::getpid())));
        fs::create_directories(*Root_ / "Data" / "demo");
        const std::string file = (*Root_ / "Data" / "demo" / "demo.wsv").string();
        WriteSurveyFile(file, DemoSurveyData(60, 40));
        TQORMsgList messages(100, 100);
        // The fixture owns the survey through a plain static pointer from here on;
        // TearDownTestSuite deletes it.
        Survey_ = OpenSurvey(file, messages).release();
        ASSERT_TRUE(Survey_->AfterOpen());
    }
    static void TearDownTestSuite()
    {
        // The survey goes before the folder that holds the file it was opened from.
        delete Survey_;
        Survey_ = nullptr;
        fs::remove_all(*Root_);
        delete Root_;
    }
    void SetUp() override
    {
        // Prompt is a member and dies with the test, so the prompt installed before it is kept and
        // put back in TearDown.
        Saved_ = SetUserPrompt(&Prompt);
        // The tests count the files they find, so the output of the previous test has to go first.
        // Data/demo stays, since the shared survey was opened from there.
        fs::remove_all(*Root_ / "Reports");
        fs::remove_all(*Root_ / "bwd_test");
        // A fixed seed makes the random contents the same in each run. A test that needs other
        // draws sets the variable again before it generates; TearDown removes it.
        setenv("QOR_TEST_SEED", "7", 1);
    }
    void TearDown() override
    {
        unsetenv("QOR_TEST_SEED");
        SetUserPrompt(Saved_);
    }

    // Makes a dialog with its default settings but sends the parameter files into the temporary
    // folder. Without that they would land beside the test program, which
    // ParameterFilesGoIntoTheProgramsFolder checks on a dialog of its own.
    std::unique_ptr<TMURBackwardCheckDialog_Form> Dialog()
    {
        auto dialog = CreateForm<TMURBackwardCheckDialog_Form>(nullptr, "demo/", *Survey_);
        dialog->ParFolder = (*Root_ / "bwd_test").string() + "/";
        return dialog;
    }
    // Follows from the survey's path: the part from the Data component on gives way to
    // Reports/Reference, followed by the folder "demo/" that the dialog was made with.
    static fs::path ReferenceFolder() { return *Root_ / "Reports" / "Reference" / "demo"; }

    ScopedLanguage English{"enu"};
    TQORScriptedPrompt Prompt;
    static inline fs::path* Root_ = nullptr;
    static inline TMURSurvey* Survey_ = nullptr;

private:
    IQORUserPrompt* Saved_ = nullptr;
};

// Works out the expected rows from the survey's wizard list: one row per wizard in list order, and
// one per parameter class in the order of first appearance. The order is part of the check,
// because other tests pick wizards and classes by row number.
TEST_F(TestGenTest, ListsEveryWizardAndEachParameterClassOnceAllChecked)
{
    auto dialog = Dialog();
    const TMURWizList& wizards = *Survey_->WizList();
    ASSERT_EQ(wizards.Count(), MUBWizardKindCount);
    std::vector<std::string> names, classes;
    for (int w = 0; w < wizards.Count(); ++w) {
        names.push_back(wizards.GetItem(w)->WizClass().Name);
        for (int p = 0; p < wizards.GetItem(w)->ParList().Count(); ++p) {
            const std::string cls = wizards.GetItem(w)->ParList().GetPar(p)->ClassType().Name;
            // A search in a vector instead of a set keeps the order of first appearance; a set
            // would sort the names.
            if (std::find(classes.begin(), classes.end(), cls) == classes.end())
                classes.push_back(cls);
        }
    }
    EXPECT_EQ(Texts(*dialog->RepToTest_ListView), names);
    EXPECT_EQ(Texts(*dialog->ParToTest_ListView), classes);
    EXPECT_TRUE(AllChecked(*dialog->RepToTest_ListView));
    EXPECT_TRUE(AllChecked(*dialog->ParToTest_ListView));
    // The defaults are relied on elsewhere: tests that leave these fields alone expect one report
    // per checked wizard and at most 10 definitions in a parameter file, and those that want only
    // parameter files switch CheckBox1 off and CheckBox2 on.
    EXPECT_EQ(dialog->RepCount_Edit->text(), "1");
    EXPECT_EQ(dialog->ParCount_Edit->text(), "100");
    EXPECT_EQ(dialog->MaxInFile_Edit->text(), "10");
    EXPECT_TRUE(dialog->CheckBox1->isChecked());
    EXPECT_FALSE(dialog->CheckBox2->isChecked());
    // The title is expected in Polish even though the fixture sets the language to English.
    EXPECT_EQ(dialog->windowTitle(), "Dialog wstecznej kompatybilności");
}

TEST_F(TestGenTest, TwoReportsOfOneWizardWithTheirTextsAndTitledAnalysesWithinTheCellLimit)
{
    auto dialog = Dialog();
    const int row = 0;
    CheckOnly(*dialog->RepToTest_ListView, {row});
    dialog->RepCount_Edit->setText("2");
    const std::string cls = dialog->RepToTest_ListView->item(row)->text().toStdString();
    // click() returns only after the slots connected to the button have run, so the files can be
    // looked for straight away.
    dialog->AcceptButton->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Prompt.Shown().size(), 0u);

    const std::vector<fs::path> reports = FilesOf(ReferenceFolder(), ".wrp");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(FilesOf(ReferenceFolder(), ".txt").size(), 2u);
    for (const fs::path& file : reports) {
        SCOPED_TRACE(file.string());
        // rfind with position 0 can match only at the start, so this asks whether the name begins
        // with the survey's name, a dash and the opening brace of a GUID.
        EXPECT_EQ(file.filename().string().rfind("demo-{", 0), 0u);
        EXPECT_TRUE(fs::exists(fs::path(file).replace_extension(".txt")));
        TMURRep report(Survey_);
        TQORMsgList messages(100, 100);
        report.LoadFromFile(file.string(), messages);
        ASSERT_GE(report.Root().ChildCount(), 1);
        for (int i = 0; i < report.Root().ChildCount(); ++i) {
            auto* analysis = dynamic_cast<TMURRepElemAnalysis*>(report.Root().GetChild(i));
            ASSERT_NE(analysis, nullptr);
            // The caption is the wizard's class name and the analysis's place in the report
            // counted from 1, so the first two end in " 1" and " 2".
            EXPECT_EQ(analysis->GetCaption(), cls + " " + std::to_string(i + 1));
            EXPECT_TRUE(MURTestAnalysisFits(*analysis));
            const auto* table = dynamic_cast<const TMURRepElemTable*>(analysis->GetChild(0));
            ASSERT_NE(table, nullptr);
            // A table without data cells would pass the upper limit below, so it is ruled out
            // first.
            EXPECT_GT(table->DataColCount() * table->DataRowCount(), 0);
            EXPECT_LE(table->DataColCount() * table->DataRowCount(), MURTestGenMaxCells);
        }
    }
    // Nothing else is left open.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<TMURRepWindow_Form*>(w), nullptr);
}

TEST_F(TestGenTest, AWizardThatNeverFitsIsGivenUpAfterItsDrawsAndTheOthersAreWritten)
{
    // The test wizard first, then two of the survey's own.
    TMURWizList& wizards = *Survey_->WizList();
    // Inserted before the dialog is made, so that it is in the dialog's list, at row 0, with the
    // survey's own wizards moved down by one.
    wizards.Insert(0, TBigTestWiz::MetaClass().Create(*Survey_));
    // A shared_ptr calls its deleter even when it holds null, so the wizard is taken out again
    // however the test ends, including the early return of a failed ASSERT. The survey is shared:
    // a wizard left in its list would shift the rows for the tests that follow. Being declared
    // before the dialog, it also runs after the dialog is gone.
    const std::shared_ptr<void> restore(nullptr, [&wizards](void*) { wizards.Delete(0); });
    auto dialog = Dialog();
    CheckOnly(*dialog->RepToTest_ListView, {0, 1, 2});
    ASSERT_EQ(dialog->CheckedWizards().front()->WizClass().Name, "TBigTestWiz");
    // One message is expected, naming the wizard that was given up. Remaining() being 0 afterwards
    // shows that it really came.
    Prompt.Answer(QORIdOK, "TBigTestWiz");
    TBigTestPar::Fillings = 0;
    dialog->GenerateReports();
    EXPECT_EQ(Prompt.Remaining(), 0u);
    // The wizard has two parameters and a draw fills both, hence twice the number of draws. A
    // higher count would mean drawing beyond the limit, a lower one giving up early.
    EXPECT_EQ(TBigTestPar::Fillings, 2 * MURTestGenMaxDraws);
    // One report from each of the two wizards that fit, as the report count is left at its default
    // of 1.
    EXPECT_EQ(FilesOf(ReferenceFolder(), ".wrp").size(), 2u);
    EXPECT_EQ(FilesOf(ReferenceFolder(), ".txt").size(), 2u);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<TMURRepWindow_Form*>(w), nullptr);
}

TEST_F(TestGenTest, ParameterFilesHoldTheirShareOfDefinitionsNamedByClassAndPass)
{
    // Three classes are checked, so a case makes 3 x Passes definitions. With 100 passes and 7 per
    // file that is 300 = 42 x 7 + 6: 43 files, the last holding 6. A limit of 0 or below means no
    // limit, so everything goes into one file, and no passes leave no file at all.
    const struct {
        const char* Passes;
        const char* PerFile;
        int Files;
        int InLast;
    } cases[] = {
        {"100", "10", 30, 10},
        {"100", "7", 43, 6},
        {"100", "0", 1, 300},
        {"5", "-1", 1, 15},
        {"0", "10", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Passes) + " passes, " + c.PerFile + " per file");
        // SetUp empties the folder only once per test, and the files of the previous case would be
        // counted with these.
        fs::remove_all(*Root_ / "bwd_test");
        auto dialog = Dialog();
        CheckOnly(*dialog->ParToTest_ListView, {0, 1, 2});
        std::vector<std::string> classes = Texts(*dialog->ParToTest_ListView);
        classes.resize(3);
        dialog->CheckBox1->setChecked(false);
        dialog->CheckBox2->setChecked(true);
        dialog->ParCount_Edit->setText(c.Passes);
        dialog->MaxInFile_Edit->setText(c.PerFile);
        dialog->AcceptActionExecute();

        const std::vector<fs::path> files = FilesOf(*Root_ / "bwd_test", ".wqt");
        ASSERT_EQ(static_cast<int>(files.size()), c.Files);
        // Runs on from one file to the next, since a pass over the classes may be split between
        // two files: with 7 per file, the third pass starts as the last definition of the first
        // file.
        int definition = 0;
        for (std::size_t f = 0; f < files.size(); ++f) {
            EXPECT_EQ(files[f].filename().string(), MURTestParFileName(static_cast<int>(f) + 1));
            TMURRWObjectFile read(Survey_, MURRWObjectFileKind_Parameters);
            read.LoadFromFile(files[f].string());
            if (f + 1 == files.size()) {
                EXPECT_EQ(read.Elems().Count(), c.InLast);
            }
            for (int e = 0; e < read.Elems().Count(); ++e, ++definition) {
                const TMURRWObject* object = read.Elems().Item(e)->Object();
                ASSERT_NE(object, nullptr) << read.Elems().Item(e)->RawText;
                // Definitions are written pass by pass, with the classes taking turns inside a
                // pass. Definition 7 has class 7 % 3 = 1, the second one, and pass 7 / 3 + 1 = 3,
                // so its name ends in " 3".
                EXPECT_EQ(object->GetName(), classes[definition % 3] + " " + std::to_string(definition / 3 + 1));
                EXPECT_EQ(object->ClassType().Name, classes[definition % 3]);
            }
        }
        // The bar advances by one for each definition, not for each pass or file: 100 passes of
        // three classes end at 300, and no passes leave it at 0.
        EXPECT_EQ(dialog->Progress_ProgressBar->value(), 3 * std::atoi(c.Passes));
    }
}

// Without another folder set, the parameter files go into "bwd_test" in the program's own
// folder, wherever the program was started from.
TEST_F(TestGenTest, ParameterFilesGoIntoTheProgramsFolder)
{
    const fs::path folder = fs::path(GetProgramPath()).parent_path() / "bwd_test";
    const fs::path first = folder / MURTestParFileName(1);
    // The test removes this file at its end, so it refuses to start when one is already there
    // rather than delete something it did not write.
    ASSERT_FALSE(fs::exists(first)) << "left by someone else: " << first;
    // Remembered before the dialog runs, so that at the end the folder is removed only if this
    // test brought it into being.
    const bool made = !fs::exists(folder);
    const fs::path started = fs::current_path();
    // The current folder is moved away from the program's, otherwise the two could be the same and
    // the test could not tell which of them the dialog used.
    fs::current_path(*Root_);
    // Made directly, because Dialog() would set ParFolder and hide the default that is tested
    // here.
    auto dialog = CreateForm<TMURBackwardCheckDialog_Form>(nullptr, "demo/", *Survey_);
    CheckOnly(*dialog->ParToTest_ListView, {0});
    dialog->CheckBox1->setChecked(false);
    dialog->CheckBox2->setChecked(true);
    dialog->ParCount_Edit->setText("1");
    dialog->AcceptActionExecute();
    fs::current_path(started);

    EXPECT_TRUE(fs::is_regular_file(first));
    EXPECT_FALSE(fs::exists(*Root_ / "bwd_test"));
    fs::remove(first);
    if (made)
        fs::remove(folder);
}

TEST_F(TestGenTest, ACountThatIsNoNumberStopsTheGeneration)
{
    auto dialog = Dialog();
    dialog->RepCount_Edit->setText("two");
    // The text is refused with an exception before anything is written: a count that cannot be
    // read is not taken as 0 or 1.
    EXPECT_THROW(dialog->GenerateReports(), EQORException);
    EXPECT_TRUE(FilesOf(ReferenceFolder(), ".wrp").empty());
}

TEST(TestGenFiles, ReportFilesGoBesideTheDataFolder)
{
    const std::string guid = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    const struct {
        const char* Survey;
        const char* Folder;
        const char* Expected;
    } cases[] = {
        {"/srv/q/Data/demo/demo.wsv", "demo/", "/srv/q/Reports/Reference/demo/demo-{G}.wrp"},
        {"Data/demo/demo.wsv", "demo/", "Reports/Reference/demo/demo-{G}.wrp"},
        // The last data folder counts, and only a whole component is one.
        {"/a/Data/b/Data/c/s.wsv", "", "/a/Data/b/Reports/Reference/s-{G}.wrp"},
        {"/a/MyData/c/s.wsv", "x/", "Reports/Reference/x/s-{G}.wrp"},
        {"/a/Database/c/s.wsv", "x/", "Reports/Reference/x/s-{G}.wrp"},
        // The name up to its first dot.
        {"/q/Data/survey.2024.wsv", "", "/q/Reports/Reference/survey-{G}.wrp"},
    };
    for (const auto& c : cases) {
        std::string expected = c.Expected;
        // {G} stands in the table for the GUID, which keeps the expected paths short; its three
        // characters are replaced here. Where the path has no component that is exactly "Data", as
        // in "/a/MyData/c/s.wsv", the result is relative and nothing of the survey's own path is
        // kept but the name.
        expected.replace(expected.find("{G}"), 3, guid);
        EXPECT_EQ(MURTestReportFileName(c.Survey, c.Folder, guid), expected) << c.Survey;
    }
    // The number is padded to five digits, so that sorting by name agrees with the numbering.
    EXPECT_EQ(MURTestParFileName(1), "par00001.wqt");
    EXPECT_EQ(MURTestParFileName(43), "par00043.wqt");
}

TEST(TestGenSeed, TheSeedComesFromTheEnvironmentAndIsPrinted)
{
    setenv("QOR_TEST_SEED", "12345", 1);
    ::testing::internal::CaptureStdout();
    // Printing the seed is what allows a run to be repeated: the number shown, put into
    // QOR_TEST_SEED, gives the same draws again. The output is captured from before this call, as
    // the line is written during it.
    MURSeedTestRandom();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetDefaultRandGen().GetSeed(), 12345);
    EXPECT_NE(printed.find("12345"), std::string::npos) << printed;
    unsetenv("QOR_TEST_SEED");
}

// The switch must be the second argument and its letter case does not matter. The cases set
// -testGenerate apart from the others: it counts only with exactly six arguments, so five or seven
// give None, while -testAAA to -testAAD are recognised with two, six or eight.
TEST(TestRunSwitches, TestModeFollowsTheSecondArgumentAndTheCount)
{
    using S = TMURTestSwitch;
    const struct {
        std::vector<std::string> Args;
        S Expected;
    } cases[] = {
        {{"out", "-testGenerate", "demo", "enu", "enu"}, S::None},
        {{"out", "-testGenerate", "demo", "enu", "enu", "demo"}, S::Generate},
        {{"out", "-TESTGENERATE", "demo", "enu", "enu", "demo"}, S::Generate},
        {{"out", "-testGenerate", "demo", "enu", "enu", "demo", "x"}, S::None},
        {{"out", "-TESTAAA"}, S::AAA},
        {{"out", "-testaab", "demo", "enu", "enu", "demo"}, S::AAB},
        {{"out", "-testAAC", "demo", "enu", "enu", "demo", "x", "y"}, S::AAC},
        {{"out", "-testAAD"}, S::AAD},
        {{"-testAAA", "out"}, S::None},
        {{"out", "-testAAE", "demo", "enu", "enu", "demo"}, S::None},
        {{"survey.wsv"}, S::None},
        {{}, S::None},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.Args)
            joined += a + " ";
        EXPECT_EQ(MURTestSwitchOf(c.Args), c.Expected) << joined;
    }
}

TEST(TestRunPrompt, AnswersWithoutSavingAndCountsErrors)
{
    TMURTestRunPrompt prompt;
    // Nobody is there to answer, so a box with only an OK button gets OK, and a question gets No,
    // with or without a Cancel button. For a question about saving, No lets the run go on and
    // leaves the files as they are.
    const struct {
        unsigned Flags;
        int Answer;
    } cases[] = {
        {QORMB_OK | QORMB_IconExclamation, QORIdOK},
        {QORMB_YesNoCancel | QORMB_IconQuestion, QORIdNo},
        {QORMB_YesNo | QORMB_IconQuestion, QORIdNo},
        {QORMB_OK | QORMB_IconInformation, QORIdOK},
    };
    ::testing::internal::CaptureStderr();
    for (const auto& c : cases)
        EXPECT_EQ(prompt.ShowMsgBox("Save changes?", "Confirm", c.Flags), c.Answer) << c.Flags;
    const std::string written = ::testing::internal::GetCapturedStderr();
    // The box is written to the error output as caption, colon, text, although ShowMsgBox takes
    // the text before the caption.
    EXPECT_NE(written.find("Confirm: Save changes?"), std::string::npos);
}

} // namespace

namespace {

// The QA menu is there for its two commands but never shown; without a survey and a report
// window they do nothing.
TEST_F(TestGenTest, TheQAMenuIsHiddenAndItsCommandsWaitForASurveyAndAReport)
{
    auto created = CreateForm<TMURAppForm>();
    TMURAppForm& form = *created;
    auto* menu = form.findChild<QMenu*>("QAMenu");
    ASSERT_NE(menu, nullptr);
    // The menu exists and can be found by its object name, but its action is invisible, so it does
    // not appear in the menu bar.
    EXPECT_FALSE(menu->menuAction()->isVisible());
    EXPECT_NE(menu->findChild<QAction*>("QAAutoGenMenu"), nullptr);
    EXPECT_NE(menu->findChild<QAction*>("QAReportExportMenu"), nullptr);
    // Without a survey the generator does not open.
    MURQAAutoGenMenuClick(form, form.Survey());
    // There is nothing to compare after these two calls: the form has neither a survey nor a
    // report window, and the test passes when both commands simply return.
    MURQAReportExportMenuClick(form);
}

} // namespace

namespace {

std::string FileText(const fs::path& file)
{
    // Read in binary mode, so comparisons are byte for byte, line ends included. A file that
    // cannot be opened gives an empty text, which is why a stored text is checked for being
    // non-empty before it is compared.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file below the folder, relative to it.
std::vector<std::string> TreeOf(const fs::path& folder)
{
    std::vector<std::string> files;
    // Folders are left out, so an empty one makes no difference to a comparison, but a stray file
    // anywhere below does. The sort is needed because the iterator's order is not defined.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// What the later test runs do with a generated report: read back, it exports the text written
// beside it, and so it does once every analysis is calculated again.
TEST_F(TestGenTest, GeneratedReportsReadBackAndRecalculateToTheTextsWrittenBesideThem)
{
    // Replaces the seed from SetUp and has to come before the generation, which draws its contents
    // from it.
    setenv("QOR_TEST_SEED", "2", 1);
    auto dialog = Dialog();
    dialog->AcceptActionExecute();
    EXPECT_EQ(Prompt.Shown().size(), 0u);

    const std::vector<fs::path> reports = FilesOf(ReferenceFolder(), ".wrp");
    // The dialog keeps its defaults, all wizards checked and one report each, so there are as many
    // reports as rows in the list.
    EXPECT_EQ(static_cast<int>(reports.size()), dialog->RepToTest_ListView->count());
    // Nothing but the reports and their texts.
    std::vector<std::string> expected;
    for (const fs::path& file : reports) {
        const std::string name = "Reports/Reference/demo/" + file.filename().string();
        expected.push_back(name);
        expected.push_back(fs::path(name).replace_extension(".txt").string());
    }
    expected.push_back("Data/demo/demo.wsv");
    std::sort(expected.begin(), expected.end());
    // Comparing the whole tree, and not just counting reports, also catches backups or temporary
    // files left behind. It is done before again.txt is written, which would otherwise show up
    // here.
    EXPECT_EQ(TreeOf(*Root_), expected);

    const fs::path again = *Root_ / "again.txt";
    for (const fs::path& file : reports) {
        SCOPED_TRACE(file.filename().string());
        const std::string stored = FileText(fs::path(file).replace_extension(".txt"));
        ASSERT_FALSE(stored.empty());
        auto report = std::make_unique<TMURRep>(Survey_);
        TQORMsgList messages(100, 100);
        report->LoadFromFile(file.string(), messages);
        EXPECT_EQ(messages.Count(), 0);
        // The window takes over the report, so from here on the report is reached through
        // window->Report(). MURCloseTestWindow ends the window's life at the bottom of the loop.
        auto* window = CreateChildForm<TMURRepWindow_Form>(nullptr, file.string(), std::move(report));
        QApplication::processEvents();
        MURExportReportText(window->Report(), again.string());
        // This first comparison shows that the stored results survive loading. It must come before
        // the recalculation below, which replaces them.
        EXPECT_EQ(FileText(again), stored) << "read back";

        // Random prices have more decimals than a report file keeps of a price (cents):
        // figures that cost a plan come out otherwise once calculated from the prices read.
        TMURRepElemRoot& root = window->Report().Root();
        bool priced = false;
        for (int i = 0; i < root.ChildCount(); ++i) {
            auto* analysis = dynamic_cast<TMURRepElemAnalysis*>(root.GetChild(i));
            ASSERT_NE(analysis, nullptr);
            for (int p = 0; p < analysis->ParList().Count(); ++p)
                priced = priced || dynamic_cast<TMURParPrices*>(analysis->ParList().GetPar(p));
            auto* pane = dynamic_cast<TMURRepPaneAnalysisGen_Frame*>(
                window->ShowElementPane(*analysis, window->Analysis_Panel, true));
            ASSERT_NE(pane, nullptr);
            pane->RecalculateAnalysis();
        }
        MURExportReportText(window->Report(), again.string());
        if (!priced) {
            EXPECT_EQ(FileText(again), stored) << "recalculated";
        }
        MURCloseTestWindow(*window);
        // The next report exports to the same name. The neighbour with the extension .~txt goes
        // too, and fs::remove does not mind if a file is not there.
        fs::remove(again);
        fs::remove(fs::path(again).replace_extension(".~txt"));
    }
}

} // namespace

namespace {

// An Esc during a calculation asks whether to cancel it. Yes stops the run: the report being
// built is not written with blank cells as reference material, and no later wizard follows; No
// lets the run go on.
TEST_F(TestGenTest, AnEscThatCancelsACalculationStopsTheRunWithoutWritingTheReport)
{
    // Two wizards are checked with one report each. Yes to the first calculation's question leaves
    // 0 reports, so the second wizard was not run either; No leaves both.
    const struct {
        int Answer;
        std::size_t Reports;
    } cases[] = {{QORIdYes, 0}, {QORIdNo, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer == QORIdYes ? "Yes" : "No");
        fs::remove_all(*Root_ / "Reports");
        auto dialog = Dialog();
        CheckOnly(*dialog->RepToTest_ListView, {0, 1});
        // An Esc pressed while the first table is computed.
        QWidget target;
        // The event is only queued here and is still waiting when the generator starts, so the
        // first calculation that looks for an Esc finds it. The widget just serves as a receiver
        // and is never shown; the queue owns the event.
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        Prompt.Answer(c.Answer, "Cancel current calculations?");
        // A cancelled run has to end in an exception and not in a normal return. The checks below
        // then apply to both ways out, including that no report window stays open.
        if (c.Answer == QORIdYes)
            EXPECT_THROW(dialog->GenerateReports(), EEscKeyPressed);
        else
            EXPECT_NO_THROW(dialog->GenerateReports());
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_EQ(FilesOf(ReferenceFolder(), ".wrp").size(), c.Reports);
        EXPECT_EQ(FilesOf(ReferenceFolder(), ".txt").size(), c.Reports);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_EQ(dynamic_cast<TMURRepWindow_Form*>(w), nullptr);
    }
}

} // namespace

namespace {

// A parameter file read back holds every definition without a message, and written again is
// the same text: its random contents survive a round through the file.
TEST_F(TestGenTest, ParameterFilesReadBackToTheSameText)
{
    auto dialog = Dialog();
    dialog->CheckBox1->setChecked(false);
    dialog->CheckBox2->setChecked(true);
    // Twenty passes over all parameter classes, so that a class is tried with many different
    // random contents and not just one.
    dialog->ParCount_Edit->setText("20");
    dialog->AcceptActionExecute();
    const std::vector<fs::path> files = FilesOf(*Root_ / "bwd_test", ".wqt");
    ASSERT_FALSE(files.empty());
    // Kept outside bwd_test, apart from the files being read.
    const fs::path again = *Root_ / "again.wqt";
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        TMURRWObjectFile read(Survey_, MURRWObjectFileKind_Parameters);
        read.LoadFromFile(file.string());
        // Messages are checked for the file as a whole and below for each definition, where the
        // raw text in the failure shows which one could not be read.
        EXPECT_EQ(read.LoadMessages().Count(), 0);
        for (int e = 0; e < read.Elems().Count(); ++e) {
            EXPECT_NE(read.Elems().Item(e)->Object(), nullptr) << read.Elems().Item(e)->RawText;
            EXPECT_EQ(read.Elems().Item(e)->Messages().Count(), 0) << read.Elems().Item(e)->RawText;
        }
        read.SaveToFile(again.string());
        EXPECT_EQ(FileText(again), FileText(file));
    }
}

} // namespace

namespace {

// A cross-tab of the demography, drawn from the shared generator like every random content:
// one or two questions in the rows, one in the columns, one in the layers, and the weighted
// counts and column percents as the statistics in the layers. The generator then draws the
// record-set choice, the weight and the item shown of each layer.
class TDemogTestWiz : public TMURWiz {
    QOR_WIZ_OBJECT(TDemogTestWiz)
public:
    using TMURWiz::TMURWiz;
    void AfterConstruction() override
    {
        // The order is fixed by BuildAnalysis, which casts by position: 0 the columns, 1 the rows,
        // 2 the layers and 3 the statistics. A parameter added in between would make those static
        // casts wrong.
        for (int i = 0; i < 3; ++i)
            AddWizPar(std::make_unique<TMURParDefQuestions>(Survey()));
        AddWizPar(MURWizNewStatsPar(Survey(), {&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()}));
    }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override
    {
        // The number and order of the draws below belong to the test's setup: with its seed, they
        // decide which record sets, weights and statistics come up later. Adding or moving a draw
        // may mean choosing another seed.
        TQORRandGen& gen = GetDefaultRandGen();
        TMURParList& pars = analysis.ParList();
        static const char* const ids[] = {"sex", "agegrp", "region", "educ"};
        const auto question = [&](int k) {
            return analysis.Survey()->Data()->FindQuestion(ids[k], false);
        };
        auto& cols = static_cast<TMURParDefQuestions&>(*pars.GetPar(0));
        auto& rows = static_cast<TMURParDefQuestions&>(*pars.GetPar(1));
        auto& layer = static_cast<TMURParDefQuestions&>(*pars.GetPar(2));
        cols.Questions = {question(gen.RandomInt(4))};
        const int first = gen.RandomInt(4);
        rows.Questions = {question(first)};
        // In half of the cases a second question joins the rows. The offset of 1 to 3, taken
        // modulo 4, can never lead back to the first question: from first = 3, a draw of 1 gives
        // (3 + 1 + 1) % 4 = 1.
        if (gen.RandomInt(2) == 0)
            rows.Questions.push_back(question((first + 1 + gen.RandomInt(3)) % 4));
        layer.Questions = {question(gen.RandomInt(4))};
        auto& stats = static_cast<TMURParStats&>(*pars.GetPar(3));
        stats.Stats.Clear();
        stats.AddStatsOfClasses({&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()});
        // The questions and statistics were written straight into the parameters, so these are
        // told of the change before PrepareAll and before the table is built on them.
        for (int i = 0; i < pars.Count(); ++i)
            pars.GetPar(i)->ContentChanged();
        pars.PrepareAll();
        auto table = std::make_unique<TMURRepElemTable>(&analysis, analysis.Survey());
        // The question comes before the statistics in the layers; the test reads them back as
        // layer parameters 0 and 1.
        table->AddLayerParam(&layer, false);
        table->AddLayerParam(&stats, false);
        table->AddColParam(&cols, false);
        table->AddRowParam(&rows, false);
        analysis.AddChild(std::move(table));
    }
};
QOR_WIZ_OBJECT_IMPL(TDemogTestWiz, TMURWiz, true, false)

// The lines of the demography questions' responses, by label.
std::map<std::string, TLine> DemographyLines(const TDemoColumns& d)
{
    // The keys are the labels the table shows, and since no two of the questions share a label,
    // one map serves rows, columns and layers alike. The age groups are worked out from the plain
    // age and not from agegrp, which makes them an independent check of the grouping. The bound of
    // 1e300 leaves the last group open at the top.
    std::map<std::string, TLine> lines = {
        {"male", d.Code("sex", 1)},        {"female", d.Code("sex", 2)},
        {"15-24", d.Range("age", 15, 24)}, {"25-34", d.Range("age", 25, 34)},
        {"35-44", d.Range("age", 35, 44)}, {"45-59", d.Range("age", 45, 59)},
        {"60+", d.Range("age", 60, 1e300)}};
    const char* regions[] = {"North", "South", "East", "West", "Centre"};
    // Codes count from 1 and the array from 0, so the names must stand in the order of their
    // codes: code 1 is North.
    for (int k = 1; k <= 5; ++k)
        lines[regions[k - 1]] = d.Code("region", k);
    const char* educ[] = {"primary", "vocational", "secondary", "higher"};
    for (int k = 1; k <= 4; ++k)
        lines[educ[k - 1]] = d.Code("educ", k);
    return lines;
}

// The respondents' columns carried to the records of a panel: each record takes the values of
// the respondent with its key, and the respondent's weight, the positive weights then scaled
// to average 1; without weighting every record counts 1.
TDemoColumns PanelColumns(const TDemoColumns& respondents, TMUBRecset& panel, bool weighted)
{
    TDynDoubleArr respKeys(respondents.N);
    respondents.Recset->ReadColumn("respid", respKeys);
    // Leads from a respondent's key to the row in the respondents' columns. A panel record whose
    // key is not in it makes at() throw, so a broken link stops the test instead of giving wrong
    // figures.
    std::map<double, std::size_t> byKey;
    for (std::size_t j = 0; j < respondents.N; ++j)
        byKey[respKeys[j]] = j;
    // The copy supplies the names of the columns; the record set, the length, the values and the
    // weights are then replaced by those of the panel.
    TDemoColumns d = respondents;
    d.Recset = &panel;
    d.N = static_cast<std::size_t>(panel.GetRecCount());
    TDynDoubleArr keys(d.N);
    panel.ReadColumn("respid", keys);
    // A column is filled from the respondents and not from the copy, whose values have just been
    // thrown away by the new array. A respondent with several records is repeated in each of them.
    for (auto& [name, column] : d.Cols) {
        column = TDynDoubleArr(d.N);
        for (std::size_t i = 0; i < d.N; ++i)
            column[i] = respondents.Cols.at(name)[byKey.at(keys[i])];
    }
    d.W = TDynDoubleArr(d.N);
    double total = 0;
    double positive = 0;
    for (std::size_t i = 0; i < d.N; ++i) {
        d.W[i] = weighted ? respondents.W[byKey.at(keys[i])] : 1.0;
        if (d.W[i] > 0) {
            total += d.W[i];
            ++positive;
        }
    }
    // Weights 0.5, 1.5, 4 and 0 have a total of 6 over 3 positive ones and become 0.25, 0.75, 2
    // and 0, which add up to 3. A record of weight 0 stays out of the average, and the test for
    // the total avoids a division by zero.
    if (weighted && total > 0)
        for (double& w : d.W)
            w = w * positive / total;
    return d;
}

// The generated reports, read back from their files, hold the figures of a direct weighted
// pass over the survey's columns for the weight, the layer items and the statistic that the
// generator drew for each analysis.
TEST_F(TestGenTest, GeneratedTablesHoldTheFiguresOfADirectPassOverTheColumns)
{
    TMURWizList& wizards = *Survey_->WizList();
    wizards.Insert(0, TDemogTestWiz::MetaClass().Create(*Survey_));
    const std::shared_ptr<void> restore(nullptr, [&wizards](void*) { wizards.Delete(0); });
    // The draws under this seed have to bring up the combinations listed at the end of the test.
    // After a change to the wizard's draws, another seed or more reports may be needed.
    setenv("QOR_TEST_SEED", "11", 1);
    auto dialog = Dialog();
    CheckOnly(*dialog->RepToTest_ListView, {0});
    dialog->RepCount_Edit->setText("6");
    dialog->GenerateReports();
    EXPECT_EQ(Prompt.Shown().size(), 0u);

    // The respondents' columns, with their weights or without any.
    TDemoColumns weighted(*Survey_);
    // Weights of 1 turn the weighted pass into a plain count, so the same checking code serves
    // both kinds of analysis.
    TDemoColumns unweighted = weighted;
    std::fill(unweighted.W.begin(), unweighted.W.end(), 1.0);
    const std::vector<fs::path> reports = FilesOf(ReferenceFolder(), ".wrp");
    ASSERT_EQ(reports.size(), 6u);
    int checked = 0;
    int analyses = 0;
    std::set<std::string> seen;
    for (const fs::path& file : reports) {
        TMURRep report(Survey_);
        TQORMsgList messages(100, 100);
        report.LoadFromFile(file.string(), messages);
        EXPECT_EQ(messages.Count(), 0);
        for (int a = 0; a < report.Root().ChildCount(); ++a) {
            auto* analysis = dynamic_cast<TMURRepElemAnalysis*>(report.Root().GetChild(a));
            ASSERT_NE(analysis, nullptr);
            auto* t = dynamic_cast<TMURRepElemTable*>(analysis->GetChild(0));
            ASSERT_NE(t, nullptr);
            const TMURParList& list = analysis->ParList();
            // Left empty when there is no record set, so that the trace can be composed first; the
            // ASSERT below then stops the test before the pointer is used.
            const std::string recset = list.DataBasedOn ? list.DataBasedOn->ID : std::string();
            // An analysis is unweighted in two ways: it has no weight at all, or it has the one
            // whose ID is "off".
            const bool weight = list.Weight && list.Weight->GetID() != "off";
            TMURPar& layer = *t->LayerParams().GetPar(0);
            TMURPar& stats = *t->LayerParams().GetPar(1);
            // "Question: response"
            std::string layerItem = layer.GetItemLabelAt(t->Selections().GetSelected(layer));
            // Keeps what follows the last ": ", so "Region: North" becomes "North", the key used
            // in the map of lines. A label without that separator is kept whole.
            layerItem = layerItem.substr(
                layerItem.rfind(": ") == std::string::npos ? 0 : layerItem.rfind(": ") + 2);
            const std::string stat = stats.GetItemLabelAt(t->Selections().GetSelected(stats));
            SCOPED_TRACE(file.filename().string() + " " + analysis->GetCaption() + ": " + recset +
                         (weight ? ", weighted" : "") + ", layer " + layerItem + ", " + stat);
            // Gives keys such as "tvpanel weighted CntW", which are compared with the list at the
            // end to prove that the draws covered those combinations.
            seen.insert(recset + (weight ? " weighted" : "") + " " + stat);
            ++analyses;
            ASSERT_NE(list.DataBasedOn, nullptr);
            // The panel's columns are always derived from the weighted respondents, because
            // PanelColumns itself sets the weights to 1 when none is wanted.
            const TDemoColumns d = recset == "resp"
                                       ? weight ? weighted : unweighted
                                       : PanelColumns(weighted, *list.DataBasedOn->Recset, weight);
            const std::map<std::string, TLine> lines = DemographyLines(d);
            // Stops with a readable failure where at() on the next line would throw for an unknown
            // label.
            ASSERT_TRUE(lines.count(layerItem));
            const TLine layerLine = lines.at(layerItem);
            // Only respondents or records inside the drawn layer item are counted, through the
            // layer line's In. Rows and columns both get the full map, so the expected table can
            // answer for whichever questions were drawn.
            TExpectedTable e{d, layerLine.In, lines, lines, {}};
            e.ExcludeMissing = static_cast<TMURParStats&>(stats).ExcludeSysMis;
            // The margins: the row of the whole column (its unweighted base under percents) and
            // the column of the whole layer.
            e.Rows["Total"] = {};
            e.Rows["N ="] = {};
            e.Cols[""] = {};
            const bool count = stat == "CntW";
            // Decides what a row shows: "N =" the base of its column, any other row the drawn
            // statistic. With "Col %" drawn, the "Total" row is therefore expected in column
            // percents too.
            e.Show = [count](const std::string& row, const std::string&) {
                return row == "N =" ? TShow::ColN : count ? TShow::CntW : TShow::PctCol;
            };
            checked += e.Check(*t);
        }
    }
    // Both weights and both statistics came up, on the respondents and on the panel.
    for (const char* drawn : {"resp CntW", "resp Col %", "resp weighted CntW",
                              "resp weighted Col %", "tvpanel CntW", "tvpanel weighted CntW"})
        EXPECT_TRUE(seen.count(drawn)) << drawn;
    // Guards against a comparison that passes because hardly any cells were matched by their
    // labels: on average more than 10 cells per analysis must have been checked.
    EXPECT_GT(checked, 10 * analyses);
}

} // namespace
