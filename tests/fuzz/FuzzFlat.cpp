// libFuzzer entry point: GDomain::ReadFlat on arbitrary bytes, then a write of what was read.
// Every shape class and the raster and dot-pattern records are registered, so the
// group reader builds them all; the hatch fills, lattices and light-guide plates
// read are then generated, handed out and previewed small. Seeds in flat_corpus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/platform/RecordingDrawContext.h"
#include "filter/raster/BitmapRegistry.h"
#include "filter/shapes/ShapeRegistry.h"

namespace {
void Generate(GGroup* group, int depth)
{
    if (!group || depth > 4) return;
    for (GGraph::Position p = group->FirstMember(); p; p = group->NextMember(p)) {
        GGraph* g = *p;
        if (!g) continue;
        if (g->Type() == GT_GROUP) {
            Generate(static_cast<GGroup*>(g), depth + 1);
            continue;
        }
        if (g->Type() != GT_FILL && g->Type() != GT_LATTICE && g->Type() != GT_LIGHTGUIDE) continue;
        GGroup out;
        for (uint32_t mask : {1u, 0x10u, 0x20u, 0x80u}) g->Explode(&out, nullptr, mask);
        drawfilter::platform::RecordingDrawContext dc(32, 32);
        g->DrawPreview(1, &dc, 0, 0, 32, 32);
        uint32_t flags = 1;
        double tol = 0;
        g->HitTest(GPoint(0, 0), tol, flags, nullptr);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (RegisterShapeClasses(), RegisterRasterClasses(), true);
    (void)registered;
    if (size > (1u << 22)) return 0;
    std::vector<uint8_t> in(data, data + size);
    GDomain d;
    const uint8_t* p = in.empty() ? nullptr : in.data();
    d.ReadFlat(&p, uint32_t(in.size()));
    uint8_t* out = nullptr;
    if (d.WriteFlat(&out) == FLAT_OK) std::free(out);
    Generate(d.GetRootGroup(), 0);
    return 0;
}
