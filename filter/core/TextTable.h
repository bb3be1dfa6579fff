/*
 * Declares a table that owns its heap-allocated entries; copying is deleted because two copies
 * would free the same chains.
 */
#pragma once
#include <cstdint>
#include "SString.h"

// Language texts of the host by numeric id: 101 chains, id % 101.
class TextTable {
public:
    static constexpr uint32_t kBuckets = 101;

    TextTable();
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;
    ~TextTable();

    // The reference holds until Clear or destruction; a later Set of the same id assigns to the
    // same string.
    const SString& Set(uint32_t id, const char* text);
    int Has(uint32_t id) const;
    const SString& Get(uint32_t id) const;
    void Clear();
    int IsEmpty() const { return m_count == 0; }
    uint32_t Count() const { return m_count; }

private:
    struct Entry {
        uint32_t id;
        SString text;
        Entry* next;
    };
    Entry* m_buckets[kBuckets];
    uint32_t m_count;
    SString m_empty;
};
