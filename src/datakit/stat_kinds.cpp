/*
 * Builds the tree of descriptors that names and classifies the statistic kinds, and turns computed
 * cell values into display text, export text and spreadsheet number masks. A concrete kind's
 * descriptor carries a creator function, so a kind can be picked from the catalogue, created, and
 * later asked for its format and scaling through virtual calls. Formatting runs in a fixed order:
 * undefined markers are answered first, then the value is scaled, then the format is applied.
 * Media kinds take their format, flags and scaling from one shared query, which has to be
 * installed before they give usable answers. Lists look kinds up by descriptor address or by
 * identifier.
 */
#include "datakit/stat_kinds.h"

#include "framework/delphi.h"
#include "framework/kernel.h"

#include <utility>

// ---- descriptors ----

TMUZStatClass::TMUZStatClass(std::string name, const TMUZStatClass* parent, TMUZStatClassInfo info,
                             TCreate create)
    : TQORClass(std::move(name), parent), Info_(std::move(info)), Create_(create)
{
}

// Callers must check the result: the families are built without a creator function and give
// nullptr here.
std::unique_ptr<TMUZStat> TMUZStatClass::CreateStat() const
{
    return Create_ ? Create_() : nullptr;
}

// Walks from this kind towards the root and stops at the first prefix. For pctRow the own prefix
// is empty and the parent family gives "pct"; for est neither it nor its ancestors have one, so
// the answer is "est". An abstract class without a prefix on its path, such as
// TMUZStatDistribution, gives an empty string.
std::string TMUZStatClass::IDPrefix() const
{
    // A family's prefix holds for all its kinds; a kind outside any family uses its ID.
    for (const TMUZStatClass* c = this; c; c = c->StatParent())
        if (!c->Info_.IDPrefix.empty())
            return c->Info_.IDPrefix;
    return Info_.ID;
}

bool TMUZStatClass::MatchesOldID(const std::string& text) const
{
    // The empty check comes first because many kinds have no old identifier, and an empty text
    // would otherwise match them.
    return !Info_.OldID.empty() && SameText(Info_.OldID, text);
}

// An unknown direction value is answered with false, not with an error. A kind may run along both
// directions (index) or along neither (pctLayer).
bool TMUZStatClass::IsAlong(TMUZStatDirection direction) const
{
    if (direction == MUZDirRows)
        return Info_.AlongRows;
    if (direction == MUZDirCols)
        return Info_.AlongCols;
    return false;
}

bool TMUZStatClass::SummarizesAlong(TMUZStatDirection direction) const
{
    // Both conditions are needed: index runs along rows and columns but does not descend from
    // TMUZStatSummary, so it summarizes along neither.
    return InheritsFrom(&TMUZStatSummary::Class()) && IsAlong(direction);
}

std::string TMUZStatClass::GetDescription() const { return Tr(Info_.Description); }

std::string TMUZStatClass::GetCaption() const { return Tr(Info_.Caption); }

const TMUZStatClass* TMUZStatClass::GetTransposedClass() const
{
    // The partner's function is called here, at the time of the question, and not while the
    // descriptor is being built. By then this descriptor is complete, so the partner may refer
    // back to it.
    return Info_.Transposed ? &Info_.Transposed() : nullptr;
}

namespace {

// One instantiation per concrete kind serves as its TCreate pointer, so T must have a default
// constructor and must implement ClassType and GetFormat.
template <class T>
std::unique_ptr<TMUZStat> Make()
{
    return std::make_unique<T>();
}

// Leaves IDPrefix empty, so IDPrefix() falls through to the family above the kind. The transposed
// argument is a function that is stored and not called.
TMUZStatClassInfo Kind(std::string id, std::string oldID, std::string caption,
                       std::string shortCaption, std::string description, bool alongRows = false,
                       bool alongCols = false, const TMUZStatClass& (*transposed)() = nullptr)
{
    TMUZStatClassInfo info;
    info.ID = std::move(id);
    info.OldID = std::move(oldID);
    info.Caption = std::move(caption);
    info.ShortCaption = std::move(shortCaption);
    info.Description = std::move(description);
    info.AlongRows = alongRows;
    info.AlongCols = alongCols;
    info.Transposed = transposed;
    return info;
}

// Sets nothing but the prefix. Families also pass no creator, which is what makes IsAbstract()
// true for them.
TMUZStatClassInfo Family(std::string prefix)
{
    TMUZStatClassInfo info;
    info.IDPrefix = std::move(prefix);
    return info;
}

// The two-paragraph description of a media kind; the suffixes end the sentences that name
// the kind's direction.
std::string MediaDescription(const char* plkPctEnd, const char* plkSumEnd, const char* enuPctEnd,
                             const char* enuSumEnd)
{
    // The texts contain line breaks of their own, so they are assembled here and passed to Kind as
    // one finished bilingual literal.
    const std::string crlf = "\r\n";
    std::string plk = std::string("Wskaźniki procentowe:") + crlf +
                      "Liczba respondentów w komórce spełniających wszystkie warunki określone w "
                      "warstwach, wierszach i kolumnach przedstawiona jako procent liczby "
                      "respondentów spełniających wszystkie warunki określone w warstwach" +
                      plkPctEnd + crlf + crlf + "Wskaźniki podsumowujące:" + crlf +
                      "Wartość wskaźnika wśród respondentów spełniających wszystkie warunki "
                      "określone w warstwach, wierszach i kolumnach" +
                      plkSumEnd;
    std::string enu = std::string("Percent indicators:") + crlf +
                      "Number of respondents in a cell defined by conditions in layers, rows and "
                      "columns shown as the percent of respondents defined by conditions in layers" +
                      enuPctEnd + crlf + crlf + "Summary indicators:" + crlf +
                      "The indicator's value for respondents defined by conditions in layers, rows "
                      "and columns" +
                      enuSumEnd;
    // Uses the same language tags as the plain literals, so GetDescription can hand the result to
    // Tr like any other description.
    return "<PLK>" + plk + "<ENU>" + enu;
}

// The bound indicator's answers, installed by the media indicator module.
TMUZMediaIndStatQuery& MediaIndStatQuery()
{
    // A function-local static exists from its first use, so the query can be installed even while
    // other static objects are still being initialized. All media kinds share this single slot.
    static TMUZMediaIndStatQuery query;
    return query;
}

} // namespace

// A later call replaces the earlier query for all media kinds at once. Installing an empty
// function puts them back to behaving as if no indicator were bound.
void SetMediaIndStatQuery(TMUZMediaIndStatQuery query) { MediaIndStatQuery() = std::move(query); }

// The descriptors. Each is a function-local static, so a descriptor is complete before any
// other one points at it; transposed kinds are named through functions for the same reason.

const TMUZStatClass& TMUZStat::Class()
{
    // The root has neither parent nor information. Walks along StatParent end here, because its
    // parent is nullptr.
    static const TMUZStatClass c("TMUZStat", nullptr, {});
    return c;
}

const TMUZStatClass& TMUZStatDistribution::Class()
{
    // Naming the parent through its Class() builds the parent first, so asking for a leaf
    // completes the whole chain from the root down.
    static const TMUZStatClass c("TMUZStatDistribution", &TMUZStat::Class(), {});
    return c;
}

const TMUZStatClass& TMUZStatCnt::Class()
{
    static const TMUZStatClass c("TMUZStatCnt", &TMUZStatDistribution::Class(), Family("cnt"));
    return c;
}

const TMUZStatClass& TMUZStatCntA::Class()
{
    static const TMUZStatClass c("TMUZStatCntA", &TMUZStatCnt::Class(),
        Kind("cntA", "", "<PLK>Liczebność (faktyczna)<ENU>Count (actual)", "Cnt",
            "<PLK>Liczba (faktyczna) respondentów w komórce.<ENU>Count (actual) of "
            "respondent in a cell."),
        &Make<TMUZStatCntA>);
    return c;
}

const TMUZStatClass& TMUZStatCntW::Class()
{
    // The old identifier "cnt" is also the prefix of the family, but no kind has it as its current
    // ID. Looking up "cnt" in a list therefore reaches this kind through the old identifiers.
    static const TMUZStatClass c("TMUZStatCntW", &TMUZStatCnt::Class(),
        Kind("cntW", "cnt", "<PLK>Liczebność (ważona)<ENU>Count (weighted)", "CntW",
            "<PLK>Liczba (ważona) respondentów w komórce.<ENU>Count (weighted) of "
            "respondents in a cell."),
        &Make<TMUZStatCntW>);
    return c;
}

const TMUZStatClass& TMUZStatEst::Class()
{
    // Sits directly under the distribution kinds, without a family. The '000 in the short caption
    // matches ScaleValue, which divides by 1000; change the two together.
    static const TMUZStatClass c("TMUZStatEst", &TMUZStatDistribution::Class(),
        Kind("est", "", "<PLK>Estymacja populacyjna<ENU>Population estimation", "Est ('000)",
            "<PLK>Estymowana wielkość populacji w komórce.<ENU>The estimated "
            "population size in a cell."),
        &Make<TMUZStatEst>);
    return c;
}

const TMUZStatClass& TMUZStatIndex::Class()
{
    // Runs along both directions and names no transposed kind, so GetTransposedClass gives
    // nullptr.
    static const TMUZStatClass c("TMUZStatIndex", &TMUZStatDistribution::Class(),
        Kind("index", "", "<PLK>Indeks podobieństwa<ENU>Affinity index", "Index",
            "<PLK>Podobieństwo wyników w komórce do podstawy pokazane jako "
            "indeks.<ENU>Similarity of results in the cell to the base shown as an "
            "index.",
            true, true),
        &Make<TMUZStatIndex>);
    return c;
}

const TMUZStatClass& TMUZStatPct::Class()
{
    static const TMUZStatClass c("TMUZStatPct", &TMUZStatDistribution::Class(), Family("pct"));
    return c;
}

const TMUZStatClass& TMUZStatPctLayer::Class()
{
    // Has no direction flag, so a list that holds this kind fails AllAlong for rows and for
    // columns.
    static const TMUZStatClass c("TMUZStatPctLayer", &TMUZStatPct::Class(),
        Kind("pctLayer", "TotPct", "<PLK>Procent w warstwie<ENU>Layer percent", "Layer %",
            "<PLK>Liczba respondentów w komórce podzielona przez liczbę respondentów "
            "w warstwie.<ENU>Number of respondents in a cell divided by number of "
            "respondents in the layer."),
        &Make<TMUZStatPctLayer>);
    return c;
}

const TMUZStatClass& TMUZStatPctRow::Class()
{
    // The partner is passed as a function pointer, without call brackets. If this descriptor and
    // the column one called each other while being built, each would re-enter a static whose
    // initialization has not finished.
    static const TMUZStatClass c("TMUZStatPctRow", &TMUZStatPct::Class(),
        Kind("pctRow", "RowPct", "<PLK>Procent w wierszach<ENU>Row percent", "Row %",
            "<PLK>Liczba respondentów w komórce podzielona przez liczbę respondentów "
            "w wierszu.<ENU>Number of respondents in a cell divided by number of "
            "respondents in the cell's row.",
            true, false, &TMUZStatPctCol::Class),
        &Make<TMUZStatPctRow>);
    return c;
}

const TMUZStatClass& TMUZStatPctCol::Class()
{
    static const TMUZStatClass c("TMUZStatPctCol", &TMUZStatPct::Class(),
        Kind("pctCol", "ColPct", "<PLK>Procent w kolumnach<ENU>Column percent", "Col %",
            "<PLK>Liczba respondentów w komórce podzielona przez liczbę respondentów "
            "w kolumnie.<ENU>Number of respondents in a cell divided by number of "
            "respondents in the cell's column.",
            false, true, &TMUZStatPctRow::Class),
        &Make<TMUZStatPctCol>);
    return c;
}

const TMUZStatClass& TMUZStatSummary::Class()
{
    static const TMUZStatClass c("TMUZStatSummary", &TMUZStat::Class(), {});
    return c;
}

const TMUZStatClass& TMUZStatMean::Class()
{
    static const TMUZStatClass c("TMUZStatMean", &TMUZStatSummary::Class(), Family("mean"));
    return c;
}

const TMUZStatClass& TMUZStatMeanRow::Class()
{
    // The flag for rows has a stronger effect here than on pctRow: as a descendant of
    // TMUZStatSummary this kind also answers true to SummarizesAlong for rows.
    static const TMUZStatClass c("TMUZStatMeanRow", &TMUZStatMean::Class(),
        Kind("meanRow", "", "<PLK>Średnia w wierszach<ENU>Row mean", "Row Mean",
            "<PLK>Średnia z komórek w wierszu, grupowana po pytaniach.<ENU>The mean "
            "of cells in the cell's row, grouped by questions.",
            true, false, &TMUZStatMeanCol::Class),
        &Make<TMUZStatMeanRow>);
    return c;
}

const TMUZStatClass& TMUZStatMeanCol::Class()
{
    static const TMUZStatClass c("TMUZStatMeanCol", &TMUZStatMean::Class(),
        Kind("meanCol", "", "<PLK>Średnia w kolumnach<ENU>Column mean", "Col Mean",
            "<PLK>Średnia z komórek w kolumnie, grupowana po pytaniach.<ENU>The "
            "mean of cells in the cell's column, grouped by questions.",
            false, true, &TMUZStatMeanRow::Class),
        &Make<TMUZStatMeanCol>);
    return c;
}

const TMUZStatClass& TMUZStatVariance::Class()
{
    static const TMUZStatClass c("TMUZStatVariance", &TMUZStatSummary::Class(), Family("var"));
    return c;
}

const TMUZStatClass& TMUZStatVarianceRow::Class()
{
    static const TMUZStatClass c("TMUZStatVarianceRow", &TMUZStatVariance::Class(),
        Kind("varRow", "", "<PLK>Wariancja w wierszach<ENU>Row variance", "Row Var",
            "<PLK>Wariancja z komórek w wierszu, grupowana po pytaniach.<ENU>The "
            "variance of cells in the cell's row, grouped by questions.",
            true, false, &TMUZStatVarianceCol::Class),
        &Make<TMUZStatVarianceRow>);
    return c;
}

const TMUZStatClass& TMUZStatVarianceCol::Class()
{
    static const TMUZStatClass c("TMUZStatVarianceCol", &TMUZStatVariance::Class(),
        Kind("varCol", "", "<PLK>Wariancja w kolumnach<ENU>Column variance", "Col Var",
            "<PLK>Wariancja z komórek w kolumnie, grupowana po pytaniach.<ENU>The "
            "variance of cells in the cell's column, grouped by questions.",
            false, true, &TMUZStatVarianceRow::Class),
        &Make<TMUZStatVarianceCol>);
    return c;
}

const TMUZStatClass& TMUZStatStdDev::Class()
{
    static const TMUZStatClass c("TMUZStatStdDev", &TMUZStatSummary::Class(), Family("stdDev"));
    return c;
}

const TMUZStatClass& TMUZStatStdDevRow::Class()
{
    static const TMUZStatClass c("TMUZStatStdDevRow", &TMUZStatStdDev::Class(),
        Kind("stdDevRow", "", "<PLK>Odchylenie standardowe w wierszach<ENU>Row standard deviation",
            "Row StdDev",
            "<PLK>Odchylenie standardowe z komórek w wierszu, grupowana po "
            "pytaniach.<ENU>The standard deviation of cells in the cell's row, "
            "grouped by questions.",
            true, false, &TMUZStatStdDevCol::Class),
        &Make<TMUZStatStdDevRow>);
    return c;
}

const TMUZStatClass& TMUZStatStdDevCol::Class()
{
    static const TMUZStatClass c("TMUZStatStdDevCol", &TMUZStatStdDev::Class(),
        Kind("stdDevCol", "",
            "<PLK>Odchylenie standardowe w kolumnach<ENU>Column standard deviation", "Col StdDev",
            "<PLK>Odchylenie standardowe z komórek w kolumnie, grupowana po "
            "pytaniach.<ENU>The standard deviation of cells in the cell's column, "
            "grouped by questions.",
            false, true, &TMUZStatStdDevRow::Class),
        &Make<TMUZStatStdDevCol>);
    return c;
}

const TMUZStatClass& TMUZStatSum::Class()
{
    static const TMUZStatClass c("TMUZStatSum", &TMUZStatSummary::Class(), Family("sum"));
    return c;
}

const TMUZStatClass& TMUZStatSumRow::Class()
{
    static const TMUZStatClass c("TMUZStatSumRow", &TMUZStatSum::Class(),
        Kind("sumRow", "", "<PLK>Suma w wierszach<ENU>Row sum", "Row Sum",
            "<PLK>Suma komórek w wierszu, grupowana po pytaniach.<ENU>The sum of "
            "cells in the cell's row, grouped by questions.",
            true, false, &TMUZStatSumCol::Class),
        &Make<TMUZStatSumRow>);
    return c;
}

const TMUZStatClass& TMUZStatSumCol::Class()
{
    static const TMUZStatClass c("TMUZStatSumCol", &TMUZStatSum::Class(),
        Kind("sumCol", "", "<PLK>Suma w kolumnach<ENU>Column sum", "Col Sum",
            "<PLK>Suma komórek w kolumnie, grupowana po pytaniach.<ENU>The sum of "
            "cells in the cell's column, grouped by questions.",
            false, true, &TMUZStatSumRow::Class),
        &Make<TMUZStatSumCol>);
    return c;
}

const TMUZStatClass& TMUZStatShare::Class()
{
    static const TMUZStatClass c("TMUZStatShare", &TMUZStatSummary::Class(), Family("share"));
    return c;
}

const TMUZStatClass& TMUZStatShareRow::Class()
{
    // The flags are crossed on purpose: the row share sums the cells of a column, so it runs along
    // columns. Code that needs the direction should ask IsAlong and not read it from the
    // identifier.
    static const TMUZStatClass c("TMUZStatShareRow", &TMUZStatShare::Class(),
        Kind("shareRow", "", "<PLK>Udział w wierszach<ENU>Row share", "Row Share",
            "<PLK>Udział w wierszu sumy komórek w kolumnie, grupowany po "
            "pytaniach.<ENU>The share in the row of the sum of cells in the cell's "
            "column, grouped by questions.",
            false, true, &TMUZStatShareCol::Class),
        &Make<TMUZStatShareRow>);
    return c;
}

const TMUZStatClass& TMUZStatShareCol::Class()
{
    static const TMUZStatClass c("TMUZStatShareCol", &TMUZStatShare::Class(),
        Kind("shareCol", "", "<PLK>Udział w kolumnach<ENU>Column share", "Col Share",
            "<PLK>Udział w kolumnie sumy komórek w wierszu, grupowany po "
            "pytaniach.<ENU>The share in the column of the sum of cells in the "
            "cell's row, grouped by questions.",
            true, false, &TMUZStatShareRow::Class),
        &Make<TMUZStatShareCol>);
    return c;
}

const TMUZStatClass& TMUZStatMedia::Class()
{
    // Adds no prefix of its own; the "ind" prefix comes from the family one level below.
    static const TMUZStatClass c("TMUZStatMedia", &TMUZStatDistribution::Class(), {});
    return c;
}

const TMUZStatClass& TMUZStatMediaInd::Class()
{
    static const TMUZStatClass c("TMUZStatMediaInd", &TMUZStatMedia::Class(), Family("ind"));
    return c;
}

const TMUZStatClass& TMUZStatMediaIndLayer::Class()
{
    static const TMUZStatClass c("TMUZStatMediaIndLayer", &TMUZStatMediaInd::Class(),
        Kind("indLayer", "", "<PLK>Wskaźnik w warstwie<ENU>Layer indicator", "Layer Ind",
            MediaDescription(".", ".", ".", ".")),
        &Make<TMUZStatMediaIndLayer>);
    return c;
}

const TMUZStatClass& TMUZStatMediaIndRow::Class()
{
    // The suffixes go in the order Polish percent, Polish summary, English percent, English
    // summary. Swapping two of them still compiles but puts the wrong ending or language into the
    // text.
    static const TMUZStatClass c("TMUZStatMediaIndRow", &TMUZStatMediaInd::Class(),
        Kind("indRow", "", "<PLK>Wskaźnik w wierszach<ENU>Row indicator", "Row Ind",
            MediaDescription(" i wierszach.", " (tożsama ze wskaźnikiem w warstwie).", " and rows.",
                " (equal to layer indicator)."),
            true, false, &TMUZStatMediaIndCol::Class),
        &Make<TMUZStatMediaIndRow>);
    return c;
}

const TMUZStatClass& TMUZStatMediaIndCol::Class()
{
    static const TMUZStatClass c("TMUZStatMediaIndCol", &TMUZStatMediaInd::Class(),
        Kind("indCol", "", "<PLK>Wskaźnik w kolumnach<ENU>Column indicator", "Col Ind",
            MediaDescription(" i kolumnach.", " (tożsama ze wskaźnikiem w warstwie).",
                " and columns.", " (equal to layer indicator)."),
            false, true, &TMUZStatMediaIndRow::Class),
        &Make<TMUZStatMediaIndCol>);
    return c;
}

const std::vector<const TMUZStatClass*>& GetStatKindClasses()
{
    // The list is kept by hand, so a new concrete kind is missing from the catalogue until it is
    // added here. Families are left out because they cannot create an instance. The pointers refer
    // to static descriptors, so callers never free them.
    static const std::vector<const TMUZStatClass*> classes {
        &TMUZStatCntA::Class(),
        &TMUZStatCntW::Class(),
        &TMUZStatPctLayer::Class(),
        &TMUZStatPctRow::Class(),
        &TMUZStatPctCol::Class(),
        &TMUZStatIndex::Class(),
        &TMUZStatEst::Class(),
        &TMUZStatMeanRow::Class(),
        &TMUZStatMeanCol::Class(),
        &TMUZStatVarianceRow::Class(),
        &TMUZStatVarianceCol::Class(),
        &TMUZStatStdDevRow::Class(),
        &TMUZStatStdDevCol::Class(),
        &TMUZStatSumRow::Class(),
        &TMUZStatSumCol::Class(),
        &TMUZStatShareRow::Class(),
        &TMUZStatShareCol::Class(),
        &TMUZStatMediaIndLayer::Class(),
        &TMUZStatMediaIndRow::Class(),
        &TMUZStatMediaIndCol::Class(),
    };
    return classes;
}

// ---- formatting ----

std::string MUZDecimalsFormat(int decimals) { return "%1." + std::to_string(decimals) + "f"; }

namespace {

// Formats one value with a kind's format; the no-format answer is shown as it stands.
std::string FormatWith(const std::string& format, double value, const TFormatSettings& settings)
{
    // The marker is returned before Format sees it, because it is an answer to show and not a
    // format pattern.
    if (format == MUZStatNoFormat)
        return MUZStatNoFormat;
    return Format(format, {value}, settings);
}

} // namespace

// ClassType is virtual, so the copy has the concrete class of this object. Only the class is
// carried over: a kind with fields of its own must override this, as TMUZStatMedia does.
std::unique_ptr<TQORObject> TMUZStat::CreateCopy() const { return ClassType().CreateStat(); }

std::string TMUZStat::GetRawFormat() const { return "%g"; }

std::string TMUZStat::GetValueFormat(int decimals, bool raw, bool withPctSign) const
{
    std::string format;
    if (raw) {
        format = "%g";
    } else {
        // For a count, "%1.0n" becomes "%1.0f", so 1234 appears in a cell as 1234 without a
        // separator.
        format = GetFormat(decimals);
        // Cells are shown without thousand separators.
        if (!format.empty() && format.back() == 'n')
            format.back() = 'f';
    }
    // The doubled sign is the escape for one literal percent sign. A row percent with one decimal
    // gives "%1.1f%%", which shows the scaled value 25.6 as 25.6%.
    if (withPctSign && ShowsPctSign())
        format += "%%";
    return format;
}

std::string TMUZStat::FormatValue(const TFormatSettings& settings, int decimals, double value) const
{
    std::string text;
    // Markers must be recognized before scaling, since a marker multiplied or divided would no
    // longer be recognized.
    if (GetUndefinedValueText(value, text))
        return text;
    // Changes the local copy of the value, not the caller's. An estimate of 2500000 becomes 2500
    // and is then shown with a thousand separator; a percentage gets no sign on this path.
    ScaleValue(value);
    return FormatWith(GetFormat(decimals), value, settings);
}

std::string TMUZStat::FormatCellValue(const TFormatSettings& settings, int mode, double value,
                                      int decimals, bool raw, bool withPctSign) const
{
    std::string text;
    if (GetUndefinedValueText(value, text))
        return text;
    if (mode == MUZCellTextDisplay) {
        // Display scales even when raw is set; that flag changes the format to "%g" and not the
        // value.
        ScaleValue(value);
        return FormatWith(GetValueFormat(decimals, raw, withPctSign), value, settings);
    }
    if (mode == MUZCellTextRaw) {
        // Percentages are exported as fractions, which the "%" of their number mask shows as
        // the percentage. A percentage shown without the sign (a rating in points) has no "%"
        // in its mask: it is exported scaled, as shown, or a worksheet would show it a hundred
        // times too small.
        if (!IsPct() || !ShowsPctSign())
            ScaleValue(value);
        // Here decimals, raw and withPctSign have no effect. A row percent of 0.256 is exported as
        // 0.256, while an estimate of 2500000 is exported as 2500.
        return FormatWith(GetRawFormat(), value, settings);
    }
    return text;
}

std::string TMUZStat::GetNumberMask(const TFormatSettings& settings, int decimals) const
{
    const std::string format = GetFormat(decimals);
    // Without a usable format the mask is empty, so the marker text never ends up in a number
    // format.
    if (format == MUZStatNoFormat)
        return {};
    std::string mask;
    if (!format.empty() && format.back() == 'n')
        mask = std::string("#") + settings.ThousandSeparator + "##0";
    else
        mask = "0";
    // Only the one character after the point counts as the number of decimals.
    const std::size_t point = format.find('.');
    // For "%1.2f" the character after the point is 2, which gives "0.00". For "%1.0n" it is 0, so
    // no decimal part is added and the mask stays "#,##0" with a comma as separator.
    if (point != std::string::npos && point + 1 < format.size()) {
        const char c = format[point + 1];
        const int places = (c >= '0' && c <= '9') ? c - '0' : 0;
        if (places > 0)
            mask += settings.DecimalSeparator + std::string(static_cast<std::size_t>(places), '0');
    }
    // A spreadsheet multiplies by 100 when the mask has a percent sign. This test and the one in
    // the raw mode of FormatCellValue must agree, or exported percentages are off by a factor of
    // 100.
    if (ShowsPctSign())
        mask += "%";
    return mask;
}

std::string TMUZStatCnt::GetFormat(int decimals) const
{
    (void)decimals;
    // Counts are shown whole whatever decimals the caller asks for, weighted ones included: 1234.6
    // is rounded to 1235.
    return "%1.0n";
}

std::string TMUZStatEst::GetFormat(int decimals) const
{
    (void)decimals;
    return "%1.0n";
}

std::string TMUZStatIndex::GetFormat(int decimals) const
{
    (void)decimals;
    // The final "f" gives no thousand separator, in text or in the mask. The kind does not
    // override ScaleValue, so the value must arrive already expressed as an index.
    return "%1.0f";
}

// ---- media kinds ----

std::unique_ptr<TQORObject> TMUZStatMedia::CreateCopy() const
{
    // The new instance starts without an indicator, so the binding is handed over separately. Both
    // objects then point to the same indicator, which must outlive them. The cast gives nullptr
    // for a null copy, and the binding step is then skipped.
    std::unique_ptr<TMUZStat> copy = ClassType().CreateStat();
    if (auto* media = dynamic_cast<TMUZStatMedia*>(copy.get()))
        media->SetMediaInd(MediaInd_);
    return copy;
}

bool TMUZStatMedia::AskIndicator(int decimals, TMUZMediaIndStatAnswers& answers) const
{
    const TMUZMediaIndStatQuery& query = MediaIndStatQuery();
    // Both checks are needed: the indicator is dereferenced below, and calling an empty
    // std::function throws. On false the answers keep the caller's defaults.
    if (!MediaInd_ || !query)
        return false;
    // Nothing is cached, so binding another indicator takes effect at the next question.
    answers = query(*MediaInd_, decimals);
    return true;
}

std::string TMUZStatMedia::GetValueFormat(int decimals, bool raw, bool withPctSign) const
{
    TMUZMediaIndStatAnswers answers;
    // The base class would answer "%g" for raw even with no indicator bound, so the check has to
    // come before it.
    if (!AskIndicator(decimals, answers))
        return MUZStatNoFormat;
    return TMUZStat::GetValueFormat(decimals, raw, withPctSign);
}

std::string TMUZStatMedia::GetRawFormat() const
{
    TMUZMediaIndStatAnswers answers;
    // Only whether an indicator can be asked matters here, so the number of decimals is passed as
    // 0.
    if (!AskIndicator(0, answers))
        return MUZStatNoFormat;
    return TMUZStat::GetRawFormat();
}

std::string TMUZStatMedia::GetFormat(int decimals) const
{
    TMUZMediaIndStatAnswers answers;
    if (!AskIndicator(decimals, answers))
        return MUZStatNoFormat;
    return answers.DisplayFormat;
}

bool TMUZStatMedia::IsMean() const
{
    TMUZMediaIndStatAnswers answers;
    return AskIndicator(0, answers) && answers.Means;
}

bool TMUZStatMedia::IsPct() const
{
    TMUZMediaIndStatAnswers answers;
    return AskIndicator(0, answers) && answers.PctCalcs;
}

bool TMUZStatMedia::ShowsPctSign() const
{
    TMUZMediaIndStatAnswers answers;
    // Kept apart from IsPct because an indicator can be calculated as a percentage and shown
    // without the sign. Then the mask has no "%" and the raw export is scaled, so 0.125 is
    // exported as 12.5.
    return AskIndicator(0, answers) && answers.ShowsPctSign;
}

void TMUZStatMedia::ScaleValue(double& value) const
{
    TMUZMediaIndStatAnswers answers;
    if (!AskIndicator(0, answers))
        return;
    // Thousands take precedence when both flags are set, so a value is scaled once at most:
    // 2500000 becomes 2500, or 0.125 becomes 12.5 for a percentage.
    if (answers.InThousands)
        value /= 1000;
    else if (answers.PctCalcs)
        value *= 100;
}

// ---- lists ----

std::unique_ptr<TQORObject> TMUZStatList::CreateCopy() const
{
    // Passes on this list's ownership choice, which decides whether removing an item from the copy
    // also frees it.
    auto copy = std::make_unique<TMUZStatList>(OwnsObjects());
    copy->CopyItemsFrom(*this);
    return copy;
}

TMUZStat* TMUZStatList::GetItem(int index) const
{
    // A null item fails the cast as well and raises the same exception. The searches and checks
    // below go through this method, so they raise it too when they reach such an item.
    auto* stat = dynamic_cast<TMUZStat*>(TQORObjectList::Item(index));
    if (!stat)
        throw EQORException("<PLK>Niepoprawny typ elementu listy statystyk.<ENU>Invalid item type "
                            "in a statistics list.");
    return stat;
}

TMUZStat* TMUZStatList::FindByClass(const TMUZStatClass& cls) const
{
    for (int i = 0; i < Count(); ++i) {
        TMUZStat* stat = GetItem(i);
        // Comparing addresses is enough because each class has exactly one static descriptor.
        // Searching for the TMUZStatPct family does not find a pctRow item.
        if (&stat->ClassType() == &cls)
            return stat;
    }
    return nullptr;
}

TMUZStat* TMUZStatList::FindByID(const std::string& id) const
{
    for (int i = 0; i < Count(); ++i) {
        TMUZStat* stat = GetItem(i);
        if (SameText(stat->GetID(), id))
            return stat;
    }
    // A separate second pass lets a current identifier anywhere in the list win over an old
    // identifier earlier in it. "rowpct" matches no current ID and finds pctRow here.
    for (int i = 0; i < Count(); ++i) {
        TMUZStat* stat = GetItem(i);
        if (stat->MatchesOldID(id))
            return stat;
    }
    return nullptr;
}

void TMUZStatList::DeleteByID(const std::string& id)
{
    // Removes one item per call, so a duplicate further on stays. If the list owns its items,
    // pointers to the removed kind held elsewhere become invalid.
    if (TMUZStat* stat = FindByID(id))
        RemoveAndFree(stat);
}

bool TMUZStatList::AllAlong(TMUZStatDirection direction) const
{
    // Goes by the flags and not the names: a row share counts for columns, and index counts for
    // both directions.
    for (int i = 0; i < Count(); ++i)
        if (!GetItem(i)->IsAlong(direction))
            return false;
    return true;
}

void TMUZStatList::FillListView(TMUZStatListViewSink& sink) const
{
    for (int i = 0; i < Count(); ++i) {
        TMUZStat* stat = GetItem(i);
        // The caption is translated at the time of the call, so a change of language needs a new
        // fill. The sink receives the list's own pointer, which is valid only as long as the item
        // exists.
        if (!stat->IsHidden())
            sink.AddItem(stat->GetCaption(), stat->GetShortCaption(), stat);
    }
}
