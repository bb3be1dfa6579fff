/*
 * Interns texts into numbered entries and hands out raw node memory from growing chunks. The name,
 * hash and bucket vectors run in parallel by index, and m_slots is a lookup table over them that
 * Rehash builds from the stored hashes. Constructing and destroying nodes is left to the caller,
 * who must do it between TakeNode and GiveBackNode.
 */
#include "SXmlStore.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "SXmlElem.h"

SXmlStore::SXmlStore() : m_chunkUsed(0), m_chunkSize(0), m_freeNodes(nullptr)
{
    // Slots must exist before the first Intern, because Find masks with their number.
    Rehash(64);
    Intern("", 0);
}

SXmlStore::~SXmlStore()
{
    for (void* c : m_chunks) ::operator delete(c);
}

uint64_t SXmlStore::Hash(const char* name, uint32_t length)
{
    uint64_t h = 1469598103934665603ull;
    for (uint32_t i = 0; i < length; ++i) h = (h ^ uint8_t(name[i])) * 1099511628211ull;
    return h;
}

void SXmlStore::Rehash(size_t slots)
{
    // The count has to be a power of two for the mask to work.
    m_slots.assign(slots, 0);
    for (uint32_t i = 0; i < m_names.size(); ++i) {
        size_t at = m_hashes[i] & (slots - 1);
        while (m_slots[at]) at = (at + 1) & (slots - 1);
        m_slots[at] = i + 1;
    }
}

int64_t SXmlStore::Find(const char* name, uint32_t length) const
{
    const uint64_t h = Hash(name, length);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = h & mask; m_slots[at]; at = (at + 1) & mask) {
        const uint32_t i = m_slots[at] - 1;
        if (m_hashes[i] == h && m_names[i]->Length() == length && std::memcmp(m_names[i]->CStr(), name, length) == 0)
            return i;
    }
    return -1;
}

uint32_t SXmlStore::Intern(const char* name, uint32_t length)
{
    const int64_t found = Find(name, length);
    if (found >= 0) return uint32_t(found);
    const uint32_t index = uint32_t(m_names.size());
    // Held by pointer, so a reference from Name() survives growth of the vector.
    auto owned = std::make_unique<SString>();
    SString* s = owned.get();
    s->AppendBytes(name, length);
    m_names.push_back(std::move(owned));
    m_hashes.push_back(Hash(name, length));
    s->UpdateLength();
    m_buckets.push_back(uint8_t(SXmlElem::Bucket(s->CStr())));
    // At most half the slots are taken, so probing ends at an empty one: the 33rd name raises 64
    // slots to 128.
    if (2 * m_names.size() > m_slots.size()) Rehash(m_slots.size() * 2);
    else {
        size_t at = m_hashes.back() & (m_slots.size() - 1);
        while (m_slots[at]) at = (at + 1) & (m_slots.size() - 1);
        m_slots[at] = index + 1;
    }
    return index;
}

void SXmlStore::ForgetNames()
{
    m_names.resize(1);
    m_hashes.resize(1);
    m_buckets.resize(1);
    Rehash(64);
}

void* SXmlStore::TakeNode()
{
    if (m_freeNodes) {
        void* n = m_freeNodes;
        // The link lies in the first bytes of the unused node.
        std::memcpy(&m_freeNodes, n, sizeof(void*));
        return n;
    }
    if (m_chunks.empty() || m_chunkUsed == m_chunkSize) {
        // Chunks grow with the document, so small documents stay small.
        m_chunkSize = m_chunkSize ? (m_chunkSize < 4096 ? m_chunkSize * 2 : 4096) : 8;
        m_chunks.push_back(::operator new(size_t(m_chunkSize) * sizeof(SXmlElem)));
        m_chunkUsed = 0;
    }
    return static_cast<char*>(m_chunks.back()) + size_t(m_chunkUsed++) * sizeof(SXmlElem);
}

void SXmlStore::GiveBackNode(void* node)
{
    std::memcpy(node, &m_freeNodes, sizeof(void*));
    m_freeNodes = node;
}

void SXmlStore::ReleaseNodes()
{
    for (void* c : m_chunks) ::operator delete(c);
    m_chunks.clear();
    m_chunkUsed = m_chunkSize = 0;
    // The list pointed into the chunks just freed.
    m_freeNodes = nullptr;
}
