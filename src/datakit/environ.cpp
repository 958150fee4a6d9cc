#include "datakit/environ.h"

#include "framework/delphi.h"

#include <algorithm>
#include <cctype>

namespace {
std::string LowerAscii(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
} // namespace

// ---------------------------------------------------------------------------------------
// TMUZLangManager

void TMUZLangManager::RegisterLanguages() {}

std::string TMUZLangManager::TranslateTo(const std::string& text, const std::string& code,
                                         bool usePrevious) const
{
    const auto& codes = Languages();
    if (codes.size() <= 1 && text.find('<') == std::string::npos) {
        std::string result = text;
        DoTranslated(result);
        return result;
    }
    const std::string& target = usePrevious ? PreviousLanguage() : code;
    std::string segment; // empty: common to all languages
    std::string result;
    result.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            if (close != std::string::npos) {
                std::string tag = LowerAscii(text.substr(i + 1, close - i - 1));
                const bool registered = std::binary_search(codes.begin(), codes.end(), tag);
                // A language the program knows but the survey does not declare: its part
                // belongs to no language of the survey.
                if (registered || (!tag.empty() && !GetLanguageNameByExt(tag).empty())) {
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
        if (segment.empty() || segment == target)
            result += text[i];
        ++i;
    }
    DoTranslated(result);
    return result;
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
        LangManager_->AddLanguage(LowerAscii(code));
    LangManager_->SetSystemLanguage();
}
