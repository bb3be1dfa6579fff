#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <vector>

// Name to id table of the tag and attribute vocabularies: open addressing on a
// hash that gives the same for a name held as UTF-16 or as Latin-1 bytes, so a
// reader of 7-bit text looks its names up without widening them first. Not safe
// to change while another thread looks up.
class CSVGNameTable
{
public:
    bool add(const QString &name, quint16 id);
    int find(QStringView name) const;
    int find(QLatin1String name) const;
    int find(const QString &name) const { return find(QStringView(name)); }
    quint16 nextId() const { return m_nextId; }
    int size() const { return int(m_entries.size()); }

private:
    struct Entry {
        QString name;
        quint16 id;
    };
    struct Slot {
        quint32 hash = 0;
        qint32 entry = -1; // index into m_entries, -1 when free
    };
    template <class Chars> int findChars(const Chars *chars, int length) const;
    void rehash(std::size_t count);

    quint16 m_nextId = 0;
    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots;
};
