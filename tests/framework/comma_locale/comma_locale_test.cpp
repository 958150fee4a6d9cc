// Numbers written and read by the program in a session whose locale has a decimal comma: the
// figures keep their digits, with the separators the format settings give.
#include "framework/delphi.h"
#include "framework/workbook.h"
#include "framework/workbook_reader.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale.h>
#include <string>

namespace {

// Probes for the locale only: newlocale returns null when the system lacks it, and the probe
// object is freed at once, so the process locale is not changed here. The tests skip on false.
bool CommaLocaleInstalled()
{
    const locale_t comma = newlocale(LC_ALL_MASK, "pl_PL.UTF-8", nullptr);
    if (!comma)
        return false;
    freelocale(comma);
    return true;
}

TFormatSettings Settings(char decimal, char thousands)
{
    TFormatSettings fs;
    fs.DecimalSeparator = decimal;
    fs.ThousandSeparator = thousands;
    return fs;
}

TEST(CommaLocale, FiguresKeepTheirDigitsWithTheSettingsSeparators)
{
    if (!CommaLocaleInstalled())
        GTEST_SKIP() << "the pl_PL.UTF-8 locale is not installed (scripts/install-deps makes it)";
    const TFormatSettings point = Settings('.', ',');
    const TFormatSettings comma = Settings(',', ' ');
    struct TCase {
        double Value;
        // Held by reference, so the two settings objects have to outlive the table of cases.
        const TFormatSettings& Fs;
        const char* Expected;
    };
    const TCase cases[] = {
        {64.7562931598672, point, "64.7562931598672"},
        {64.7562931598672, comma, "64,7562931598672"},
        {0.381957714247615, point, "0.381957714247615"},
        {383, comma, "383"},
        {1e-7, comma, "1E-7"},
        {-2.5, comma, "-2,5"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FloatToStr(c.Value, c.Fs), c.Expected) << c.Value;
    EXPECT_EQ(Format("%.1f%%", {16.5}, comma), "16,5%");
    // 4273.25 is an exact binary half at one decimal; it goes away from zero to 4273.3, then gets
    // the space as group separator and the comma as decimal one.
    EXPECT_EQ(Format("%.1n", {4273.25}, comma), "4 273,3");
    EXPECT_EQ(Format("%.2f", {0.05}, point), "0.05");
}

TEST(CommaLocale, FiguresAreReadBackWithTheSettingsSeparator)
{
    if (!CommaLocaleInstalled())
        GTEST_SKIP() << "the pl_PL.UTF-8 locale is not installed (scripts/install-deps makes it)";
    // NAN as the default makes a failed conversion visible, since NaN compares unequal to every
    // number.
    EXPECT_EQ(StrToFloatDef("64,75", NAN, ','), 64.75);
    EXPECT_EQ(StrToFloatDef("64.75", NAN, '.'), 64.75);
    // With a point as separator the comma makes the whole text unreadable; it is not cut down to
    // 64.
    EXPECT_TRUE(std::isnan(StrToFloatDef("64,75", NAN, '.')));
}

class CommaLocaleWorkbook : public TScratchFolderTest {
protected:
    CommaLocaleWorkbook() : TScratchFolderTest("qor-comma-locale") {}
};

// A table pasted into a workbook with the user's separators keeps its values in the saved file.
TEST_F(CommaLocaleWorkbook, APastedTableIsSavedWithItsValues)
{
    if (!CommaLocaleInstalled())
        GTEST_SKIP() << "the pl_PL.UTF-8 locale is not installed (scripts/install-deps makes it)";
    TQORExcel x;
    // Tabs part the cells and the line end closes the row, so the four texts fill columns 1 to 4
    // of row 1.
    x.PasteTextAt(x.GetWorksheet(1), 1, 1, "Liczba\t1 234,5\t12,5%\t0,0001\n", Settings(',', ' '));
    x.SaveAs(Path("table.xlsx"));
    // Reading the saved file back checks what was written, not what the workbook object still
    // holds in memory.
    TQORWorkbookReader r(Path("table.xlsx"));
    EXPECT_EQ(r.GetCell(1, 2, 1), (TQORCellValue{TQORCellValue::TKind::Number, 1234.5, ""}));
    // The percent sign scales the value: 12,5% is stored as 12.5 / 100 = 0.125.
    EXPECT_DOUBLE_EQ(r.GetCell(1, 3, 1).Number, 0.125);
    EXPECT_DOUBLE_EQ(r.GetCell(1, 4, 1).Number, 0.0001);
}

} // namespace
