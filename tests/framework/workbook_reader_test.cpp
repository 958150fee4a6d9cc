/*
 * Checks TQORWorkbookReader on .xlsx packages and .xls files that the tests build themselves in a
 * scratch folder. Small helpers wrap XML fragments into parts, Package zips them into a workbook,
 * and TBiff8Writer makes the .xls side; the reader then opens the file by path and its sheet
 * names, typed cells and integer conversions are compared. Sheets, columns and rows count from 1,
 * and the column comes before the row. Tests that compare message texts set the language to
 * English first, because messages are translated.
 */
#include "framework/workbook_reader.h"
#include "framework/files.h"
#include "framework/kernel.h"
#include "support/biff8_writer.h"
#include "support/lang_fixture.h"
#include "support/zip_parts.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using TKind = TQORCellValue::TKind;

// The package-level relationship that leads to xl/workbook.xml. The case without a workbook part
// keeps it, so there the reader finds a target that does not exist.
const char* const RootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// The argument goes into the XML as it stands, here and in the helpers below, so callers pass
// finished elements with their text already escaped.
std::string Workbook(const std::string& sheets)
{
    return R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)" +
           sheets + "</sheets></workbook>";
}

std::string Rels(const std::string& rels)
{
    return R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
           rels + "</Relationships>";
}

// kind is only the last segment of the relationship type, such as "worksheet" or "sharedStrings".
// A target without a leading slash is relative to the folder of the workbook part, xl/.
std::string Rel(const std::string& id, const std::string& kind, const std::string& target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
           kind + "\" Target=\"" + target + "\"/>";
}

std::string Sheet(const std::string& rows)
{
    return R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           rows + "</sheetData></worksheet>";
}

std::string Strings(const std::string& items)
{
    return R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" + items +
           "</sst>";
}

// Fixture that gives each test a scratch folder, raw access to the files in it and a ready sample
// package to save or to damage.
class WorkbookReaderTest : public TScratchFolderTest {
protected:
    WorkbookReaderTest() : TScratchFolderTest("qor-wbreader") {}
    std::string Bytes(const std::string& name) const
    {
        // Binary mode keeps the bytes exact, which the offsets patched later rely on. A file that
        // cannot be opened gives an empty string.
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Put(const std::string& name, const std::string& bytes) const
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be opened by the reader straight after.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // A package of two sheets in workbook order "Wydania 2003", "2003" (the second stored
    // first, one target absolute), shared strings with a rich-text run.
    TZipBuilder Package(const std::string& sheet2 = "") const
    {
        // A non-empty sheet2 replaces the XML of the worksheet listed second: "2003" has rId3,
        // which leads to sheet1.xml. Errors in such a sheet are therefore reported for sheet
        // "2003", while "Wydania 2003" stays intact.
        TZipBuilder z;
        z.Add("[Content_Types].xml", "<Types/>")
            .Add("_rels/.rels", RootRels)
            .Add("xl/workbook.xml", Workbook(R"(<sheet name="Wydania 2003" sheetId="1" r:id="rId7"/>)"
                                             R"(<sheet name="Wykres" sheetId="3" r:id="rId8"/>)"
                                             R"(<sheet name="2003" sheetId="2" r:id="rId3"/>)"))
            .Add("xl/_rels/workbook.xml.rels",
                 Rels(Rel("rId3", "worksheet", "worksheets/sheet1.xml") +
                      Rel("rId7", "worksheet", "/xl/worksheets/sheet2.xml") +
                      Rel("rId8", "chartsheet", "chartsheets/sheet1.xml") +
                      Rel("rId9", "sharedStrings", "sharedStrings.xml")))
            .Add("xl/sharedStrings.xml",
                 Strings(R"(<si><t>styczeń</t></si><si><r><rPr><b/></rPr><t>Na</t></r><r><t xml:space="preserve">kład </t></r><rPh><t>x</t></rPh></si>)"
                         R"(<si><t>A_x000D_B</t></si>)"))
            .Add("xl/worksheets/sheet2.xml",
                 Sheet(R"(<row r="4"><c r="A4" t="s"><v>0</v></c><c r="B4"><v>12</v></c><c r="J4"><v>1234.5</v></c></row>)"
                       R"(<row r="5"><c r="A5" t="s"><v>1</v></c><c r="B5" t="inlineStr"><is><t>inline</t></is></c>)"
                       R"(<c r="C5" t="str"><f>A1&amp;"x"</f><v>wynik</v></c><c r="D5"><f>1/0</f></c>)"
                       R"(<c r="E5" t="b"><v>1</v></c><c r="F5" t="e"><v>#DIV/0!</v></c><c r="G5" t="s"><v>2</v></c></row>)"
                       R"(<row><c><v>1</v></c><c><v>2.5</v></c><c r="E6"><v>-3</v></c><c><v>1E3</v></c></row>)"
                       R"(<row r="8" spans="1:2"><c r="A8" s="1"/><c r="B8" t="n"><v> 42 </v></c></row>)"))
            .Add("xl/worksheets/sheet1.xml", sheet2.empty() ? Sheet(R"(<row r="1"><c r="A1"><v>7</v></c></row>)") : sheet2)
            .Add("xl/chartsheets/sheet1.xml", "<chartsheet/>");
        return z;
    }
};

TEST_F(WorkbookReaderTest, XlsxSheetsInWorkbookOrderWithTheirCells)
{
    Package().Save(Path("audit.xlsx"));
    TQORWorkbookReader r(Path("audit.xlsx"));
    ASSERT_EQ(r.SheetCount(), 2); // the chart sheet is not listed
    EXPECT_EQ(r.SheetName(1), "Wydania 2003");
    EXPECT_EQ(r.SheetName(2), "2003");
    // The row without a number follows row 5 and so is row 6. Its cells count on from the cell
    // before them: the first two are A6 and B6, then E6 is given, and the last one becomes F6,
    // column 6. The text A_x000D_B uses the format's escape for a carriage return, and 42 is
    // stored with blanks around it.
    struct Case {
        int Col, Row;
        TQORCellValue Value;
    } cases[] = {
        {1, 4, {TKind::Text, 0, "styczeń"}},
        {2, 4, {TKind::Number, 12, ""}},
        {10, 4, {TKind::Number, 1234.5, ""}},
        {1, 5, {TKind::Text, 0, "Nakład "}},     // rich-text runs, phonetic run left out
        {2, 5, {TKind::Text, 0, "inline"}},
        {3, 5, {TKind::Text, 0, "wynik"}},       // cached formula result
        {4, 5, {TKind::Empty, 0, ""}},           // formula never computed
        {5, 5, {TKind::Boolean, 1, ""}},
        {6, 5, {TKind::Error, 0, "#DIV/0!"}},
        {7, 5, {TKind::Text, 0, "A\rB"}},
        {1, 6, {TKind::Number, 1, ""}},          // cells and a row without references
        {2, 6, {TKind::Number, 2.5, ""}},
        {5, 6, {TKind::Number, -3, ""}},
        {6, 6, {TKind::Number, 1000, ""}},
        {1, 8, {TKind::Empty, 0, ""}},
        {2, 8, {TKind::Number, 42, ""}},
        {100, 100, {TKind::Empty, 0, ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.GetCell(1, c.Col, c.Row), c.Value) << c.Col << "," << c.Row;
    // Sheet 2 is reached through a relative target and sheet 1 through an absolute one, so both
    // ways of resolving a part are covered.
    EXPECT_EQ(r.GetInteger(2, 1, 1), 7);
    // The XML has 3 cells in row 4, 7 in row 5, 4 in row 6 and 2 in row 8, 16 together. D5, a
    // formula without a result, and A8, which has only a style, are not kept, which leaves 14.
    EXPECT_EQ(r.Cells(1).size(), 14u);
}

TEST_F(WorkbookReaderTest, IntegerReadsOfEmptyNumberAndTextCells)
{
    ScopedLanguage lang("enu");
    Package().Save(Path("audit.xlsx"));
    TQORWorkbookReader r(Path("audit.xlsx"));
    EXPECT_EQ(r.GetInteger(1, 3, 4), 0);      // empty
    EXPECT_EQ(r.GetInteger(1, 10, 4), 1234);  // 1234.5: halves to even
    // Rounding halves upwards would give 3 here and 1235 in the line above.
    EXPECT_EQ(r.GetInteger(1, 2, 6), 2);      // 2.5
    EXPECT_EQ(r.GetInteger(1, 5, 6), -3);
    EXPECT_EQ(r.GetInteger(1, 5, 5), 1);      // TRUE
    // A4 and B5 are texts that form no number and F5 is an error value. Each read must raise, and
    // the message must name the sheet.
    for (auto [col, row] : {std::pair{1, 4}, std::pair{6, 5}, std::pair{2, 5}}) {
        try {
            r.GetInteger(1, col, row);
            FAIL() << "read as a number";
        } catch (const EQORException& e) {
            EXPECT_NE(e.Message().find("Wydania 2003"), std::string::npos) << e.Message();
        }
    }
    // Sheet numbers run from 1 to the sheet count: with two sheets 3 is just past the end, and 0
    // is below the start.
    EXPECT_THROW(r.SheetName(3), EQORException);
    EXPECT_THROW(r.GetCell(0, 1, 1), EQORException);
}

TEST_F(WorkbookReaderTest, XlsWorkbooksFromTheBiff8Writer)
{
    TBiff8Writer w;
    w.AddSheet("Wydania 2003");
    w.SetText(1, 4, "styczeń");
    w.SetNumber(9, 4, 31);
    w.SetNumber(10, 4, 125000.5);
    w.SetNumber(16, 4, -7);
    w.SetText(1, 5, "Zażółć gęślą jaźń");
    w.AddSheet("Geo I 2003");
    w.SetNumber(2, 2, 1.25);
    w.SetText(3, 2, "styczeń");
    w.SetBoolean(4, 2, true);
    w.Save(Path("audit.xls"));

    // The format is taken from the bytes, whatever the extension says.
    fs::copy_file(Path("audit.xls"), Path("audit.xlsx"));
    // Both names hold the same bytes, so every expectation below, the format included, must hold
    // for the misleading extension as well.
    for (const char* name : {"audit.xls", "audit.xlsx"}) {
        SCOPED_TRACE(name);
        TQORWorkbookReader r(Path(name));
        EXPECT_EQ(r.Format(), TQORWorkbookReader::TFormat::Xls);
        ASSERT_EQ(r.SheetCount(), 2);
        EXPECT_EQ(r.SheetName(1), "Wydania 2003");
        EXPECT_EQ(r.SheetName(2), "Geo I 2003");
        EXPECT_EQ(r.GetCell(1, 1, 4), (TQORCellValue{TKind::Text, 0, "styczeń"}));
        EXPECT_EQ(r.GetInteger(1, 9, 4), 31);
        EXPECT_DOUBLE_EQ(r.GetCell(1, 10, 4).Number, 125000.5);
        EXPECT_EQ(r.GetInteger(1, 16, 4), -7);
        EXPECT_EQ(r.GetText(1, 1, 5), "Zażółć gęślą jaźń");
        // B4 lies in the gap between A4 and I4, which the writer was never given, and reads as
        // empty instead of raising.
        EXPECT_EQ(r.GetCell(1, 2, 4).Kind, TKind::Empty);
        EXPECT_DOUBLE_EQ(r.GetCell(2, 2, 2).Number, 1.25);
        EXPECT_EQ(r.GetText(2, 3, 2), "styczeń");
        EXPECT_EQ(r.GetInteger(2, 4, 2), 1);
        // The cells given to the first sheet: A4, I4, J4, P4 and A5. Gaps between them are not
        // counted.
        EXPECT_EQ(r.Cells(1).size(), 5u);
    }
}

// A number beyond the integers is said to be out of range; a text that is no number holds
// none.
TEST_F(WorkbookReaderTest, IntegerReadsBeyondTheRangeSaySo)
{
    ScopedLanguage lang("enu");
    TBiff8Writer w;
    w.AddSheet("Nakłady");
    w.SetNumber(1, 1, 123456789012);
    // One below the smallest 32-bit integer, -2147483648, while the 2147483647 in E1 is the
    // largest one and must still be read.
    w.SetNumber(2, 1, -2147483649.0);
    w.SetText(3, 1, "123456789012");
    w.SetText(4, 1, "dużo");
    w.SetNumber(5, 1, 2147483647);
    w.Save(Path("big.xls"));
    TQORWorkbookReader r(Path("big.xls"));
    EXPECT_EQ(r.GetInteger(1, 5, 1), 2147483647);
    // C1 is a text, yet its digits are taken as a number first, so it gets the range message. Only
    // a text that cannot be read as a number, as in D1, gets the other one.
    const struct {
        int Col;
        const char* Expected;
    } cases[] = {
        {1, "The number 123456789012 in cell A1 of sheet \"Nakłady\" is out of range."},
        {2, "The number -2147483649 in cell B1 of sheet \"Nakłady\" is out of range."},
        {3, "The number 123456789012 in cell C1 of sheet \"Nakłady\" is out of range."},
        {4, "Cell D1 of sheet \"Nakłady\" holds no number: \"dużo\"."},
    };
    for (const auto& c : cases) {
        try {
            r.GetInteger(1, c.Col, 1);
            // ADD_FAILURE records the failure and goes on, where FAIL would leave the test and
            // skip the remaining cells.
            ADD_FAILURE() << c.Col << ": read as an integer";
        } catch (const EQORException& e) {
            EXPECT_EQ(e.Message(), c.Expected);
        }
    }
}

// Formula cells of an .xls workbook are read with their last results; a sheet whose results
// cannot be read is refused with a message naming the first such cell, never read as empty.
TEST_F(WorkbookReaderTest, XlsFormulaCellsGiveTheirResultsOrTheSheetIsRefused)
{
    ScopedLanguage lang("enu");
    TBiff8Writer w;
    w.AddSheet("Wydania");
    w.SetText(1, 1, "nakład");
    w.SetNumber(2, 1, 12);
    w.SetFormula(2, 3, 15680507.0);
    w.SetFormula(3, 3, std::string("razem"));
    w.SetFormula(4, 3, true);
    w.SetFormula(5, 3, std::string(""));
    w.AddSheet("Bez formuł");
    w.SetNumber(1, 1, 7);
    w.Save(Path("formulas.xls"));
    TQORWorkbookReader r(Path("formulas.xls"));
    EXPECT_EQ(r.SheetName(1), "Wydania");
    // Read before the sheet with formulas, to show that a refusal concerns one sheet: the workbook
    // still opens, lists its sheets and gives the cells of the others.
    EXPECT_EQ(r.GetInteger(2, 1, 1), 7); // a sheet without formulas reads as ever
    // Two outcomes pass: each result is read with its right type and value, or a read raises the
    // exact refusal. The first exception ends the block, so A1 and B1 are compared only when the
    // formula cells could be read.
    try {
        EXPECT_EQ(r.GetCell(1, 2, 3), (TQORCellValue{TKind::Number, 15680507, ""}));
        EXPECT_EQ(r.GetCell(1, 3, 3), (TQORCellValue{TKind::Text, 0, "razem"}));
        EXPECT_EQ(r.GetCell(1, 4, 3), (TQORCellValue{TKind::Boolean, 1, ""}));
        EXPECT_EQ(r.GetText(1, 1, 1), "nakład");
        EXPECT_EQ(r.GetInteger(1, 2, 1), 12);
    } catch (const EQORException& e) {
        // The refusal names the sheet and the first formula cell and says what to do.
        EXPECT_EQ(e.Message(), "Sheet \"Wydania\" of workbook \"" + Path("formulas.xls") +
                                   "\" holds formulas whose results cannot be read (cell B3). Save the "
                                   "workbook as .xlsx and open that file.");
    }
}

TEST_F(WorkbookReaderTest, DamagedInputRaisesAClearError)
{
    ScopedLanguage lang("enu");
    Package().Save(Path("good.xlsx"));
    const std::string good = Bytes("good.xlsx");

    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Expected; // part of the message
    };
    std::vector<Case> cases;
    // The directory of a zip file stands at its end, so the first half of the package has lost it.
    cases.push_back({"truncated.xlsx", good.substr(0, good.size() / 2), "directory of the package"});
    cases.push_back({"text.xlsx", "just some text, no workbook", "is not a workbook"});
    cases.push_back({"empty.xlsx", "", "is not a workbook"});

    // Stores a package under its own name, reads its bytes back and appends a case whose Expected
    // is still null. Each call has to be followed by setting cases.back().Expected, since the loop
    // at the end passes it to find, which needs a real string.
    auto save = [&](const char* name, TZipBuilder z) {
        z.Save(Path(name));
        cases.push_back({name, Bytes(name), nullptr});
    };
    {
        TZipBuilder z;
        z.Add("[Content_Types].xml", "<Types/>").Add("_rels/.rels", RootRels);
        save("noworkbook.xlsx", z);
        cases.back().Expected = "part \"xl/workbook.xml\" is missing";
    }
    save("badindex.xlsx", Package(Sheet(R"(<row r="1"><c r="A1" t="s"><v>3</v></c></row>)")));
    // The shared strings of Package have three items, with indexes 0 to 2, so 3 is the first one
    // past the end.
    cases.back().Expected = "string index 3 out of range in sheet \"2003\"";
    save("negindex.xlsx", Package(Sheet(R"(<row r="1"><c r="A1" t="s"><v>-1</v></c></row>)")));
    cases.back().Expected = "string index -1";
    // The sheet ends at XFD1048576. XFD is 24 * 676 + 6 * 26 + 4 = 16384, so XFE is one column too
    // far, and A1048577 is one row too far. The others have a row 0, a wrong order of letters and
    // digits, too many letters, or the dollar signs of formula notation.
    for (const char* ref : {"A0", "1A", "XFE1", "A1048577", "AAAA1", "A1B", "$A$1"}) {
        save((std::string("badref-") + ref + ".xlsx").c_str(),
             Package(Sheet(std::string(R"(<row><c r=")") + ref + R"("><v>1</v></c></row>)")));
        // save stored a pointer into the temporary string built for its argument, which is gone by
        // now, so Name is set to the literal before anything reads it.
        cases.back().Name = ref;
        cases.back().Expected = "bad cell reference";
    }
    save("badrow.xlsx", Package(Sheet(R"(<row r="0"><c><v>1</v></c></row>)")));
    cases.back().Expected = "bad cell reference";
    save("badnumber.xlsx", Package(Sheet(R"(<row r="1"><c r="C1"><v>12abc</v></c></row>)")));
    cases.back().Expected = "bad number \"12abc\" in cell C1";
    save("badxml.xlsx", Package("<worksheet><sheetData><row>"));
    cases.back().Expected = "is not valid XML";

    // A part whose directory entry claims 4 GB is refused before it is inflated.
    {
        std::string bytes = good;
        // The end record of the package is looked for from the back. Its bytes 16 to 19 hold the
        // offset of the directory, lowest byte first; the three low bytes read here are enough
        // below 16 MB.
        std::size_t eocd = bytes.rfind(std::string("PK\x05\x06", 4));
        ASSERT_NE(eocd, std::string::npos);
        std::size_t cd = static_cast<unsigned char>(bytes[eocd + 16]) |
                         (static_cast<unsigned char>(bytes[eocd + 17]) << 8) |
                         (static_cast<std::size_t>(static_cast<unsigned char>(bytes[eocd + 18])) << 16);
        bool patched = false;
        // A directory entry has 46 fixed bytes, then the name, the extra field and the comment,
        // whose lengths stand at offsets 28, 30 and 32. All three must be added to reach the next
        // entry.
        for (std::size_t p = cd; p + 46 < eocd && !patched;) {
            std::size_t nameLen = static_cast<unsigned char>(bytes[p + 28]) | (static_cast<unsigned char>(bytes[p + 29]) << 8);
            std::size_t extraLen = static_cast<unsigned char>(bytes[p + 30]) | (static_cast<unsigned char>(bytes[p + 31]) << 8);
            std::size_t commentLen = static_cast<unsigned char>(bytes[p + 32]) | (static_cast<unsigned char>(bytes[p + 33]) << 8);
            if (bytes.compare(p + 46, nameLen, "xl/workbook.xml") == 0 && nameLen == 15) {
                // Offset 24 holds the unpacked size, lowest byte first: F0 FF FF FF is 0xFFFFFFF0
                // = 4294967280, the number in the expected message. The replacement has the same
                // length, so no other offset moves.
                bytes.replace(p + 24, 4, "\xF0\xFF\xFF\xFF", 4);
                patched = true;
            }
            p += 46 + nameLen + extraLen + commentLen;
        }
        ASSERT_TRUE(patched);
        cases.push_back({"huge.xlsx", bytes, "is too large (4294967280 bytes)"});
    }
    // A part whose contents were damaged after it was stored fails its check sum.
    {
        std::string bytes = good;
        std::size_t at = bytes.find("xl/worksheets/sheet2.xml");
        ASSERT_NE(at, std::string::npos);
        // 24 is the length of the name searched for, so the byte changed lies ten past its end.
        // XOR with a value other than zero is certain to change it.
        bytes[at + 24 + 10] = static_cast<char>(bytes[at + 24 + 10] ^ 0x55);
        cases.push_back({"crc.xlsx", bytes, "cannot be read"});
    }
    // .xls: cut compound documents and a damaged workbook stream.
    {
        TBiff8Writer w;
        w.AddSheet("2003");
        w.SetNumber(1, 1, 5);
        std::string xls = w.Build();
        // A compound document starts with a header of 512 bytes: 700 bytes keep it and a part of
        // the first sector, while 8 bytes keep no more than the signature.
        cases.push_back({"cut.xls", xls.substr(0, 700), "Cannot read workbook"});
        cases.push_back({"header.xls", xls.substr(0, 8), "Cannot read workbook"});
        std::string broken = xls;
        broken[512] = '\x7F'; // the first record is no BOF
        cases.push_back({"nobof.xls", broken, "Cannot read workbook"});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case overwrites the same file, whose extension names no format, so the reader can
        // judge by the bytes alone.
        Put("case.bin", c.Bytes);
        try {
            TQORWorkbookReader r(Path("case.bin"));
            ADD_FAILURE() << "read without an error";
        } catch (const EQORException& e) {
            EXPECT_NE(e.Message().find(c.Expected), std::string::npos) << e.Message();
        }
    }
    // A file that does not exist raises another type than a damaged one, so callers can tell the
    // two apart.
    EXPECT_THROW(TQORWorkbookReader(Path("missing.xlsx")), EInOutError);
}

// Three bytes damaged in a workbook stream make the .xls library read far past one of its
// buffers. The reading runs apart from the program: the error (or whatever is read) reaches
// the caller and the program goes on; under AddressSanitizer the overrun itself ends only the
// reading.
TEST_F(WorkbookReaderTest, AnXlsThatOverrunsTheLibraryEndsOnlyTheReading)
{
    TBiff8Writer w;
    w.AddSheet("A");
    for (int i = 1; i < 30; ++i) {
        w.SetNumber(1, i, i);
        w.SetText(2, i, "t" + std::to_string(i));
    }
    std::string bytes = w.Build();
    // The offsets below belong to a file of exactly this layout. If the writer ever produces
    // another size, the test stops here instead of damaging other bytes.
    ASSERT_EQ(bytes.size(), 5632u);
    bytes[1734] = '\xED';
    bytes[2389] = '\xA3';
    bytes[4801] = '\x1F';
    Put("overrun.xls", bytes);
    // Reading with an error and reading without one are both accepted, as long as no more than the
    // one sheet written is reported.
    try {
        TQORWorkbookReader r(Path("overrun.xls"));
        EXPECT_LE(r.SheetCount(), 1);
    } catch (const EQORException&) {
    }
    // The reader is still usable afterwards.
    w.Save(Path("fine.xls"));
    // Only the copy in bytes was damaged, so w still saves an intact workbook. Row 29 is the last
    // one the loop filled.
    TQORWorkbookReader ok(Path("fine.xls"));
    EXPECT_EQ(ok.GetText(1, 2, 29), "t29");
}

} // namespace
