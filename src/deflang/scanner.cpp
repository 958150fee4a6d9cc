/*
 * Cuts a source text into tokens by looking at the byte under a shared cursor and handing over to
 * the scan method that fits it. NextToken drives the work: it shifts the current token into a
 * short history, skips blanks and comments, picks a scan method and keeps the token it returns.
 * Cursor_ moves forward through AdvanceChar, which counts bytes, lines and columns together.
 * Messages found while a token is read wait in Deferred_ and reach the message list once that
 * token is current. The character sets, markers and terminal table come from SetDefaults, so
 * AfterConstruction has to run before the first NextToken.
 */
#include "deflang/scanner.h"

#include "framework/delphi.h"
#include "framework/strutils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <locale.h>

TQORCharSet MakeCharSet(std::string_view chars)
{
    TQORCharSet set;
    // The cast matters where char is signed: a byte such as 0xE9 would otherwise become a huge
    // index, and bitset::set would throw.
    for (char c : chars)
        set.set(static_cast<unsigned char>(c));
    return set;
}

TQORCharSet MakeCharRange(unsigned char first, unsigned char last)
{
    TQORCharSet set;
    // The counter is wider than a byte so that a range ending at 255 terminates. When first is
    // greater than last the set stays empty.
    for (unsigned c = first; c <= last; ++c)
        set.set(c);
    return set;
}

namespace {
bool AllDigits(std::string_view s, bool hex)
{
    if (s.empty())
        return false;
    for (char c : s) {
        const bool digit = c >= '0' && c <= '9';
        const bool hexLetter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(hex && hexLetter))
            return false;
    }
    return true;
}

// A run as a signed 32-bit integer: decimal up to 2147483647, or hexadecimal after "0x" with
// up to eight significant digits, taken as the 32-bit pattern (0xFFFFFFFF is -1).
bool RunToInt32(std::string_view run, std::int32_t& value)
{
    // A bare "0x" fails the size test and then the decimal test, so it is no integer.
    if (run.size() > 2 && run[0] == '0' && (run[1] == 'x' || run[1] == 'X')) {
        std::string_view digits = run.substr(2);
        if (!AllDigits(digits, true))
            return false;
        // Leading zeros do not count towards the eight digits: "0x00000000FF" is 255. For "0x000"
        // nothing is left, the loop below does not run and the value is 0.
        const size_t nz = digits.find_first_not_of('0');
        digits = nz == std::string_view::npos ? std::string_view() : digits.substr(nz);
        if (digits.size() > 8)
            return false;
        std::uint32_t u = 0;
        for (char c : digits) {
            // Setting bit 0x20 turns an upper-case letter into lower case, so 'F' and 'f' both
            // give 15; "0xFF" is 15 * 16 + 15 = 255.
            const int d = (c <= '9') ? c - '0' : ((c | 0x20) - 'a' + 10);
            u = u * 16 + static_cast<std::uint32_t>(d);
        }
        value = static_cast<std::int32_t>(u);
        return true;
    }
    if (!AllDigits(run, false))
        return false;
    std::int64_t v = 0;
    for (char c : run) {
        v = v * 10 + (c - '0');
        // Testing after every digit keeps v small enough that the next multiplication cannot
        // overflow 64 bits, however long the run is. 2147483648 is refused here, and ScanNumber
        // then tries it as a double.
        if (v > std::numeric_limits<std::int32_t>::max())
            return false;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

// A run as a double: digits, an optional "." with digits, an optional exponent; "." is
// always the decimal point. A value beyond the range of doubles is refused.
bool RunToDouble(const std::string& run, double& value)
{
    size_t i = 0;
    const size_t n = run.size();
    // Moves i over a run of digits and returns how many there were; the checks below use that
    // count to tell a missing part from a present one.
    auto digits = [&]() {
        const size_t from = i;
        while (i < n && run[i] >= '0' && run[i] <= '9')
            ++i;
        return i - from;
    };
    if (digits() == 0)
        return false;
    if (i < n && run[i] == '.') {
        ++i;
        // The count is ignored here, so "1." is accepted, while ".5" has already failed for want
        // of a leading digit.
        digits();
    }
    if (i < n && (run[i] == 'e' || run[i] == 'E')) {
        ++i;
        if (i < n && (run[i] == '+' || run[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    // The whole run has to be used up. This also keeps out forms that strtod would take by itself,
    // such as hexadecimal floats.
    if (i != n)
        return false;
    // The "C" locale is created once and kept, so the decimal point does not depend on the locale
    // the process runs under.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const double d = strtod_l(run.c_str(), nullptr, cLocale);
    if (std::isinf(d))
        return false;
    value = d;
    return true;
}

// The length of the UTF-8 sequence at the start of the text and its code point; a byte that
// starts no valid sequence counts alone, with its own value.
size_t Utf8CharAt(std::string_view s, std::uint32_t& code)
{
    // The text must not be empty, as its first byte is read without a check.
    const unsigned char b = static_cast<unsigned char>(s[0]);
    size_t len = 1;
    std::uint32_t cp = b;
    // 0xC0, 0xC1 and bytes above 0xF4 can start no valid sequence and keep length 1. Example: E2
    // 82 AC has length 3 and starts with 0x2; the two continuation bytes make it 0x82 and then
    // 0x20AC.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        cp = b & 0x07;
    }
    if (len == 1 || s.size() < len) {
        code = b;
        return 1;
    }
    for (size_t k = 1; k < len; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[k]);
        if ((c & 0xC0) != 0x80) {
            code = b;
            return 1;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Refuses code points written with more bytes than they need, surrogates and values above the
    // Unicode range. Two-byte sequences need no such test, because the lead byte range already
    // excludes overlong ones.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        code = b;
        return 1;
    }
    code = cp;
    return len;
}

// Pads with zeros on the left to at least three digits and never cuts: 7 gives "007", 8364 gives
// "8364".
std::string ThreeDigits(std::uint32_t code)
{
    std::string s = std::to_string(code);
    if (s.size() < 3)
        s.insert(0, 3 - s.size(), '0');
    return s;
}

// Restores a flag on leaving a scope, also by an exception.
class TFlagRestorer {
public:
    // The old value is saved in the initialiser list, before the body overwrites the flag. The
    // flag has to outlive this object, which holds only a reference to it.
    TFlagRestorer(bool& flag, bool value) : Flag_(flag), Saved_(flag) { Flag_ = value; }
    ~TFlagRestorer() { Flag_ = Saved_; }
    TFlagRestorer(const TFlagRestorer&) = delete;
    TFlagRestorer& operator=(const TFlagRestorer&) = delete;

private:
    bool& Flag_;
    bool Saved_;
};
} // namespace

// ---------------------------------------------------------------------------------------
// Construction

TQORScanner::TQORScanner(TQORMsgList* msgList) : MsgList_(msgList)
{
    // A start-of-text token stands in until the first NextToken, so Token_ can be dereferenced
    // from the beginning.
    Token_ = std::make_unique<TQORTokenBOF>(Cursor_, Cursor_);
}

TQORScanner::~TQORScanner() = default;

void TQORScanner::AfterConstruction()
{
    SetDefaults();
}

std::unique_ptr<TQORTerminalList> TQORScanner::CreateTerminalList()
{
    // Reads CaseSensitive_, so the flag has to be set before the table is made.
    return TQORTerminalList::Make(CaseSensitive_);
}

void TQORScanner::SetDefaults()
{
    Whitespace_ = MakeCharSet("\x08\x09\x0A\x0D ");
    CaseSensitive_ = false;
    LineBreak_ = "\r\n";
    IdentStart_ = MakeCharRange('A', 'Z') | MakeCharSet("_") | MakeCharRange('a', 'z');
    // The dot belongs to identifiers, so "a.b" is read as one identifier.
    IdentChars_ = MakeCharSet(".") | MakeCharRange('0', '9') | IdentStart_;
    LongTextOpen_ = "<<";
    LongTextClose_ = ">>";
    BlockCommentOpen_ = {"/*"};
    BlockCommentClose_ = {"*/"};
    NumberStart_ = MakeCharRange('0', '9');
    // A copy: an override that later extends IdentChars_ leaves NumberChars_ as it was. Letters
    // are included so that a run like "12abc" is taken whole and reported once, not split into a
    // number and a word.
    NumberChars_ = IdentChars_;
    QuoteOpen_ = "\"";
    QuoteClose_ = "\"";
    LineCommentOpen_ = {"//"};
    LongTexts_ = false;
    // Comes last because the table is built with the current CaseSensitive_. An override that
    // changes the flag after calling this method has to create the table again.
    Terminals_ = CreateTerminalList();
}

std::string TQORScanner::ReadRestOfStream(std::istream& stream)
{
    // Stream buffer iterators take the raw bytes, blanks and line ends included, without the
    // skipping that formatted input does.
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void TQORScanner::SetSource(std::string text)
{
    // Positions are 32-bit; a longer text cannot be scanned.
    if (text.size() > static_cast<size_t>(std::numeric_limits<std::int32_t>::max() - 8))
        throw EQORException("<PLK>Tekst jest za długi.<ENU>The text is too long.");
    // Only the text and its length are replaced; the cursor and the tokens stay as they are, so
    // this suits a scanner that has not read anything yet.
    Source_ = std::move(text);
    SourceLength_ = static_cast<std::int32_t>(Source_.size());
}

std::string TQORScanner::SourceText(const TQORTextPos& from, const TQORTextPos& to) const
{
    // Both ends are clamped in 64 bits, and the second is never below the first, so reversed
    // positions give an empty string. In a text of 5 bytes, positions 3 and 5 give the two bytes
    // at 3 and 4.
    const std::int64_t a = std::clamp<std::int64_t>(from.Pos, 1, std::int64_t(SourceLength_) + 1);
    const std::int64_t b = std::clamp<std::int64_t>(to.Pos, a, std::int64_t(SourceLength_) + 1);
    return Source_.substr(static_cast<size_t>(a - 1), static_cast<size_t>(b - a));
}

// ---------------------------------------------------------------------------------------
// Cursor

unsigned char TQORScanner::CurrentChar() const
{
    // A zero byte in the source also gives 0, so loops have to ask AtEnd and not rely on this
    // value.
    return AtEnd() ? 0 : static_cast<unsigned char>(Source_[static_cast<size_t>(Cursor_.Pos - 1)]);
}

bool TQORScanner::TextAt(std::string_view text) const
{
    // Outside the text only the empty string matches. Since an empty string matches everywhere,
    // callers test that a configured marker is not empty before asking for it.
    if (Cursor_.Pos < 1 || AtEnd())
        return text.empty();
    return std::string_view(Source_).substr(static_cast<size_t>(Cursor_.Pos - 1)).starts_with(text);
}

void TQORScanner::AdvanceChar()
{
    if (AtEnd())
        return;
    const unsigned char c = CurrentChar();
    // The full line break is tried before a lone LF, so CR LF is passed in one step and counts as
    // one line. With the default settings a lone CR is an ordinary character that takes a column.
    if (!LineBreak_.empty() && TextAt(LineBreak_)) {
        Cursor_.Pos += static_cast<std::int32_t>(LineBreak_.size());
        Cursor_.Col = 1;
        ++Cursor_.Line;
    } else if (c == '\n') {
        ++Cursor_.Pos;
        Cursor_.Col = 1;
        ++Cursor_.Line;
    } else {
        ++Cursor_.Pos;
        // A two-byte letter such as C3 A9 takes two steps: both move Pos, but only the first
        // raises Col.
        if ((c & 0xC0) != 0x80)
            ++Cursor_.Col;
    }
}

void TQORScanner::AdvanceChars(int count)
{
    // The count is in steps of AdvanceChar: one byte each, except that a whole line break is a
    // single step. Byte lengths may therefore be passed only for text that holds no line break of
    // several bytes.
    for (int i = 0; i < count; ++i)
        AdvanceChar();
}

// ---------------------------------------------------------------------------------------
// Messages

void TQORScanner::RecordMsg(std::unique_ptr<TQORMsg> msg, bool direct)
{
    // The direct flag is stored with the message, so that the flush later sends it by the same
    // route it would have taken at once.
    if (Deferring_) {
        Deferred_.push_back({std::move(msg), direct});
        return;
    }
    if (direct)
        MsgList_->Add(std::unique_ptr<TQORObject>(msg.release()));
    else
        MsgList_->AddMsg(std::move(msg));
}

void TQORScanner::FlushDeferredMsgs()
{
    // The queue is emptied and Deferring_ switched off before anything is recorded; otherwise
    // RecordMsg would put each message back into the queue. If the list raises its fatal stop, the
    // messages still pending are dropped with the local vector.
    std::vector<TDeferredMsg> pending = std::move(Deferred_);
    Deferred_.clear();
    Deferring_ = false;
    for (auto& d : pending)
        RecordMsg(std::move(d.Msg), d.Direct);
}

void TQORScanner::AddMsgAt(const TQORMsgClass& msgClass, const TQORTextPos& pos)
{
    // Reporting_ is checked when the message is found, not when it is flushed, so a later change
    // of the flag does not affect queued messages.
    if (Reporting_ && MsgList_)
        RecordMsg(msgClass.Create(pos), false);
}

void TQORScanner::AddMsg(const TQORMsgClass& msgClass)
{
    AddMsgAt(msgClass, Cursor_);
}

void TQORScanner::AddMsgFmtAt(const TQORMsgClass& msgClass, const TQORTextPos& pos,
                              const TDynStringArr& args)
{
    if (Reporting_ && MsgList_)
        RecordMsg(msgClass.CreateFmt(pos, args), false);
}

void TQORScanner::AddMsgFmt(const TQORMsgClass& msgClass, const TDynStringArr& args)
{
    AddMsgFmtAt(msgClass, Cursor_, args);
}

void TQORScanner::AddTextMsgAt(const TQORTextPos& pos, const TQORMsgKind& kind,
                               const std::string& text)
{
    if (Reporting_ && MsgList_)
        RecordMsg(std::make_unique<TQORMsg>(kind, text, pos), true);
}

// ---------------------------------------------------------------------------------------
// Blanks and comments

int TQORScanner::BlockCommentAt() const
{
    if (Cursor_.Pos >= SourceLength_)
        return -1;
    // The first match in list order wins, so a marker that begins with another marker has to stand
    // before it. The index also selects the entry in BlockCommentClose_, so the two lists must run
    // in parallel.
    for (size_t i = 0; i < BlockCommentOpen_.size(); ++i)
        if (!BlockCommentOpen_[i].empty() && TextAt(BlockCommentOpen_[i]))
            return static_cast<int>(i);
    return -1;
}

int TQORScanner::LineCommentAt() const
{
    if (Cursor_.Pos >= SourceLength_)
        return -1;
    for (size_t i = 0; i < LineCommentOpen_.size(); ++i)
        if (!LineCommentOpen_[i].empty() && TextAt(LineCommentOpen_[i]))
            return static_cast<int>(i);
    return -1;
}

void TQORScanner::SkipWhitespace()
{
    while (!AtEnd() && Whitespace_[CurrentChar()])
        AdvanceChar();
}

void TQORScanner::SkipBlanksAndComments()
{
    SkipWhitespace();
    // Each pass removes one comment and the blanks after it. The loop relies on the two skip
    // methods for those blanks: an override that leaves them would end the loop in front of a
    // blank.
    for (;;) {
        int index = LineCommentAt();
        if (index >= 0) {
            SkipLineComment(index);
            continue;
        }
        index = BlockCommentAt();
        if (index >= 0) {
            SkipBlockComment(index);
            continue;
        }
        break;
    }
}

void TQORScanner::SkipLineComment(int index)
{
    AdvanceChars(static_cast<int>(LineCommentOpen_.at(static_cast<size_t>(index)).size()));
    // The comment ends at a line end of either form: CR LF or a lone LF (or a lone CR).
    const unsigned char lineEnd = LineBreak_.empty() ? '\n' : static_cast<unsigned char>(LineBreak_[0]);
    while (!AtEnd() && CurrentChar() != lineEnd && CurrentChar() != '\n')
        AdvanceChar();
    // The loop above stops in front of the line break; it is passed here as whitespace, which also
    // counts the new line.
    SkipWhitespace();
}

void TQORScanner::SkipBlockComment(int index)
{
    const std::string& closer = BlockCommentClose_.at(static_cast<size_t>(index));
    AdvanceChars(static_cast<int>(BlockCommentOpen_.at(static_cast<size_t>(index)).size()));
    while (!AtEnd() && !TextAt(closer))
        AdvanceChar();
    if (AtEnd()) {
        AddMsg(TQORMsg_Error_EndOfCommentExpected);
        return;
    }
    AdvanceChars(static_cast<int>(closer.size()));
    SkipWhitespace();
}

// ---------------------------------------------------------------------------------------
// Tokens

std::unique_ptr<TQORToken> TQORScanner::ScanIdentifier()
{
    // The start is copied before the cursor moves, as the token needs both ends.
    const TQORTextPos start = Cursor_;
    const size_t from = static_cast<size_t>(Cursor_.Pos - 1);
    size_t to = from;
    if (to < Source_.size() && IdentStart_[static_cast<unsigned char>(Source_[to])])
        ++to;
    else
        return nullptr;
    while (to < Source_.size() && IdentChars_[static_cast<unsigned char>(Source_[to])])
        ++to;
    std::string text = Source_.substr(from, to - from);
    AdvanceChars(static_cast<int>(to - from));
    // The whole run is looked up, so a keyword followed directly by further identifier characters
    // remains an identifier.
    if (const TQORTokenClass* keyword = Terminals_->FindWord(text))
        return std::make_unique<TQORTerminal>(*keyword, start, std::move(text), Cursor_);
    return std::make_unique<TQORTokenIdentifier>(start, std::move(text), Cursor_);
}

std::unique_ptr<TQORToken> TQORScanner::ScanTerminal()
{
    // The cursor moves only on a match, so after a null result the caller can still treat the
    // character as unknown.
    auto match = Terminals_->MatchAt(Source_, Cursor_.Pos);
    if (!match)
        return nullptr;
    const TQORTextPos start = Cursor_;
    AdvanceChars(static_cast<int>(match->Text.size()));
    return std::make_unique<TQORTerminal>(*match->TokenClass, start, std::move(match->Text), Cursor_);
}

std::unique_ptr<TQORToken> TQORScanner::ScanNumber()
{
    const TQORTextPos start = Cursor_;
    const size_t from = static_cast<size_t>(Cursor_.Pos - 1);
    size_t to = from;
    if (to < Source_.size() && NumberStart_[static_cast<unsigned char>(Source_[to])])
        ++to;
    else
        return nullptr;
    for (;;) {
        if (to >= Source_.size())
            break;
        const char c = Source_[to];
        // A sign is taken only straight after an "e": "1e+5" is one run, while "1+5" stops after
        // the 1.
        if (NumberChars_[static_cast<unsigned char>(c)])
            ++to;
        else if ((c == '+' || c == '-') && (Source_[to - 1] == 'e' || Source_[to - 1] == 'E'))
            ++to;
        else
            break;
    }
    std::string run = Source_.substr(from, to - from);
    AdvanceChars(static_cast<int>(to - from));
    std::int32_t i;
    // The integer form is tried first: "12" becomes an integer, while "1.5" and 2147483648 become
    // floats. A run that fits neither form is reported and still returned as a text token, so the
    // parser has something to go on with.
    if (RunToInt32(run, i))
        return std::make_unique<TQORTokenInteger>(start, i, std::move(run), Cursor_);
    double d;
    if (RunToDouble(run, d))
        return std::make_unique<TQORTokenFloat>(start, d, std::move(run), Cursor_);
    AddMsg(TQORMsg_Error_InvalidNumericFormat);
    return std::make_unique<TQORTokenText>(start, std::move(run), Cursor_);
}

// Reads from behind the opener to the closer and returns the content; a doubled closer inside
// belongs to the content. With singleLine set, a line end stops the reading and is left unread.
std::string TQORScanner::ScanBody(const std::string& closer, bool singleLine,
                                  const TQORMsgClass& unterminated)
{
    const size_t c = closer.size();
    const size_t contentStart = static_cast<size_t>(Cursor_.Pos - 1);
    auto atLineEnd = [&]() {
        const unsigned char ch = CurrentChar();
        return ch == '\n' || ch == '\r' || LineBreak_.find(static_cast<char>(ch)) != std::string::npos;
    };
    for (;;) {
        while (!AtEnd() && !TextAt(closer) && !(singleLine && atLineEnd()))
            AdvanceChar();
        // Without a closer the content read so far is still returned. During NextToken the message
        // is only queued, so the token gets made before a fatal stop can be raised.
        if (AtEnd() || !TextAt(closer)) {
            AddMsg(unterminated);
            const size_t stop = static_cast<size_t>(Cursor_.Pos - 1);
            return UndoubleSubstr(Source_.substr(contentStart, stop - contentStart), closer);
        }
        const size_t at = static_cast<size_t>(Cursor_.Pos - 1);
        // A closer directly followed by another one is passed as a pair and the search goes on.
        // The pair stays in the raw slice, which goes to UndoubleSubstr together with the closer.
        if (Source_.compare(at + c, c, closer) == 0) {
            AdvanceChars(static_cast<int>(2 * c));
            continue;
        }
        // In a run of closer characters longer than the closer, the last ones close.
        if (c > 1 && Source_.compare(at + 1, c, closer) == 0)
            AdvanceChar();
        const size_t end = static_cast<size_t>(Cursor_.Pos - 1);
        std::string content = UndoubleSubstr(Source_.substr(contentStart, end - contentStart), closer);
        AdvanceChars(static_cast<int>(c));
        return content;
    }
}

std::string TQORScanner::ScanStringBody()
{
    AdvanceChars(static_cast<int>(QuoteOpen_.size()));
    return ScanBody(QuoteClose_, true, TQORMsg_Error_StringExceedsEOLn);
}

std::string TQORScanner::ScanMultiLineStringBody()
{
    AdvanceChars(static_cast<int>(LongTextOpen_.size()));
    return ScanBody(LongTextClose_, false, TQORMsg_FatalError_UnexpectedEOF);
}

std::unique_ptr<TQORToken> TQORScanner::ScanString()
{
    // An empty opener would match at every position, hence the separate test.
    if (QuoteOpen_.empty() || !TextAt(QuoteOpen_))
        return nullptr;
    const TQORTextPos start = Cursor_;
    std::string content = ScanStringBody();
    return std::make_unique<TQORTokenString>(start, std::move(content), Cursor_);
}

std::unique_ptr<TQORToken> TQORScanner::ScanMultiLineString()
{
    // With LongTexts_ off the opener is left alone, and NextToken offers the same characters to
    // ScanTerminal.
    if (!LongTexts_ || LongTextOpen_.empty() || !TextAt(LongTextOpen_))
        return nullptr;
    const TQORTextPos start = Cursor_;
    std::string content = ScanMultiLineStringBody();
    return std::make_unique<TQORTokenStringMultiLine>(start, std::move(content), Cursor_);
}

std::unique_ptr<TQORToken> TQORScanner::ScanAnyString()
{
    // Both kinds are tried because their openers may begin with the same byte; NextToken has
    // compared only that first byte.
    if (auto token = ScanString())
        return token;
    return ScanMultiLineString();
}

std::unique_ptr<TQORToken> TQORScanner::ScanBinData()
{
    if (CurrentChar() != '$')
        return nullptr;
    static const TQORCharSet runChars = MakeCharSet("._") | MakeCharRange('0', '9') |
                                        MakeCharRange('A', 'Z') | MakeCharRange('a', 'z');
    const TQORTextPos start = Cursor_;
    AdvanceChar();
    const size_t from = static_cast<size_t>(Cursor_.Pos - 1);
    size_t to = from;
    while (to < Source_.size() && runChars[static_cast<unsigned char>(Source_[to])])
        ++to;
    std::string run = Source_.substr(from, to - from);
    AdvanceChars(static_cast<int>(to - from));
    try {
        // The token's constructor judges the run and throws when it refuses it. Other exceptions
        // pass on to NextToken.
        return std::make_unique<TQORTokenBinData>(start, std::move(run), Cursor_);
    } catch (const EQORInvalidBinData&) {
        AddMsg(TQORMsg_Error_InvalidBinData);
        return nullptr;
    }
}

const TQORToken* TQORScanner::NextToken()
{
    // The oldest token is destroyed here, so pointers to it obtained from OlderToken() end with
    // this call. Token_ stays null until the new token is ready, so the scan methods must not use
    // the current token.
    OlderToken_ = std::move(PrevToken_);
    PrevToken_ = std::move(Token_);
    Deferring_ = true;
    try {
        std::unique_ptr<TQORToken> token;
        while (!token) {
            const TQORTextPos remembered = Cursor_;
            SkipBlanksAndComments();
            if (AtEnd()) {
                // The end token is placed where this pass began, before any trailing blanks and
                // comments. The cursor stays there too, so a further call gives an end token
                // again.
                Cursor_ = remembered;
                token = std::make_unique<TQORTokenEOF>(Cursor_, Cursor_);
                break;
            }
            const unsigned char c = CurrentChar();
            // The order of the tests decides when sets overlap. A terminal that begins with an
            // identifier character is found only through the word lookup in ScanIdentifier.
            if (IdentStart_[c]) {
                token = ScanIdentifier();
            } else if (!QuoteOpen_.empty() && c == static_cast<unsigned char>(QuoteOpen_[0])) {
                token = ScanAnyString();
                if (!token)
                    token = ScanTerminal();
            } else if (NumberStart_[c]) {
                token = ScanNumber();
            } else if (!LongTextOpen_.empty() && c == static_cast<unsigned char>(LongTextOpen_[0])) {
                token = ScanAnyString();
                if (!token)
                    token = ScanTerminal();
            } else if (c == '$') {
                token = ScanBinData();
                if (!token)
                    token = ScanTerminal();
            } else {
                token = ScanTerminal();
            }
            if (!token && !AtEnd()) {
                // An unknown character (a whole UTF-8 sequence) is reported and skipped.
                std::uint32_t code = 0;
                const size_t len =
                    Utf8CharAt(std::string_view(Source_).substr(static_cast<size_t>(Cursor_.Pos - 1)), code);
                std::string shown = Source_.substr(static_cast<size_t>(Cursor_.Pos - 1), len);
                // A valid single byte is below 0x80, so this pair of conditions picks out exactly
                // the bytes that Utf8CharAt refused.
                if (len == 1 && code >= 0x80)
                    shown = "\xEF\xBF\xBD"; // a byte that is no UTF-8 character
                AddMsgFmt(TQORMsg_Error_UnknownSymbol, {shown, ThreeDigits(code)});
                AdvanceChars(static_cast<int>(len));
            }
        }
        Token_ = std::move(token);
    } catch (...) {
        // The scanner always has a current token, even when reading stopped half-way.
        Deferring_ = false;
        Deferred_.clear();
        // Token_ was moved into the history above, so an exception during reading would leave it
        // null, and callers dereference it without a check.
        if (!Token_)
            Token_ = std::make_unique<TQORTokenEOF>(Cursor_, Cursor_);
        throw;
    }
    // Has to follow the assignment of Token_: recording may raise a fatal stop, and by then the
    // scanner is already in its new state.
    FlushDeferredMsgs();

    // An end position may lie one past the last byte, hence the cap: 11 in a text of 10 bytes
    // would give 1.1. The length test prevents a division by zero.
    if (OnProgress_ && SourceLength_ > 0 && Token_->EndPos().Pos > 0)
        OnProgress_(std::min(1.0, static_cast<double>(Token_->EndPos().Pos) / SourceLength_));
    return Token_.get();
}

bool TQORScanner::SkipToken(const TQORTokenClass& tokenClass)
{
    // When the class does not match, nothing is read and the current token stays.
    if (!Token_->IsA(tokenClass))
        return false;
    NextToken();
    return true;
}

bool TQORScanner::SkipKeyword(std::string_view word)
{
    if (!Token_->IsA(TQORTokenIdentifier::Class))
        return false;
    const std::string& text = Token_->GetText();
    if (CaseSensitive_ ? text != word : !SameText(text, word))
        return false;
    NextToken();
    return true;
}

bool TQORScanner::SkipTo(const TQORTokenClass& tokenClass, bool report)
{
    // The old setting comes back on each way out, also when NextToken or the message below raises
    // a fatal stop.
    TFlagRestorer restore(Reporting_, report);
    // The current token is tested first, so nothing is read if it already fits. The test for the
    // end token is what ends the loop when the class never occurs.
    while (!Token_->IsA(tokenClass) && !Token_->IsA(TQORTokenEOF::Class))
        NextToken();
    if (Token_->IsA(tokenClass))
        return true;
    if (report)
        AddMsg(TQORMsg_FatalError_UnexpectedEOF);
    return false;
}

void TQORScanner::RestartAt(const TQORTextPos& pos)
{
    // Line and column are taken from pos unchecked, so it should be a position obtained from this
    // same source. It may refer into one of the tokens held here, so it is used up before the old
    // tokens are released.
    Cursor_ = pos;
    Token_ = std::make_unique<TQORTokenBOF>(pos, pos);
    PrevToken_.reset();
    OlderToken_.reset();
    Deferred_.clear();
}

bool TQORScanner::StepBack()
{
    if (!PrevToken_)
        return false;
    // The restored token becomes current and the cursor stands at its start, so the next
    // NextToken reads it again (a lenient parser leaves an unknown "def" to be re-read).
    Token_ = std::move(PrevToken_);
    // The history holds two tokens, so at most two steps back are possible in a row before this
    // method returns false. Messages already recorded stay in the list.
    PrevToken_ = std::move(OlderToken_);
    Cursor_ = Token_->StartPos();
    return true;
}
