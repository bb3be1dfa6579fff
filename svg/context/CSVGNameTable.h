#pragma once

#include <QHash>
#include <QString>

// Name to id table of the tag and attribute vocabularies.
class CSVGNameTable
{
public:
    bool add(const QString &name, quint16 id);
    int find(const QString &name) const;
    quint16 nextId() const { return m_nextId; }
    int size() const { return m_ids.size(); }

private:
    quint16 m_nextId = 0;
    QHash<QString, int> m_ids;
};
