/*
 * Turns the tokens of definition text into typed values for statements of the form key, "=",
 * value, ";". A Read method first passes the key and the "=" through ReadKeyAssign, then takes the
 * value itself or hands it to a Parse method, and the closing ";" is checked last. The methods
 * share the current token, the previous token and the message list: a successful skip makes the
 * consumed token the previous one, and the value is fetched from there before anything else is
 * read. Bad input is mostly recorded as a message, after which SkipStatement moves on to a place
 * where reading can resume. Long texts also pass through line-end conversion, comment-line removal
 * and blank folding before they reach the caller.
 */
#include "deflang/def_scanner.h"

#include "framework/delphi.h"
#include "framework/lang.h"

#include <string_view>
#include <vector>

namespace {

// Blanks and control characters removed from both ends.
std::string TrimControls(const std::string& s)
{
    // The cast to unsigned char keeps bytes above 127, such as parts of UTF-8 letters, from
    // comparing as negative and being trimmed. Text made only of blanks and controls ends with
    // both indexes equal and gives the empty string.
    size_t from = 0;
    size_t to = s.size();
    while (from < to && static_cast<unsigned char>(s[from]) <= ' ')
        ++from;
    while (to > from && static_cast<unsigned char>(s[to - 1]) <= ' ')
        --to;
    return s.substr(from, to - from);
}

// The mark must be the very first characters of the line; with a blank before it the line counts
// as text and is kept.
bool IsCommentLine(std::string_view line)
{
    return line.starts_with("//!") || line.starts_with("//?");
}

} // namespace

void TMUVTerminalList::FillTerminals()
{
    AddTerminal(";", TMUVTokenInstrSep);
    AddTerminal("def", TMUVTokenDefStart);
    AddTerminal("end", TMUVTokenDefEnd);
    AddTerminal("=", TMUVTokenDefSimple);
    AddTerminal("@", TMUVTokenIDPartSep);
    AddTerminal("(", TMUVTokenExprLPar);
    AddTerminal(")", TMUVTokenExprRPar);
    AddTerminal("and", TMUVTokenConjunction);
    AddTerminal("or", TMUVTokenDisjunction);
    AddTerminal("not", TMUVTokenNegation);
    AddTerminal("in", TMUVTokenInList);
    AddTerminal("[", TMUVTokenListLPar);
    AddTerminal("]", TMUVTokenListRPar);
    AddTerminal(",", TMUVTokenListSep);
    AddTerminal(":", TMUVTokenRangeSep);
    // The minus is a token of its own, so "-5" arrives as two tokens. ReadInteger and ParseNumber
    // put the sign back; the integer lists accept no sign.
    AddTerminal("-", TMUVTokenMinus);
    AddTerminal("/", TMUVTokenDateSep);
    AddTerminal("<", TMUVTokenOpLT);
    AddTerminal("<=", TMUVTokenOpLE);
    AddTerminal(">", TMUVTokenOpGT);
    AddTerminal(">=", TMUVTokenOpGE);
}

// The element owns a copy of the token, because the scanner replaces its own tokens as it reads on
// while list elements live longer.
TMUVListElem::TMUVListElem(const TQORToken& token) : Token_(CopyObject(token)) {}

std::unique_ptr<TQORObject> TMUVListElem::CreateCopy() const
{
    return std::make_unique<TMUVListElem>(*Token_);
}

std::unique_ptr<TQORObject> TMUVIntegerElem::CreateCopy() const
{
    return std::make_unique<TMUVIntegerElem>(*Token_);
}

std::int32_t TMUVIntegerElem::Value() const
{
    // An element built on a token of another class yields 0 instead of failing.
    const auto* integer = Token_->As<TQORTokenInteger>();
    return integer ? integer->Value() : 0;
}

std::unique_ptr<TQORObject> TMUVTextElem::CreateCopy() const
{
    return std::make_unique<TMUVTextElem>(*Token_);
}

const std::string& TMUVTextElem::Text() const { return Token_->GetText(); }

std::unique_ptr<TQORObject> TMUVIntegerList::CreateCopy() const
{
    auto copy = std::make_unique<TMUVIntegerList>();
    copy->CopyItemsFrom(*this);
    return copy;
}
std::unique_ptr<TQORObject> TMUVTextList::CreateCopy() const
{
    auto copy = std::make_unique<TMUVTextList>();
    copy->CopyItemsFrom(*this);
    return copy;
}

TMUVScanner::TMUVScanner(TQORMsgList* msgList) : TQORScanner(msgList) {}

std::unique_ptr<TQORTerminalList> TMUVScanner::CreateTerminalList()
{
    return TQORTerminalList::Make<TMUVTerminalList>(CaseSensitive_);
}

void TMUVScanner::SetDefaults()
{
    TQORScanner::SetDefaults();
    // Set after the base defaults so that they cannot override it.
    LongTexts_ = true;
}

std::string TMUVScanner::ScanMultiLineStringBody()
{
    // Line ends are converted first because the filter returns a text without comment marks
    // unchanged; in the other order such a text would keep its lone line feeds.
    return FilterCommentLines(LoneLineFeedsToCrLf(TQORScanner::ScanMultiLineStringBody()));
}

std::string TMUVScanner::LoneLineFeedsToCrLf(const std::string& content)
{
    // A long text reads the same from a file with CR LF line ends and from one with LF line
    // ends: every LF not preceded by CR becomes CR LF.
    std::string result;
    // The extra sixteenth is only a guess at the room for added CRs; a text with more line breaks
    // still grows as needed.
    result.reserve(content.size() + content.size() / 16);
    for (size_t i = 0; i < content.size(); ++i) {
        // Looking at the source character, not at the result, leaves existing pairs alone: LF
        // between "a" and "b" becomes CR LF, while CR LF stays as it is. A CR without LF is copied
        // unchanged.
        if (content[i] == '\n' && (i == 0 || content[i - 1] != '\r'))
            result += '\r';
        result += content[i];
    }
    return result;
}

std::string TMUVScanner::FilterCommentLines(const std::string& content)
{
    // A quick way out for the usual text. A mark in the middle of a line passes this test too, but
    // the line check further down then keeps that line.
    if (content.find("//!") == std::string::npos && content.find("//?") == std::string::npos)
        return content;
    // Split at CR LF or a lone LF; a final line break does not open another line.
    std::vector<std::string_view> lines;
    // The line views point into content and stay valid because content is not changed while they
    // are in use.
    const std::string_view text(content);
    size_t from = 0;
    bool finalBreak = false;
    while (from < text.size()) {
        const size_t lf = text.find('\n', from);
        if (lf == std::string_view::npos) {
            lines.push_back(text.substr(from));
            break;
        }
        size_t to = lf;
        if (to > from && text[to - 1] == '\r')
            --to;
        lines.push_back(text.substr(from, to - from));
        from = lf + 1;
        // Becomes true only when this LF is the last character of the text. If more text follows,
        // a later pass sets it anew or the unfinished last line leaves it false.
        finalBreak = from == text.size();
    }
    std::string result;
    result.reserve(content.size());
    for (std::string_view line : lines) {
        if (IsCommentLine(line))
            continue;
        result.append(line);
        result.append("\r\n");
    }
    // Each kept line was given CR LF, so the last pair is taken off when the source did not end
    // with a break. "a", CR LF, "//! x" without a final break thus gives just "a". If all lines
    // were comments the result is empty and there is nothing to cut.
    if (!finalBreak && !result.empty())
        result.resize(result.size() - 2);
    return result;
}

std::string TMUVScanner::NormalizeString(const std::string& s)
{
    // CR LF pairs become blanks.
    std::string a;
    a.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Only the full pair is replaced; a CR or LF standing alone is copied as it is.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            a += ' ';
            ++i;
        } else {
            a += s[i];
        }
    }
    // Blanks off both ends.
    const size_t first = a.find_first_not_of(' ');
    // Text of blanks only ends here, which also guarantees that the search for the last non-blank
    // below finds one.
    if (first == std::string::npos)
        return {};
    a = a.substr(first, a.find_last_not_of(' ') - first + 1);
    // Runs of blanks folded into one.
    std::string b;
    // Folding must come before the escapes are handled: it leaves at most one blank on either side
    // of an escape, so the next loop needs to test for just one.
    b.reserve(a.size());
    for (char c : a)
        if (c != ' ' || b.empty() || b.back() != ' ')
            b += c;
    // Blanks around each "\n" escape dropped, and the escape turned into a line break.
    std::string out;
    out.reserve(b.size() + 8);
    for (size_t i = 0; i < b.size(); ++i) {
        // The escape is the two characters backslash and "n" in the text, not a real line feed.
        // For "a \n b" the blank already written after "a" is removed, CR LF is added, the "n" is
        // stepped over and the blank before "b" is skipped, giving "a", CR LF, "b".
        if (b[i] == '\\' && i + 1 < b.size() && b[i + 1] == 'n') {
            if (!out.empty() && out.back() == ' ')
                out.pop_back();
            out += "\r\n";
            ++i;
            if (i + 1 < b.size() && b[i + 1] == ' ')
                ++i;
        } else {
            out += b[i];
        }
    }
    return out;
}

bool TMUVScanner::HasTextInAllLanguages(const std::string& text, const TQORLangManager* languages,
                                        bool trimFirst)
{
    // With a language list, a single language whose translation is empty makes the whole text
    // count as missing.
    if (languages && !languages->Languages().empty()) {
        for (const std::string& code : languages->Languages()) {
            std::string translated = languages->TranslateTo(text, code);
            if (trimFirst)
                translated = TrimControls(translated);
            if (translated.empty())
                return false;
        }
        return true;
    }
    // Without languages the raw text is judged as a whole.
    return !(trimFirst ? TrimControls(text) : text).empty();
}

// ---------------------------------------------------------------------------------------
// Expectations and recovery

bool TMUVScanner::ExpectToken(const TQORTokenClass& tokenClass, const TQORMsgClass& msgClass,
                              bool recover)
{
    // On success the expected token has been consumed and is now PrevToken; callers fetch their
    // value from there.
    if (SkipToken(tokenClass))
        return true;
    // The message points at the token found in place of the expected one, so it must be added
    // before recovery moves on.
    AddMsgAt(msgClass, Token()->StartPos());
    if (recover)
        SkipStatement(&tokenClass != &TMUVTokenInstrSep);
    return false;
}

bool TMUVScanner::ExpectTokenText(const TQORTokenClass& tokenClass, const TQORMsgKind& kind,
                                  bool recover, const std::string& text)
{
    if (SkipToken(tokenClass))
        return true;
    AddTextMsgAt(Token()->StartPos(), kind, text);
    if (recover)
        SkipStatement(&tokenClass != &TMUVTokenInstrSep);
    return false;
}

// Moves past the next ";". A "def" or the end of the text also stops the skip but is not consumed,
// so a definition that follows a broken statement can still be read.
void TMUVScanner::SkipStatement(bool report)
{
    while (!Token()->IsA(TMUVTokenDefStart)) {
        if (Token()->IsA(TMUVTokenInstrSep)) {
            NextToken();
            return;
        }
        if (Token()->IsA(TQORTokenEOF::Class))
            break;
        NextToken();
    }
    // Reached only when no ";" was found before a "def" or the end of the text.
    if (report)
        AddMsgAt(TMUVMsgError_InstrSepExpected, Cursor());
}

void TMUVScanner::SkipDefinition(const TQORTextPos& startPos)
{
    // A copy: the position may belong to a token that reading replaces.
    const TQORTextPos blockStart = startPos;
    // Starts at 1 because the "def" of the definition being skipped has already been read. With
    // one nested definition the level runs 1, 2, 1, 0, and only the last "end" finishes the skip.
    int level = 1;
    for (;;) {
        if (Token()->IsA(TQORTokenEOF::Class)) {
            AddMsgAt(TMUVMsgError_DefEndExpected, blockStart);
            return;
        }
        if (Token()->IsA(TMUVTokenDefStart)) {
            // The level is lowered inside the condition of the next branch, and only for an "end"
            // token. An inner "end" lowers it and then falls through to NextToken like any other
            // token.
            ++level;
        } else if (Token()->IsA(TMUVTokenDefEnd) && --level == 0) {
            // Taken before NextToken, which replaces the token, so that a missing ";" is reported
            // right behind the "end".
            const TQORTextPos endPos = Token()->EndPos();
            NextToken();
            if (!SkipToken(TMUVTokenInstrSep))
                AddMsgAt(TMUVMsgError_InstrSepExpected, endPos);
            return;
        }
        NextToken();
    }
}

bool TMUVScanner::SkipDefStart(std::string_view name)
{
    if (!Token()->IsA(TMUVTokenDefStart))
        return false;
    // Look at the word after "def" silently, then step back; only when it is the name are
    // both read again for real, so that nothing is reported twice or lost.
    bool match = false;
    {
        const bool reporting = Reporting();
        // Messages are off only for the trial read. The previous state is put back on both the
        // normal and the exception path, otherwise the scanner would stay silent from then on.
        SetReporting(false);
        try {
            NextToken();
        } catch (...) {
            SetReporting(reporting);
            throw;
        }
        SetReporting(reporting);
        match = Token()->IsA(TQORTokenIdentifier::Class) &&
                SameText(Token()->GetText(), std::string(name));
        StepBack();
        // Puts the scan position back behind "def", so the next NextToken scans the following word
        // again, this time with messages on.
        Cursor_ = Token()->EndPos();
    }
    if (!match)
        return false;
    // The first call moves onto the name, the second past it, leaving the first token of the
    // definition's body as the current one.
    NextToken();
    NextToken();
    return true;
}

bool TMUVScanner::ReadKeyAssign(std::string_view key)
{
    // An empty key means that only the "=" is expected. False has two meanings: the key is not
    // here, or the "=" after it is missing, in which case the error is reported and the statement
    // already skipped.
    if (!key.empty() && !SkipKeyword(key))
        return false;
    return ExpectToken(TMUVTokenDefSimple, TMUVMsgError_DefSimpleExpected, true);
}

// ---------------------------------------------------------------------------------------
// Readers

bool TMUVScanner::ReadBinData(std::string_view key, TDynByteArr& bytes)
{
    if (!ReadKeyAssign(key))
        return false;
    if (!SkipToken(TQORTokenBinData::Class)) {
        // A value that the scanner reported as invalid binary data is not reported again.
        const TQORTextPos valuePos = PrevToken()->EndPos();
        const TQORMsgList* list = MsgList();
        // PrevToken is still the "=", so its end marks where the value starts. Only a last message
        // of the invalid-data class at or behind that point belongs to this value; an older one
        // must not suppress the new message.
        const TQORMsg* last = list && list->Count() > 0 ? list->GetMsg(list->Count() - 1) : nullptr;
        if (!last || !last->IsA(TQORMsg_Error_InvalidBinData) || CompareTextPos(last->GetPos(), valuePos) < 0)
            AddMsgAt(TMUVMsgError_BinDataExpected, Token()->StartPos());
        SkipStatement(true);
        return false;
    }
    bytes = PrevToken()->As<TQORTokenBinData>()->Data();
    // Without recovery a missing ";" is only reported and nothing is skipped, so the token found
    // there can still begin the next statement.
    ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    return true;
}

bool TMUVScanner::ReadBoolean(std::string_view key, bool& flag)
{
    if (!ReadKeyAssign(key))
        return false;
    if (!ExpectToken(TQORTokenInteger::Class, TMUVMsgError_BooleanExpected, true))
        return false;
    // Stays usable through the switch because no token is read until the ";" is checked.
    const TQORToken* value = PrevToken();
    switch (value->As<TQORTokenInteger>()->Value()) {
    case 0:
        flag = false;
        break;
    case 1:
        flag = true;
        break;
    // Any number but 0 and 1 is reported and leaves the flag as the caller set it; the statement
    // still counts as read.
    default:
        AddMsgAt(TMUVMsgError_BooleanExpected, value->StartPos());
        break;
    }
    ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    return true;
}

bool TMUVScanner::ReadDaySet(std::string_view key, TQORDaySet& days)
{
    if (!ReadKeyAssign(key))
        return false;
    // The closing ";" is handled inside ParseDaySet, so none is expected here.
    return ParseDaySet(days);
}

bool TMUVScanner::ReadGUID(std::string_view key, TGUID& guid)
{
    if (!ReadKeyAssign(key))
        return false;
    if (!SkipToken(TQORTokenString::Class)) {
        AddMsgAt(TMUVMsgError_GUIDExpected, PrevToken()->StartPos());
        return false;
    }
    // Malformed text is reported, but the ";" is still consumed so that reading continues with the
    // next statement; the result tells the caller about the failure.
    const bool ok = StringToGUID(PrevToken()->GetText(), guid);
    if (!ok)
        AddMsgAt(TMUVMsgError_GUIDExpected, PrevToken()->StartPos());
    ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    return ok;
}

bool TMUVScanner::ReadIdentifier(std::string_view key, std::string& name)
{
    if (!ReadKeyAssign(key))
        return false;
    // Read into a local so that name keeps its value when the identifier is broken.
    // ParseIdentifier has then already skipped the statement.
    std::string parsed;
    if (!ParseIdentifier(parsed))
        return false;
    name = AnsiLowerCase(parsed);
    ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    return true;
}

bool TMUVScanner::ReadIdentifierList(std::string_view key, std::unique_ptr<TMUVTextList>& list)
{
    if (!ReadKeyAssign(key))
        return false;
    // The old list is dropped first, so afterwards a null pointer means that no element could be
    // read. The result is true as soon as key and "=" were there; callers must test the pointer
    // before using the list.
    list.reset();
    ParseIdentifierList(list);
    return true;
}

bool TMUVScanner::ReadInteger(std::string_view key, std::int32_t& n)
{
    if (!ReadKeyAssign(key))
        return false;
    const bool negative = SkipToken(TMUVTokenMinus);
    if (!ExpectToken(TQORTokenInteger::Class, TMUVMsgError_IntegerExpected, true))
        return false;
    // A scanned integer is never negative, so negating it cannot overflow.
    const std::int32_t value = PrevToken()->As<TQORTokenInteger>()->Value();
    n = negative ? -value : value;
    ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    return true;
}

bool TMUVScanner::ReadIntegerList(std::string_view key, std::unique_ptr<TMUVIntegerList>& list)
{
    if (!ReadKeyAssign(key))
        return false;
    list.reset();
    ParseIntegerList(list);
    return true;
}

bool TMUVScanner::ReadNumber(std::string_view key, double& x)
{
    if (!ReadKeyAssign(key))
        return false;
    if (!ParseNumber(x)) {
        // ParseNumber reports a missing number but does not skip, unlike ParseIdentifier and
        // ParseString, so the recovery is done here.
        SkipStatement(true);
        return false;
    }
    ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    return true;
}

bool TMUVScanner::ReadString(std::string_view key, std::string& s, bool multiLineAllowed,
                             bool emptyAllowed, const TQORLangManager* languages)
{
    if (!ReadKeyAssign(key))
        return false;
    // A missing string has already been skipped to the end of its statement by the parse;
    // skipping again would swallow the statement after it.
    if (!ParseString(s, multiLineAllowed, emptyAllowed, languages))
        return false;
    ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    return true;
}

bool TMUVScanner::ReadStringList(std::string_view key, std::unique_ptr<TMUVTextList>& list,
                                 bool multiLineAllowed, bool emptyAllowed,
                                 const TQORLangManager* languages)
{
    if (!ReadKeyAssign(key))
        return false;
    // As with the other lists, true says only that the key was found; the list stays null when its
    // first string is missing.
    list.reset();
    ParseStringList(list, multiLineAllowed, emptyAllowed, languages);
    return true;
}

bool TMUVScanner::ReadSignature(std::string_view key, const TQORGUIDSignature& expected)
{
    if (!ReadKeyAssign(key))
        return false;
    // A missing or malformed signature throws instead of being recorded, so there is no recovery
    // and no reading on with the next statement.
    if (!SkipToken(TQORTokenString::Class))
        throw ESIGErr();
    TGUID guid;
    if (!StringToGUID(PrevToken()->GetText(), guid))
        throw ESIGErr();
    CheckSignatureGUID(guid, expected.Guid);
    ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    return true;
}

bool TMUVScanner::ReadVersion(std::string_view key, std::uint8_t min, std::uint8_t max)
{
    if (!ReadKeyAssign(key))
        return false;
    // Throws like ReadSignature when the number is missing; the value is then checked against both
    // limits.
    if (!SkipToken(TQORTokenInteger::Class))
        throw EVERErr();
    CheckSignatureVersion(PrevToken()->As<TQORTokenInteger>()->Value(), min, max);
    ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    return true;
}

// ---------------------------------------------------------------------------------------
// Value parsers

bool TMUVScanner::ParseIdentifier(std::string& name)
{
    if (!ExpectToken(TQORTokenIdentifier::Class, TMUVMsgError_IdentifierExpected, true))
        return false;
    // Parts are collected in a local and joined again with "@", so "a", "@", "b" gives "a@b". If a
    // part is missing after "@", the caller's name is left unchanged.
    std::string result = PrevToken()->GetText();
    while (SkipToken(TMUVTokenIDPartSep)) {
        if (!ExpectToken(TQORTokenIdentifier::Class, TMUVMsgError_IdentifierExpected, true))
            return false;
        result += '@';
        result += PrevToken()->GetText();
    }
    name = std::move(result);
    return true;
}

bool TMUVScanner::ParseIdentifierList(std::unique_ptr<TMUVTextList>& list)
{
    try {
        bool first = true;
        do {
            // Copied before parsing because the copy keeps the start position of the first part.
            // Text and end position are replaced below, so the element spans the whole identifier
            // with all its "@" parts.
            std::unique_ptr<TQORToken> elem = CopyObject(*Token());
            std::string name;
            if (!ParseIdentifier(name)) {
                // A failure at the first element leaves the caller's list untouched. A later one
                // keeps the elements read so far and still returns true; either way
                // ParseIdentifier has already skipped the rest of the statement.
                if (first)
                    return false;
                return true;
            }
            // The list is created or cleared only once one element has been read successfully.
            if (first) {
                if (list)
                    list->Clear();
                else
                    list = std::make_unique<TMUVTextList>();
                first = false;
            }
            elem->SetText(AnsiLowerCase(name));
            elem->SetEndPos(PrevToken()->EndPos());
            list->AddNew(std::make_unique<TMUVTextElem>(*elem));
        } while (SkipToken(TMUVTokenListSep));
        ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
        return true;
    } catch (const EMsgList_FatalError&) {
        // A fatal error is not passed on: the partial list is discarded and the caller sees only
        // false.
        list.reset();
        return false;
    }
}

bool TMUVScanner::ParseStringList(std::unique_ptr<TMUVTextList>& list, bool multiLineAllowed,
                                  bool emptyAllowed, const TQORLangManager* languages)
{
    try {
        bool first = true;
        do {
            std::unique_ptr<TQORToken> elem = CopyObject(*Token());
            std::string text;
            if (!ParseString(text, multiLineAllowed, emptyAllowed, languages)) {
                if (first)
                    return false;
                return true;
            }
            if (first) {
                if (list)
                    list->Clear();
                else
                    list = std::make_unique<TMUVTextList>();
                first = false;
            }
            // The element carries the text as ParseString returned it, already normalised or cut,
            // while its start position still comes from the original token.
            elem->SetText(text);
            elem->SetEndPos(PrevToken()->EndPos());
            list->AddNew(std::make_unique<TMUVTextElem>(*elem));
        } while (SkipToken(TMUVTokenListSep));
        ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
        return true;
    } catch (const EMsgList_FatalError&) {
        list.reset();
        return false;
    }
}

bool TMUVScanner::ParseIntegerList(std::unique_ptr<TMUVIntegerList>& list)
{
    try {
        if (!ExpectToken(TQORTokenInteger::Class, TMUVMsgError_IntegerExpected, true))
            return false;
        // A list passed in is reused and loses its old items, but not before the first integer has
        // been found.
        if (list)
            list->Clear();
        else
            list = std::make_unique<TMUVIntegerList>();
        list->AddNew(std::make_unique<TMUVIntegerElem>(*PrevToken()));
        while (SkipToken(TMUVTokenListSep)) {
            // Recovery has already skipped the statement, so the integers read before the gap are
            // kept and no ";" is expected any more.
            if (!ExpectToken(TQORTokenInteger::Class, TMUVMsgError_IntegerExpected, true))
                return true;
            list->AddNew(std::make_unique<TMUVIntegerElem>(*PrevToken()));
        }
        ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
        return true;
    } catch (const EMsgList_FatalError&) {
        list.reset();
        return false;
    }
}

// Like ParseIntegerList but stores plain numbers and at most limit of them. The surplus is still
// read and counted, so the statement is consumed to its end: with limit 2, "4, 7, 9;" gives 4 and
// 7 with dropped at 1. Fatal errors are not caught here and reach the caller.
bool TMUVScanner::ParseIntegerValues(std::vector<std::int32_t>& values, std::size_t limit,
                                     std::size_t& dropped)
{
    values.clear();
    dropped = 0;
    // Reads PrevToken, so it may be called only directly after an integer was consumed.
    auto take = [&] {
        if (values.size() < limit)
            values.push_back(PrevToken()->As<TQORTokenInteger>()->Value());
        else
            ++dropped;
    };
    if (!ExpectToken(TQORTokenInteger::Class, TMUVMsgError_IntegerExpected, true))
        return false;
    take();
    while (SkipToken(TMUVTokenListSep)) {
        if (!ExpectToken(TQORTokenInteger::Class, TMUVMsgError_IntegerExpected, true))
            return true;
        take();
    }
    ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
    return true;
}

bool TMUVScanner::ParseNumber(double& x)
{
    const bool negative = SkipToken(TMUVTokenMinus);
    double value;
    if (SkipToken(TQORTokenInteger::Class)) {
        value = PrevToken()->As<TQORTokenInteger>()->Value();
    } else if (SkipToken(TQORTokenFloat::Class)) {
        value = PrevToken()->As<TQORTokenFloat>()->Value();
    } else {
        // Only reports, leaving the offending token current and x unchanged; the caller decides
        // how to recover. A minus sign in front has been consumed by then.
        AddMsgAt(TMUVMsgError_NumberExpected, Token()->StartPos());
        return false;
    }
    x = negative ? -value : value;
    return true;
}

bool TMUVScanner::ParseString(std::string& s, bool multiLineAllowed, bool emptyAllowed,
                              const TQORLangManager* languages)
{
    if (!ExpectToken(TQORTokenString::Class, TMUVMsgError_StringExpected, true))
        return false;
    // Valid until the next token is read; nothing below reads one.
    const TQORToken* token = PrevToken();
    std::string text = token->GetText();
    if (!multiLineAllowed) {
        // The check looks at the raw text, so only real line breaks count. A "\n" escape passes it
        // and becomes a line break in NormalizeString even when several lines are not allowed.
        const size_t lineEnd = text.find_first_of("\r\n");
        if (lineEnd != std::string::npos) {
            // Keeps the first line as it stands, without normalising it or testing for emptiness,
            // and still returns true because a usable string token was read.
            s = text.substr(0, lineEnd);
            AddMsgAt(TMUVMsgError_StringMultiLineNotAllowed, token->EndPos());
            return true;
        }
    }
    s = NormalizeString(text);
    // The test runs on the normalised text, so a string of blanks counts as empty. The lack is
    // reported, but s is set and the result stays true.
    if (!emptyAllowed && !HasTextInAllLanguages(s, languages, false))
        AddMsgAt(TMUVError_LanguageStringEmpty, token->EndPos());
    return true;
}

bool TMUVScanner::ParseDaySet(TQORDaySet& days)
{
    // Cleared first, so days read before an error remain in the set while nothing of the caller's
    // old value does.
    days = 0;
    for (;;) {
        if (Token()->IsA(TQORTokenEOF::Class)) {
            AddMsgAt(TQORMsg_FatalError_UnexpectedEOF, Token()->StartPos());
            break;
        }
        if (!ExpectToken(TQORTokenIdentifier::Class, TMUVMsgError_IdentifierExpected, true))
            break;
        const TQORToken* firstWord = PrevToken();
        int first = -1;
        if (!ParseDayKeyword(AnsiLowerCase(firstWord->GetText()), first)) {
            // An unknown word is reported but does not end the list; -1 marks the entry so that it
            // adds no day.
            AddMsgAt(TMUVMsgError_IdentifierExpected, firstWord->StartPos());
            first = -1;
        }
        // A single day is treated as a range from itself to itself; a ":" replaces the upper end
        // below.
        int last = first;
        if (SkipToken(TMUVTokenRangeSep)) {
            if (!ExpectToken(TQORTokenIdentifier::Class, TMUVMsgError_IdentifierExpected, true))
                break;
            const TQORToken* lastWord = PrevToken();
            if (!ParseDayKeyword(AnsiLowerCase(lastWord->GetText()), last)) {
                AddMsgAt(TMUVMsgError_IdentifierExpected, lastWord->StartPos());
                last = -1;
            }
        }
        // Both ends must be known, since -1 is no usable bit position. Each day sets the bit of
        // its own number: first 1 and last 3 set bits 1, 2 and 3, which adds 2 + 4 + 8 = 14.
        if (first >= 0 && last >= 0)
            for (int day = first; day <= last; ++day)
                days = static_cast<TQORDaySet>(days | (1u << day));
        if (SkipToken(TMUVTokenListSep))
            continue;
        ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
        break;
    }
    // True even after errors; those show only in the message list, and the set holds whatever
    // could be read.
    return true;
}
