/*
 * Keeps strings in a chained hash table: the remainder of an id picks a bucket, and Set, Has and
 * Get walk that bucket's list until the id matches.
 */
#include "TextTable.h"

TextTable::TextTable() : m_count(0)
{
    for (uint32_t i = 0; i < kBuckets; ++i) m_buckets[i] = nullptr;
}

TextTable::~TextTable() { Clear(); }

const SString& TextTable::Set(uint32_t id, const char* text)
{
    // link addresses the pointer to patch, so filling an empty bucket and appending to a chain are
    // the same store; ids 5 and 106 share bucket 5.
    Entry** link = &m_buckets[id % kBuckets];
    while (*link) {
        if ((*link)->id == id) { (*link)->text.AssignCStr(text); return (*link)->text; }
        link = &(*link)->next;
    }
    *link = new Entry{id, SString(text), nullptr};
    ++m_count;
    return (*link)->text;
}

int TextTable::Has(uint32_t id) const
{
    for (Entry* e = m_buckets[id % kBuckets]; e; e = e->next)
        if (e->id == id) return 1;
    return 0;
}

const SString& TextTable::Get(uint32_t id) const
{
    for (Entry* e = m_buckets[id % kBuckets]; e; e = e->next)
        if (e->id == id) return e->text;
    return m_empty;
}

void TextTable::Clear()
{
    for (uint32_t i = 0; i < kBuckets; ++i) {
        Entry* e = m_buckets[i];
        while (e) { Entry* next = e->next; delete e; e = next; }
        m_buckets[i] = nullptr;
    }
    m_count = 0;
}
