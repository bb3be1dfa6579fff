#pragma once
// The calls of the outside Aztec generator "aztecgen" (a shared library loaded at
// run time) and the records they exchange.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Option record: bytes 0-3 the value 6, byte 4 zero, byte 5 the size option,
// byte 6 the error-correction option (0 automatic for both).
typedef struct ag_options {
    uint32_t kind;
    uint8_t reserved;
    uint8_t size;
    uint8_t level;
    uint8_t pad;
} ag_options;
typedef ag_options AztecOptions;

// W x H bytes, row-major from the top row, 1 dark, 0 light.
typedef struct ag_matrix {
    uint8_t* modules;
    uint64_t width;
    uint64_t height;
} ag_matrix;

// 0 when a matrix was made and stored through out.
typedef int32_t (*ag_generate_fn)(ag_matrix** out, const char* text, uint64_t length, const ag_options* options);
typedef void (*ag_release_matrix_fn)(ag_matrix* matrix);

#ifdef __cplusplus
}
#endif
