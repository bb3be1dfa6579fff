#pragma once

#include <QString>

#include <algorithm>
#include <vector>

// An element's attributes or style properties keyed by attribute id, in
// ascending key order.
// A handful per element: a sorted array costs a fraction of a map's nodes,
// which a drawing of a million paths feels in memory and in first touches.
class CSVGAttributeList
{
public:
    struct Entry
    {
        quint16 key;
        QString value;
    };

    class const_iterator
    {
    public:
        explicit const_iterator(const Entry *entry) : m_entry(entry) {}
        quint16 key() const { return m_entry->key; }
        const QString &value() const { return m_entry->value; }
        const_iterator &operator++()
        {
            ++m_entry;
            return *this;
        }
        bool operator!=(const const_iterator &other) const { return m_entry != other.m_entry; }
        bool operator==(const const_iterator &other) const { return m_entry == other.m_entry; }

    private:
        const Entry *m_entry;
    };

    // Enters an empty value for a missing key, as a map's lookup does. The
    // reference lasts until the next key is entered.
    QString &operator[](quint16 key)
    {
        auto it = lowerBound(key);
        if (it == m_entries.end() || it->key != key)
            it = m_entries.insert(it, Entry{key, QString()});
        return it->value;
    }

    const_iterator cbegin() const { return constBegin(); }
    const_iterator cend() const { return constEnd(); }
    const_iterator constBegin() const { return const_iterator(m_entries.data()); }
    const_iterator constEnd() const { return const_iterator(m_entries.data() + m_entries.size()); }
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    void insert(quint16 key, const QString &value)
    {
        auto it = lowerBound(key);
        if (it != m_entries.end() && it->key == key) {
            it->value = value;
            return;
        }
        m_entries.insert(it, Entry{key, value});
    }

    QString value(quint16 key) const
    {
        const auto it = lowerBound(key);
        return it != m_entries.end() && it->key == key ? it->value : QString();
    }

    bool contains(quint16 key) const
    {
        const auto it = lowerBound(key);
        return it != m_entries.end() && it->key == key;
    }

    int remove(quint16 key)
    {
        const auto it = lowerBound(key);
        if (it == m_entries.end() || it->key != key)
            return 0;
        m_entries.erase(it);
        return 1;
    }

    void clear()
    {
        m_entries.clear();
        m_entries.shrink_to_fit();
    }

private:
    std::vector<Entry>::iterator lowerBound(quint16 key)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                [](const Entry &e, quint16 k) { return e.key < k; });
    }
    std::vector<Entry>::const_iterator lowerBound(quint16 key) const
    {
        return std::lower_bound(m_entries.cbegin(), m_entries.cend(), key,
                                [](const Entry &e, quint16 k) { return e.key < k; });
    }

    std::vector<Entry> m_entries;
};
