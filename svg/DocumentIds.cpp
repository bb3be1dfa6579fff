#include "DocumentIds.h"
#include "CSVGElement.h"
#include "svg/context/CSVGContext.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

namespace {
// tag + "_" + number into text, reusing its room.
void writeDocumentGeneratedId(QString &text, const QString &tag, quint64 number)
{
    char digits[24];
    int n = 0;
    do {
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    text.resize(0);
    text += tag;
    text += QLatin1Char('_');
    text += QLatin1String(digits + sizeof digits - n, n);
}
// One process-wide id counter; documents on worker threads draw from it too.
std::atomic<quint64> g_documentIdCounter{0};
} // namespace

CSVGElement *DocumentIds::element(const QString &id) const
{
    if (id.isEmpty())
        return nullptr;
    enterHeldBack();
    return m_table.value(id);
}

bool DocumentIds::holdsUnder(const CSVGElement *element, const QString &id) const
{
    enterHeldBack();
    // The table stamps what it holds; the stamp is under the registered id.
    return !id.isEmpty() && m_table.holds(element) && element->m_registeredId == id;
}

void DocumentIds::noteCounterNumber(const QString &id)
{
    const int underscore = id.indexOf(QLatin1Char('_'));
    if (underscore >= 0) {
        const int n = CSVGContext::textToInt(QStringView(id).mid(underscore + 1));
        if (m_counter <= n && n < std::numeric_limits<int>::max())
            m_counter = n + 1;
    }
}

void DocumentIds::noteEnteredNumber(const QString &id)
{
    const int underscore = id.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0 || underscore == id.size() - 1)
        return;
    quint64 n = 0;
    for (int i = underscore + 1; i < id.size(); ++i) {
        const ushort c = id.at(i).unicode();
        if (c < '0' || c > '9')
            return;
        // Too long to be a number a generated id reaches: every number is taken as possible.
        if (i - underscore > 18) {
            n = std::numeric_limits<quint64>::max();
            break;
        }
        n = n * 10 + (c - '0');
    }
    m_largestEnteredNumber = std::max(m_largestEnteredNumber, n);
}

void DocumentIds::emptyTable()
{
    m_held.clear();
    m_table.clear();
    ++m_generation;
    m_largestEnteredNumber = 0;
}

void DocumentIds::clear()
{
    emptyTable();
    m_usedIds.clear();
    m_supersededIds.clear();
    m_pendingElement = nullptr;
}

void DocumentIds::expect(std::size_t elements, std::size_t withId)
{
    // Every element read enters the table, under its own id or one generated for it.
    m_table.reserve(m_table.size() + elements);
    m_supersededIds.reserve(m_supersededIds.size() + withId);
}

void DocumentIds::restart(const QSet<QString> &used)
{
    m_usedIds = used;
    m_supersededIds.clear();
    emptyTable();
}

void DocumentIds::enter(CSVGElement *element, const QString &id)
{
    ++m_generation;
    // The element leaves the entry of its former id, which stays used.
    if (!element->m_registeredId.isEmpty() && element->m_registeredId != id) {
        retire(element);
        element->m_registeredId.clear();
    }
    if (id.isEmpty())
        return;
    noteCounterNumber(id);
    noteEnteredNumber(id);
    element->m_registeredId = id;
    const HeldEntry entry{element, CSVGIdTable::hashOf(id)};
    m_table.stamp(element);
    if (m_deferGenerated) {
        // A drawing read enters every one of its ids here, many at a time: enough to
        // come to several in each page of the table, few enough to stay in the caches
        // and to add nothing to the reading's peak that counts.
        constexpr std::size_t kHeldAtMost = std::size_t(1) << 14;
        if (m_held.size() == kHeldAtMost)
            enterHeldBack();
        m_held.push_back(entry);
        return;
    }
    enterHeldBack();
    enterHeld(entry);
}

void DocumentIds::enterHeld(const HeldEntry &held) const
{
    // One look-up. A later element of the same id takes the entry and the id.
    CSVGElement *before = m_table.insertStamped(held.element->m_registeredId, held.hash, held.element);
    if (before && before != held.element)
        before->m_registeredId.clear();
}

void DocumentIds::putInSlotOrder(std::vector<HeldEntry> &entries, std::vector<HeldEntry> &scratch,
                                 const CSVGIdTable &table)
{
    // Slots that lie together, a few kB of the table, make one key; each pass sorts
    // by at most 8 bits of the key, so that it writes to few places at once.
    constexpr int kSlotsTogetherBits = 7;
    int keyBits = 0;
    while ((std::size_t(1) << (kSlotsTogetherBits + keyBits)) < table.slotCount())
        ++keyBits;
    const int passes = (keyBits + 7) / 8;
    if (passes == 0)
        return;
    // From the lowest bits up, each pass stable: entries of one id keep their order.
    std::vector<HeldEntry> &sorted = scratch;
    sorted.resize(entries.size());
    std::vector<std::size_t> next;
    int done = 0;
    for (int pass = 0; pass < passes; ++pass) {
        const int bits = (keyBits - done + passes - pass - 1) / (passes - pass);
        const int shift = kSlotsTogetherBits + done;
        const std::size_t mask = (std::size_t(1) << bits) - 1;
        next.assign(mask + 1, 0);
        for (const HeldEntry &entry : entries)
            ++next[(table.homeOf(entry.hash) >> shift) & mask];
        std::size_t at = 0;
        for (std::size_t &start : next)
            at += std::exchange(start, at);
        for (const HeldEntry &entry : entries)
            sorted[next[(table.homeOf(entry.hash) >> shift) & mask]++] = entry;
        entries.swap(sorted);
        done += bits;
    }
}

void DocumentIds::stopHolding()
{
    enterHeldBack();
    std::vector<HeldEntry>().swap(m_held);
    std::vector<HeldEntry>().swap(m_sorting);
}

void DocumentIds::enterHeldBack() const
{
    if (m_held.empty())
        return;
    // A few go in as they came; the slots they take are few.
    constexpr std::size_t kSortedFrom = 1024;
    const std::size_t count = m_held.size();
    if (count < kSortedFrom) {
        for (const HeldEntry &held : m_held)
            enterHeld(held);
        m_held.clear();
        return;
    }
    // Sized for all of them first: the slots they are sorted by stay theirs.
    m_table.reserve(m_table.size() + count);
    putInSlotOrder(m_held, m_sorting, m_table);
    // A large table's slots are a memory access each, a few kB apart: several are
    // fetched at once, those of the entries a few places on.
    constexpr std::size_t kFetchedAhead = 16;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kFetchedAhead < count)
            m_table.fetchHomeAhead(m_held[i + kFetchedAhead].hash);
        enterHeld(m_held[i]);
    }
    m_held.clear();
}

bool DocumentIds::retire(CSVGElement *element)
{
    enterHeldBack();
    if (!m_table.remove(element->m_registeredId, element))
        return false;
    m_usedIds.insert(element->m_registeredId);
    return true;
}

void DocumentIds::unregister(CSVGElement *element)
{
    enterHeldBack();
    if (!element || element->m_registeredId.isEmpty())
        return;
    if (m_table.value(element->m_registeredId) == element) {
        retire(element);
        ++m_generation;
    }
    element->m_registeredId.clear();
}

void DocumentIds::unregisterSubtree(CSVGElement *element)
{
    if (!element)
        return;
    unregister(element);
    for (CSVGElement *child : element->children())
        unregisterSubtree(child);
}

void DocumentIds::forget(CSVGElement *element)
{
    enterHeldBack();
    if (m_pendingElement == element)
        m_pendingElement = nullptr;
    if (!element->m_registeredId.isEmpty() && retire(element))
        ++m_generation;
}

QString DocumentIds::generatedText(const QString &tag, quint64 number)
{
    thread_local QString text;
    writeDocumentGeneratedId(text, tag, number);
    return QString(text.constData(), text.size());
}

quint64 DocumentIds::reserveGenerated(CSVGElement *made, const QString &tag)
{
    // An element made before has its id entered first, as if it had been entered when made.
    settlePending();
    thread_local QString candidate;
    quint64 n = 0;
    do {
        n = ++g_documentIdCounter;
        writeDocumentGeneratedId(candidate, tag, n);
        // Above every number an entered id ends with, the candidate is in no entry.
    } while (n <= m_largestEnteredNumber && element(candidate));
    if (m_deferGenerated && m_registrationOn) {
        // The start tag may give an id of its own: the generated one is made
        // only if it does not (settlePending), but counts at once.
        noteCounterNumber(candidate);
        m_pendingElement = made;
        m_pendingNumber = n;
        return 0;
    }
    return n;
}

void DocumentIds::settlePending()
{
    CSVGElement *element = m_pendingElement;
    if (!element)
        return;
    m_pendingElement = nullptr;
    const QString id = generatedText(element->m_tag, m_pendingNumber);
    element->m_attributes.insert(static_cast<quint16>(CSVGElement::idKey()), id);
    element->noteContentChange();
    enter(element, id);
}

void DocumentIds::supersedePending(CSVGElement *element)
{
    if (element != m_pendingElement)
        return;
    m_pendingElement = nullptr;
    m_supersededIds.push_back(SupersededId{m_pendingNumber, element->m_tag});
}

void DocumentIds::enterSuperseded() const
{
    if (m_supersededIds.empty())
        return;
    for (const SupersededId &used : m_supersededIds)
        m_usedIds.insert(generatedText(used.tag, used.number));
    m_supersededIds.clear();
    m_supersededIds.shrink_to_fit();
}

bool DocumentIds::isUsed(const QString &id) const
{
    enterHeldBack();
    enterSuperseded();
    return m_table.contains(id) || m_usedIds.contains(id);
}

QSet<QString> DocumentIds::usedIds() const
{
    enterHeldBack();
    enterSuperseded();
    QSet<QString> all = m_usedIds;
    all.reserve(m_usedIds.size() + int(m_table.size()));
    m_table.forEachElement([&all](const CSVGElement *element) { all.insert(element->m_registeredId); });
    return all;
}

QString DocumentIds::generate(const QString &tag)
{
    QString id;
    do {
        id = tag + QLatin1Char('_') + QString::number(m_counter++);
    } while (isUsed(id));
    m_usedIds.insert(id);
    return id;
}

QString DocumentIds::newUnique(const QString &tag)
{
    while (true) {
        const QString id = tag + QLatin1Char('_') + CSVGContext::integerToText(m_counter);
        if (!isUsed(id)) {
            m_usedIds.insert(id);
            return id;
        }
        ++m_counter;
    }
}
