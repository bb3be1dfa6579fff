/*
 * Keeps two kinds of ownership apart: the map holds points made with new, the slab holds the rest.
 */
#include "LinePointStore.h"

GPoint* LinePointStore::Adopt(std::unique_ptr<GPoint> p)
{
    GPoint* raw = p.get();
    if (!raw)
        return nullptr;
    auto slot = m_adopted.try_emplace(raw);
    if (slot.second)
        slot.first->second = std::move(p);
    else
        p.release();  // handed over twice: it is ours already
    return raw;
}

void LinePointStore::Free(GPoint* p)
{
    if (!p)
        return;
    // Adopted points must go back through their unique_ptr, never to the slab, which did not
    // allocate them.
    if (!m_adopted.empty()) {
        auto it = m_adopted.find(p);
        if (it != m_adopted.end()) {
            m_adopted.erase(it);
            return;
        }
    }
    m_slots.Free(p);
}

void LinePointStore::Release()
{
    m_adopted.clear();
    m_slots.Release();
}
