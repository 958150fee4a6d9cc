/*
 * Builds one statistics line per call: the kind picks which figures are used, the percentages are
 * worked out here, and the finished numbers go into a text that Tr picks from a literal holding
 * both languages. Nothing is kept between calls.
 */
#include "parameters/group_stats.h"

#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/statistics.h"

std::string FormatGroupStatText(int kind, const TMURGroupStatFigures& figures, double sigLevel)
{
    const double n = figures.Members;
    switch (kind) {
    case 0: {
        // Unweighted, and records with missing values stay in the divisor: 50 members of 200
        // records give 25.0.
        const double sampleShare = figures.RecCount > 0 ? n / figures.RecCount * 100.0 : 0.0;
        if (figures.Population > 0) {
            // Unlike the sample share, the weighted base leaves out missing values: 1100 - 100 =
            // 1000, so 250 weighted members give 25.0%.
            const double base = figures.WeightedAll - figures.WeightedMissing;
            const double share = base > 0 ? figures.WeightedMembers / base * 100.0 : 0.0;
            // Scaled to thousands to match the '000 in the text: 250 / 1000 of a population of
            // 30000000 gives 7500.
            const double estimate =
                base > 0 ? figures.WeightedMembers / base * figures.Population / 1000.0 : 0.0;
            return Format(Tr("<PLK>Przypadków: %1.0n = %1.1f%% całej próby (estymacja populacji "
                             "w '000: %1.0n = %1.1f%% całej populacji)<ENU>Cases: %1.0n = "
                             "%1.1f%% of the whole sample (population estimation in '000: %1.0n "
                             "= %1.1f%% of the whole population)"),
                          {n, sampleShare, estimate, share});
        }
        return Format(Tr("<PLK>Przypadków: %1.0n = %1.1f%% całej próby<ENU>Cases: %1.0n = "
                         "%1.1f%% of the whole sample"),
                      {n, sampleShare});
    }
    case 1: {
        // A sigLevel of 0.05 gives 0.95, printed by %g as that fraction, not as a percentage.
        const double confidence = 1.0 - sigLevel;
        const double error = StatErrorPercent(confidence, n);
        // StatNoValue is a marker, so it must be caught before it is formatted as an error.
        if (error == StatNoValue)
            return Tr("<PLK>Nieznany błąd maksymalny - za mała liczebność<ENU>Unknown maximum "
                      "error - group size too small");
        return Format(Tr("<PLK>Błąd maksymalny: %1.1f%% przy poziomie ufności %g<ENU>Maximum "
                         "error %1.1f%% at confidence level %g"),
                      {error, confidence});
    }
    case 3:
        if (figures.Missing > 0)
            return Tr("<PLK>Niektóre przypadki w wybranej grupie docelowej zawierają braki "
                      "danych<ENU>Some cases in the selected target group contain missing "
                      "values") +
                   " (" + IntToStr(Round(figures.Missing)) + ")";
        return Tr("<PLK>W wybranej grupie docelowej nie ma braków danych<ENU>There are no "
                  "missing values in the selected target group");
    default:
        return {};
    }
}
