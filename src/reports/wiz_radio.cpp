/*
 * Supplies what sets the radio wizards apart from other broadcast wizards: the parameter classes
 * they work with, their texts, the percentage base of the two structure tables and their
 * registration. Steps and tables are not built here; they come from the template bases named in
 * the header, and Kinds() is where the radio parameter classes enter. A concrete class therefore
 * has little more than a description and a name. A wizard can be found by its kind string only
 * after RegisterRadioWizards has run, so that call has to come before a lookup of a radio kind.
 */
#include "reports/wiz_radio.h"

#include "datakit/stat_kinds.h"
#include "framework/lang.h"
#include "parameters/app_survey.h"
#include "parameters/radio_pars.h"

// The descriptions keep the two characters backslash and n; the language manager turns them
// into line breaks.
const char* const SMURWizRadio_Group = "<PLK>Analizy słuchalności radia<ENU>Radio audience analyses";

// ---------------------------------------------------------------------------------------
// Group base

QOR_WIZ_ABSTRACT_IMPL(TMURWizRadio, TMURWiz)

std::string TMURWizRadio::GetGroupCaption() const { return Tr(SMURWizRadio_Group); }

// Virtual, so code written for TMURWizBroadcast reaches the radio parameter classes without naming
// them. The answer does not depend on the wizard object: all the radio wizards share one table,
// whichever of its entries they end up using.
const TMURWizBcKinds& TMURWizRadio::Kinds() const
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid after the call. The entries are matched by position, not by name: stations first, then
    // indicators, days, quarter-hours, places, signal sources and insertions. A changed order
    // would hand a wizard the wrong parameter class for a role.
    static const TMURWizBcKinds kinds{&TMURParRadioStations::MetaClass(), &TMURParRadioInds::MetaClass(),
                                      &TMURParRadioDays::MetaClass(),     &TMURParRadioQs::MetaClass(),
                                      &TMURParRadioPlaces::MetaClass(),   &TMURParRadioSources::MetaClass(),
                                      &TMURParInsertsRadio::MetaClass()};
    return kinds;
}

// The second argument is the nearest named radio class, not the direct C++ base. TMURWizRadio1D,
// for instance, derives from a TMURWizBcShape template over TMURWizRadio, yet names TMURWizRadio
// here; the template layer is skipped. When a class moves under another radio class in the header,
// this argument has to follow it.
QOR_WIZ_ABSTRACT_IMPL(TMURWizRadio1D, TMURWizRadio)
QOR_WIZ_ABSTRACT_IMPL(TMURWizRadioCmpGroupsAbs, TMURWizRadio)
QOR_WIZ_ABSTRACT_IMPL(TMURWizRadioStructureAbs, TMURWizRadio)

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioAudience, TMURWizRadio1D, false, false)

std::string TMURWizRadioAudience::GetDescription() const
{
    // The alphabetical order promised here is not set in this method: it comes from the
    // TMURWizSort::Alphabetical argument of the class's base. Change the two together.
    return Tr("<PLK>Pokazuje słuchalność stacji według wybranych wskaźników.\\n\\nStacje są uporządkowane alfabetycznie.<ENU>Displays the audience of stations according to the selected indicators.\\n\\nStations are sorted alphabetically.");
}

// Returned without Tr, so both language parts and their tags are still in the string, whereas
// GetDescription passes its text through Tr. The other names below follow the same pattern, so a
// caller that shows a name has to translate it itself.
std::string TMURWizRadioAudience::GetNameText() const { return "<PLK>Słuchalność<ENU>Audience"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioRanking, TMURWizRadio1D, false, false)

std::string TMURWizRadioRanking::GetDescription() const
{
    // The ranking follows the first selected indicator, so the order of selection matters: with A
    // chosen before B the stations are ordered by A, and choosing B before A can rank the same
    // stations differently.
    return Tr("<PLK>Pokazuje ranking stacji według wybranych wskaźników.\\n\\nStacje są uporządkowane według wartości pierwszego wskaźnika.<ENU>Displays the ranking of stations by the selected indicators.\\n\\nStations are sorted by the first indicator's value.");
}

std::string TMURWizRadioRanking::GetNameText() const { return "<PLK>Ranking<ENU>Ranking"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioCmpWaves, TMURWizRadio, false, true)

std::string TMURWizRadioCmpWaves::GetDescription() const
{
    // Says nothing about the order of stations, in line with the class, which has no TMURWizSorted
    // layer.
    return Tr("<PLK>Oblicza tabelę krzyżową wybranych stacji według fal badania.\\n\\nWyniki zostaną przedstawione w tabeli, w której fale zostaną umieszczone w kolumnach, a wybrane stacje - w wierszach. W ten sposób można na przykład analizować trendy w słuchalności radia.<ENU>Calculates a cross-tab of selected stations by waves of the survey.\\n\\nThe results will be presented in a table, in which waves will be placedin columns, and in rows - the selected stations.Thus you can, for instance, analyze trends in radio audience.");
}

std::string TMURWizRadioCmpWaves::GetNameText() const { return "<PLK>Porównanie fal<ENU>Compare waves"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioCmpGroupsTwo, TMURWizRadioCmpGroupsAbs, false, false)

std::string TMURWizRadioCmpGroupsTwo::GetDescription() const
{
    // The columns, rows and sorting described here come from TMURWizRadioCmpGroupsAbs, which the
    // many-groups wizard shares. A change to that base affects both descriptions, not just this
    // one.
    return Tr("<PLK>Porównuje wyniki słuchalności w dwóch grupach docelowych.\\n\\nWyniki zostaną przedstawione w tabeli krzyżowej z grupami w kolumnach i wybranymi stacjami w wierszach.\\nStacje są uporządkowane alfabetycznie.<ENU>Compares audience results in two target groups.\\n\\nResults will be presented as a cross-tab with groups in columns,and selected stations in rows.\\nStations are sorted alphabetically.");
}

std::string TMURWizRadioCmpGroupsTwo::GetNameText() const { return "<PLK>Porównanie dwóch grup docelowych<ENU>Compare two target groups"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioCmpGroupsMany, TMURWizRadioCmpGroupsAbs, false, false)

std::string TMURWizRadioCmpGroupsMany::GetDescription() const
{
    // Texts aside, this wizard differs from the two-groups one only in its outer base,
    // TMURWizManyGroups, which governs how the groups are entered. That is why only this text
    // mentions a dialog for complex definitions.
    return Tr("<PLK>Porównuje wyniki słuchalności w dwóch lub więcej grupach docelowych.\\n\\nWyniki zostaną przedstawione w tabeli krzyżowej z grupami w kolumnach i wybranymi stacjami w wierszach. Do zdefiniowania wielu grup zostanie pokazane okno złożonych definicji grup docelowych.\\nStacje są uporządkowane alfabetycznie.<ENU>Compares audience results in two or more target groups.\\n\\nResults will be presented as a cross-tab with groups in columns,and selected stations in rows. To define multiple groups,a dialog for complex definitions of target groups will be presented.\\nStations are sorted alphabetically.");
}

std::string TMURWizRadioCmpGroupsMany::GetNameText() const { return "<PLK>Porównanie grup docelowych<ENU>Compare target groups"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioColistening, TMURWizRadio, false, false)

std::string TMURWizRadioColistening::GetDescription() const
{
    return Tr("<PLK>Pokazuje słuchalność wybranych par stacji.<ENU>Displays the audience of selected pairs of stations.");
}

std::string TMURWizRadioColistening::GetNameText() const { return "<PLK>Współsłuchalność<ENU>Colistening"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioStructureCol, TMURWizRadioStructureAbs, false, false)

void TMURWizRadioStructureCol::AddStatsParam() { AddMediaStatsPar(TMUZStatMediaIndCol::Class()); }

std::string TMURWizRadioStructureCol::GetDescription() const
{
    // The percentage base is what matters in this text, as the row variant has the same layout. If
    // a station has 200 listeners and 50 of them gave a certain answer, the percentage here is 50
    // / 200 = 25%.
    return Tr("<PLK>Pokazuje strukturę słuchaczy w grupach określonych przez wybrane pytania.\\n\\nWyniki zostaną przedstawione w tabeli krzyżowej ze stacjami w kolumnach i wybranymi pytaniami w wierszach. Procenty będą liczone względem słuchaczy stacji.<ENU>Displays the structure of the audience in groups defined by selected questions.\\n\\nResults will be presented as a cross-tab with stations in columnsand selected questions in rows. Percents will be calculated to the listeners of stations.");
}

std::string TMURWizRadioStructureCol::GetNameText() const { return "<PLK>Struktura<ENU>Structure"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioStructureRow, TMURWizRadioStructureAbs, false, false)

void TMURWizRadioStructureRow::AddStatsParam() { AddMediaStatsPar(TMUZStatMediaIndRow::Class()); }

std::string TMURWizRadioStructureRow::GetDescription() const
{
    // Same layout as the column variant, but the base is the people who gave the answer. If 400
    // people gave it and 50 of them listen to the station, the percentage is 50 / 400 = 12.5%,
    // where the column variant divides the same 50 by the station's listeners.
    return Tr("<PLK>Pokazuje wyniki słuchalności w grupach określonych przez wybrane pytania.\\n\\nWyniki zostaną przedstawione w tabeli krzyżowej ze stacjami w kolumnach i wybranymi pytaniami w wierszach. Procenty będą liczone względem odpowiedzi na pytania.<ENU>Displays audience results in groups defined by selected questions.\\n\\nResults will be presented as a cross-tab with stations in columnsand selected questions in rows. Percents will be calculated to the question responses.");
}

std::string TMURWizRadioStructureRow::GetNameText() const { return "<PLK>Słuchalność przez pytania<ENU>Audience x questions"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioDays, TMURWizRadio, false, false)

std::string TMURWizRadioDays::GetDescription() const
{
    // As with the wave comparison, no order of stations is promised, because the class has no
    // sorting layer. The same holds for the quarter-hour, place and signal source wizards below.
    return Tr("<PLK>Pokazuje słuchalność stacji w wybranych dniach tygodnia.<ENU>Displays the stations' audiences by selected days of the week.");
}

std::string TMURWizRadioDays::GetNameText() const { return "<PLK>Słuchalność w dniach tygodnia<ENU>Audience by days of the week"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioQs, TMURWizRadio, false, false)

std::string TMURWizRadioQs::GetDescription() const
{
    return Tr("<PLK>Pokazuje słuchalność stacji w wybranych porach dnia.<ENU>Displays the stations' audiences by selected periods of the day.");
}

std::string TMURWizRadioQs::GetNameText() const { return "<PLK>Słuchalność w kwadransach<ENU>Listening by quarters"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioPlaces, TMURWizRadio, false, false)

std::string TMURWizRadioPlaces::GetDescription() const
{
    return Tr("<PLK>Pokazuje słuchalność stacji według miejsc słuchania.<ENU>Displays the stations' audiences by places where stations are listened to.");
}

std::string TMURWizRadioPlaces::GetNameText() const { return "<PLK>Miejsca słuchania<ENU>Listening by places"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioSources, TMURWizRadio, false, false)

std::string TMURWizRadioSources::GetDescription() const
{
    return Tr("<PLK>Pokazuje słuchalność stacji według źródeł odbieranego sygnału.<ENU>Displays the stations' audiences by sources of received signal.");
}

std::string TMURWizRadioSources::GetNameText() const { return "<PLK>Źródła sygnału<ENU>Signal sources"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioMediaPlan, TMURWizRadio, false, false)

std::string TMURWizRadioMediaPlan::GetDescription() const
{
    return Tr("<PLK>Media-plan radiowy.<ENU>Radio media-plan.");
}

// The name does not mention radio; only the group caption and the description do. Shown alone, it
// cannot be told from a media plan for another medium.
std::string TMURWizRadioMediaPlan::GetNameText() const { return "<PLK>Media-plan<ENU>Media-plan"; }

// ---------------------------------------------------------------------------------------

void RegisterRadioWizards()
{
    // Each kind string is tied to the address of a metaclass, from which wizards of that kind can
    // be made. The four classes implemented with QOR_WIZ_ABSTRACT_IMPL are left out, since they
    // serve only as bases. A new concrete wizard needs its own line here with a kind string not
    // yet in use.
    RegisterWizardClass("radioAudience", &TMURWizRadioAudience::MetaClass());
    RegisterWizardClass("radioRanking", &TMURWizRadioRanking::MetaClass());
    RegisterWizardClass("radioCmpWaves", &TMURWizRadioCmpWaves::MetaClass());
    // The kind ending in 2 is the two-groups wizard; the plain radioCmpGroups on the next line is
    // the one for two or more groups.
    RegisterWizardClass("radioCmpGroups2", &TMURWizRadioCmpGroupsTwo::MetaClass());
    RegisterWizardClass("radioCmpGroups", &TMURWizRadioCmpGroupsMany::MetaClass());
    RegisterWizardClass("radioColistening", &TMURWizRadioColistening::MetaClass());
    // The plain kind stands for the column percentages, and only the row variant carries a suffix,
    // so the class names do not map directly to the kinds.
    RegisterWizardClass("radioStructure", &TMURWizRadioStructureCol::MetaClass());
    RegisterWizardClass("radioStructureRow", &TMURWizRadioStructureRow::MetaClass());
    RegisterWizardClass("radioDays", &TMURWizRadioDays::MetaClass());
    RegisterWizardClass("radioQs", &TMURWizRadioQs::MetaClass());
    RegisterWizardClass("radioPlaces", &TMURWizRadioPlaces::MetaClass());
    RegisterWizardClass("radioSources", &TMURWizRadioSources::MetaClass());
    RegisterWizardClass("radioMediaPlan", &TMURWizRadioMediaPlan::MetaClass());
}
