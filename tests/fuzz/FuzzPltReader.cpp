// libFuzzer entry point: the plot-file reader on arbitrary bytes, with the
// options and size classes taken from the first byte, then the FLAT write.
// Without size classes the import on several threads, split at every place
// it can be, must give the same FLAT bytes and layers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/reader/LimitSets.h"
#include "filter/reader/PltParallelReader.h"
#include "filter/reader/PltReader.h"

static std::vector<uint8_t> Flat(GGroup* root)
{
    GDomain domain;
    domain.SetRootGroup(root);
    uint8_t* out = nullptr;
    std::vector<uint8_t> bytes;
    if (domain.WriteFlat(&out) == 0x4200) {
        uint32_t size = 0;
        std::memcpy(&size, out + 8, 4);
        bytes.assign(out, out + size);
        std::free(out);
    }
    return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (4u << 20)) return 0;
    const uint8_t mode = data[0];
    std::vector<char> text(data + 1, data + size);
    text.push_back(';');

    PltReader::Options options;
    options.precision = (mode & 1) ? 1016.0 : 1.0;
    options.unit = (mode >> 1) & 1;
    options.moveToOrigin = (mode >> 2) & 1;
    LimitSets limits;
    if (mode & 8) {
        limits.Set(0, 0.0, 5.0, 3);
        limits.Set(1, 5.0, 1e9, 300); // an id no group can hold
    }
    PltReader reader(options, &limits, nullptr, {});
    if (reader.Scan(text.data(), text.size() - 1) != PltReader::Finished) return 0;
    std::vector<uint8_t> flat = Flat(reader.TakeRoot());
    if (mode & 8) return 0;

    PltParallelReader::Tuning tuning;
    tuning.minParallelBytes = 0;
    tuning.partBytes = 1 + (mode >> 4) * 5;
    tuning.threads = 2;
    PltParallelReader parallel(options, &limits, nullptr, {}, tuning);
    if (parallel.Scan(text.data(), text.size() - 1) != PltReader::Finished) __builtin_trap();
    const std::vector<PltReader::LayerRequest>& a = reader.Layers();
    const std::vector<PltReader::LayerRequest>& b = parallel.Layers();
    if (a.size() != b.size()) __builtin_trap();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].fromPen != b[i].fromPen) __builtin_trap();
    if (Flat(parallel.TakeRoot()) != flat) __builtin_trap();
    return 0;
}
