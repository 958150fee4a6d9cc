/*
 * Checks the text FormatGroupStatText builds from a group's figures, a kind number and a
 * significance level. One test runs a table of cases in English and Polish; the other changes the
 * separators and expects the numbers to follow. Language and separators are application settings,
 * so scoped objects set them before the call and put them back.
 */
#include "parameters/group_stats.h"

#include "framework/lang.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

// Sets the application's format settings for a test and restores them afterwards.
class ScopedFormat {
public:
    // Saved_ is copied in the initialiser list, before the body changes anything, so the
    // destructor has the earlier settings to put back.
    explicit ScopedFormat(char decimal, char thousands) : Saved_(GetLangManager().FormatSettings())
    {
        TFormatSettings fs = Saved_;
        fs.DecimalSeparator = decimal;
        fs.ThousandSeparator = thousands;
        GetLangManager().SetFormatSettings(fs);
    }
    ~ScopedFormat() { GetLangManager().SetFormatSettings(Saved_); }

private:
    TFormatSettings Saved_;
};

TEST(GroupStatText, LinesOfCasesErrorAndMissingValues)
{
    // 15 members of 1000 records; weighted 1500 of a base of 101000 - 1000 under a population
    // of 31 million: 1.5% of the sample, 1.5% of the population, an estimate of 465 thousand.
    TMURGroupStatFigures group{15, 3, 1500, 101000, 1000, 1000, 31000000};
    TMURGroupStatFigures noPopulation = group;
    // A population of 0 drops the whole bracketed estimate from the text.
    noPopulation.Population = 0;
    TMURGroupStatFigures fourteen = group;
    // The size limit lies between these two groups: 14 members give the "too small" text, 15 give
    // 26.1%.
    fourteen.Members = 14;
    // The counts are zero too, so both shares must come out as 0.0% although there is nothing to
    // divide by.
    TMURGroupStatFigures empty{0, 0, 0, 0, 0, 0, 31000000};
    // Five digits bring in the thousand separator: 12345 of 1000 records prints as 12,345 =
    // 1234.5%, while the estimate stays at 465 because the weighted count is unchanged.
    TMURGroupStatFigures large{12345, 0, 1500, 101000, 1000, 1000, 31000000};
    // The maximum errors are half the exact binomial interval at p = 0.5: for 15 cases 26.1%
    // at 95% and 22.9% at 90%.

    struct TCase {
        const char* Language;
        int Kind;
        TMURGroupStatFigures Figures;
        double SigLevel;
        std::string Text;
    };
    const std::vector<TCase> cases = {
        {LangENU, 0, group, 0.05,
         "Cases: 15 = 1.5% of the whole sample (population estimation in '000: 465 = 1.5% of the "
         "whole population)"},
        {LangENU, 0, noPopulation, 0.05, "Cases: 15 = 1.5% of the whole sample"},
        {LangENU, 0, empty, 0.05,
         "Cases: 0 = 0.0% of the whole sample (population estimation in '000: 0 = 0.0% of the "
         "whole population)"},
        {LangENU, 0, large, 0.05,
         "Cases: 12,345 = 1234.5% of the whole sample (population estimation in '000: 465 = 1.5% "
         "of the whole population)"},
        {LangENU, 1, fourteen, 0.05, "Unknown maximum error - group size too small"},
        {LangENU, 1, group, 0.05, "Maximum error 26.1% at confidence level 0.95"},
        {LangENU, 1, group, 0.1, "Maximum error 22.9% at confidence level 0.9"},
        {LangENU, 3, group, 0.05, "Some cases in the selected target group contain missing values (3)"},
        {LangENU, 3, empty, 0.05, "There are no missing values in the selected target group"},
        {LangENU, 2, group, 0.05, ""},
        {LangPLK, 0, noPopulation, 0.05, "Przypadków: 15 = 1.5% całej próby"},
        {LangPLK, 1, fourteen, 0.05, "Nieznany błąd maksymalny - za mała liczebność"},
        {LangPLK, 1, group, 0.05, "Błąd maksymalny: 26.1% przy poziomie ufności 0.95"},
        {LangPLK, 3, group, 0.05, "Niektóre przypadki w wybranej grupie docelowej zawierają braki danych (3)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        ScopedLanguage language(c.Language);
        EXPECT_EQ(FormatGroupStatText(c.Kind, c.Figures, c.SigLevel), c.Text);
    }
}

TEST(GroupStatText, NumbersFollowTheFormatSettings)
{
    ScopedLanguage polish(LangPLK);
    // Scoped objects are destroyed in reverse order, so the separators are put back before the
    // language.
    ScopedFormat format(',', ' ');
    TMURGroupStatFigures large{12345, 0, 1500, 101000, 1000, 1000, 31000000};
    EXPECT_EQ(FormatGroupStatText(0, large, 0.05),
              "Przypadków: 12 345 = 1234,5% całej próby (estymacja populacji w '000: 465 = 1,5% "
              "całej populacji)");
    // For a group this large, half the interval is close to 0.98 / sqrt(12345) = 0.0088, shown as
    // 0,9%.
    EXPECT_EQ(FormatGroupStatText(1, large, 0.05),
              "Błąd maksymalny: 0,9% przy poziomie ufności 0,95");
}

} // namespace
