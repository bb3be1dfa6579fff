#include "CSVGIdTable.h"
#include "CSVGElement.h"
#include "svg/context/BitMixer.h"

#include <QHash>

#include <atomic>

quint32 CSVGIdTable::hashOf(const QString &id)
{
    // Qt's hash of the text, seeded per process against crafted files, then mixed:
    // the slot is taken from the low bits, which ids like "p17" and "p18" barely change.
    return quint32(mixBits(qHash(id, uint(qGlobalQHashSeed()))));
}

const QString &CSVGIdTable::idOf(const CSVGElement *element)
{
    return element->m_registeredId;
}

quint32 CSVGIdTable::nextRound()
{
    // Unique across the documents of the process: an element moved between
    // them does not carry a stamp that another table would take as its own.
    // Zero is no round: elements start with it.
    static std::atomic<quint32> rounds{0};
    quint32 round = ++rounds;
    while (round == 0)
        round = ++rounds;
    return round;
}

bool CSVGIdTable::holds(const CSVGElement *element) const
{
    return element && element->m_idTableRound == m_round;
}

std::size_t CSVGIdTable::find(const QString &id, quint32 hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash & mask;
    while (m_slots[at].element) {
        if (m_slots[at].hash == hash && idOf(m_slots[at].element) == id)
            return at;
        at = (at + 1) & mask;
    }
    return at;
}

CSVGElement *CSVGIdTable::value(const QString &id) const
{
    if (m_count == 0 || id.isEmpty())
        return nullptr;
    return m_slots[find(id, hashOf(id))].element;
}

void CSVGIdTable::stamp(CSVGElement *element) const
{
    element->m_idTableRound = m_round;
}

void CSVGIdTable::fetchHomeAhead(quint32 hash) const
{
    if (!m_slots.empty())
        __builtin_prefetch(m_slots.data() + homeOf(hash), 1);
}

CSVGElement *CSVGIdTable::insertStamped(const QString &id, quint32 hash, CSVGElement *element)
{
    // At most seven tenths full: probes stay short.
    if ((m_count + 1) * 10 > m_slots.size() * 7)
        grow();
    Slot &slot = m_slots[find(id, hash)];
    CSVGElement *before = slot.element;
    if (!before)
        ++m_count;
    else if (before != element)
        before->m_idTableRound = 0;
    slot.element = element;
    slot.hash = hash;
    return before;
}

bool CSVGIdTable::remove(const QString &id, const CSVGElement *element)
{
    if (m_count == 0 || id.isEmpty())
        return false;
    const std::size_t at = find(id, hashOf(id));
    if (m_slots[at].element != element || !element)
        return false;
    eraseAt(at);
    return true;
}

void CSVGIdTable::eraseAt(std::size_t at)
{
    m_slots[at].element->m_idTableRound = 0;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t next = at;
    for (;;) {
        next = (next + 1) & mask;
        if (!m_slots[next].element)
            break;
        // An entry moves back into the hole unless its home lies after the hole.
        const std::size_t home = m_slots[next].hash & mask;
        const bool stays = at <= next ? (at < home && home <= next) : (at < home || home <= next);
        if (!stays) {
            m_slots[at] = m_slots[next];
            at = next;
        }
    }
    m_slots[at] = Slot();
    --m_count;
}

void CSVGIdTable::grow()
{
    rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
}

void CSVGIdTable::reserve(std::size_t count)
{
    if (count == 0)
        return;
    // The size insert would have grown to by then: at most seven tenths full.
    std::size_t wanted = m_slots.empty() ? 16 : m_slots.size();
    while (count * 10 > wanted * 7)
        wanted *= 2;
    if (wanted > m_slots.size())
        rehash(wanted);
}

void CSVGIdTable::rehash(std::size_t size)
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(size, Slot());
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (!slot.element)
            continue;
        std::size_t at = slot.hash & mask;
        while (m_slots[at].element)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

void CSVGIdTable::clear()
{
    std::vector<Slot>().swap(m_slots);
    m_count = 0;
    // The elements keep their stamps: a new round makes them stale at once.
    m_round = nextRound();
}
