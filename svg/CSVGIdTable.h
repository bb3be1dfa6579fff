#pragma once

#include <QString>

#include <cstddef>
#include <vector>

class CSVGElement;

// The document's elements by id. A slot holds an element and the hash of the id
// it is entered under; the id itself is the element's own registered id. So the
// table holds no string and no node of its own: one array, which a drawing of a
// million shapes empties at once instead of visiting a million nodes.
// Open addressing with linear probing; an entry removed pulls the entries after
// it back, so no slot is ever left marked as deleted. An element entered is
// stamped with the table's round (a new one at each emptying, unique in the
// process), and loses the stamp when it leaves: whether the table holds an
// element is then known from the element alone, without a probe.
class CSVGIdTable
{
public:
    CSVGIdTable() = default;
    // A copy would share the round, and so the stamps of the other's elements.
    CSVGIdTable(const CSVGIdTable &) = delete;
    CSVGIdTable &operator=(const CSVGIdTable &) = delete;

    CSVGElement *value(const QString &id) const;
    bool contains(const QString &id) const { return value(id) != nullptr; }
    // Enters element under id, which must be the id the element is registered
    // under before the table is next asked. Returns the element that held the
    // id until now, or null.
    CSVGElement *insert(const QString &id, CSVGElement *element)
    {
        stamp(element);
        return insertStamped(id, hashOf(id), element);
    }
    // Marks element as entered, ahead of its entry: entries made later, in an order
    // of the table's, then write no element.
    void stamp(CSVGElement *element) const;
    // As insert, for an element stamped already, with the hash hashOf gave for id.
    CSVGElement *insertStamped(const QString &id, quint32 hash, CSVGElement *element);
    // The slot an entry of this hash is looked for from: entries entered in the order
    // of their home slots write the table from front to back.
    std::size_t homeOf(quint32 hash) const { return hash & (m_slots.size() - 1); }
    std::size_t slotCount() const { return m_slots.size(); }
    // Has the home slot of hash fetched ahead of its entry: entries in the order of their
    // home slots lie too far apart for the processor to guess the next.
    void fetchHomeAhead(quint32 hash) const;
    static quint32 hashOf(const QString &id);
    // Removes the entry of id only when element holds it; true when it did.
    bool remove(const QString &id, const CSVGElement *element);
    void clear();
    // Room for count entries in all, so that entering them never grows the table.
    void reserve(std::size_t count);
    std::size_t size() const { return m_count; }
    // True when element is entered (under its registered id).
    bool holds(const CSVGElement *element) const;
    template <typename Visit>
    void forEachElement(Visit visit) const
    {
        for (const Slot &slot : m_slots) {
            if (slot.element)
                visit(slot.element);
        }
    }

private:
    struct Slot {
        CSVGElement *element = nullptr;
        quint32 hash = 0;
    };
    static const QString &idOf(const CSVGElement *element);
    // The slot holding id, or the empty slot where it would go.
    std::size_t find(const QString &id, quint32 hash) const;
    void grow();
    void rehash(std::size_t size);
    void eraseAt(std::size_t at);
    static quint32 nextRound();

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
    quint32 m_round = nextRound();
};
