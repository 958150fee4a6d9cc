/*
 * Decides which of the result, actual base, weighted base and record set entries a table shows and
 * in what order, and supplies their labels, values and result elements. Options holds the hidden
 * entries too, whereas item positions count only the shown ones, so the item methods first map a
 * position through ShownEntries. What is shown can depend on the weight of the owning list as well
 * as on the stored flags. ReadBody and WriteBody exchange the entries with the definition text as
 * two parallel lists joined by position.
 */
#include "parameters/base_par.h"

#include "datakit/read_helpers.h"
#include "datakit/storage/recsets.h"
#include "datakit/weights.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "parameters/par_list.h"
#include "parameters/prefs_stats.h"
#include "parameters/res_elem_basic.h"

// These keys are written into definitions and are not translated; renaming one would make
// definitions already saved unreadable for FindBaseOptKey. An unknown kind gives an empty key.
std::string GetBaseOptKey(std::uint8_t kind)
{
    switch (kind) {
    case MURBaseOpt_Result: return "result";
    case MURBaseOpt_BaseA: return "baseA";
    case MURBaseOpt_BaseW: return "baseW";
    case MURBaseOpt_Recset: return "recset";
    default: return "";
    }
}

// Tries the kinds from the result to the record set, which relies on their constants being
// consecutive. Case is ignored, so BASEA is found as baseA. When nothing matches, the caller's
// kind is left unchanged.
bool FindBaseOptKey(const std::string& text, std::uint8_t& kind)
{
    for (std::uint8_t i = MURBaseOpt_Result; i <= MURBaseOpt_Recset; ++i)
        if (AnsiSameText(GetBaseOptKey(i), text)) {
            kind = i;
            return true;
        }
    return false;
}

// Translated on each call, so a caption follows a change of language. The short forms below serve
// as item labels where this one would be too long.
std::string GetBaseOptCaption(std::uint8_t kind)
{
    switch (kind) {
    case MURBaseOpt_Result: return Tr("<PLK>Wynik<ENU>Result");
    case MURBaseOpt_BaseA: return Tr("<PLK>Podstawa obliczeń (faktyczna)<ENU>Actual base");
    case MURBaseOpt_BaseW: return Tr("<PLK>Podstawa obliczeń (ważona)<ENU>Weighted base");
    case MURBaseOpt_Recset: return Tr("<PLK>Zbiór danych<ENU>Record set");
    default: return "";
    }
}

std::string GetBaseOptShortCaption(std::uint8_t kind)
{
    switch (kind) {
    case MURBaseOpt_Result: return Tr("<PLK>wynik<ENU>result");
    case MURBaseOpt_BaseA: return Tr("<PLK>n=<ENU>n=");
    case MURBaseOpt_BaseW: return Tr("<PLK>nw=<ENU>nw=");
    case MURBaseOpt_Recset: return Tr("<PLK>zbiór<ENU>recset");
    default: return "";
    }
}

// For the record set entry the number is ignored and the set's short name is given, or its full
// name when there is no short one; without a set the text is empty. Other kinds are rounded to
// whole numbers with the thousands separator: 1234.6 becomes 1,235 where that is a comma.
std::string FormatBaseValue(const TMUBRecset* recset, std::uint8_t kind, const TFormatSettings& format, double value)
{
    if (kind == MURBaseOpt_Recset) {
        if (!recset)
            return {};
        const std::string nick = Tr(recset->Nick);
        return nick.empty() ? Tr(recset->Name) : nick;
    }
    return Format("%1.0n", {value}, format);
}

// The general form keeps decimals and leaves out thousands separators, so 1234.5 stays as it is.
// It has no effect on the record set entry, which is a name.
std::string FormatBaseValueEx(const TMUBRecset* recset, std::uint8_t kind, const TFormatSettings& format,
                              bool general, double value)
{
    if (kind != MURBaseOpt_Recset && general)
        return Format("%g", {value}, format);
    return FormatBaseValue(recset, kind, format, value);
}

QOR_PAR_OBJECT_IMPL(TMURParDefBase, TMURPar)

TMURParDefBase::TMURParDefBase(TMUBSurvey* survey)
    : TMURPar(survey), Options{{MURBaseOpt_Result, 1}, {MURBaseOpt_BaseA, 1}, {MURBaseOpt_BaseW, 1}, {MURBaseOpt_Recset, 1}}
{
}

// The cast is not checked at run time, so the source must be a TMURParDefBase.
void TMURParDefBase::CopyFrom(const TMURRWObject& source)
{
    TMURPar::CopyFrom(source);
    const auto& other = static_cast<const TMURParDefBase&>(source);
    BaseDiff = other.BaseDiff;
    Options = other.Options;
}

std::string TMURParDefBase::GetKindName() const { return Tr("<PLK>Podstawa<ENU>Base"); }

// Looks only at the stored flags, not at the weight. A parameter that shows just the weighted base
// is therefore not empty even when an unweighted list leaves it without items.
bool TMURParDefBase::IsEmpty() const
{
    for (const TMURBaseOpt& option : Options)
        if (option.Show != 0)
            return false;
    return true;
}

// BaseDiff has three states: 2 follows the user's preference, 1 is on, and other values are off.
bool TMURParDefBase::GetBaseDiff() const { return BaseDiff == 2 ? MURPrefsStats().BaseDiff : BaseDiff == 1; }

// Takes an index into Options, not an item position; an index out of range counts as not shown.
bool TMURParDefBase::IsOptionShown(int index) const
{
    if (index < 0 || index >= static_cast<int>(Options.size()))
        return false;
    const TMURBaseOpt& option = Options[static_cast<std::size_t>(index)];
    if (option.Show == 0)
        return false;
    // Inside a list the weighted base appears only when that list has a real weighting. A
    // parameter that belongs to no list goes by its flag alone.
    if (option.Kind == MURBaseOpt_BaseW && OwnerList)
        return OwnerList->Weight && OwnerList->Weight->IsWeighting();
    return true;
}

// The result maps item positions to indexes in Options. With all four entries switched on in a
// list without a weighting it is 0, 1, 3, so item 2 is the record set. It is worked out afresh on
// each call because the list's weight can change.
std::vector<int> TMURParDefBase::ShownEntries() const
{
    std::vector<int> shown;
    for (int i = 0; i < static_cast<int>(Options.size()); ++i)
        if (IsOptionShown(i))
            shown.push_back(i);
    return shown;
}

void TMURParDefBase::ReadBody(TMUVScanner& scanner, TMUBSurvey* survey)
{
    (void)survey;
    // The defaults are set before reading, so a definition without these keys follows the
    // preference and has no entries.
    BaseDiff = 2;
    Options.clear();
    MUZReadBlockStatements(
        scanner, [&] { MUZSkipUnknownDef(scanner); },
        [&] {
            if (ReadKey(scanner))
                return true;
            std::unique_ptr<TMUVTextList> ids;
            if (scanner.ReadIdentifierList("list", ids)) {
                // The list can be null although the key matched. An unknown name is reported at
                // its own position and the remaining names are still read.
                for (int i = 0; ids && i < ids->Count(); ++i) {
                    const TMUVTextElem& id = *ids->GetItem(i);
                    std::uint8_t kind = 0;
                    if (FindBaseOptKey(id.Text(), kind))
                        Options.push_back({kind, 1});
                    else
                        scanner.AddMsgFmtAt(TMURErrorUnknownBaseOpt, id.Token()->StartPos(), {id.Text()});
                }
                return true;
            }
            std::unique_ptr<TMUVIntegerList> shows;
            if (scanner.ReadIntegerList("show", shows)) {
                // The flags are matched by position with entries already read, so the list key
                // must come first. For result, baseW with flags 1, 0 the weighted base is hidden.
                // Surplus flags are ignored, and entries without a flag keep the 1 they were
                // given.
                if (shows)
                    for (int i = 0; i < shows->Count() && i < static_cast<int>(Options.size()); ++i)
                        Options[static_cast<std::size_t>(i)].Show =
                            static_cast<std::uint8_t>(shows->GetItem(i)->Value() & 0xFF);
                return true;
            }
            std::int32_t n = 0;
            if (scanner.ReadInteger("baseDiff", n)) {
                BaseDiff = static_cast<std::uint8_t>(n & 0xFF);
                return true;
            }
            return false;
        });
}

void TMURParDefBase::WriteBody(std::string& out, int indent) const
{
    TMURPar::WriteBody(out, indent);
    // With nothing shown no keys are written; reading that back gives no entries, which again
    // counts as empty.
    if (IsEmpty())
        return;
    // Hidden entries are written with their 0, so their place in the order survives saving and
    // loading.
    std::string keys, shows;
    for (std::size_t i = 0; i < Options.size(); ++i) {
        keys += (i ? ", " : "") + GetBaseOptKey(Options[i].Kind);
        shows += (i ? ", " : "") + std::to_string(Options[i].Show);
    }
    // The list goes out before the flags because ReadBody can apply flags only to entries it
    // already has.
    WriteDefValue(out, indent, "list", "", keys);
    WriteDefValue(out, indent, "show", "", shows);
    WriteDefValue(out, indent, "baseDiff", "", std::to_string(BaseDiff));
}

// Explains that a base appears only where values are missing, and is empty when that option is
// off. A negative index asks about the parameter as a whole and gets the note. Otherwise the entry
// decides: the result itself and positions past the end get none.
std::string TMURParDefBase::GetItemDescription(int format, int index) const
{
    (void)format;
    if (!GetBaseDiff())
        return {};
    bool applies = index < 0;
    if (!applies) {
        // The item index is mapped to its entry through the shown entries.
        const std::vector<int> shown = ShownEntries();
        applies = index < static_cast<int>(shown.size()) &&
                  Options[static_cast<std::size_t>(shown[static_cast<std::size_t>(index)])].Kind != MURBaseOpt_Result;
    }
    return applies ? Tr("<PLK>Podstawa jest wyświetlana tylko wtedy, gdy znaleziono braki danych<ENU>Base is shown "
                        "only if missing values were found in the data")
                   : std::string();
}

// Gives null when the position is outside the shown entries or when no creator is registered. The
// element gets the kind of the mapped entry but keeps the item position, not the index in Options.
std::unique_ptr<TMURResElemBasic> TMURParDefBase::CreateResElem(TMURItemPos pos, bool listed, bool expansion,
                                                               bool groupHeads)
{
    (void)listed;
    (void)expansion;
    (void)groupHeads;
    const std::vector<int> shown = ShownEntries();
    const auto& create = GetResElemFactory().CreateBase;
    if (pos.X < 0 || pos.X >= static_cast<int>(shown.size()) || !create)
        return nullptr;
    return create(Survey(), Options[static_cast<std::size_t>(shown[static_cast<std::size_t>(pos.X)])].Kind, pos.X,
                  this);
}

// One row with a column for each shown entry; the width is 0 when none is shown.
TMURItemDims TMURParDefBase::GetItemDims(bool listed, bool groupHeads, bool expansion) const
{
    (void)listed;
    (void)groupHeads;
    (void)expansion;
    return {static_cast<std::int32_t>(ShownEntries().size()), 1};
}

std::string TMURParDefBase::GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption, bool expansion,
                                         bool groupHeads) const
{
    (void)listed;
    (void)codes;
    (void)labelOption;
    (void)expansion;
    (void)groupHeads;
    const std::vector<int> shown = ShownEntries();
    if (pos.X < 0 || pos.X >= static_cast<int>(shown.size()))
        return {};
    return GetBaseOptShortCaption(Options[static_cast<std::size_t>(shown[static_cast<std::size_t>(pos.X)])].Kind);
}

std::string TMURParDefBase::GetItemLabelAt(int index) const
{
    const std::vector<int> shown = ShownEntries();
    if (index < 0 || index >= static_cast<int>(shown.size()))
        return {};
    const std::uint8_t kind = Options[static_cast<std::size_t>(shown[static_cast<std::size_t>(index)])].Kind;
    std::string label = GetBaseOptCaption(kind);
    // Where IsBaseCountOpt accepts the kind, the short caption follows in brackets, which for the
    // actual base would read Actual base (n=).
    if (IsBaseCountOpt(kind))
        label += " (" + GetBaseOptShortCaption(kind) + ")";
    return label;
}
