// libFuzzer entry point: GDomain::ReadFlat on arbitrary bytes, then a write of what was read.
// Every shape class, the raster and dot-pattern records and the barcode are registered,
// so the group reader builds them all; each barcode read runs its content engine (fixed
// clock and seed) on the elements it brought; the hatch fills, lattices and light-guide
// plates read are then generated, handed out and previewed small, and every barcode
// generates its symbol. Seeds in flat_corpus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/barcode/BarcodeRegistry.h"
#include "filter/barcode/content/ContentEnvironment.h"
#include "filter/barcode/GBarcode.h"
#include "filter/raster/BitmapRegistry.h"
#include "filter/shapes/ShapeRegistry.h"
#include "TallyDrawContext.h"

namespace {
class FuzzEnvironment : public ContentEnvironment {
public:
    ElementTime LocalTime() override { return now; }
    uint32_t NextRandom() override { return random.Next(); }
    ElementTime now{2024, 12, 2, 31, 23, 59, 59, 0};
    ContentRandom random{7};
};

// Runs the engine of every barcode in the group, nested groups included; file
// sources are cleared so that a fuzzed path never opens a file of the machine.
void RunContent(GGroup* g, uint32_t steps, int depth)
{
    if (!g || depth > 64) return;
    for (GGraph::Position pos = g->FirstMember(false); pos; pos = g->NextMember(pos, false)) {
        GGraph* m = *pos;
        if (!m) continue;
        if (m->Type() == GT_GROUP) RunContent(static_cast<GGroup*>(m), steps, depth + 1);
        if (m->Type() != GT_BARCODE) continue;
        GBarcode* b = static_cast<GBarcode*>(m);
        for (auto e = b->Elements.GetHeadPosition(); e; e = b->Elements.GetNext(e))
            if ((*e)->type == CT_TEXT_SOURCE) reinterpret_cast<TextSourceElement*>(*e)->path[0] = 0;
        b->ContentEnabled = 1;
        b->UpdateVariableContent(1, steps, int32_t(steps & 1));
        b->UpdateVariableContent(0, steps, 0);
    }
}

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
        if (g->Type() == GT_BARCODE) {
            // Generation, then the cached delivery and the slots on the cache.
            GGroup out;
            g->Explode(&out, nullptr, ExplodeMode::Flatten);
            g->Explode(&out, nullptr, ExplodeMode::Flatten);
            GBox box;
            g->GetBoundRect(box);
            continue;
        }
        if (g->Type() != GT_FILL && g->Type() != GT_LATTICE && g->Type() != GT_LIGHTGUIDE) continue;
        GGroup out;
        for (ExplodeMode mask : {ExplodeMode::Generate, ExplodeMode::Lines, ExplodeMode::Exact, ExplodeMode::Machine}) g->Explode(&out, nullptr, mask);
        TallyDrawContext dc(32, 32);
        g->DrawPreview(1, &dc, 0, 0, 32, 32);
        uint32_t flags = 1;
        double tol = 0;
        g->HitTest(GPoint(0, 0), tol, flags, nullptr);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (RegisterShapeClasses(), RegisterRasterClasses(), RegisterBarcodeClasses(), true);
    static FuzzEnvironment environment;
    SetContentEnvironment(&environment);
    (void)registered;
    if (size > (1u << 22)) return 0;
    std::vector<uint8_t> in(data, data + size);
    GDomain d;
    const uint8_t* p = in.empty() ? nullptr : in.data();
    d.ReadFlat(&p, uint32_t(in.size()));
    uint32_t steps = 1;
    if (size >= 4) std::memcpy(&steps, data + size - 4, 4);
    RunContent(d.GetRootGroup(), steps, 0);
    uint8_t* out = nullptr;
    if (d.WriteFlat(&out) == FLAT_OK) std::free(out);
    Generate(d.GetRootGroup(), 0);
    return 0;
}
