#include "deflang/def_scanner.h"

#include "framework/lang.h"

namespace {

[[noreturn]] void NotYet()
{
    throw EQORException("<PLK>Jeszcze nie zaimplementowane.<ENU>Not implemented yet.");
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
    AddTerminal("-", TMUVTokenMinus);
    AddTerminal("/", TMUVTokenDateSep);
    AddTerminal("<", TMUVTokenOpLT);
    AddTerminal("<=", TMUVTokenOpLE);
    AddTerminal(">", TMUVTokenOpGT);
    AddTerminal(">=", TMUVTokenOpGE);
}

TMUVListElem::TMUVListElem(const TQORToken& token) : Token_(CopyObject(token)) {}
std::unique_ptr<TQORObject> TMUVListElem::CreateCopy() const { return std::make_unique<TMUVListElem>(*Token_); }
std::unique_ptr<TQORObject> TMUVIntegerElem::CreateCopy() const { return std::make_unique<TMUVIntegerElem>(*Token_); }
std::int32_t TMUVIntegerElem::Value() const
{
    const auto* integer = Token_->As<TQORTokenInteger>();
    return integer ? integer->Value() : 0;
}
std::unique_ptr<TQORObject> TMUVTextElem::CreateCopy() const { return std::make_unique<TMUVTextElem>(*Token_); }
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
    LongTexts_ = true;
}

std::string TMUVScanner::ScanMultiLineStringBody() { return TQORScanner::ScanMultiLineStringBody(); }

bool TMUVScanner::SkipDefStart(std::string_view) { NotYet(); }
bool TMUVScanner::ReadKeyAssign(std::string_view) { NotYet(); }
bool TMUVScanner::ReadBinData(std::string_view, TDynByteArr&) { NotYet(); }
bool TMUVScanner::ReadBoolean(std::string_view, bool&) { NotYet(); }
bool TMUVScanner::ReadDaySet(std::string_view, TQORDaySet&) { NotYet(); }
bool TMUVScanner::ReadGUID(std::string_view, TGUID&) { NotYet(); }
bool TMUVScanner::ReadIdentifier(std::string_view, std::string&) { NotYet(); }
bool TMUVScanner::ReadIdentifierList(std::string_view, std::unique_ptr<TMUVTextList>&) { NotYet(); }
bool TMUVScanner::ReadInteger(std::string_view, std::int32_t&) { NotYet(); }
bool TMUVScanner::ReadNumber(std::string_view, double&) { NotYet(); }
bool TMUVScanner::ReadString(std::string_view, std::string&, bool, bool, const TQORLangManager*) { NotYet(); }
bool TMUVScanner::ReadStringList(std::string_view, std::unique_ptr<TMUVTextList>&, bool, bool,
                                 const TQORLangManager*) { NotYet(); }
bool TMUVScanner::ReadSignature(std::string_view, const TQORGUIDSignature&) { NotYet(); }
bool TMUVScanner::ReadVersion(std::string_view, std::uint8_t, std::uint8_t) { NotYet(); }
bool TMUVScanner::ReadIntegerList(std::string_view, std::unique_ptr<TMUVIntegerList>&) { NotYet(); }
bool TMUVScanner::ParseIdentifier(std::string&) { NotYet(); }
bool TMUVScanner::ParseIdentifierList(std::unique_ptr<TMUVTextList>&) { NotYet(); }
bool TMUVScanner::ParseIntegerList(std::unique_ptr<TMUVIntegerList>&) { NotYet(); }
bool TMUVScanner::ParseStringList(std::unique_ptr<TMUVTextList>&, bool, bool, const TQORLangManager*) { NotYet(); }
bool TMUVScanner::ParseNumber(double&) { NotYet(); }
bool TMUVScanner::ParseString(std::string&, bool, bool, const TQORLangManager*) { NotYet(); }
bool TMUVScanner::ParseDaySet(TQORDaySet&) { NotYet(); }
bool TMUVScanner::HasTextInAllLanguages(const std::string&, const TQORLangManager*, bool) { NotYet(); }
bool TMUVScanner::ExpectToken(const TQORTokenClass&, const TQORMsgClass&, bool) { NotYet(); }
bool TMUVScanner::ExpectTokenText(const TQORTokenClass&, const TQORMsgKind&, bool, const std::string&) { NotYet(); }
void TMUVScanner::SkipStatement(bool) { NotYet(); }
void TMUVScanner::SkipDefinition(const TQORTextPos&) { NotYet(); }
std::string TMUVScanner::NormalizeString(const std::string&) { NotYet(); }
std::string TMUVScanner::FilterCommentLines(const std::string&) { NotYet(); }
