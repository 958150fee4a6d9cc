/*
 * Checks message kinds, message classes, text positions and the message list with its limits and
 * its fatal stop. The macros at the top define a handful of bilingual message classes; the tests
 * create messages from them, feed them to a list and compare the outcome with a one-line dump of
 * the list. A message passes through AddMsg, which applies the capacity, counts errors and may
 * raise EMsgList_FatalError, whereas Add appends it without these checks. Tests that compare
 * English texts first set the language to "enu", because a message holds both languages and picks
 * one when its text is asked for.
 */
#include "deflang/messages.h"

#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

// Two placeholders in each language let the tests see which argument lands in which place.
QOR_MSG_CLASS(TTestMsg_Error_Two, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Pola %s i %s.<ENU>Fields %s and %s.");
QOR_MSG_CLASS(TTestMsg_Warning, TQORMsg::Class, TQORMsgKind_Warning, "<PLK>Uwaga.<ENU>Careful.");
QOR_MSG_CLASS(TTestMsg_Hint, TQORMsg::Class, TQORMsgKind_Hint, "<PLK>Wskazówka.<ENU>Hint.");
QOR_MSG_CLASS(TTestMsg_Error, TQORMsg::Class, TQORMsgKind_Error, "<PLK>Zły.<ENU>Bad.");
QOR_MSG_CLASS(TTestMsg_Fatal, TQORMsg::Class, TQORMsgKind_FatalError,
              "<PLK>Koniec %s.<ENU>The end %s.");
// A class that derives from another one and only replaces the kind.
QOR_MSG_CLASS(TTestMsg_WarningFromError, TTestMsg_Error, TQORMsgKind_Warning, TTestMsg_Error.Text);
// A kind of its own below the information kind.
inline constexpr TQORMsgKind TTestMsgKind_SubInfo{"TTestMsgKind_SubInfo", &TQORMsgKind_Info,
                                                  TQORMsgKind_Info.DisplayName, TQORMsgKind_Info.Code};
// The kind borrows the display name and code of TQORMsgKind_Info, so a message of this class shows
// the code text "I0" although its kind is a separate object.
QOR_MSG_CLASS(TTestMsg_SubInfo, TQORMsg::Class, TTestMsgKind_SubInfo, "<PLK>I.<ENU>I.");

// The line stays 1 and the column equals the position, so such positions compare by pos alone.
// Tests that need the line or column to decide call MakeTextPos themselves.
TQORTextPos At(int pos) { return MakeTextPos(pos, 1, pos); }

// The messages of a list as "class@pos" items.
std::string Dump(const TQORMsgList& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i) {
        if (!s.empty())
            s += ' ';
        s += std::string(list.GetMsg(i)->GetClass().Name) + "@" +
             std::to_string(list.GetMsg(i)->GetPos().Pos);
    }
    return s;
}

TEST(MsgKinds, NamesCodesAndInheritance)
{
    // isError states whether the kind descends from TQORMsgKind_Error, which a fatal error does
    // too.
    struct Case {
        const TQORMsgKind* kind;
        const char* enu;
        const char* plk;
        const char* code;
        bool isError;
    };
    const Case cases[] = {
        {&TQORMsgKind_Error, "Error", "Błąd", "E", true},
        {&TQORMsgKind_FatalError, "Fatal error", "Błąd krytyczny", "FE", true},
        {&TQORMsgKind_Warning, "Warning", "Ostrzeżenie", "W", false},
        {&TQORMsgKind_Hint, "Hint", "Uwaga", "H", false},
        {&TQORMsgKind_Info, "Information", "Informacja", "I", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind->ClassName);
        {
            // Each language has its own block, so the first ScopedLanguage is destroyed before the
            // second one is created.
            ScopedLanguage lang("enu");
            EXPECT_EQ(c.kind->GetName(), c.enu);
        }
        {
            ScopedLanguage lang("plk");
            EXPECT_EQ(c.kind->GetName(), c.plk);
        }
        EXPECT_EQ(c.kind->GetCode(), c.code);
        EXPECT_EQ(c.kind->InheritsFrom(TQORMsgKind_Error), c.isError);
    }
    // Inheritance runs one way: a fatal error is an error, but an error is not a fatal error.
    EXPECT_FALSE(TQORMsgKind_Error.InheritsFrom(TQORMsgKind_FatalError));
    EXPECT_TRUE(TTestMsgKind_SubInfo.InheritsFrom(TQORMsgKind_Info));
}

TEST(TextPos, OrderedByPositionThenLineThenColumn)
{
    struct Case {
        TQORTextPos a, b;
        int sign;
    };
    const Case cases[] = {
        {MakeTextPos(3, 1, 3), MakeTextPos(5, 1, 1), -1},
        {MakeTextPos(10, 1, 2), MakeTextPos(10, 10, 1), -1},
        {MakeTextPos(10, 2, 5), MakeTextPos(10, 2, 1), 1},
        {MakeTextPos(7, 2, 3), MakeTextPos(7, 2, 3), 0},
        {MakeTextPos(INT32_MIN, 1, 1), MakeTextPos(INT32_MAX, 1, 1), -1},
    };
    for (const auto& c : cases) {
        const int r = CompareTextPos(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so the comparison may return any negative or positive
        // number.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.Pos << " " << c.b.Pos;
    }
    const TQORTextPos p = MakeTextPos(4, 2, 3);
    EXPECT_EQ(p.Pos, 4);
    EXPECT_EQ(p.Line, 2);
    EXPECT_EQ(p.Col, 3);
}

TEST(Msg, TextFillsPlaceholdersFromTheRightInBothLanguages)
{
    struct Case {
        const char* lang;
        TDynStringArr args;
        const char* expected;
    };
    // Arguments are matched to placeholders from the end. With {"x", "a", "b"} the last %s gets
    // "b", the one before it "a", and "x" is left over. A single argument fills both places, and
    // an empty list leaves the placeholders as they are. An inserted "%s" is not filled again, so
    // {"%s", "b"} gives "Fields %s and b.".
    const Case cases[] = {
        {"enu", {"a", "b"}, "Fields a and b."},
        {"enu", {"a"}, "Fields a and a."},
        {"enu", {}, "Fields %s and %s."},
        {"enu", {"x", "a", "b"}, "Fields a and b."},
        {"enu", {"%s", "b"}, "Fields %s and b."},
        {"plk", {"a", "b"}, "Pola a i b."},
        {"plk", {"a"}, "Pola a i a."},
    };
    for (const auto& c : cases) {
        ScopedLanguage lang(c.lang);
        auto msg = TTestMsg_Error_Two.CreateFmt(At(1), c.args);
        EXPECT_EQ(msg->GetText(), c.expected) << c.lang << " " << c.args.size();
    }
}

TEST(Msg, ConstructorsCodeTextAndCopy)
{
    ScopedLanguage lang("enu");
    auto plain = TTestMsg_Error.Create(MakeTextPos(5, 2, 3));
    EXPECT_EQ(plain->GetPos(), MakeTextPos(5, 2, 3));
    EXPECT_EQ(plain->Kind(), &TQORMsgKind_Error);
    EXPECT_EQ(plain->GetText(), "Bad.");
    // The code text is the code of the kind followed by a number, here "E" and 0.
    EXPECT_EQ(plain->GetCodeText(), "E0");
    EXPECT_EQ(plain->AttachedText(), "");
    EXPECT_EQ(plain->GetExtraText(), "");

    auto withText = TTestMsg_Fatal.CreateWithText("note", At(1));
    // The attached text is kept apart from the message text and leaves the code text alone.
    EXPECT_EQ(withText->AttachedText(), "note");
    EXPECT_EQ(withText->GetCodeText(), "FE0");

    // A message can also be built from a kind and a text, without a class of its own; its class is
    // then TQORMsg::Class.
    auto own = std::make_unique<TQORMsg>(TQORMsgKind_Hint, "<PLK>Tekst<ENU>Own text", At(2));
    EXPECT_TRUE(own->IsA(TQORMsg::Class));
    EXPECT_EQ(own->GetText(), "Own text");
    EXPECT_EQ(own->GetCodeText(), "H0");

    auto fmt = TTestMsg_Error_Two.CreateFmt(At(9), {"p", "q"});
    fmt->SetSortIndex(7);
    auto copy = CopyObject(*fmt);
    ASSERT_TRUE(copy);
    // Addresses are compared, since the object that describes a class is also its identity; a copy
    // must point to the same one.
    EXPECT_EQ(&copy->GetClass(), &TTestMsg_Error_Two);
    EXPECT_EQ(copy->GetPos(), At(9));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(copy->Args(), (TDynStringArr{"p", "q"}));
    EXPECT_EQ(copy->GetText(), "Fields p and q.");
    // The sort index is not carried over: the source has 7, the copy starts again at 0.
    EXPECT_EQ(copy->SortIndex(), 0);
}

TEST(Msg, ClassAndKindTests)
{
    // Class ancestry and kind ancestry are separate. This message is a TTestMsg_Error by class,
    // yet its kind is a warning, so asking for error kinds must say no.
    auto derived = TTestMsg_WarningFromError.Create(At(1));
    EXPECT_TRUE(derived->IsA(TTestMsg_Error));
    EXPECT_TRUE(derived->IsA(TQORMsg::Class));
    EXPECT_FALSE(derived->IsA(TTestMsg_Warning));
    EXPECT_TRUE(derived->IsOfKind({&TQORMsgKind_Warning}));
    EXPECT_FALSE(derived->IsOfKind({&TQORMsgKind_Error}));
    EXPECT_EQ(derived->Text(), TTestMsg_Error.Text);

    auto fatal = TTestMsg_Fatal.Create(At(1));
    EXPECT_TRUE(fatal->IsOfKind({&TQORMsgKind_Error}));
    // One matching kind in the set is enough, and an empty set matches nothing.
    EXPECT_TRUE(fatal->IsOfKind({&TQORMsgKind_Hint, &TQORMsgKind_FatalError}));
    EXPECT_FALSE(fatal->IsOfKind({}));

    auto sub = TTestMsg_SubInfo.Create(At(1));
    EXPECT_TRUE(sub->IsOfKind({&TQORMsgKind_Info}));
    EXPECT_TRUE(sub->IsOfKind({&TTestMsgKind_SubInfo}));
    EXPECT_EQ(sub->GetCodeText(), "I0");
}

TEST(MsgList, LimitsFromCapacityAndMaxErrors)
{
    struct Case {
        int capacity, maxErrors, limit;
    };
    // The error limit is the smaller of capacity and maxErrors, where a capacity of 0 sets no
    // bound: {3, 10} gives 3, {10, 3} gives 3 and {0, 1} gives 1. With maxErrors 0 the limit is 0,
    // meaning no limit, even when there is a capacity, as in {5, 0}.
    const Case cases[] = {{100, 100, 100}, {0, 1, 1}, {0, 0, 0}, {3, 10, 3}, {10, 3, 3}, {5, 0, 0}};
    for (const auto& c : cases) {
        TQORMsgList list(c.capacity, c.maxErrors);
        EXPECT_EQ(list.Capacity(), c.capacity);
        EXPECT_EQ(list.ErrorLimit(), c.limit) << c.capacity << "," << c.maxErrors;
        EXPECT_EQ(list.Compare(), &CompareMsgs);
    }
}

TEST(MsgList, FirstErrorEndsTheReadWhenTheLimitIsOne)
{
    ScopedLanguage lang("enu");
    TQORMsgList list(0, 1);
    list.AddMsg(TTestMsg_Warning.Create(At(1)));
    list.AddMsg(TTestMsg_Hint.Create(At(2)));
    try {
        list.AddMsg(TTestMsg_Error.Create(At(3)));
        FAIL() << "no fatal stop";
    } catch (const EMsgList_FatalError& e) {
        EXPECT_STREQ(e.what(), "Too many errors; the rest will be ignored.");
    }
    // The error is stored first, then the closing message follows at the same position 3, and only
    // then does the exception leave AddMsg. The warning and the hint before it did not count
    // towards the limit.
    EXPECT_EQ(Dump(list), "TTestMsg_Warning@1 TTestMsg_Hint@2 TTestMsg_Error@3 "
                          "TQORMsg_FatalError_TooManyErrors@3");
}

TEST(MsgList, WithoutLimitErrorsAreCollectedUntilAFatalOne)
{
    ScopedLanguage lang("enu");
    TQORMsgList list(0, 0);
    for (int i = 1; i <= 50; ++i)
        list.AddMsg(TTestMsg_Error.Create(At(i)));
    EXPECT_EQ(list.Count(), 50);
    try {
        list.AddMsg(TTestMsg_Fatal.CreateFmt(At(51), {"here"}));
        FAIL() << "no fatal stop";
    } catch (const EMsgList_FatalError& e) {
        EXPECT_STREQ(e.what(), "The end here.");
        // RawMessage keeps the text of both languages with its placeholder, while what() has the
        // chosen language with the argument filled in.
        EXPECT_EQ(e.RawMessage(), TTestMsg_Fatal.Text);
    }
    EXPECT_EQ(list.Count(), 51);
    EXPECT_TRUE(list.GetMsg(50)->IsA(TTestMsg_Fatal));
}

TEST(MsgList, FullListMakesRoomForErrorsOnly)
{
    TQORMsgList list(3, 10);
    list.AddMsg(TTestMsg_Warning.Create(At(1)));
    list.AddMsg(TTestMsg_Hint.Create(At(2)));
    list.AddMsg(TTestMsg_Warning.Create(At(3)));
    // The list already holds three messages, so this warning is dropped without a sign.
    list.AddMsg(TTestMsg_Warning.Create(At(4)));
    EXPECT_EQ(Dump(list), "TTestMsg_Warning@1 TTestMsg_Hint@2 TTestMsg_Warning@3");

    // An error that meets a full list throws out the messages that are not errors, all three here,
    // and then takes its place.
    list.AddMsg(TTestMsg_Error.Create(At(5)));
    EXPECT_EQ(Dump(list), "TTestMsg_Error@5");

    // Directly appended plain messages bypass the checks; an error still clears them out.
    list.Add(std::make_unique<TQORMsg>(TQORMsgKind_Info, "i", At(6)));
    list.Add(std::make_unique<TQORMsg>(TQORMsgKind_Info, "j", At(7)));
    // One error and two infos fill the list again. The infos go, the earlier error stays, and two
    // errors are still below the limit of 3.
    list.AddMsg(TTestMsg_Error.Create(At(8)));
    EXPECT_EQ(Dump(list), "TTestMsg_Error@5 TTestMsg_Error@8");
}

TEST(MsgList, ErrorDroppedFromAFullListStillDrivesTheChecks)
{
    ScopedLanguage lang("enu");
    // Capacity 2 with no limit: the list fills with errors, then a third error has no room.
    TQORMsgList list(2, 0);
    list.AddMsg(TTestMsg_Error.Create(At(1)));
    list.AddMsg(TTestMsg_Error.Create(At(2)));
    list.AddMsg(TTestMsg_Error.Create(At(3)));
    EXPECT_EQ(Dump(list), "TTestMsg_Error@1 TTestMsg_Error@2");

    // A fatal message without room is dropped, but still raises with its own text.
    try {
        list.AddMsg(TTestMsg_Fatal.CreateFmt(At(4), {"x"}));
        FAIL() << "no fatal stop";
    } catch (const EMsgList_FatalError& e) {
        EXPECT_STREQ(e.what(), "The end x.");
    }
    EXPECT_EQ(list.Count(), 2);

    // The limit check that follows a dropped error reports at the dropped error's position.
    TQORMsgList limited(2, 3);
    // The smaller of 2 and 3.
    EXPECT_EQ(limited.ErrorLimit(), 2);
    limited.Add(std::make_unique<TQORMsg>(TQORMsgKind_Error, "e", At(1)));
    limited.Add(std::make_unique<TQORMsg>(TQORMsgKind_Error, "e", At(2)));
    // Add placed two errors without checking. The third finds no room, but the check after it
    // counts 2 errors, which equals the limit, and raises.
    EXPECT_THROW(limited.AddMsg(TTestMsg_Error.Create(At(7))), EMsgList_FatalError);
    // The closing message is added even though the list already holds its full capacity of 2.
    ASSERT_EQ(limited.Count(), 3);
    EXPECT_TRUE(limited.GetMsg(2)->IsA(TQORMsg_FatalError_TooManyErrors));
    EXPECT_EQ(limited.GetMsg(2)->GetPos(), At(7));
}

TEST(MsgList, ErrorLimitRaisesOnlyWhenReachedExactly)
{
    TQORMsgList list(0, 2);
    list.AddMsg(TTestMsg_Error.Create(At(1)));
    EXPECT_THROW(list.AddMsg(TTestMsg_Error.Create(At(2))), EMsgList_FatalError);
    // Two errors and the closing message.
    EXPECT_EQ(list.Count(), 3);
    // A reader that absorbs the stop goes on collecting: beyond the limit nothing raises.
    EXPECT_NO_THROW(list.AddMsg(TTestMsg_Error.Create(At(3))));
    EXPECT_EQ(list.Count(), 4);
}

TEST(MsgList, CountOfKinds)
{
    TQORMsgList list;
    list.AddMsg(TTestMsg_Error.Create(At(1)));
    list.AddMsg(TTestMsg_Warning.Create(At(2)));
    list.AddMsg(TTestMsg_Hint.Create(At(3)));
    list.AddMsg(TTestMsg_SubInfo.Create(At(4)));
    EXPECT_THROW(list.AddMsg(TTestMsg_Fatal.Create(At(5))), EMsgList_FatalError);

    struct Case {
        TQORMsgKinds kinds;
        int count;
    };
    // A kind also counts its descendants: the two errors are the plain one and the fatal one, and
    // the message of kind TTestMsgKind_SubInfo counts as information.
    const Case cases[] = {
        {{&TQORMsgKind_Error}, 2},
        {{&TQORMsgKind_FatalError}, 1},
        {{&TQORMsgKind_Warning, &TQORMsgKind_Hint}, 2},
        {{&TQORMsgKind_Info}, 1},
        {{&TTestMsgKind_SubInfo}, 1},
        {{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.CountOfKinds(c.kinds), c.count);
}

TEST(MsgList, SortByPosKeepsTheOrderOfAdditionAtEqualPositions)
{
    TQORMsgList list;
    list.AddMsg(TTestMsg_Warning.Create(MakeTextPos(10, 10, 1)));
    list.AddMsg(TTestMsg_Hint.Create(MakeTextPos(20, 3, 1)));
    list.AddMsg(TTestMsg_Error.Create(MakeTextPos(10, 1, 2)));
    list.AddMsg(TTestMsg_Warning.Create(MakeTextPos(20, 3, 1)));
    list.AddMsg(TTestMsg_SubInfo.Create(MakeTextPos(20, 3, 1)));
    list.SortByPos();
    EXPECT_EQ(Dump(list), "TTestMsg_Error@10 TTestMsg_Warning@10 TTestMsg_Hint@20 "
                          "TTestMsg_Warning@20 TTestMsg_SubInfo@20");
}

TEST(MsgList, CopyClonesMessagesAndLimits)
{
    TQORMsgList list(3, 2);
    list.AddMsg(TTestMsg_Error_Two.CreateFmt(At(1), {"a", "b"}));
    list.AddMsg(TTestMsg_Warning.Create(At(2)));
    auto copy = CopyObject(list);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Capacity(), 3);
    EXPECT_EQ(copy->ErrorLimit(), 2);
    EXPECT_EQ(Dump(*copy), Dump(list));
    // The copy owns messages of its own, so changing one list leaves the other as it was.
    EXPECT_NE(copy->GetMsg(0), list.GetMsg(0));
    EXPECT_EQ(copy->GetMsg(0)->Args(), list.GetMsg(0)->Args());
    // The copy applies the same limit.
    EXPECT_THROW(copy->AddMsg(TTestMsg_Error.Create(At(3))), EMsgList_FatalError);
}

} // namespace
