// libFuzzer entry point: GDomain::ReadFlat on arbitrary bytes, then a write of what was read.
// Every shape class is registered, so the group reader builds them all; seeds in flat_corpus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/ShapeRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (RegisterShapeClasses(), true);
    (void)registered;
    if (size > (1u << 22)) return 0;
    std::vector<uint8_t> in(data, data + size);
    GDomain d;
    const uint8_t* p = in.empty() ? nullptr : in.data();
    d.ReadFlat(&p, uint32_t(in.size()));
    uint8_t* out = nullptr;
    if (d.WriteFlat(&out) == FLAT_OK) std::free(out);
    return 0;
}
