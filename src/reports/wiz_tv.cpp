/*
 * Supplies the television wizards with their texts, parameter classes and registration keys, while
 * table shapes, sort orders and image numbers come from the class declarations in the header.
 * TMURWizTV answers the group caption and the parameter classes for the whole family. The
 * descriptions pass through Tr before they are returned, but the GetNameText methods return the
 * raw text with its PLK and ENU parts still in it. The two structure wizards also choose the
 * statistic class that their percents need. RegisterTVWizards ties the concrete classes to the
 * string keys by which they are known.
 */
#include "reports/wiz_tv.h"

#include "datakit/stat_kinds.h"
#include "framework/lang.h"
#include "parameters/app_survey.h"
#include "parameters/tv_pars.h"

// The descriptions keep the two characters backslash and n; the language manager turns them
// into line breaks.
const char* const SMURWizTV_Group = "<PLK>Analizy oglądalności TV<ENU>TV audience analyses";

// ---------------------------------------------------------------------------------------
// Group base

QOR_WIZ_ABSTRACT_IMPL(TMURWizTV, TMURWiz)

std::string TMURWizTV::GetGroupCaption() const { return Tr(SMURWizTV_Group); }

// The wizards declared in the header do not override this, so a class changed here changes for the
// whole television family at once.
const TMURWizBcKinds& TMURWizTV::Kinds() const
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The values go in by position, stations, indicators, days and then TMURParTVQs, and
    // this order has to match the members of TMURWizBcKinds.
    static const TMURWizBcKinds kinds{&TMURParTVStations::MetaClass(), &TMURParTVInds::MetaClass(),
                                      &TMURParTVDays::MetaClass(), &TMURParTVQs::MetaClass()};
    return kinds;
}

// These three carry what groups of television wizards have in common. They are implemented as
// abstract, so they have no texts of their own and no key in RegisterTVWizards.
QOR_WIZ_ABSTRACT_IMPL(TMURWizTV1D, TMURWizTV)
QOR_WIZ_ABSTRACT_IMPL(TMURWizTVCmpGroupsAbs, TMURWizTV)
QOR_WIZ_ABSTRACT_IMPL(TMURWizTVStructureAbs, TMURWizTV)

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizTVAudience, TMURWizTV1D, false, false)

std::string TMURWizTVAudience::GetDescription() const
{
    // The alphabetical order promised here is set by the TMURWizSort::Alphabetical argument in the
    // class's base, not in this method. Change the two together, or the text will describe another
    // order than the table shows.
    return Tr("<PLK>Pokazuje oglądalność stacji według wybranych wskaźników.\\n\\nStacje są uporządkowane alfabetycznie.<ENU>Displays the audience of stations according to the selected indicators.\\n\\nStations are sorted alphabetically.");
}

// Returned without Tr, so a caller that shows the name has to pick the language part itself; the
// other GetNameText methods here do the same.
std::string TMURWizTVAudience::GetNameText() const { return "<PLK>Oglądalność<ENU>Audience"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizTVRanking, TMURWizTV1D, false, false)

std::string TMURWizTVRanking::GetDescription() const
{
    // The first indicator decides the order because the Ranking step sorts by visible column 2,
    // the first one after the row labels. With indicators A and B chosen, the rows follow A, and B
    // has no influence on them.
    return Tr("<PLK>Pokazuje ranking stacji według wybranych wskaźników.\\n\\nStacje są uporządkowane według wartości pierwszego wskaźnika.<ENU>Displays the ranking of stations by the selected indicators.\\n\\nStations are sorted by the first indicator's value.");
}

std::string TMURWizTVRanking::GetNameText() const { return "<PLK>Ranking<ENU>Ranking"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizTVCmpWaves, TMURWizTV, false, true)

std::string TMURWizTVCmpWaves::GetDescription() const
{
    // The layout told to the user, waves in columns and stations in rows, is fixed by the
    // MURWizBcCmpWaves shape in the header. Both language parts have to be edited when that shape
    // changes.
    return Tr("<PLK>Oblicza tabelę krzyżową wybranych stacji według fal badania.\\n\\nWyniki zostaną przedstawione w tabeli, w której fale zostaną umieszczone w kolumnach, a wybrane stacje - w wierszach. W ten sposób można na przykład analizować trendy w oglądalności TV.<ENU>Calculates a cross-tab of selected stations by waves of the survey.\\n\\nThe results will be presented in a table, in which waves will be placedin columns, and in rows - the selected stations.Thus you can, for instance, analyze trends in TV audience.");
}

std::string TMURWizTVCmpWaves::GetNameText() const { return "<PLK>Porównanie fal<ENU>Compare waves"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizTVCmpGroupsTwo, TMURWizTVCmpGroupsAbs, false, false)

std::string TMURWizTVCmpGroupsTwo::GetDescription() const
{
    // Groups in columns, stations in rows and the alphabetical order all come from
    // TMURWizTVCmpGroupsAbs, which the wizard for many groups shares. A change to that base
    // therefore makes both descriptions out of date, not just this one.
    return Tr("<PLK>Porównuje wyniki oglądalności w dwóch grupach docelowych.\\n\\nWyniki zostaną przedstawione w tabeli krzyżowej z grupami w kolumnach i wybranymi stacjami w wierszach.\\nStacje są uporządkowane alfabetycznie.<ENU>Compares audience results in two target groups.\\n\\nResults will be presented as a cross-tab with groups in columns,and selected stations in rows.\\nStations are sorted alphabetically.");
}

std::string TMURWizTVCmpGroupsTwo::GetNameText() const { return "<PLK>Porównanie dwóch grup docelowych<ENU>Compare two target groups"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizTVCmpGroupsMany, TMURWizTVCmpGroupsAbs, false, false)

std::string TMURWizTVCmpGroupsMany::GetDescription() const
{
    // Differs from the two-group text in the number of groups and in the dialog it announces. That
    // difference comes from the TMURWizManyGroups base; the resulting table is described in the
    // same words because the shape underneath is the same.
    return Tr("<PLK>Porównuje wyniki oglądalności w dwóch lub więcej grupach docelowych.\\n\\nWyniki zostaną przedstawione w tabeli krzyżowej z grupami w kolumnach i wybranymi stacjami w wierszach. Do zdefiniowania wielu grup zostanie pokazane okno złożonych definicji grup docelowych.\\nStacje są uporządkowane alfabetycznie.<ENU>Compares audience results in two or more target groups.\\n\\nResults will be presented as a cross-tab with groups in columns,and selected stations in rows. To define multiple groups,a dialog for complex definitions of target groups will be presented.\\nStations are sorted alphabetically.");
}

std::string TMURWizTVCmpGroupsMany::GetNameText() const { return "<PLK>Porównanie grup docelowych<ENU>Compare target groups"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizTVCoviewing, TMURWizTV, false, false)

std::string TMURWizTVCoviewing::GetDescription() const
{
    // A row here stands for a pair of stations, as set by the MURWizBcPairs shape, and not for a
    // single station as in the audience wizard.
    return Tr("<PLK>Pokazuje oglądalność wybranych par stacji.<ENU>Displays the audience of selected pairs of stations.");
}

std::string TMURWizTVCoviewing::GetNameText() const { return "<PLK>Współoglądalność<ENU>Coviewing"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizTVStructureCol, TMURWizTVStructureAbs, false, false)

void TMURWizTVStructureCol::AddStatsParam() { AddMediaStatsPar(TMUZStatMediaIndCol::Class()); }

std::string TMURWizTVStructureCol::GetDescription() const
{
    // Stations stand in columns and percents are counted to a station's viewers, which makes them
    // column percents; hence TMUZStatMediaIndCol in AddStatsParam. If 200 people watch a station
    // and 50 of them gave an answer, that answer's cell shows 25 percent.
    return Tr("<PLK>Pokazuje strukturę widzów w grupach określonych przez wybrane pytania.\\n\\nWyniki zostaną przedstawione w tabeli krzyżowej ze stacjami w kolumnach i wybranymi pytaniami w wierszach. Procenty będą liczone względem widzów stacji.<ENU>Displays the structure of the audience in groups defined by selected questions.\\n\\nResults will be presented as a cross-tab with stations in columnsand selected questions in rows. Percents will be calculated to the viewers of stations.");
}

std::string TMURWizTVStructureCol::GetNameText() const { return "<PLK>Struktura<ENU>Structure"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizTVStructureRow, TMURWizTVStructureAbs, false, false)

void TMURWizTVStructureRow::AddStatsParam() { AddMediaStatsPar(TMUZStatMediaIndRow::Class()); }

std::string TMURWizTVStructureRow::GetDescription() const
{
    // The table is laid out as in TMURWizTVStructureCol, but percents are counted to the people
    // who gave an answer, which makes them row percents; hence TMUZStatMediaIndRow. If 500 people
    // gave the answer and 50 of them watch the station, the cell shows 10 percent.
    return Tr("<PLK>Pokazuje wyniki oglądalności w grupach określonych przez wybrane pytania.\\n\\nWyniki zostaną przedstawione w tabeli krzyżowej ze stacjami w kolumnach i wybranymi pytaniami w wierszach. Procenty będą liczone względem odpowiedzi na pytania.<ENU>Displays audience results in groups defined by selected questions.\\n\\nResults will be presented as a cross-tab with stations in columnsand selected questions in rows. Percents will be calculated to the question responses.");
}

// The name tells the user of the other percent base; the table layout alone would not set this
// wizard apart from the one named Structure.
std::string TMURWizTVStructureRow::GetNameText() const { return "<PLK>Oglądalność przez pytania<ENU>Audience x questions"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizTVDays, TMURWizTV, false, false)

std::string TMURWizTVDays::GetDescription() const
{
    // The choice of weekdays enters through the MURWizBcDaysLayer shape; periods of the day are
    // not part of this wizard.
    return Tr("<PLK>Pokazuje oglądalność stacji w wybranych dniach tygodnia.<ENU>Displays the stations' audiences by selected days of the week.");
}

std::string TMURWizTVDays::GetNameText() const { return "<PLK>Oglądalność w dniach tygodnia<ENU>Audience by days of the week"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizTVQs, TMURWizTV, false, false)

std::string TMURWizTVQs::GetDescription() const
{
    // The counterpart of TMURWizTVDays for the time of day, built on the MURWizBcQsLayer shape.
    // The name speaks of quarters, the description of periods, and both mean the same choice.
    return Tr("<PLK>Pokazuje oglądalność stacji w wybranych porach dnia.<ENU>Displays the stations' audiences by selected periods of the day.");
}

std::string TMURWizTVQs::GetNameText() const { return "<PLK>Oglądalność w kwadransach<ENU>Audience by quarters"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizTVDaysQs, TMURWizTV, false, false)

std::string TMURWizTVDaysQs::GetDescription() const
{
    // Joins the choices of the two wizards above, days and periods, in one shape, MURWizBcDaysQs.
    return Tr("<PLK>Pokazuje oglądalność stacji w wybranych dniach i porach dnia.<ENU>Displays the stations' audiences by selected days and periods of the day.");
}

std::string TMURWizTVDaysQs::GetNameText() const { return "<PLK>Oglądalność po dniach i w kwadransach<ENU>Audience by days and quarters"; }

// ---------------------------------------------------------------------------------------

void RegisterTVWizards()
{
    // Only concrete classes are listed, since the abstract bases cannot be created. A new
    // television wizard needs a line here as well as its class, and its key must differ from the
    // others.
    RegisterWizardClass("tvAudience", &TMURWizTVAudience::MetaClass());
    RegisterWizardClass("tvRanking", &TMURWizTVRanking::MetaClass());
    RegisterWizardClass("tvCmpWaves", &TMURWizTVCmpWaves::MetaClass());
    // The two group comparisons have keys that differ by one character: the 2 at the end marks the
    // wizard for exactly two groups, and the key without it is the one for two or more.
    RegisterWizardClass("tvCmpGroups2", &TMURWizTVCmpGroupsTwo::MetaClass());
    RegisterWizardClass("tvCmpGroups", &TMURWizTVCmpGroupsMany::MetaClass());
    RegisterWizardClass("tvCoviewing", &TMURWizTVCoviewing::MetaClass());
    // The keys of the structure pair end in Col and Row after the direction of the percents, not
    // after the layout: both tables have stations in columns.
    RegisterWizardClass("tvStructureCol", &TMURWizTVStructureCol::MetaClass());
    RegisterWizardClass("tvStructureRow", &TMURWizTVStructureRow::MetaClass());
    RegisterWizardClass("tvDays", &TMURWizTVDays::MetaClass());
    RegisterWizardClass("tvQs", &TMURWizTVQs::MetaClass());
    RegisterWizardClass("tvDaysQs", &TMURWizTVDaysQs::MetaClass());
}
