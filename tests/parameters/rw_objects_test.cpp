// Read/write objects, definitions files and the class registry.
#include "parameters/rw_object_files.h"
#include "parameters/rw_objects.h"
#include "rw_value_object.h"

#include "datakit/survey.h"
#include "datakit/survey_info.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/codepage.h"
#include "framework/settings.h"
#include "support/lang_fixture.h"
#include "support/text_mutator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------------------------------
// Three small classes: a value, a list read from nested blocks, and a template that is not
// survey-specific and answers its own class functions.

class TTestValue : public TRWValueObject<TTestValue> {
    QOR_RW_OBJECT(TTestValue)
public:
    using TRWValueObject::TRWValueObject;
    // The word that follows "def" in a file, as in "def testValue". The registry looks classes up
    // by it without regard to letter case.
    static std::string GetFileKey() { return "testValue"; }
    // Also serves as the name and caption of an object that was never given one: a fresh value
    // answers "Values".
    std::string GetKindName() const override { return "Values"; }
};
QOR_RW_OBJECT_IMPL(TTestValue, TMURRWObject)

class TTestNested : public TMURRWObject {
    QOR_RW_OBJECT(TTestNested)
public:
    using TMURRWObject::TMURRWObject;
    static std::string GetFileKey() { return "testNested"; }
    std::string GetKindName() const override { return "Lists"; }
    // Reads statements up to the definition's own "end". Each nested block consumes its "end;"
    // inside the loop, so the "end" tested at the top is always the outer one.
    void ReadBody(TMUVScanner& scanner, TMUBSurvey*) override
    {
        // Reading replaces the list, so a second read into the same object does not append to the
        // first.
        Items.clear();
        while (!scanner.SkipToken(TMUVTokenDefEnd)) {
            // At the end of the text no "end" can follow, so the loop has to be left here, without
            // expecting the closing ";".
            if (scanner.Token()->IsA(TQORTokenEOF::Class)) {
                scanner.AddMsg(TQORMsg_FatalError_UnexpectedEOF);
                return;
            }
            // Statements the base class understands are taken first. What is left must be an item
            // block or is reported as an unknown key.
            if (ReadKey(scanner))
                continue;
            if (scanner.SkipDefStart("item")) {
                std::int32_t value = 0;
                // "value = 3" gives 3. "value = x" is reported at this point, so the message
                // stands on the line inside the nested block and not on the line of the "def".
                if (!scanner.ReadInteger("value", value))
                    scanner.AddMsg(TMUVMsgError_UnknownKey);
                scanner.ExpectToken(TMUVTokenDefEnd, TMUVMsgError_DefEndExpected, false);
                scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
                // Items are kept in the order of the text and repeated values are not merged.
                Items.push_back(value);
                continue;
            }
            scanner.AddMsg(TMUVMsgError_UnknownKey);
        }
        scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    }
    // Written sorted; the object itself keeps its order.
    void BeforeWriteToFile() override { std::sort(Items.begin(), Items.end()); }
    // The base part comes first, so the name stands before the item blocks. The method is const
    // and writes the items as they stand, so the sorting must have been done before it is called.
    void WriteBody(std::string& out, int indent) const override
    {
        TMURRWObject::WriteBody(out, indent);
        for (std::int32_t value : Items) {
            WriteDefStart(out, indent, "item");
            WriteDefInteger(out, indent, "value", "", value);
            WriteDefEnd(out, indent);
        }
    }
    // In the order given or read. Only the copy made for writing is sorted, so {2, 1} is stored in
    // the file as 1, 2 while this list stays {2, 1}.
    std::vector<std::int32_t> Items;

protected:
    // The cast is unchecked and relies on the source being a TTestNested. AssignContent throws for
    // an object of an unrelated class, as EdgeCases tests. A new field must be added here too, or
    // copies, and so the files written from them, would lack it.
    void CopyFrom(const TMURRWObject& source) override
    {
        TMURRWObject::CopyFrom(source);
        Items = static_cast<const TTestNested&>(source).Items;
    }
};
QOR_RW_OBJECT_IMPL(TTestNested, TMURRWObject)

class TTestChart : public TMURRWObject {
    QOR_RW_OBJECT(TTestChart)
public:
    using TMURRWObject::TMURRWObject;
    static std::string GetFileKey() { return "testChart"; }
    // Modes 0 and 1 are accepted and 2 is refused, whereas TTestValue leaves the default, which
    // accepts mode 0 alone. The difference shows that a call through the class object reaches this
    // function.
    static bool IsAvailableInMode(int mode) { return mode <= 1; }
    static bool HasComplexForm() { return true; }
    std::string GetKindName() const override { return GetFileKey(); }
    // Leaves the "survey = ..." line out of the written definition, as in the third piece of
    // RoundTripPieces.
    bool IsSurveySpecific() const override { return false; }
    // The body has no nested blocks, so the common loop is enough. It reaches "object" through the
    // ReadKey below.
    void ReadBody(TMUVScanner& scanner, TMUBSurvey*) override { ReadKeysToEnd(scanner); }
    bool ReadKey(TMUVScanner& scanner) override
    {
        // The "object" key is tried only when the base class did not take the statement. The
        // result tells the calling loop whether the statement was consumed.
        return TMURRWObject::ReadKey(scanner) || scanner.ReadString("object", Text, false, true);
    }
    void WriteBody(std::string& out, int indent) const override
    {
        TMURRWObject::WriteBody(out, indent);
        // Written after the base part, so "name" precedes "object". The byte comparisons with the
        // stored layout depend on this order.
        WriteDefString(out, indent, "object", "", Text);
    }
    std::string Text;

protected:
    // Text has to be copied along with the base part, since a file is written from a copy of the
    // object.
    void CopyFrom(const TMURRWObject& source) override
    {
        TMURRWObject::CopyFrom(source);
        Text = static_cast<const TTestChart&>(source).Text;
    }
};
QOR_RW_OBJECT_IMPL(TTestChart, TMURRWObject)

// A class whose key differs from TTestValue's only in letter case.
class TTestValueUpper : public TTestValue {
    QOR_RW_OBJECT(TTestValueUpper)
public:
    using TTestValue::TTestValue;
    // Used to show that the registry takes this for the key "testValue" and keeps the class
    // registered first.
    static std::string GetFileKey() { return "TESTVALUE"; }
};
QOR_RW_OBJECT_IMPL(TTestValueUpper, TTestValue)

// A class the fixture does not register.
class TTestLate : public TTestValue {
    QOR_RW_OBJECT(TTestLate)
public:
    using TTestValue::TTestValue;
    // Also the name of the value under which the class's file name is stored in the settings.
    static std::string GetFileKey() { return "testLate"; }
};
QOR_RW_OBJECT_IMPL(TTestLate, TTestValue)

std::string ToLF(std::string text)
{
    std::string out;
    // Drops a CR only when an LF follows at once: "a\r\nb\rc" becomes "a\nb\rc". The length is
    // tested before looking ahead, so a CR at the very end is kept.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

// Gives each test the same registry of three classes and a survey known as small@tests. The
// registry is global to the process, so it is emptied both before and after a test; otherwise
// classes registered by one test would change the lookups and counts of the next.
class RWObjectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Classes left by other suites would shift the positions and counts that the tests
        // compare.
        ClearRWObjectClasses();
        // The order matters: a class added later gets index 3, which the settings test relies on.
        RegisterRWObjectClass(TTestValue::MetaClass());
        RegisterRWObjectClass(TTestNested::MetaClass());
        RegisterRWObjectClass(TTestChart::MetaClass());
        Survey = TMUBSurvey::Create<TMUBSurvey>("small.qsv");
        auto info = std::make_unique<TMUBInfo>();
        // ID and Namespace together form the "small@tests" of the definitions. A definition that
        // names another survey is not parsed.
        info->ID = "small";
        info->Namespace = "tests";
        Survey->SetInfo(std::move(info));
    }
    void TearDown() override { ClearRWObjectClasses(); }

    // Loads the bytes into a new file of the kind.
    std::unique_ptr<TMURRWObjectFile> Load(const std::string& bytes,
                                           const TMURRWObjectClass* filter = nullptr, int kind = 0)
    {
        // An exception from the load destroys the file along with the definitions read so far.
        // Tests that look at a file after a failed load therefore create it themselves. A null
        // filter asks for every registered class.
        auto file = std::make_unique<TMURRWObjectFile>(Survey.get(), kind);
        TQORMemoryStream stream(bytes);
        file->LoadFromStream(stream, filter);
        return file;
    }

public:
    static std::string Header(const std::string& eol = "\r\n",
                              const std::string& guid = "{BF2AC92A-CCC0-43FF-B261-F17C803F3A0C}",
                              int version = 1)
    {
        return "// QOR Data Analyzer parameter definitions file." + eol +
               "// Do not change - may not function properly." + eol + eol + "signature = \"" +
               guid + "\";" + eol + "version = " + std::to_string(version) + ";" + eol + eol;
    }

protected:
    // Files and objects receive a plain pointer to it, so it must outlive them. Being a member of
    // the fixture, it is destroyed after the locals of the test body.
    std::unique_ptr<TMUBSurvey> Survey;
    ScopedLanguage English{"enu"};
};

// ---------------------------------------------------------------------------------------
// The round trip

enum class TPiece { Parsed, Raw };

// One definition of the sample file and the form an unfiltered load gives it: an object, or text
// kept as read.
struct TDefPiece {
    TPiece Kind;
    std::string Text; // UTF-8, CR LF, without the last line end
};

const std::vector<TDefPiece>& RoundTripPieces()
{
    // Built once and never changed, so pointers to the pieces stay valid for the whole run.
    static const std::vector<TDefPiece> pieces{
        {TPiece::Parsed, "def testValue\r\n  survey = small@tests;\r\n  name = \"Alpha\";\r\n"
                         "  value = 7;\r\nend;"},
        {TPiece::Parsed, "def testNested\r\n  survey = small@tests;\r\n  def item\r\n    value = 1;\r\n"
                         "  end;\r\n  def item\r\n    value = 2;\r\n  end;\r\nend;"},
        {TPiece::Parsed, "def testChart\r\n  name = \"Pie\";\r\n  object = \"pie 3d\";\r\nend;"},
        // Another survey.
        {TPiece::Raw, "def testValue\r\n  survey = other@elsewhere;\r\n  name = \"Obcy żółw\";\r\n"
                      "  value = 1;\r\nend;"},
        // An error in the body.
        {TPiece::Raw, "def testValue\r\n  survey = small@tests;\r\n  value = abc;\r\n"
                      "  name = \"Zła wartość\";\r\nend;"},
        // An error inside a nested block: the raw text still runs to the definition's "end;".
        {TPiece::Raw, "def testNested\r\n  survey = small@tests;\r\n  def item\r\n    value = x;\r\n"
                      "  end;\r\n  def item\r\n    value = 3; // trzy\r\n  end;\r\nend;"},
        // A key nobody registered.
        {TPiece::Raw, "def mystery\r\n  survey = small@tests;\r\n  def inner\r\n    name = \"Łódź\";\r\n"
                      "  end;\r\nend;"},
    };
    return pieces;
}

// The file as stored: the pieces in their order, each followed by a line end.
std::string InputBytes(bool lf)
{
    // The sample is put together in UTF-8 and converted at the end, because the files are stored
    // in Windows-1250, where each of the Polish letters used here takes a single byte.
    std::string text = RWObjectFileTest::Header();
    for (const TDefPiece& piece : RoundTripPieces())
        text += piece.Text + "\r\n";
    return Utf8ToWin1250(lf ? ToLF(text) : text);
}

// What saving writes: the header and the definitions in CR LF, those kept raw as they were
// read (with their own line ends). parsed tells, per definition, whether it was parsed.
std::string ExpectedBytes(bool lf, const std::vector<bool>& parsed)
{
    std::string text = RWObjectFileTest::Header();
    // Moves on only when lf is true, as the && skips the rest otherwise. With CR LF input the
    // pieces are the same parsed or raw, so the list is not consulted.
    std::size_t i = 0;
    // The line end after a definition is not part of its raw text and is written as CR LF in
    // either case. With LF input and only values parsed, the nested piece keeps LF between its
    // lines but is followed by CR LF.
    for (const TDefPiece& piece : RoundTripPieces())
        text += (lf && !parsed.at(i++) ? ToLF(piece.Text) : piece.Text) + "\r\n";
    return Utf8ToWin1250(text);
}

TEST_F(RWObjectFileTest, TheFileWrittenFromObjectsAndRawDefinitionsIsTheStoredLayout)
{
    TMURRWObjectFile file(Survey.get(), MURRWObjectFileKind_Parameters);
    auto value = std::make_unique<TTestValue>(Survey.get());
    value->SetName("Alpha");
    value->Value = 7;
    auto nested = std::make_unique<TTestNested>(Survey.get());
    // Deliberately out of order: the expected text has item 1 before item 2, so the test fails if
    // BeforeWriteToFile is not called.
    nested->Items = {2, 1};
    auto chart = std::make_unique<TTestChart>(Survey.get());
    chart->SetName("Pie");
    chart->Text = "pie 3d";
    // Taken before the object is moved into its element, which owns it from then on. It can be
    // used while the file exists.
    const TTestNested* keptNested = nested.get();
    file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(value)));
    file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(nested)));
    file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(chart)));
    // The raw elements are given their text and nothing else, no class and no object, which is
    // enough for saving.
    for (const TDefPiece& piece : RoundTripPieces())
        if (piece.Kind == TPiece::Raw) {
            auto raw = std::make_unique<TMURRWObjectFileElem>();
            raw->RawText = piece.Text;
            file.Elems().AddNew(std::move(raw));
        }

    // With lf false the list has no effect on the result; it only states which of the seven pieces
    // were written from objects.
    EXPECT_EQ(file.SaveToBytes(), ExpectedBytes(false, {true, true, true, false, false, false, false}));
    // Writing sorted a copy; the object keeps its own order.
    EXPECT_EQ(keptNested->Items, (std::vector<std::int32_t>{2, 1}));
}

// Loads the sample with each kind of line end, with and without a filter. An element must hold
// either an object or its exact text, and saving must give back the layout built by ExpectedBytes.
TEST_F(RWObjectFileTest, RoundTripKeepsEveryDefinitionNotParsedByteForByte)
{
    struct TCase {
        const char* Name;
        bool LF;
        const TMURRWObjectClass* Filter;
    };
    const TCase cases[] = {
        {"CR LF, unfiltered", false, nullptr},
        {"CR LF, nested lists only", false, &TTestNested::MetaClass()},
        {"LF, unfiltered", true, nullptr},
        {"LF, values only", true, &TTestValue::MetaClass()},
    };
    // The class expected for each piece. It is known from the key even when the definition is kept
    // raw or was filtered out; only the unregistered "mystery" has none.
    const TMURRWObjectClass* classes[] = {&TTestValue::MetaClass(), &TTestNested::MetaClass(),
                                          &TTestChart::MetaClass(), &TTestValue::MetaClass(),
                                          &TTestValue::MetaClass(), &TTestNested::MetaClass(),
                                          nullptr};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto file = Load(InputBytes(c.LF), c.Filter);
        ASSERT_EQ(file->Elems().Count(), 7);
        std::vector<const TDefPiece*> defs;
        for (const TDefPiece& piece : RoundTripPieces())
            defs.push_back(&piece);
        // Records what the load really did, for ExpectedBytes. It can be relied on there because
        // each entry has just been compared with the expected outcome.
        std::vector<bool> parsed;
        for (int i = 0; i < 7; ++i) {
            const TMURRWObjectFileElem* elem = file->Elems()[i];
            EXPECT_EQ(elem->Class, classes[i]) << i;
            // Only the first three pieces have a body that can be read for this survey. With the
            // filter on nested lists just index 1 passes, and 0 and 2 stay raw like the faulty
            // ones.
            const bool parsable = i < 3 && (!c.Filter || c.Filter == classes[i]);
            EXPECT_EQ(elem->Object() != nullptr, parsable) << i;
            parsed.push_back(elem->Object() != nullptr);
            // A definition kept raw holds its text exactly as it stands in the input.
            const std::string& text = defs[static_cast<size_t>(i)]->Text;
            if (!elem->Object()) {
                EXPECT_EQ(elem->RawText, c.LF ? ToLF(text) : text) << i;
            }
        }
        EXPECT_EQ(file->SaveToBytes(), ExpectedBytes(c.LF, parsed));
        // The faults were reported on their definitions, none on the file.
        EXPECT_EQ(file->LoadMessages().Count(), 0);
        for (int i : {4, 5}) {
            // A body error is met only where the class was asked for.
            const TQORMsgList& msgs = file->Elems()[i]->Messages();
            // With the filter on nested lists, piece 4 is a value and is skipped without a
            // message, while piece 5 is read and its error reported.
            const bool tried = !c.Filter || c.Filter == classes[i];
            // Stops the test on a mismatch, since the lines below take the first message.
            ASSERT_EQ(msgs.Count() > 0, tried) << i;
            if (tried) {
                EXPECT_TRUE(msgs[0]->IsOfKind({&TQORMsgKind_Error})) << i;
                // Positioned at the file's line: "value = abc" and "value = x".
                EXPECT_EQ(msgs[0]->GetPos().Line, i == 4 ? 32 : 38) << i;
            }
        }
        // An unknown key is reported whatever the filter. The count is tested first so that an
        // empty list is not indexed.
        EXPECT_TRUE(file->Elems()[6]->Messages().Count() > 0 &&
                    file->Elems()[6]->Messages()[0]->IsA(TMUVMsgError_UnknownKey));
        // Belonging to another survey is no fault, so the definition is kept raw without a
        // message.
        EXPECT_EQ(file->Elems()[3]->Messages().Count(), 0);
        // Elements 0 and 1 are of different classes, so both are objects only when nothing was
        // filtered out.
        if (!c.Filter) {
            const auto* value = dynamic_cast<const TTestValue*>(file->Elems()[0]->Object());
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->GetName(), "Alpha");
            EXPECT_EQ(value->Value, 7);
            const auto* nested = dynamic_cast<const TTestNested*>(file->Elems()[1]->Object());
            ASSERT_NE(nested, nullptr);
            EXPECT_EQ(nested->Items, (std::vector<std::int32_t>{1, 2}));
        }
    }
}

TEST_F(RWObjectFileTest, DamagedDefinitionsStayRawAndReadingGoesOn)
{
    struct TCase {
        const char* Name;
        std::string Body;                   // after the header, UTF-8
        std::vector<std::string> RawTexts;  // per definition; "" for a parsed one
    };
    const TCase cases[] = {
        {"\"def\" without a key is kept raw",
         "def 12 value = 1; end;\r\ndef testValue value = 2; end;\r\n",
         {"def 12 value = 1; end;", ""}},
        {"an \"end\" without \";\" ends the raw text at the \"end\"",
         "def mystery end\r\ndef testValue value = 2; end;\r\n",
         {"def mystery end", ""}},
        {"an unknown symbol inside a definition",
         "def testValue value = 1 # 2; end;\r\ndef testValue value = 3; end;\r\n",
         {"def testValue value = 1 # 2; end;", ""}},
        {"an unknown nested block",
         "def testValue def odd a = 1; end; value = 1; end;\r\n",
         {"def testValue def odd a = 1; end; value = 1; end;"}},
        {"an unknown symbol right after a definition belongs to none",
         "def testValue value = 1; end;'\r\ndef testValue value = 2; end;\r\n",
         {"", ""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The definitions here have no "survey" line and are still parsed, so a missing line does
        // not count as another survey.
        auto file = Load(Utf8ToWin1250(Header() + c.Body));
        // Must hold before the loop, which uses the element index on the list of expected texts.
        ASSERT_EQ(file->Elems().Count(), static_cast<int>(c.RawTexts.size()));
        for (int i = 0; i < file->Elems().Count(); ++i) {
            const TMURRWObjectFileElem* elem = file->Elems()[i];
            // An element has an object or a raw text, not both. An empty expected text therefore
            // stands for a parsed definition.
            EXPECT_EQ(elem->Object() == nullptr, !c.RawTexts[static_cast<size_t>(i)].empty()) << i;
            EXPECT_EQ(elem->RawText, c.RawTexts[static_cast<size_t>(i)]) << i;
        }
    }
}

// A statement outside every definition, or a definition the end of the text cuts off, could
// not be written back: reading ends there with its line, keeping the definitions before it,
// so that no caller writes the file over.
TEST_F(RWObjectFileTest, AStatementOutsideEveryDefinitionEndsTheLoad)
{
    struct TCase {
        const char* Name;
        std::string Bytes;
        int Line;
        int Read; // definitions read before
    };
    const std::string one = "def testValue value = 1; end;\r\n";
    const TCase cases[] = {
        {"statements before the definitions", Header() + "x;\r\nend;\r\n" + one, 7, 0},
        {"a stray \"end;\" between definitions", Header() + one + "end;\r\n" + one, 8, 1},
        {"a misspelt \"def\"", Header() + one + "dex testValue value = 2; end;\r\n" + one, 8, 1},
        {"a statement after the last definition", Header() + one + "y = 2\r\n", 8, 1},
        {"a text that is no definitions file", "Notes on the survey;\r\nnothing = here;\r\n", 1, 0},
        {"binary bytes", std::string("\x1f\x8b\x08\0\0\0PK\x03\x04", 11), 1, 0},
        {"a definition cut off by the end of the text",
         Header() + one + "def testValue\r\n  value = 1;\r\n  def item\r\n", 10, 1},
        {"a file cut off right after \"def\"", Header() + "def", 7, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Created here and not through Load, because the definitions and messages it holds are
        // examined after the exception.
        auto file = std::make_unique<TMURRWObjectFile>(Survey.get(), 0);
        TQORMemoryStream stream(c.Bytes);
        try {
            file->LoadFromStream(stream);
            // Does not end the test, so the checks below and the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const EQORException& e) {
            const std::string line = "Line " + std::to_string(c.Line) + ": ";
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the message begins with the line.
            EXPECT_EQ(std::string(e.what()).rfind(line, 0), 0u) << e.what();
        }
        EXPECT_EQ(file->Elems().Count(), c.Read);
        // The fault belongs to no definition, so it is reported on the file and not on an element.
        ASSERT_GT(file->LoadMessages().Count(), 0);
        EXPECT_EQ(file->LoadMessages()[0]->GetPos().Line, c.Line);
    }
}

// ---------------------------------------------------------------------------------------
// The edge cases of objects, files and the registry

TEST_F(RWObjectFileTest, EdgeCases)
{
    // Both texts are laid out just as saving writes them, so that a loaded and saved file can be
    // compared byte for byte.
    const std::string valueDef = "def testValue\r\n  survey = small@tests;\r\n  value = 4;\r\nend;\r\n";
    const std::string nestedDef =
        "def testNested\r\n  survey = small@tests;\r\n  def item\r\n    value = 5;\r\n  end;\r\nend;\r\n";
    struct TCase {
        const char* Name;
        // Returns void, as the ASSERT macros require. A failed ASSERT leaves only its own case and
        // the loop goes on with the next.
        std::function<void()> Check;
    };
    const TCase cases[] = {
        {"a fresh object is named by its kind and writes no name",
         [&] {
             TTestValue value(Survey.get());
             EXPECT_TRUE(value.NameIsDefault);
             EXPECT_EQ(value.GetName(), "Values");
             EXPECT_EQ(value.GetCaption(), "Values");
             std::string out;
             // The body alone: the "def", "survey" and "end" lines are not part of it. The second
             // argument is the number of spaces before each line.
             value.WriteBody(out, 2);
             EXPECT_EQ(out, "  value = 0;\r\n");
         }},
        {"an empty name is written and answered",
         [&] {
             TTestValue value(Survey.get());
             // A name set to empty differs from one never set. NameIsDefault decides between them,
             // so this object does not fall back to "Values".
             value.SetName("");
             EXPECT_FALSE(value.NameIsDefault);
             EXPECT_EQ(value.GetName(), "");
             std::string out;
             value.WriteBody(out, 0);
             EXPECT_EQ(out, "name = \"\";\r\nvalue = 0;\r\n");
         }},
        {"AssignContent copies the name but marks it default",
         [&] {
             TTestValue source(Survey.get());
             source.SetName("Mine \"quoted\"");
             source.Value = 9;
             source.Modified = true;
             TTestValue target(Survey.get());
             target.AssignContent(source);
             EXPECT_TRUE(target.NameIsDefault);
             // While the name is marked default, GetName answers with the kind and Name() still
             // gives the stored text.
             EXPECT_EQ(target.GetName(), "Values");
             EXPECT_EQ(target.Name(), "Mine \"quoted\"");
             EXPECT_EQ(target.Value, 9);
             EXPECT_TRUE(target.Modified);
             TTestChart other(Survey.get());
             // This check is what allows the unchecked casts in the CopyFrom methods.
             EXPECT_THROW(target.AssignContent(other), EQORException);
             // A copy keeps the name as it is.
             auto copy = CopyObject(source);
             ASSERT_NE(copy, nullptr);
             EXPECT_FALSE(copy->NameIsDefault);
             EXPECT_EQ(copy->GetName(), "Mine \"quoted\"");
             EXPECT_EQ(copy->Value, 9);
         }},
        {"modes 0 to 2 and the complex form, asked of the class",
         [&] {
             const TMURRWObjectClass& plain = TTestValue::MetaClass();
             const TMURRWObjectClass& chart = TTestChart::MetaClass();
             EXPECT_TRUE(plain.IsAvailableInMode(0));
             EXPECT_FALSE(plain.IsAvailableInMode(1));
             EXPECT_FALSE(plain.IsAvailableInMode(2));
             EXPECT_FALSE(plain.HasComplexForm());
             EXPECT_TRUE(chart.IsAvailableInMode(1));
             EXPECT_FALSE(chart.IsAvailableInMode(2));
             EXPECT_TRUE(chart.HasComplexForm());
             EXPECT_EQ(chart.GetFileKey(), "testChart");
             // Inheritance is followed through several levels, here by way of TTestValue.
             EXPECT_TRUE(TTestValueUpper::MetaClass().InheritsFrom(&TMURRWObject::MetaClass()));
             auto made = chart.Create(Survey.get());
             ASSERT_NE(made, nullptr);
             EXPECT_EQ(&made->ClassType(), &chart);
             // The root class has no objects of its own, so callers of Create must expect null.
             EXPECT_EQ(TMURRWObject::MetaClass().Create(Survey.get()), nullptr);
         }},
        {"a filtered load parses one of two classes and writes the other back as read",
         [&] {
             const std::string bytes = Header() + nestedDef + valueDef;
             // The nested definition comes first and is the one left out, so the test also shows
             // that the order in the file is kept.
             auto file = Load(bytes, &TTestValue::MetaClass());
             ASSERT_EQ(file->Elems().Count(), 2);
             EXPECT_EQ(file->Elems()[0]->Object(), nullptr);
             ASSERT_NE(file->Elems()[1]->Object(), nullptr);
             EXPECT_EQ(file->SaveToBytes(), bytes);
         }},
        {"a definition for another survey is kept raw",
         [&] {
             // Survey names are compared without regard to letter case: "SMALL@tests" is the
             // fixture's survey and "Other@Tests" is not.
             auto file = Load(Header() + "def testValue survey = Other@Tests; value = 1; end;\r\n"
                                         "def testValue survey = SMALL@tests; value = 2; end;\r\n");
             ASSERT_EQ(file->Elems().Count(), 2);
             EXPECT_EQ(file->Elems()[0]->Object(), nullptr);
             EXPECT_EQ(file->Elems()[0]->Messages().Count(), 0);
             EXPECT_NE(file->Elems()[1]->Object(), nullptr);
         }},
        {"a chart file opened as parameters fails with ESIGErr",
         [&] {
             // Even a file without definitions carries the signature of its kind, so an empty one
             // is enough to test the refusal. The plain Load opens it as kind 0, parameters.
             TMURRWObjectFile charts(Survey.get(), MURRWObjectFileKind_Charts);
             const std::string bytes = charts.SaveToBytes();
             EXPECT_NE(bytes.find("{8DDB255D-5D1E-4680-B2C8-3B449CDE62F1}"), std::string::npos);
             EXPECT_THROW(Load(bytes), ESIGErr);
             EXPECT_EQ(Load(bytes, nullptr, MURRWObjectFileKind_Charts)->Elems().Count(), 0);
         }},
        {"version 2 fails with EVERErr, keeping what was read before",
         [&] {
             auto file = std::make_unique<TMURRWObjectFile>(Survey.get(), 0);
             // The version statement stands between two definitions. The one before it is kept,
             // and the one after it is never reached.
             TQORMemoryStream stream(valueDef + "version = 2;\r\n" + nestedDef);
             EXPECT_THROW(file->LoadFromStream(stream), EVERErr);
             EXPECT_EQ(file->Elems().Count(), 1);
             // An older version is no obstacle: 0 and 1 load, 2 does not.
             EXPECT_NO_THROW(Load(Header("\r\n", "{BF2AC92A-CCC0-43FF-B261-F17C803F3A0C}", 0)));
         }},
        {"a file without definitions loads as an empty list",
         [&] {
             auto file = Load(Header());
             EXPECT_EQ(file->Elems().Count(), 0);
             EXPECT_EQ(file->LoadMessages().Count(), 0);
             EXPECT_EQ(file->SaveToBytes(), Header());
         }},
        {"a key differing only in letter case is not registered again",
         [&] {
             // Registering is ignored here, without an error: the list stays at three and either
             // spelling finds TTestValue.
             RegisterRWObjectClass(TTestValueUpper::MetaClass());
             ASSERT_EQ(GetRWObjectClasses().size(), 3u);
             EXPECT_EQ(FindRWObjectClass("TESTVALUE"), &TTestValue::MetaClass());
             EXPECT_EQ(FindRWObjectClass("nothing"), nullptr);
         }},
        {"a new file is called [Noname]",
         [&] {
             TMURRWObjectFile file(Survey.get(), 0);
             EXPECT_EQ(file.GetName(), "[Noname]");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Check();
    }
}

TEST_F(RWObjectFileTest, SavingToAFileKeepsABackupAndTheName)
{
    // The process id keeps runs that go on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("qor_rwobjects_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = (dir / "defs.wqt").string();
    {
        // The inner block closes the stream, so the old content is on disk before SaveToFile
        // replaces the file.
        std::ofstream old(name, std::ios::binary);
        old << "old";
    }
    auto file = Load(Header() + "def testValue value = 4; end;\r\n");
    file->SaveToFile(name);
    EXPECT_EQ(file->GetName(), name);
    // The backup keeps the name and puts "~" before the extension: defs.wqt becomes defs.~wqt.
    std::ifstream backup((dir / "defs.~wqt").string(), std::ios::binary);
    std::stringstream backupText;
    backupText << backup.rdbuf();
    EXPECT_EQ(backupText.str(), "old");

    TMURRWObjectFile again(Survey.get(), 0);
    again.LoadFromFile(name);
    EXPECT_EQ(again.FileName(), name);
    ASSERT_EQ(again.Elems().Count(), 1);
    EXPECT_EQ(again.SaveToBytes(), file->SaveToBytes());
    EXPECT_THROW(again.LoadFromFile((dir / "missing.wqt").string()), EFileOpenError);
    std::filesystem::remove_all(dir);
}

TEST_F(RWObjectFileTest, ParameterFilesRoundTripThroughTheSettings)
{
    const std::string root = "Software\\QOR Software\\QOR Data Analyzer\\";
    auto store = std::make_shared<TQORRegistry>(std::make_shared<TQORSettingsFile>());
    SetRWObjectClassFileName(TTestValue::MetaClass(), "/data/values.wqt");
    // A class not registered is appended with its name.
    SetRWObjectClassFileName(TTestLate::MetaClass(), "/data/late.wqt");
    // Setting a file name registers the class as well, so the three of the fixture become four.
    ASSERT_EQ(GetRWObjectClasses().size(), 4u);
    EXPECT_EQ(GetRWObjectClasses()[3].Class, &TTestLate::MetaClass());
    EXPECT_EQ(GetRWObjectClassFileName(TTestLate::MetaClass()), "/data/late.wqt");
    SaveRWObjectClassFileNames(*store, root, MURParameterFilesSection);

    ASSERT_TRUE(store->OpenKey(root, "Parameter.Files", false));
    // The default "unset" tells a missing value from one stored empty. With "" as the default the
    // two would look the same.
    EXPECT_EQ(store->ReadString("testNested", "unset"), ""); // empty names are written
    EXPECT_EQ(store->ReadString("testValue", ""), "/data/values.wqt");
    EXPECT_EQ(store->ReadString("testLate", ""), "/data/late.wqt");
    store->CloseKey();

    // Forgets the file names together with the classes, so what is found after the load can only
    // come from the settings. Asking for a class not registered gives "".
    ClearRWObjectClasses();
    EXPECT_EQ(GetRWObjectClassFileName(TTestValue::MetaClass()), "");
    RegisterRWObjectClass(TTestValue::MetaClass());
    RegisterRWObjectClass(TTestNested::MetaClass());
    // Set before loading, as the stored value for this class is empty and must not overwrite it.
    SetRWObjectClassFileName(TTestNested::MetaClass(), "/kept.wqt");
    LoadRWObjectClassFileNames(*store, root, MURParameterFilesSection);
    EXPECT_EQ(GetRWObjectClassFileName(TTestValue::MetaClass()), "/data/values.wqt");
    // An empty stored value leaves the name as it was.
    EXPECT_EQ(GetRWObjectClassFileName(TTestNested::MetaClass()), "/kept.wqt");

    // An empty registry writes nothing.
    auto emptyStore = std::make_shared<TQORRegistry>(std::make_shared<TQORSettingsFile>());
    ClearRWObjectClasses();
    SaveRWObjectClassFileNames(*emptyStore, root, MURParameterFilesSection);
    // Not even the section's key is created when there are no classes to write.
    EXPECT_FALSE(emptyStore->KeyExists(root + "Parameter.Files"));
}

TEST_F(RWObjectFileTest, DamagedFilesLoadOrAreRefusedAndSaveStably)
{
    // Guards against a damaged text that keeps the reader from ending. It is armed anew with the
    // label and bytes of each round and disarmed after it.
    TReadWatchdog watchdog(std::chrono::seconds(20));
    std::string base = Header();
    for (const TDefPiece& piece : RoundTripPieces())
        base += piece.Text + "\r\n";
    TTextMutator mutator(19);
    for (int round = 0; round < 150; ++round) {
        const std::string bytes = Utf8ToWin1250(mutator.Mutate(base));
        const std::string label = "round " + std::to_string(round);
        SCOPED_TRACE(label);
        watchdog.Arm(label, bytes);
        // Stays null when the load throws, and the round then ends without further checks. An
        // exception of another type is not caught and fails the test.
        std::unique_ptr<TMURRWObjectFile> file;
        try {
            file = Load(bytes);
        } catch (const EQORException&) {
            // A wrong signature or version, or a statement outside every definition.
        }
        if (file) {
            // What was saved loads again into the same definitions and saves the same.
            const std::string saved = file->SaveToBytes();
            // Outside the try on purpose: a damaged input may be refused, but a text this class
            // has saved must load.
            auto again = Load(saved);
            EXPECT_EQ(again->Elems().Count(), file->Elems().Count());
            // Compared with the saved text and not with the input, since parsed definitions are
            // written in the standard layout and may differ from what was read.
            EXPECT_EQ(again->SaveToBytes(), saved);
        }
        watchdog.Disarm();
    }
}

TEST_F(RWObjectFileTest, FileFilters)
{
    // Pairs of a label and a pattern, all separated by "|". The pattern is repeated in the label
    // for the user to see.
    EXPECT_EQ(GetParFileFilter(), "Parameter files (*.wqt)|*.wqt|All files (*.*)|*.*");
    EXPECT_EQ(GetChartFileFilter(), "Chart files (*.wct)|*.wct|All files (*.*)|*.*");
}

} // namespace

// A name holding a line break (typed, or made of a "\n" typed in a name read back) is written
// so that it reads back: as one line, the line break as the escape the reader turns back.
TEST_F(RWObjectFileTest, ANameWithALineBreakReadsBackAfterEverySave)
{
    // In the first case the backslash and n are two characters, which the reader takes for the
    // escape: "C:\new" comes back as "C:", CR LF, "ew". In the last, a lone LF and a lone CR are
    // each written as the escape and both come back as CR LF.
    const struct {
        const char* Case;
        std::string Name;
        std::string Read; // the name each reading gives
    } cases[] = {
        {"typed backslash and n", "C:\\new", "C:\r\new"},
        {"CR LF", "Line one\r\nLine two", "Line one\r\nLine two"},
        {"lone LF and lone CR", "a\nb\rc", "a\r\nb\r\nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TMURRWObjectFile file(Survey.get(), MURRWObjectFileKind_Parameters);
        auto value = std::make_unique<TTestValue>(Survey.get());
        value->SetName(c.Name);
        value->Value = 7;
        file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(value)));
        std::string bytes = file.SaveToBytes();
        // Read back and saved again, twice: each reading parses the definition whole.
        for (int round = 0; round < 2; ++round) {
            // The second round starts from the name as read, which now holds CR LF, and must give
            // the same again. So a name changes at most once, on the first reading.
            auto read = Load(bytes);
            ASSERT_EQ(read->Elems().Count(), 1);
            const auto* back = dynamic_cast<const TTestValue*>(read->Elems()[0]->Object());
            // Null would mean that the definition was kept as raw text because its name could not
            // be read.
            ASSERT_NE(back, nullptr) << bytes;
            EXPECT_EQ(read->Elems()[0]->Messages().Count(), 0);
            EXPECT_EQ(back->GetName(), c.Read);
            EXPECT_EQ(back->Value, 7);
            bytes = read->SaveToBytes();
        }
    }
}
