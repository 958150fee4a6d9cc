#pragma once
// The "head" block the test grammars share.
#include "deflang/grammar.h"

#include <memory>
#include <string>
#include <vector>

// Adds to the root the "head" block: once, mandatory, its keys in order and of every simple
// type (an identifier, strings short and long, a boolean, an integer, enumerations single and
// listed, a list of identifiers that may be empty, a list of long strings, a date and an
// ignored key). prefix: the block's message prefix.
inline TMUVDefComplex* AddHeadDef(TMUVDefComplex& root, const char* prefix)
{
    auto* head = root.AddDef(std::make_unique<TMUVDefComplex>("head", dfMandatory | dfUnique | dfOrdered, prefix));
    head->AddDef(std::make_unique<TMUVDefSimpleIdentifier>("id", dfMandatory | dfUnique));
    head->AddDef(std::make_unique<TMUVDefSimpleStringShort>("name", dfMandatory | dfUnique | dfNotBlank));
    head->AddDef(std::make_unique<TMUVDefSimpleStringLong>("info", dfUnique | dfNotEmpty));
    head->AddDef(std::make_unique<TMUVDefSimpleBoolean>("hidden", dfUnique));
    head->AddDef(std::make_unique<TMUVDefSimpleInteger>("count", dfUnique));
    head->AddDef(std::make_unique<TMUVDefSimpleEnum>("mode", dfUnique, std::vector<std::string>{"off", "base", "values"},
                                                     "hrc"));
    head->AddDef(std::make_unique<TMUVDefSimpleEnum>("colours", dfUnique | dfList | dfUniqueElems,
                                                     std::vector<std::string>{"red", "green", "blue"}, "col"));
    head->AddDef(std::make_unique<TMUVDefSimpleIdentifier>("words", dfUnique | dfList | dfEmptyList | dfUniqueElems));
    head->AddDef(std::make_unique<TMUVDefSimpleStringLong>("notes", dfList));
    head->AddDef(std::make_unique<TMUVDefSimpleDate>("date", dfUnique));
    head->AddDef(std::make_unique<TMUVDefSimpleIdentifier>("legacy", dfUnique | dfIgnore));
    return head;
}
