#pragma once
#include <cstdint>

// One shape of a loaded SHX file: where its bytes lie in the font's buffer.
struct ShapeIndexEntry {
    uint32_t number = 0; // shape number (character code or big-font code)
    uint32_t offset = 0; // offset of the shape's bytes in the buffer
    uint32_t count = 0;  // byte count of the shape
};
