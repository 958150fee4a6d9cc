#pragma once
// Small reading helpers shared by the definition readers of the data kit (question tree,
// questions, responses, weights, waves, regions and the media sections). Each works on the
// scanner of the definition language and reports through it; none throws on bad input.
#include "deflang/def_scanner.h"

class TQORLangManager;
class TMUZDataObject;
class TMUZSimpleDataObject;

// The current token is the identifier of the key (ignoring case).
bool MUZKeyStandsHere(const TMUVScanner& scanner, const char* key);
// The text has ended (the current token is the end of text).
bool MUZAtEndOfText(const TMUVScanner& scanner);
// The start and the end of the last token read (the current one when none was read).
TQORTextPos MUZStartOfLastToken(const TMUVScanner& scanner);
TQORTextPos MUZEndOfLastToken(const TMUVScanner& scanner);
// "end" stands here: consumes it and expects ";" after it (reported at the end of "end").
void MUZReadBlockEnd(TMUVScanner& scanner);

// "def" has been consumed and the word after it names no block the reader knows:
// "Unknown key." at the word, and the block that started at defPos is skipped.
void MUZSkipUnknownBlock(TMUVScanner& scanner, const TQORTextPos& defPos);
// "def" stands here with a word that names no block of this place: as MUZSkipUnknownBlock.
// (Skipping only the statement would stop before the "def" and never get past it.)
void MUZSkipUnknownDef(TMUVScanner& scanner);
// "def" stands here but opens a block the reader does not take: the message is reported at
// "def" before the word after it is read, and the block is skipped.
void MUZSkipForeignBlock(TMUVScanner& scanner, const TQORMsgClass& msgClass);
// "def" stands inside a block that allows none: TMUBMsgError_UnexpectedDef, reported at
// "def" once the word after it has been read, and the nested block skipped whole.
void MUZSkipUnexpectedBlock(TMUVScanner& scanner);

// "def" and the block's word have been consumed for a new child of the parent: when the
// child would lie deeper than MUVMaxBlockDepth below the top of the parent's tree, reports
// TMUVMsgError_NestedTooDeep at defPos, skips the block and answers true.
bool MUZSkipTooDeepBlock(TMUVScanner& scanner, const TMUZDataObject& parent,
                         const TQORTextPos& defPos);

// At the end of a block: TMUBError_IDNotDefined and TMUBError_NameNotDefined, at the end of
// the last token read, when the object lacks an identifier or a name.
void MUZCheckIDAndNameDefined(TMUVScanner& scanner, const TMUZSimpleDataObject& obj);
// At the end of a block: TMUBError_NameNotDefined when the object lacks a name.
void MUZCheckNameDefined(TMUVScanner& scanner, const TMUZSimpleDataObject& obj);

// Reads "name", "nick" or "info" (only "info" may span lines) into the object, in the
// languages of lang (none: the texts as written); false when none of these keys stands here.
bool MUZReadObjectTexts(TMUVScanner& scanner, TMUZSimpleDataObject& obj,
                        const TQORLangManager* lang);
// As above in the languages of the object's survey.
bool MUZReadObjectTexts(TMUVScanner& scanner, TMUZSimpleDataObject& obj);
// Reads "id" (kept as written) or one of the texts above; false when none of them stands here.
bool MUZReadObjectIDAndTexts(TMUVScanner& scanner, TMUZSimpleDataObject& obj,
                             const TQORLangManager* lang);
bool MUZReadObjectIDAndTexts(TMUVScanner& scanner, TMUZSimpleDataObject& obj);

// "def" stands inside a block whose statements hold no nested blocks: "Unknown key." at
// "def", and the nested block is skipped whole, through the ";" after its "end".
void MUZSkipNestedBlock(TMUVScanner& scanner);

// The shared reader of the statements of a block, up to and including its "end;". A nested
// "def" goes to readDef, which must read or skip the whole nested block; every other
// statement to readKey, which answers false, having read nothing, for a key it does not
// take: "Unknown key." at the key and the statement is skipped (SkipStatement stops before a
// "def", which the next turn then hands to readDef). A reader that moved on and still
// answers false has taken its statement, typically to report a value it could not read and
// skip it: that statement is not skipped again, which would take the next one (the block's
// "end;" with it). So every turn moves on, also over a block that lacks its "end" before the
// next "def". The end of the text is reported as fatal and ends the reading.
template <class FDef, class FKey>
void MUZReadBlockStatements(TMUVScanner& scanner, FDef&& readDef, FKey&& readKey)
{
    for (;;) {
        const TQORToken* token = scanner.Token();
        if (MUZAtEndOfText(scanner)) {
            scanner.AddMsgAt(TQORMsg_FatalError_UnexpectedEOF, token->StartPos());
            return;
        }
        if (token->IsA(TMUVTokenDefStart)) {
            readDef();
        } else if (token->IsA(TMUVTokenDefEnd)) {
            MUZReadBlockEnd(scanner);
            return;
        } else {
            const TQORTextPos keyPos = token->StartPos();
            if (!readKey() && scanner.Token()->StartPos() == keyPos) {
                scanner.AddMsgAt(TMUVMsgError_UnknownKey, keyPos);
                scanner.SkipStatement(true);
            }
        }
    }
}

// The statements of a block that holds no nested blocks (an element of a parameter, a
// read/write object read key by key): as MUZReadBlockStatements, a nested "def" skipped by
// MUZSkipNestedBlock.
template <class FKey>
void MUZReadBlockKeys(TMUVScanner& scanner, FKey&& readKey)
{
    MUZReadBlockStatements(scanner, [&] { MUZSkipNestedBlock(scanner); }, readKey);
}

// As above, then atLeave, the checks that close the block (a missing identifier or name, the
// codes read so far...): they run however the reading ends, also when it throws, and then
// the exception goes on.
template <class FDef, class FKey, class FLeave>
void MUZReadBlockStatements(TMUVScanner& scanner, FDef&& readDef, FKey&& readKey, FLeave&& atLeave)
{
    try {
        MUZReadBlockStatements(scanner, readDef, readKey);
    } catch (...) {
        atLeave();
        throw;
    }
    atLeave();
}
