/*
 * Holds a failure count and a blocking time for each address in a map guarded by one mutex.
 * Callers ask mayTry() before checking a password, then report the outcome through failed() or
 * succeeded(), which erases the entry so that counting restarts.
 */
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

// Failed log-ins per client address: after a few, the address waits before
// its next attempt is even checked, twice as long after each further failure.
class LoginBackoff
{
public:
    using Clock = std::chrono::steady_clock;

    // True when the address may try now.
    bool mayTry(const std::string &address, Clock::time_point now = Clock::now())
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto entry = m_failures.find(address);
        return entry == m_failures.end() || entry->second.blockedUntil <= now;
    }

    void failed(const std::string &address, Clock::time_point now = Clock::now())
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Checked before the insertion below, so the map never grows beyond the maximum.
        if (m_failures.size() >= kMaxAddresses)
            forgetOld(now);
        Failures &failures = m_failures[address];
        failures.lastFailure = now;
        if (++failures.count < kFreeAttempts)
            return;
        // The fifth failure blocks for 1 second, the sixth for 2, and from the eleventh on the
        // wait stays at 64.
        const int doublings = std::min(failures.count - kFreeAttempts, 6);
        failures.blockedUntil = now + std::chrono::seconds(1 << doublings);
    }

    void succeeded(const std::string &address)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_failures.erase(address);
    }

private:
    static constexpr int kFreeAttempts = 5;
    static constexpr std::size_t kMaxAddresses = 10000;

    struct Failures
    {
        int count = 0;
        Clock::time_point lastFailure;
        Clock::time_point blockedUntil;
    };

    // Call with m_lock held; it must not lock again, as the mutex is not recursive.
    void forgetOld(Clock::time_point now)
    {
        for (auto entry = m_failures.begin(); entry != m_failures.end();) {
            if (now - entry->second.lastFailure > std::chrono::minutes(10))
                entry = m_failures.erase(entry);
            else
                ++entry;
        }
        if (m_failures.size() >= kMaxAddresses)
            m_failures.clear();
    }

    std::mutex m_lock;
    std::map<std::string, Failures> m_failures;
};
