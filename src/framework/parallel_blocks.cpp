#include "framework/parallel_blocks.h"

#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<int> ThreadsSet{0};

int ThreadsOfEnvironment()
{
    if (const char* text = std::getenv("QOR_THREADS")) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value > 0)
            return static_cast<int>(std::min(value, 1024L));
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

#if !defined(__SANITIZE_THREAD__)
// One arena per thread count, made on first use and kept: making one per pass would cost
// more than a small pass.
tbb::task_arena& ArenaOf(int threads)
{
    static std::mutex lock;
    static std::map<int, std::unique_ptr<tbb::task_arena>> arenas;
    const std::lock_guard<std::mutex> guard(lock);
    auto& arena = arenas[threads];
    if (!arena)
        arena = std::make_unique<tbb::task_arena>(threads);
    return *arena;
}
#endif

} // namespace

int MURThreadCount()
{
    const int set = ThreadsSet.load();
    if (set > 0)
        return set;
    static const int machine = ThreadsOfEnvironment();
    return machine;
}

void MURSetThreadCount(int threads) { ThreadsSet.store(std::max(threads, 0)); }

void MURForBlocks(std::size_t blocks, const std::function<void(std::size_t)>& body,
                  const std::function<void()>& stop)
{
    const auto threads = static_cast<std::size_t>(MURThreadCount());
    if (threads <= 1 || blocks <= 1) {
        for (std::size_t block = 0; block < blocks; ++block) {
            if (stop && block > 0)
                stop();
            body(block);
        }
        return;
    }
    // The blocks are taken one at a time by whichever thread is free, the calling thread
    // among them, so that a thread that joins late or finishes early is not kept waiting for
    // a round to end. The first round's blocks may start at once; the calling thread lets
    // each further round start by a stop check, made after each block of its own or when it
    // finds no block released. No block starts more than one round ahead of the checks, and
    // a pass makes one check per further round however its blocks fall to the threads.
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> released{std::min(blocks, threads)};
    std::atomic<bool> halt{false};
    // Moves on each release and at the end of the pass: the others sleep on it while they
    // wait for the next round.
    std::atomic<std::uint32_t> signal{0};
    const auto wake = [&] {
        signal.fetch_add(1);
        signal.notify_all();
    };
    // The fault that goes on is that of the lowest block (a stop counts as the first block
    // of the round it would let start): every block below a failing one was taken before it
    // and runs to its end, so the choice does not depend on the threads.
    std::mutex errorLock;
    std::exception_ptr error;
    std::size_t errorBlock = blocks;
    const auto fail = [&](std::size_t block, std::exception_ptr e) {
        {
            const std::lock_guard<std::mutex> guard(errorLock);
            if (!error || block < errorBlock) {
                error = std::move(e);
                errorBlock = block;
            }
        }
        halt.store(true);
        wake();
    };
    // The stop check that lets the next round start, on the calling thread.
    const auto release = [&] {
        const std::size_t first = released.load();
        try {
            if (stop)
                stop();
        } catch (...) {
            fail(first, std::current_exception());
            return false;
        }
        released.store(std::min(blocks, first + threads));
        wake();
        return true;
    };
    // The next released block, or blocks when none is left (or the pass ends); the calling
    // thread releases the next round when it meets its end, others wait for it.
    const auto claim = [&](bool caller) {
        for (;;) {
            // Read first: a release or an end after it wakes the wait below at once.
            const std::uint32_t seen = signal.load();
            if (halt.load())
                return blocks;
            std::size_t block = next.load();
            if (block >= blocks)
                return blocks;
            if (block >= released.load()) {
                if (!caller) {
                    signal.wait(seen);
                    continue;
                }
                if (!release())
                    return blocks;
                continue;
            }
            if (next.compare_exchange_weak(block, block + 1))
                return block;
        }
    };
    const auto run = [&](bool caller) {
        for (std::size_t block = claim(caller); block < blocks; block = claim(caller)) {
            try {
                body(block);
            } catch (...) {
                fail(block, std::current_exception());
                return;
            }
            // After a block of its own the calling thread lets the next round start, so
            // that the others need not wait for it.
            if (caller && released.load() < blocks && next.load() + threads >= released.load() &&
                !release())
                return;
        }
    };
    const std::size_t others = std::min(threads, blocks) - 1;
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer cannot see the synchronisation inside the oneTBB library, which is not
    // built with it: a ThreadSanitizer build runs the other threads' loops on threads of the
    // standard library instead, with the same blocks, rounds and stops.
    {
        std::vector<std::jthread> workers;
        for (std::size_t t = 0; t < others; ++t) {
            try {
                workers.emplace_back([&] { run(false); });
            } catch (...) {
                break; // the threads there are take the blocks
            }
        }
        run(true);
    }
#else
    tbb::task_arena& arena = ArenaOf(static_cast<int>(threads));
    arena.execute([&] {
        tbb::task_group group;
        try {
            for (std::size_t t = 0; t < others; ++t)
                group.run([&] { run(false); });
        } catch (...) {
            // The loops already given out end at once rather than wait for rounds that the
            // calling thread would never let start.
            fail(0, std::current_exception());
        }
        // Isolated: while a block of its own waits for work inside it, the calling thread
        // takes no other thread's loop, which would wait for the rounds only it lets start.
        tbb::this_task_arena::isolate([&] { run(true); });
        group.wait();
    });
#endif
    if (error)
        std::rethrow_exception(error);
}

void MURSideBySide(const std::function<void()>& first, const std::function<void()>& second)
{
    std::exception_ptr errors[2];
    const auto guarded = [](const std::function<void()>& work, std::exception_ptr& error) {
        try {
            if (work)
                work();
        } catch (...) {
            error = std::current_exception();
        }
    };
    // A thread of its own (the pair runs once per table, and the passes inside either take
    // their blocks to the pool as usual); without one, the two run one after the other.
    std::jthread beside;
    if (second && MURThreadCount() > 1) {
        try {
            beside = std::jthread([&] { guarded(second, errors[1]); });
        } catch (const std::system_error&) {
        }
    }
    guarded(first, errors[0]);
    if (beside.joinable())
        beside.join();
    else
        guarded(second, errors[1]);
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}
