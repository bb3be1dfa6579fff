#pragma once

#include "CSVGIdTable.h"

#include <QSet>
#include <QString>

#include <cstddef>
#include <vector>

class CSVGElement;

// The ids of one drawing: the lookup by id, which ids are used (held now or held
// before), and how new ones are made: "<tag>_<number>" from a process-wide counter
// for each new element, and from the drawing's own counter for ids asked for by name
// (generate, newUnique), neither ever giving an id the drawing used.
class DocumentIds
{
public:
    DocumentIds() = default;
    DocumentIds(const DocumentIds &) = delete;
    DocumentIds &operator=(const DocumentIds &) = delete;

    // The lookup.
    CSVGElement *element(const QString &id) const;
    // Whether element(id) is element, known from the element alone: in a large
    // drawing a probe into the table costs a trip to memory.
    bool holdsUnder(const CSVGElement *element, const QString &id) const;
    // Moves on whenever the table changes: a lookup kept with it holds until then.
    quint64 generation() const { return m_generation; }

    // Entering and leaving. While registration is off (a copy being written) nothing
    // enters.
    bool isRegistrationOn() const { return m_registrationOn; }
    void setRegistrationOn(bool on) { m_registrationOn = on; }
    // Enters the element under id (none for an empty id); the id it held before stays used.
    void enter(CSVGElement *element, const QString &id);
    void unregister(CSVGElement *element);
    void unregisterSubtree(CSVGElement *element);
    // A dying element leaves the table and the pending id.
    void forget(CSVGElement *element);
    // Empties the table and forgets every used id.
    void clear();
    // Room for a drawing of this many elements, withId of them with an id of their own,
    // about to be read: the table and the ids superseded are sized once.
    void expect(std::size_t elements, std::size_t withId);
    // Empties the table and takes used as the ids used so far (an import renaming
    // its ids against another drawing's).
    void restart(const QSet<QString> &used);

    // Uniqueness.
    QSet<QString> usedIds() const;
    bool isUsed(const QString &id) const;

    // Generating.
    // "<tag>_<counter>" for the first counter not used; the id counts as used.
    QString generate(const QString &tag);
    // As generate, the counter staying at the id it gave.
    QString newUnique(const QString &tag);
    int counter() const { return m_counter; }
    void setCounter(int counter) { m_counter = counter; }
    // The number of a new element's id from the process-wide counter, above every
    // entered id; 0 while reading, where the id waits for the end of the start tag
    // (settlePending makes it, supersedePending drops it for the file's own).
    quint64 reserveGenerated(CSVGElement *made, const QString &tag);
    static QString generatedText(const QString &tag, quint64 number);
    bool defersGenerated() const { return m_deferGenerated; }
    // While on, an id entered goes into the table later (a drawing being read);
    // turning it off enters them all.
    void setDefersGenerated(bool defer)
    {
        m_deferGenerated = defer;
        if (!defer)
            stopHolding();
    }
    void settlePending();
    void supersedePending(CSVGElement *element);

private:
    struct HeldEntry {
        CSVGElement *element;
        quint32 hash;
    };
    // Moves the drawing's own counter past the number after an id's first "_".
    void noteCounterNumber(const QString &id);
    // Keeps the largest number that ends an entered id ("<anything>_<digits>"):
    // not the counter's reading, but a bound on every generated id the table holds.
    void noteEnteredNumber(const QString &id);
    void emptyTable();
    // The element leaves the entry of its id, which stays used; false when it did not hold it.
    bool retire(CSVGElement *element);
    void enterSuperseded() const;
    // The held-back entries go into the table, oldest first; every question to the
    // table asks this first, so none of them sees the table without them.
    void enterHeldBack() const;
    // Enters them and lets their room go.
    void stopHolding();
    void enterHeld(const HeldEntry &held) const;

    // Mutable: a question enters the held-back entries before the table answers it.
    mutable CSVGIdTable m_table;
    // The table of a large drawing lies far out of the caches: each id entered as it
    // is read would wait on memory for its slot, at a random place. Held back, many at
    // a time, until the reading ends or the table is asked, they are entered in the
    // order of their slots, the table written from front to back.
    mutable std::vector<HeldEntry> m_held;
    mutable std::vector<HeldEntry> m_sorting;
    static void putInSlotOrder(std::vector<HeldEntry> &entries, std::vector<HeldEntry> &scratch,
                               const CSVGIdTable &table);
    quint64 m_generation = 0;
    bool m_registrationOn = true;
    int m_counter = 0;
    // The largest number ending an id entered since the table was last emptied:
    // a generated id numbered above it cannot be in the table.
    quint64 m_largestEnteredNumber = 0;
    // Used ids no element holds now (the table has the others).
    mutable QSet<QString> m_usedIds;
    struct SupersededId {
        quint64 number;
        QString tag;
    };
    // Used ids not yet in m_usedIds: entered there when the set is asked for.
    mutable std::vector<SupersededId> m_supersededIds;
    bool m_deferGenerated = false;
    CSVGElement *m_pendingElement = nullptr;
    quint64 m_pendingNumber = 0;
};
