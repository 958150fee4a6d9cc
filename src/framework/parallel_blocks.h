#pragma once
// Work split into fixed blocks of records, run on as many threads as the machine has.
//
// A block is a fixed stretch of 65,536 records in record order; which records form a block
// never depends on the number of threads, so work that keeps each block's results apart
// gives the same bits on one thread and on many. A block writes only what belongs to it;
// everything shared is read.
#include <cstddef>
#include <functional>

// The records of a block.
constexpr std::size_t MURBlockRecords = 65536;

// The blocks of n records.
inline std::size_t MURBlockCount(std::size_t records)
{
    return (records + MURBlockRecords - 1) / MURBlockRecords;
}

// The number of threads the passes use: the one set by MURSetThreadCount, else QOR_THREADS
// when it holds a positive number, else the machine's cores.
int MURThreadCount();
// Sets the number of threads for the process (0: back to QOR_THREADS or the machine).
void MURSetThreadCount(int threads);

// Calls body(block) for every block from 0 to blocks - 1. With one thread the blocks run one
// after another on the calling thread; otherwise each free thread takes the next block, in
// rounds of one block per thread: a round's blocks may start once the one before it has been
// let start, not when it has ended. Between blocks (one thread) or before each further round,
// stop (when given) runs on the calling thread, so that it may ask the user and raise an
// exception, which ends the pass; an exception from a block ends it after the blocks under way
// and goes on to the caller.
void MURForBlocks(std::size_t blocks, const std::function<void(std::size_t)>& body,
                  const std::function<void()>& stop = {});

// Runs first on the calling thread and second beside it on a thread of its own (one after the
// other with one thread). Both have ended when it returns; an exception of either then goes
// on, first's before second's. Neither may write what the other reads or writes.
void MURSideBySide(const std::function<void()>& first, const std::function<void()>& second);
