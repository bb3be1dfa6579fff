// A generator that answers success without a matrix, or with a broken one.
#include <cstdint>
#include <cstdlib>

#include "filter/barcode/aztec/AztecGenApi.h"

extern "C" {
__attribute__((visibility("default"))) int32_t ag_generate(ag_matrix** out, const char* text, uint64_t, const ag_options*)
{
    *out = nullptr;
    if (text[0] == 'B') {
        ag_matrix* m = static_cast<ag_matrix*>(std::calloc(1, sizeof(ag_matrix)));
        m->width = 5;   // no module bytes
        m->height = 5;
        *out = m;
    }
    return 0;
}
__attribute__((visibility("default"))) void ag_release_matrix(ag_matrix* m) { std::free(m); }
}
