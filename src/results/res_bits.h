#pragma once
// Record bitsets: one bit per record of a record set, 64 records a word, the bits past the
// last record always clear. The result engine keeps the records an element selects, the
// records it lacks data for and the bases of cells in this form.
#include "framework/kernel.h"

#include <algorithm>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class TMURBits {
public:
    TMURBits() = default;
    explicit TMURBits(std::size_t count, bool set = false) { Assign(count, set); }

    void Assign(std::size_t count, bool set)
    {
        Count_ = count;
        Words_.assign((count + 63) / 64, set ? ~std::uint64_t(0) : 0);
        if (set)
            ClearTail();
    }
    std::size_t Count() const { return Count_; }
    std::size_t WordCount() const { return Words_.size(); }
    std::uint64_t* Words() { return Words_.data(); }
    const std::uint64_t* Words() const { return Words_.data(); }

    bool Test(std::size_t i) const { return (Words_[i >> 6] >> (i & 63)) & 1u; }
    void Set(std::size_t i) { Words_[i >> 6] |= std::uint64_t(1) << (i & 63); }
    void Reset(std::size_t i) { Words_[i >> 6] &= ~(std::uint64_t(1) << (i & 63)); }

    bool Any() const
    {
        for (std::uint64_t w : Words_)
            if (w)
                return true;
        return false;
    }
    std::size_t PopCount() const
    {
        std::size_t n = 0;
        for (std::uint64_t w : Words_)
            n += static_cast<std::size_t>(std::popcount(w));
        return n;
    }
    void And(const TMURBits& other)
    {
        for (std::size_t k = 0; k < Words_.size(); ++k)
            Words_[k] &= other.Words_[k];
    }
    void Or(const TMURBits& other)
    {
        for (std::size_t k = 0; k < Words_.size(); ++k)
            Words_[k] |= other.Words_[k];
    }
    void AndNot(const TMURBits& other)
    {
        for (std::size_t k = 0; k < Words_.size(); ++k)
            Words_[k] &= ~other.Words_[k];
    }
    bool Intersects(const TMURBits& other) const
    {
        for (std::size_t k = 0; k < Words_.size(); ++k)
            if (Words_[k] & other.Words_[k])
                return true;
        return false;
    }
    bool operator==(const TMURBits& other) const = default;

    // One bit per non-zero byte.
    static TMURBits FromBytes(const TDynByteArr& bytes)
    {
        TMURBits bits(bytes.size());
        const std::uint8_t* b = bytes.data();
        const std::size_t n = bytes.size();
        for (std::size_t k = 0; k * 64 < n; ++k) {
            std::uint64_t w = 0;
            const std::size_t end = std::min(n - k * 64, std::size_t(64));
            for (std::size_t j = 0; j < end; ++j)
                w |= std::uint64_t(b[k * 64 + j] != 0) << j;
            bits.Words_[k] = w;
        }
        return bits;
    }
    // One byte (0 or 1) per record.
    TDynByteArr ToBytes() const
    {
        TDynByteArr bytes(Count_, 0);
        for (std::size_t i = 0; i < Count_; ++i)
            bytes[i] = static_cast<std::uint8_t>(Test(i));
        return bytes;
    }

private:
    void ClearTail()
    {
        if (Count_ % 64 && !Words_.empty())
            Words_.back() &= (std::uint64_t(1) << (Count_ % 64)) - 1;
    }

    std::vector<std::uint64_t> Words_;
    std::size_t Count_ = 0;
};

// Calls f(record) for every set bit of the word at position k, in record order.
template <class F>
inline void ForEachBit(std::uint64_t word, std::size_t k, F&& f)
{
    while (word) {
        const int j = std::countr_zero(word);
        f(k * 64 + static_cast<std::size_t>(j));
        word &= word - 1;
    }
}
