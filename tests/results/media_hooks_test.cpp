// The cell sees the hooks of television, radio and press combined: each hook goes to its own
// medium, the filter passes run when any medium asks for them, and the statistic is bound to
// the television indicator first, then radio, then press.
#include "results/media_hooks.h"

#include "datakit/media/press_inds.h"
#include "datakit/stat_kinds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Notes every hook it is asked; binds its indicator when told to.
class TRecordingHooks : public TMURMediaHooks {
public:
    explicit TRecordingHooks(std::string name) : Name(std::move(name)) {}
    void BindMediaIndicator(TMURRes& cell) override
    {
        // Noted before Bind is looked at, so a medium that was asked but had nothing to bind shows
        // in the log too.
        Calls += "bind ";
        if (Bind)
            static_cast<TMUZStatMedia*>(cell.Stat)->SetMediaInd(Bind);
    }
    // The comma operator notes the call first and then returns the flag. The other one-line hooks
    // work the same way.
    bool IsTVCellValid(TMURRes&) override { return Calls += "tvValid ", Valid; }
    bool IsRadioCellValid(TMURRes&) override { return Calls += "radioValid ", Valid; }
    bool IsPressCellValid(TMURRes&) override { return Calls += "pressValid ", Valid; }
    bool ComputeOptLimitItem(TMURRes&) override { return Calls += "opt ", false; }
    bool NeedsPressDistribution(TMURRes&) override { return Calls += "needs ", false; }
    bool HasFilterPasses(const TMURRes&, const TMURResElemList&) override
    {
        return Calls += "has ", Filters;
    }
    void ApplyTVFilters(TMURRes&, const TMURResElemList&, TMURBits&, double&, double&) override
    {
        Calls += "tvFilter ";
    }
    void ApplyRadioFilters(TMURRes&, const TMURResElemList&, TMURBits&, double&, double&) override
    {
        Calls += "radioFilter ";
    }
    void ApplyPressFilters(TMURRes&, const TMURResElemList&, TMURBits&, double&, double&) override
    {
        Calls += "pressFilter ";
    }
    bool GetRadioDays(const TMURRes&, bool&) override { return Calls += "days ", false; }

    std::string Name;
    std::string Calls;
    bool Valid = true;
    bool Filters = false;
    // Not owned. Null leaves the cell's indicator alone, so that the next medium gets its turn.
    const TMUZMediaInd* Bind = nullptr;
};

class MediaHooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMediumHooks(TMURMedium::TV, &Tv);
        SetMediumHooks(TMURMedium::Radio, &Radio);
        SetMediumHooks(TMURMedium::Press, &Press);
        // The cell borrows the statistic that the fixture owns. It has to be a media statistic,
        // because the hooks cast it to TMUZStatMedia without a check.
        Cell.Stat = Stat.get();
    }
    void TearDown() override
    {
        // The registration is global and points to members of this fixture, so it must not outlast
        // the test.
        for (TMURMedium m : {TMURMedium::TV, TMURMedium::Radio, TMURMedium::Press})
            SetMediumHooks(m, nullptr);
    }
    TRecordingHooks Tv{"tv"}, Radio{"radio"}, Press{"press"};
    // Declared before Cell, so it is destroyed after the cell that points to it.
    std::unique_ptr<TMUZStat> Stat = TMUZStatMediaIndCol::Class().CreateStat();
    TMURRes Cell{nullptr};
};

TEST_F(MediaHooksTest, EachHookGoesToItsOwnMedium)
{
    TMURMediaHooks& hooks = MediaHooks();
    TMURResElemList elems(false);
    TMURBits flags(3, true);
    double n = 0, w = 0;
    bool days = false;
    // With press alone invalid, the three answers below also show whose result came back, not just
    // who was called.
    Press.Valid = false;
    EXPECT_TRUE(hooks.IsTVCellValid(Cell));
    EXPECT_TRUE(hooks.IsRadioCellValid(Cell));
    EXPECT_FALSE(hooks.IsPressCellValid(Cell));
    // These three hooks carry no hint in their arguments which medium they are for: the limit item
    // and the distribution belong to press, the days to radio.
    hooks.ComputeOptLimitItem(Cell);
    hooks.NeedsPressDistribution(Cell);
    hooks.GetRadioDays(Cell, days);
    hooks.ApplyTVFilters(Cell, elems, flags, n, w);
    hooks.ApplyRadioFilters(Cell, elems, flags, n, w);
    hooks.ApplyPressFilters(Cell, elems, flags, n, w);
    EXPECT_EQ(Tv.Calls, "tvValid tvFilter ");
    EXPECT_EQ(Radio.Calls, "radioValid days radioFilter ");
    EXPECT_EQ(Press.Calls, "pressValid opt needs pressFilter ");
}

TEST_F(MediaHooksTest, FilterPassesRunWhenAnyMediumAsks)
{
    TMURResElemList elems(false);
    EXPECT_FALSE(MediaHooks().HasFilterPasses(Cell, elems));
    Radio.Filters = true;
    EXPECT_TRUE(MediaHooks().HasFilterPasses(Cell, elems));
    // Switched off again, so that press is the one medium asking in the last check.
    Radio.Filters = false;
    Press.Filters = true;
    EXPECT_TRUE(MediaHooks().HasFilterPasses(Cell, elems));
}

TEST_F(MediaHooksTest, TelevisionIsBoundFirstThenRadioThenPress)
{
    // Three separate objects, told apart by address; nothing is computed with them.
    TMUZPressInd_AR a(nullptr, nullptr, "a"), b(nullptr, nullptr, "b"), c(nullptr, nullptr, "c");
    auto bound = [&] {
        Cell.BindMediaIndicator();
        return static_cast<TMUZStatMedia*>(Cell.Stat)->MediaInd();
    };
    struct TCase {
        const TMUZMediaInd *TV, *Radio, *Press, *Expected;
    };
    // One cell serves the four cases in turn. The last expects null after c was bound in the
    // third, so binding must also drop the indicator left from before.
    for (const TCase& k : {TCase{&a, &b, &c, &a}, TCase{nullptr, &b, &c, &b},
                           TCase{nullptr, nullptr, &c, &c}, TCase{nullptr, nullptr, nullptr, nullptr}}) {
        Tv.Bind = k.TV;
        Radio.Bind = k.Radio;
        Press.Bind = k.Press;
        EXPECT_EQ(bound(), k.Expected);
    }
    // Television is asked in each of the four cases, also when it has nothing to bind.
    EXPECT_EQ(Tv.Calls, "bind bind bind bind ");
}

TEST_F(MediaHooksTest, AMediumWithoutHooksAnswersValidAndNotHandled)
{
    SetMediumHooks(TMURMedium::Press, nullptr);
    // Without hooks for a medium its cells count as valid and its indicators as not computed, so a
    // caller needs no check of its own for a missing medium.
    EXPECT_TRUE(MediaHooks().IsPressCellValid(Cell));
    EXPECT_FALSE(MediaHooks().ComputePressInsertIndicator(Cell));
}

} // namespace
