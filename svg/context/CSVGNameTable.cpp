#include "CSVGNameTable.h"

bool CSVGNameTable::add(const QString &name, quint16 id)
{
    m_ids.insert(name, id);
    m_nextId = static_cast<quint16>(id + 1);
    return true;
}

int CSVGNameTable::find(const QString &name) const
{
    auto it = m_ids.constFind(name);
    return it == m_ids.constEnd() ? -1 : it.value();
}
