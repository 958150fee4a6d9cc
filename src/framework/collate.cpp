/*
 * Both texts are decoded and folded by a fixed table, and equality is decided on that folded form
 * before any locale is asked. Unequal texts are then ordered by the collation facet of the user's
 * locale, which is created on the first such comparison and shared afterwards. If the locale or a
 * facet fails, plain code-point order decides.
 */
#include "framework/collate.h"

#include "framework/strutils.h"

#include <locale>
#include <optional>

namespace {

// Simple lower-case mapping of the Latin, Greek and Cyrillic letters; the rest stay as they are.
char32_t FoldCodePoint(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 0x20;
    if (c < 0xC0)
        return c;
    if ((c <= 0xDE && c != 0xD7))
        return c + 0x20;
    // Capitals are even here and their small letters follow, so setting the low bit maps 0x104 to
    // 0x105 and leaves 0x105 alone.
    if (c >= 0x100 && c <= 0x137 && c != 0x130)
        return c | 1;
    // In this block the capitals are odd: 0x141 becomes 0x142.
    if (c >= 0x139 && c <= 0x148)
        return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177)
        return c | 1;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x179 && c <= 0x17E)
        return (c & 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

// The user's locale, made once; none when the environment names a locale that cannot be made.
const std::optional<std::locale>& UserLocale()
{
    static const std::optional<std::locale> locale = []() -> std::optional<std::locale> {
        try {
            return std::locale("");
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }();
    return locale;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

} // namespace

std::u32string FoldTextCase(std::string_view text)
{
    std::u32string folded = DecodeUtf8(text);
    for (auto& c : folded)
        c = FoldCodePoint(c);
    return folded;
}

int CompareTextNoCase(std::string_view a, std::string_view b)
{
    std::u32string fa = FoldTextCase(a);
    std::u32string fb = FoldTextCase(b);
    if (fa == fb)
        return 0;
    const auto& locale = UserLocale();
    // With a 16-bit wchar_t, copying the code points one by one would cut off those above U+FFFF.
    if (locale && sizeof(wchar_t) == sizeof(char32_t)) {
        try {
            const auto& ctype = std::use_facet<std::ctype<wchar_t>>(*locale);
            const auto& collate = std::use_facet<std::collate<wchar_t>>(*locale);
            std::wstring wa(fa.begin(), fa.end());
            std::wstring wb(fb.begin(), fb.end());
            ctype.tolower(wa.data(), wa.data() + wa.size());
            ctype.tolower(wb.data(), wb.data() + wb.size());
            const int r = collate.compare(wa.data(), wa.data() + wa.size(), wb.data(),
                                          wb.data() + wb.size());
            return Sign(r);
        } catch (const std::exception&) {
            // falls through to the code-point order
        }
    }
    // Equal folded texts have already returned, so one of the two must be smaller.
    return fa < fb ? -1 : 1;
}
