// The application survey's texts: the summary lines of table headers and the survey
// information that the survey manager shows as HTML. Every text that comes from the survey
// file is escaped before it goes into HTML.
#include "parameters/app_survey.h"

#include "datakit/survey_info.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "framework/delphi.h"
#include "framework/files.h"
#include "framework/lang.h"
#include "framework/services.h"
#include "framework/strutils.h"

#include <filesystem>

// Both languages sit in one string and Tr picks one. The double backslash leaves a literal
// backslash and n in the text, not a line break; the callers hand Tr the break they want, a
// newline for the summary lines and an HTML break for the survey information.
const char* const SMURSurvey_DemoWarning =
    "<PLK>To jest wersja demonstracyjna badania.\\nWyniki oparte są na niereprezentatywnych danych "
    "i nie powinny podlegać statystycznej interpretacji.<ENU>This is a demonstration version of "
    "the survey.\\nResults are based on non-representative data and should not be subject to "
    "statistical analysis.";

namespace {

// Builds a new string one character at a time, so the ampersand that starts an entity is never
// escaped a second time: a&b becomes a&amp;b. Bytes outside the five special characters, including
// those of multi-byte letters, pass through unchanged.
std::string Html(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// "Label: <b>value</b><br>" with the label translated and the value as given.
std::string Item(const char* label, const std::string& value)
{
    // The value goes in unescaped, so a caller must pass names and paths through Html first.
    // Numbers and dates made by the program are handed over directly.
    return Tr(label) + ": <b>" + value + "</b><br>";
}

// Starts with a comma because it is appended to a weight's line that is already written. The
// figure has no decimals and uses the thousands separator of the format settings, so 1234567 reads
// 1,234,567 where that is a comma.
std::string PopulationNote(double population)
{
    return ", " + Tr("<PLK>populacja<ENU>population") + ": " +
           Format("%1.0n", {population}, GetLangManager().FormatSettings());
}

} // namespace

// Appends to the caller's lines without clearing them, with an empty line closing each block. That
// makes six lines, or nine for a demonstration survey whose warning has a break. Labels are
// translated by Tr, the survey's own name by the language manager of its environment.
void TMURSurvey::GetSummaryLines(std::vector<std::string>& lines) const
{
    const TMUZLangManager& surveyLang = Environ().LangManager();
    // Without an info the name is empty but its line is still written, so the lines below keep
    // their places.
    const std::string name = Info() ? surveyLang.TranslateCurrent(Info()->Name) : std::string();
    lines.push_back(Tr("<PLK>Badanie<ENU>Survey") + ": " + name);
    lines.push_back(Tr("<PLK>Realizacja<ENU>Fieldwork") + ": " + (WaveList() ? WaveList()->GetPeriodText() : ""));
    lines.emplace_back();
    // The date format comes from the global language manager, not from the survey's own one that
    // translated the name.
    const std::string shortDate = ::GetLangManager().FormatSettings().ShortDateFormat;
    // In test mode both dates give way to a fixed word, so these lines do not change with the day
    // or the data file.
    const std::string processed = TestMode() ? "TEST" : FormatDateTime(shortDate, DataProcessed);
    const std::string prepared = TestMode() ? "TEST" : FormatDateTime(shortDate, Now());
    lines.push_back(Tr("<PLK>Dane przetworzone<ENU>Data processed") + ": " + processed);
    lines.push_back(Tr("<PLK>Raport przygotowany<ENU>Report prepared") + ": " + prepared);
    lines.emplace_back();
    if (Info() && Info()->Demo) {
        // The warning's line break starts a line of its own.
        const std::string warning = Tr(SMURSurvey_DemoWarning, "\n");
        // When there is no break, find gives npos and substr(0, npos) below takes the whole
        // warning as one line.
        const std::size_t brk = warning.find('\n');
        lines.push_back(Tr("<PLK>Ostrzeżenie<ENU>Warning") + ": " + warning.substr(0, brk));
        // The check is needed because npos + 1 wraps round to 0, which would add the whole warning
        // a second time.
        if (brk != std::string::npos)
            lines.push_back(warning.substr(brk + 1));
        lines.emplace_back();
    }
}

// Overwrites the name and text of the root page, and does nothing for a survey without an info.
void TMURSurvey::FillInfoIntroPage()
{
    TMUBInfo* info = Info();
    if (!info)
        return;
    // The root of the page tree introduces the survey's own pages, which lie below it.
    TMUBInfoPage* page = &info->RootPage();
    page->Name = Tr("<PLK>Informacje o badaniu<ENU>Survey information");
    // Tr chooses the language before the placeholder is filled, so just one %s remains for the
    // single value. The owner is escaped on the way in because the page text is HTML.
    page->Text = FillPlaceholders(
        Tr("<PLK>Kolejne strony przedstawiają dokładne informacje<br>o aktualnie otwartym badaniu.<br><br>"
           "Jeżeli nie można znaleźć potrzebnych informacji,<br>proszę się kontaktować z właścicielem "
           "badania: <b>%s</b><ENU>The following pages show detailed information<br>about the "
           "currently opened survey.<br><br>If needed information is not found there,<br>please "
           "contact the survey owner: <b>%s</b>"),
        {Html(Environ().LangManager().TranslateCurrent(info->DataOwner))});
}

// Replaces the caller's text, unlike GetSummaryLines, which appends. The sections are added in
// reading order and each takes care of its own line breaks. Format 1 leaves out the font setting
// and the folder line; other formats have both.
void TMURSurvey::GetInfoHtml(int format, std::string& text) const
{
    const TMUZLangManager& surveyLang = Environ().LangManager();
    const TMUBInfo* info = Info();
    text.clear();
    if (format != 1)
        text += "<font face=\"MS Sans Serif\" size=1>";

    // Identity.
    const std::string owner = info ? surveyLang.TranslateCurrent(info->DataOwner) : std::string();
    text += Item("<PLK>Nazwa badania<ENU>Survey name",
                 Html(info ? surveyLang.TranslateCurrent(info->Name) : std::string()));
    // An owner made up only of spaces counts as none. Trim serves only this test; the text shown
    // is the untrimmed one.
    if (!Trim(owner).empty())
        text += Item("<PLK>Właściciel badania<ENU>Survey owner", Html(owner));
    text += Item("<PLK>Przestrzeń nazw badania<ENU>Survey namespace", Html(GetSurveyNamespace()));
    text += Item("<PLK>Identyfikator badania<ENU>Survey identifier", Html(GetSurveyID()));
    text += "<br>";

    // The file.
    const std::filesystem::path path(FileName);
    text += Item("<PLK>Nazwa pliku<ENU>File name", Html(path.filename().string()));
    if (format != 1)
        text += Item("<PLK>Folder<ENU>Folder", Html(GetDirectory()));
    // The whole right-hand side is evaluated before anything is appended, so a failed size query
    // leaves no half-written line. The division drops the remainder: 2047 bytes show as 1 kB and a
    // file below 1024 bytes as 0 kB.
    try {
        text += Tr("<PLK>Wielkość pliku<ENU>File size") + ": <b>" + IntToStr(GetFileSizeByName(FileName) / 1024) +
                " kB</b><br>";
    } catch (const std::exception&) {
        // A size that cannot be read is left out.
    }

    // Data and waves.
    const int waves = WaveList() ? WaveList()->Count() : 0;
    text += Item("<PLK>Dane przygotowane<ENU>Data prepared", DateTimeToStr(DataProcessed));
    text += "<br>";
    text += Item("<PLK>Liczba fal<ENU>Number of waves", IntToStr(waves));
    // A minimum of one wave restricts nothing, so the line appears only from two upwards.
    if (WaveList() && WaveList()->MinSelCount > 1)
        text += Item("<PLK>Minimalna liczba fal w analizach<ENU>Minimum number of waves in analyses",
                     IntToStr(WaveList()->MinSelCount));

    // Record sets.
    const auto caseLine = [&](const TMUBRecset& recset) {
        const std::int32_t records = recset.GetRecCount();
        std::string line = Tr("<PLK>Liczba przypadków<ENU>Number of cases") + ": <b>" + IntToStr(records) + "</b>";
        // The mean is a whole number, so 1000 cases over 3 waves give 333. The condition also
        // keeps a survey with no waves from dividing by zero.
        if (waves > 1)
            line += ", " + Tr("<PLK>średnio na falę<ENU>mean per wave") + ": <b>" + IntToStr(records / waves) + "</b>";
        return line;
    };
    const TMUBRecsetList& recsets = RecsetList();
    // A single record set needs no name or heading. Several are listed under a heading with their
    // names, and with none the case lines are left out.
    if (recsets.Count() == 1) {
        text += caseLine(*recsets.GetItem(0));
    } else if (recsets.Count() > 1) {
        text += "<br>" + Tr("<PLK>Zbiory danych<ENU>Record sets") + ":";
        for (int i = 0; i < recsets.Count(); ++i) {
            const TMUBRecset& recset = *recsets.GetItem(i);
            text += "<br>&nbsp;&nbsp;<b>" + Html(recset.GetName()) + "</b><br>&nbsp;&nbsp;" + caseLine(recset);
        }
    }

    // Weights.
    text += "<br><br>";
    const TMUZWeightList* weights = WeightList();
    // CountWeightings is compared with zero before the list is used again. A missing list counts
    // as zero, so the else branch can use the pointer without another check.
    const int realWeights = weights ? weights->CountWeightings() : 0;
    if (realWeights == 0) {
        text += "<b>" + Tr("<PLK>Dane nie ważone<ENU>Data not weighted") + "</b><br>";
    } else {
        text += Tr("<PLK>Dane nie ważone<ENU>Non-weighted data") + ": <b>";
        const TMUZWeight* noWeight = nullptr;
        // An entry that is not a weighting stands for the unweighted data; the loop stops at the
        // first one found.
        for (int i = 0; i < weights->Count() && !noWeight; ++i)
            if (!weights->GetItem(i)->IsWeighting())
                noWeight = weights->GetItem(i);
        if (noWeight) {
            text += Tr("<PLK>dostępne<ENU>available") + "</b>";
            if (noWeight->Population > 0)
                text += PopulationNote(noWeight->Population);
            text += "<br>";
        } else {
            text += Tr("<PLK>nie dostępne<ENU>not available") + "</b><br>";
        }
        // A single weight follows its heading on the same line, while several start on lines of
        // their own, indented below.
        text += realWeights == 1 ? Tr("<PLK>Waga analityczna<ENU>Analytical weight") + ": "
                                 : Tr("<PLK>Wagi analityczne<ENU>Analytical weights") + ":<br>";
        for (int i = 0; i < weights->Count(); ++i) {
            const TMUZWeight* weight = weights->GetItem(i);
            if (!weight->IsWeighting())
                continue;
            if (realWeights > 1)
                text += "&nbsp;&nbsp;";
            text += "<b>" + Html(weight->GetName()) + "</b>";
            if (weight->Population > 0)
                text += PopulationNote(weight->Population);
            text += "<br>";
        }
    }

    // The demonstration warning.
    text += "<br>";
    // The warning is the program's own text and carries break tags from Tr, so it must not pass
    // through Html.
    if (info && info->Demo)
        text += "<font color=\"#880000\"><b>" + Tr(SMURSurvey_DemoWarning, "<br>") + "</b></font><br><br>";

    // Languages.
    text += Tr("<PLK>Badanie jest dostępne w następujących językach<ENU>Available languages for this survey") +
            ": <br>";
    for (const std::string& code : Environ().LanguagesList)
        text += "&nbsp;&nbsp;<b>" + Html(GetLanguageNameByExt(code)) + "</b><br>";
    text += "<br>";
}
