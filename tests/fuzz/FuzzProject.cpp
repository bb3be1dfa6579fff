// libFuzzer entry point: the project file reader and writer on arbitrary bytes.
// Load, save, fill, write the FLAT stream, then load the save again: its save is the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/core/GraphType.h"
#include "filter/project/ProjectLoadStatus.h"
#include "filter/project/ProjectXml.h"

namespace {
std::vector<uint8_t> Save(GDomain& d)
{
    const uint32_t size = ProjectXml(d).SaveProject();
    std::vector<uint8_t> out(size);
    if (size && ProjectXml(d).FillProjectBuffer(out.data(), size) != size)
        std::abort();
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    // an exact-size copy, so any read past the given length is caught
    std::vector<uint8_t> in(data, data + size);
    GDomain d;
    ProjectXml(d).LoadProject(in.empty() ? nullptr : in.data(), uint32_t(in.size()));
    std::vector<uint8_t> first = Save(d);
    uint8_t* flat = nullptr;
    if (d.WriteFlat(&flat) == FLAT_OK)
        std::free(flat);
    if (first.empty())
        return 0;
    GDomain again;
    std::vector<uint8_t> copy(first);
    ProjectXml(again).LoadProject(copy.data(), uint32_t(copy.size()));
    // Numbers read back from text settle after one more reading.
    std::vector<uint8_t> second = Save(again);
    GDomain third;
    copy = second;
    ProjectXml(third).LoadProject(copy.data(), uint32_t(copy.size()));
    if (Save(third) != second)
        std::abort();
    return 0;
}
