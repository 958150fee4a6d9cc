#pragma once
// The base parameter: which base lines a table shows beside its results (the result, the
// actual and the weighted base, the record set), and whether base values are shown only where
// missing values made the base differ. Its items are the shown options, in the order the
// definition lists them (a kind may repeat).
#include "deflang/messages.h"
#include "parameters/params.h"

#include <cstdint>
#include <string>
#include <vector>

class TMUBRecset;
struct TFormatSettings;

// Argument: the option text.
QOR_MSG_CLASS(TMURErrorUnknownBaseOpt, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Opcja podstawy obliczeń (ID: %s) nie znana lub nie dozwolona.<ENU>Base option "
              "(ID: %s) not recognized or not allowed.");

// The base option kinds.
enum : std::uint8_t {
    MURBaseOpt_Result = 0,
    MURBaseOpt_BaseA = 1,
    MURBaseOpt_BaseW = 2,
    MURBaseOpt_Recset = 3,
};
// The kind's key ("result", "baseA", "baseW", "recset"); empty for another value.
std::string GetBaseOptKey(std::uint8_t kind);
// The kind whose key equals the text ignoring case; false when none does.
bool FindBaseOptKey(const std::string& text, std::uint8_t& kind);
// The translated captions of a kind; empty for another value.
std::string GetBaseOptCaption(std::uint8_t kind);
std::string GetBaseOptShortCaption(std::uint8_t kind);
// The actual and the weighted base.
inline bool IsBaseCountOpt(std::uint8_t kind) { return kind == MURBaseOpt_BaseA || kind == MURBaseOpt_BaseW; }

// The text of a base value: the record set's nick (else its name) for kind 3, the value with
// digit grouping and no decimals otherwise.
std::string FormatBaseValue(const TMUBRecset* recset, std::uint8_t kind, const TFormatSettings& format, double value);
// The same, with general the value as "%g" for the kinds other than 3.
std::string FormatBaseValueEx(const TMUBRecset* recset, std::uint8_t kind, const TFormatSettings& format,
                              bool general, double value);

struct TMURBaseOpt {
    std::uint8_t Kind = MURBaseOpt_Result;
    std::uint8_t Show = 1;
};
using TMURBaseOptArr = std::vector<TMURBaseOpt>;

class TMURParDefBase : public TMURPar {
    QOR_PAR_OBJECT(TMURParDefBase)
public:
    // The four kinds, all shown; base differences as the preference.
    explicit TMURParDefBase(TMUBSurvey* survey);

    static std::string GetFileKey() { return "base"; }
    static bool RestrictsRecords() { return false; }
    std::string GetKindName() const override;
    // No entry is shown.
    bool IsEmpty() const override;
    void ReadBody(TMUVScanner& scanner, TMUBSurvey* survey) override;
    void WriteBody(std::string& out, int indent) const override;
    // The note on base differences, for the whole parameter (negative index) or for a shown
    // item other than the result.
    std::string GetItemDescription(int format, int index) const override;
    bool ShowsFullDescription() const override { return true; }
    std::unique_ptr<TMURResElemBasic> CreateResElem(TMURItemPos pos, bool listed, bool expansion,
                                                    bool groupHeads) override;
    TMURItemDims GetItemDims(bool listed, bool groupHeads, bool expansion) const override;
    bool CanSaveLoad() const override { return false; }
    std::string GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption, bool expansion,
                             bool groupHeads) const override;
    std::string GetItemLabelAt(int index) const override;

    // The preference for 2, else whether the flag is 1.
    bool GetBaseDiff() const;
    // Entry i is shown; the weighted base only under a weighting weight of the owner list.
    bool IsOptionShown(int index) const;

    std::uint8_t BaseDiff = 2;
    TMURBaseOptArr Options;

protected:
    void CopyFrom(const TMURRWObject& source) override;

private:
    // The entry positions of the items.
    std::vector<int> ShownEntries() const;
};
