#pragma once
// Bilingual texts and the application language.
//
// A bilingual literal holds every language's form behind a tag: "<PLK>Błąd<ENU>Error".
// "<*>" starts a part common to all languages, text before the first tag is common too,
// and a "<" that does not start a registered tag is an ordinary character.
#include <array>
#include <functional>
#include <string>
#include <vector>

extern const char* const LangPLK; // "plk"
extern const char* const LangENU; // "enu"

// Number and date format settings that formatting throughout the system passes explicitly.
// The core starts from neutral English values; the GUI layer fills them from the system locale.
struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '-';
    char TimeSeparator = ':';
    // Separates the items of a list shown to the user (";" where "," is the decimal separator).
    char ListSeparator = ',';
    std::string ShortDateFormat = "yyyy-mm-dd";
    std::string LongDateFormat = "d mmmm yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January", "February", "March", "April",
                                               "May", "June", "July", "August",
                                               "September", "October", "November", "December"};
    // Sunday first, as the runtime lists them.
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday", "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
};

// Where the system's locale comes from. The defaults read the environment (LANG and friends)
// and give the neutral format settings; the GUI replaces them with the Qt locale's answers.
using TSystemFormatSettingsProvider = std::function<TFormatSettings()>;
using TSystemLanguageProvider = std::function<std::string()>; // three-letter extension, e.g. "PLK"
void SetSystemFormatSettingsProvider(TSystemFormatSettingsProvider provider);
void SetSystemLanguageProvider(TSystemLanguageProvider provider);

class TQORLangManager {
public:
    // Called at the end of every translation with the current code and the text, which it may change.
    using TTranslatedEvent = std::function<void(const std::string& code, std::string& text)>;

    TQORLangManager();
    virtual ~TQORLangManager() = default;
    TQORLangManager(const TQORLangManager&) = delete;
    TQORLangManager& operator=(const TQORLangManager&) = delete;

    // Registers the languages and takes the system's language (two-step creation, so that
    // the registration of a descendant runs).
    void Init();
    void Init(const std::string& language);

    virtual void RegisterLanguages();
    virtual void SetLanguage(const std::string& nameOrCode);
    virtual void DoTranslated(std::string& text) const;
    virtual std::string TranslateTo(const std::string& text, const std::string& code,
                                    bool usePrevious = false) const;
    virtual std::string TranslateCurrent(const std::string& text, bool usePrevious = false) const;
    virtual std::string MatchLanguage(const std::string& nameOrCode) const;
    virtual void SetSystemLanguage();
    // Whether "<" + tag + ">" (tag lower-cased) starts a language's part of a bilingual text:
    // here, when the tag is a registered language.
    virtual bool IsLanguageTag(const std::string& tag) const;

    // TranslateCurrent, then every "\n" replaced by the separator (CR LF when it is empty).
    std::string Translate(const std::string& text, const std::string& separator = "") const;
    void UpdateFormatSettings();

    const std::vector<std::string>& Languages() const { return Languages_; }
    // Adds a code to the sorted list of registered codes; duplicates are ignored.
    void AddLanguage(const std::string& code);
    const std::string& Language() const { return Language_; }
    const std::string& PreviousLanguage() const { return PrevLanguage_; }
    const TFormatSettings& FormatSettings() const { return FormatSettings_; }
    void SetFormatSettings(const TFormatSettings& settings) { FormatSettings_ = settings; }
    void SetOnTranslated(TTranslatedEvent event) { OnTranslated_ = std::move(event); }

private:
    std::vector<std::string> Languages_;
    std::string Language_;
    TTranslatedEvent OnTranslated_;
    std::string PrevLanguage_;
    TFormatSettings FormatSettings_;
};

// The one application language manager; created on first use. Every call applies a
// "-lang:enu" or "-lang:plk" found on the command line (the last one wins).
TQORLangManager& GetLangManager();

// Shorthand for GetLangManager().Translate(text, separator).
std::string Tr(const std::string& text, const std::string& separator = "");

// The display name of a language given by its three-letter extension; empty when unknown.
std::string GetLanguageNameByExt(const std::string& ext);
