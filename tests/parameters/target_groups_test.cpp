/*
 * Checks target groups on the demo survey: how their expressions are evaluated, how they are named
 * and described, how they are stored in definitions files and how they appear in a tree. The
 * fixture turns expression texts into a groups parameter, and the tests compare its results with
 * sums taken straight from the survey's decoded columns or with fixed English texts. The file
 * tests move a parameter into a definitions file, save it to bytes, load those bytes and save
 * again, expecting the same bytes. The tree test runs against an in-memory tree that records each
 * node it is given.
 */
#include "parameters/target_groups.h"

#include "group_demo_fixture.h"

#include "datakit/waves.h"
#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "parameters/par_list.h"
#include "parameters/rw_object_files.h"
#include "framework/delphi.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Fixture that works on the suite's shared survey. The parameters, groups and wave lists its
// helpers return belong to the calling test and refer to that survey.
class TargetGroupsDemo : public TGroupDemoSurvey {
protected:
    // Some tests register the read/write object classes; clearing them after each test keeps one
    // test's registration from reaching the next.
    void TearDown() override { ClearRWObjectClasses(); }

    // A list sharing the survey's waves of the identifiers.
    static std::unique_ptr<TMUZWaveList> Waves(const std::vector<std::string>& ids)
    {
        // The list starts from the survey's own wave list and is then given the survey's wave
        // objects, found by identifier, so the result is freed by the test while the waves stay
        // with the survey.
        auto list = TMUZWaveList::CreateForSurvey(Survey, Survey->WaveList(), false, false);
        for (const std::string& id : ids)
            list->AddWave(Survey->WaveList()->FindByID(id));
        return list;
    }
    static TMUZWeight* Weight() { return Survey->WeightList()->FindByID("wpop"); }

    // A target-groups parameter with a group per expression text ("" for all cases).
    static std::unique_ptr<TMURParGroups> Groups(const std::vector<std::string>& texts)
    {
        // An empty text leaves its group without an expression, which is how a group of all cases
        // is represented: its root is null. Each group is built with the parameter as its owner
        // and then moved into the parameter's list.
        auto par = std::make_unique<TMURParGroups>(Survey);
        for (const std::string& text : texts) {
            auto group = std::make_unique<TMURGroup>(Survey, par.get());
            if (!text.empty()) {
                TQORMsgList messages(100, 100);
                // The semicolon ends the expression as it would in a definition. Messages are
                // checked with EXPECT and not ASSERT, because ASSERT cannot be used in a function
                // that returns a value.
                auto scanner = Scan(text + ";", messages);
                group->ReadExpr(*scanner, Survey);
                EXPECT_EQ(messages.Count(), 0) << MessagesText(messages);
            }
            par->SubPars().AddNew(std::move(group));
        }
        return par;
    }
    static TMURGroup& GroupOf(const TMURParGroups& par, int index)
    {
        // The cast is unchecked: the index must be in range and the parameter must hold groups
        // only, as those made by Groups do.
        return static_cast<TMURGroup&>(*par.SubPars().GetSubPar(index));
    }
};

using TTri = std::optional<bool>;

// The group's counts and masks over the chosen waves against sums over the decoded columns.
TEST_F(TargetGroupsDemo, ComputeCountsEqualIndependentSumsOverTheChosenWaves)
{
    // The columns run over the records of both waves, so one record index serves the columns, the
    // weights and the group's masks alike.
    const std::vector<double> sex = Column("sex");
    const std::vector<double> educ = Column("educ");
    const std::vector<double> gamma = Column("rate_gamma");
    const std::vector<double> weight = Column("weight");
    const auto missing = [](double v) { return v == MUZColMissingValue; };

    // An expected result has three states: true for a member, false for a non-member and no value
    // where missing answers leave the condition undecided.
    struct TCase {
        std::string Text;
        std::function<TTri(size_t)> Expected; // (member, missing) of a record
    };
    const std::vector<TCase> cases = {
        {"", [](size_t) { return TTri(true); }},
        {"educ = higher or sex = female",
         [&](size_t r) {
             // One true side decides an "or" even when the other is missing: sex 2 with educ
             // missing is a member, while sex 1 with educ missing stays undecided.
             if (sex[r] == 2 || educ[r] == 4)
                 return TTri(true);
             return missing(educ[r]) ? TTri() : TTri(false);
         }},
        {"not (educ = primary and brands = rr3.gamma)",
         [&](size_t r) {
             // A side known to be false makes the "and" false and so its negation true, whatever
             // the other side holds: educ 2 with gamma missing is a member.
             if ((!missing(educ[r]) && educ[r] != 1) || (!missing(gamma[r]) && gamma[r] != 3))
                 return TTri(true); // the "and" is false
             // Reached only when neither side is known to be false. With educ 1 and gamma missing
             // the result is undecided; with educ 1 and gamma 3 the "and" is true and the record
             // is left out.
             if (missing(educ[r]) || missing(gamma[r]))
                 return TTri();
             return TTri(false);
         }},
    };
    // First and Last are record indexes, both inclusive, of the stretch the chosen waves cover.
    // Wave 2's records follow wave 1's directly, so choosing both gives one unbroken stretch from
    // 0.
    struct TWaves {
        std::vector<std::string> IDs;
        int First;
        int Last;
    };
    const std::vector<TWaves> waveChoices = {
        {{"w1"}, 0, GroupDemoWave1 - 1},
        {{"w2"}, GroupDemoWave1, GroupDemoWave1 + GroupDemoWave2 - 1},
        {{"w1", "w2"}, 0, GroupDemoWave1 + GroupDemoWave2 - 1},
    };
    for (const TCase& c : cases) {
        for (const TWaves& w : waveChoices) {
            SCOPED_TRACE(c.Text + " over " + std::to_string(w.IDs.size()) + " waves from " +
                         std::to_string(w.First));
            // Each pairing of expression and waves gets a new group, so no counts or masks carry
            // over from the pairing before.
            auto par = Groups({c.Text});
            TMURGroup& group = GroupOf(*par, 0);
            auto waves = Waves(w.IDs);
            const std::int64_t result = group.Compute(waves.get(), Weight(), *Resp());

            double all = 0, members = 0, miss = 0, wAll = 0, wMembers = 0, wMiss = 0;
            int maskFaults = 0;
            // Compute's masks are indexed by the record's place in the whole record set, not
            // within the chosen waves: for wave 2 alone the first entry looked at is
            // GroupDemoWave1.
            for (int r = w.First; r <= w.Last; ++r) {
                const TTri value = c.Expected(static_cast<size_t>(r));
                all += 1;
                wAll += weight[static_cast<size_t>(r)];
                if (!value) {
                    miss += 1;
                    wMiss += weight[static_cast<size_t>(r)];
                } else if (*value) {
                    members += 1;
                    wMembers += weight[static_cast<size_t>(r)];
                }
                // An empty optional compares unequal to true, so an undecided record must have 0
                // in the membership mask and 1 in the missing mask. Faults are counted and
                // reported once, not record by record.
                if (group.Membership()[static_cast<size_t>(r)] != (value == true ? 1 : 0) ||
                    group.Missing()[static_cast<size_t>(r)] != (value ? 0 : 1))
                    ++maskFaults;
            }
            EXPECT_EQ(maskFaults, 0);
            EXPECT_EQ(result, static_cast<std::int64_t>(members));
            // The plain counts are whole numbers, which a double holds exactly, so they are
            // compared for equality. The weighted sums may differ in the last bits with the order
            // of addition and get a tolerance.
            EXPECT_EQ(group.AllCount, all);
            EXPECT_EQ(group.MemberCount, members);
            EXPECT_EQ(group.MissingCount, miss);
            EXPECT_DOUBLE_EQ(group.WeightedAllCount, wAll);
            EXPECT_DOUBLE_EQ(group.WeightedMemberCount, wMembers);
            EXPECT_DOUBLE_EQ(group.WeightedMissingCount, wMiss);
            // Makes sure the data exercises the undecided branch for both real expressions;
            // without missing answers the checks on missing records would pass without testing
            // anything.
            if (!c.Text.empty()) {
                EXPECT_GT(miss, 0);
            }
        }
    }
}

TEST_F(TargetGroupsDemo, DefaultNamesDescriptionsAndSimpleGroups)
{
    ScopedLanguage english(LangENU);
    struct TCase {
        std::vector<std::string> Texts;
        std::vector<std::string> Names;
        std::vector<bool> Simple;
    };
    // A group alone has no number; among several, each gets its place in the list, and an "All
    // cases" group still takes up a place, so the one after it is "Target group 2". Simple groups
    // here have no expression, a single condition or conditions joined by "and"; an "or" or a
    // "not" anywhere makes a group not simple.
    const std::vector<TCase> cases = {
        {{"sex = male"}, {"Target group"}, {true}},
        {{"sex = male", "educ = higher and region = north"}, {"Target group 1", "Target group 2"},
         {true, true}},
        {{""}, {"All cases"}, {true}},
        {{"", "sex = male or educ = higher"}, {"All cases", "Target group 2"}, {true, false}},
        {{"sex = male and (educ = higher or region = north)"}, {"Target group"}, {false}},
        {{"not sex = male"}, {"Target group"}, {false}},
    };
    for (const TCase& c : cases) {
        auto par = Groups(c.Texts);
        for (size_t i = 0; i < c.Texts.size(); ++i) {
            SCOPED_TRACE(c.Texts[i]);
            EXPECT_EQ(GroupOf(*par, static_cast<int>(i)).GetName(), c.Names[i]);
            EXPECT_EQ(GroupOf(*par, static_cast<int>(i)).IsSimple(), c.Simple[i]);
        }
    }

    auto par = Groups({"sex = male", ""});
    EXPECT_EQ(GroupOf(*par, 0).GetDescriptionText(), "Sex = male");
    EXPECT_EQ(GroupOf(*par, 1).GetDescriptionText(), "All cases");
    // The default name is left out of the description; only a name that was set goes before the
    // condition, and it stays when the condition is cleared.
    GroupOf(*par, 0).SetName("Men");
    EXPECT_EQ(GroupOf(*par, 0).GetDescriptionText(), "Men: Sex = male");
    GroupOf(*par, 0).ClearElems();
    EXPECT_EQ(GroupOf(*par, 0).Root(), nullptr);
    EXPECT_EQ(GroupOf(*par, 0).GetDescriptionText(), "Men: All cases");
}

TEST_F(TargetGroupsDemo, StatisticsLinesAndDescriptionsOverTheAnalysisRecordSet)
{
    ScopedLanguage english(LangENU);
    TMURParList list(Survey, false);
    TMURDataBasedOn basedOn(Resp());
    // The description methods called further down take no record set and no weight as arguments;
    // they reach them through the owner list set up here.
    list.DataBasedOn = &basedOn;
    list.Weight = Weight();
    auto par = Groups({"sex = female", "educ = higher", ""});
    par->OwnerList = &list;
    GroupOf(*par, 1).Hidden = true;

    // The whole sample: every record of both waves, the whole population.
    auto both = Waves({"w1", "w2"});
    EXPECT_EQ(par->GetGroupStatText(nullptr, 0, Resp(), Weight(), both.get()),
              "Cases: 1,200 = 100.0% of the whole sample (population estimation in '000: 31,000 "
              "= 100.0% of the whole population)");
    // Without waves or without a record set there is nothing to count, and the shares come out as
    // 0.0% instead of a division by zero.
    EXPECT_EQ(par->GetGroupStatText(nullptr, 0, Resp(), Weight(), nullptr),
              "Cases: 0 = 0.0% of the whole sample (population estimation in '000: 0 = 0.0% of "
              "the whole population)");
    EXPECT_EQ(par->GetGroupStatText(&GroupOf(*par, 0), 0, nullptr, Weight(), both.get()),
              "Cases: 0 = 0.0% of the whole sample (population estimation in '000: 0 = 0.0% of "
              "the whole population)");
    const std::vector<double> educ = Column("educ");
    const auto educMissing = std::count(educ.begin(), educ.end(), MUZColMissingValue);
    // With no missing answers the text would be the other one, "There are no missing values", so
    // the case below needs at least one.
    ASSERT_GT(educMissing, 0);
    EXPECT_EQ(par->GetGroupStatText(&GroupOf(*par, 1), 3, Resp(), nullptr, both.get()),
              "Some cases in the selected target group contain missing values (" +
                  std::to_string(educMissing) + ")");
    EXPECT_EQ(par->GetGroupStatText(&GroupOf(*par, 0), 3, Resp(), nullptr, both.get()),
              "There are no missing values in the selected target group");

    // Women: their count, share of the sample and weighted share of the population.
    const std::vector<double> sex = Column("sex");
    const std::vector<double> weight = Column("weight");
    double women = 0, wWomen = 0, wAll = 0;
    for (size_t r = 0; r < sex.size(); ++r) {
        wAll += weight[r];
        if (sex[r] == 2) {
            women += 1;
            wWomen += weight[r];
        }
    }
    // The first share is of records, the second of weights. The weight share is scaled to a
    // population of 31,000,000 and shown in thousands: women with half of all weight would give
    // 15,500 and 50.0%.
    const std::string womenLine =
        Format("Cases: %1.0n = %1.1f%% of the whole sample (population estimation in '000: "
               "%1.0n = %1.1f%% of the whole population)",
               {women, women / sex.size() * 100, wWomen / wAll * 31000000 / 1000, wWomen / wAll * 100});
    EXPECT_EQ(par->GetGroupStatText(&GroupOf(*par, 0), 0, Resp(), Weight(), both.get()), womenLine);

    // Hidden groups are not counted among the items.
    EXPECT_EQ(par->GetItemDescription(0, 0),
              "Selected target group:\r\n  Sex = female\r\n  " + womenLine);
    // With group 1 hidden, item 1 is the third group, and items 2 and 3 lie past the end and give
    // an empty text.
    EXPECT_EQ(par->GetItemDescription(0, 1),
              "Selected target group:\r\n  All cases\r\n  Cases: 1,200 = 100.0% of the whole "
              "sample (population estimation in '000: 31,000 = 100.0% of the whole population)");
    EXPECT_EQ(par->GetItemDescription(0, 2), "");
    EXPECT_EQ(par->GetItemDescription(0, 3), "");
    EXPECT_EQ(par->GetDescription(0, 0),
              "Target groups:\r\n  Sex = female\r\n  " + womenLine +
                  "\r\n  All cases\r\n  Cases: 1,200 = 100.0% of the whole sample (population "
                  "estimation in '000: 31,000 = 100.0% of the whole population)");
}

// Loads the bytes of a parameter definitions file.
std::unique_ptr<TMURRWObjectFile> LoadFile(TMUBSurvey* survey, const std::string& bytes)
{
    // A definition that cannot be read does not make loading fail: its element stays in the file
    // with no object and with its messages, so callers check Object() before using it.
    auto file = std::make_unique<TMURRWObjectFile>(survey, MURRWObjectFileKind_Parameters);
    TQORMemoryStream stream(bytes);
    file->LoadFromStream(stream);
    return file;
}

TEST_F(TargetGroupsDemo, ParametersRoundTripThroughDefinitionsFiles)
{
    // Needed before anything is loaded, since the reader creates its objects from the registered
    // classes.
    RegisterRWObjectClasses();
    auto par = Groups({"sex = male and (educ = higher or not region = north)", "",
                       "tvhours = hours in [1 : 3] or brands in [rr1.alfa, rr2.alfa]"});
    GroupOf(*par, 1).SetName("Everyone");
    TMURRWObjectFile file(Survey, MURRWObjectFileKind_Parameters);
    // The parameter is moved into the file here and par is empty afterwards; the checks below work
    // on the copy read back.
    file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(par)));
    const std::string bytes = file.SaveToBytes();
    EXPECT_NE(bytes.find("expr = sex = male and (educ = higher or not region = north);\r\n"),
              std::string::npos)
        << bytes;
    // A group without an expression is written as the word "all" and must come back with a null
    // root, not as a condition.
    EXPECT_NE(bytes.find("expr = all;\r\n"), std::string::npos) << bytes;

    auto loaded = LoadFile(Survey, bytes);
    ASSERT_EQ(loaded->Elems().Count(), 1);
    // The cast also gives null when the definition was not read, and then the element's messages
    // say why.
    const auto* back = dynamic_cast<TMURParGroups*>(loaded->Elems().Item(0)->Object());
    ASSERT_NE(back, nullptr) << DumpMsgs(loaded->Elems().Item(0)->Messages());
    ASSERT_EQ(back->SubPars().Count(), 3);
    EXPECT_EQ(Dump(GroupOf(*back, 0).Root()),
              "and(sex=male, or(educ=higher, not(region=north)))");
    EXPECT_EQ(GroupOf(*back, 1).Root(), nullptr);
    EXPECT_EQ(GroupOf(*back, 1).GetName(), "Everyone");
    EXPECT_EQ(Dump(GroupOf(*back, 2).Root()), "or(tvhours=hours[1 : 3], brands=rr1.alfa|rr2.alfa)");
    EXPECT_EQ(loaded->SaveToBytes(), bytes);
}

TEST_F(TargetGroupsDemo, AnExpressionNestedTooDeeplyKeepsTheDefinitionRaw)
{
    RegisterRWObjectClasses();
    std::string deep;
    // The loop runs once more than the limit allows: a limit of 3 would give four "not"s. That is
    // the smallest depth that must be refused.
    for (int i = 0; i <= MUVMaxBlockDepth; ++i)
        deep += "not ";
    TMURRWObjectFile file(Survey, MURRWObjectFileKind_Parameters);
    file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(Groups({"sex = male"})));
    const std::string good = file.SaveToBytes();
    std::string bad = good;
    const std::string expr = "expr = sex = male;";
    // Only the expression is swapped in a file that was saved correctly, so the depth is its sole
    // error. If the saved text did not contain the expression, replace would throw for a position
    // past the end.
    bad.replace(bad.find(expr), expr.size(), "expr = " + deep + "sex = male;");

    auto loaded = LoadFile(Survey, bad);
    ASSERT_EQ(loaded->Elems().Count(), 1);
    EXPECT_EQ(loaded->Elems().Item(0)->Object(), nullptr);
    // The definitions file stops a definition at its first error.
    EXPECT_EQ(MsgNames(loaded->Elems().Item(0)->Messages()), "ExprNestedTooDeep TooManyErrors");
    // The unread definition is kept as its original text and must be written back byte for byte,
    // so saving a file does not lose what could not be understood.
    EXPECT_EQ(loaded->SaveToBytes(), bad);
}

TEST_F(TargetGroupsDemo, RandomParametersHaveGroupsOfTheShapeAndRoundTrip)
{
    RegisterRWObjectClasses();
    // The fixed seed gives the same thirty parameters on each run, so a failure can be repeated.
    GetDefaultRandGen().SetSeed(4711);
    for (int i = 0; i < 30; ++i) {
        auto par = std::make_unique<TMURParGroups>(Survey);
        par->FillRandom();
        // The shapes are checked here because the parameter is moved into the file element right
        // after.
        for (int k = 0; k < par->SubPars().Count(); ++k)
            EXPECT_EQ(ShapeFault(GroupOf(*par, k).Root(), true), "");
        TMURRWObjectFile file(Survey, MURRWObjectFileKind_Parameters);
        file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(par)));
        const std::string bytes = file.SaveToBytes();
        auto loaded = LoadFile(Survey, bytes);
        ASSERT_NE(loaded->Elems().Item(0)->Object(), nullptr)
            << DumpMsgs(loaded->Elems().Item(0)->Messages());
        EXPECT_EQ(loaded->SaveToBytes(), bytes);
    }
}

class TFakeObjectTree : public TMUZObjectTreeSink {
public:
    // Parent is the index of the parent node, or -1 at the top level; Image stays -1 until an
    // image is set.
    struct TNode {
        int Parent;
        std::string Caption;
        TQORObject* Object;
        bool Expanded = false;
        int Image = -1;
    };
    TMUZTreeNode* AddNode(TMUZTreeNode* parent, const std::string& caption, TMUZSimpleDataObject* data) override
    {
        return AddObjectNode(parent, caption, data);
    }
    TMUZTreeNode* AddObjectNode(TMUZTreeNode* parent, const std::string& caption, TQORObject* object) override
    {
        // A null parent has to be caught before Index, which would turn it into a huge number.
        Nodes.push_back({parent ? static_cast<int>(Index(parent)) : -1, caption, object});
        return Handle(static_cast<int>(Nodes.size()) - 1);
    }
    TQORObject* GetNodeObject(TMUZTreeNode* node) const override { return Nodes[Index(node)].Object; }
    void SetNodeText(TMUZTreeNode* node, const std::string& text) override { Nodes[Index(node)].Caption = text; }
    int GetImageIndex(TMUZTreeNode* node) const override { return node ? Nodes[Index(node)].Image : -1; }
    void SetExpanded(TMUZTreeNode* node, bool expanded) override { Nodes[Index(node)].Expanded = expanded; }
    void SetImageIndex(TMUZTreeNode* node, int index) override { Nodes[Index(node)].Image = index; }
    // The calls with empty bodies affect only how a real control looks or redraws, and no test
    // depends on them.
    void SetSelectedIndex(TMUZTreeNode*, int) override {}
    void UseDataImages() override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}

    // Index plus one, so that node 0 does not become a null pointer: node 0 has the handle value
    // 1, and Index takes the one off again. A handle must never be dereferenced.
    static TMUZTreeNode* Handle(int index) { return reinterpret_cast<TMUZTreeNode*>(static_cast<intptr_t>(index + 1)); }
    static size_t Index(TMUZTreeNode* node) { return static_cast<size_t>(reinterpret_cast<intptr_t>(node) - 1); }
    // Gives the first node with the caption in the order of adding, or -1. Captions can repeat or
    // change, so look a node up before an operation that renames it.
    int Find(const std::string& caption) const
    {
        for (size_t i = 0; i < Nodes.size(); ++i)
            if (Nodes[i].Caption == caption)
                return static_cast<int>(i);
        return -1;
    }

    std::vector<TNode> Nodes;
};

TEST_F(TargetGroupsDemo, TreeShowsEachGroupWithItsExpressionAndFollowsCollapsing)
{
    ScopedLanguage english(LangENU);
    auto par = Groups({"sex = male or educ = higher", ""});
    GroupOf(*par, 1).Hidden = true; // hidden groups show too, with their own image
    TFakeObjectTree tree;
    par->AddToTree(tree, nullptr);
    // Node 0 is the first group, nodes 1 to 5 show its expression with "or" as node 3, and node 6
    // is the second group, which has no expression and no nodes below it.
    ASSERT_EQ(tree.Nodes.size(), 7u);
    EXPECT_EQ(tree.Nodes[0].Caption, "Target group 1");
    EXPECT_EQ(tree.Nodes[0].Object, &GroupOf(*par, 0));
    EXPECT_EQ(tree.Nodes[0].Image, 1);
    EXPECT_TRUE(tree.Nodes[0].Expanded);
    EXPECT_EQ(tree.Nodes[1].Parent, 0);
    EXPECT_EQ(tree.Nodes[1].Caption, "Sex");
    EXPECT_EQ(tree.Nodes[1].Image, 1);
    EXPECT_EQ(tree.Nodes[3].Caption, "or");
    EXPECT_EQ(tree.Nodes[6].Caption, "All cases");
    EXPECT_EQ(tree.Nodes[6].Image, 2);

    const int sexNode = tree.Find("Sex");
    bool allow = true;
    // Folding a condition puts its values into the caption, so that nothing is hidden from view;
    // unfolding restores the short caption. The index was looked up beforehand because the caption
    // changes here.
    par->TreeNodeCollapsing(tree, TFakeObjectTree::Handle(sexNode), allow);
    EXPECT_EQ(tree.Nodes[static_cast<size_t>(sexNode)].Caption, "Sex = male");
    par->TreeNodeExpanding(tree, TFakeObjectTree::Handle(sexNode), allow);
    EXPECT_EQ(tree.Nodes[static_cast<size_t>(sexNode)].Caption, "Sex");
    // Folding a group's own node is remembered in the group itself and leaves its caption alone.
    par->TreeNodeCollapsing(tree, TFakeObjectTree::Handle(0), allow);
    EXPECT_FALSE(GroupOf(*par, 0).Expanded);
    EXPECT_EQ(tree.Nodes[0].Caption, "Target group 1");
}

} // namespace
