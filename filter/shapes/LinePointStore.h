#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>

#include "filter/core/GPoint.h"
#include "filter/core/SSlab.h"

// Where a polyline's points live: slots of its own for the points the line
// makes, and the points callers handed over from new, owned from then on.
// Handed-over points keep their address, as callers may still hold them.
class LinePointStore {
public:
    LinePointStore() = default;
    LinePointStore(const LinePointStore&) = delete;
    LinePointStore& operator=(const LinePointStore&) = delete;

    // A copy of p in a slot of the store.
    GPoint* Make(const GPoint& p) { return new (m_slots.Allocate()) GPoint(p); }
    // Takes p over; null stays null.
    GPoint* Adopt(std::unique_ptr<GPoint> p);
    // Gives back a point of this store, whichever way it came.
    void Free(GPoint* p);
    // Room for n more made points.
    void Reserve(uint32_t n) { m_slots.Reserve(n); }
    // Gives back every point at once.
    void Release();

private:
    SSlab<GPoint> m_slots;
    std::unordered_map<const GPoint*, std::unique_ptr<GPoint>> m_adopted;
};
