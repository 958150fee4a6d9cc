#pragma once
// A map from short lists of pointers to values, for the result manager's remembered sums:
// the values stay in one place for the life of the map (callers keep pointers to them), the
// keys are kept side by side in one array, and the look-up is a flat table probed linearly
// with a part of each key's hash beside its entry, so that a look-up touches the table, the
// key and nothing else until it finds the entry.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

template <class V>
class TMURKeyMap {
public:
    using TKey = std::span<const void* const>;

    struct TEntry {
        V Value{};

    private:
        friend class TMURKeyMap;
        std::size_t KeyAt = 0;
        std::uint32_t KeyLen = 0;
        bool Erased = false;
    };

    // The entry of the key; null when there is none.
    TEntry* Find(TKey key)
    {
        if (Table_.empty())
            return nullptr;
        const std::uint64_t h = Hash(key);
        const auto tag = static_cast<std::uint32_t>(h >> 32);
        for (std::size_t i = h & Mask();; i = (i + 1) & Mask()) {
            const TSlot slot = Table_[i];
            if (!slot.Entry)
                return nullptr;
            if (slot.Tag == tag) {
                TEntry& e = Entries_[slot.Entry - 1];
                if (Equal(e, key))
                    return &e;
            }
        }
    }

    // A new entry for a key that the map does not hold, with a value made as V{}.
    TEntry& Add(TKey key)
    {
        if ((Entries_.size() + 1) * 4 > Table_.size() * 3)
            Rehash(Table_.empty() ? 64 : Table_.size() * 2);
        const std::uint64_t h = Hash(key);
        TEntry& e = Entries_.emplace_back();
        e.KeyAt = Keys_.size();
        e.KeyLen = static_cast<std::uint32_t>(key.size());
        Keys_.insert(Keys_.end(), key.begin(), key.end());
        Place(Entries_.size(), h);
        return e;
    }

    // Takes the entry out of the look-up at the next Prune; its value stays where it is until
    // the map is cleared.
    static void Erase(TEntry& entry) { entry.Erased = true; }
    // Builds the look-up anew without the erased entries.
    void Prune()
    {
        if (!Table_.empty())
            Rehash(Table_.size());
    }

    // Drops every entry (the places of the values with them).
    void Clear()
    {
        Table_.clear();
        Entries_.clear();
        Keys_.clear();
    }

private:
    struct TSlot {
        std::uint32_t Tag = 0;
        std::uint32_t Entry = 0; // its position in Entries_ plus one; 0 for an empty slot
    };

    static std::uint64_t Hash(TKey key)
    {
        std::uint64_t h = 0x9e3779b97f4a7c15ull ^ key.size();
        for (const void* p : key)
            h = (h ^ reinterpret_cast<std::uintptr_t>(p)) * 0xff51afd7ed558ccdull;
        // The low bits of a product depend only on the low bits of its factors (zero in
        // aligned pointers): mixed down, every bit of the key reaches the slot index.
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 29;
        return h;
    }
    bool Equal(const TEntry& e, TKey key) const
    {
        if (e.KeyLen != key.size())
            return false;
        const void* const* k = Keys_.data() + e.KeyAt;
        for (std::size_t j = 0; j < key.size(); ++j)
            if (k[j] != key[j])
                return false;
        return true;
    }
    std::size_t Mask() const { return Table_.size() - 1; }
    void Place(std::size_t entry, std::uint64_t h)
    {
        std::size_t i = h & Mask();
        while (Table_[i].Entry)
            i = (i + 1) & Mask();
        Table_[i] = TSlot{static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(entry)};
    }
    void Rehash(std::size_t size)
    {
        Table_.assign(size, TSlot());
        for (std::size_t k = 0; k < Entries_.size(); ++k) {
            const TEntry& e = Entries_[k];
            if (!e.Erased)
                Place(k + 1, Hash(TKey(Keys_.data() + e.KeyAt, e.KeyLen)));
        }
    }

    std::vector<TSlot> Table_; // a power of two long, at most three quarters full
    std::deque<TEntry> Entries_;
    std::vector<const void*> Keys_;
};
