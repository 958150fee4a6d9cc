/*
 * Keeps a survey's language codes and passes them to the language manager it owns; AssignLanguages
 * must run after LanguagesList is filled for the codes to reach the manager.
 */
#include "datakit/environ.h"

#include "framework/delphi.h"

#include <algorithm>


// ---------------------------------------------------------------------------------------
// TMUZLangManager

void TMUZLangManager::RegisterLanguages() {}

bool TMUZLangManager::IsLanguageTag(const std::string& tag) const
{
    // The check for an empty tag comes first, so no name is looked up for it.
    return TQORLangManager::IsLanguageTag(tag) || (!tag.empty() && !GetLanguageNameByExt(tag).empty());
}

// ---------------------------------------------------------------------------------------
// TMUBEnviron

TMUBEnviron::TMUBEnviron(TQORPersistent* owner)
    : TQORPersistent(owner), LangManager_(std::make_unique<TMUZLangManager>())
{
}

TMUBEnviron::~TMUBEnviron() = default;

const TQORPropTable& TMUBEnviron::PublishedProps() const
{
    static const TQORPropTable table("TMUBEnviron", nullptr,
                                     {StringListProp("LanguagesList", &TMUBEnviron::LanguagesList)});
    return table;
}

void TMUBEnviron::AssignLanguages()
{
    TDynStringArr unique;
    // Keeps the first spelling and the order: "PLK", "enu", "plk" become "PLK", "enu", and the
    // manager then gets "plk" and "enu".
    for (const std::string& code : LanguagesList) {
        bool seen = false;
        for (const std::string& kept : unique)
            if (SameText(kept, code)) {
                seen = true;
                break;
            }
        if (!seen)
            unique.push_back(code);
    }
    LanguagesList = unique;
    for (const std::string& code : LanguagesList)
        LangManager_->AddLanguage(LowerCase(code));
    // Runs last, when the manager already has all the listed languages.
    LangManager_->SetSystemLanguage();
}
