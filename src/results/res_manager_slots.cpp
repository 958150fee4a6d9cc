// The result manager's columns split into slots: the response elements that select by the
// value of one column get their records as sets of slots, and the sums over such sets are
// added up in one pass over the records.
#include "results/res_manager.h"

#include "datakit/responses.h"
#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "datakit/undefined_values.h"
#include "framework/parallel_blocks.h"
#include "parameters/group_expr.h"
#include "parameters/target_group.h"
#include "parameters/user_def.h"
#include "results/gen_elems.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

using TSlotMask = std::bitset<TMURColumnSlots::MaxSlots>;

// Looks the column up in SlotIndex_ and splits it on the first ask. PrepareColumnSlots enters
// every name it is given, with -1 for a column it could not split, so the second lookup finds an
// entry and a failed split is not tried again.
int TMURResManager::ColumnSlots(int recsetIndex, const std::string& name)
{
    const auto key = std::make_pair(recsetIndex, name);
    auto it = SlotIndex_.find(key);
    if (it == SlotIndex_.end()) {
        PrepareColumnSlots(recsetIndex, {name});
        it = SlotIndex_.find(key);
    }
    return it->second;
}

std::shared_ptr<const TMURBits> TMURResManager::SlotUnion(int column, const TSlotMask& mask, bool intern)
{
    const TMURColumnSlots& slots = *Slots_[static_cast<std::size_t>(column)];
    // The reference stays valid while other entries are added, since a map does not move its
    // values; it is null until filled at the end.
    auto& known = SlotUnions_[std::make_pair(column, mask.to_string())];
    if (known)
        return known;
    std::shared_ptr<const TMURBits> bits;
    // One slot: its own bitset is shared as it stands, without a copy, and intern plays no part.
    // An empty mask takes the other branch and gives a bitset with no records, not null.
    if (mask.count() == 1) {
        for (std::size_t s = 0; s < slots.Bits.size(); ++s)
            if (mask.test(s))
                bits = slots.Bits[s];
    } else {
        TMURBits all(slots.Slot.size());
        for (std::size_t s = 0; s < slots.Bits.size(); ++s)
            if (mask.test(s))
                all.Or(*slots.Bits[s]);
        bits = intern ? Intern(std::move(all)) : std::make_shared<const TMURBits>(std::move(all));
    }
    // A bitset already known (the same records) keeps its description: both say the same.
    TMURSlotSet set;
    set.Column = column;
    set.Mask = mask;
    // Sums are later recognised by the address of their bitsets, so the entry also holds the
    // bitset: while it is kept, no other bitset can take that address.
    SlotSets_.emplace(bits.get(), std::make_pair(set, bits));
    known = bits;
    return bits;
}

namespace {

// A response element that selects by the value of one column: its responses and the column.
struct TSlotTarget {
    std::unique_ptr<TMUBResponseList> Responses;
    std::vector<const TMUZResponse*> List;
    std::string Column;
};

// Whether the element is a general response element whose group is one question leaf with
// responses each on the same one column of the record set: a record's flags then follow from
// its value alone.
bool SlotTargetOf(TMUBSurvey* survey, TMURResElem& target, int recsetIndex, TSlotTarget& out)
{
    // Compares exact types, so a class derived further from either one is refused, whatever it may
    // select by.
    if (typeid(target) != typeid(TMURResVarVal) && typeid(target) != typeid(TMURResVarValCode))
        return false;
    auto& elem = static_cast<TMURResVarVal&>(target);
    if (elem.IsGridElem() || recsetIndex < 0 || recsetIndex >= survey->RecsetList().Count())
        return false;
    TMUBRecset* recset = survey->RecsetList()[recsetIndex];
    elem.BuildGroup();
    const TMURGroup* group = elem.Group();
    const TMURGroupNode* root = group ? group->Expr().Root() : nullptr;
    // SlotBits decides from the responses alone, so a negation or a second leaf would be lost
    // there; such groups are refused here.
    if (!root || root->IsNegation() || root->Count() != 1)
        return false;
    const TMURGroupVar* leaf = root->VarAt(0);
    if (!leaf || !leaf->Question || dynamic_cast<const TMURUserDefQuestion*>(leaf->Question))
        return false;
    // Held in out so that the response list lives as long as the pointers collected in List.
    out.Responses = leaf->Values->GetResponses();
    for (int i = 0; i < out.Responses->GetCount(); ++i) {
        const TMUZResponse* r = out.Responses->GetResponse(i);
        if (!r || !r->Columns || r->Columns->Count() != 1)
            return false;
        const TMUBRecsetCol* col = r->Columns->GetItem(0);
        // Two responses on one column pass; one on another column, or on a column of another
        // record set, refuses the element. By then out may be partly filled, so callers read it
        // only after true.
        if (col->Recset() != recset || (i > 0 && col->Name() != out.Column))
            return false;
        out.Column = col->Name();
        out.List.push_back(r);
    }
    return !out.List.empty();
}

} // namespace

std::string TMURResManager::SlotColumnOf(TMURResElem& target, int recsetIndex)
{
    TSlotTarget slotTarget;
    return SlotTargetOf(Survey_, target, recsetIndex, slotTarget) ? slotTarget.Column : std::string();
}

void TMURResManager::PrepareColumnSlots(int recsetIndex, const std::vector<std::string>& names,
                                        const std::function<void()>& beside)
{
    // Names already split, or given twice, drop out here; made, filled below, runs parallel to
    // this list.
    std::vector<std::string> fresh;
    for (const std::string& name : names)
        if (!SlotIndex_.contains({recsetIndex, name}) &&
            std::find(fresh.begin(), fresh.end(), name) == fresh.end())
            fresh.push_back(name);
    if (fresh.empty()) {
        // The caller's side work must run even when there is nothing to split.
        if (beside)
            beside();
        return;
    }
    TMUBRecset* recset = Survey_->RecsetList()[recsetIndex];
    const auto n = static_cast<std::size_t>(std::max(recset->GetRecCount(), 0));
    // Columns not decoded yet are read in table form where every block keeps a value table:
    // their slots then come from the table positions, without their values.
    std::vector<std::string> unread;
    for (const std::string& name : fresh)
        if (!Columns_.contains({recsetIndex, name}))
            unread.push_back(name);
    std::vector<TMUBColumnIndexes> forms;
    MURSideBySide(
        [&] {
            if (!unread.empty())
                forms = recset->ReadColumnsIndexes(unread);
        },
        beside);
    // Half-open record ranges, one per block: First 0 and Last 999 give (0, 1000). An empty block
    // gives an empty range instead of being skipped, so positions here stay equal to block
    // numbers.
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::int32_t b = 0; b < recset->GetBlockCount(); ++b) {
        const TMUBCaseRange range = recset->GetBlockRange(b);
        const auto first = static_cast<std::size_t>(std::max(range.First, 0));
        ranges.emplace_back(first, range.Empty() ? first : static_cast<std::size_t>(range.Last) + 1);
    }
    // Each fresh column's slots, from its table form or else from its values.
    std::vector<std::unique_ptr<TMURColumnSlots>> made(fresh.size());
    std::vector<TMUBColumnIndexes*> tables;
    std::vector<TMURColumnSlots*> fromTables, fromValues;
    std::vector<std::string> valued;
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        made[k] = std::make_unique<TMURColumnSlots>();
        // A column decoded earlier is not in unread, so at is then unread.size() and the column
        // goes to the values; with nothing unread, forms is empty and the bounds test fails for
        // every column.
        const auto at = static_cast<std::size_t>(std::find(unread.begin(), unread.end(), fresh[k]) - unread.begin());
        if (at < forms.size() && forms[at].Valid && forms[at].Index.size() == n) {
            tables.push_back(&forms[at]);
            fromTables.push_back(made[k].get());
        } else {
            valued.push_back(fresh[k]);
            fromValues.push_back(made[k].get());
        }
    }
    // The others from their values, decoded side by side where not decoded yet.
    std::vector<std::string> toRead;
    for (const std::string& name : valued)
        if (!Columns_.contains({recsetIndex, name}))
            toRead.push_back(name);
    // A single name is not read here, as this call acts on two or more; the Column call below then
    // decodes it.
    ReadColumnsTogether(recsetIndex, toRead, toRead.size());
    std::vector<const TDynDoubleArr*> values;
    for (const std::string& name : valued)
        values.push_back(&Column(recsetIndex, name));
    const std::vector<bool> tabledBuilt = BuildColumnsSlotsFromTables(tables, ranges, fromTables, StopCheck());
    const std::vector<bool> valuedBuilt = BuildColumnsSlots(values, fromValues, StopCheck());
    // Both result lists follow the order of fresh, each with its own counter. With A and C from
    // tables and B from values, A takes tabledBuilt[0], B valuedBuilt[0] and C tabledBuilt[1]. The
    // pointer must be compared before made[k] is moved away.
    for (std::size_t k = 0, t = 0, v = 0; k < fresh.size(); ++k) {
        const bool fromTable = t < fromTables.size() && fromTables[t] == made[k].get();
        const bool built = fromTable ? tabledBuilt[t++] : valuedBuilt[v++];
        int index = -1;
        if (built) {
            index = static_cast<int>(Slots_.size());
            Slots_.push_back(std::move(made[k]));
        }
        SlotIndex_.emplace(std::make_pair(recsetIndex, fresh[k]), index);
    }
}

bool TMURResManager::SlotBits(TMURResElem& target, int recsetIndex, TMURElemBits& bits)
{
    TSlotTarget slotTarget;
    if (!SlotTargetOf(Survey_, target, recsetIndex, slotTarget))
        return false;
    const std::vector<const TMUZResponse*>& list = slotTarget.List;
    const std::string& name = slotTarget.Column;
    TMUBRecset* recset = Survey_->RecsetList()[recsetIndex];
    const auto n = static_cast<std::size_t>(std::max(recset->GetRecCount(), 0));
    const int column = ColumnSlots(recsetIndex, name);
    // False leaves the element to be worked out another way; a split whose length differs from the
    // record count is not used either.
    if (column < 0 || Slots_[static_cast<std::size_t>(column)]->Slot.size() != n)
        return false;
    // A record matches when a response matches its value, and has no answer when no
    // response counts its value as one; it is selected when it matches and has an answer.
    const TMURColumnSlots& slots = *Slots_[static_cast<std::size_t>(column)];
    // The responses are asked once per distinct value, not once per record. A value that no
    // response matches but one counts as an answer sets neither bit; a value that matches but
    // counts as no answer is only missing. The two masks therefore never overlap.
    TSlotMask selected, missing;
    for (std::size_t s = 0; s < slots.Values.size(); ++s) {
        const double v = slots.Values[s];
        bool matches = false;
        bool noAnswer = true;
        for (const TMUZResponse* r : list) {
            matches = matches || r->MatchesValue(v);
            noAnswer = noAnswer && !r->HasAnswer(v);
        }
        missing.set(s, noAnswer);
        selected.set(s, !noAnswer && matches);
    }
    bits.Selected = SlotUnion(column, selected, false);
    // Interned because sums are remembered by the addresses of their missing sets: elements with
    // equal missing records then share one address, and so one sum.
    bits.Missing = SlotUnion(column, missing, true);
    return true;
}

const TMURColumnSplit& TMURResManager::SplitColumn(int recsetIndex, const std::string& name)
{
    const auto key = std::make_pair(recsetIndex, name);
    if (auto it = Splits_.find(key); it != Splits_.end())
        return it->second;
    TMURColumnSplit split;
    const int column = ColumnSlots(recsetIndex, name);
    const auto n = static_cast<std::size_t>(
        std::max(Survey_->RecsetList()[recsetIndex]->GetRecCount(), 0));
    if (column >= 0) {
        const TMURColumnSlots& slots = *Slots_[static_cast<std::size_t>(column)];
        TSlotMask undefined;
        for (std::size_t s = 0; s < slots.Values.size(); ++s) {
            const double v = slots.Values[s];
            // A NaN that passes as defined gets neither a code nor a place among the missing, as
            // in the branch below.
            if (!IsDefinedValue(v))
                undefined.set(s);
            else if (!std::isnan(v)) {
                TSlotMask one;
                one.set(s);
                // A mask of one slot makes the code's bitset a known slot set, so sums over it can
                // join the slot pass.
                split.Codes.emplace_back(v, SlotUnion(column, one, false));
            }
        }
        split.Missing = SlotUnion(column, undefined, true);
    } else {
        // More distinct values than slots: one record at a time.
        const TDynDoubleArr& values = Column(recsetIndex, name);
        std::vector<std::pair<double, TMURBits>> codes;
        TMURBits missing(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double v = values[i];
            if (!IsDefinedValue(v)) {
                missing.Set(i);
                continue;
            }
            if (std::isnan(v))
                continue;
            // Codes stand in the order first met: values 3, 1, 3 give code 3 with records 0 and 2,
            // then code 1 with record 1.
            std::size_t c = 0;
            while (c < codes.size() && codes[c].first != v)
                ++c;
            if (c == codes.size())
                codes.emplace_back(v, TMURBits(n));
            codes[c].second.Set(i);
        }
        // These bitsets are not entered in SlotSets_, so a noted sum with one of them as a factor
        // is handed back by SumPendingSlots.
        for (auto& [code, bits] : codes)
            split.Codes.emplace_back(code, std::make_shared<const TMURBits>(std::move(bits)));
        split.Missing = Intern(std::move(missing));
    }
    split.Empty = std::make_shared<const TMURBits>(n);
    return Splits_.emplace(key, std::move(split)).first->second;
}

// Translates each noted sum from bitsets to slot sets and adds up those that translate completely.
// The answer points into Pending_, which must not grow or shrink while it is in use.
std::vector<TMURResManager::TPending*> TMURResManager::SumPendingSlots()
{
    std::vector<TPending*> rest;
    std::vector<TMURSlotSum> sums;
    const std::size_t n = LayerFlags_.Count();
    // Finds a bitset by address, not by content. The length test keeps out columns whose record
    // count differs from the layer's, as all columns are walked with the same n.
    auto setOf = [&](const TMURBits* bits, TMURSlotSet& set) {
        const auto it = SlotSets_.find(bits);
        if (it == SlotSets_.end() ||
            Slots_[static_cast<std::size_t>(it->second.first.Column)]->Slot.size() != n)
            return false;
        set = it->second.first;
        return true;
    };
    std::vector<TPending*> added;
    sums.reserve(Pending_.size());
    added.reserve(Pending_.size());
    for (TPending& p : Pending_) {
        TMURSlotSum sum;
        sum.Factors.reserve(p.Factors.size());
        sum.Missing.reserve(p.MissingSets.size());
        bool slotted = true;
        for (const TMURBits* f : p.Factors) {
            // A layer of all records narrows nothing; it is left out, since as a factor that is no
            // slot set it would keep the sum from the slot pass.
            if (LayerAll_ && f == &LayerFlags_)
                continue;
            TMURSlotSet set;
            // After the first failure the sets pushed are blank, which does no harm because the
            // whole sum is dropped below.
            slotted = slotted && setOf(f, set);
            sum.Factors.push_back(set);
        }
        for (const TMURBits* m : p.MissingSets) {
            TMURSlotSet set;
            slotted = slotted && setOf(m, set);
            sum.Missing.push_back(set);
        }
        if (!slotted) {
            rest.push_back(&p);
            continue;
        }
        sum.Out = p.Out;
        sums.push_back(std::move(sum));
        added.push_back(&p);
    }
    if (!sums.empty()) {
        // Lists every split column, used or not, because a slot set names its column by its
        // position in Slots_.
        std::vector<const std::uint8_t*> columns;
        for (const auto& slots : Slots_)
            columns.push_back(slots->Slot.data());
        const std::vector<bool> done = AddSlotSums(columns, n, Weights_->data(), sums, StopCheck());
        // added runs parallel to sums, so done[k] tells about added[k]. Sums not done here join
        // the rest, after those that were no slot sets.
        for (std::size_t k = 0; k < done.size(); ++k)
            if (!done[k])
                rest.push_back(added[k]);
    }
    return rest;
}
