/*
 * Tests how texts with language tags are resolved and how the current language is chosen. Most
 * tests use a manager of their own; the command line test works on the shared one and on global
 * arguments, and therefore has to restore both.
 */
#include "framework/cmdline.h"
#include "framework/lang.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

// One tagged text with its expected result in both languages. Text before the first language tag
// or after <*> belongs to all languages, so "<PLK>a<*>b" gives "b" in English and "ab" in Polish.
// A language without a part of its own gets nothing there, and other tags such as <b> stay as
// text.
struct TranslateCase {
    const char* text;
    const char* english;
    const char* polish;
};

class TranslateTest : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(TranslateTest, ResolvesEachLanguage)
{
    const TranslateCase& c = GetParam();
    TQORLangManager m;
    // The manager stays in English for both checks, so the Polish result must come from the code
    // passed in.
    m.Init("enu");
    EXPECT_EQ(m.TranslateTo(c.text, "enu"), c.english);
    EXPECT_EQ(m.TranslateTo(c.text, "plk"), c.polish);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TranslateTest,
    ::testing::Values(TranslateCase{"<PLK>Błąd<ENU>Error", "Error", "Błąd"},
                      TranslateCase{"Plik: <PLK>brak<ENU>none", "Plik: none", "Plik: brak"},
                      TranslateCase{"<PLK>a<*>b", "b", "ab"},
                      TranslateCase{"<PLK>Tak", "", "Tak"},
                      TranslateCase{"<plk>tak<enu>yes", "yes", "tak"},
                      TranslateCase{"<PLK>x < y<ENU>a < b", "a < b", "x < y"},
                      TranslateCase{"no tags at all", "no tags at all", "no tags at all"},
                      TranslateCase{"<b>bold</b><ENU> en", "<b>bold</b> en", "<b>bold</b>"},
                      TranslateCase{"<PLK>a<ENU>b<*> - <PLK>c<ENU>d", "b - d", "a - c"},
                      TranslateCase{"unclosed <ENU", "unclosed <ENU", "unclosed <ENU"},
                      TranslateCase{"", "", ""}));

TEST(LangManager, TranslateReplacesLineBreakEscapes)
{
    TQORLangManager m;
    m.Init("enu");
    // The text holds a backslash and an n, not a line break. The pair becomes CR LF, or the second
    // argument if one is given.
    EXPECT_EQ(m.Translate("Linia\\nDruga"), "Linia\r\nDruga");
    EXPECT_EQ(m.Translate("Linia\\nDruga", " "), "Linia Druga");
}

TEST(LangManager, MatchLanguage)
{
    TQORLangManager m;
    m.Init("enu");
    // Case does not matter and "pl" is enough for Polish; an unknown or empty name ends up as
    // English here.
    const std::pair<const char*, const char*> cases[] = {
        {"ENU", "enu"}, {"eng", "enu"}, {"pl", "plk"}, {"deu", "enu"}, {"PLK", "plk"}, {"", "enu"}};
    for (auto& [name, code] : cases)
        EXPECT_EQ(m.MatchLanguage(name), code) << name;
}

TEST(LangManager, SetLanguageKeepsPreviousOnlyOnChange)
{
    TQORLangManager m;
    m.Init("plk");
    m.SetLanguage("enu");
    EXPECT_EQ(m.Language(), "enu");
    EXPECT_EQ(m.PreviousLanguage(), "plk");
    // The same language in upper case is no change, so Polish remains the previous one, and the
    // true passed below selects it.
    m.SetLanguage("ENU");
    EXPECT_EQ(m.PreviousLanguage(), "plk");
    EXPECT_EQ(m.TranslateCurrent("<PLK>a<ENU>b", true), "a");
}

TEST(LangManager, TranslatedNotificationMayChangeText)
{
    TQORLangManager m;
    m.Init("enu");
    // The callback gets the translated text by reference, so what it writes there is what the
    // caller receives.
    m.SetOnTranslated([](const std::string& code, std::string& text) { text = code + ":" + text; });
    EXPECT_EQ(m.TranslateCurrent("<PLK>a<ENU>b"), "enu:b");
}

TEST(LangManager, CommandLineLanguageWinsOnEveryAccess)
{
    ScopedLanguage restore("plk");
    // The upper-case entry is skipped and the last valid one wins, so the result is enu although
    // plk comes first.
    SetCommandLineArgs({"-lang:plk", "survey.wsv", "-lang:ENU", "-lang:enu"});
    GetLangManager().SetLanguage("plk"); // the user's choice is undone at the next access
    EXPECT_EQ(GetLangManager().Language(), "enu");
    SetCommandLineArgs({"-lang:ENU"}); // upper case is ignored
    GetLangManager().SetLanguage("plk");
    EXPECT_EQ(GetLangManager().Language(), "plk");
    // The arguments are global; left in place, they would carry over into later tests.
    SetCommandLineArgs(std::vector<std::string>{});
}

TEST(LangManager, LanguageNames)
{
    EXPECT_FALSE(GetLanguageNameByExt("PLK").empty());
    EXPECT_FALSE(GetLanguageNameByExt("enu").empty());
    EXPECT_EQ(GetLanguageNameByExt("xyz"), "");
}

} // namespace
