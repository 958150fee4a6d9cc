#include "datakit/storage/panel_join.h"

#include "datakit/undefined_values.h"
#include "framework/debug_trace.h"
#include "framework/delphi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
// no such column; shared with the record set when it keeps the column.
std::shared_ptr<const TDynDoubleArr> ReadKeys(TMUBRecset& recset, const std::string& column)
{
    const std::int32_t count = std::max(recset.GetRecCount(), 0);
    std::shared_ptr<const TDynDoubleArr> keys = recset.ReadColumnShared(column);
    if (keys->size() != static_cast<std::size_t>(count))
        throw EMUBRecsetError(SMUBRecset_BadColumnSize,
                              {recset.ID, column, IntToStr(static_cast<std::int64_t>(keys->size())),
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

// 0.0 and -0.0 are equal keys: both hash as 0.0.
double NormalKey(double key)
{
    return key == 0.0 ? 0.0 : key;
}

// Where each key occurs in one panel block, for a search that finds the first record at or
// after a start with a key. The block is cut into runs of equal keys; the runs of one key
// are chained in record order and the first run of every key sits in a flat open-addressing
// table (no allocation per key). The starts of one block only grow, so every key keeps a
// cursor into its chain that only moves forward: all searches of a block take time linear
// in its records. The buffers are kept from block to block.
class TPanelBlockIndex {
public:
    // Indexes the block of keys (built on the first search that needs it).
    void Reset(const TDynDoubleArr& keys, const TMUBCaseRange& block)
    {
        Keys_ = &keys;
        Block_ = block;
        Built_ = false;
    }

    // The first record at or after start with the key (a join key); -1 when none. start is
    // the block's first record or follows a run of equal keys, and never decreases.
    std::int32_t Find(double key, std::int32_t start)
    {
        if (!Built_)
            Build();
        const double k = NormalKey(key);
        std::int32_t slot = Lookup(k);
        if (slot < 0)
            return -1;
        std::int32_t& run = Cursor_[static_cast<std::size_t>(slot)];
        while (run >= 0 && RunStart_[static_cast<std::size_t>(run)] < start)
            run = NextRun_[static_cast<std::size_t>(run)];
        return run < 0 ? -1 : RunStart_[static_cast<std::size_t>(run)];
    }

private:
    void Build()
    {
        Built_ = true;
        const TDynDoubleArr& keys = *Keys_;
        RunStart_.clear();
        for (std::int32_t j = Block_.First; j <= Block_.Last; ++j) {
            const double key = keys[static_cast<std::size_t>(j)];
            if (IsJoinKey(key) && (j == Block_.First || keys[static_cast<std::size_t>(j - 1)] != key))
                RunStart_.push_back(j);
        }
        std::size_t capacity = 16;
        while (capacity < 2 * RunStart_.size())
            capacity *= 2;
        Mask_ = capacity - 1;
        SlotKey_.assign(capacity, 0.0);
        Cursor_.assign(capacity, -1);
        LastRun_.assign(capacity, -1);
        NextRun_.assign(RunStart_.size(), -1);
        for (std::size_t r = 0; r < RunStart_.size(); ++r) {
            const double k = NormalKey(keys[static_cast<std::size_t>(RunStart_[r])]);
            std::size_t slot = Hash(k);
            while (LastRun_[slot] >= 0 && SlotKey_[slot] != k)
                slot = (slot + 1) & Mask_;
            const auto run = static_cast<std::int32_t>(r);
            if (LastRun_[slot] < 0) {
                SlotKey_[slot] = k;
                Cursor_[slot] = run;
            } else {
                NextRun_[static_cast<std::size_t>(LastRun_[slot])] = run;
            }
            LastRun_[slot] = run;
        }
    }

    // The slot of the key; -1 when the block lacks it.
    std::int32_t Lookup(double k) const
    {
        std::size_t slot = Hash(k);
        while (LastRun_[slot] >= 0) {
            if (SlotKey_[slot] == k)
                return static_cast<std::int32_t>(slot);
            slot = (slot + 1) & Mask_;
        }
        return -1;
    }

    std::size_t Hash(double k) const
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &k, sizeof bits);
        bits ^= bits >> 29;
        bits *= 0xbf58476d1ce4e5b9ULL;
        bits ^= bits >> 32;
        return static_cast<std::size_t>(bits) & Mask_;
    }

    const TDynDoubleArr* Keys_ = nullptr;
    TMUBCaseRange Block_{0, -1};
    bool Built_ = false;
    std::vector<std::int32_t> RunStart_; // the first record of every run of a join key
    std::vector<std::int32_t> NextRun_;  // the next run of the same key; -1 at the last
    std::size_t Mask_ = 0;
    std::vector<double> SlotKey_;
    std::vector<std::int32_t> Cursor_;  // per slot: the first run not yet passed; -1 when done
    std::vector<std::int32_t> LastRun_; // per slot: the last run chained; -1 for a free slot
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

    const std::shared_ptr<const TDynDoubleArr> respColumn = ReadKeys(resp, panel.Join);
    const std::shared_ptr<const TDynDoubleArr> panelColumn = ReadKeys(panel, panel.Join);
    const TDynDoubleArr& respKeys = *respColumn;
    const TDynDoubleArr& panelKeys = *panelColumn;
    std::vector<bool> joined(static_cast<std::size_t>(panelCount), false);

    const std::int32_t blocks = std::min(resp.GetBlockCount(), panel.GetBlockCount());
    TPanelBlockIndex index;
    for (std::int32_t q = 0; q < blocks; ++q) {
        const TMUBCaseRange rb = BlockRange(resp, q, respCount);
        const TMUBCaseRange pb = BlockRange(panel, q, panelCount);
        index.Reset(panelKeys, pb);
        const TMUBCaseRange notFound{pb.Last + 1, pb.Last};
        std::int32_t start = pb.First;
        for (std::int32_t i = rb.First; i <= rb.Last; ++i) {
            const double key = respKeys[static_cast<std::size_t>(i)];
            TMUBCaseRange& range = Ranges_[static_cast<std::size_t>(i)];
            if (i > rb.First && key == respKeys[static_cast<std::size_t>(i - 1)]) {
                range = Ranges_[static_cast<std::size_t>(i - 1)];
                continue;
            }
            std::int32_t j = -1;
            if (IsJoinKey(key)) {
                // Panels in respondent order (the usual layout) have the key right at the
                // start: a merge. Otherwise the block's index finds it.
                j = start <= pb.Last && panelKeys[static_cast<std::size_t>(start)] == key
                        ? start
                        : index.Find(key, start);
            }
            if (j < 0) {
                range = notFound;
                if (DebugTraceOn())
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
