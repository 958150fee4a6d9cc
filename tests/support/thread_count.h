#pragma once
// Sets the number of threads of the record passes and column reads for a scope.
#include "framework/parallel_blocks.h"

class TThreads {
public:
    explicit TThreads(int threads) { MURSetThreadCount(threads); }
    ~TThreads() { MURSetThreadCount(0); }
    TThreads(const TThreads&) = delete;
    TThreads& operator=(const TThreads&) = delete;
};
