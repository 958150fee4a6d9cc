#pragma once
// The join of a panel record set to the respondents: for every respondent the contiguous
// range of its panel records. A respondent-level value reaches the panel records of
// respondent i by repeating it over the range of i; a panel-level vector reaches the
// respondents through the same ranges.
//
// The join relies on this layout of the data: respondents and panel have the same number of
// data blocks; within a block the panel records of a respondent are contiguous and the
// respondents' groups of panel records follow the respondents' order; respondents that
// share a key share one range.
#include "datakit/storage/recsets.h"
#include "deflang/messages.h"

#include <cstdint>

// Panel records that the join gives to no respondent: a panel out of respondent order, keys
// that no respondent has, missing keys, or records outside the blocks the respondents have.
QOR_MSG_CLASS(TMUBWarning_PanelRecordsNotJoined, TQORMsg::Class, TQORMsgKind_Warning,
              "<PLK>Zbiór danych \"%s\": %s z %s rekordów nie należy do żadnego respondenta "
              "(pierwszy z nich: rekord %s)."
              "<ENU>Record set \"%s\": %s of %s records belong to no respondent (the first of "
              "them: record %s).");

// The join of one panel (record set panelIndex of the list) to the respondents (record set
// 0). The ranges stay empty until Build.
class TMUBRespInPanels {
public:
    TMUBRespInPanels(const TMUBRecsetList* recsets, std::int32_t panelIndex);
    virtual ~TMUBRespInPanels();
    TMUBRespInPanels(const TMUBRespInPanels&) = delete;
    TMUBRespInPanels& operator=(const TMUBRespInPanels&) = delete;

    // Computes the ranges; problems of the data are reported into messages when given.
    // Nothing in the kit.
    virtual void Build(TQORMsgList* messages = nullptr);

    std::int32_t PanelIndex() const { return PanelIndex_; }
    const TMUBRecsetList* Recsets() const { return Recsets_; }
    TMUBSurveyBase* Survey() const { return Recsets_ ? Recsets_->Survey() : nullptr; }

    // One range per respondent; a respondent without panel records has an empty range.
    const TMUBCaseRangeArr& Ranges() const { return Ranges_; }
    // The panel records of the last Build that belong to no respondent, and the first of
    // them (-1 when all were joined).
    std::int32_t UnassignedCount() const { return UnassignedCount_; }
    std::int32_t FirstUnassigned() const { return FirstUnassigned_; }

protected:
    const TMUBRecsetList* Recsets_;
    std::int32_t PanelIndex_;
    TMUBCaseRangeArr Ranges_;
    std::int32_t UnassignedCount_ = 0;
    std::int32_t FirstUnassigned_ = -1;
};

// The join as the application builds it from the key column named by the panel's Join.
class TMURRespInPanels : public TMUBRespInPanels {
public:
    using TMUBRespInPanels::TMUBRespInPanels;

    // Walks the data blocks of respondents and panel in parallel. For each respondent of a
    // block whose key differs from the previous respondent's, the panel block is searched
    // from where the last successful search stopped: the run of equal keys found there is
    // the respondent's range and the next search starts behind it; a key that is not found
    // (or a missing key) gives an empty range and leaves the search start where it was.
    // A respondent with the same key as the previous one of the block shares its range.
    // Keys are compared as doubles for exact equality; a missing value never matches.
    // Panel records left to no respondent are counted and reported as a warning naming the
    // panel. Block ranges outside the record sets, or a key column of the wrong length,
    // raise EMUBRecsetError.
    void Build(TQORMsgList* messages = nullptr) override;
};
