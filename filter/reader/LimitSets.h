#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

// The size classes that move finished objects to layers. The host sets them
// in any state, also while the worker reads them, so they are copied under a
// lock; a reader refreshes its copy only when the version has changed.
class LimitSets {
public:
    struct Entry {
        double minimum = 0.0; // millimetres
        double maximum = 0.0;
        uint32_t layerId = 0;
    };
    struct Snapshot {
        Entry entries[3];
        int32_t highest = -1;
        uint32_t version = 0xFFFFFFFFu; // a fresh snapshot is always refreshed
    };

    // Index above 2 is ignored; otherwise the entry is set and becomes the highest index.
    LimitSets() { m_sets.version = 0; }

    void Set(uint32_t index, double minimum, double maximum, uint32_t layerId);
    void Reset();
    // Refreshes out when the sets changed since it was taken.
    void Refresh(Snapshot* out) const;

private:
    mutable std::mutex m_mutex;
    Snapshot m_sets;
    std::atomic<uint32_t> m_version{0};
};
