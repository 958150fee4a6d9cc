#include "datakit/storage/panel_join.h"

#include "datakit/undefined_values.h"
#include "framework/debug_trace.h"
#include "framework/delphi.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

TMUBRespInPanels::TMUBRespInPanels(const TMUBRecsetList* recsets, std::int32_t panelIndex)
    : Recsets_(recsets), PanelIndex_(panelIndex)
{
}

TMUBRespInPanels::~TMUBRespInPanels() = default;

void TMUBRespInPanels::Build(TQORMsgList* messages)
{
    (void)messages;
}

namespace {

// The key column of a record set, one value per record, missing where the record set has
// no such column.
TDynDoubleArr ReadKeys(TMUBRecset& recset, const std::string& column)
{
    const std::int32_t count = std::max(recset.GetRecCount(), 0);
    TDynDoubleArr keys(static_cast<std::size_t>(count), MUZMissingValue);
    recset.ReadColumn(column, keys);
    if (keys.size() != static_cast<std::size_t>(count))
        throw EMUBRecsetError(SMUBRecset_BadColumnSize,
                              {recset.ID, column, IntToStr(static_cast<std::int64_t>(keys.size())),
                               IntToStr(count)});
    return keys;
}

// The records of block q, checked against the record set's record count.
TMUBCaseRange BlockRange(const TMUBRecset& recset, std::int32_t q, std::int32_t recCount)
{
    const TMUBCaseRange r = recset.GetBlockRange(q);
    if (r.First < 0 || r.Last < r.First - 1 || r.Last >= recCount)
        throw EMUBRecsetError(SMUBRecset_BadBlockRange,
                              {recset.ID, IntToStr(q), IntToStr(r.First), IntToStr(r.Last),
                               IntToStr(recCount)});
    return r;
}

bool IsJoinKey(double key)
{
    return key != MUZMissingValue && !std::isnan(key);
}

// Where each key occurs in one panel block, in record order, so that a search for a key
// from a start record finds the first occurrence at or after it without walking the block.
class TPanelBlockIndex {
public:
    TPanelBlockIndex(const TDynDoubleArr& keys, const TMUBCaseRange& block)
    {
        for (std::int32_t j = block.First; j <= block.Last; ++j) {
            const double key = keys[static_cast<std::size_t>(j)];
            if (IsJoinKey(key))
                Positions_[Normal(key)].push_back(j);
        }
    }

    // The first record at or after start with the key; -1 when none.
    std::int32_t Find(double key, std::int32_t start) const
    {
        const auto it = Positions_.find(Normal(key));
        if (it == Positions_.end())
            return -1;
        const auto pos = std::lower_bound(it->second.begin(), it->second.end(), start);
        return pos == it->second.end() ? -1 : *pos;
    }

private:
    // 0.0 and -0.0 are equal keys.
    static double Normal(double key) { return key == 0.0 ? 0.0 : key; }

    std::unordered_map<double, std::vector<std::int32_t>> Positions_;
};

} // namespace

void TMURRespInPanels::Build(TQORMsgList* messages)
{
    Ranges_.clear();
    UnassignedCount_ = 0;
    FirstUnassigned_ = -1;
    if (!Recsets_ || PanelIndex_ < 0 || PanelIndex_ >= Recsets_->Count())
        return;

    TMUBRecset& resp = *Recsets_->GetItem(0);
    TMUBRecset& panel = *Recsets_->GetItem(PanelIndex_);
    const std::int32_t respCount = std::max(resp.GetRecCount(), 0);
    const std::int32_t panelCount = std::max(panel.GetRecCount(), 0);

    // Respondents outside every walked block keep an empty range behind the panel's records.
    Ranges_.assign(static_cast<std::size_t>(respCount), TMUBCaseRange{panelCount, panelCount - 1});

    const TDynDoubleArr respKeys = ReadKeys(resp, panel.Join);
    const TDynDoubleArr panelKeys = ReadKeys(panel, panel.Join);
    std::vector<bool> joined(static_cast<std::size_t>(panelCount), false);

    const std::int32_t blocks = std::min(resp.GetBlockCount(), panel.GetBlockCount());
    for (std::int32_t q = 0; q < blocks; ++q) {
        const TMUBCaseRange rb = BlockRange(resp, q, respCount);
        const TMUBCaseRange pb = BlockRange(panel, q, panelCount);
        const TPanelBlockIndex index(panelKeys, pb);
        const TMUBCaseRange notFound{pb.Last + 1, pb.Last};
        std::int32_t start = pb.First;
        for (std::int32_t i = rb.First; i <= rb.Last; ++i) {
            const double key = respKeys[static_cast<std::size_t>(i)];
            TMUBCaseRange& range = Ranges_[static_cast<std::size_t>(i)];
            if (i > rb.First && key == respKeys[static_cast<std::size_t>(i - 1)]) {
                range = Ranges_[static_cast<std::size_t>(i - 1)];
                continue;
            }
            const std::int32_t j = IsJoinKey(key) ? index.Find(key, start) : -1;
            if (j < 0) {
                range = notFound;
                DebugTrace("Join not found for ID: " + Format("%g", {key}) +
                               ", recset index = " + IntToStr(PanelIndex_),
                           0);
                continue;
            }
            std::int32_t last = j;
            while (last < pb.Last && panelKeys[static_cast<std::size_t>(last + 1)] == key)
                ++last;
            range = {j, last};
            start = last + 1;
            std::fill(joined.begin() + j, joined.begin() + last + 1, true);
        }
    }

    const auto firstLeft = std::find(joined.begin(), joined.end(), false);
    if (firstLeft == joined.end())
        return;
    FirstUnassigned_ = static_cast<std::int32_t>(firstLeft - joined.begin());
    UnassignedCount_ = static_cast<std::int32_t>(std::count(firstLeft, joined.end(), false));
    if (messages)
        messages->AddMsg(TMUBWarning_PanelRecordsNotJoined.CreateFmt(
            TQORTextPos{}, {panel.ID, IntToStr(UnassignedCount_), IntToStr(panelCount),
                            IntToStr(FirstUnassigned_)}));
}
