#pragma once
// The grammar of the "environ" block of a survey definition: the languages the survey's
// texts are written in. The block binds to the survey's environment, which exists already;
// after the block the environment hands the codes to the survey's language manager.
#include "deflang/grammar.h"
#include "deflang/grammar_values.h"
#include "deflang/messages.h"

// A value of "languages" that is no three-letter language code the program knows.
QOR_MSG_CLASS(TMUVMsgError_UnknownLanguage, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Nieznany identyfikator języka.<ENU>Unknown language identifier.");

// The "languages" key: a list of language codes, each at most once.
class TMUVDefLanguages : public TMUVDefSimpleIdentifier {
public:
    TMUVDefLanguages();
    // Accepts known three-letter language codes only.
    bool AcceptValue(const TQORToken& token) override;
};

// The "environ" block, mandatory and unique.
class TMUBEnvironDef : public TMUVDefComplex {
public:
    TMUBEnvironDef();
};

// The class descriptor of TMUBEnviron, through which the parser binds the block.
const TQORClass& EnvironMetaClass();
