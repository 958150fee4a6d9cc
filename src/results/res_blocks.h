#pragma once
// Passes over the records in fixed blocks, on as many threads as the machine has.
//
// A pass that adds weights over the records splits them into blocks of 65,536 in record order;
// each block forms its sums in record order and the caller adds the blocks' sums in block
// order. The blocks never depend on the number of threads, so a result is the same bits for
// one thread and for many. A block writes only what belongs to it (its own sums, its own words
// of a bitset); everything shared is read.
#include "framework/parallel_blocks.h"
#include "results/res_bits.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

// The words of a bitset that the records of a block take.
constexpr std::size_t MURBlockWords = MURBlockRecords / 64;

// The sums of the blocks of n records, each formed by sum(block, part) into its own part
// (starting as T{}), added into total in block order by add(total, part).
template <class T, class FSum, class FAdd>
void MURSumBlocks(std::size_t records, T& total, FSum&& sum, FAdd&& add,
                  const std::function<void()>& stop = {})
{
    const std::size_t blocks = MURBlockCount(records);
    if (blocks <= 1) {
        T part{};
        if (blocks == 1)
            sum(std::size_t(0), part);
        add(total, part);
        return;
    }
    std::vector<T> parts(blocks);
    MURForBlocks(blocks, [&](std::size_t block) { sum(block, parts[block]); }, stop);
    for (const T& part : parts)
        add(total, part);
}

// The sums most media passes form per block: a count and weight, a value, another value, and
// the count and weight of the records a pass removes.
struct TMURBlockSums {
    double N = 0, W = 0, Value = 0, Other = 0, RemovedN = 0, RemovedW = 0;
};
inline void AddBlockSums(TMURBlockSums& total, const TMURBlockSums& part)
{
    total.N += part.N;
    total.W += part.W;
    total.Value += part.Value;
    total.Other += part.Other;
    total.RemovedN += part.RemovedN;
    total.RemovedW += part.RemovedW;
}

// The sums over the records set in bits, block by block: record(part, r) for each such record
// of a block in record order into the block's part; the parts added into total in block order
// by add(total, part).
template <class T, class FRecord, class FAdd>
void MURSumRecords(const TMURBits& bits, T& total, FRecord&& record, FAdd&& add,
                   const std::function<void()>& stop = {})
{
    MURSumBlocks(
        bits.Count(), total,
        [&](std::size_t block, T& part) {
            const std::size_t k0 = block * MURBlockWords;
            const std::size_t k1 = std::min(bits.WordCount(), k0 + MURBlockWords);
            for (std::size_t k = k0; k < k1; ++k)
                ForEachBit(bits.Words()[k], k, [&](std::size_t r) { record(part, r); });
        },
        std::forward<FAdd>(add), stop);
}

// The same over the records 0..n-1 (the record's own test decides whether it counts).
template <class T, class FRecord, class FAdd>
void MURSumRange(std::size_t n, T& total, FRecord&& record, FAdd&& add,
                 const std::function<void()>& stop = {})
{
    MURSumBlocks(
        n, total,
        [&](std::size_t block, T& part) {
            const std::size_t end = std::min(n, (block + 1) * MURBlockRecords);
            for (std::size_t r = block * MURBlockRecords; r < end; ++r)
                record(part, r);
        },
        std::forward<FAdd>(add), stop);
}
