// A generator library that lacks ag_release_matrix.
#include <cstdint>
extern "C" __attribute__((visibility("default"))) int32_t ag_generate(void**, const char*, uint64_t, const void*)
{
    return 0;
}
