/*
 * Turns a 32-bit seed into a repeatable stream and derives ranged integers, reals and random
 * strings from it. Draws go through Next, which advances State_, so the number and order of calls
 * decide what comes later. The two free helpers use only the generator they are given.
 */
#include "framework/random.h"

#include "framework/kernel.h"

#include <chrono>
#include <vector>

std::uint32_t TQORRandGenDefault::Next()
{
    // Weyl sequence step followed by an avalanche mix of the state (all arithmetic modulo
    // 2^32, so the result does not depend on the platform).
    State_ += 0x6D2B79F5u;
    std::uint32_t z = State_;
    z = (z ^ (z >> 15)) * (z | 1u);
    z ^= z + (z ^ (z >> 7)) * (z | 61u);
    return z ^ (z >> 14);
}

std::int32_t TQORRandGenDefault::RandomInt(std::int32_t n)
{
    // An empty range returns before Next, so State_ does not advance. Otherwise the result is the
    // high half of a 64-bit product: an output of 0x80000000 with n = 10 gives 5.
    if (n <= 0)
        return 0;
    // Scales the 32-bit output into [0, n) without a modulo bias worth speaking of.
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(Next()) * static_cast<std::uint64_t>(n)) >> 32);
}

double TQORRandGenDefault::RandomReal()
{
    // Dividing by 2^32 is exact in a double, so even the largest output, 4294967295, stays below
    // 1.
    return static_cast<double>(Next()) * (1.0 / 4294967296.0);
}

void TQORRandGenDefault::Randomize()
{
    auto ticks = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    auto steady = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::uint64_t mixed = ticks ^ (steady * 0x9E3779B97F4A7C15ull);
    State_ = static_cast<std::uint32_t>(mixed ^ (mixed >> 32));
}

TQORRandGen& GetDefaultRandGen()
{
    static TQORRandGenDefault generator;
    return generator;
}

double RandomBetween(TQORRandGen& gen, double lower, double upper)
{
    return lower + gen.RandomReal() * (upper - lower);
}

std::string MakeRandomString(TQORRandGen& gen, int n, const std::bitset<256>& chars)
{
    std::vector<char> members;
    for (int code = 0; code < 256; ++code)
        if (chars.test(static_cast<size_t>(code)))
            members.push_back(static_cast<char>(code));
    // Tested before the length, so an empty set raises even when n is 0.
    if (members.empty())
        throw EQORException("<PLK>Zbiór znaków do losowania jest pusty.<ENU>The character set to draw from is empty.");
    std::string result;
    if (n <= 0)
        return result;
    result.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        std::int32_t index = gen.RandomInt(static_cast<std::int32_t>(members.size()));
        result.push_back(members[static_cast<size_t>(index)]);
    }
    return result;
}
