/*
 * Finds records by shape in a flat array whose size is a power of two. A search starts at the slot
 * home() picks and walks on, wrapping at the end, until it meets the shape's record or an empty
 * slot. Everything else keeps that walk sound: growth enters the records afresh, a removal closes
 * the gap it makes, and room is made before a slot is chosen. Keys are read from the records
 * themselves.
 */
#include "ShapeRecordTable.h"

#include "CanvasShapeRecord.h"

namespace {
const CSVGElementShape *keyOf(const CanvasShapeRecord *item)
{
    return item->madeFor();
}
} // namespace

CSVGElementShape *ShapeRecordTable::const_iterator::key() const
{
    return const_cast<CSVGElementShape *>(keyOf(*m_slot));
}

std::size_t ShapeRecordTable::home(const CSVGElementShape *shape) const
{
    // Fibonacci hashing: the high bits of the product spread addresses that differ
    // only in their low bits (blocks of one pool) over the whole table.
    return std::size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(shape)) * 0x9E3779B97F4A7C15ULL) >> m_shift);
}

// Needs an allocated table with at least one empty slot, or the walk for an absent shape would not
// end; the three-quarters limit leaves one. The mask wraps the index: in 16 slots, 15 is followed
// by 0.
std::size_t ShapeRecordTable::find(const CSVGElementShape *shape) const
{
    const std::size_t mask = std::size_t(m_slots.size()) - 1;
    std::size_t slot = home(shape);
    while (m_slots.at(int(slot)) && keyOf(m_slots.at(int(slot))) != shape)
        slot = (slot + 1) & mask;
    return slot;
}

CanvasShapeRecord *ShapeRecordTable::value(const CSVGElementShape *shape) const
{
    // The count is tested first because a table without slots has nothing for find() to walk and a
    // shift of 64, too wide for home().
    if (m_count == 0 || !shape)
        return nullptr;
    return m_slots.at(int(find(shape)));
}

std::size_t ShapeRecordTable::slotsFor(std::size_t count)
{
    std::size_t room = 16;
    // Twelve items fit 16 slots, as 48 is not above 48; a thirteenth gives 52 and doubles the room
    // to 32.
    while (count * 4 > room * 3)
        room *= 2;
    return room;
}

void ShapeRecordTable::reserve(int count)
{
    const std::size_t room = slotsFor(std::size_t(count));
    if (room > std::size_t(m_slots.size()))
        rehash(room);
}

void ShapeRecordTable::rehash(std::size_t room)
{
    QVector<CanvasShapeRecord *> old;
    old.swap(m_slots);
    m_slots = QVector<CanvasShapeRecord *>(int(room), nullptr);
    // Leaves as many high bits as index the room: 16 halves four times, so the shift is 60 and
    // home() yields 0 to 15.
    m_shift = 64;
    for (std::size_t s = room; s > 1; s /= 2)
        --m_shift;
    for (CanvasShapeRecord *item : qAsConst(old)) {
        if (item)
            m_slots[int(find(keyOf(item)))] = item;
    }
}

CanvasShapeRecord *ShapeRecordTable::insert(CanvasShapeRecord *item)
{
    if (!item)
        return nullptr;
    // Must come before find(), since growing moves the records to other slots. Entering the item
    // already held returns that same item.
    reserve(m_count + 1);
    const std::size_t slot = find(keyOf(item));
    CanvasShapeRecord *replaced = m_slots.at(int(slot));
    m_slots[int(slot)] = item;
    if (!replaced)
        ++m_count;
    return replaced;
}

void ShapeRecordTable::insertNew(const QVector<CanvasShapeRecord *> &items)
{
    reserve(m_count + items.size());
    const std::size_t mask = std::size_t(m_slots.size()) - 1;
    // Taken after reserve(), which may replace the storage this points to.
    CanvasShapeRecord **table = m_slots.data();
    for (CanvasShapeRecord *item : items) {
        if (!item)
            continue;
        Q_ASSERT(!value(keyOf(item)));
        std::size_t slot = home(keyOf(item));
        while (table[slot])
            slot = (slot + 1) & mask;
        table[slot] = item;
        ++m_count;
    }
}

void ShapeRecordTable::removeAt(std::size_t slot)
{
    // Every item after the gap that may not lie between its home and its slot moves
    // into the gap, so that a search never stops early at an empty slot.
    const std::size_t mask = std::size_t(m_slots.size()) - 1;
    std::size_t gap = slot;
    std::size_t next = (gap + 1) & mask;
    while (CanvasShapeRecord *item = m_slots.at(int(next))) {
        // With the gap at 15 and an item in slot 0, a home of 15 moves the item back into the gap;
        // a home of 0 lets it stay, since a search for it never crosses slot 15.
        const std::size_t want = home(keyOf(item));
        // Whether want lies cyclically in (gap, next]: then the item stays.
        const bool stays = gap <= next ? (gap < want && want <= next) : (gap < want || want <= next);
        if (!stays) {
            m_slots[int(gap)] = item;
            gap = next;
        }
        next = (next + 1) & mask;
    }
    m_slots[int(gap)] = nullptr;
    --m_count;
}

CanvasShapeRecord *ShapeRecordTable::take(const CSVGElementShape *shape)
{
    if (m_count == 0 || !shape)
        return nullptr;
    const std::size_t slot = find(shape);
    CanvasShapeRecord *item = m_slots.at(int(slot));
    if (item)
        removeAt(slot);
    return item;
}

QVector<CanvasShapeRecord *> ShapeRecordTable::takeIf(const std::function<bool(const CanvasShapeRecord *)> &test)
{
    QVector<CanvasShapeRecord *> taken;
    QVector<CanvasShapeRecord *> kept;
    for (CanvasShapeRecord *item : qAsConst(m_slots)) {
        if (item)
            (test(item) ? taken : kept).append(item);
    }
    // The test has run on every item before the table is touched, so with no match the slots stay
    // as they are.
    if (taken.isEmpty())
        return taken;
    // Entered again from an empty table of the same room: the searches see no gaps.
    m_slots.fill(nullptr);
    m_count = 0;
    for (CanvasShapeRecord *item : qAsConst(kept)) {
        m_slots[int(find(keyOf(item)))] = item;
        ++m_count;
    }
    return taken;
}

QVector<CanvasShapeRecord *> ShapeRecordTable::takeAll()
{
    QVector<CanvasShapeRecord *> all;
    all.reserve(m_count);
    for (CanvasShapeRecord *item : qAsConst(m_slots)) {
        if (item)
            all.append(item);
    }
    m_slots = QVector<CanvasShapeRecord *>();
    m_count = 0;
    m_shift = 64;
    return all;
}
