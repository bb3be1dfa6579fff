#pragma once
#include <cstdint>

// A FLAT record's size field holds 32 bits. A record that would be larger is not written
// (its WriteFlat gives 0); it says so here, so that the stream as a whole is refused
// instead of arriving without it. Sizes are measured on the thread that writes the stream.
namespace flatsize {

constexpr uint64_t kLargestRecord = 0xFFFFFFFFull;

inline bool& ExceededFlag()
{
    thread_local bool exceeded = false;
    return exceeded;
}

// True, and noted, when size does not fit a record.
inline bool Exceeds(uint64_t size)
{
    if (size <= kLargestRecord) return false;
    ExceededFlag() = true;
    return true;
}

// Whether a record was too large since the last call; starts over.
inline bool TakeExceeded()
{
    const bool was = ExceededFlag();
    ExceededFlag() = false;
    return was;
}

} // namespace flatsize
