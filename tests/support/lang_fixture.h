#pragma once
// Sets the application language for the duration of a test and restores it afterwards.
#include "framework/lang.h"

#include <gtest/gtest.h>

class ScopedLanguage {
public:
    explicit ScopedLanguage(const std::string& code) : Saved_(GetLangManager().Language())
    {
        GetLangManager().SetLanguage(code);
    }
    ~ScopedLanguage() { GetLangManager().SetLanguage(Saved_); }

private:
    std::string Saved_;
};
