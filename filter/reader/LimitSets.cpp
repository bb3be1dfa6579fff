/*
 * Keeps three size limits under a lock and numbers each change, so that readers copy the sets only
 * when their version is out of date.
 */
#include "LimitSets.h"

void LimitSets::Set(uint32_t index, double minimum, double maximum, uint32_t layerId)
{
    if (index > 2) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sets.entries[index] = Entry{minimum, maximum, layerId};
    m_sets.highest = static_cast<int32_t>(index);
    m_sets.version = m_version.fetch_add(1, std::memory_order_acq_rel) + 1;
}

void LimitSets::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sets = Snapshot();
    m_sets.version = m_version.fetch_add(1, std::memory_order_acq_rel) + 1;
}

void LimitSets::Refresh(Snapshot* out) const
{
    // Compared without the lock, so an unchanged set costs one atomic load.
    if (out->version == m_version.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    *out = m_sets;
}
