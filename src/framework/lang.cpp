/*
 * Picks one language's part out of texts that hold several, and keeps the current language with
 * its format settings. Two replaceable providers supply the system's language and formats.
 * GetLangManager builds the single manager on first use, and Init registers the codes before
 * choosing one, because matching searches the registered list. Translate goes through
 * TranslateCurrent, TranslateTo and the event handler, and expands line breaks last.
 */
#include "framework/lang.h"

#include "framework/cmdline.h"
#include "framework/delphi.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

const char* const LangPLK = "plk";
const char* const LangENU = "enu";

namespace {

std::string DefaultSystemLanguage()
{
    // The first of the usual locale variables that is set decides.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A variable that is set but empty is passed over; "pl_PL.UTF-8" gives PLK, and "C" gives
        // ENU without a look at the later variables.
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string s = LowerCase(v);
            if (s.rfind("pl", 0) == 0)
                return "PLK";
            return "ENU";
        }
    }
    return "ENU";
}

TSystemFormatSettingsProvider& FormatProvider()
{
    static TSystemFormatSettingsProvider provider = [] { return TFormatSettings{}; };
    return provider;
}

TSystemLanguageProvider& LanguageProvider()
{
    static TSystemLanguageProvider provider = DefaultSystemLanguage;
    return provider;
}

} // namespace

void SetSystemFormatSettingsProvider(TSystemFormatSettingsProvider provider)
{
    // A null provider brings back the neutral settings. An existing manager keeps its old settings
    // until UpdateFormatSettings runs or the language changes.
    FormatProvider() = provider ? std::move(provider) : [] { return TFormatSettings{}; };
}

void SetSystemLanguageProvider(TSystemLanguageProvider provider)
{
    LanguageProvider() = provider ? std::move(provider) : TSystemLanguageProvider(DefaultSystemLanguage);
}

TQORLangManager::TQORLangManager() { FormatSettings_ = FormatProvider()(); }

void TQORLangManager::Init()
{
    RegisterLanguages();
    SetSystemLanguage();
}

void TQORLangManager::Init(const std::string& language)
{
    RegisterLanguages();
    SetLanguage(language);
}

void TQORLangManager::AddLanguage(const std::string& code)
{
    // The list must stay sorted for the binary searches. Codes are stored as given and must come
    // in lower case, since lookups use lower-cased names.
    auto it = std::lower_bound(Languages_.begin(), Languages_.end(), code);
    if (it == Languages_.end() || *it != code)
        Languages_.insert(it, code);
}

void TQORLangManager::RegisterLanguages()
{
    AddLanguage(LangPLK);
    AddLanguage(LangENU);
}

void TQORLangManager::SetLanguage(const std::string& nameOrCode)
{
    // Returning here keeps the previous language and any settings from SetFormatSettings, which a
    // real change replaces with the provider's.
    if (LowerCase(nameOrCode) == Language_)
        return;
    PrevLanguage_ = Language_;
    Language_ = MatchLanguage(nameOrCode);
    UpdateFormatSettings();
}

void TQORLangManager::DoTranslated(std::string& text) const
{
    if (OnTranslated_)
        OnTranslated_(Language_, text);
}

std::string TQORLangManager::TranslateTo(const std::string& text, const std::string& code,
                                         bool usePrevious) const
{
    if (Languages_.size() <= 1 && text.find('<') == std::string::npos) {
        std::string result = text;
        DoTranslated(result);
        return result;
    }
    // The code must be in lower case, as tags are compared in that form; with usePrevious it is
    // ignored.
    const std::string& target = usePrevious ? PrevLanguage_ : code;
    std::string segment; // empty: common to all languages
    std::string result;
    result.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            if (close != std::string::npos) {
                std::string tag = LowerCase(text.substr(i + 1, close - i - 1));
                if (IsLanguageTag(tag)) {
                    segment = tag;
                    i = close + 1;
                    continue;
                }
            }
            if (text.compare(i, 3, "<*>") == 0) {
                segment.clear();
                i += 3;
                continue;
            }
        }
        // For "<PLK>Błąd<ENU>Error" and "enu", the first tag sets plk and its letters are dropped,
        // then enu lets "Error" through. An unregistered "<b>" is copied character by character.
        if (segment.empty() || segment == target)
            result += text[i];
        ++i;
    }
    DoTranslated(result);
    return result;
}

bool TQORLangManager::IsLanguageTag(const std::string& tag) const
{
    return std::binary_search(Languages_.begin(), Languages_.end(), tag);
}

std::string TQORLangManager::TranslateCurrent(const std::string& text, bool usePrevious) const
{
    return TranslateTo(text, Language_, usePrevious);
}

std::string TQORLangManager::MatchLanguage(const std::string& nameOrCode) const
{
    if (Languages_.empty())
        return {};
    std::string name = LowerCase(nameOrCode);
    if (std::binary_search(Languages_.begin(), Languages_.end(), name))
        return name;
    // A shorter prefix lets variants match: "plx" becomes "pl" and finds "plk". "deu" finds
    // nothing and falls to the first code in sort order, "enu" when only the two standard
    // languages are registered.
    if (!name.empty())
        name.pop_back();
    if (std::binary_search(Languages_.begin(), Languages_.end(), name))
        return name;
    for (const std::string& code : Languages_)
        if (code.compare(0, name.size(), name) == 0)
            return code;
    return Languages_.front();
}

void TQORLangManager::SetSystemLanguage() { SetLanguage(MatchLanguage(LanguageProvider()())); }

std::string TQORLangManager::Translate(const std::string& text, const std::string& separator) const
{
    std::string s = TranslateCurrent(text, false);
    const std::string sep = separator.empty() ? std::string("\r\n") : separator;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Matches two characters, a backslash and the letter n. The event handler has already run,
        // so any it adds are replaced too.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += sep;
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

void TQORLangManager::UpdateFormatSettings() { FormatSettings_ = FormatProvider()(); }

TQORLangManager& GetLangManager()
{
    static std::unique_ptr<TQORLangManager> manager;
    if (!manager) {
        manager = std::make_unique<TQORLangManager>();
        manager->Init();
    }
    // Applied on each call, so the option overrides a language set elsewhere in the meantime.
    for (const std::string& arg : GetCommandLineArgs()) {
        if (arg == "-lang:enu")
            manager->SetLanguage(LangENU);
        else if (arg == "-lang:plk")
            manager->SetLanguage(LangPLK);
    }
    return *manager;
}

std::string Tr(const std::string& text, const std::string& separator)
{
    return GetLangManager().Translate(text, separator);
}

std::string GetLanguageNameByExt(const std::string& ext)
{
    const std::string e = LowerCase(ext);
    if (e == LangPLK)
        return "Polski";
    if (e == LangENU)
        return "English";
    return {};
}
