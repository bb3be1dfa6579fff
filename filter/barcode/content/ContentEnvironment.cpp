#include "ContentEnvironment.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <random>

namespace {
class SystemContentEnvironment : public ContentEnvironment {
public:
    SystemContentEnvironment() : m_random(Seed()) {}

    ElementTime LocalTime() override
    {
        const auto now = std::chrono::system_clock::now();
        const std::time_t t = std::chrono::system_clock::to_time_t(now);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm tm{};
        localtime_r(&t, &tm);
        return ElementTime{uint16_t(tm.tm_year + 1900), uint16_t(tm.tm_mon + 1), uint16_t(tm.tm_wday),
                           uint16_t(tm.tm_mday), uint16_t(tm.tm_hour), uint16_t(tm.tm_min),
                           uint16_t(tm.tm_sec), uint16_t(ms)};
    }

    uint32_t NextRandom() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_random.Next();
    }

private:
    static uint64_t Seed()
    {
        std::random_device rd;
        const uint64_t t = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        return (uint64_t(rd()) << 32) ^ rd() ^ t;
    }

    std::mutex m_mutex;
    ContentRandom m_random;
};

SystemContentEnvironment& SystemEnvironment()
{
    static SystemContentEnvironment env;
    return env;
}

std::atomic<ContentEnvironment*> g_installed{nullptr};
} // namespace

ContentEnvironment& CurrentContentEnvironment()
{
    ContentEnvironment* e = g_installed.load();
    return e ? *e : SystemEnvironment();
}

void SetContentEnvironment(ContentEnvironment* environment) { g_installed.store(environment); }
