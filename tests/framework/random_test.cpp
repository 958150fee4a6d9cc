/*
 * Checks the default random generator and the helpers that draw from it. The generator is tested
 * for its fixed sequence, for replay from a seed read back, and for range and spread. The helpers
 * mostly run on a scripted generator that hands out prepared values and records the ranges it was
 * asked for, so their arithmetic can be compared with exact results.
 */
#include "framework/random.h"
#include "framework/kernel.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Returns scripted values so that callers' use of the generator can be checked exactly.
class TScriptedRandGen : public TQORRandGen {
public:
    // Must hold at least as many values as the tested call draws, because front() on an empty
    // deque is undefined; the same goes for Reals.
    std::deque<std::int32_t> Ints;
    std::deque<double> Reals;
    std::vector<std::int32_t> AskedN;

    std::int32_t GetSeed() const override { return 0; }
    void SetSeed(std::int32_t) override {}
    std::int32_t RandomInt(std::int32_t n) override
    {
        AskedN.push_back(n);
        std::int32_t v = Ints.front();
        Ints.pop_front();
        return v;
    }
    double RandomReal() override
    {
        double v = Reals.front();
        Reals.pop_front();
        return v;
    }
    void Randomize() override {}
};

TEST(TQORRandGenDefault, SequenceIsFixedForASeed)
{
    // The outputs are pinned so that a change of the generator (or a platform difference)
    // shows up: stored random test objects depend on it.
    TQORRandGenDefault a(12345);
    EXPECT_EQ(a.Next(), 4207900869u);
    EXPECT_EQ(a.Next(), 1317490944u);
    EXPECT_EQ(a.Next(), 2079646450u);
    EXPECT_EQ(a.Next(), 3513001552u);

    TQORRandGenDefault neg(-1);
    EXPECT_EQ(neg.Next(), 3850105811u);
    EXPECT_EQ(neg.Next(), 813802916u);

    TQORRandGenDefault ints(12345);
    std::vector<std::int32_t> got;
    for (int i = 0; i < 6; ++i)
        got.push_back(ints.RandomInt(100));
    // These agree with the raw outputs above scaled down to the range: 4207900869 * 100 / 2^32 is
    // 97.97, giving 97, and 1317490944 gives 30.67, so 30.
    EXPECT_EQ(got, (std::vector<std::int32_t>{97, 30, 48, 81, 50, 34}));
}

TEST(TQORRandGenDefault, SeedReadBackReplaysTheSequence)
{
    TQORRandGenDefault g(7);
    g.RandomReal();
    g.RandomInt(10);
    // Taken after two draws, so it is the generator's current state and not the 7 it was built
    // with; replay therefore works from the middle of a sequence.
    std::int32_t saved = g.GetSeed();
    std::vector<double> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(g.RandomReal());
    EXPECT_NE(g.GetSeed(), saved);
    g.SetSeed(saved);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g.RandomReal(), first[static_cast<size_t>(i)]);
}

TEST(TQORRandGenDefault, ValuesStayInRangeAndSpreadEvenly)
{
    TQORRandGenDefault g(2024);
    // An even spread puts 20000 / 10 = 2000 draws in each bucket, and the checks below allow 200
    // either way. The seed is fixed, so the outcome does not vary between runs.
    const int buckets = 10, draws = 20000;
    std::vector<int> intCounts(buckets), realCounts(buckets);
    for (int i = 0; i < draws; ++i) {
        std::int32_t k = g.RandomInt(buckets);
        // These are ASSERTs because the values serve as vector indexes next; one out of range must
        // end the test first.
        ASSERT_GE(k, 0);
        ASSERT_LT(k, buckets);
        ++intCounts[static_cast<size_t>(k)];
        double r = g.RandomReal();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        ++realCounts[static_cast<size_t>(r * buckets)];
    }
    for (int b = 0; b < buckets; ++b) {
        EXPECT_NEAR(intCounts[static_cast<size_t>(b)], draws / buckets, 200) << b;
        EXPECT_NEAR(realCounts[static_cast<size_t>(b)], draws / buckets, 200) << b;
    }
    // Degenerate ranges and the largest one.
    for (std::int32_t n : {0, -5, 1})
        EXPECT_EQ(g.RandomInt(n), 0) << n;
    for (int i = 0; i < 100; ++i) {
        std::int32_t k = g.RandomInt(INT32_MAX);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, INT32_MAX);
    }
}

TEST(TQORRandGenDefault, RandomizeChangesTheSeedAndDefaultIsShared)
{
    TQORRandGenDefault g(0);
    g.Randomize();
    std::int32_t s1 = g.GetSeed();
    TQORRandGenDefault h(s1);
    EXPECT_EQ(g.RandomReal(), h.RandomReal());

    TQORRandGen& d = GetDefaultRandGen();
    EXPECT_EQ(&d, &GetDefaultRandGen());
    // The shared generator is seen by other users in the process, so its seed is put back at the
    // end.
    std::int32_t saved = d.GetSeed();
    d.SetSeed(99);
    EXPECT_EQ(GetDefaultRandGen().GetSeed(), 99);
    d.SetSeed(saved);
}

TEST(RandomBetween, ScalesTheRealIntoTheInterval)
{
    // The expected value is lower + real * (upper - lower). For the third case that is -4 + 0.25 *
    // 8 = -2, and for the reversed bounds 5 + 0.5 * (1 - 5) = 3.
    struct Case {
        double real, lower, upper, expected;
    } cases[] = {
        {0.0, 2.0, 5.0, 2.0},
        {0.5, 2.0, 5.0, 3.5},
        {0.25, -4.0, 4.0, -2.0},
        {0.5, 5.0, 1.0, 3.0},  // bounds given the wrong way round are used as given
    };
    for (const Case& c : cases) {
        TScriptedRandGen g;
        g.Reals = {c.real};
        EXPECT_DOUBLE_EQ(RandomBetween(g, c.lower, c.upper), c.expected);
    }
}

TEST(MakeRandomString, PicksMembersInAscendingCodeOrder)
{
    std::bitset<256> set;
    for (int ch : {int('z'), int('a'), int('m'), 0xE9})
        set.set(static_cast<size_t>(ch));
    TScriptedRandGen g;
    // Indexes into the set sorted by code: a is 0, m is 1, z is 2 and 0xE9 is 3. So 0, 3, 2, 1, 1
    // spells a, 0xE9, z, m, m.
    g.Ints = {0, 3, 2, 1, 1};
    std::string s = MakeRandomString(g, 5, set);
    EXPECT_EQ(s, std::string("a\xE9zmm"));
    // Five draws, one per character, each over the four members of the set.
    EXPECT_EQ(g.AskedN, (std::vector<std::int32_t>(5, 4)));

    TQORRandGenDefault real(5);
    std::bitset<256> digits;
    for (char ch = '0'; ch <= '9'; ++ch)
        digits.set(static_cast<unsigned char>(ch));
    std::string d = MakeRandomString(real, 200, digits);
    ASSERT_EQ(d.size(), 200u);
    for (char ch : d)
        EXPECT_TRUE(ch >= '0' && ch <= '9');
    // A length of zero or below gives an empty string, not an error.
    EXPECT_EQ(MakeRandomString(real, 0, digits), "");
    EXPECT_EQ(MakeRandomString(real, -3, digits), "");
}

TEST(MakeRandomString, EmptySetIsAnError)
{
    TQORRandGenDefault g(1);
    EXPECT_THROW(MakeRandomString(g, 3, std::bitset<256>()), EQORException);
}

}  // namespace
