#pragma once
#include <cstddef>
#include <cstdint>
#include <atomic>
#include <cstdlib>
#include <new>

// Raw storage for objects of one type, carved from chunks that grow with use.
// A freed slot is kept for the next allocation; the chunks go back only on
// Release() or with the slab, all at once. Reading a plot file adds two
// allocations per point, and one malloc per slot dominated the import.
// Not copyable: slots belong to the slab that gave them out, or, once two slabs
// share their storage (Share), to both: shared storage goes back when the last
// slab that shares it lets go.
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

    // Whether a pointer lies inside this slab's storage (shared storage included).
    bool Owns(const void* p) const
    {
        for (const Chunk* c = Chunks(); c; c = c->next) {
            const Slot* first = c->Slots();
            if (p >= static_cast<const void*>(first) && p < static_cast<const void*>(first + c->count)) return true;
        }
        return false;
    }

    // Makes this slab's and other's storage one, so that slots of either may be
    // handed to the other and stay valid until both slabs have let go.
    void Share(SSlab& other)
    {
        if (&other == this) return;
        Store* mine = Root(MakeStore());
        Store* theirs = Root(other.MakeStore());
        if (mine == theirs) return;
        // Their chunks join ours; their store stays as a forwarding handle that
        // keeps ours alive for the slabs still pointing at it.
        if (theirs->chunks) {
            Chunk* last = theirs->chunks;
            while (last->next) last = last->next;
            last->next = mine->chunks;
            mine->chunks = theirs->chunks;
            theirs->chunks = nullptr;
        }
        theirs->forward = mine;
        mine->refs.fetch_add(1, std::memory_order_relaxed);
    }

    bool IsEmpty() const { return m_chunks == 0; }

    // Returns every chunk; whatever lived in them must be destroyed already.
    // Shared storage goes back only with the last slab that shares it.
    void Release()
    {
        if (m_chunks & kStoreTag) {
            Unref(AsStore());
        } else {
            FreeChunks(reinterpret_cast<Chunk*>(m_chunks));
        }
        m_chunks = 0;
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
    // Storage that two or more slabs share; refs counts the slabs and the
    // forwarding stores that point at it.
    struct Store {
        std::atomic<uint32_t> refs{1};
        Chunk* chunks = nullptr;
        Store* forward = nullptr;
    };
    static constexpr uintptr_t kStoreTag = 1;  // chunk and store addresses are even

    static constexpr size_t kHeader = (sizeof(Chunk) + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
    // Small first, so that the many short lists stay small; capped so that a
    // long list wastes little of its last chunk.
    static constexpr size_t kFirstCount = 4;
    static constexpr size_t kMaxCount = 512;

    Store* AsStore() const { return reinterpret_cast<Store*>(m_chunks & ~kStoreTag); }
    static Store* Root(Store* s)
    {
        while (s->forward) s = s->forward;
        return s;
    }
    const Chunk* Chunks() const
    {
        if (m_chunks & kStoreTag) return Root(AsStore())->chunks;
        return reinterpret_cast<const Chunk*>(m_chunks);
    }
    Store* MakeStore()
    {
        if (m_chunks & kStoreTag) return AsStore();
        Store* s = new Store();
        s->chunks = reinterpret_cast<Chunk*>(m_chunks);
        m_chunks = reinterpret_cast<uintptr_t>(s) | kStoreTag;
        return s;
    }
    static void FreeChunks(Chunk* c)
    {
        while (c) {
            Chunk* next = c->next;
            std::free(c);
            c = next;
        }
    }
    static void Unref(Store* s)
    {
        while (s && s->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            FreeChunks(s->chunks);
            Store* next = s->forward;
            delete s;
            s = next;
        }
    }

    void Grow()
    {
        AddChunk(m_nextCount);
        if (m_nextCount < kMaxCount) m_nextCount *= 2;
    }

    void AddChunk(size_t count)
    {
        void* mem = std::malloc(kHeader + count * sizeof(Slot));
        if (!mem) throw std::bad_alloc();
        Chunk* c;
        if (m_chunks & kStoreTag) {
            Store* root = Root(AsStore());
            c = new (mem) Chunk{root->chunks, count};
            root->chunks = c;
        } else {
            c = new (mem) Chunk{reinterpret_cast<Chunk*>(m_chunks), count};
            m_chunks = reinterpret_cast<uintptr_t>(c);
        }
        m_cursor = c->Slots();
        m_limit = m_cursor + count;
    }

    uintptr_t m_chunks = 0;  // the chunk list, or the shared Store tagged with kStoreTag
    Slot* m_free = nullptr;
    Slot* m_cursor = nullptr;
    Slot* m_limit = nullptr;
    size_t m_nextCount = kFirstCount;
};
