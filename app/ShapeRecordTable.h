#pragma once

#include <QVector>

#include <cstddef>
#include <cstdint>
#include <functional>

class CSVGElementShape;
class CanvasShapeRecord;

// The scene's records by the shape each was made for, one word a slot: the record
// itself, whose madeFor() is the key. Open addressing, linear probing, at most
// three quarters full; a removal shifts the records after it back (no markers).
// Qt's hash took a node of its own per entry and a bucket, 56 bytes a shape; this
// takes 11 to 21. A lookup reads the records it passes, so a record must stay alive
// while the table holds it: take it out before it is freed.
class ShapeRecordTable
{
public:
    ShapeRecordTable() = default;
    ShapeRecordTable(const ShapeRecordTable &) = delete;
    ShapeRecordTable &operator=(const ShapeRecordTable &) = delete;

    int size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    CanvasShapeRecord *value(const CSVGElementShape *shape) const;
    bool contains(const CSVGElementShape *shape) const { return value(shape) != nullptr; }
    // Enters the item under the shape it was made for; returns the item held for that
    // shape before, which the table no longer holds.
    CanvasShapeRecord *insert(CanvasShapeRecord *item);
    // Enters items made for shapes the table holds no item for, none two for one shape
    // (a pass's new records): each goes to the first free slot from its home without
    // the records on the way being read, which a large drawing keeps out of the caches.
    void insertNew(const QVector<CanvasShapeRecord *> &items);
    // Takes out the item held for the shape and returns it.
    CanvasShapeRecord *take(const CSVGElementShape *shape);
    // Takes out every item the test holds for, in table order.
    QVector<CanvasShapeRecord *> takeIf(const std::function<bool(const CanvasShapeRecord *)> &test);
    // Every item, in table order; the table is left empty with its room freed.
    QVector<CanvasShapeRecord *> takeAll();
    // Room for this many items without growing.
    void reserve(int count);

    class const_iterator
    {
    public:
        const_iterator(CanvasShapeRecord *const *slot, CanvasShapeRecord *const *end) : m_slot(slot), m_end(end)
        {
            skipEmpty();
        }
        CanvasShapeRecord *value() const { return *m_slot; }
        CSVGElementShape *key() const;
        CanvasShapeRecord *operator*() const { return *m_slot; }
        const_iterator &operator++()
        {
            ++m_slot;
            skipEmpty();
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_slot == other.m_slot; }
        bool operator!=(const const_iterator &other) const { return m_slot != other.m_slot; }

    private:
        void skipEmpty()
        {
            while (m_slot != m_end && !*m_slot)
                ++m_slot;
        }
        CanvasShapeRecord *const *m_slot;
        CanvasShapeRecord *const *m_end;
    };
    const_iterator begin() const { return const_iterator(m_slots.data(), m_slots.data() + m_slots.size()); }
    const_iterator end() const { return const_iterator(m_slots.data() + m_slots.size(), m_slots.data() + m_slots.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    std::size_t home(const CSVGElementShape *shape) const;
    // The slot holding the shape's item, or the empty slot where it would go.
    std::size_t find(const CSVGElementShape *shape) const;
    void removeAt(std::size_t slot);
    void rehash(std::size_t room);
    static std::size_t slotsFor(std::size_t count);

    QVector<CanvasShapeRecord *> m_slots;
    int m_count = 0;
    int m_shift = 64;
};
