// Case-insensitive text comparison for sorting.
#include "framework/collate.h"

#include <gtest/gtest.h>

TEST(CollateTest, ComparesWithoutRegardToCase)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"Alpha", "alpha", 0},
        {"alpha", "beta", -1},
        {"Beta", "alpha", 1},
        {"", "a", -1},
        {"abc", "ab", 1},
        {"\xC3\x84" "pfel", "\xC3\xA4" "PFEL", 0},   // Ä / ä
        {"\xD0\x96", "\xD0\xB6", 0},           // Cyrillic Ж / ж
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x82\xC3\x93" "D\xC5\xB9", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareTextNoCase(c.a, c.b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(CompareTextNoCase(c.b, c.a), -c.expected) << c.b << " / " << c.a;
    }
}

TEST(CollateTest, InvalidBytesStayDistinct)
{
    // Two different broken sequences must not collapse into one "unreadable" text.
    EXPECT_NE(CompareTextNoCase("a\xFF", "a\xFE"), 0);
    EXPECT_EQ(CompareTextNoCase("a\xFF", "A\xFF"), 0);
    EXPECT_EQ(FoldTextCase("A\xC3"), (std::u32string{U'a', char32_t(0xDC00 + 0xC3)}));
}
