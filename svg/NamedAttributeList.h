#pragma once

#include <QHash>
#include <QString>

#include <vector>

// An element's attributes whose names the vocabulary does not hold, kept by name in
// the order they were first set. A file may bring any number of made-up names; an
// id for each would hold the name for the process's life.
class NamedAttributeList
{
public:
    struct Entry {
        QString name;
        QString value;
    };

    bool isEmpty() const { return m_entries.empty(); }
    int size() const { return int(m_entries.size()); }
    const std::vector<Entry> &entries() const { return m_entries; }

    // The value of name, or null when the list does not hold it.
    const QString *find(const QString &name) const;
    // Replaces the value of a name held already, in its place; else appends.
    void insert(const QString &name, const QString &value);
    bool remove(const QString &name);

private:
    int indexOf(const QString &name) const;

    // Past this many entries names are found through the index: an element of a
    // crafted file may hold tens of thousands.
    static constexpr std::size_t kScanned = 8;

    std::vector<Entry> m_entries;
    QHash<QString, int> m_index; // filled only past kScanned entries
};
