// The window survey: the pane registry of the demo survey, the survey picture read from the
// picture block of the file and nothing beyond it, and the remembered layouts across a closed
// and reopened survey.
#include "dialog_fixture.h"

#include "demo_survey/demo_survey.h"
#include "framework/prompt.h"
#include "panes/view_sinks.h"
#include "panes/win_survey.h"
#include "parameters/pane_registry.h"
#include "parameters/press_pars.h"
#include "parameters/question_par.h"
#include "parameters/radio_pars.h"
#include "parameters/stats_par.h"
#include "parameters/target_groups.h"
#include "parameters/tv_pars.h"
#include "parameters/user_def.h"
#include "parameters/waves_par.h"
#include "parameters/base_par.h"
#include "parameters/opt_criteria.h"
#include "parameters/prices.h"
#include "surveywriter/survey_file_writer.h"

#include <QBuffer>
#include <QImageWriter>

#include <cstdio>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A folder of the test's own.
class TScratch {
public:
    // The process id and the running test's name keep parallel runs apart; remove_all clears what
    // a stopped run may have left under the same name. GoogleTest has a current test only while
    // one runs, so the object must be made within a test or its fixture.
    TScratch()
    {
        Path_ = fs::temp_directory_path() / ("qor_panes_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Path_);
        fs::create_directories(Path_);
    }
    ~TScratch() { fs::remove_all(Path_); }
    std::string File(const std::string& name) const { return (Path_ / name).string(); }

private:
    fs::path Path_;
};

// How many objects the question tree holds below its root.
int CountDataObjects(const TMUZDataObject& object)
{
    // Each child counts as one, and only children that are themselves TMUZDataObject are entered:
    // a folder with two plain questions below it adds 3. The object passed in is not counted, and
    // a missing child list adds nothing.
    int count = 0;
    if (const TMUZDataObjectList* children = object.Children())
        for (int i = 0; i < children->Count(); ++i) {
            ++count;
            if (auto* child = dynamic_cast<const TMUZDataObject*>(children->GetItem(i)))
                count += CountDataObjects(*child);
        }
    return count;
}

std::unique_ptr<TMURWinSurvey> OpenWinSurvey(const std::string& file)
{
    // Registration comes before the survey is created, and AfterOpen after Open, so callers get a
    // survey that has been through the whole opening sequence.
    RegisterAppSurveyClasses();
    auto survey = TMUBSurvey::Create<TMURWinSurvey>(file);
    survey->Open(file);
    survey->AfterOpen();
    return survey;
}

TDynByteArr Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(writer.write(image)) << format;
    return TDynByteArr(bytes.begin(), bytes.end());
}

// A bitmap header claiming 40000 x 40000 pixels of 32 bits, without the pixels.
TDynByteArr HugeBitmapHeader()
{
    // 14 bytes of file header and 40 of info header, then 16 zero bytes where the pixels would
    // start.
    TDynByteArr bytes(54 + 16, 0);
    // Writes the low byte first, as the BMP format stores numbers: 40000 is 0x9C40 and becomes 40
    // 9C 00 00.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The claimed size, 6400000054, does not fit 32 bits; the unsigned arithmetic wraps it to
    // 2105032758, still far more than the 70 bytes present.
    put32(2, 54u + 40000u * 40000u * 4u);
    put32(10, 54);
    put32(14, 40);
    put32(18, 40000);
    put32(22, 40000);
    bytes[26] = 1;
    bytes[28] = 32;
    return bytes;
}

class WinSurveyTest : public DialogTest {
protected:
    TScratch Folder;
};

// The demo survey registers the 21 parameter classes in both forms and the global price lists; a class derived from a
// registered one finds none; a pane not built yet shows the box and gives Cancel.
TEST_F(WinSurveyTest, TheDemoSurveyRegistersThePanesOfItsParameterClasses)
{
    const std::string file = Folder.File("demo.wsv");
    WriteSurveyFile(file, DemoSurveyData(30, 30));
    std::unique_ptr<TMURWinSurvey> survey = OpenWinSurvey(file);
    const TMURParPaneRegList& registry = survey->PaneRegList();
    // An empty name means that the class has no pane in that form.
    const struct {
        const TMURRWObjectClass& Class;
        const char* Simple;
        const char* Complex;
    } rows[] = {
        {TMURParGroups::MetaClass(), "TMURParPaneGroups_Pane", "TMURParPaneGroups_Pane"},
        {TMURParDefBase::MetaClass(), "TMURParPaneBaseForm", ""},
        {TMURParDefQuestions::MetaClass(), "TMURParPaneQuestionsPane", ""},
        {TMURParInsertsPress::MetaClass(), "TMURParPaneInserts_Pane", ""},
        {TMURParPressInds::MetaClass(), "TMURParPanePressInds_Pane", ""},
        {TMURParPressTitles::MetaClass(), "TMURParPanePressTitlesPane", "TMURParPanePressTitlesPane"},
        {TMURParPrices::MetaClass(), "TMURParPanePrices_Pane", ""},
        {TMURParDefOpt::MetaClass(), "TMURParPaneMPOptPresetPane", ""},
        {TMURParRadioDays::MetaClass(), "TMURParPaneRadioDaysPane", "TMURParPaneRadioDaysPane"},
        {TMURParRadioInds::MetaClass(), "TMURParPaneRadioIndsPane", ""},
        {TMURParRadioPlaces::MetaClass(), "TMURParPaneRadioPlaces_Pane", "TMURParPaneRadioPlaces_Pane"},
        {TMURParRadioQs::MetaClass(), "TMURParPaneRadioQsPane", "TMURParPaneRadioQsPane"},
        {TMURParRadioSources::MetaClass(), "TMURParPaneRadioSources_Pane", "TMURParPaneRadioSources_Pane"},
        {TMURParRadioStations::MetaClass(), "TMURParPaneRadioStationsPane", "TMURParPaneRadioStationsPane"},
        {TMURParTVDays::MetaClass(), "TMURParPaneTVDaysPane", "TMURParPaneTVDaysPane"},
        {TMURParTVInds::MetaClass(), "TMURParPaneTVIndsPane", ""},
        {TMURParTVQs::MetaClass(), "TMURParPaneTVQsPane", "TMURParPaneTVQsPane"},
        {TMURParTVStations::MetaClass(), "TMURParPaneTVStationsPane", "TMURParPaneTVStationsPane"},
        {TMURParStats::MetaClass(), "TMURParPanelStatsSimple_Frame", ""},
        {TMURParWaves::MetaClass(), "TMURParPaneWaves_Pane", "TMURParPaneWaves_Pane"},
        {TMURUserDef::MetaClass(), "TMURParPaneGroups_Pane", "TMURParPaneGroups_Pane"},
        {TMURPrices::MetaClass(), "TMURParPaneGlobalPrices_Pane", ""},
    };
    // Equal to the number of rows, so a registration that no row names fails here.
    EXPECT_EQ(registry.Count(), 22);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Class.Name);
        EXPECT_EQ(registry.FindPaneClass(row.Class, 0), row.Simple);
        EXPECT_EQ(registry.FindPaneClass(row.Class, 1), row.Complex);
    }
    EXPECT_EQ(registry.FindPaneClass(TTestMulti::MetaClass(), 0), "");
    EXPECT_EQ(registry.FindPaneClass(TNamedMulti::MetaClass(), 0), "");

    TMURParWaves waves(survey.get());
    TQORScriptedPrompt prompt;
    // Installed before the dialog runs, so the box goes to the script. Remaining() at 0 afterwards
    // shows that the box did come up and used the queued answer.
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdOK, Tr(waves.GetKindName()));
    EXPECT_EQ(ExecuteObjectDialog(waves, "", true, true, nullptr), MURResultCancel);
    EXPECT_EQ(prompt.Remaining(), 0u);
}

// Picture blocks: the picture or none, no message, and every question read after the block.
TEST_F(WinSurveyTest, ThePictureBlockGivesThePictureOrNone)
{
    // Not square, so that width and height cannot be swapped unnoticed.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    // A 1 x 1 GIF (Qt writes no GIF): one blue pixel.
    const TDynByteArr gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                             0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00,
                             0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    std::mt19937 random(7);
    TDynByteArr noise(3000);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    const struct {
        const char* Name;
        TDynByteArr Bytes;
        // Null for bytes that must give no picture; Size is not looked at then.
        const char* Format;
        QSize Size;
    } cases[] = {{"jpeg", Encode(image, "jpeg"), "jpeg", {8, 6}},
                 {"bmp", Encode(image, "bmp"), "bmp", {8, 6}},
                 {"gif", gif, "gif", {1, 1}},
                 {"noise", noise, nullptr, {}},
                 {"huge bitmap", HugeBitmapHeader(), nullptr, {}}};
    const std::string reference = Folder.File("plain.wsv");
    WriteSurveyFile(reference, DemoSurveyData(10, 10));
    // The same survey without a picture gives the count to match. The survey opened here is gone
    // at the end of the statement and only the number is kept.
    const int questions = CountDataObjects(OpenWinSurvey(reference)->Data()->Root());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSurveyFileData data = DemoSurveyData(10, 10);
        data.Picture = c.Bytes;
        const std::string file = Folder.File(std::string(c.Name) + ".wsv");
        WriteSurveyFile(file, data);
        TQORScriptedPrompt prompt;
        TQORScopedPrompt installed(prompt);
        // Opened with the scripted prompt in place, so a message during reading would show up in
        // Shown().
        std::unique_ptr<TMURWinSurvey> survey = OpenWinSurvey(file);
        EXPECT_TRUE(prompt.Shown().empty());
        EXPECT_GT(questions, 10);
        // If reading the block took too many or too few bytes, the data after it would be read
        // from the wrong place; an unchanged count speaks against that. The bound above keeps two
        // empty trees from matching.
        EXPECT_EQ(CountDataObjects(survey->Data()->Root()), questions);
        TMURSurveyPicture* picture = survey->Picture();
        if (!c.Format) {
            EXPECT_EQ(picture, nullptr);
            continue;
        }
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Format, c.Format);
        EXPECT_EQ(picture->Image.size(), c.Size);
        EXPECT_EQ(survey->Info()->Picture(), picture);
    }
}


// A pane showing the survey's question tree on the Available side, keeping its layout.
class TQuestionTreePane : public TMURParPanelWithTabs_Frame {
    QOR_PANE_CLASS(TQuestionTreePane)
public:
    TQuestionTreePane(QWidget* owner, TMURRWObject& object) : TMURParPanelWithTabs_Frame(owner, object)
    {
        // Owned by the tab sheet through Qt's parent link, so the pane does not delete it.
        Tree = new QTreeWidget(Available_TabSheet);
        Tree->setHeaderHidden(true);
        AvailableLayout->addWidget(Tree, 1);
    }
    void FillAvailable() override
    {
        // Emptied first, so a second fill does not double the nodes.
        Tree->clear();
        TMURTreeWidgetSink sink(Tree);
        GetPar().Survey()->Data()->AddToTreeView(sink, false);
    }
    TQORTreeViewLayout& Layout() const
    {
        // The cast relies on the class pairing in QOR_PANE_CLASS_IMPL below, which names
        // TMURLastParDlgLayoutWithTreeView; an unrelated layout class there would make it invalid.
        return static_cast<TMURLastParDlgLayoutWithTreeView&>(GetLastLayout()).TreeViewLayout;
    }
    void SaveLastLayout() override { Layout().StoreFrom(Tree); }
    void RestoreLastLayout() override { Layout().RestoreTo(Tree); }

    QTreeWidget* Tree;
};
QOR_PANE_CLASS_IMPL(TQuestionTreePane, TMURLastParDlgLayoutWithTreeView)

// The demo survey closed and opened again: the layout kept from the first opening is
// restored by node index on the new survey's objects.
TEST_F(WinSurveyTest, AReopenedSurveyRestoresTheLayoutByIndex)
{
    const std::string file = Folder.File("demo.wsv");
    WriteSurveyFile(file, DemoSurveyData(20, 20));
    // Holds a caption and node numbers and no pointers, as the items and objects of the first
    // opening are gone when the two states are compared.
    struct TState {
        QString Selected;
        std::vector<int> Expanded;
    };
    auto state = [](const QTreeWidget* tree) {
        TState s;
        if (tree->currentItem())
            s.Selected = tree->currentItem()->text(0);
        for (int i = 0; i < TreeNodeCount(tree); ++i)
            if (TreeNodeAt(tree, i)->isExpanded())
                s.Expanded.push_back(i);
        return s;
    };
    // The caller keeps all three objects and declares them in the order survey, parameter, host,
    // so that they are destroyed the other way round and the pane does not outlive what it shows.
    // The host owns the pane.
    auto open = [&](std::unique_ptr<TMURWinSurvey>& survey, std::unique_ptr<TTestMulti>& par,
                    std::unique_ptr<QWidget>& host) {
        survey = OpenWinSurvey(file);
        par = std::make_unique<TTestMulti>(survey.get());
        host = std::make_unique<QWidget>();
        auto* pane = static_cast<TQuestionTreePane*>(TQuestionTreePane::PaneClass().Create(host.get(), *par));
        pane->FillAvailable();
        return pane;
    };

    TState before;
    {
        std::unique_ptr<TMURWinSurvey> survey;
        std::unique_ptr<TTestMulti> par;
        std::unique_ptr<QWidget> host;
        TQuestionTreePane* pane = open(survey, par, host);
        QTreeWidget* tree = pane->Tree;
        // The last folder with children is opened and its last question selected.
        QTreeWidgetItem* folder = nullptr;
        // There is no break, so the last match stays: with filled folders at 0, 2 and 5, the one
        // at 5 is kept.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->childCount() > 0)
                folder = tree->topLevelItem(i);
        ASSERT_NE(folder, nullptr);
        folder->setExpanded(true);
        tree->setCurrentItem(folder->child(folder->childCount() - 1));
        before = state(tree);
        // Without an open node the comparison at the end would be of two empty lists.
        ASSERT_FALSE(before.Expanded.empty());
        pane->SaveLastLayout();
        // The pane goes before its parameter, and the survey closes at the end of the block, so
        // the second opening starts with objects of its own.
        host.reset();
        par.reset();
    }
    std::unique_ptr<TMURWinSurvey> survey;
    std::unique_ptr<TTestMulti> par;
    std::unique_ptr<QWidget> host;
    TQuestionTreePane* pane = open(survey, par, host);
    // Shows that the new tree starts closed, so the open nodes checked below come from the restore
    // and not from the fill.
    EXPECT_TRUE(state(pane->Tree).Expanded.empty());
    pane->RestoreLastLayout();
    const TState after = state(pane->Tree);
    EXPECT_EQ(after.Selected, before.Selected);
    EXPECT_EQ(after.Expanded, before.Expanded);
}

} // namespace
