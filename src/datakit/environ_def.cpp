/*
 * Defines how the "environ" block is parsed: its language codes are checked one at a time, and
 * once the block is read the environment object registers them with its language manager.
 */
#include "datakit/environ_def.h"

#include "datakit/environ.h"
#include "framework/lang.h"

TMUVDefLanguages::TMUVDefLanguages()
    : TMUVDefSimpleIdentifier("languages", dfMandatory | dfUnique | dfList | dfUniqueElems)
{
}

bool TMUVDefLanguages::AcceptValue(const TQORToken& token)
{
    const std::string& code = token.GetText();
    // The length is tested first, so "EN" is refused without a name lookup.
    if (code.size() == 3 && !GetLanguageNameByExt(code).empty())
        return true;
    Scanner->AddMsgAt(TMUVMsgError_UnknownLanguage, token.StartPos());
    return false;
}

TMUBEnvironDef::TMUBEnvironDef() : TMUVDefComplex("environ", dfMandatory | dfUnique, "MUB")
{
    AddDef(std::make_unique<TMUVDefLanguages>());
    AfterParse = [](TMUVNode&, TQORObject* object) {
        // An object of another class, or none, gives null here and the step is skipped.
        if (auto* env = dynamic_cast<TMUBEnviron*>(object))
            env->AssignLanguages();
    };
}

const TQORClass& EnvironMetaClass()
{
    static const TQORClass cls("TMUBEnviron", nullptr, [](TQORPersistent* owner) {
        return std::unique_ptr<TQORPersistent>(std::make_unique<TMUBEnviron>(owner));
    });
    return cls;
}
