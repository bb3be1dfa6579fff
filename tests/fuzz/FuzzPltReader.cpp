// libFuzzer entry point: the plot-file reader on arbitrary bytes, with the
// options and size classes taken from the first byte, then the FLAT write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/reader/LimitSets.h"
#include "filter/reader/PltReader.h"

// fontconfig keeps its process-wide configuration until exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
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
    if (reader.Scan(text.data(), text.size() - 1) == PltReader::Finished) {
        GDomain domain;
        domain.SetRootGroup(reader.TakeRoot());
        uint8_t* out = nullptr;
        if (domain.WriteFlat(&out) == 0x4200) std::free(out);
    }
    return 0;
}
