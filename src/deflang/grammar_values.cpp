/*
 * Reads the part of a statement after its key: the "=", one value or a list, and the closing ";".
 * TMUVDefSimple::Parse drives the work and builds the parse node, while the kinds below plug in by
 * overriding AcceptValue (check), AssignValue (store) or, for dates, the whole of ParseValue. Each
 * accepted value goes first into the node and then, through StoreValue, into a published property.
 * All steps share the scanner's current and previous token, so each must leave the scanner where
 * the next one expects it. Problems become positioned messages and reading goes on.
 */
#include "deflang/grammar_values.h"

#include "framework/delphi.h"
#include "framework/properties.h"

// Each text holds a Polish and an English version behind its own tag, so a change of wording has
// to be made in both halves.
const char* const MUVTextMissingListElem = "<PLK>Brak elementu listy.<ENU>Missing list element.";
const char* const MUVTextInvalidListElemType =
    "<PLK>Nieprawidłowy typ elementu listy.<ENU>Invalid list element type.";
const char* const MUVTextMissingElem = "<PLK>Brak elementu.<ENU>Missing element.";
const char* const MUVTextInvalidElemType = "<PLK>Nieprawidłowy typ elementu.<ENU>Invalid element type.";
const char* const MUVTextInvalidValue = "<PLK>Nieprawidłowa wartość.<ENU>Invalid value.";
// The "Langs" variant is chosen when a language manager is available at the check; the plain
// variant below is for a null manager.
const char* const MUVTextBlankNotAllowedLangs =
    "<PLK>Tekst w tym miejscu nie może być pusty lub składać się tylko ze znaków białych dla "
    "żadnego z języków.<ENU>Empty or blanks only strings are not allowed here in any of the "
    "languages.";
const char* const MUVTextBlankNotAllowed =
    "<PLK>Tekst w tym miejscu nie może być pusty lub składać się tylko ze znaków białych.<ENU>Empty "
    "or blanks only strings are not allowed here.";
const char* const MUVTextEmptyNotAllowedLangs =
    "<PLK>Tekst w tym miejscu nie może być pusty w żadnym z języków.<ENU>Empty strings are not "
    "allowed here in any of the languages.";
const char* const MUVTextEmptyNotAllowed =
    "<PLK>Tekst w tym miejscu nie może być pusty.<ENU>Empty strings are not allowed here.";
const char* const MUVTextDefinitionNotNeeded =
    "<PLK>Definicja niepotrzebna - wynika z definicji wcześniejszych.<ENU>Definition not needed - "
    "value already set based on earlier definitions.";

namespace {

// Two blanks per level, so level 3 gives 6; a negative level counts as 0, which keeps the cast to
// size_t from producing a huge length.
std::string Indentation(int indent) { return std::string(static_cast<size_t>(indent > 0 ? indent : 0) * 2, ' '); }

// Nodes own their tokens, so they get a copy and never the scanner's own token. Null gives null.
// The static_cast relies on the copy of a token being a token again.
std::unique_ptr<TQORToken> CopyToken(const TQORToken* token)
{
    if (!token)
        return nullptr;
    std::unique_ptr<TQORObject> copy = token->CreateCopy();
    return std::unique_ptr<TQORToken>(static_cast<TQORToken*>(copy.release()));
}

// Enum values are put in upper case once, at construction, so that AcceptValue only has to convert
// the token it compares.
std::vector<std::string> UpperAll(const std::vector<std::string>& values)
{
    std::vector<std::string> result;
    result.reserve(values.size());
    for (const auto& v : values)
        result.push_back(AnsiUpperCase(v));
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TMUVDefSimple

TMUVDefSimple::TMUVDefSimple(std::string key, TMUVDefFlags flags,
                             const TQORTokenClass* valueTokenClass)
    : TMUVDef(std::move(key), flags), ValueTokenClass(valueTokenClass)
{
}

void TMUVDefSimple::AddText(const TQORTextPos& pos, const std::string& text,
                            const TQORMsgKind& kind) const
{
    Scanner->AddTextMsgAt(pos, kind, text);
}

// Called for tokens that already have the right class. False keeps the value out of both node and
// target; the callers add no message of their own, so any report must come from the override.
bool TMUVDefSimple::AcceptValue(const TQORToken& token)
{
    (void)token;
    return true;
}

// A kind that does not override this has its values checked and kept in the parse tree, but not
// stored.
void TMUVDefSimple::AssignValue(TQORObject& target, const TQORToken& token)
{
    (void)target;
    (void)token;
}

// Hook for kinds with more tokens between the value and the ";". ParseSingle calls it with the
// scanner already past the value, even when AcceptValue refused that value.
void TMUVDefSimple::ParseValueTail(TQORObject* target, TMUVNodeSimple& node)
{
    (void)target;
    (void)node;
}

// Runs once per accepted value, so a list of three elements under dfIgnore gives three warnings.
// With a null target the text is only checked, and the warning is left out too.
void TMUVDefSimple::StoreValue(TQORObject* target, const TQORToken& token)
{
    if (!target)
        return;
    if (HasFlag(dfIgnore)) {
        Scanner->AddMsgAt(TMUVWarning_Ignored, token.StartPos());
        return;
    }
    // The message list's fatal stop must leave the parser, so it is caught first and rethrown; the
    // general handler after it turns other exceptions into a message at the value and lets reading
    // continue.
    try {
        AssignValue(*target, token);
    } catch (const EMsgList_FatalError&) {
        throw;
    } catch (const std::exception& e) {
        RecordException(e, token.StartPos());
    }
}

// Returns the object held by the property, creating it on first use. For a property "Font" the
// class name looked up is "TMUJFont". Null means that the value is still read and checked, but
// StoreValue skips it.
TQORObject* TMUVDefSimple::PropObject(TQORObject* target, const TQORToken& at)
{
    if (!target)
        return nullptr;
    const std::string propName = GetPropName();
    try {
        if (TQORObject* held = GetObjectProp(*target, propName))
            return held;
        std::unique_ptr<TQORPersistent> created =
            CreateObjectByClassName("TMUJ" + propName, dynamic_cast<TQORPersistent*>(target));
        if (!created)
            return nullptr;
        // Ownership passes to the property here, so the pointer to hand back is read from the
        // property again.
        SetObjectProp(*target, propName, std::unique_ptr<TQORObject>(created.release()));
        return GetObjectProp(*target, propName);
    } catch (const EMsgList_FatalError&) {
        throw;
    } catch (const std::exception& e) {
        RecordException(e, at.StartPos());
        return nullptr;
    }
}

// The new node belongs to parentNode from the start, so it stays in the tree even if the "=" is
// missing. AfterParse runs in that case as well, with no assign or value tokens in the node.
void TMUVDefSimple::Parse(TQORObject* target, TMUVNodeComplex* parentNode,
                          std::unique_ptr<TQORToken> tokenCopy)
{
    TMUVNodeSimple* node = TMUVNodeSimple::Create(*parentNode, this);
    node->KeyToken = std::move(tokenCopy);
    if (BeforeParse)
        BeforeParse(*node, target);
    if (Scanner->ExpectToken(TMUVTokenDefSimple, TMUVMsgError_DefSimpleExpected, true)) {
        node->AssignToken = CopyToken(Scanner->PrevToken());
        // Only the value goes to the nested object; both events still receive the original target.
        TQORObject* valueTarget = UsesPropObject() ? PropObject(target, *node->AssignToken) : target;
        ParseValue(valueTarget, *node);
        // Relies on the value readers consuming the ";" last. When they stop on anything else,
        // EndToken stays null.
        if (Scanner->PrevToken() && Scanner->PrevToken()->IsA(TMUVTokenInstrSep))
            node->EndToken = CopyToken(Scanner->PrevToken());
    }
    if (AfterParse)
        AfterParse(*node, target);
}

void TMUVDefSimple::ParseValue(TQORObject* target, TMUVNodeSimple& node)
{
    if (HasFlag(dfList))
        ParseList(target, node);
    else
        ParseSingle(target, node);
}

void TMUVDefSimple::ParseSingle(TQORObject* target, TMUVNodeSimple& node)
{
    const TQORToken* token = Scanner->Token();
    if (ValueTokenClass && token->IsA(*ValueTokenClass)) {
        // Node and target are served before NextToken, while this token is still the current one.
        if (AcceptValue(*token)) {
            node.AddToken(*token);
            StoreValue(target, *token);
        }
        Scanner->NextToken();
        ParseValueTail(target, node);
        Scanner->ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
    } else if (token->IsA(TMUVTokenInstrSep)) {
        // The ";" is consumed before the report, so the message position comes from PrevToken, and
        // Parse then finds the ";" there for EndToken.
        Scanner->NextToken();
        AddText(Scanner->PrevToken()->StartPos(), MUVTextMissingElem);
    } else {
        AddText(token->StartPos(), MUVTextInvalidElemType);
        Scanner->NextToken();
        Scanner->ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
    }
}

// Brackets are optional. Each pass of the loop starts where an element is expected and ends past
// the separator behind it, or returns at "]" or ";". Elements are stored as they are read, not
// when the list is complete.
void TMUVDefSimple::ParseList(TQORObject* target, TMUVNodeSimple& node)
{
    const bool bracket = Scanner->SkipToken(TMUVTokenListLPar);
    // Only the written form "[]" counts as an empty list. Without dfEmptyList the "]" falls into
    // the loop and is reported as a missing element, as is a ";" directly after the "=".
    if (bracket && HasFlag(dfEmptyList) && Scanner->Token()->IsA(TMUVTokenListRPar)) {
        Scanner->NextToken();
        Scanner->ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
        return;
    }
    while (!Scanner->Token()->IsA(TQORTokenEOF::Class)) {
        const TQORToken* token = Scanner->Token();
        if (token->IsA(TMUVTokenListSep) || token->IsA(TMUVTokenInstrSep) ||
            token->IsA(TMUVTokenListRPar)) {
            AddText(token->StartPos(), MUVTextMissingListElem);
            const bool sep = token->IsA(TMUVTokenListSep);
            const bool rpar = token->IsA(TMUVTokenListRPar);
            Scanner->NextToken();
            // With two separators in a row the second is reported, and the element after it is
            // read normally.
            if (sep)
                continue;
            if (rpar)
                Scanner->ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
            return;
        }
        // A wrong or refused element is still skipped below, so one bad element does not stop the
        // rest of the list.
        if (!ValueTokenClass || !token->IsA(*ValueTokenClass)) {
            AddText(token->StartPos(), MUVTextInvalidListElemType);
        } else if (AcceptValue(*token)) {
            node.AddToken(*token);
            StoreValue(target, *token);
        }
        Scanner->NextToken();

        token = Scanner->Token();
        if (token->IsA(TMUVTokenListSep)) {
            Scanner->NextToken();
        } else if (token->IsA(TMUVTokenListRPar)) {
            // A "]" without "[" is reported but still closes the list.
            if (!bracket)
                Scanner->AddMsgAt(TMUVMsgError_ListRParInvalid, token->StartPos());
            Scanner->NextToken();
            Scanner->ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
            CheckUniqueElements(node.ValueTokens);
            return;
        } else if (token->IsA(TMUVTokenInstrSep)) {
            // A ";" ends the list even inside an open bracket, so the damage stays within this
            // statement.
            if (bracket)
                Scanner->AddMsgAt(TMUVMsgError_ListRParExpected, token->StartPos());
            Scanner->NextToken();
            CheckUniqueElements(node.ValueTokens);
            return;
        } else if (!token->IsA(TQORTokenEOF::Class)) {
            Scanner->AddMsgAt(TMUVMsgError_ListSepExpected, token->StartPos());
            // After a missing separator an identifier stays ahead and is read as the next element:
            // "a b" is reported at b, and b is then tried as an element. Other tokens are dropped.
            if (!token->IsA(TQORTokenIdentifier::Class))
                Scanner->NextToken();
        }
    }
}

// Compares the accepted values ignoring case and reports only the first repeat, at its later
// occurrence: for A, b, a the match is i = 2 with j = 0, so the third element is marked. The
// values are already stored by then and stay so.
void TMUVDefSimple::CheckUniqueElements(const TQORTokenList& valueTokens)
{
    if (!HasFlag(dfList) || !HasFlag(dfUniqueElems) || valueTokens.Count() < 2)
        return;
    for (int i = 1; i < valueTokens.Count(); ++i)
        for (int j = 0; j < i; ++j)
            if (AnsiSameText(valueTokens.GetItem(i)->GetText(), valueTokens.GetItem(j)->GetText())) {
                Scanner->AddMsgAt(TMUVMsgError_UniqueKeyRepeated, valueTokens.GetItem(i)->StartPos());
                return;
            }
}

void TMUVDefSimple::WriteGrammar(TDynStringArr& lines, int indent) const
{
    const std::string k = AnsiLowerCase(Key);
    std::string line = Indentation(indent) + k + " ::= \"" + k + "\" \"=\" " + GetTypeName();
    if (HasFlag(dfList))
        line += "_list";
    if (HasFlag(dfUniqueElems))
        line += " (1)";
    if (HasFlag(dfEmptyList))
        line += " ([])";
    line += " \";\" .";
    lines.push_back(line);
}

// ---------------------------------------------------------------------------------------
// Kinds

TMUVDefSimpleIdentifier::TMUVDefSimpleIdentifier(std::string key, TMUVDefFlags flags)
    : TMUVDefSimple(std::move(key), flags, &TQORTokenIdentifier::Class)
{
}

// Without dfUnique the identifier is kept only in the parse tree. A list with key "Item" and no
// PropName is appended to "ItemList"; if no such string list is found, the plain property is set
// instead.
void TMUVDefSimpleIdentifier::AssignValue(TQORObject& target, const TQORToken& token)
{
    if (!HasFlag(dfUnique))
        return;
    if (HasFlag(dfList)) {
        if (TDynStringArr* list = GetStringListProp(target, GetPropName() + "List")) {
            list->push_back(token.GetText());
            return;
        }
    }
    SetStrProp(target, GetPropName(), token.GetText());
}

TMUVDefSimpleInteger::TMUVDefSimpleInteger(std::string key, TMUVDefFlags flags)
    : TMUVDefSimple(std::move(key), flags, &TQORTokenInteger::Class)
{
}

// As with identifiers, a definition without dfUnique stores nothing.
void TMUVDefSimpleInteger::AssignValue(TQORObject& target, const TQORToken& token)
{
    if (!HasFlag(dfUnique))
        return;
    const auto* integer = token.As<TQORTokenInteger>();
    if (integer)
        SetOrdProp(target, GetPropName(), integer->Value());
}

// Booleans are written as the integers 0 and 1; a 2 is reported and not stored.
bool TMUVDefSimpleBoolean::AcceptValue(const TQORToken& token)
{
    const auto* integer = token.As<TQORTokenInteger>();
    if (integer && (integer->Value() == 0 || integer->Value() == 1))
        return true;
    Scanner->AddMsgAt(TMUVMsgError_BooleanExpected, token.StartPos());
    return false;
}

TMUVDefSimpleStringLong::TMUVDefSimpleStringLong(std::string key, TMUVDefFlags flags)
    : TMUVDefSimple(std::move(key), flags, &TQORTokenString::Class)
{
}

bool TMUVDefSimpleStringLong::AcceptValue(const TQORToken& token)
{
    const TQORLangManager* languages = GetLanguages();
    // The blank test comes first and covers empty texts too, so a definition with both flags gives
    // one message. The manager is fetched anew for each value, since it may be set up during the
    // same parse.
    if (HasFlag(dfNotBlank)) {
        if (TMUVScanner::HasTextInAllLanguages(token.GetText(), languages, true))
            return true;
        AddText(token.StartPos(), languages ? MUVTextBlankNotAllowedLangs : MUVTextBlankNotAllowed);
        return false;
    }
    if (HasFlag(dfNotEmpty)) {
        if (TMUVScanner::HasTextInAllLanguages(token.GetText(), languages, false))
            return true;
        AddText(token.StartPos(), languages ? MUVTextEmptyNotAllowedLangs : MUVTextEmptyNotAllowed);
        return false;
    }
    return true;
}

// Unlike identifiers and integers, texts are stored without dfUnique as well.
void TMUVDefSimpleStringLong::AssignValue(TQORObject& target, const TQORToken& token)
{
    if (HasFlag(dfList)) {
        if (TDynStringArr* list = GetStringListProp(target, GetPropName() + "List")) {
            list->push_back(token.GetText());
            return;
        }
    }
    SetStrProp(target, GetPropName(), token.GetText());
}

// The line break test runs before the inherited checks and ends the method, so a text gets at most
// one message.
bool TMUVDefSimpleStringShort::AcceptValue(const TQORToken& token)
{
    // A line break of either form: the scanner reads files with CR LF and with lone LF ends.
    if (token.GetText().find_first_of("\r\n") != std::string::npos) {
        Scanner->AddMsgAt(TMUVMsgError_StringMultiLineNotAllowed, token.StartPos());
        return false;
    }
    return TMUVDefSimpleStringLong::AcceptValue(token);
}

TMUVDefSimpleEnum::TMUVDefSimpleEnum(std::string key, TMUVDefFlags flags,
                                     const std::vector<std::string>& values, std::string prefix)
    : TMUVDefSimple(std::move(key), flags, &TQORTokenIdentifier::Class),
      Prefix(std::move(prefix)), Values(UpperAll(values))
{
}

bool TMUVDefSimpleEnum::AcceptValue(const TQORToken& token)
{
    if (!token.IsA(TQORTokenIdentifier::Class)) {
        Scanner->AddMsgAt(TMUVMsgError_IdentifierExpected, token.StartPos());
        return false;
    }
    const std::string upper = AnsiUpperCase(token.GetText());
    for (const auto& v : Values)
        if (v == upper)
            return true;
    // An unknown value is dropped in either case; ReportUnknownKeys only decides whether it is
    // also reported.
    if (ReportUnknownKeys)
        AddText(token.StartPos(), MUVTextInvalidValue);
    return false;
}

void TMUVDefSimpleEnum::AssignValue(TQORObject& target, const TQORToken& token)
{
    // The token keeps its written case although AcceptValue ignored case: with the prefix "ak",
    // LEFT is passed on as "akLEFT".
    const std::string value = Prefix + token.GetText();
    if (!HasFlag(dfUnique)) {
        SetEnumProp(target, GetPropName(), value);
    } else if (HasFlag(dfList)) {
        // Called once per list element, each call adding one member to the property whose name
        // ends in "Set".
        IncludeSetMember(target, GetPropName() + "Set", value);
    } else if (KeyUpper != "TYPE") {
        // A unique, non-list key TYPE is bound to the property "kind", whatever PropName says;
        // other keys use their own property.
        SetEnumProp(target, GetPropName(), value);
    } else if (HasFlag(dfInherit) && AnsiSameText(GetEnumProp(target, "kind"), value)) {
        AddText(token.StartPos(), MUVTextDefinitionNotNeeded, TQORMsgKind_Warning);
    } else {
        SetEnumProp(target, "kind", value);
    }
}

// Writes two lines. For a key "Align" with the values Left and Right these are: align ::= "align"
// "=" align_identifier ";" . and align_identifier ::= "left" | "right" .
void TMUVDefSimpleEnum::WriteGrammar(TDynStringArr& lines, int indent) const
{
    const std::string k = AnsiLowerCase(Key);
    std::string line = Indentation(indent) + k + " ::= \"" + k + "\" \"=\" " + k + "_identifier";
    if (HasFlag(dfList))
        line += "_list";
    if (HasFlag(dfUniqueElems))
        line += " (1)";
    if (HasFlag(dfEmptyList))
        line += " ([])";
    line += " \";\" .";
    lines.push_back(line);

    std::string values;
    for (const auto& v : Values) {
        if (!values.empty())
            values += " | ";
        values += "\"" + AnsiLowerCase(v) + "\"";
    }
    lines.push_back(Indentation(indent) + k + "_identifier ::= " + values + " .");
}

// No token class is given because ParseValue is replaced below and does not use the single-class
// test.
TMUVDefSimpleDate::TMUVDefSimpleDate(std::string key, TMUVDefFlags flags)
    : TMUVDefSimple(std::move(key), flags, nullptr)
{
}

// Replaces the single and list readers, so dfList has no effect on reading, and StoreValue's
// handling of null targets, dfIgnore and exceptions is repeated here.
void TMUVDefSimpleDate::ParseValue(TQORObject* target, TMUVNodeSimple& node)
{
    int parts[3] = {0, 0, 0};
    int count = 0;
    for (;;) {
        if (!Scanner->ExpectToken(TQORTokenInteger::Class, TMUVMsgError_IntegerExpected, true))
            return;
        const TQORToken* number = Scanner->PrevToken();
        node.AddToken(*number);
        parts[count++] = number->As<TQORTokenInteger>()->Value();
        // Testing the count first keeps the index within the three parts and leaves a separator
        // after the third number unread.
        if (count == 3 || !Scanner->SkipToken(TMUVTokenDateSep))
            break;
    }
    Scanner->ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    TDateTime date = 0;
    // The order is year, month, day. 2024, 2, 30 fails the encoding, and 2024, 2 fails on the
    // count. This comes before the target test, so dates are also checked when nothing is stored.
    if (count < 3 || !TryEncodeDate(parts[0], parts[1], parts[2], date)) {
        Scanner->AddMsgAt(TMUVMsgError_InvalidDate, Scanner->PrevToken()->StartPos());
        return;
    }
    if (!target)
        return;
    // The loop has added at least one number by now, so item 0 exists; messages about storing
    // point to the start of the date.
    const TQORToken& at = *node.ValueTokens.GetItem(0);
    if (HasFlag(dfIgnore)) {
        Scanner->AddMsgAt(TMUVWarning_Ignored, at.StartPos());
        return;
    }
    if (!HasFlag(dfUnique))
        return;
    try {
        SetDateProp(*target, GetPropName(), date);
    } catch (const EMsgList_FatalError&) {
        throw;
    } catch (const std::exception& e) {
        RecordException(e, at.StartPos());
    }
}
