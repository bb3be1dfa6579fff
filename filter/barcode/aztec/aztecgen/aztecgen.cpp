// Aztec generator over libzint: the text's bytes as given, the option record's
// level (1-4) and size (1-36) bytes, 0 for automatic.
#include <zint.h>

#include <cstdlib>
#include <cstring>

#include "filter/barcode/aztec/AztecGenApi.h"

extern "C" {

// Encodes 1 to 4096 bytes and returns 0 with a new matrix, 1 for bad arguments, 2 when no symbol
// can be created and 3 when encoding fails. The caller owns the matrix until ag_release_matrix.
__attribute__((visibility("default"))) int32_t ag_generate(ag_matrix** out, const char* text, uint64_t length,
                                                            const ag_options* options)
{
    if (!out || !text || !options || length == 0 || length > 4096) return 1;
    *out = nullptr;
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol) return 2;
    symbol->symbology = BARCODE_AZTEC;
    symbol->input_mode = DATA_MODE;
    symbol->option_1 = options->level <= 4 ? options->level : 0;
    symbol->option_2 = options->size <= 36 ? options->size : 0;
    // libzint takes -1 as automatic here, so level 0 and levels above 4 both end up as -1.
    if (symbol->option_1 == 0) symbol->option_1 = -1;
    const int status = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(text), static_cast<int>(length));
    // Statuses below ZINT_ERROR are warnings, and their symbol is still used.
    if (status >= ZINT_ERROR || symbol->rows <= 0 || symbol->width <= 0) {
        ZBarcode_Delete(symbol);
        return 3;
    }
    ag_matrix* m = static_cast<ag_matrix*>(std::calloc(1, sizeof(ag_matrix)));
    const size_t w = static_cast<size_t>(symbol->width), h = static_cast<size_t>(symbol->rows);
    m->modules = static_cast<uint8_t*>(std::calloc(w * h, 1));
    m->width = w;
    m->height = h;
    // Unpacks eight modules per byte, lowest bit first: column 10 is bit 2 of byte 1. The copy
    // outlives the symbol deleted below.
    for (size_t r = 0; r < h; ++r)
        for (size_t c = 0; c < w; ++c) m->modules[r * w + c] = (symbol->encoded_data[r][c >> 3] >> (c & 7)) & 1;
    ZBarcode_Delete(symbol);
    *out = m;
    return 0;
}

__attribute__((visibility("default"))) void ag_release_matrix(ag_matrix* matrix)
{
    if (!matrix) return;
    std::free(matrix->modules);
    std::free(matrix);
}
}
