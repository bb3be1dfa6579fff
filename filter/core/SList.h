#pragma once
#include <cstdint>
#include <new>
#include <type_traits>

#include "SSlab.h"

// Doubly linked list. A position is the address of a node's element; the list owns its
// nodes, never what the elements refer to. Positions stay valid until their node goes.
// Nodes come from the list's own slab and go back with RemoveAll(). A node
// detached from another list is linked with LinkAfter(after, node, from): the two
// lists then share their node storage, which stays until both have let go of it.
template <typename T>
class SList {
public:
    struct Node {
        T elem;        // first, so that a position is also the node's address
        Node* prev;
        Node* next;
    };
    using Position = T*;

    SList() : m_count(0), m_head(nullptr), m_tail(nullptr) {}
    SList(const SList& other) : SList() { Assign(other); }
    SList& operator=(const SList& other) { if (this != &other) Assign(other); return *this; }
    ~SList() { RemoveAll(); }

    static Node* NodeAt(Position pos) { return reinterpret_cast<Node*>(pos); }
    static Position PosOf(Node* n) { return n ? &n->elem : nullptr; }

    Position AddHead(const T& elem) { Node* n = NewNode(elem); LinkAfter(nullptr, n); return &n->elem; }
    Position AddTail(const T& elem) { Node* n = NewNode(elem); LinkAfter(m_tail, n); return &n->elem; }

    Position InsertBefore(Position pos, const T& elem)
    {
        if (!pos) return AddHead(elem);
        Node* at = NodeAt(pos);
        Node* n = NewNode(elem);
        LinkAfter(at->prev, n);
        return &n->elem;
    }

    Position InsertAfter(Position pos, const T& elem)
    {
        Node* n = NewNode(elem);
        LinkAfter(pos ? NodeAt(pos) : nullptr, n);
        return &n->elem;
    }

    Position RemoveAt(Position pos)
    {
        if (!pos) return nullptr;
        Node* n = NodeAt(pos);
        Node* next = n->next;
        Detach(n);
        FreeNode(n);
        return PosOf(next);
    }

    // Unlinks a node without freeing it; it stays this list's to relink or free.
    void Detach(Node* n)
    {
        if (!n) return;
        if (n->prev) n->prev->next = n->next; else m_head = n->next;
        if (n->next) n->next->prev = n->prev; else m_tail = n->prev;
        n->prev = n->next = nullptr;
        --m_count;
    }

    // Links an allocated node after another node, or at the head for none.
    void LinkAfter(Node* after, Node* n)
    {
        if (!n) return;
        if (after) {
            n->prev = after;
            n->next = after->next;
            if (after->next) after->next->prev = n;
            after->next = n;
            if (m_tail == after) m_tail = n;
        } else {
            n->prev = nullptr;
            n->next = m_head;
            if (m_head) m_head->prev = n;
            m_head = n;
            if (!m_tail) m_tail = n;
        }
        ++m_count;
    }

    // Links a node detached from the list 'from' (which may be this one).
    void LinkAfter(Node* after, Node* n, SList& from)
    {
        if (!n) return;
        if (&from != this) m_nodes.Share(from.m_nodes);
        LinkAfter(after, n);
    }

    void RemoveAll()
    {
        if (!std::is_trivially_destructible<T>::value) {
            for (Node* n = m_head; n; n = n->next) n->~Node();
        }
        m_nodes.Release();
        m_head = m_tail = nullptr;
        m_count = 0;
    }

    // Empties the list but keeps the nodes' room for the next elements: a list
    // filled and emptied line after line allocates once, not on every line.
    void Clear()
    {
        for (Node* n = m_head; n;) {
            Node* next = n->next;
            FreeNode(n);
            n = next;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
    }

    void Assign(const SList& other)
    {
        if (this == &other) return;
        RemoveAll();
        for (Node* n = other.m_head; n; n = n->next) AddTail(n->elem);
    }

    // Room for n more elements without a new allocation each few of them.
    void Reserve(uint32_t n) { m_nodes.Reserve(n); }

    uint32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_head == nullptr; }
    Position GetHeadPosition() const { return PosOf(m_head); }
    Position GetTailPosition() const { return PosOf(m_tail); }
    Position GetNext(Position pos) const { return pos ? PosOf(NodeAt(pos)->next) : PosOf(m_head); }
    Position GetPrev(Position pos) const { return pos ? PosOf(NodeAt(pos)->prev) : PosOf(m_tail); }
    static bool IsSet(Position pos) { return pos && static_cast<bool>(*pos); }
    static bool IsValidPosition(Position pos) { return pos != nullptr; }
    static T& GetAt(Position pos) { return *pos; }
    // The position of the element at a zero-based index; none past the end.
    Position FindIndex(uint32_t index) const
    {
        if (index >= m_count) return nullptr;
        Node* n = m_head;
        while (index--) n = n->next;
        return PosOf(n);
    }
    void GetHeadNode(Node*& out) const { out = m_head; }
    void GetTailNode(Node*& out) const { out = m_tail; }

    // Moves the variable on to the next node, then unlinks and frees the node it held.
    void RemoveNode(Node*& var)
    {
        if (!var) return;
        Node* n = var;
        var = n->next;
        Detach(n);
        FreeNode(n);
    }

    Node* NewNode(const T& elem)
    {
        void* mem = m_nodes.Allocate();
        try {
            return new (mem) Node{elem, nullptr, nullptr};
        } catch (...) {
            m_nodes.Free(mem);
            throw;
        }
    }
    // Destroys a node of this list that is no longer linked.
    void FreeNode(Node* n)
    {
        n->~Node();
        m_nodes.Free(n);
    }

private:
    uint32_t m_count;
    Node* m_head;
    Node* m_tail;
    SSlab<Node> m_nodes;
};
