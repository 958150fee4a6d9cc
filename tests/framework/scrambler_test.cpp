/*
 * Checks that masking is a fixed one-to-one byte substitution that unmasking undoes. Each byte
 * value is fed through both functions, in both orders, and a few outputs are pinned byte for byte.
 */
#include "framework/scrambler.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string AllBytes()
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    return all;
}

TEST(Scrambler, SubstitutesThroughAPermutation)
{
    std::string masked = MaskString(AllBytes());
    ASSERT_EQ(masked.size(), 256u);
    // The set drops duplicates, so 256 entries left from 256 different input bytes mean that no
    // two of them collide.
    std::set<unsigned char> seen(masked.begin(), masked.end());
    EXPECT_EQ(seen.size(), 256u) << "two bytes share a substitute";
    for (int b = 0; b < 256; ++b)
        EXPECT_NE(static_cast<unsigned char>(masked[b]), b) << "byte " << b << " is not masked";
    EXPECT_EQ(UnmaskString(masked), AllBytes());
    EXPECT_EQ(MaskString(UnmaskString(AllBytes())), AllBytes());
}

TEST(Scrambler, KeepsLengthAndEmptyText)
{
    EXPECT_EQ(MaskString(""), "");
    EXPECT_EQ(UnmaskString(""), "");
    // The explicit length 3 keeps the zero byte; a plain literal would end at it.
    const std::string texts[] = {"a", "respondents", std::string("x\0y", 3), "\xA3\xF3\x64\x9F"};
    for (const std::string& t : texts) {
        EXPECT_EQ(MaskString(t).size(), t.size());
        EXPECT_EQ(UnmaskString(MaskString(t)), t);
    }
}

// Masked names are stored in files: the table must stay as it is.
TEST(Scrambler, TableIsStable)
{
    EXPECT_EQ(MaskString(std::string("\x00\x01\xFF", 3)), "\x26\x0C\x2F");
    EXPECT_EQ(MaskString("abc"), "\xF6\x47\xE6");
}

} // namespace
