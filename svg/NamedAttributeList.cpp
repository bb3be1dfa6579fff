/*
 * Keeps the entries in a vector and finds names by scanning up to eight of them, or past that
 * through a hash of positions that insert and remove must keep in step.
 */
#include "NamedAttributeList.h"

int NamedAttributeList::indexOf(const QString &name) const
{
    if (m_entries.size() > kScanned)
        return m_index.value(name, -1);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name == name)
            return int(i);
    }
    return -1;
}

const QString *NamedAttributeList::find(const QString &name) const
{
    const int i = indexOf(name);
    // Points into the vector, so a later append or removal can leave it dangling.
    return i >= 0 ? &m_entries[std::size_t(i)].value : nullptr;
}

void NamedAttributeList::insert(const QString &name, const QString &value)
{
    const int i = indexOf(name);
    if (i >= 0) {
        m_entries[std::size_t(i)].value = value;
        return;
    }
    m_entries.push_back(Entry{name, value});
    // The ninth entry puts all nine into the index; later ones add just themselves.
    if (m_entries.size() == kScanned + 1) {
        m_index.reserve(int(m_entries.size()) * 2);
        for (std::size_t k = 0; k < m_entries.size(); ++k)
            m_index.insert(m_entries[k].name, int(k));
    } else if (m_entries.size() > kScanned + 1) {
        m_index.insert(name, int(m_entries.size()) - 1);
    }
}

bool NamedAttributeList::remove(const QString &name)
{
    const int i = indexOf(name);
    if (i < 0)
        return false;
    m_entries.erase(m_entries.begin() + i);
    // Erasing moves the later entries down by one, which voids their stored positions. From nine
    // entries to eight the index stays empty and the scan takes over.
    m_index.clear();
    if (m_entries.size() > kScanned) {
        for (std::size_t k = 0; k < m_entries.size(); ++k)
            m_index.insert(m_entries[k].name, int(k));
    }
    return true;
}
