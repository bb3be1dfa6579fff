#pragma once

#include <cstdint>
#include <cstdlib>

// The engine's seed for a benchmark run, from NEST_SEED (0 or unset: the
// engine's own). One build over several seeds shows what a change does,
// where runs of one seed only repeat one path.
inline std::uint64_t benchSeed()
{
    const char *text = std::getenv("NEST_SEED");
    return text ? std::strtoull(text, nullptr, 10) : 0;
}
