#include "LimitSets.h"

void LimitSets::Set(uint32_t index, double minimum, double maximum, uint32_t layerId)
{
    if (index > 2) return;
    std::lock_guard<std::mutex> lock(mutex_);
    sets_.entries[index] = Entry{minimum, maximum, layerId};
    sets_.highest = static_cast<int32_t>(index);
    sets_.version = version_.fetch_add(1, std::memory_order_acq_rel) + 1;
}

void LimitSets::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    sets_ = Snapshot();
    sets_.version = version_.fetch_add(1, std::memory_order_acq_rel) + 1;
}

void LimitSets::Refresh(Snapshot* out) const
{
    if (out->version == version_.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    *out = sets_;
}
