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
// after a start with a key. A block whose keys are all join keys in ascending order (the
// usual layout) is searched by bisection. Otherwise the block is cut into runs of equal keys;
// the runs of one key are chained in record order and every key has one slot of a flat
// open-addressing table (no allocation per key) with its first run and a cursor. The starts
// of one block only grow, so a cursor only moves forward: all searches of a block take time
// linear in its records. Nothing is looked at before the first search; the buffers are kept
// from block to block.
class TPanelBlockIndex {
public:
    void Reset(const TDynDoubleArr& keys, const TMUBCaseRange& block)
    {
        Keys_ = keys.data();
        Block_ = block;
        Kind_ = TKind::NotLookedAt;
    }

    // The first record at or after start with the key (a join key); -1 when none. start is
    // the block's first record or follows a run of equal keys, and never decreases.
    std::int32_t Find(double key, std::int32_t start)
    {
        if (Kind_ == TKind::NotLookedAt)
            Prepare();
        if (Kind_ == TKind::Ascending) {
            const double* end = Keys_ + Block_.Last + 1;
            const double* at = std::lower_bound(Keys_ + start, end, key);
            return at != end && *at == key ? static_cast<std::int32_t>(at - Keys_) : -1;
        }
        const std::int32_t slot = Lookup(NormalKey(key));
        if (slot < 0)
            return -1;
        std::int32_t& run = Cursor_[static_cast<std::size_t>(slot)];
        while (run >= 0 && RunStart_[static_cast<std::size_t>(run)] < start)
            run = NextRun_[static_cast<std::size_t>(run)];
        return run < 0 ? -1 : RunStart_[static_cast<std::size_t>(run)];
    }

private:
    enum class TKind { NotLookedAt, Ascending, Hashed };

    void Prepare()
    {
        bool ascending = true;
        for (std::int32_t j = Block_.First; j <= Block_.Last && ascending; ++j)
            ascending = IsJoinKey(Keys_[j]) && (j == Block_.First || !(Keys_[j] < Keys_[j - 1]));
        Kind_ = ascending ? TKind::Ascending : TKind::Hashed;
        if (!ascending)
            Build();
    }

    void Build()
    {
        RunStart_.clear();
        for (std::int32_t j = Block_.First; j <= Block_.Last; ++j)
            if (IsJoinKey(Keys_[j]) && (j == Block_.First || Keys_[j - 1] != Keys_[j]))
                RunStart_.push_back(j);
        std::size_t capacity = 16;
        while (capacity < 2 * RunStart_.size())
            capacity *= 2;
        Mask_ = capacity - 1;
        Head_.assign(capacity, -1);
        NextRun_.assign(RunStart_.size(), -1);
        // From the last run to the first, so that every chain comes out in record order.
        for (std::size_t r = RunStart_.size(); r-- > 0;) {
            const double k = RunKey(static_cast<std::int32_t>(r));
            std::size_t slot = Hash(k);
            while (Head_[slot] >= 0 && RunKey(Head_[slot]) != k)
                slot = (slot + 1) & Mask_;
            NextRun_[r] = Head_[slot];
            Head_[slot] = static_cast<std::int32_t>(r);
        }
        Cursor_ = Head_;
    }

    double RunKey(std::int32_t run) const
    {
        return NormalKey(Keys_[RunStart_[static_cast<std::size_t>(run)]]);
    }

    // The slot of the key; -1 when the block lacks it.
    std::int32_t Lookup(double k) const
    {
        for (std::size_t slot = Hash(k); Head_[slot] >= 0; slot = (slot + 1) & Mask_)
            if (RunKey(Head_[slot]) == k)
                return static_cast<std::int32_t>(slot);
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

    const double* Keys_ = nullptr;
    TMUBCaseRange Block_{0, -1};
    TKind Kind_ = TKind::NotLookedAt;
    std::vector<std::int32_t> RunStart_; // the first record of every run of a join key
    std::vector<std::int32_t> NextRun_;  // the next run of the same key; -1 at the last
    std::size_t Mask_ = 0;
    std::vector<std::int32_t> Head_;   // per slot: the key's first run; -1 for a free slot
    std::vector<std::int32_t> Cursor_; // per slot: the first run not yet passed; -1 when done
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
