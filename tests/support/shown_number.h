#pragma once
// The number a grid or export text shows ("46.8", "1,234"): the text without blanks and
// thousands commas must be one number whole.
#include <gtest/gtest.h>

#include <string>

inline double ShownNumber(const std::string& text)
{
    std::string digits;
    for (char ch : text)
        if (ch != ' ' && ch != ',')
            digits += ch;
    std::size_t used = 0;
    const double value = std::stod(digits, &used);
    EXPECT_EQ(used, digits.size()) << text;
    return value;
}
