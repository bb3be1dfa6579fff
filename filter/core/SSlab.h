#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

// Raw storage for objects of one type, carved from chunks that grow with use.
// A freed slot is kept for the next allocation; the chunks go back only on
// Release() or with the slab, all at once. Reading a plot file adds two
// allocations per point, and one malloc per slot dominated the import.
// Not copyable: slots belong to the slab that gave them out.
template <typename T>
class SSlab {
public:
    SSlab() = default;
    SSlab(const SSlab&) = delete;
    SSlab& operator=(const SSlab&) = delete;
    ~SSlab() { Release(); }

    // Uninitialised room for one T.
    void* Allocate()
    {
        if (m_free) {
            Slot* s = m_free;
            m_free = s->next;
            return s;
        }
        if (m_cursor == m_limit) Grow();
        return m_cursor++;
    }

    // Makes room for n more slots in one chunk, for a caller that knows how
    // many are coming; the current chunk's rest is kept on the free list.
    void Reserve(size_t n)
    {
        size_t room = size_t(m_limit - m_cursor);
        if (room >= n) return;
        while (m_cursor != m_limit) Free(m_cursor++);
        AddChunk(n - room);
    }

    // Gives a slot from this slab back; the object in it is already destroyed.
    void Free(void* p)
    {
        if (!p) return;
        Slot* s = static_cast<Slot*>(p);
        s->next = m_free;
        m_free = s;
    }

    // Whether a pointer lies inside one of this slab's chunks.
    bool Owns(const void* p) const
    {
        for (const Chunk* c = m_chunks; c; c = c->next) {
            const Slot* first = c->Slots();
            if (p >= static_cast<const void*>(first) && p < static_cast<const void*>(first + c->count)) return true;
        }
        return false;
    }

    bool IsEmpty() const { return m_chunks == nullptr; }

    // Returns every chunk; whatever lived in them must be destroyed already.
    void Release()
    {
        Chunk* c = m_chunks;
        while (c) {
            Chunk* next = c->next;
            std::free(c);
            c = next;
        }
        m_chunks = nullptr;
        m_free = nullptr;
        m_cursor = m_limit = nullptr;
        m_nextCount = kFirstCount;
    }

private:
    union Slot {
        Slot* next;
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    struct Chunk {
        Chunk* next;
        size_t count;
        Slot* Slots() { return reinterpret_cast<Slot*>(reinterpret_cast<unsigned char*>(this) + kHeader); }
        const Slot* Slots() const
        {
            return reinterpret_cast<const Slot*>(reinterpret_cast<const unsigned char*>(this) + kHeader);
        }
    };
    static constexpr size_t kHeader = (sizeof(Chunk) + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
    // Small first, so that the many short lists stay small; capped so that a
    // long list wastes little of its last chunk.
    static constexpr size_t kFirstCount = 4;
    static constexpr size_t kMaxCount = 512;

    void Grow()
    {
        AddChunk(m_nextCount);
        if (m_nextCount < kMaxCount) m_nextCount *= 2;
    }

    void AddChunk(size_t count)
    {
        void* mem = std::malloc(kHeader + count * sizeof(Slot));
        if (!mem) throw std::bad_alloc();
        Chunk* c = new (mem) Chunk{m_chunks, count};
        m_chunks = c;
        m_cursor = c->Slots();
        m_limit = m_cursor + count;
    }

    Chunk* m_chunks = nullptr;
    Slot* m_free = nullptr;
    Slot* m_cursor = nullptr;
    Slot* m_limit = nullptr;
    size_t m_nextCount = kFirstCount;
};
