/*
 * Maps record type codes to creator functions and keeps the hooks through which the core asks
 * about polylines. Creators and hooks are process-wide state without locking, so they must be
 * installed before records are read or questions asked.
 */
#include "GraphFactory.h"

#include <cstring>

#include "FlatGraphRecord.h"
#include "GGraph.h"
#include "GGroup.h"

namespace {
// Indexed directly by type code, hence 21 entries for codes up to GT_GPATH = 20.
GraphFromFlatFn g_creators[21] = {};

GGraph* GroupFromFlat(const uint8_t* record, uint32_t size, int depth)
{
    return GGroup::FromFlat(record, size, depth);
}

struct BuiltIns {
    BuiltIns() { g_creators[GT_GROUP] = &GroupFromFlat; }
} g_builtIns;

GraphKindHooks g_hooks = {nullptr, nullptr, nullptr};
PolylineHooks g_lineHooks = {};
} // namespace

void RegisterGraphFromFlat(uint32_t type, GraphFromFlatFn creator)
{
    if (type >= GT_ARRAY && type <= GT_GPATH) g_creators[type] = creator;
}

GraphFromFlatFn GraphCreatorFor(uint32_t type)
{
    return (type >= GT_ARRAY && type <= GT_GPATH) ? g_creators[type] : nullptr;
}

FlatCreate CreateGraphFromFlat(const uint8_t* record, uint32_t size, int depth, GGraph** out)
{
    *out = nullptr;
    // The size check comes first because the head is read from the record right after it.
    if (!record || size < sizeof(FlatGraphRecord) || depth > kMaxFlatDepth) return FlatCreate::Refused;
    FlatRecordHead head;
    std::memcpy(&head, record, sizeof head);
    GraphFromFlatFn fn = GraphCreatorFor(head.type);
    if (!fn) return FlatCreate::Skipped;
    *out = fn(record, size, depth);
    // A null from the creator means a bad record, unlike Skipped, where no creator was found.
    return *out ? FlatCreate::Created : FlatCreate::Refused;
}

void SetGraphKindHooks(const GraphKindHooks& hooks) { g_hooks = hooks; }
const GraphKindHooks& GetGraphKindHooks() { return g_hooks; }
bool IsSolidLine(const GGraph* g) { return g && g_hooks.isSolidLine && g_hooks.isSolidLine(g); }
bool IsPathLine(const GGraph* g) { return g && g_hooks.isPathLine && g_hooks.isPathLine(g); }
bool IsBentOpenPath(const GGraph* g) { return g && g_hooks.isBentOpenPath && g_hooks.isBentOpenPath(g); }

// Replaces the whole set, so a member left null in hooks drops the one installed before.
void SetPolylineHooks(const PolylineHooks& hooks) { g_lineHooks = hooks; }
const PolylineHooks& GetPolylineHooks() { return g_lineHooks; }
