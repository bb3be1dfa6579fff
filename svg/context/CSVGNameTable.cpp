/*
 * Maps names to ids by hashing with linear probing. Names and ids sit in m_entries in the order
 * they were added, while m_slots holds only hashes and indexes, so growing the table moves slots
 * and leaves entries alone. The slot count stays a power of two for masking, and the free slots
 * that add() preserves are what ends an unsuccessful search.
 */
#include "CSVGNameTable.h"

#include <cstring>

namespace {

// Mixes whole code units, not bytes, so "A" counts as 65 in either width. Latin-1 input must come
// as unsigned char, or values from 128 up would be sign-extended and hash differently.
template <class Chars> quint32 hashOf(const Chars *chars, int length)
{
    quint32 h = 2166136261u;
    for (int i = 0; i < length; ++i)
        h = (h ^ static_cast<quint32>(chars[i])) * 16777619u;
    return h;
}

bool sameChars(const QString &name, const char16_t *chars, int length)
{
    return name.size() == length && std::memcmp(name.utf16(), chars, sizeof(char16_t) * std::size_t(length)) == 0;
}

bool sameChars(const QString &name, const unsigned char *chars, int length)
{
    if (name.size() != length)
        return false;
    const QChar *own = name.constData();
    for (int i = 0; i < length; ++i) {
        if (own[i].unicode() != chars[i])
            return false;
    }
    return true;
}

} // namespace

// Adding a known name changes its id in place. The next id follows the latest one added, not the
// highest. With 64 slots the 33rd name doubles the table, because 2 * 33 exceeds 64.
bool CSVGNameTable::add(const QString &name, quint16 id)
{
    // At most half full: a probe ends after a slot or two.
    if (2 * (m_entries.size() + 1) > m_slots.size())
        rehash(m_slots.empty() ? 64 : 2 * m_slots.size());
    const auto *chars = reinterpret_cast<const char16_t *>(name.utf16());
    const quint32 hash = hashOf(chars, name.size());
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash & mask;
    for (; m_slots[at].entry >= 0; at = (at + 1) & mask) {
        Entry &entry = m_entries[std::size_t(m_slots[at].entry)];
        if (m_slots[at].hash == hash && entry.name == name) {
            entry.id = id;
            m_nextId = static_cast<quint16>(id + 1);
            return true;
        }
    }
    // The index is taken before push_back, while the size still equals the position of the new
    // entry.
    m_slots[at] = Slot{hash, qint32(m_entries.size())};
    m_entries.push_back(Entry{name, id});
    m_nextId = static_cast<quint16>(id + 1);
    return true;
}

template <class Chars> int CSVGNameTable::findChars(const Chars *chars, int length) const
{
    // With no slots the mask would wrap around to the largest value and the probe would read
    // outside the vector.
    if (m_slots.empty())
        return -1;
    const quint32 hash = hashOf(chars, length);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask; m_slots[at].entry >= 0; at = (at + 1) & mask) {
        const Entry &entry = m_entries[std::size_t(m_slots[at].entry)];
        if (m_slots[at].hash == hash && sameChars(entry.name, chars, length))
            return entry.id;
    }
    return -1;
}

int CSVGNameTable::find(QStringView name) const
{
    return findChars(reinterpret_cast<const char16_t *>(name.utf16()), int(name.size()));
}

int CSVGNameTable::find(QLatin1String name) const
{
    return findChars(reinterpret_cast<const unsigned char *>(name.data()), name.size());
}

// The count must be a power of two and larger than the number of entries, or masking and probing
// fail. Stored hashes are reused, and names need no comparison because they are already unique.
void CSVGNameTable::rehash(std::size_t count)
{
    std::vector<Slot> fresh(count);
    const std::size_t mask = count - 1;
    for (const Slot &slot : m_slots) {
        if (slot.entry < 0)
            continue;
        std::size_t at = slot.hash & mask;
        while (fresh[at].entry >= 0)
            at = (at + 1) & mask;
        fresh[at] = slot;
    }
    m_slots.swap(fresh);
}
