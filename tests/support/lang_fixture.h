#pragma once
// Sets the application language, or the language of another manager (a survey's), for the
// duration of a test and restores it afterwards.
#include "framework/lang.h"

#include <gtest/gtest.h>

class ScopedLanguage {
public:
    explicit ScopedLanguage(const std::string& code) : ScopedLanguage(GetLangManager(), code) {}
    ScopedLanguage(TQORLangManager& lang, const std::string& code)
        : Lang_(lang), Saved_(lang.Language())
    {
        Lang_.SetLanguage(code);
    }
    ~ScopedLanguage() { Lang_.SetLanguage(Saved_); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    TQORLangManager& Lang_;
    std::string Saved_;
};
