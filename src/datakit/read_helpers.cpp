/*
 * Implements the token tests, recovery steps and text reading that the block readers build on. The
 * functions keep no state of their own: what they share is the scanner's current and previous
 * token and the messages added to it. SkipDefinition is given the start of "def", so that position
 * is taken before the scanner moves, and the block's word is stepped over first where it is still
 * current. The reading functions answer whether their key stood here, not whether its value could
 * be read.
 */
#include "datakit/read_helpers.h"

#include "datakit/data_objects.h"
#include "datakit/datakit_messages.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"
#include "framework/lang.h"

#include <string>

bool MUZKeyStandsHere(const TMUVScanner& scanner, const char* key)
{
    const TQORToken* token = scanner.Token();
    return token && token->IsA(TQORTokenIdentifier::Class) && SameText(token->GetText(), key);
}

bool MUZAtEndOfText(const TMUVScanner& scanner)
{
    const TQORToken* token = scanner.Token();
    return !token || token->IsA(TQORTokenEOF::Class);
}

TQORTextPos MUZStartOfLastToken(const TMUVScanner& scanner)
{
    // Before the scanner has moved there is no previous token, so the current one gives the
    // position.
    const TQORToken* token = scanner.PrevToken() ? scanner.PrevToken() : scanner.Token();
    return token->StartPos();
}

TQORTextPos MUZEndOfLastToken(const TMUVScanner& scanner)
{
    const TQORToken* token = scanner.PrevToken() ? scanner.PrevToken() : scanner.Token();
    return token->EndPos();
}

void MUZReadBlockEnd(TMUVScanner& scanner)
{
    scanner.NextToken();
    if (!scanner.SkipToken(TMUVTokenInstrSep))
        scanner.AddMsgAt(TMUVMsgError_InstrSepExpected, MUZEndOfLastToken(scanner));
}

void MUZSkipUnknownBlock(TMUVScanner& scanner, const TQORTextPos& defPos)
{
    // Reported before NextToken, while the unknown word is still the current token and can give
    // its position.
    scanner.AddMsgAt(TMUVMsgError_UnknownKey, scanner.Token()->StartPos());
    if (!MUZAtEndOfText(scanner))
        scanner.NextToken();
    scanner.SkipDefinition(defPos);
}

bool MUZSkipTooDeepBlock(TMUVScanner& scanner, const TMUZDataObject& parent,
                         const TQORTextPos& defPos)
{
    int depth = 0;
    // The parent itself counts as 1, and the walk stops as soon as the limit is passed. With a
    // limit of 3, a parent with two ancestors gives 3 and the child is read; with three ancestors
    // it gives 4 and the block is skipped.
    for (const TMUZDataObject* p = &parent; p && depth <= MUVMaxBlockDepth; p = p->Parent())
        ++depth;
    if (depth <= MUVMaxBlockDepth)
        return false;
    scanner.AddMsgAt(TMUVMsgError_NestedTooDeep, defPos);
    scanner.SkipDefinition(defPos);
    return true;
}

void MUZSkipUnknownDef(TMUVScanner& scanner)
{
    const TQORTextPos defPos = scanner.Token()->StartPos();
    scanner.NextToken();
    MUZSkipUnknownBlock(scanner, defPos);
}

void MUZSkipForeignBlock(TMUVScanner& scanner, const TQORMsgClass& msgClass)
{
    const TQORTextPos defPos = scanner.Token()->StartPos();
    scanner.AddMsgAt(msgClass, defPos);
    scanner.NextToken();
    if (!MUZAtEndOfText(scanner))
        scanner.NextToken();
    scanner.SkipDefinition(defPos);
}

void MUZSkipNestedBlock(TMUVScanner& scanner)
{
    MUZSkipForeignBlock(scanner, TMUVMsgError_UnknownKey);
}

void MUZSkipUnexpectedBlock(TMUVScanner& scanner)
{
    const TQORTextPos defPos = scanner.Token()->StartPos();
    scanner.NextToken();
    // One step after "def", the previous token is "def" itself, so the message lands there.
    scanner.AddMsgAt(TMUBMsgError_UnexpectedDef, MUZStartOfLastToken(scanner));
    if (!MUZAtEndOfText(scanner))
        scanner.NextToken();
    scanner.SkipDefinition(defPos);
}

void MUZCheckIDAndNameDefined(TMUVScanner& scanner, const TMUZSimpleDataObject& obj)
{
    if (obj.ID.empty())
        scanner.AddMsgAt(TMUBError_IDNotDefined, MUZEndOfLastToken(scanner));
    MUZCheckNameDefined(scanner, obj);
}

void MUZCheckNameDefined(TMUVScanner& scanner, const TMUZSimpleDataObject& obj)
{
    if (obj.Name.empty())
        scanner.AddMsgAt(TMUBError_NameNotDefined, MUZEndOfLastToken(scanner));
}

bool MUZReadObjectTexts(TMUVScanner& scanner, TMUZSimpleDataObject& obj,
                        const TQORLangManager* lang)
{
    std::string s;
    if (MUZKeyStandsHere(scanner, "name")) {
        // The field changes only when the string was read; a failed read keeps the old text and
        // still answers true, because the key was known.
        if (scanner.ReadString("name", s, false, false, lang))
            obj.Name = s;
        return true;
    }
    if (MUZKeyStandsHere(scanner, "nick")) {
        if (scanner.ReadString("nick", s, false, false, lang))
            obj.Nick = s;
        return true;
    }
    if (MUZKeyStandsHere(scanner, "info")) {
        if (scanner.ReadString("info", s, true, false, lang))
            obj.Info = s;
        return true;
    }
    return false;
}

bool MUZReadObjectTexts(TMUVScanner& scanner, TMUZSimpleDataObject& obj)
{
    // An object without a survey has no language manager, so its texts are taken as written.
    return MUZReadObjectTexts(scanner, obj,
                              obj.Survey() ? obj.Survey()->GetLangManager() : nullptr);
}

// "id" is the same for both forms; only the texts depend on the languages.
static bool ReadObjectID(TMUVScanner& scanner, TMUZSimpleDataObject& obj)
{
    if (!MUZKeyStandsHere(scanner, "id"))
        return false;
    std::string id;
    if (scanner.ReadIdentifier("id", id))
        obj.ID = id;
    return true;
}

bool MUZReadObjectIDAndTexts(TMUVScanner& scanner, TMUZSimpleDataObject& obj,
                             const TQORLangManager* lang)
{
    // The texts are tried only when "id" did not stand here; one call never takes two statements.
    return ReadObjectID(scanner, obj) || MUZReadObjectTexts(scanner, obj, lang);
}

bool MUZReadObjectIDAndTexts(TMUVScanner& scanner, TMUZSimpleDataObject& obj)
{
    return ReadObjectID(scanner, obj) || MUZReadObjectTexts(scanner, obj);
}
