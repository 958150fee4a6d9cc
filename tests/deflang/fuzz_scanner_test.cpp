// Robustness of the definition-language readers against damaged texts: the scanner read token
// by token and through its typed readers, code lists, and the grammar parser on a small
// grammar. Every damaged input must end in messages (a fatal stop is fine), never in a crash,
// a hang, an overrun or undefined behaviour; the sanitizer build catches the last two.
#include "deflang/code_lists.h"
#include "deflang/def_scanner.h"
#include "deflang/grammar.h"
#include "deflang/grammar_values.h"
#include "grammar_fixture.h"
#include "support/example_survey.h"
#include "support/lang_fixture.h"
#include "support/text_mutator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Texts with every kind of token of the language: keywords and terminals, integers, floats,
// strings with language parts, long texts with comment lines, binary data, comments.
const char* const ScannerSample =
    "/* block\r\n comment */ def block name = \"<PLK>Nazwa<ENU>Name\"; // line comment\r\n"
    "  count = -12; ratio = 3.25e-2; flag = 1; id = a.b@c_d;\r\n"
    "  text = <<first line\r\n//! dropped\r\nsecond line>>;\r\n"
    "  data = $0A1bFF; guid = \"{01234567-89AB-CDEF-0123-456789ABCDEF}\";\r\n"
    "  days = mon:fri, sun; list = [1, 2, 3]; names = a, b, c;\r\n"
    "  cond = (x >= 1 and y < 2) or not z in [1:2]; date = 2023/1/31;\r\n"
    "end;\r\n";

const std::vector<std::string> CodeListSamples = {
    "1, 2, 5:9, min:0, 100:max, > 3.5, >= -7, < 0, <= 12.25, : 4, 8 :",
    "-2147483648 : 2147483647, 0.5, -0.5:-0.25",
    "3 ; 4",
    "1:2]",
};

// A small grammar: ordered head with typed keys, nested entries, a unique block.
class TFuzzParser : public TMUVParser {
public:
    TFuzzParser() : TMUVParser(true)
    {
        AddHeadDef(*Root, "FZ");

        auto* entry = Root->AddDef(std::make_unique<TMUVDefComplex>("entry", dfNested, "FZ"));
        entry->AddDef(std::make_unique<TMUVDefSimpleStringShort>("name", dfMandatory | dfUnique));
        entry->AddDef(std::make_unique<TMUVDefSimpleInteger>("level", dfUnique | dfInherit));
        auto* style =
            entry->AddDef(std::make_unique<TMUVDefComplex>("style", dfUnique | dfInherit, "FZ"));
        style->AddDef(std::make_unique<TMUVDefSimpleIdentifier>("colour", dfUnique));

        auto* files = Root->AddDef(std::make_unique<TMUVDefComplex>("files", dfUnique, "FZ"));
        files->AddDef(std::make_unique<TMUVDefSimpleStringShort>("path", dfMandatory | dfUnique));
    }
};

const char* const GrammarSample =
    "def head id = h1; name = \"<PLK>N<ENU>N\"; info = <<long\r\ntext>>; hidden = 1;\r\n"
    "  count = 42; mode = base; colours = red, blue; words = []; notes = \"a\", <<b>>;\r\n"
    "  date = 2024/2/29; legacy = old;\r\n"
    "end;\r\n"
    "def entry name = \"a\"; level = 2;\r\n"
    "  def style colour = red; end;\r\n"
    "  def entry name = \"b\"; def entry name = \"c\"; end; end;\r\n"
    "end;\r\n"
    "def files path = \"x\"; end;\r\n";

constexpr std::chrono::seconds InputLimit{5};

std::string Label(const char* what, std::uint32_t seed, int round)
{
    return std::string(what) + " seed " + std::to_string(seed) + " round " + std::to_string(round);
}

// Reads every token; the scanner must advance and keep its positions inside the text.
void ScanAll(const std::string& text, const std::string& label)
{
    TQORMsgList msgs;
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &msgs);
    const std::int64_t budget = static_cast<std::int64_t>(text.size()) + 2;
    std::int64_t tokens = 0;
    std::int32_t lastEnd = 1;
    try {
        while (!scanner->NextToken()->IsA(TQORTokenEOF::Class)) {
            const TQORToken& t = *scanner->Token();
            ASSERT_LE(++tokens, budget) << "scanner does not advance: " << label;
            ASSERT_GE(t.StartPos().Pos, lastEnd) << label;
            ASSERT_GT(t.EndPos().Pos, t.StartPos().Pos) << label;
            ASSERT_LE(t.EndPos().Pos, scanner->SourceLength() + 1) << label;
            lastEnd = t.EndPos().Pos;
            (void)scanner->SourceText(t.StartPos(), t.EndPos());
        }
    } catch (const EMsgList_FatalError&) {
        // A fatal message ends the reading; that is an answer, not a fault.
    }
}

// Walks the text with the typed readers, each tried on the identifier at hand as its key, as
// section readers do; what no reader takes is skipped token by token.
void ReadAll(const std::string& text, const std::string& label, TTextMutator& pick)
{
    TQORMsgList msgs(0, 50);
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &msgs);
    const std::int64_t budget = 4 * static_cast<std::int64_t>(text.size()) + 8;
    std::int64_t steps = 0;
    TQORLangManager languages;
    languages.AddLanguage("plk");
    languages.AddLanguage("enu");
    try {
        scanner->NextToken();
        while (!scanner->Token()->IsA(TQORTokenEOF::Class)) {
            ASSERT_LE(++steps, budget) << "readers do not advance: " << label;
            const TQORToken* token = scanner->Token();
            if (token->IsA(TMUVTokenDefStart) && pick.Below(4) == 0) {
                const TQORTextPos start = token->StartPos();
                scanner->NextToken();
                scanner->SkipDefinition(start);
                continue;
            }
            if (!token->IsA(TQORTokenIdentifier::Class)) {
                scanner->NextToken();
                continue;
            }
            const std::string key = token->GetText();
            bool read = false;
            std::string s;
            std::int32_t n = 0;
            double x = 0;
            bool flag = false;
            TQORDaySet days;
            TGUID guid{};
            TDynByteArr bytes;
            std::unique_ptr<TMUVTextList> textList;
            std::unique_ptr<TMUVIntegerList> intList;
            switch (pick.Below(13)) {
            case 0: read = scanner->ReadString(key, s, true, false, &languages); break;
            case 1: read = scanner->ReadString(key, s, false, true); break;
            case 2: read = scanner->ReadInteger(key, n); break;
            case 3: read = scanner->ReadNumber(key, x); break;
            case 4: read = scanner->ReadBoolean(key, flag); break;
            case 5: read = scanner->ReadDaySet(key, days); break;
            case 6: read = scanner->ReadGUID(key, guid); break;
            case 7: read = scanner->ReadBinData(key, bytes); break;
            case 8: read = scanner->ReadIdentifierList(key, textList); break;
            case 9: read = scanner->ReadStringList(key, textList, true, true, &languages); break;
            case 10: read = scanner->ReadIntegerList(key, intList); break;
            case 11: scanner->SkipStatement(true); break;
            default: read = scanner->ReadIdentifier(key, s); break;
            }
            (void)read;
            // A reader that took nothing leaves the key standing; step over it.
            if (scanner->Token() == token)
                scanner->NextToken();
        }
    } catch (const EMsgList_FatalError&) {
    }
}

std::unique_ptr<TMUVCodeList> ReadCodes(const std::string& text, bool withEnd)
{
    TQORMsgList msgs(0, 50);
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &msgs);
    auto list = std::make_unique<TMUVCodeList>();
    try {
        scanner->NextToken();
        ReadCodeList(*list, *scanner, withEnd ? &TMUVTokenInstrSep : nullptr);
        if (list->Count() > 0) {
            // The read list must survive its own text forms and queries.
            (void)CodeListToUSAString(*list);
            for (int i = 0; i < list->Count(); ++i) {
                const TMUVCode& code = *GetCodeItem(*list, i);
                (void)code.AsUSAText();
                (void)code.GetQueryStr("q");
                (void)code.IntWidth(-100, 10, 100, 10);
                (void)code.IntWidthMin(std::numeric_limits<std::int32_t>::min(), 1000);
                (void)code.IntWidthMax(std::numeric_limits<std::int32_t>::max(), 1000);
            }
            NormalizeCodeList(*list);
        }
    } catch (const EMsgList_FatalError&) {
    }
    return list;
}

// ---------------------------------------------------------------------------------------

TEST(FuzzScanner, DamagedTextsAreScannedTokenByTokenAndThroughTheReaders)
{
    ScopedLanguage english("enu");
    TReadWatchdog watchdog(InputLimit);
    const std::vector<std::string> seeds = {ScannerSample, ExampleSurveyDefinition()};
    for (std::uint32_t seed = 1; seed <= 2; ++seed) {
        TTextMutator mutator(seed);
        for (int round = 0; round < 80; ++round) {
            const std::string& base = seeds[static_cast<std::size_t>(round) % seeds.size()];
            const std::string text = mutator.Mutate(base);
            const std::string label = Label("scanner", seed, round);
            watchdog.Arm(label, text);
            ScanAll(text, label);
            ReadAll(text, label, mutator);
            watchdog.Disarm();
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(FuzzScanner, EveryTruncationOfTheSamplesIsScanned)
{
    TReadWatchdog watchdog(InputLimit);
    TTextMutator pick(7);
    for (const std::string& base : {std::string(ScannerSample), std::string(GrammarSample)}) {
        for (std::size_t cut = 0; cut <= base.size(); ++cut) {
            const std::string text = base.substr(0, cut);
            const std::string label = "truncated at " + std::to_string(cut);
            watchdog.Arm(label, text);
            ScanAll(text, label);
            ReadAll(text, label, pick);
            watchdog.Disarm();
            if (HasFatalFailure())
                return;
        }
    }
}

// Texts that once stopped or derailed a reader, and inputs at the edges of the lexer.
TEST(FuzzScanner, EdgeInputsAreScanned)
{
    TTextMutator pick(3);
    const std::vector<std::string> cases = {
        "",
        std::string(1, '\0'),
        std::string("a\0b", 3),
        "\r",
        "\r\r\r",
        "\xff\xfe",
        "\xe2\x82",
        "\"",
        "\"\r\n\"",
        "<<",
        "<<<<>>",
        "/*",
        "/* /* */",
        "//",
        "$",
        "$0",
        "$zz",
        "1e",
        "1e99999",
        "99999999999999999999999999",
        "-2147483648",
        "1.",
        "x = 1.2.3;",
        "{",
        std::string(5000, '('),
        std::string(3000, '-') + "1;",
        TTextMutator::NestedDefs(3000),
    };
    for (const std::string& text : cases) {
        ScanAll(text, "edge input");
        ReadAll(text, "edge input", pick);
    }
}

TEST(FuzzCodeList, DamagedCodeListsAreReadIntoValidCodes)
{
    ScopedLanguage english("enu");
    TReadWatchdog watchdog(InputLimit);
    TTextMutator mutator(11);
    for (int round = 0; round < 800; ++round) {
        const std::string& base = CodeListSamples[static_cast<std::size_t>(round) % CodeListSamples.size()];
        const std::string text = mutator.Mutate(base);
        watchdog.Arm(Label("code list", 11, round), text);
        auto list = ReadCodes(text, round % 2 == 0);
        watchdog.Disarm();
        for (int i = 0; i < list->Count(); ++i) {
            const TMUVCode& code = *GetCodeItem(*list, i);
            // A code's ends are numbers: no NaN gets into a list.
            EXPECT_FALSE(std::isnan(code.LowerValue()) || std::isnan(code.UpperValue()))
                << text;
        }
    }
}

TEST(FuzzGrammar, DamagedTextsAreParsedOnTheSmallGrammar)
{
    ScopedLanguage english("enu");
    TReadWatchdog watchdog(InputLimit);
    TFuzzParser parser;
    TQORLangManager languages;
    languages.AddLanguage("plk");
    languages.AddLanguage("enu");
    TTextMutator mutator(23);
    for (int round = 0; round < 400; ++round) {
        const std::string text =
            round == 0 ? std::string(GrammarSample) : mutator.Mutate(GrammarSample);
        watchdog.Arm(Label("grammar", 23, round), text);
        TQORMsgList msgs(0, round % 3 == 0 ? 5 : 0);
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &msgs);
        parser.SetReportUnknownKeys(round % 2 == 0);
        try {
            parser.Parse(&languages, *scanner, nullptr);
        } catch (const EMsgList_FatalError&) {
        }
        watchdog.Disarm();
        if (round == 0) {
            EXPECT_EQ(msgs.Count(), 0) << "the undamaged sample reads cleanly";
        }
    }
}

std::vector<std::string> ParseSmallGrammar(const std::string& text)
{
    TFuzzParser parser;
    TQORMsgList msgs;
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &msgs);
    try {
        parser.Parse(static_cast<const TQORLangManager*>(nullptr), *scanner, nullptr);
    } catch (const EMsgList_FatalError&) {
    }
    std::vector<std::string> result;
    for (int i = 0; i < msgs.Count(); ++i) {
        const TQORMsg* m = msgs.GetMsg(i);
        result.push_back(std::to_string(m->GetPos().Line) + ":" +
                         std::to_string(m->GetPos().Col) + " " + m->GetText());
    }
    return result;
}

// Entries one level deeper than allowed: the deepest is reported and skipped with what it
// holds, and the parse goes on after it.
TEST(FuzzGrammar, BlocksNestedTooDeeplyAreSkippedAndParsingGoesOn)
{
    ScopedLanguage english("enu");
    const int levels = MUVMaxBlockDepth + 2;
    std::string text = "def head id = h1; name = \"N\"; end;\r\n";
    for (int i = 0; i < levels; ++i)
        text += "def entry name = \"e\";\r\n";
    for (int i = 0; i < levels; ++i)
        text += "end;\r\n";
    text += "def files path = \"x\"; end;\r\n";
    text += "def files path = \"y\"; end;\r\n";
    // The repeated block after the nest shows that parsing went on.
    EXPECT_EQ(ParseSmallGrammar(text),
              (std::vector<std::string>{std::to_string(MUVMaxBlockDepth + 2) +
                                            ":1 Blocks nested too deeply.",
                                        std::to_string(2 * levels + 3) + ":5 Definition repeated."}));
}

// Entries nested far deeper than any stack holds, mostly left open: refused with messages.
TEST(FuzzGrammar, DeeplyNestedBlocksAreRefused)
{
    ScopedLanguage english("enu");
    std::string text = "def head id = h1; name = \"N\"; end;\r\n";
    for (int i = 0; i < 50000; ++i)
        text += "def entry name = \"e\"; ";
    EXPECT_FALSE(ParseSmallGrammar(text).empty());
}

} // namespace
