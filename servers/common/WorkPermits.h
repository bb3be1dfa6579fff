#pragma once

#include <atomic>

// A bound on expensive work done at once (decodes, password hashes): a
// caller that finds no permit free answers "busy" instead of queueing.
class WorkPermits
{
public:
    explicit WorkPermits(int count) : m_free(count) {}

    class Permit
    {
    public:
        explicit Permit(WorkPermits *owner) : m_owner(owner) {}
        Permit(Permit &&other) noexcept : m_owner(other.m_owner) { other.m_owner = nullptr; }
        Permit(const Permit &) = delete;
        Permit &operator=(const Permit &) = delete;
        Permit &operator=(Permit &&) = delete;
        ~Permit()
        {
            if (m_owner)
                ++m_owner->m_free;
        }
        explicit operator bool() const { return m_owner != nullptr; }

    private:
        WorkPermits *m_owner;
    };

    // A held permit, or an empty one when all are taken.
    Permit tryTake()
    {
        int free = m_free.load();
        while (free > 0) {
            if (m_free.compare_exchange_weak(free, free - 1))
                return Permit(this);
        }
        return Permit(nullptr);
    }

private:
    std::atomic<int> m_free;
};
