#pragma once
#include <cstddef>
#include <cstdint>

// Character table of a barcode's readable text, 66572 bytes as it stands in records.
struct CharTable {
    uint32_t words[3];
    uint32_t flag1[128];
    uint32_t flag2[128];
    char16_t texts[128][256];    // one per character code 0 to 127

    // The words, the flags and each text up to its terminator within its field.
    void CopyFrom(const CharTable& other);
};
static_assert(sizeof(CharTable) == 66572, "character table is 66572 bytes");
static_assert(offsetof(CharTable, texts) == 1036, "texts at 1036");

// Both flag arrays 1, everything else 0.
CharTable* InitCharTable(CharTable* t);
