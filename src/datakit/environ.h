#pragma once
// The survey environment: the languages a survey declares and the survey's own language
// manager, which translates every bilingual text of the survey definition independently of
// the application's language.
#include "framework/kernel.h"
#include "framework/lang.h"
#include "framework/objects.h"
#include "framework/properties.h"

#include <memory>
#include <string>

// The language manager of a survey. It registers no language of its own: its codes are the
// ones the survey environment assigns.
//
// A survey that declares fewer languages than the system writes texts for still meets
// texts with the other languages' parts (names the program generates, for one). The
// manager therefore reads the tag of every language the program knows as a tag, so that
// the parts of undeclared languages are left out instead of showing up with their tag.
class TMUZLangManager : public TQORLangManager {
public:
    void RegisterLanguages() override;
    // A language the program knows but the survey does not declare is a tag too: its part
    // belongs to no language of the survey instead of showing as text.
    bool IsLanguageTag(const std::string& tag) const override;
};

// Publishes "LanguagesList", which the "languages" key of the "environ" block fills.
class TMUBEnviron : public TQORPersistent, public IQORPublished {
public:
    // An empty language list and a manager without a language yet.
    explicit TMUBEnviron(TQORPersistent* owner = nullptr);
    ~TMUBEnviron() override;

    const TQORPropTable& PublishedProps() const override;

    // The language codes the "languages" key declares, in the order given.
    TDynStringArr LanguagesList;

    TMUZLangManager& LangManager() { return *LangManager_; }
    const TMUZLangManager& LangManager() const { return *LangManager_; }

    // The step after the "environ" block: drops repeated codes from LanguagesList (the first
    // stays; compared ignoring case), registers the codes with the manager and lets the
    // manager take the system's language, falling back to the best match among the codes.
    void AssignLanguages();

private:
    std::unique_ptr<TMUZLangManager> LangManager_;
};
