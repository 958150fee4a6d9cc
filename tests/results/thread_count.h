#pragma once
// Sets the number of threads of the record passes for a scope.
#include "results/res_blocks.h"

class TThreads {
public:
    explicit TThreads(int threads) { MURSetThreadCount(threads); }
    ~TThreads() { MURSetThreadCount(0); }
    TThreads(const TThreads&) = delete;
    TThreads& operator=(const TThreads&) = delete;
};
