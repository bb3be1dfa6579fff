#pragma once
#include <cstdint>

#include "ContentElement.h"

// The local clock and the random numbers that the content engine reads, behind
// one narrow interface so that a test can fix both.
class ContentEnvironment {
public:
    virtual ~ContentEnvironment() = default;
    virtual ElementTime LocalTime() = 0;
    // 0 to 0x7FFFFFFF.
    virtual uint32_t NextRandom() = 0;
};

// The library's own generator (xorshift64*); a host's use of rand() never moves it.
class ContentRandom {
public:
    explicit ContentRandom(uint64_t seed) { Seed(seed); }
    void Seed(uint64_t seed) { m_state = seed ? seed : 0x9E3779B97F4A7C15ull; }
    uint32_t Next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return uint32_t((m_state * 0x2545F4914F6CDD1Dull) >> 33);
    }

private:
    uint64_t m_state = 1;
};

// The environment the engine uses: the system's local clock and a generator
// seeded once when the library loads, unless a test installed its own.
ContentEnvironment& CurrentContentEnvironment();
// Installs an environment (the caller keeps it alive); null returns to the system's.
void SetContentEnvironment(ContentEnvironment* environment);
