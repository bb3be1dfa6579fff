#pragma once
#include <cstddef>
#include <cstdint>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "FLAT records are copied as little-endian structures"
#endif

// Stream header: "FLAT", 0, total size (header included), 0.
struct FlatHeader {
    char tag[4];
    uint32_t zero1;
    uint32_t totalSize;
    uint32_t zero2;
};
static_assert(sizeof(FlatHeader) == 16, "FLAT header is 16 bytes");
static_assert(offsetof(FlatHeader, totalSize) == 8, "total size at 8");

// First three words of every record.
struct FlatRecordHead {
    char tag[4];
    uint32_t type;
    uint32_t size;
};
static_assert(sizeof(FlatRecordHead) == 12, "record head is 12 bytes");
