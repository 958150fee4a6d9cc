// The waves parameter on a survey of four waves: derived elements, window texts, default
// names, pooling, rolled waves and the waves elements of its items.
#include "parameters/waves_par.h"

#include "datakit/waves.h"
#include "deflang/def_scanner.h"
#include "framework/lang.h"
#include "parameters/res_elem_basic.h"
#include "survey_fixture.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The waves a waves element would be made of, as the factory received them.
class TWavesRecord : public TMURResElemBasic {
public:
    // Plain pointers without ownership, read while the fixture's survey is still alive.
    std::vector<TMUZWave*> Waves;
    TMURPar* Par = nullptr;
    // Starts at 0 while the item test expects -1, so the expected value can come only from the
    // factory call.
    int Index = 0;
};

// Replaces the factory of waves elements with one that keeps its arguments, so that a test can
// read exactly which waves an item or group would be made of.
class WavesPar : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string definition = SmallDefinition(false);
        // The text between the two markers gives way to four consecutive quarters. Were "def
        // waves" not found, replace would throw std::out_of_range instead of letting the tests run
        // on other waves.
        const std::size_t from = definition.find("def waves");
        const std::size_t to = definition.find("def data");
        definition.replace(from, to - from,
                           "def waves\r\n"
                           "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/3/31; end;\r\n"
                           "  def wave id = w2; name = \"W2\"; dateStart = 2024/4/1; dateEnd = 2024/6/30; end;\r\n"
                           "  def wave id = w3; name = \"W3\"; dateStart = 2024/7/1; dateEnd = 2024/9/30; end;\r\n"
                           "  def wave id = w4; name = \"W4\"; dateStart = 2024/10/1; dateEnd = 2024/12/31; end;\r\n"
                           "end;\r\n");
        TSurveyFileData data;
        data.DefinitionText = definition;
        data.Date = 45000.5;
        data.Recsets.push_back(MakeRecset("resp", {{{"respid", {1}}, {"sex", {1}}},
                                                   {{"respid", {2}}, {"sex", {2}}},
                                                   {{"respid", {3}}, {"sex", {1}}},
                                                   {{"respid", {4}}, {"sex", {2}}}}));
        const std::string file = Folder.File("w.wsv");
        WriteSurveyFile(file, data);
        Survey = OpenSurvey(file, Messages);
        ASSERT_EQ(Survey->WaveList()->Count(), 4);
        // The replacement is assigned into the factory itself and would outlast the test, so the
        // current function is kept for TearDown to put back.
        Saved = GetResElemFactory().CreateWaves;
        GetResElemFactory().CreateWaves = [](TMUBSurvey*, const std::vector<TMUZWave*>& waves, int index,
                                             TMURPar* par) -> std::unique_ptr<TMURResElemBasic> {
            auto record = std::make_unique<TWavesRecord>();
            record->Waves = waves;
            record->Index = index;
            record->Par = par;
            return record;
        };
    }
    void TearDown() override { GetResElemFactory().CreateWaves = Saved; }

    // A selection read from the body of a "subpar" block.
    std::unique_ptr<TMURSubParWaves> Read(TMURParWaves& par, const std::string& body)
    {
        // The body is given without its closing "end;", which is added here because ReadBody reads
        // up to it. NextToken must come first to load the token that ReadBody starts from. Bodies
        // with unknown waves such as w9 go through here too, so those must be dropped without a
        // message.
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(body + " end;", &msgs);
        scanner->NextToken();
        auto selection = std::make_unique<TMURSubParWaves>(Survey.get(), &par);
        selection->ReadBody(*scanner, Survey.get());
        EXPECT_EQ(msgs.Count(), 0) << body;
        return selection;
    }

    // Joins the keys in selection order, not sorted, since the order of the elements is part of
    // what the tests check.
    static std::string IDs(const TMURSubPar& selection)
    {
        std::string ids;
        for (int i = 0; i < selection.Elems().Count(); ++i)
            ids += (i ? " " : "") + selection.Elems().GetElem(i)->GetKey();
        return ids;
    }
    static std::string IDs(const std::vector<TMUZWave*>& waves)
    {
        std::string ids;
        for (std::size_t i = 0; i < waves.size(); ++i)
            ids += (i ? " " : "") + waves[i]->GetID();
        return ids;
    }
    // Copies the list into a vector so that both kinds of wave list are compared in the same form.
    static std::string IDs(const TMUZWaveList& waves)
    {
        std::vector<TMUZWave*> list;
        for (int i = 0; i < waves.Count(); ++i)
            list.push_back(waves.GetItem(i));
        return IDs(list);
    }

    // Members are destroyed in reverse order, so the folder and the message list outlive the
    // survey opened with them.
    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    std::unique_ptr<TMURSurvey> Survey;
    std::function<std::unique_ptr<TMURResElemBasic>(TMUBSurvey*, const std::vector<TMUZWave*>&, int, TMURPar*)>
        Saved;
    ScopedLanguage English{"enu"};
};

// Each body is read, its derived waves are compared, and the text written back is checked both for
// the selection and for its copy.
TEST_F(WavesPar, ElementsDerivedFromTheMode)
{
    struct TCase {
        std::string Body;
        std::string Elems;
        std::string Written; // the mode and counts as written back
    };
    // Derived waves run from the newest to the oldest, and each one starts a window reaching
    // towards later waves. With rolled = 2, w4 has no later partner, so "all" starts at w3 and
    // "last = 2" gives w3 and w2. A rolled count beyond the four waves leaves the single start w1,
    // yet the number is written back as it was read. Zero counts become 1. Written lists keep
    // their own order, match identifiers without regard to case and lose unknown ones.
    const TCase cases[] = {
        {"all = 1;", "w4 w3 w2 w1", "all = 1;\r\nrolled = 1;"},
        {"all = 1; rolled = 2;", "w3 w2 w1", "all = 1;\r\nrolled = 2;"},
        {"last = 2;", "w4 w3", "last = 2;\r\nrolled = 1;"},
        {"last = 9;", "w4 w3 w2 w1", "last = 9;"},
        {"last = 2; rolled = 2;", "w3 w2", "last = 2;"},
        {"last = 0; rolled = 0;", "w4", "last = 1;\r\nrolled = 1;"},
        // Counts at the top of the range neither overflow nor loop for long.
        {"last = 2147483647; rolled = 2147483647;", "w1", "last = 2147483647;\r\nrolled = 2147483647;"},
        {"all = 1; rolled = 2147483647;", "w1", "rolled = 2147483647;"},
        // Written elements of a derived mode are replaced by the derived ones.
        {"list = w1; last = 1;", "w4", "list = w4;"},
        {"list = w2, W4, w9;", "w2 w4", "list = w2, w4;"},
        {"list = w2; all = 0;", "w2", "rolled = 1;"},
    };
    TMURParWaves par(Survey.get());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        auto selection = Read(par, c.Body);
        EXPECT_EQ(IDs(*selection), c.Elems);
        std::string out;
        selection->WriteBody(out, 0);
        // A substring is enough here, as the body also holds other settings; the copy below is
        // compared in full.
        EXPECT_NE(out.find(c.Written), std::string::npos) << out;
        // The copy keeps the mode and counts.
        auto copy = CopyObject(static_cast<const TMURSubPar&>(*selection));
        std::string copied;
        copy->WriteBody(copied, 0);
        EXPECT_EQ(copied, out);
    }
}

// Covers how a window is worded from its waves, and how the default name is built from the mode,
// the waves and the rolled count.
TEST_F(WavesPar, WindowTextsAndNames)
{
    struct TCase {
        std::string Body;
        std::vector<std::string> Windows;
        std::string Name;
    };
    // Two waves are joined by a comma and a longer window by its ends, as in "W2 : W4". A listed
    // w4 with rolled = 2 has nothing after it, so the last wave is repeated as "W4, W4". In names,
    // the neighbouring run w4, w3, w2 shortens to "W4 .. W2", while w1, w2, w4 has a gap and is
    // spelled out.
    const TCase cases[] = {
        {"all = 1;", {"W4", "W3", "W2", "W1"}, "All waves"},
        {"all = 1; rolled = 2;", {"W3, W4", "W2, W3", "W1, W2"}, "All waves (moving average by 2)"},
        {"last = 1; rolled = 3;", {"W2 : W4"}, "Last waves (1) (moving average by 3)"},
        {"list = w4; rolled = 2;", {"W4, W4"}, "Other waves: W4, W4 (moving average by 2)"},
        {"list = w4, w3, w2;", {"W4", "W3", "W2"}, "Other waves: W4 .. W2"},
        {"list = w1, w2, w4;", {"W1", "W2", "W4"}, "Other waves: W1, W2, W4"},
    };
    TMURParWaves par(Survey.get());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        auto selection = Read(par, c.Body);
        // Stops the test on a wrong count, because the loop below uses the same index on the
        // expected windows.
        ASSERT_EQ(selection->GetTreeElemCount(), static_cast<int>(c.Windows.size()));
        for (int i = 0; i < selection->GetTreeElemCount(); ++i)
            EXPECT_EQ(selection->GetTreeElemText(i), c.Windows[static_cast<std::size_t>(i)]);
        EXPECT_EQ(selection->GetName(), c.Name);
    }
    EXPECT_EQ(par.GetKindName(), "Waves");
    EXPECT_EQ(par.GetSelectedCaption(), "Selected waves");
}

// Checks when windows stay separate items and when they are pooled into one because they hold
// fewer waves than the list's MinSelCount.
TEST_F(WavesPar, ItemsPoolOrSplitTheWindows)
{
    struct TCase {
        std::string Body;
        int MinSelCount;
        std::vector<std::string> Items; // the waves of each item's element
        std::string Captions;
        std::string Group;
    };
    // With a minimum of 3, windows of two waves are pooled: w1 w2 and w2 w3 become one item w1 w2
    // w3, the shared w2 counted once. With rolled = 3 each window reaches the minimum and stays
    // separate. "grouped = 1" also keeps single waves apart. The repeated w4 in "W4, W4" appears
    // once among the element's waves, though twice in the caption.
    const TCase cases[] = {
        {"list = w4, w2;", 1, {"w4", "w2"}, "W4|W2|", "w4 w2"},
        {"list = w4, w2; rolled = 2;", 1, {"w4", "w2 w3"}, "W4, W4|W2, W3|", "w4 w2 w3"},
        {"list = w1, w3;", 3, {"w1 w3"}, "Other waves: W1, W3|", "w1 w3"},
        {"list = w1, w2; rolled = 2;", 3, {"w1 w2 w3"}, "Other waves: W1, W2, W2, W3 (moving average by 2)|", "w1 w2 w3"},
        {"list = w1, w2; rolled = 3;", 3, {"w1 w2 w3", "w2 w3 w4"}, "W1 : W3|W2 : W4|", "w1 w2 w3 w4"},
        {"list = w1, w3; grouped = 1;", 3, {"w1", "w3"}, "W1|W3|", "w1 w3"},
    };
    TMURParWaves par(Survey.get());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body + " min " + std::to_string(c.MinSelCount));
        // The cases share one survey, so the minimum is set anew before each selection is read.
        Survey->WaveList()->MinSelCount = c.MinSelCount;
        auto selection = Read(par, c.Body);
        // A single item alone does not prove pooling, hence the second condition on the minimum.
        EXPECT_EQ(selection->MustPoolWaves(), c.Items.size() == 1 && c.MinSelCount > 1);
        ASSERT_EQ(selection->GetItemCountEx(true), static_cast<int>(c.Items.size()));
        std::string captions;
        for (int i = 0; i < selection->GetItemCountEx(true); ++i) {
            captions += selection->GetItemCaptionEx(i, true) + "|";
            auto elem = selection->CreateElemResElem(i, true);
            // The cast succeeds only for an element made by the replaced factory, which shows that
            // the item was created through it.
            auto* record = dynamic_cast<TWavesRecord*>(elem.get());
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(IDs(record->Waves), c.Items[static_cast<std::size_t>(i)]);
            EXPECT_EQ(record->Index, -1);
            EXPECT_EQ(record->Par, &par);
        }
        EXPECT_EQ(captions, c.Captions);
        // The group holds the waves of all windows in order of first appearance: w4, then w2 and
        // w3 for the second case.
        auto group = selection->CreateGroupResElem();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(IDs(static_cast<TWavesRecord&>(*group).Waves), c.Group);
    }
    Survey->WaveList()->MinSelCount = 1;
    // The unknown w9 leaves the selection empty, and a group without waves gives no element.
    auto empty = Read(par, "grouped = 1; list = w9;");
    EXPECT_EQ(empty->CreateGroupResElem(), nullptr);
}

// Checks the waves gathered over windows and selections, then a round trip of the whole parameter
// through its text.
TEST_F(WavesPar, RolledWavesOfSelectionsAndOfTheParameter)
{
    TMURParWaves par(Survey.get());
    par.SubPars().AddNew(Read(par, "list = w3, w1; rolled = 2;"));
    par.SubPars().AddNew(Read(par, "list = w4; hidden = 1;"));
    par.SubPars().AddNew(Read(par, "list = w2;"));
    // The windows w3 w4 and w1 w2 follow the listed starts, not the order of time.
    EXPECT_EQ(IDs(*static_cast<TMURSubParWaves&>(*par.SubPars().GetSubPar(0)).GetRolledWaves()), "w3 w4 w1 w2");
    // The other two selections add nothing, because w4 and w2 are already in the first one's
    // windows.
    EXPECT_EQ(IDs(*par.GetWaveList()), "w3 w4 w1 w2");

    // Reading the parameter as a whole, and writing it back the same.
    std::string out;
    par.WriteBody(out, 0);
    TQORMsgList msgs;
    // WriteBody leaves out the closing "end;", so it is added before the text is read back.
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(out + "end;", &msgs);
    scanner->NextToken();
    TMURParWaves back(Survey.get());
    back.ReadBody(*scanner, Survey.get());
    EXPECT_EQ(msgs.Count(), 0);
    std::string again;
    back.WriteBody(again, 0);
    // Comparing the two texts covers all that is written, without looking at each selection in
    // turn.
    EXPECT_EQ(again, out);
    EXPECT_TRUE(back.HasRecordMasks());
    EXPECT_TRUE(back.UsesElemRanges());

    // Random selections always choose some wave.
    for (int i = 0; i < 30; ++i) {
        auto random = par.CreateSubPar(true);
        EXPECT_GT(random->Elems().Count(), 0);
    }
}

} // namespace
