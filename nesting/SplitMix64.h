#pragma once

#include <cstdint>

namespace nesting {

// A small and fast generator of 64-bit numbers (Steele, Lea and Flood's
// SplitMix64), for the separator's millions of random places a second: the
// Mersenne twister's state refills and its two draws per double cost a
// tenth of a move there. Good enough for sampling, not for secrets.
class SplitMix64
{
public:
    using result_type = std::uint64_t;

    explicit SplitMix64(std::uint64_t seed)
        : state(seed)
    {
    }

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type(0); }

    result_type operator()()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state;
};

} // namespace nesting
