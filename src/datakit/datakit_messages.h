/*
 * Forms a catalogue in which each entry ties a message class to a parent class, a kind and a text
 * with a Polish part after <PLK> and an English part after <ENU>. The kind is given separately
 * from the parent, so a warning can descend from an error class. Definition messages mostly rely
 * on the position to show what is meant, while the concrete report-output messages carry
 * identifiers. Where a text has "%s" places, both languages must have the same number in the same
 * order, because one argument list serves both. The texts at the end have no class, so whoever
 * adds them supplies the kind.
 */
#pragma once
// The messages of the survey data kit: one message class per problem that the readers of a
// survey definition find, and the report-output messages for objects that a report or a
// parameter file names but the open survey lacks.
//
// Definition messages are created through their class: TMUBError_NameNotDefined.Create(pos).
// Report-output messages take the identifiers for their "%s" places:
// CreateRepOutInfo(TMUBRepInfo_QuestionNotFound, pos, "q1").
#include "deflang/messages.h"

#include <memory>
#include <string>

// The kind of report-output information. It is an information kind with the same name and
// code, so counting the information kind includes these messages, while counting this kind
// leaves the definition messages out.
inline constexpr TQORMsgKind TMUBMsgKind_RepOutInfo{"TMUBMsgKind_RepOutInfo", &TQORMsgKind_Info,
                                                    TQORMsgKind_Info.DisplayName,
                                                    TQORMsgKind_Info.Code};

// ---------------------------------------------------------------------------------------
// Definition messages

QOR_MSG_CLASS(TMUBError_FileNotFound, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Pliku nie znaleziono lub niekompatybilny format.<ENU>File not found or "
              "incompatible format.");
// Descends from the error class but has the warning kind, so the same condition can be reported
// with less weight. The text is given again here, so a change of wording has to be made in both
// entries.
QOR_MSG_CLASS(TMUBWarning_FileNotFound, TMUBError_FileNotFound, TQORMsgKind_Warning,
              "<PLK>Pliku nie znaleziono lub niekompatybilny format.<ENU>File not found or "
              "incompatible format.");
// The quoted word is the key as written in a definition, so it stays the same in both languages.
QOR_MSG_CLASS(TMUBError_NameNotDefined, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Klucz \"name\" nie został zdefiniowany.<ENU>\"name\" not defined.");
// There is no place for an argument, so the position passed at creation is what tells the user
// which "def" is meant.
QOR_MSG_CLASS(TMUBMsgError_UnexpectedDef, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Nieoczekiwane \"def\".<ENU>Unexpected \"def\".");
// Stands for a missing key; an identifier that is present but repeated has TMUBError_IDNotUnique.
QOR_MSG_CLASS(TMUBError_IDNotDefined, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Klucz \"id\" nie został zdefiniowany.<ENU>\"id\" not defined.");
// For a definition that gives no column. A column that is named but cannot be found has
// TMUBError_ColNotFoundInAll, which takes the name as its argument.
QOR_MSG_CLASS(TMUBError_ColNotDefined, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Kolumna (\"column\") nie została zdefiniowana.<ENU>Column not defined.");
// Uniqueness matters because TMUZDataObjectList::FindObject stops at its first match: a later
// object of the same class with the same identifier cannot be reached that way. That look-up
// ignores case, so "Q1" and "q1" are the same identifier to it.
QOR_MSG_CLASS(TMUBError_IDNotUnique, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Klucz \"id\" nie jest unikalny.<ENU>\"id\" not unique.");
// The text states neither the number nor the permitted range, so the position must lead to the
// number itself.
QOR_MSG_CLASS(TMUBMsgError_IntegerOutOfBounds, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Liczba spoza zakresu.<ENU>Integer out of bounds.");
// Here an identifier was given but is not known; the next message is for a place where one is
// needed and something else, or nothing, stands there.
QOR_MSG_CLASS(TMUBMsgError_UnknownIndID, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Nieznany id wskaźnika.<ENU>Unknown indicator id.");
QOR_MSG_CLASS(TMUBMsgError_IndIDExpected, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Oczekiwany id wskaźnika.<ENU>Indicator id expected.");
// Has the error kind and no "%s", unlike the report-output messages for objects that are not
// found, so it does not name the module.
QOR_MSG_CLASS(TMUBError_ModuleNotFound, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Modułu nie znaleziono.<ENU>Module not found.");
// Argument: the column name.
QOR_MSG_CLASS(TMUBError_ColNotFoundInAll, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Kolumny \"%s\" nie znaleziono.<ENU>Column \"%s\" not found.");
// This and the two messages for missing "waves" and "data" definitions are the ones here with the
// fatal kind. Code that selects messages by kind has to treat them apart from plain errors where
// that difference matters.
QOR_MSG_CLASS(TMUBFatal_IncorrectSurvey, TQORMsg::Class, TQORMsgKind_FatalError,
              "<PLK>Niepoprawny identyfikator badania.<ENU>Incorrect survey identifier.");
QOR_MSG_CLASS(TMUZFatal_Waves_NotDefined, TQORMsg::Class, TQORMsgKind_FatalError,
              "<PLK>Brak definicji fal (\"waves\").<ENU>\"waves\" definition missing.");
QOR_MSG_CLASS(TMUZFatal_Data_NotDefined, TQORMsg::Class, TQORMsgKind_FatalError,
              "<PLK>Brak definicji danych (\"data\").<ENU>\"data\" definition missing.");
// Concerns a single date. The comparisons in the messages below make sense only for dates that
// could be read.
QOR_MSG_CLASS(TMUZError_InvalidDate, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Nieprawidłowa data.<ENU>Invalid date.");
// Concerns the order in which the two keys are written, not their values: "dateEnd" written above
// "dateStart" fits this message even if the start is the earlier day.
QOR_MSG_CLASS(TMUZError_StartDefAfterEndDef, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Definicja \"dateStart\" powinna być przed definicją \"dateEnd\".<ENU>"
              "\"dateStart\" definition should be before \"dateEnd\" definition.");
// Concerns the values: a start of 10 May with an end of 9 May fits. The wording says later, so a
// period that starts and ends on the same day is not covered by it.
QOR_MSG_CLASS(TMUBMsgError_StartLaterThanEnd, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Data początkowa jest późniejsza niż data końcowa.<ENU>The starting date is "
              "later then the end date.");
// Compares waves with one another, whereas the two messages above look at one pair of dates. A
// wave starting in March listed before one starting in February is an example. It is a warning,
// not an error.
QOR_MSG_CLASS(TMUZWarning_DateOrder, TQORMsg::Class, TQORMsgKind_Warning,
              "<PLK>Fale nie są posortowane wg \"dateStart\".<ENU>Waves are not ordered by "
              "\"dateStart\".");
QOR_MSG_CLASS(TMUZError_ResponsesNotDefined, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Nie zdefiniowano żadnych odpowiedzi.<ENU>No responses defined.");
// The counterpart of TMUZError_DefInvalidInMultiAxis: this one rejects a definition in a question
// that is not a grid, the other rejects one in a grid. Swapping them would tell the user the
// opposite of the question's kind.
QOR_MSG_CLASS(TMUZError_DefInvalidInSingleAxis, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Definicja nieprawidłowa w pytaniu nie tabelarycznym.<ENU>Definition invalid "
              "in non-grid question.");
QOR_MSG_CLASS(TMUZError_DefInvalidInMultiAxis, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Definicja nieprawidłowa w pytaniu tabelarycznym.<ENU>Definition invalid in "
              "grid question.");
// Each asterisk in the mask stands for one column axis. A mask such as "c*_*" has two, so it fits
// two column axes, and with three this message applies.
QOR_MSG_CLASS(TMUZError_ColMaskInvalidInGrid, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Nieprawidłowa maska kolumn (columnMask) w pytaniu tabelarycznym (liczba "
              "gwiazdek <> liczby osi kolumn).<ENU>Invalid columnMask in grid question (number "
              "of asterisks <> number of column axes).");
// Covers both an absent mask and an empty one. An empty mask also has too few asterisks, but this
// text describes the cause more directly than the count message above.
QOR_MSG_CLASS(TMUZError_ColMaskNotDefined, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Maska kolumn (columnMask) nie została zdefiniowana (lub pusta) w pytaniu "
              "tabelarycznym.<ENU>columnMask not defined or empty in grid question.");
// Either instruction alone is acceptable; giving both in the same grid question is what the
// message rejects.
QOR_MSG_CLASS(TMUZError_CodeAndRangeInvalid, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>W pytaniu tabelarycznym dozwolona tylko jedna z instrukcji code i range.<ENU>"
              "Only one of code and range valid in grid question.");
// The first of three rules on what responses may contain. This one bars the column keys from them;
// the next two deal with how they give codes or a columnText.
QOR_MSG_CLASS(TMUZError_ColDefsInvalid, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Odpowiedzi nie mogą definiować column, columnList czy columnMask.<ENU>"
              "Responses may not define column, columnList, nor columnMask.");
// Looks at each response alone: one that gives neither a code, range or numeric nor a columnText
// breaks the rule.
QOR_MSG_CLASS(TMUZError_ColCodeDefsInvalid, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Każda odpowiedź musi definiować code/range/numeric lub columnText.<ENU>Each "
              "response must defined code/range/numeric or columnText.");
// Looks at the responses together. Two with a code and a third with a columnText each satisfy the
// rule above, yet break this one because the styles are mixed.
QOR_MSG_CLASS(TMUZError_ColCodeDefsInconsistent, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Definicje odpowiedzi nie są spójne (niektóre definiują code/range/numeric, "
              "niektóre - columnText).<ENU>Response definition are inconsistent (some "
              "code/range/numeric, some columnText).");
// Only column axes count here, so a grid with nothing but a code/range/numeric axis still fits
// this message.
QOR_MSG_CLASS(TMUZError_AxisNotDefined, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Brak definicji osi (kolumnowych) w pytaniu tabelarycznym.<ENU>No (column) "
              "axes defined in grid question.");
// Codes may come from the question or from an axis, but not from both. A question that gives code
// 1 and also has an axis of codes 1 to 5 is an example.
QOR_MSG_CLASS(TMUZError_NonColAxisLegalIffCodeRangeNotDefined, TQORMsg::Class,
              TQORMsgKind_Error,
              "<PLK>Osie typu code/range/numeric dozwolone tylko wtedy, gdy nie została "
              "wprowadzona definicja code/range w pytaniu.<ENU>Code/range/numeric axis allowed "
              "if no code/range specified in question.");
// Works together with the next rule. The axes column, column, code satisfy both; two code axes
// break this one wherever they stand.
QOR_MSG_CLASS(TMUZError_AtMostOneNonColAxisAllowed, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Co najwyżej jedna oś dozwolona typu code/range/numeric.<ENU>At most one "
              "code/range/numeric axis allowed.");
// Concerns position, not number: the axes code, column have a single code axis and satisfy the
// rule above, but break this one.
QOR_MSG_CLASS(TMUZError_OnlyLastAxisMayBeNonCol, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Tylko ostatnia oś może być typu code/range/numeric.<ENU>Only last axis may be "
              "of the code/range/numeric type.");
// Compares the whole code and column specification of two responses, while the next message is
// about shared codes.
QOR_MSG_CLASS(TMUBMsgWarning_SimilarCodeCol, TQORMsg::Class, TQORMsgKind_Warning,
              "<PLK>Opis kodów i kolumn podobny do innej odpowiedzi w tym pytaniu.<ENU>Code and "
              "column spec. similar to another response in this question.");
// Responses with the codes 1 to 3 and 3 to 5 share code 3, for example. The text names neither the
// code nor the responses.
QOR_MSG_CLASS(TMUBMsgWarning_CodeOverlaps, TQORMsg::Class, TQORMsgKind_Warning,
              "<PLK>Niektóre kody występują w więcej niż jednej odpowiedzi.<ENU>The are overlaps "
              "of codes between responses.");
// An error about noMean definitions that disagree. The use of noMean with an unsuitable scale is a
// separate case, with the plain text TMUZText_NoMeanNotInterval.
QOR_MSG_CLASS(TMUBMsgError_NoMeanInconsistent, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Niespójna definicja noMean.<ENU>Inconsistent definition of noMean.");

// ---------------------------------------------------------------------------------------
// Report-output messages

// The base of the report-output messages.
QOR_MSG_CLASS(TMUBMsgRepOutInfo, TQORMsg::Class, TMUBMsgKind_RepOutInfo, "");

// Argument: the title identifier.
QOR_MSG_CLASS(TMUBRepInfo_PressNotFound, TMUBMsgRepOutInfo, TMUBMsgKind_RepOutInfo,
              "<PLK>Tytuł prasowy (ID: %s) nie został znaleziony.<ENU>Press title (ID: %s) not "
              "found.");
// Argument: the station identifier.
QOR_MSG_CLASS(TMUBRepInfo_RadioNotFound, TMUBMsgRepOutInfo, TMUBMsgKind_RepOutInfo,
              "<PLK>Stacja radiowa (ID: %s) nie została znaleziona.<ENU>Radio station (ID: %s) "
              "not found.");
// Argument: the question identifier.
QOR_MSG_CLASS(TMUBRepInfo_QuestionNotFound, TMUBMsgRepOutInfo, TMUBMsgKind_RepOutInfo,
              "<PLK>Pytanie (ID: %s) nie zostało znalezione.<ENU>Question with (ID: %s) not "
              "found.");
// Argument: the wave identifier.
QOR_MSG_CLASS(TMUBRepInfo_WaveNotFound, TMUBMsgRepOutInfo, TMUBMsgKind_RepOutInfo,
              "<PLK>Fala (ID: %s) nie została znaleziona.<ENU>Wave (ID: %s) not found.");
// Arguments: the response identifier, then the question identifier.
QOR_MSG_CLASS(TMUBRepInfo_ResponseNotFound, TMUBMsgRepOutInfo, TMUBMsgKind_RepOutInfo,
              "<PLK>Odpowiedź (ID: %s) nie została znaleziona w pytaniu (ID: %s).<ENU>Response "
              "(ID: %s) not found in question (ID: %s).");
// Argument: the statistic identifier.
QOR_MSG_CLASS(TMUBRepInfo_StatisticNotFound, TMUBMsgRepOutInfo, TMUBMsgKind_RepOutInfo,
              "<PLK>Statystyka (ID: %s) nie została znaleziona lub nie jest udostępniona.<ENU>"
              "Statistic (ID: %s) not found or not allowed.");

// A report-output message of the class with the identifier for its "%s" place.
std::unique_ptr<TQORMsg> CreateRepOutInfo(const TQORMsgClass& msgClass, const TQORTextPos& pos,
                                          const std::string& id);
// The same with two identifiers (the response, then the question).
std::unique_ptr<TQORMsg> CreateRepOutInfo(const TQORMsgClass& msgClass, const TQORTextPos& pos,
                                          const std::string& id1, const std::string& id2);

// ---------------------------------------------------------------------------------------
// Texts of the plain messages that readers add with a kind of their own

// Warning: a record set's "stats" names a statistic it already has.
inline constexpr const char* TMUBText_StatisticAlreadyDefined =
    "<PLK>Statystyka już zdefiniowana.<ENU>Statistic already defined.";
// Error: the waves section's "minSelCount" is below 1.
inline constexpr const char* TMUZText_MinSelCountTooSmall =
    "<PLK>minSelCount musi być większe lub równe 1.<ENU>minSelCount must be greater than or "
    "equal to 1.";
// Hint: the waves section gives no "minSelCount".
inline constexpr const char* TMUZText_MinSelCountDefault =
    "<PLK>minSelCount domyślnie jest równe 1.<ENU>minSelCount is 1 by default.";
// Warning: "noMean" in a question whose scale is not interval.
inline constexpr const char* TMUZText_NoMeanNotInterval =
    "<PLK>Nie ma sensu definiować atrybutu noMean w pytaniach o skali innej niż przedziałowa."
    "<ENU>No sense in using the noMean attribute in questions having scales other than "
    "interval.";
