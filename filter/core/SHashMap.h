#pragma once
#include <cstdint>
#include <cstdlib>
#include <new>

// Chained hash map from u32 keys to values; key k lives in chain k % 257, new keys at the chain's end.
template <typename V>
class SHashMap {
public:
    static constexpr uint32_t kChains = 257;

    SHashMap() : m_entryCount(0)
    {
        for (uint32_t i = 0; i < kChains; ++i) m_chains[i] = nullptr;
    }
    SHashMap(const SHashMap&) = delete;
    SHashMap& operator=(const SHashMap&) = delete;
    ~SHashMap() { RemoveAll(); }

    V& FindOrInsert(uint32_t key, const V& value)
    {
        Entry** link = &m_chains[key % kChains];
        while (*link) {
            if ((*link)->key == key) { (*link)->value = value; return (*link)->value; }
            link = &(*link)->next;
        }
        void* mem = std::malloc(sizeof(Entry));
        if (!mem) throw std::bad_alloc();
        Entry* e = new (mem) Entry{key, value, nullptr};
        *link = e;
        ++m_entryCount;
        return e->value;
    }

    // The value of a key, made by default construction when the key is new; for
    // values that cannot be copied.
    V& FindOrAdd(uint32_t key)
    {
        Entry** link = &m_chains[key % kChains];
        while (*link) {
            if ((*link)->key == key) return (*link)->value;
            link = &(*link)->next;
        }
        void* mem = std::malloc(sizeof(Entry));
        if (!mem) throw std::bad_alloc();
        Entry* e = new (mem) Entry{key, V(), nullptr};
        *link = e;
        ++m_entryCount;
        return e->value;
    }

    int Contains(uint32_t key) const { return Find(key) ? 1 : 0; }

    // The value of a key, or null; never inserts.
    const V* Peek(uint32_t key) const
    {
        const Entry* e = Find(key);
        return e ? &e->value : nullptr;
    }

    V& Lookup(uint32_t key)
    {
        Entry* e = Find(key);
        return e ? e->value : m_default;
    }

    void RemoveAll()
    {
        for (uint32_t i = 0; i < kChains; ++i) {
            Entry* e = m_chains[i];
            while (e) { Entry* next = e->next; e->~Entry(); std::free(e); e = next; }
            m_chains[i] = nullptr;
        }
        m_entryCount = 0;
    }

    uint32_t GetCount() const { return m_entryCount; }
    uint32_t ChainCount() const { return kChains; }

    // Keys of one chain in order (used to check chain placement).
    template <typename F>
    void ForEachInChain(uint32_t chain, F f) const
    {
        for (Entry* e = m_chains[chain % kChains]; e; e = e->next) f(e->key, e->value);
    }

private:
    struct Entry {
        uint32_t key;
        V value;
        Entry* next;
    };
    Entry* Find(uint32_t key) const
    {
        for (Entry* e = m_chains[key % kChains]; e; e = e->next)
            if (e->key == key) return e;
        return nullptr;
    }

    Entry* m_chains[kChains];
    uint32_t m_entryCount;
    V m_default;
};
