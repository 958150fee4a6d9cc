/*
 * Checks reading of the wave section, copying and selecting of wave lists, and the period and list
 * texts made from them. Reading tests run a section body through the scanner into a list, then
 * compare a one-line dump of the waves and a dump of the messages. The display tests build waves
 * in memory with made-up record counts and let the list write into a recording sink. Date texts
 * depend on application-wide format settings, so those tests replace the settings for their
 * duration.
 */
#include "datakit/waves.h"

#include "datakit/datakit_messages.h"
#include "datakit/environ.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"
#include "framework/lang.h"

#include "support/lang_fixture.h"
#include "support/msg_dump.h"
#include "support/read_text.h"
#include "support/stub_survey.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Fixtures

// A wave list that counts the calls of its section-end hook.
class TCountingWaveList : public TMUZWaveList {
public:
    using TMUZWaveList::TMUZWaveList;
    // Tests read a list once and expect exactly 1 here, whether the text was clean, faulty or cut
    // short.
    int AfterReads = 0;

protected:
    void AfterRead(TMUVScanner&, const TMUBRecsetList*) override { ++AfterReads; }
};

// A wave whose record count is ten times its number.
class TCountedWave : public TMUZWave {
public:
    using TMUZWave::TMUZWave;
    // Ignores the record set, which lets FillListView be called with a null one. The sums in the
    // expected rows follow from it: waves 2 to 4 give 20 + 30 + 40 = 90.
    std::int32_t RecCount(const TMUBRecset*) const override { return 10 * Number; }
};

// Sets the application's date format for a test and restores it afterwards.
class ScopedDateFormat {
public:
    // The current settings are copied into Saved_ before anything changes. Only the separator and
    // the short format are replaced; the other fields keep the application's values.
    ScopedDateFormat(char separator, const std::string& shortFormat)
        : Saved_(GetLangManager().FormatSettings())
    {
        TFormatSettings fs = Saved_;
        fs.DateSeparator = separator;
        fs.ShortDateFormat = shortFormat;
        GetLangManager().SetFormatSettings(fs);
    }
    // Runs also when a failed ASSERT leaves the test early, so the changed format cannot leak into
    // later tests.
    ~ScopedDateFormat() { GetLangManager().SetFormatSettings(Saved_); }

private:
    TFormatSettings Saved_;
};

// Goes through DecodeDate and a fixed pattern, so dumps do not depend on the application's date
// format. The precision pads with zeros: 2023, 1, 2 becomes "2023-01-02". A date of 0 is the day
// 1899-12-30.
std::string IsoDate(TDateTime date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    return Format("%.4d-%.2d-%.2d", {y, m, d});
}

// A plain message as its kind and the name of its text.
std::string KindAndTextName(const TQORMsg& m)
{
    // Keeps what follows the last underscore of the class name. Without an underscore rfind gives
    // npos, and npos + 1 wraps to 0, so the whole name is kept. The two known texts are replaced
    // by their constants' names, which gives for example "Error:MinSelCountTooSmall"; other texts
    // pass through unchanged.
    const std::string kind(m.Kind()->ClassName);
    return kind.substr(kind.rfind('_') + 1) + ":" +
           (m.Text() == TMUZText_MinSelCountTooSmall  ? "MinSelCountTooSmall"
            : m.Text() == TMUZText_MinSelCountDefault ? "MinSelCountDefault"
                                                      : m.Text());
}

// The list as "min=<count> id#number[start..end] ..."; dates only when set.
std::string DumpWaves(const TMUZWaveList& list)
{
    std::string s = "min=" + std::to_string(list.MinSelCount);
    for (int i = 0; i < list.Count(); ++i) {
        const TMUZWave* w = list.GetItem(i);
        s += " " + w->GetID() + "#" + std::to_string(w->Number);
        // One date being set is enough to print both. A wave with only an end therefore shows its
        // unset start as 1899-12-30.
        if (w->DateStart != 0 || w->DateEnd != 0)
            s += "[" + IsoDate(w->DateStart) + ".." + IsoDate(w->DateEnd) + "]";
    }
    return s;
}

// The weights tests have a struct of the same name; the unnamed namespaces keep the two apart.
struct TReadResult {
    TQORMsgList Msgs;
    bool Stopped = false;
};

// Reads a "waves" section body (the text after "def waves") into the list.
std::unique_ptr<TReadResult> ReadWavesText(TMUZWaveList& list, const std::string& text)
{
    // The header "def waves" is not part of the text, so positions in messages count from the
    // start of the body. No record sets are passed. The list is filled in place, so a caller
    // interested only in the waves may ignore the result.
    auto result = std::make_unique<TReadResult>();
    result->Stopped = ReadText(text, result->Msgs,
                               [&](TMUVScanner& scanner) { list.ReadSection(scanner, MakeTextPos(1, 1, 1), nullptr); });
    return result;
}

// ---------------------------------------------------------------------------------------
// Reading

TEST(ReadWaves, DatesChecksAndMessages)
{
    struct Case {
        const char* what;
        const char* text;
        // In the form of DumpWaves. A wave without an identifier appears as "Wave" plus its
        // number, such as Wave1.
        const char* waves;
        const char* msgs;
    };
    // The columns show when a check is made. In "def wave dateStart = 2023/13/1;" the year starts
    // at column 22 and the month at 27, so a month out of bounds is reported at 1:27, while a date
    // that is impossible as a whole is reported at its year. Start order and repeated identifiers
    // are judged when the wave closes, at the ";" after its "end", and give one message per wave
    // at most. A reported minSelCount is stored all the same: 0 stays 0.
    const Case cases[] = {
        {"two waves with their periods",
         "  name = \"<PLK>Fale 2023<ENU>Waves 2023\";\r\n"
         "  def wave id = w1; name = \"<PLK>Fala 1<ENU>Wave 1\"; dateStart = 2023/1/2; "
         "dateEnd = 2023/6/30; end;\r\n"
         "  def wave id = w2; name = \"<PLK>Fala 2<ENU>Wave 2\"; dateStart = 2023/7/1; "
         "dateEnd = 2023/12/31; end;\r\n"
         "end;\r\n",
         "min=1 w1#1[2023-01-02..2023-06-30] w2#2[2023-07-01..2023-12-31]", ""},
        {"only a start: the wave ends on the same day",
         "def wave id = a; dateStart = 2023/3/4; end; end;", "min=1 a#1[2023-03-04..2023-03-04]",
         ""},
        {"year alone: the first of January", "def wave dateStart = 2024; end; end;",
         "min=1 Wave1#1[2024-01-01..2024-01-01]", ""},
        {"descending starts: warned at the second wave, both kept in the given order",
         "def wave id = a; dateStart = 2023/7/1; end;\n"
         "def wave id = b; dateStart = 2023/1/2; end; end;",
         "min=1 a#1[2023-07-01..2023-07-01] b#2[2023-01-02..2023-01-02]", "DateOrder@2:43"},
        {"repeated identifier, ignoring case", "def wave id = a; end; def wave id = A; end; end;",
         "min=1 a#1 a#2", "IDNotUnique@1:43"},
        {"the first finding among the earlier waves wins",
         "def wave id = a; dateStart = 2023/5/1; end;\n"
         "def wave id = b; dateStart = 2023/6/1; end;\n"
         "def wave id = b; dateStart = 2023/1/1; end; end;",
         "min=1 a#1[2023-05-01..2023-05-01] b#2[2023-06-01..2023-06-01] "
         "b#3[2023-01-01..2023-01-01]",
         "DateOrder@3:43"},
        {"\"dateEnd\" before \"dateStart\": reported at the key, the end still read",
         "def wave dateEnd = 2023/1/5; end; end;", "min=1 Wave1#1[1899-12-30..2023-01-05]",
         "StartDefAfterEndDef@1:10"},
        {"end before start", "def wave dateStart = 2023/2/1; dateEnd = 2023/1/31; end; end;",
         "min=1 Wave1#1[2023-02-01..2023-01-31]", "StartLaterThanEnd@1:42"},
        {"a day the month lacks leaves the date alone",
         "def wave dateStart = 2023/1/1; dateStart = 2023/2/30; end; end;",
         "min=1 Wave1#1[2023-01-01..2023-01-01]", "InvalidDate@1:44"},
        {"year out of bounds: the statement skipped",
         "def wave dateStart = 2101/1/1; id = x; end; end;", "min=1 x#1",
         "IntegerOutOfBounds@1:22"},
        {"year before 1900", "def wave dateStart = 1899/12/31; end; end;", "min=1 Wave1#1",
         "IntegerOutOfBounds@1:22"},
        {"month out of bounds", "def wave dateStart = 2023/13/1; end; end;", "min=1 Wave1#1",
         "IntegerOutOfBounds@1:27"},
        {"day out of bounds", "def wave dateStart = 2023/1/32; end; end;", "min=1 Wave1#1",
         "IntegerOutOfBounds@1:29"},
        {"no integer where a date part belongs", "def wave dateStart = 2023/x; id = y; end; end;",
         "min=1 y#1", "IntegerExpected@1:27"},
        {"missing \";\" after a date: reported, the date kept",
         "def wave dateStart = 2023/1/2 end; end;", "min=1 Wave1#1[2023-01-02..2023-01-02]",
         "InstrSepExpected@1:31"},
        {"minSelCount below 1", "minSelCount = 0; end;", "min=0",
         "Error:MinSelCountTooSmall@1:15"},
        {"negative minSelCount", "minSelCount = -2; end;", "min=-2",
         "Error:MinSelCountTooSmall@1:15"},
        {"minSelCount 1 is the default", "minSelCount = 1; end;", "min=1",
         "Hint:MinSelCountDefault@1:15"},
        {"minSelCount above 1", "minSelCount = 3; end;", "min=3", ""},
        {"a block inside a wave", "def wave id = a; def x; end; end; end;", "min=1 a#1",
         "UnexpectedDef@1:18"},
        {"unknown keys and blocks",
         "colour = 1; def weight id = x; end; def wave id = a; size = 2; end; end;",
         "min=1 a#1", "UnknownKey@1:1 UnknownKey@1:13 UnknownKey@1:54"},
        {"missing \";\" after the section's end", "end", "min=1", "InstrSepExpected@1:4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new survey and list for each case, so numbering starts at 1 again and the hook counter
        // at 0.
        TStubSurvey survey;
        TCountingWaveList list(&survey, true, nullptr);
        auto r = ReadWavesText(list, c.text);
        EXPECT_FALSE(r->Stopped);
        EXPECT_EQ(DumpWaves(list), c.waves);
        EXPECT_EQ(DumpMsgs(r->Msgs, KindAndTextName), c.msgs);
        EXPECT_EQ(list.AfterReads, 1);
    }
}

TEST(ReadWaves, TextsOfTheListAndItsWaves)
{
    // Set before the names are read, because a wave without a name takes its text from the
    // application's language.
    ScopedLanguage lang("enu");
    TStubSurvey survey;
    TMUZWaveList list(&survey, true, nullptr);
    auto r = ReadWavesText(list, "id = Fale; name = \"<PLK>Fale<ENU>Waves\";\n"
                                 "def wave id = a; name = \"<PLK>Pierwsza<ENU>First\"; end;\n"
                                 "def wave end; end;");
    EXPECT_EQ(DumpMsgs(r->Msgs, KindAndTextName), "");
    // The identifier was written "Fale"; identifiers are stored in lower case.
    EXPECT_EQ(list.ID, "fale");
    EXPECT_EQ(list.GetName(), "Waves");
    EXPECT_EQ(list.GetItem(0)->GetName(), "First");
    // The second wave has neither identifier nor name, so both are formed from its number: "Wave2"
    // to look it up and "Wave 2" to show it. The look-up ignores case.
    EXPECT_EQ(list.GetItem(1)->GetName(), "Wave 2");
    EXPECT_EQ(list.FindByID("WAVE2"), list.GetItem(1));
    EXPECT_EQ(list.FindByID("A"), list.GetItem(0));
    EXPECT_EQ(list.FindByID("b"), nullptr);
    // Changing the language after reading turns "Wave 2" into "Fala 2", so the default name is
    // made on each call. The two language scopes end in reverse order, which puts the first
    // setting back last.
    ScopedLanguage plk("plk");
    EXPECT_EQ(list.GetItem(1)->GetName(), "Fala 2");
}

TEST(ReadWaves, EndOfTextIsFatalAndTheSectionStillEnds)
{
    // Both texts are 16 characters long, so the end of text lies at 1:17 in either case, once
    // inside an open wave and once in the section itself.
    const char* texts[] = {"def wave id = a;", "minSelCount = 2;"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TStubSurvey survey;
        TCountingWaveList list(&survey, true, nullptr);
        auto r = ReadWavesText(list, text);
        EXPECT_TRUE(r->Stopped);
        EXPECT_EQ(DumpMsgs(r->Msgs, KindAndTextName), "UnexpectedEOF@1:17");
        // The section-end hook must run even when reading is cut off, so work placed there can
        // rely on being called.
        EXPECT_EQ(list.AfterReads, 1);
    }
}

// ---------------------------------------------------------------------------------------
// Copies and selections

TEST(WaveList, CopiesKeepTheMinimumSelectionCount)
{
    TStubSurvey survey;
    // Declared before the lists made from it below. Some of them share its waves instead of
    // cloning them, so it has to be destroyed after them.
    TMUZWaveList owner(&survey, true, nullptr);
    ReadWavesText(owner, "minSelCount = 2; def wave id = a; dateStart = 2023/1/2; end; end;");

    auto clone = CopyObject(owner);
    EXPECT_EQ(clone->MinSelCount, 2);
    ASSERT_EQ(clone->Count(), 1);
    EXPECT_NE(clone->GetItem(0), owner.GetItem(0)) << "an owning list's copy clones its waves";
    EXPECT_EQ(DumpWaves(*clone), DumpWaves(owner));

    // The third argument decides whether the waves are taken over and the fourth whether the new
    // list owns clones of them. With true and false the selection points to the owner's own waves;
    // the calls further down try the other combinations.
    auto selection = TMUZWaveList::CreateForSurvey(&survey, &owner, true, false);
    ASSERT_EQ(selection->Count(), 1);
    EXPECT_EQ(selection->GetItem(0), owner.GetItem(0));
    // Set to a value different from the owner's 2, so the copy below shows that it takes the count
    // from the selection and not from the list behind it.
    selection->MinSelCount = 3;
    auto shared = CopyObject(*selection);
    EXPECT_EQ(shared->MinSelCount, 3);
    EXPECT_EQ(shared->GetItem(0), owner.GetItem(0)) << "a sharing list's copy shares its waves";

    EXPECT_EQ(TMUZWaveList::CreateForSurvey(&survey, &owner, false, false)->Count(), 0);
    auto owned = TMUZWaveList::CreateForSurvey(&survey, &owner, true, true);
    ASSERT_EQ(owned->Count(), 1);
    EXPECT_NE(owned->GetItem(0), owner.GetItem(0));
}

// ---------------------------------------------------------------------------------------
// Texts for dialogs

// Waves 1..count with the given starts and ends (month/day of 2023), counting 10 * number
// records each.
std::unique_ptr<TMUZWaveList> MakeWaves(TStubSurvey& survey, const std::vector<int>& monthDays)
{
    // Each date is month * 100 + day: 105 is 5 January and 228 is 28 February. Values are taken in
    // pairs, so {105, 110, 201, 228} makes two waves.
    auto list = std::make_unique<TMUZWaveList>(&survey, true, nullptr);
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty vector. An odd
    // value at the end is left out.
    for (std::size_t i = 0; i + 1 < monthDays.size(); i += 2) {
        auto wave = std::make_unique<TCountedWave>(&survey, list.get());
        wave->DateStart = EncodeDate(2023, monthDays[i] / 100, monthDays[i] % 100);
        wave->DateEnd = EncodeDate(2023, monthDays[i + 1] / 100, monthDays[i + 1] % 100);
        // The wave is not in the list yet, so Count() + 1 is the number it will have. It must be
        // set before AddWave, which takes the pointer away.
        wave->Number = list->Count() + 1;
        wave->Name = "W" + std::to_string(wave->Number);
        list->AddWave(std::move(wave));
    }
    return list;
}

TEST(WaveList, PeriodText)
{
    // The "/" in the pattern stands for the date separator, so the dates come out with dots.
    ScopedDateFormat format('.', "dd/mm/yyyy");
    TStubSurvey survey;
    EXPECT_EQ(MakeWaves(survey, {})->GetPeriodText(), "");
    // A period of one day is written as a single date. With several waves the text runs from the
    // first start to the last end, and the gap between them does not show.
    EXPECT_EQ(MakeWaves(survey, {105, 105})->GetPeriodText(), "05.01.2023");
    EXPECT_EQ(MakeWaves(survey, {105, 106})->GetPeriodText(), "05.01.2023 - 06.01.2023");
    EXPECT_EQ(MakeWaves(survey, {105, 110, 201, 228})->GetPeriodText(),
              "05.01.2023 - 28.02.2023");
}

class TRecordingList : public TMUZReportListSink {
public:
    TMUZListItem* AddItem(const std::string& caption, TMUZSimpleDataObject* data) override
    {
        Rows.push_back(caption);
        Data.push_back(data);
        // The item handle is the row number starting at 1, cast to a pointer and never
        // dereferenced. Starting at 1 keeps the first handle from being null.
        return reinterpret_cast<TMUZListItem*>(Rows.size());
    }
    void Clear() override
    {
        Rows.clear();
        Data.clear();
    }
    void SetImageIndex(TMUZListItem*, int) override {}
    void AddSubItem(TMUZListItem* item, const std::string& text) override
    {
        // Turns the handle back into an index, so row 1 is Rows[0]. Sub-items are appended to
        // their caption, giving "W4 | 40 | 23/04/01 : 23/04/30".
        Rows[reinterpret_cast<std::size_t>(item) - 1] += " | " + text;
    }
    int Count() const override { return static_cast<int>(Rows.size()); }
    void SelectItem(int) override {}
    void ScrollFocusedIntoView() override {}

    // Starts with a leftover row, so the comparison fails unless FillListView clears the view
    // first.
    std::vector<std::string> Rows{"stale"};
    std::vector<TMUZSimpleDataObject*> Data{nullptr};
};

TEST(WaveList, FillListViewGroupsWavesNewestFirst)
{
    struct Case {
        int group;
        std::vector<std::string> rows;
    };
    // A window of the given size slides over the four waves, from the newest back to the first, so
    // size 3 gives 4 - 3 + 1 = 2 rows. Two waves are joined with a comma, longer runs with a colon
    // between the first and last name. Record counts are summed, and the period runs from the
    // first wave's start to the last wave's end. Years appear with two digits although the format
    // set below has four.
    const Case cases[] = {
        {1,
         {"W4 | 40 | 23/04/01 : 23/04/30", "W3 | 30 | 23/03/01 : 23/03/31",
          "W2 | 20 | 23/02/01 : 23/02/28", "W1 | 10 | 23/01/01 : 23/01/31"}},
        {2,
         {"W3, W4 | 70 | 23/03/01 : 23/04/30", "W2, W3 | 50 | 23/02/01 : 23/03/31",
          "W1, W2 | 30 | 23/01/01 : 23/02/28"}},
        {3, {"W2 : W4 | 90 | 23/02/01 : 23/04/30", "W1 : W3 | 60 | 23/01/01 : 23/03/31"}},
        // A window of no waves lists each wave alone.
        {0,
         {"W4 | 40 | 23/04/01 : 23/04/30", "W3 | 30 | 23/03/01 : 23/03/31",
          "W2 | 20 | 23/02/01 : 23/02/28", "W1 | 10 | 23/01/01 : 23/01/31"}},
        // A window wider than the list: the first wave is always listed.
        {6, {"W1 : W4 | 100 | 23/01/01 : 23/04/30"}},
    };
    ScopedDateFormat format('/', "yyyy/mm/dd");
    TStubSurvey survey;
    auto waves = MakeWaves(survey, {101, 131, 201, 228, 301, 331, 401, 430});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        TRecordingList view;
        waves->FillListView(view, c.group, nullptr);
        EXPECT_EQ(view.Rows, c.rows);
        // back() on an empty vector is undefined, so the loop must not get past this point without
        // rows.
        ASSERT_FALSE(view.Data.empty());
        // The last row's window begins at the first wave in each case, and that wave is the object
        // attached to the row.
        EXPECT_EQ(view.Data.back(), waves->GetItem(0));
    }
}

} // namespace
