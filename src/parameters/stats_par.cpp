/*
 * Keeps an ordered selection of statistics from the survey's catalogue together with display and
 * significance options, and turns it into labels, a description and result elements. Stats holds
 * references to catalogue entries, not entries of its own, so reading, random filling and
 * transposing look entries up through Catalogue and find none without a survey. Item positions
 * passed in by callers go through StatAt, which answers null outside the list. Two display options
 * have a third state that leaves the choice to the user's preferences.
 */
#include "parameters/stats_par.h"

#include "datakit/datakit_messages.h"
#include "datakit/read_helpers.h"
#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "datakit/survey_info.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/delphi.h"
#include "framework/kernel.h"
#include "framework/lang.h"
#include "framework/random.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/prefs_stats.h"
#include "parameters/res_elem_basic.h"

#include <algorithm>
#include <cmath>

QOR_PAR_OBJECT_IMPL(TMURParStats, TMURPar)

TMURParStats::TMURParStats(TMUBSurvey* survey) : TMURPar(survey)
{
    // The preferences give the starting values; a definition read later or a copy replaces them.
    const TMURPrefsStats& prefs = MURPrefsStats();
    SigLevel = prefs.SigLevel;
    DecPlacesPct = prefs.DecPlacesPct;
    DecPlacesMeans = prefs.DecPlacesMeans;
    // Without a survey or its info the two members below keep their initial values.
    if (const TMUBInfo* info = survey ? survey->Info() : nullptr) {
        ExcludeSysMis = info->ExcludeSysMis != 0;
        if (HasExtendedFeatures())
            HideRowsCols = static_cast<std::uint8_t>(info->HideRowsCols);
    }
}

void TMURParStats::CopyFrom(const TMURRWObject& source)
{
    TMURPar::CopyFrom(source);
    const auto& other = static_cast<const TMURParStats&>(source);
    // Only references are copied, so both objects point at the same catalogue entries. Clearing
    // first would empty the source if it were this very object, so a caller must rule that out, as
    // AssignContent does.
    Stats.Clear();
    for (int i = 0; i < other.Stats.Count(); ++i)
        Stats.AddRef(other.Stats.Item(i));
    ExcludeSysMis = other.ExcludeSysMis;
    ColMargins = other.ColMargins;
    RowMargins = other.RowMargins;
    RecsetDiff = other.RecsetDiff;
    ShowPctSign = other.ShowPctSign;
    ShowCodesForMeans = other.ShowCodesForMeans;
    SigLevel = other.SigLevel;
    SigMeans = other.SigMeans;
    SigMeansDim = other.SigMeansDim;
    SigMeansDir = other.SigMeansDir;
    SigMeansNOn = other.SigMeansNOn;
    SigMeansNPos = other.SigMeansNPos;
    SigPct = other.SigPct;
    DecPlacesPct = other.DecPlacesPct;
    DecPlacesMeans = other.DecPlacesMeans;
    // The survey asked here is the one this object has after the base's CopyFrom, so that call has
    // to stay first. Without extended features the source's value is dropped.
    HideRowsCols = HasExtendedFeatures() ? other.HideRowsCols : 0;
}

std::string TMURParStats::GetKindName() const { return Tr("<PLK>Statystyki<ENU>Statistics"); }

TMUZStatList* TMURParStats::Catalogue() const
{
    // Looked up anew on each call; callers have to allow for null.
    return Survey() && Survey()->Info() ? &Survey()->Info()->StatList() : nullptr;
}

bool TMURParStats::HasExtendedFeatures() const
{
    // A dynamic_cast of a null pointer gives null, so a missing survey and a survey of another
    // class both answer false.
    const auto* survey = dynamic_cast<const TMURSurvey*>(Survey());
    return survey && survey->ExtendedFeatures;
}

TMUZStat* TMURParStats::StatAt(int index) const
{
    return index >= 0 && index < Stats.Count() ? Stats.GetItem(index) : nullptr;
}

void TMURParStats::ReadBody(TMUVScanner& scanner, TMUBSurvey* survey)
{
    (void)survey;
    // The constructor may have filled these fields from the preferences or the survey, and a
    // statement absent from the definition must not leave such values behind. WriteBody omits
    // excludeSysMis when it is false and hideRowsCols when it is 0, so reading has to start from
    // exactly those values. Otherwise a definition saved with missing data included could come
    // back with the survey's opposite setting.
    ShowPctSign = 0;
    ShowCodesForMeans = 1;
    HideRowsCols = 0;
    ExcludeSysMis = false;
    Stats.Clear();
    // Keeps the low eight bits only, so 257 is stored as 1 and -1 as 255. Like the scanner's own
    // readers it answers false when the statement is not the one asked for, which lets the next
    // reader try.
    auto readByte = [&](const char* key, std::uint8_t& field) {
        std::int32_t n = 0;
        if (!scanner.ReadInteger(key, n))
            return false;
        field = static_cast<std::uint8_t>(n & 0xFF);
        return true;
    };
    auto readDecimals = [&](const char* key, std::int32_t& field) {
        std::int32_t n = 0;
        if (!scanner.ReadInteger(key, n))
            return false;
        // A damaged value must not ask every cell for millions of digits.
        field = std::clamp(n, 0, MURMaxDecPlaces);
        return true;
    };
    // True from the second function means that the statement has been dealt with. The readers are
    // joined by ||, so the first one that accepts the key ends the search, and false is left for a
    // key none of them knows.
    MUZReadBlockStatements(
        scanner, [&] { MUZSkipUnknownDef(scanner); },
        [&] {
            if (ReadKey(scanner) || scanner.ReadBoolean("excludeSysMis", ExcludeSysMis) ||
                scanner.ReadBoolean("colMargins", ColMargins) || scanner.ReadBoolean("rowMargins", RowMargins) ||
                readByte("showPctSign", ShowPctSign) || readByte("showCodesForMeans", ShowCodesForMeans))
                return true;
            if (scanner.ReadKeyAssign("list")) {
                // "list = ;" is the empty list, which the writer gives a parameter without
                // statistics.
                if (scanner.SkipToken(TMUVTokenInstrSep))
                    return true;
                std::unique_ptr<TMUVTextList> ids;
                // The key is already consumed here, so even a list that fails to parse answers
                // true; no other reader could take the rest of the statement.
                if (!scanner.ParseIdentifierList(ids) || !ids)
                    return true;
                TMUZStatList* catalogue = Catalogue();
                // The order of the identifiers becomes the order of the selection. One that the
                // catalogue lacks is reported at its own place in the text and left out, while the
                // others are kept. Without a catalogue each identifier is reported.
                for (int i = 0; i < ids->Count(); ++i) {
                    const TMUVTextElem& id = *ids->GetItem(i);
                    TMUZStat* kind = catalogue ? catalogue->FindByID(id.Text()) : nullptr;
                    if (kind)
                        Stats.AddRef(kind);
                    else
                        scanner.AddMsgFmtAt(TMUBRepInfo_StatisticNotFound, id.Token()->StartPos(), {id.Text()});
                }
                return true;
            }
            TDynByteArr bytes;
            if (scanner.ReadBinData("sigLevel", bytes)) {
                // The level is stored as the bytes of a double. Data of another length is consumed
                // but leaves SigLevel as it was. NaN needs its own test because std::clamp would
                // pass it through, every comparison with it being false; a level of 1.5 becomes 1.
                if (bytes.size() == sizeof(double)) {
                    const double level = BytesToDouble(bytes);
                    SigLevel = std::isnan(level) ? MURPrefsStats().SigLevel : std::clamp(level, 0.0, 1.0);
                }
                return true;
            }
            return scanner.ReadBoolean("recsetDiff", RecsetDiff) || scanner.ReadBoolean("sigMeans", SigMeans) ||
                   readByte("sigMeansDim", SigMeansDim) || scanner.ReadBoolean("sigMeansDir", SigMeansDir) ||
                   scanner.ReadBoolean("sigMeansNOn", SigMeansNOn) ||
                   scanner.ReadInteger("sigMeansNPos", SigMeansNPos) || readDecimals("decPlacesPct", DecPlacesPct) ||
                   readDecimals("decPlacesMeans", DecPlacesMeans) || scanner.ReadBoolean("sigPct", SigPct) ||
                   readByte("hideRowsCols", HideRowsCols);
        });
}

void TMURParStats::WriteBody(std::string& out, int indent) const
{
    TMURPar::WriteBody(out, indent);
    std::string ids;
    // The separator goes before each identifier but the first, so a and b give "a, b". ReadBody
    // looks these identifiers up again in the catalogue.
    for (int i = 0; i < Stats.Count(); ++i)
        ids += (i ? ", " : "") + Stats.GetItem(i)->GetID();
    WriteDefValue(out, indent, "list", "", ids);
    if (ExcludeSysMis)
        WriteDefBoolean(out, indent, "excludeSysMis", "", true);
    if (ColMargins)
        WriteDefBoolean(out, indent, "colMargins", "", true);
    if (RowMargins)
        WriteDefBoolean(out, indent, "rowMargins", "", true);
    WriteDefInteger(out, indent, "showPctSign", "", ShowPctSign);
    WriteDefInteger(out, indent, "showCodesForMeans", "", ShowCodesForMeans);
    WriteDefDouble(out, indent, "sigLevel", "", SigLevel);
    WriteDefBoolean(out, indent, "recsetDiff", "", RecsetDiff);
    WriteDefBoolean(out, indent, "sigMeans", "", SigMeans);
    WriteDefBoolean(out, indent, "sigMeansDim", "", SigMeansDim != 0);
    WriteDefBoolean(out, indent, "sigMeansDir", "", SigMeansDir);
    WriteDefBoolean(out, indent, "sigMeansNOn", "", SigMeansNOn);
    WriteDefInteger(out, indent, "sigMeansNPos", "", SigMeansNPos);
    WriteDefBoolean(out, indent, "sigPct", "", SigPct);
    WriteDefInteger(out, indent, "decPlacesPct", "", DecPlacesPct);
    WriteDefInteger(out, indent, "decPlacesMeans", "", DecPlacesMeans);
    // Only the low seven bits are written, so 129 goes out as 1.
    if (HideRowsCols != 0)
        WriteDefInteger(out, indent, "hideRowsCols", "", HideRowsCols & 127);
}

namespace {

// The sentence on the marks of significant differences, with the signs quoted or, in HTML, as
// arrow images.
std::string MarksSentence(const std::string& plk, const std::string& enu, bool html)
{
    const std::string minus = html ? "<img src=\"DownRed.gif\">" : "\"-\"";
    const std::string plus = html ? "<img src=\"UpGreen.gif\">" : "\"+\"";
    // Both languages go into one tagged text and Tr picks the part for the current one. In plain
    // English text the sentence ends with: marked with "-" and "+".
    return Tr("<PLK>" + plk + minus + " oraz " + plus + "<ENU>" + enu + minus + " and " + plus);
}

} // namespace

std::string TMURParStats::GetItemDescription(int format, int index) const
{
    // Format 1 asks for HTML; any other value gives plain text.
    const bool html = format == 1;
    std::string text;
    // The break goes in front of a part, so the description does not open with a blank line,
    // whichever part happens to come first.
    auto line = [&](const std::string& part) {
        if (!text.empty())
            text += "\r\n";
        text += part;
    };
    if (TMUZStat* kind = StatAt(index))
        line(Tr("<PLK>Wybrana statystyka<ENU>Selected statistic") + ": " + kind->GetDisplayShortCaption() + " - " +
             kind->GetCaption());
    // The warning on weighting makes sense only if the survey has several record sets and the
    // owning list knows which one its data is based on. One parameter that uses another set is
    // enough, so the search stops at the first.
    if (RecsetDiff && Survey() && Survey()->RecsetList().Count() > 1 && OwnerList && OwnerList->DataBasedOn &&
        OwnerList->DataBasedOn->Recset) {
        bool other = false;
        for (int i = 0; i < OwnerList->Count() && !other; ++i)
            other = OwnerList->GetPar(i)->UsesOtherRecset(OwnerList->DataBasedOn->Recset);
        if (other) {
            if (!text.empty())
                text += "\r\n";
            if (!html) {
                const std::string name = Tr(OwnerList->DataBasedOn->Recset->GetName());
                text += Tr("<PLK>* Wyniki ważone są do zbioru \"" + name +
                           "\" - należy zachować ostrożność przy interpretacji wyników<ENU>* The results are "
                           "weighted to the \"" +
                           name + "\" record set - please be careful when interpreting these results");
            }
        }
    }
    line(ExcludeSysMis ? Tr("<PLK>Braki danych wyłączone z analizy<ENU>Missing data excluded from analysis")
                       : Tr("<PLK>Braki danych włączone do analizy<ENU>Missing data included in analysis"));
    if (SigMeans) {
        line(MarksSentence("Istotne różnice między średnimi zaznaczone są za pomocą ",
                           "Significant differences between means are marked with ", html));
        // Dimension 1 means columns, and any other value is described as rows.
        std::string where = SigMeansDim == 1
                                ? Tr("<PLK>Różnice obliczane w kolumnach<ENU>Differences calculated in columns")
                                : Tr("<PLK>Różnice obliczane w wierszach<ENU>Differences calculated in rows");
        // A fixed reference element takes precedence, and SigMeansDir is then ignored. With
        // SigMeansNPos 3 the English line ends "to the element numbered 3".
        if (SigMeansNOn)
            where += " " + Format(Tr("<PLK>do elementu o numerze %d<ENU>to the element numbered %d"), {SigMeansNPos});
        else
            where += " " + (SigMeansDir ? Tr("<PLK>do następnego elementu<ENU>to the next element")
                                        : Tr("<PLK>do poprzedniego elementu<ENU>to the previous element"));
        line(where);
        line(Format(Tr("<PLK>Poziom istotności: %g<ENU>Significance level: %g"), {SigLevel},
                    GetLangManager().FormatSettings()));
    }
    if (SigPct)
        line(MarksSentence("Istotne różnice między frakcjami zaznaczone są za pomocą ",
                           "Significant differences between fractions are marked with ", html));
    return text;
}

void TMURParStats::FillRandom()
{
    TMURPar::FillRandom();
    TQORRandGen& gen = GetDefaultRandGen();
    Stats.Clear();
    if (TMUZStatList* catalogue = Catalogue(); catalogue && catalogue->Count() > 0) {
        // Each entry has a chance of one in three, so a catalogue of nine gives about three
        // statistics.
        for (int i = 0; i < catalogue->Count(); ++i)
            if (gen.RandomInt(3) == 0)
                Stats.AddRef(catalogue->Item(i));
        // The draws above may all miss; one entry is then picked, so that a catalogue with entries
        // never leaves the selection empty.
        if (Stats.Count() == 0)
            Stats.AddRef(catalogue->Item(gen.RandomInt(catalogue->Count())));
    }
    ExcludeSysMis = gen.RandomInt(2) != 0;
    ColMargins = gen.RandomInt(2) != 0;
    RowMargins = gen.RandomInt(2) != 0;
    RecsetDiff = gen.RandomInt(2) != 0;
    // Draws 0, 1 or 2, where 2 stands for following the preferences (see GetShowPctSign).
    ShowPctSign = static_cast<std::uint8_t>(gen.RandomInt(3));
    ShowCodesForMeans = static_cast<std::uint8_t>(gen.RandomInt(3));
    SigMeans = gen.RandomInt(2) != 0;
    SigMeansDim = static_cast<std::uint8_t>(gen.RandomInt(2));
    SigMeansDir = gen.RandomInt(2) != 0;
    SigMeansNOn = gen.RandomInt(5) == 0;
    SigMeansNPos = gen.RandomInt(5);
    SigPct = gen.RandomInt(2) != 0;
    static const double levels[] = {0, 0.1, 0.05, 0.01};
    // The argument has to equal the number of levels, since the result, 0 to 3, is used as the
    // index.
    SigLevel = levels[gen.RandomInt(4)];
    DecPlacesPct = gen.RandomInt(4);
    DecPlacesMeans = gen.RandomInt(4);
    HideRowsCols = static_cast<std::uint8_t>(gen.RandomInt(3));
}

std::unique_ptr<TMURResElemBasic> TMURParStats::CreateResElem(TMURItemPos pos, bool listed, bool expansion,
                                                             bool groupHeads)
{
    (void)listed;
    (void)expansion;
    (void)groupHeads;
    TMUZStat* kind = StatAt(pos.X);
    const auto& create = GetResElemFactory().CreateStat;
    // No element is made for a position outside the selection or while the factory has no function
    // for statistics, so callers must expect null.
    if (!kind || !create)
        return nullptr;
    return create(Survey(), kind, pos.X, this);
}

TMURItemDims TMURParStats::GetItemDims(bool listed, bool groupHeads, bool expansion) const
{
    (void)listed;
    (void)groupHeads;
    (void)expansion;
    // The statistics lie along X in a single row, which is why pos.X is the index into Stats in
    // CreateResElem and GetItemLabel.
    return {Stats.Count(), 1};
}

std::string TMURParStats::GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption, bool expansion,
                                       bool groupHeads) const
{
    (void)listed;
    (void)codes;
    (void)expansion;
    (void)groupHeads;
    TMUZStat* kind = StatAt(pos.X);
    if (!kind)
        return {};
    std::string label = Tr(kind->GetDisplayShortCaption());
    // Only a statistic that runs along the rows gets the suffix: the caption "Mean" then becomes
    // "Mean (N = )".
    if (labelOption && kind->IsAlong(MUZDirRows))
        label += " (N = )";
    return label;
}

std::string TMURParStats::GetItemLabelAt(int index) const
{
    TMUZStat* kind = StatAt(index);
    return kind ? Tr(kind->GetDisplayShortCaption()) : std::string();
}

std::string TMURParStats::GetItemLabelSwapped(TMURItemPos pos, const TMURItemFlags& flags) const
{
    // With the axes swapped the statistics lie along Y, and the suffix below depends on the
    // columns instead of the rows.
    TMUZStat* kind = StatAt(pos.Y);
    if (!kind)
        return {};
    std::string label = Tr(kind->GetDisplayShortCaption());
    if (flags.LabelOption && kind->IsAlong(MUZDirCols))
        label += " (N = )";
    return label;
}

void TMURParStats::AddStatsOfClasses(const std::vector<const TMUZStatClass*>& classes)
{
    TMUZStatList* catalogue = Catalogue();
    if (!catalogue)
        return;
    for (const TMUZStatClass* cls : classes)
        if (cls)
            if (TMUZStat* kind = catalogue->FindByID(cls->GetID()); kind && kind->GetID() == cls->GetID())
                Stats.AddRef(kind);
}

bool TMURParStats::SummarizesAlongCols(int index, bool value) const
{
    // A negative index asks about the whole selection: whether at least one statistic gives the
    // value. Asking with false is therefore not the opposite of asking with true; a selection with
    // one statistic of each sort answers true to both, and an empty one answers false to both.
    if (index >= 0) {
        TMUZStat* kind = StatAt(index);
        return kind && kind->SummarizesAlong(MUZDirCols) == value;
    }
    for (int i = 0; i < Stats.Count(); ++i)
        if (Stats.GetItem(i)->SummarizesAlong(MUZDirCols) == value)
            return true;
    return false;
}

bool TMURParStats::SummarizesAlongRows(int index, bool value) const
{
    // Works like SummarizesAlongCols for the other direction. An index past the end answers false
    // for either value, because StatAt finds nothing there.
    if (index >= 0) {
        TMUZStat* kind = StatAt(index);
        return kind && kind->SummarizesAlong(MUZDirRows) == value;
    }
    for (int i = 0; i < Stats.Count(); ++i)
        if (Stats.GetItem(i)->SummarizesAlong(MUZDirRows) == value)
            return true;
    return false;
}

void TMURParStats::Transpose()
{
    // Each statistic is exchanged for its counterpart in the other direction. One without a
    // counterpart, or whose counterpart is not in the catalogue, stays in place.
    if (TMUZStatList* catalogue = Catalogue())
        for (int i = 0; i < Stats.Count(); ++i)
            if (const TMUZStatClass* transposed = Stats.GetItem(i)->GetTransposedClass())
                if (TMUZStat* kind = catalogue->FindByClass(*transposed)) {
                    // Extract hands over a pointer that belongs to the catalogue, so it is
                    // released rather than deleted. Inserting at the same index keeps the order
                    // and the count, so the loop can go on with i.
                    Stats.Extract(i).release();
                    Stats.InsertRef(i, kind);
                }
    std::swap(ColMargins, RowMargins);
    // The dimension follows the exchanged axes: 1 becomes 0, and 0 becomes 1.
    SigMeansDim = SigMeansDim == 1 ? 0 : 1;
}

bool TMURParStats::GetShowPctSign() const
{
    // The value 2 defers to the preferences, 1 means on, and any other value means off. The
    // preference is read on each call, so a later change to it takes effect without touching this
    // object.
    return ShowPctSign == 2 ? MURPrefsStats().ShowPctSign : ShowPctSign == 1;
}

bool TMURParStats::GetShowCodesForMeans() const
{
    // Uses the same three states as GetShowPctSign, with its own preference behind the value 2.
    return ShowCodesForMeans == 2 ? MURPrefsStats().ShowCodesForMeans : ShowCodesForMeans == 1;
}
