#pragma once
// Random numbers: the generator interface used by the genetic search and the random test
// objects, one seedable default generator, and two helpers built on any generator.
#include <bitset>
#include <cstdint>
#include <string>

class TQORRandGen {
public:
    TQORRandGen() = default;
    virtual ~TQORRandGen() = default;
    TQORRandGen(const TQORRandGen&) = delete;
    TQORRandGen& operator=(const TQORRandGen&) = delete;

    // The generator's current state; setting it back replays the same sequence.
    virtual std::int32_t GetSeed() const = 0;
    virtual void SetSeed(std::int32_t seed) = 0;
    // An integer in [0, n); 0 when n is 0 or negative.
    virtual std::int32_t RandomInt(std::int32_t n) = 0;
    // A real in [0, 1).
    virtual double RandomReal() = 0;
    // Seeds the generator from the clock.
    virtual void Randomize() = 0;
};

// A small deterministic generator with a 32-bit state: the state advances by a fixed odd
// step and each output is a mix of the new state, so a seed gives the same sequence on every
// machine and compiler.
class TQORRandGenDefault : public TQORRandGen {
public:
    explicit TQORRandGenDefault(std::int32_t seed = 0) : State_(static_cast<std::uint32_t>(seed)) {}

    std::int32_t GetSeed() const override { return static_cast<std::int32_t>(State_); }
    void SetSeed(std::int32_t seed) override { State_ = static_cast<std::uint32_t>(seed); }
    std::int32_t RandomInt(std::int32_t n) override;
    double RandomReal() override;
    void Randomize() override;

    // The next raw 32-bit output.
    std::uint32_t Next();

private:
    std::uint32_t State_;
};

// The program's default generator (seed 0 until someone sets or randomizes it).
TQORRandGen& GetDefaultRandGen();

// lower + RandomReal * (upper - lower).
double RandomBetween(TQORRandGen& gen, double lower, double upper);

// n characters, each drawn uniformly from the members of the set (listed in ascending code
// order). Raises EQORException when the set is empty; a length of 0 or less gives "".
std::string MakeRandomString(TQORRandGen& gen, int n, const std::bitset<256>& chars);
