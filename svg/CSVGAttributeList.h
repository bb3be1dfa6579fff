#pragma once

#include "svg/context/SmallBlockAllocator.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>

#include <algorithm>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

// An element's attributes or style properties keyed by attribute id, in
// ascending key order.
// A handful per element: a sorted array costs a fraction of a map's nodes,
// which a drawing of a million paths feels in memory and in first touches.
// Long 7-bit values (path data, transforms) can be kept as bytes, half the
// size of their UTF-16 form.
class CSVGAttributeList
{
public:
    class Entry
    {
    public:
        Entry(quint16 k, const QString &v) : key(k), m_narrow(false) { new (&m_wide) QString(v); }
        Entry(quint16 k, QByteArray &&bytes) : key(k), m_narrow(true) { new (&m_bytes) QByteArray(std::move(bytes)); }
        Entry(const Entry &other) : key(other.key), m_narrow(other.m_narrow)
        {
            if (m_narrow)
                new (&m_bytes) QByteArray(other.m_bytes);
            else
                new (&m_wide) QString(other.m_wide);
        }
        Entry(Entry &&other) noexcept : key(other.key), m_narrow(other.m_narrow)
        {
            if (m_narrow)
                new (&m_bytes) QByteArray(std::move(other.m_bytes));
            else
                new (&m_wide) QString(std::move(other.m_wide));
        }
        Entry &operator=(const Entry &other)
        {
            if (this != &other) {
                destroy();
                new (this) Entry(other);
            }
            return *this;
        }
        Entry &operator=(Entry &&other) noexcept
        {
            if (this != &other) {
                destroy();
                new (this) Entry(std::move(other));
            }
            return *this;
        }
        ~Entry() { destroy(); }

        bool isNarrow() const { return m_narrow; }
        bool sameAs(const Entry &other) const
        {
            if (key != other.key)
                return false;
            // Values copied from one another share their text: no need to read it.
            if (m_narrow == other.m_narrow && m_narrow)
                return m_bytes.constData() == other.m_bytes.constData() ? m_bytes.size() == other.m_bytes.size()
                                                                        : m_bytes == other.m_bytes;
            if (m_narrow == other.m_narrow)
                return m_wide.constData() == other.m_wide.constData() ? m_wide.size() == other.m_wide.size()
                                                                      : m_wide == other.m_wide;
            return m_narrow ? other.m_wide == narrowValue() : m_wide == other.narrowValue();
        }
        bool isEmpty() const { return m_narrow ? m_bytes.isEmpty() : m_wide.isEmpty(); }
        QString value() const { return m_narrow ? QString::fromLatin1(m_bytes) : m_wide; }
        QLatin1String narrowValue() const { return QLatin1String(m_bytes.constData(), m_bytes.size()); }
        const QByteArray &narrowBytes() const { return m_bytes; }
        const QString &wideValue() const { return m_wide; }
        QString &wide()
        {
            if (m_narrow) {
                QString text = QString::fromLatin1(m_bytes);
                m_bytes.~QByteArray();
                new (&m_wide) QString(std::move(text));
                m_narrow = false;
            }
            return m_wide;
        }
        void set(const QString &v)
        {
            if (m_narrow) {
                m_bytes.~QByteArray();
                new (&m_wide) QString(v);
                m_narrow = false;
            } else {
                m_wide = v;
            }
        }
        void set(QByteArray &&bytes)
        {
            destroy();
            new (&m_bytes) QByteArray(std::move(bytes));
            m_narrow = true;
        }

        quint16 key;

    private:
        void destroy()
        {
            if (m_narrow)
                m_bytes.~QByteArray();
            else
                m_wide.~QString();
        }

        bool m_narrow;
        union {
            QString m_wide;
            QByteArray m_bytes;
        };
    };

    class const_iterator
    {
    public:
        explicit const_iterator(const Entry *entry) : m_entry(entry) {}
        quint16 key() const { return m_entry->key; }
        QString value() const { return m_entry->value(); }
        const Entry &entry() const { return *m_entry; }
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
            it = insertAt(it, Entry(key, QString()));
        return it->wide();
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
            it->set(value);
            return;
        }
        insertAt(it, Entry(key, value));
    }

    // As insert, keeping a value of 7-bit characters as bytes when it is long
    // enough for that to pay; other values stay as they are.
    void insertCompact(quint16 key, const QString &value)
    {
        if (value.size() < kCompactLength || !isSevenBit(value)) {
            insert(key, value);
            return;
        }
        QByteArray bytes = value.toLatin1();
        auto it = lowerBound(key);
        if (it != m_entries.end() && it->key == key) {
            it->set(std::move(bytes));
            return;
        }
        insertAt(it, Entry(key, std::move(bytes)));
    }

    // Enters 7-bit text already held as bytes, as insertCompact keeps it.
    void insertBytes(quint16 key, QByteArray &&bytes)
    {
        auto it = lowerBound(key);
        if (it != m_entries.end() && it->key == key) {
            it->set(std::move(bytes));
            return;
        }
        insertAt(it, Entry(key, std::move(bytes)));
    }

    QString value(quint16 key) const
    {
        const auto it = lowerBound(key);
        return it != m_entries.end() && it->key == key ? it->value() : QString();
    }

    // The value of a key kept as bytes; null when missing or kept as wide text.
    const QByteArray *narrowBytes(quint16 key) const
    {
        const auto it = lowerBound(key);
        return it != m_entries.end() && it->key == key && it->isNarrow() ? &it->narrowBytes() : nullptr;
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

    // Becomes a copy of from that also holds, with empty values, every key of other and
    // of keys that from lacks; the array is sized for all of them at once, where entering
    // the keys one by one grew it several times.
    void assignWithKeys(const CSVGAttributeList &from, const CSVGAttributeList &other,
                        std::initializer_list<quint16> keys)
    {
        std::size_t missing = 0;
        for (const Entry &entry : other.m_entries)
            missing += from.contains(entry.key) ? 0 : 1;
        for (quint16 key : keys)
            missing += from.contains(key) || other.contains(key) ? 0 : 1;
        const std::size_t total = from.m_entries.size() + missing;
        if (m_entries.capacity() < total) {
            Entries sized;
            sized.reserve(total);
            m_entries.swap(sized);
        }
        m_entries = from.m_entries;
        for (const Entry &entry : other.m_entries)
            enter(entry.key);
        for (quint16 key : keys)
            enter(key);
    }

    // The entries as a plain array, apart from the model's pool: a copy that may
    // outlive every drawing.
    using Snapshot = std::vector<Entry>;
    void snapshotInto(Snapshot &out) const { out.assign(m_entries.cbegin(), m_entries.cend()); }
    bool sameAs(const Snapshot &other) const
    {
        return m_entries.size() == other.size() &&
               std::equal(m_entries.cbegin(), m_entries.cend(), other.cbegin(),
                          [](const Entry &a, const Entry &b) { return a.sameAs(b); });
    }
    void assign(const Snapshot &from) { m_entries.assign(from.cbegin(), from.cend()); }

    // Values of 7-bit text this long or longer are kept as bytes.
    static constexpr int kCompactLength = 24;

    void clear()
    {
        m_entries.clear();
        m_entries.shrink_to_fit();
    }

private:
    // The arrays of a whole drawing come from the model's pool: one heap
    // chunk each would fault in a new page every few elements.
    using Entries = std::vector<Entry, SmallBlockAllocator<Entry>>;

    static bool isSevenBit(const QString &value)
    {
        const QChar *p = value.constData();
        const QChar *const end = p + value.size();
        for (; p != end; ++p) {
            if (p->unicode() >= 0x80)
                return false;
        }
        return true;
    }

    // Grows by half rather than doubling: most elements stop at a few entries,
    // and doubling left a quarter of the slots unused.
    Entries::iterator insertAt(Entries::iterator at, Entry &&entry)
    {
        if (m_entries.size() == m_entries.capacity()) {
            const auto offset = at - m_entries.begin();
            const std::size_t n = m_entries.size();
            m_entries.reserve(n < 4 ? 4 : n + n / 2);
            at = m_entries.begin() + offset;
        }
        return m_entries.insert(at, std::move(entry));
    }

    void enter(quint16 key)
    {
        auto it = lowerBound(key);
        if (it == m_entries.end() || it->key != key)
            insertAt(it, Entry(key, QString()));
    }

    Entries::iterator lowerBound(quint16 key)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                [](const Entry &e, quint16 k) { return e.key < k; });
    }
    Entries::const_iterator lowerBound(quint16 key) const
    {
        return std::lower_bound(m_entries.cbegin(), m_entries.cend(), key,
                                [](const Entry &e, quint16 k) { return e.key < k; });
    }

    Entries m_entries;
};
