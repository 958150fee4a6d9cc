/*
 * Checks the messages of the survey kit: their kind, class, position and exact English and Polish
 * texts, how a message list counts them by kind, and what it does with a fatal one. Three of the
 * tests are tables run through a loop that takes a message per row and reads its text twice, under
 * "enu" and under "plk". The language is shared state that ScopedLanguage sets and GetText
 * consults, so one message object can answer in both languages. Each of those guards therefore
 * sits in a block of its own, which ends before the other language is set.
 */
#include "datakit/datakit_messages.h"

#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

// Builds a position from one number, used as both the first and the third argument: At(7) is
// MakeTextPos(7, 1, 7). Calls with the same number give positions that compare equal, which the
// GetPos check relies on.
TQORTextPos At(int pos)
{
    return MakeTextPos(pos, 1, pos);
}

// Every definition message: its kind and its text in both languages, as a reader shows it.
TEST(DataKitMessages, DefinitionMessagesHaveTheirKindAndBothTexts)
{
    struct Case {
        // Serves twice: it creates the row's message and is then the class that message must
        // report itself to be.
        const TQORMsgClass *cls;
        // Compared by address with the result of Kind(), so a row has to point at the shared kind
        // object itself; an equal copy would not match.
        const TQORMsgKind *kind;
        const char *enu;
        const char *plk;
    };
    // Nothing here walks through the declared messages, so a new one stays untested until it gets
    // a row. The texts are compared character for character, and a change of wording has to be
    // made in both places. The row for TMUBError_ColNotFoundInAll expects a literal "%s", because
    // the loop calls Create with a position and no column name to fill in.
    const Case cases[] = {
        {&TMUBError_FileNotFound, &TQORMsgKind_Error, "File not found or incompatible format.",
         "Pliku nie znaleziono lub niekompatybilny format."},
        {&TMUBWarning_FileNotFound, &TQORMsgKind_Warning, "File not found or incompatible format.",
         "Pliku nie znaleziono lub niekompatybilny format."},
        {&TMUBError_NameNotDefined, &TQORMsgKind_Error, "\"name\" not defined.",
         "Klucz \"name\" nie został zdefiniowany."},
        {&TMUBMsgError_UnexpectedDef, &TQORMsgKind_Error, "Unexpected \"def\".",
         "Nieoczekiwane \"def\"."},
        {&TMUBError_IDNotDefined, &TQORMsgKind_Error, "\"id\" not defined.",
         "Klucz \"id\" nie został zdefiniowany."},
        {&TMUBError_ColNotDefined, &TQORMsgKind_Error, "Column not defined.",
         "Kolumna (\"column\") nie została zdefiniowana."},
        {&TMUBError_IDNotUnique, &TQORMsgKind_Error, "\"id\" not unique.",
         "Klucz \"id\" nie jest unikalny."},
        {&TMUBMsgError_IntegerOutOfBounds, &TQORMsgKind_Error, "Integer out of bounds.",
         "Liczba spoza zakresu."},
        {&TMUBMsgError_UnknownIndID, &TQORMsgKind_Error, "Unknown indicator id.",
         "Nieznany id wskaźnika."},
        {&TMUBMsgError_IndIDExpected, &TQORMsgKind_Error, "Indicator id expected.",
         "Oczekiwany id wskaźnika."},
        {&TMUBError_ModuleNotFound, &TQORMsgKind_Error, "Module not found.",
         "Modułu nie znaleziono."},
        {&TMUBError_ColNotFoundInAll, &TQORMsgKind_Error, "Column \"%s\" not found.",
         "Kolumny \"%s\" nie znaleziono."},
        {&TMUBFatal_IncorrectSurvey, &TQORMsgKind_FatalError, "Incorrect survey identifier.",
         "Niepoprawny identyfikator badania."},
        {&TMUZFatal_Waves_NotDefined, &TQORMsgKind_FatalError, "\"waves\" definition missing.",
         "Brak definicji fal (\"waves\")."},
        {&TMUZFatal_Data_NotDefined, &TQORMsgKind_FatalError, "\"data\" definition missing.",
         "Brak definicji danych (\"data\")."},
        {&TMUZError_InvalidDate, &TQORMsgKind_Error, "Invalid date.", "Nieprawidłowa data."},
        {&TMUZError_StartDefAfterEndDef, &TQORMsgKind_Error,
         "\"dateStart\" definition should be before \"dateEnd\" definition.",
         "Definicja \"dateStart\" powinna być przed definicją \"dateEnd\"."},
        {&TMUBMsgError_StartLaterThanEnd, &TQORMsgKind_Error,
         "The starting date is later then the end date.",
         "Data początkowa jest późniejsza niż data końcowa."},
        {&TMUZWarning_DateOrder, &TQORMsgKind_Warning, "Waves are not ordered by \"dateStart\".",
         "Fale nie są posortowane wg \"dateStart\"."},
        {&TMUZError_ResponsesNotDefined, &TQORMsgKind_Error, "No responses defined.",
         "Nie zdefiniowano żadnych odpowiedzi."},
        {&TMUZError_DefInvalidInSingleAxis, &TQORMsgKind_Error,
         "Definition invalid in non-grid question.",
         "Definicja nieprawidłowa w pytaniu nie tabelarycznym."},
        {&TMUZError_DefInvalidInMultiAxis, &TQORMsgKind_Error,
         "Definition invalid in grid question.",
         "Definicja nieprawidłowa w pytaniu tabelarycznym."},
        {&TMUZError_ColMaskInvalidInGrid, &TQORMsgKind_Error,
         "Invalid columnMask in grid question (number of asterisks <> number of column axes).",
         "Nieprawidłowa maska kolumn (columnMask) w pytaniu tabelarycznym (liczba gwiazdek <> "
         "liczby osi kolumn)."},
        {&TMUZError_ColMaskNotDefined, &TQORMsgKind_Error,
         "columnMask not defined or empty in grid question.",
         "Maska kolumn (columnMask) nie została zdefiniowana (lub pusta) w pytaniu tabelarycznym."},
        {&TMUZError_CodeAndRangeInvalid, &TQORMsgKind_Error,
         "Only one of code and range valid in grid question.",
         "W pytaniu tabelarycznym dozwolona tylko jedna z instrukcji code i range."},
        {&TMUZError_ColDefsInvalid, &TQORMsgKind_Error,
         "Responses may not define column, columnList, nor columnMask.",
         "Odpowiedzi nie mogą definiować column, columnList czy columnMask."},
        {&TMUZError_ColCodeDefsInvalid, &TQORMsgKind_Error,
         "Each response must defined code/range/numeric or columnText.",
         "Każda odpowiedź musi definiować code/range/numeric lub columnText."},
        {&TMUZError_ColCodeDefsInconsistent, &TQORMsgKind_Error,
         "Response definition are inconsistent (some code/range/numeric, some columnText).",
         "Definicje odpowiedzi nie są spójne (niektóre definiują code/range/numeric, niektóre - "
         "columnText)."},
        {&TMUZError_AxisNotDefined, &TQORMsgKind_Error,
         "No (column) axes defined in grid question.",
         "Brak definicji osi (kolumnowych) w pytaniu tabelarycznym."},
        {&TMUZError_NonColAxisLegalIffCodeRangeNotDefined, &TQORMsgKind_Error,
         "Code/range/numeric axis allowed if no code/range specified in question.",
         "Osie typu code/range/numeric dozwolone tylko wtedy, gdy nie została wprowadzona "
         "definicja code/range w pytaniu."},
        {&TMUZError_AtMostOneNonColAxisAllowed, &TQORMsgKind_Error,
         "At most one code/range/numeric axis allowed.",
         "Co najwyżej jedna oś dozwolona typu code/range/numeric."},
        {&TMUZError_OnlyLastAxisMayBeNonCol, &TQORMsgKind_Error,
         "Only last axis may be of the code/range/numeric type.",
         "Tylko ostatnia oś może być typu code/range/numeric."},
        {&TMUBMsgWarning_SimilarCodeCol, &TQORMsgKind_Warning,
         "Code and column spec. similar to another response in this question.",
         "Opis kodów i kolumn podobny do innej odpowiedzi w tym pytaniu."},
        {&TMUBMsgWarning_CodeOverlaps, &TQORMsgKind_Warning,
         "The are overlaps of codes between responses.",
         "Niektóre kody występują w więcej niż jednej odpowiedzi."},
        {&TMUBMsgError_NoMeanInconsistent, &TQORMsgKind_Error, "Inconsistent definition of noMean.",
         "Niespójna definicja noMean."},
    };
    for (const Case &c : cases) {
        // All rows share the same assertion lines, so the class name is what tells a reader of a
        // failure which row it came from.
        SCOPED_TRACE(c.cls->Name);
        // Created before either language is set, which shows that the text is not fixed at
        // creation.
        auto msg = c.cls->Create(At(7));
        EXPECT_EQ(msg->Kind(), c.kind);
        // The second At(7) is a separate object, so this compares positions by value and shows
        // that Create passed the position on.
        EXPECT_EQ(msg->GetPos(), At(7));
        EXPECT_TRUE(msg->IsA(*c.cls));
        {
            ScopedLanguage lang("enu");
            EXPECT_EQ(msg->GetText(), c.enu);
        }
        {
            ScopedLanguage lang("plk");
            EXPECT_EQ(msg->GetText(), c.plk);
        }
    }
}

// The warning about a missing file is the error's class with another kind: it is found as a
// missing-file message but does not count as an error.
TEST(DataKitMessages, FileNotFoundWarningIsNoError)
{
    auto warning = TMUBWarning_FileNotFound.Create(At(1));
    // IsA also accepts the class that a message's class is based on, so a search by the error
    // class finds both forms of the missing-file message.
    EXPECT_TRUE(warning->IsA(TMUBError_FileNotFound));
    // The kind is held apart from the class: being an error by class does not make the warning
    // match a set of kinds that holds just the error kind. Code that must tell the two forms apart
    // has to ask for the kind.
    EXPECT_FALSE(warning->IsOfKind({&TQORMsgKind_Error}));
    EXPECT_TRUE(warning->IsOfKind({&TQORMsgKind_Warning}));
}

// Report-output messages fill their identifiers into both language forms.
TEST(DataKitMessages, ReportOutputMessagesNameTheMissingObjects)
{
    struct Case {
        // The row owns its message, which makes Case movable but not copyable; the loop below has
        // to take rows by reference.
        std::unique_ptr<TQORMsg> msg;
        const char *enu;
        const char *plk;
    };
    // The identifiers are given at creation, before a language is chosen, and must still turn up
    // in both texts. Order matters where there are two: "r1", "q1" gives "Response (ID: r1) not
    // found in question (ID: q1)." An identifier with separators, such as "q1@s@ns", is shown
    // whole.
    Case cases[] = {
        {CreateRepOutInfo(TMUBRepInfo_PressNotFound, At(1), "t1"),
         "Press title (ID: t1) not found.", "Tytuł prasowy (ID: t1) nie został znaleziony."},
        {CreateRepOutInfo(TMUBRepInfo_RadioNotFound, At(1), "r5"),
         "Radio station (ID: r5) not found.", "Stacja radiowa (ID: r5) nie została znaleziona."},
        {CreateRepOutInfo(TMUBRepInfo_QuestionNotFound, At(1), "q1@s@ns"),
         "Question with (ID: q1@s@ns) not found.", "Pytanie (ID: q1@s@ns) nie zostało znalezione."},
        {CreateRepOutInfo(TMUBRepInfo_WaveNotFound, At(1), "w2"), "Wave (ID: w2) not found.",
         "Fala (ID: w2) nie została znaleziona."},
        {CreateRepOutInfo(TMUBRepInfo_ResponseNotFound, At(1), "r1", "q1"),
         "Response (ID: r1) not found in question (ID: q1).",
         "Odpowiedź (ID: r1) nie została znaleziona w pytaniu (ID: q1)."},
        {CreateRepOutInfo(TMUBRepInfo_StatisticNotFound, At(1), "mean"),
         "Statistic (ID: mean) not found or not allowed.",
         "Statystyka (ID: mean) nie została znaleziona lub nie jest udostępniona."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.msg->GetClass().Name);
        // The messages have different classes but share this one, so a reader can pick out the
        // whole family with a single test.
        EXPECT_TRUE(c.msg->IsA(TMUBMsgRepOutInfo));
        EXPECT_EQ(c.msg->Kind(), &TMUBMsgKind_RepOutInfo);
        {
            ScopedLanguage lang("enu");
            EXPECT_EQ(c.msg->GetText(), c.enu);
        }
        {
            ScopedLanguage lang("plk");
            EXPECT_EQ(c.msg->GetText(), c.plk);
        }
    }
}

// Readers of report files count the report-output messages apart from the definition
// messages; the information kind takes them in, since their kind derives from it.
TEST(DataKitMessages, ReportOutputKindCountsApartAndAsInformation)
{
    // One message of each of four kinds: error, report output, information and warning. The counts
    // below depend on this mix, so adding a message here means working them out again.
    TQORMsgList list;
    list.AddMsg(TMUBError_IDNotUnique.Create(At(1)));
    list.AddMsg(CreateRepOutInfo(TMUBRepInfo_WaveNotFound, At(2), "w1"));
    // Plain information, not a report-output message; without it the count for the information
    // kind could not differ from the count for the derived kind.
    list.AddMsg(std::make_unique<TQORMsg>(TQORMsgKind_Info, "<PLK>i<ENU>i", At(3)));
    // Matches none of the kinds counted below, so it would show up as a surplus if a count took in
    // too much.
    list.AddMsg(
        std::make_unique<TQORMsg>(TQORMsgKind_Warning, TMUBText_StatisticAlreadyDefined, At(4)));

    EXPECT_EQ(list.CountOfKinds({&TMUBMsgKind_RepOutInfo}), 1);
    // The wave message counts through its derived kind and the plain one directly, giving 2. The
    // relation works one way: the count for the derived kind above stays at 1.
    EXPECT_EQ(list.CountOfKinds({&TQORMsgKind_Info}), 2);
    EXPECT_EQ(list.CountOfKinds({&TQORMsgKind_Error}), 1);
    // Read before a language is set in this test, unlike the name, which is checked under English.
    EXPECT_EQ(TMUBMsgKind_RepOutInfo.GetCode(), "I");
    ScopedLanguage lang("enu");
    EXPECT_EQ(TMUBMsgKind_RepOutInfo.GetName(), "Information");
}

// A fatal message of the kit stops the read at once and stays in the list.
TEST(DataKitMessages, FatalMessagesStopTheReadAndStayListed)
{
    for (const TQORMsgClass *cls :
         {&TMUZFatal_Waves_NotDefined, &TMUZFatal_Data_NotDefined, &TMUBFatal_IncorrectSurvey}) {
        SCOPED_TRACE(cls->Name);
        // A new list for each class, since the count expected below is exactly 1.
        TQORMsgList list;
        // AddMsg has to store the message before it throws. If it threw first, the list would be
        // empty here and a caller catching the exception could not show why reading stopped.
        EXPECT_THROW(list.AddMsg(cls->Create(At(9))), EMsgList_FatalError);
        // An assertion that ends the test, because GetMsg(0) on the next line needs an entry to
        // exist.
        ASSERT_EQ(list.Count(), 1);
        EXPECT_TRUE(list.GetMsg(0)->IsA(*cls));
    }
}

// The texts of the plain messages that readers add with a kind of their own.
TEST(DataKitMessages, PlainMessageTextsInBothLanguages)
{
    struct Case {
        // A single string that carries both languages; GetText picks the part to show.
        const char *text;
        const char *enu;
        const char *plk;
    };
    const Case cases[] = {
        {TMUBText_StatisticAlreadyDefined, "Statistic already defined.",
         "Statystyka już zdefiniowana."},
        {TMUZText_MinSelCountTooSmall, "minSelCount must be greater than or equal to 1.",
         "minSelCount musi być większe lub równe 1."},
        {TMUZText_MinSelCountDefault, "minSelCount is 1 by default.",
         "minSelCount domyślnie jest równe 1."},
        {TMUZText_NoMeanNotInterval,
         "No sense in using the noMean attribute in questions having scales other than interval.",
         "Nie ma sensu definiować atrybutu noMean w pytaniach o skali innej niż przedziałowa."},
    };
    for (const Case &c : cases) {
        // These messages have no class of their own to name in a failure, so the English text
        // identifies the row.
        SCOPED_TRACE(c.enu);
        // Built directly from a kind and a text instead of through a message class. The warning
        // kind is just a value the constructor needs; the checks below look at the text alone.
        TQORMsg msg(TQORMsgKind_Warning, c.text, At(1));
        {
            ScopedLanguage lang("enu");
            EXPECT_EQ(msg.GetText(), c.enu);
        }
        {
            ScopedLanguage lang("plk");
            EXPECT_EQ(msg.GetText(), c.plk);
        }
    }
}

} // namespace
