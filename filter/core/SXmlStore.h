#pragma once
// Internal to the XML classes: what the nodes of one document share.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "SString.h"

class SXmlElem;

// The element and attribute names of a document and its short recurring values, each
// held once, and the memory of its nodes, taken in chunks and reused after removal.
class SXmlStore {
public:
    SXmlStore();
    ~SXmlStore();
    SXmlStore(const SXmlStore&) = delete;
    SXmlStore& operator=(const SXmlStore&) = delete;

    // The index of a name (bytes up to length), added when new. Index 0 is "".
    uint32_t Intern(const char* name, uint32_t length);
    // The index of a name, or -1 when the document has never held it.
    int64_t Find(const char* name, uint32_t length) const;
    const SString& Name(uint32_t index) const { return *m_names[index]; }
    uint32_t Count() const { return uint32_t(m_names.size()); }
    uint32_t Bucket(uint32_t index) const { return m_buckets[index]; }
    // Forgets every name but "" (no node may refer to one).
    void ForgetNames();

    void* TakeNode();
    void GiveBackNode(void* node);
    // Frees the memory of every node (none may be in use).
    void ReleaseNodes();

    // The size of the last attribute block trimmed, taken for new blocks.
    uint32_t m_countHint = 8;
    uint32_t m_textHint = 64;

private:
    static uint64_t Hash(const char* name, uint32_t length);
    void Rehash(size_t slots);

    std::vector<std::unique_ptr<SString>> m_names;
    std::vector<uint8_t> m_buckets;
    std::vector<uint64_t> m_hashes;
    std::vector<uint32_t> m_slots;   // open addressing: name index + 1, 0 when empty
    std::vector<void*> m_chunks;
    uint32_t m_chunkUsed;            // nodes handed out from the last chunk
    uint32_t m_chunkSize;
    void* m_freeNodes;               // a node given back holds the next one
};
