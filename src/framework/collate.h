#pragma once
// Comparison of display texts for sorting: without regard to case, by the collation of the
// user's locale.
#include <string>
#include <string_view>

// Compares two UTF-8 texts without regard to case by the collation of the user's locale (the
// environment's LC_COLLATE and LC_CTYPE); answers -1, 0 or +1. When the user's locale cannot be
// made, the case-folded code points are compared instead. Bytes that are not valid UTF-8 count
// as characters of their own, so distinct texts never compare equal by being unreadable.
int CompareTextNoCase(std::string_view a, std::string_view b);

// The case-folded code points of a UTF-8 text, in the same form the fallback compares.
std::u32string FoldTextCase(std::string_view text);
