#include "framework/parallel_blocks.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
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
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer cannot see the synchronisation inside the oneTBB library, which is not
    // built with it: a ThreadSanitizer build runs each round's blocks on threads of the
    // standard library instead, with the same blocks, rounds and stops.
    for (std::size_t first = 0; first < blocks; first += threads) {
        if (stop && first > 0)
            stop();
        const std::size_t last = std::min(blocks, first + threads);
        std::vector<std::exception_ptr> errors(last - first);
        const auto run = [&](std::size_t block) {
            try {
                body(block);
            } catch (...) {
                errors[block - first] = std::current_exception();
            }
        };
        {
            std::vector<std::jthread> workers;
            for (std::size_t block = first + 1; block < last; ++block)
                workers.emplace_back(run, block);
            run(first);
        }
        for (const std::exception_ptr& error : errors)
            if (error)
                std::rethrow_exception(error);
    }
#else
    tbb::task_arena& arena = ArenaOf(static_cast<int>(threads));
    for (std::size_t first = 0; first < blocks; first += threads) {
        if (stop && first > 0)
            stop();
        const std::size_t last = std::min(blocks, first + threads);
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<std::size_t>(first, last, 1),
                              [&](const tbb::blocked_range<std::size_t>& range) {
                                  for (std::size_t block = range.begin(); block < range.end();
                                       ++block)
                                      body(block);
                              },
                              tbb::simple_partitioner());
        });
    }
#endif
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
