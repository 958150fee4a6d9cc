#pragma once
// The most heap bytes held at once while a piece of code runs, over what was held when it
// began. Counted through the address sanitizer's allocation hooks, so only in the sanitizer
// build; elsewhere HeapPeakAvailable() is false and the measure answers 0.
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_TEST_HEAP_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QOR_TEST_HEAP_HOOKS 1
#endif

#ifdef QOR_TEST_HEAP_HOOKS
#include <atomic>

// The sanitizer runtime's allocator interface (not every compiler ships its header).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* ptr);
}

namespace qor_test_heap {
inline std::atomic<long long> Held{0};
inline std::atomic<long long> Peak{0};
inline std::atomic<bool> Installed{false};

inline void OnMalloc(const volatile void*, std::size_t size)
{
    const long long now = Held.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long peak = Peak.load();
    while (now > peak && !Peak.compare_exchange_weak(peak, now)) {
    }
}
inline void OnFree(const volatile void* ptr)
{
    if (ptr)
        Held.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(ptr)));
}
} // namespace qor_test_heap

inline bool HeapPeakAvailable() { return true; }

template <class F>
long long HeapPeakOver(F&& run)
{
    using namespace qor_test_heap;
    if (!Installed.exchange(true))
        __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
    const long long start = Held.load();
    Peak.store(start);
    run();
    return Peak.load() - start;
}
#else
inline bool HeapPeakAvailable() { return false; }

template <class F>
long long HeapPeakOver(F&& run)
{
    run();
    return 0;
}
#endif
