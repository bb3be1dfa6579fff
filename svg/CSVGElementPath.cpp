#include "CSVGElementPath.h"

#include "svg/context/CSVGContext.h"
#include "CSVGPathSegArc.h"
#include "CSVGPathSegClosePath.h"
#include "CSVGPathSegCurvetoCubic.h"
#include "CSVGPathSegCurvetoCubicSmooth.h"
#include "CSVGPathSegCurvetoQuadratic.h"
#include "CSVGPathSegCurvetoQuadraticSmooth.h"
#include "CSVGPathSegLineto.h"
#include "CSVGPathSegMoveto.h"
#include "svg/context/Angles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr double kTwoPi = 2 * kModelPi;
constexpr double kHalfPi = kModelPi / 2;

bool isAsciiLetter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

// Path data numbers as SVG writes them: a leading sign, a fraction and a signed exponent
// belong to one number.
double tokenToNumber(QStringView token)
{
    if (token.startsWith(QLatin1Char('+')))
        return CSVGContext::textToNumber(token.mid(1));
    return CSVGContext::textToNumber(token);
}

// Reads one number token at p and moves p past it. A leading sign, a fraction and a
// signed exponent belong to the token. The common token, a signed decimal without
// exponent, is read here with exactly the arithmetic of CSVGContext::textToNumber (up to
// five fraction digits, the rest ignored); anything else goes the general way.
double tokenToNumber(const char16_t *token, qsizetype length)
{
    return tokenToNumber(QStringView(token, length));
}

double tokenToNumber(const uchar *token, qsizetype length)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(token), int(length));
    return tokenToNumber(QStringView(text));
}

// Over UTF-16 text, or over the bytes of 7-bit text kept as bytes.
template <typename Char>
double readNumber(const Char *&p, const Char *end)
{
    const Char *const start = p;
    const Char *q = p;
    double sign = 1.0;
    if (q < end && (*q == '-' || *q == '+')) {
        if (*q == '-')
            sign = -1.0;
        ++q;
    }
    // Twelve integer and five fraction digits stay far below the general reader's
    // 64-bit limit, so both accumulate the same mantissa.
    std::int64_t mantissa = 0;
    int integerDigits = 0;
    while (q < end && isDigit(*q)) {
        if (integerDigits < 13)
            mantissa = mantissa * 10 + (*q - '0');
        ++integerDigits;
        ++q;
    }
    double divisor = 1.0;
    if (q < end && *q == '.') {
        ++q;
        int fractionDigits = 0;
        while (q < end && isDigit(*q)) {
            if (fractionDigits < 5) {
                mantissa = mantissa * 10 + (*q - '0');
                divisor *= 10.0;
            }
            ++fractionDigits;
            ++q;
        }
    }
    if (integerDigits <= 12 && !(q < end && (*q == 'e' || *q == 'E'))) {
        p = q;
        return sign * static_cast<double>(mantissa) / divisor;
    }

    q = start;
    bool seenPoint = false;
    while (q < end) {
        const char16_t c = *q;
        if (isDigit(c)) {
            ++q;
        } else if (c == '.') {
            if (seenPoint)
                break;
            seenPoint = true;
            ++q;
        } else if (c == 'e' || c == 'E') {
            ++q;
        } else if ((c == '+' || c == '-') && q == start) {
            ++q;
        } else if ((c == '-' || c == '+') && q > start && (q[-1] == 'e' || q[-1] == 'E')) {
            ++q;
        } else {
            break;
        }
    }
    p = q;
    return tokenToNumber(start, q - start);
}

// Numbers of one command; more than an arc takes are dropped by the groups.
using NumberGroup = std::array<double, 7>;

// The cubic that draws exactly the quadratic from p0 over q to p2: each control point lies
// two thirds of the way from its end point towards q.
CSVGElementPath::CubicPiece quadraticAsCubic(const CSVGPoint &p0, const CSVGPoint &q, const CSVGPoint &p2)
{
    constexpr double k = 2.0 / 3.0;
    return {p0, CSVGPoint(p0.x + k * (q.x - p0.x), p0.y + k * (q.y - p0.y)),
            CSVGPoint(p2.x + k * (q.x - p2.x), p2.y + k * (q.y - p2.y)), p2};
}

void addQuadratic(QPainterPath &path, const CSVGPoint &q, const CSVGPoint &end)
{
    // The curve starts where the painter path stands, which after a close is the subpath start.
    const QPointF from = path.currentPosition();
    const CSVGElementPath::CubicPiece c = quadraticAsCubic(CSVGPoint(from.x(), from.y()), q, end);
    path.cubicTo(c[1].x, c[1].y, c[2].x, c[2].y, end.x, end.y);
}

// The painter path elements of the segments' outline, the start element
// included, which a first move to replaces. A close's line back is counted;
// an arc of more than one piece is left to the path's own growth.
int outlineElementsNeeded(const QVector<CSVGPathSeg *> &segments)
{
    int count = segments.first()->segType() == CSVGPathSeg::Moveto ? 0 : 1;
    for (const CSVGPathSeg *seg : segments) {
        switch (seg->segType()) {
        case CSVGPathSeg::CurvetoCubic:
        case CSVGPathSeg::CurvetoQuadratic:
        case CSVGPathSeg::Arc:
        case CSVGPathSeg::CurvetoCubicSmooth:
        case CSVGPathSeg::CurvetoQuadraticSmooth:
            count += 3;
            break;
        default:
            ++count;
            break;
        }
    }
    return count;
}

constexpr std::size_t kFirstBlock = 512;
constexpr std::size_t kLargestBlock = 64 * 1024;

// Room a segment of the class takes in a block.
template <class T> constexpr std::size_t slotOf()
{
    constexpr std::size_t align = alignof(std::max_align_t);
    return (sizeof(T) + align - 1) / align * align;
}

int groupsOf(int numbers, int size)
{
    return (numbers + size - 1) / size;
}

// One command of path data and where its numbers stand in the shared list.
struct PathCommand
{
    char16_t command;
    int first;
    int count;
};

// The commands of path data and their numbers, in lists kept by the thread: a path's
// parse fills them, then makes its segments from them.
thread_local std::vector<double> tl_numbers;
thread_local std::vector<PathCommand> tl_commands;

template <typename Char>
void scanPathData(const Char *p, const Char *const end)
{
    auto startsNumber = [](char16_t c) { return isDigit(c) || isAsciiLetter(c) || c == '+' || c == '-' || c == '.'; };
    std::vector<double> &numbers = tl_numbers;
    std::vector<PathCommand> &commands = tl_commands;
    numbers.clear();
    commands.clear();
    while (true) {
        while (p < end && !isAsciiLetter(*p))
            ++p;
        if (p >= end)
            break;
        PathCommand c{char16_t(*p++), int(numbers.size()), 0};
        if (p < end && !isAsciiLetter(*p)) {
            while (p < end && !startsNumber(*p))
                ++p;
            while (true) {
                numbers.push_back(readNumber(p, end));
                while (p < end && !startsNumber(*p))
                    ++p;
                if (p >= end || isAsciiLetter(*p))
                    break;
            }
        }
        c.count = int(numbers.size()) - c.first;
        commands.push_back(c);
    }
}

// The segments one command makes and the room they take, as runCommand
// makes them.
std::size_t commandBytes(char16_t command, int total, bool afterOthers, int &segments)
{
    const char16_t upper = command >= 'a' && command <= 'z' ? char16_t(command - 'a' + 'A') : command;
    auto make = [&segments](int n, std::size_t slot) {
        segments += n;
        return std::size_t(n) * slot;
    };
    switch (upper) {
    case 'M':
        return (afterOthers ? make(1, slotOf<CSVGPathSegClosePath>()) : 0) + make(1, slotOf<CSVGPathSegMoveto>())
            + make(total > 2 ? groupsOf(total - 2, 2) : 0, slotOf<CSVGPathSegLineto>());
    case 'L':
        return make(groupsOf(total, 2), slotOf<CSVGPathSegLineto>());
    case 'H':
    case 'V':
        return make(total, slotOf<CSVGPathSegLineto>());
    case 'C':
        return make(groupsOf(total, 6), slotOf<CSVGPathSegCurvetoCubic>());
    case 'S':
        return make(groupsOf(total, 4), slotOf<CSVGPathSegCurvetoCubicSmooth>());
    case 'Q':
        return make(groupsOf(total, 4), slotOf<CSVGPathSegCurvetoQuadratic>());
    case 'T':
        return make(groupsOf(total, 2), slotOf<CSVGPathSegCurvetoQuadraticSmooth>());
    case 'A':
        return make(total == 6 ? 1 : groupsOf(total, 7), slotOf<CSVGPathSegArc>());
    case 'Z':
        return make(1, slotOf<CSVGPathSegClosePath>());
    default:
        return 0;
    }
}

} // namespace

struct CSVGElementPath::SegmentStore {
    static void *operator new(std::size_t size) { return SmallBlockPool::take(size); }
    static void operator delete(void *block, std::size_t size) noexcept { SmallBlockPool::giveBack(block, size); }

    ~SegmentStore() { destroySegments(); }

    // No segment left, the largest block (the last one made) kept for the next ones.
    void emptyKeepingLastBlock()
    {
        destroySegments();
        segments.clear();
        blocks.erase(blocks.begin(), blocks.end() - 1);
        blockUsed = 0;
        nextBlockSize = 0;
    }
    void destroySegments()
    {
        for (CSVGPathSeg *segment : qAsConst(segments))
            segment->~CSVGPathSeg();
    }

    QVector<CSVGPathSeg *> segments;
    std::vector<SegmentBlock, SmallBlockAllocator<SegmentBlock>> blocks;
    std::size_t blockSize = 0;
    std::size_t blockUsed = 0;
    std::size_t nextBlockSize = 0; // size of the first block when known ahead
};

void CSVGElementPath::StoreRelease::operator()(SegmentStore *store) const noexcept
{
    delete store;
}

const QVector<CSVGPathSeg *> &CSVGElementPath::segmentList() const
{
    static const QVector<CSVGPathSeg *> none;
    return m_store ? m_store->segments : none;
}

namespace {
// Set while this thread reads a path's data for one build only.
thread_local bool tl_readingForBuild = false;
// A kept store's room beyond which it goes back to the pool instead.
constexpr int kSpareSegments = 4096;
} // namespace

CSVGElementPath::SegmentStore &CSVGElementPath::store()
{
    if (!m_store) {
        if (tl_readingForBuild && spareStore())
            m_store = std::move(spareStore());
        else
            m_store.reset(new SegmentStore);
    }
    return *m_store;
}

std::unique_ptr<CSVGElementPath::SegmentStore, CSVGElementPath::StoreRelease> &CSVGElementPath::spareStore()
{
    // A thread building many paths in a row (the workers behind a reading) takes nothing
    // from the model's pool for their segments, whose lock the reading takes meanwhile.
    thread_local std::unique_ptr<SegmentStore, StoreRelease> spare;
    return spare;
}

void CSVGElementPath::keepStoreForNextBuild()
{
    std::unique_ptr<SegmentStore, StoreRelease> kept = std::move(m_store);
    m_segmentsParsed = false;
    if (!kept || kept->blocks.empty() || kept->segments.capacity() > kSpareSegments)
        return;
    kept->emptyKeepingLastBlock();
    spareStore() = std::move(kept);
}

void *CSVGElementPath::allocateSegment(std::size_t size)
{
    constexpr std::size_t align = alignof(std::max_align_t);
    size = (size + align - 1) / align * align;
    SegmentStore &s = store();
    if (s.blocks.empty() || s.blockUsed + size > s.blockSize) {
        const std::size_t next = !s.blocks.empty() ? std::min(2 * s.blockSize, kLargestBlock)
            : s.nextBlockSize > 0                  ? s.nextBlockSize
                                                   : kFirstBlock;
        s.blockSize = std::max(size, next);
        s.blocks.emplace_back(static_cast<unsigned char *>(SmallBlockPool::take(s.blockSize)),
                              BlockRelease{s.blockSize});
        s.blockUsed = 0;
    }
    void *at = s.blocks.back().get() + s.blockUsed;
    s.blockUsed += size;
    return at;
}

template <class T> T *CSVGElementPath::newSegment()
{
    return new (allocateSegment(sizeof(T))) T;
}

template <class T> T *CSVGElementPath::makeSeg(double x, double y)
{
    T *s = newSegment<T>();
    s->x = x;
    s->y = y;
    return s;
}

// A drawing holds a path object per path: one more word takes every path into the
// model's next block size.
static_assert(sizeof(CSVGElementPath) <= 448, "a path fits the model's 448-byte blocks");

CSVGElementPath::CSVGElementPath(CSVGDocument *document)
    : CSVGElementShape(document, QStringLiteral("path"), CSVGElementType::Path)
{
}

CSVGElementPath::~CSVGElementPath()
{
    clearSegments();
}

void CSVGElementPath::clearSegments()
{
    // Their lists go too, not only the segments: a drawing built once and shown
    // would hold their room for every path.
    m_store.reset();
}

void CSVGElementPath::dropParsedSegments()
{
    clearSegments();
    m_segmentsParsed = false;
}

void CSVGElementPath::ensureSegments() const
{
    if (m_segmentsParsed)
        return;
    m_segmentsParsed = true;
    // Long data of 7-bit text is kept as bytes: read as it is, unless it holds references.
    static const int dKey = CSVGContext::instance().attributeId(QStringLiteral("d"));
    if (const QByteArray *bytes = dKey >= 0 ? narrowAttribute(quint16(dKey)) : nullptr) {
        if (!std::memchr(bytes->constData(), '&', size_t(bytes->size()))) {
            const_cast<CSVGElementPath *>(this)->parsePathBytes(*bytes);
            return;
        }
    }
    QString text = getAttribute(QStringLiteral("d"));
    // Most data holds no reference at all: skip four searches of a long text.
    if (text.contains(QLatin1Char('&'))) {
        for (const char *entity : {"&#xD;", "&#xA;", "&#x9;", "&#20;"})
            text.remove(QLatin1String(entity));
    }
    const_cast<CSVGElementPath *>(this)->parsePathData(text);
}

CSVGElement *CSVGElementPath::clone(bool deep)
{
    CSVGElement *copy = CSVGElementShape::clone(deep);
    // The copy took the "d" text with the other attributes.
    if (copy && copy->typeId() == typeId())
        static_cast<CSVGElementPath *>(copy)->m_segmentsParsed = !hasAttribute(QStringLiteral("d"));
    return copy;
}

int CSVGElementPath::segmentCount() const
{
    ensureSegments();
    return segmentList().size();
}

CSVGPathSegMoveto *CSVGElementPath::appendMoveto(double x, double y)
{
    ensureSegments();
    auto *s = makeSeg<CSVGPathSegMoveto>(x, y);
    store().segments.append(s);
    return s;
}

CSVGPathSegLineto *CSVGElementPath::appendLineto(double x, double y)
{
    ensureSegments();
    auto *s = makeSeg<CSVGPathSegLineto>(x, y);
    store().segments.append(s);
    return s;
}

CSVGPathSegCurvetoCubic *CSVGElementPath::appendCurvetoCubic(double x1, double y1, double x2, double y2, double x,
                                                            double y)
{
    ensureSegments();
    auto *s = makeSeg<CSVGPathSegCurvetoCubic>(x, y);
    s->x1 = x1;
    s->y1 = y1;
    s->x2 = x2;
    s->y2 = y2;
    store().segments.append(s);
    return s;
}

void CSVGElementPath::appendClosePath()
{
    ensureSegments();
    store().segments.append(newSegment<CSVGPathSegClosePath>());
    buildPath();
}

CSVGPathSeg *CSVGElementPath::segmentAt(int index) const
{
    ensureSegments();
    if (index < 0 || index >= segmentList().size())
        return nullptr;
    return segmentList().at(index);
}

CSVGPathSeg *CSVGElementPath::segmentFromEnd(int index) const
{
    ensureSegments();
    if (index < 0 || index >= segmentList().size())
        return nullptr;
    return segmentList().at(segmentList().size() - 1 - index);
}

void CSVGElementPath::removeSegment(CSVGPathSeg *segment)
{
    ensureSegments();
    // Its memory goes with the path's blocks.
    if (m_store && m_store->segments.removeOne(segment))
        segment->~CSVGPathSeg();
}

QString CSVGElementPath::pathDataText() const
{
    ensureSegments();
    QString out;
    std::vector<char16_t> buffer(256);
    const CSVGPathSeg *previous = nullptr;
    for (const CSVGPathSeg *seg : segmentList()) {
        if (previous && previous->segType() == CSVGPathSeg::ClosePath && seg->segType() == CSVGPathSeg::ClosePath)
            continue;
        int n = seg->write(buffer.data(), static_cast<int>(buffer.size()) - 1);
        if (n >= static_cast<int>(buffer.size()) - 1) {
            // Coordinates of hundreds of digits: grow rather than cut the number.
            buffer.resize(static_cast<size_t>(n) + 2);
            n = seg->write(buffer.data(), static_cast<int>(buffer.size()) - 1);
        }
        if (previous)
            out += QLatin1Char(' ');
        out += QString::fromUtf16(buffer.data(), n);
        previous = seg;
    }
    return out;
}

bool CSVGElementPath::handlePathDataAttribute(const QString &name, const QString &, bool markModified)
{
    if (name != QLatin1String("d"))
        return false;
    dropParsedSegments();
    if (markModified)
        markGeometryDirty();
    return true;
}

void CSVGElementPath::setPathDataBytes(QByteArray &&bytes, bool markModified)
{
    static const int dKey = CSVGContext::instance().attributeId(QStringLiteral("d"));
    dropParsedSegments();
    if (markModified)
        markGeometryDirty();
    setPlainAttributeBytes(quint16(dKey), std::move(bytes), markModified);
}

void CSVGElementPath::setTransformBytes(QByteArray &&bytes, bool markModified)
{
    setPlainAttributeBytes(quint16(transformKey()), std::move(bytes), markModified);
    transformChanged();
}

void CSVGElementPath::setAttribute(const QString &name, const QString &value, bool markModified)
{
    if (handlePathDataAttribute(name, value, markModified)) {
        CSVGElement::setAttribute(name, value, markModified);
        return;
    }
    CSVGElementStyleable::setAttribute(name, value, markModified);
}

void CSVGElementPath::normalizeTransform()
{
    setAttribute(QStringLiteral("d"), pathDataText(), true);
}

void CSVGElementPath::parsePathData(const QString &input)
{
    clearSegments();
    m_segmentsParsed = true;
    if (input.isNull())
        return;
    const QString text = input;
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    scanPathData(p, p + text.size());
    makeScannedSegments();
}

void CSVGElementPath::parsePathBytes(const QByteArray &bytes)
{
    clearSegments();
    m_segmentsParsed = true;
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    scanPathData(p, p + bytes.size());
    makeScannedSegments();
}

void CSVGElementPath::makeScannedSegments()
{
    // First the commands and their numbers, then the segments: so the
    // segment list and the one block of segments are sized exactly, instead
    // of a second block and a regrowth per path.
    const std::vector<double> &numbers = tl_numbers;
    const std::vector<PathCommand> &commands = tl_commands;
    std::size_t bytes = 0;
    int segments = 0;
    for (const PathCommand &c : commands)
        bytes += commandBytes(c.command, c.count, segments > 0, segments);
    store().segments.reserve(segments);
    store().nextBlockSize = bytes;

    CSVGPoint current;
    CSVGPoint subpathStart;
    // runCommand may add a number (an arc's missing flag): each command gets
    // a copy of its own.
    thread_local std::vector<double> own;
    for (const PathCommand &c : commands) {
        own.assign(numbers.begin() + c.first, numbers.begin() + c.first + c.count);
        runCommand(c.command, own, current, subpathStart);
    }
}

void CSVGElementPath::runCommand(char16_t command, std::vector<double> &nums, CSVGPoint &cur, CSVGPoint &start)
{
    const bool rel = command >= 'a' && command <= 'z';
    const char16_t upper = rel ? static_cast<char16_t>(command - 'a' + 'A') : command;
    int total = static_cast<int>(nums.size());
    // Missing numbers of a group read as 0.
    auto take = [&](int index, int count) {
        NumberGroup g{};
        for (int k = 0; k < count && index + k < total; ++k)
            g[k] = nums[index + k];
        return g;
    };
    auto groups = [&](int size, auto &&fn) {
        for (int index = 0; index < total; index += size)
            fn(take(index, size));
    };
    switch (upper) {
    case 'M': {
        if (!segmentList().isEmpty())
            store().segments.append(newSegment<CSVGPathSegClosePath>());
        NumberGroup g = take(0, 2);
        double x = g[0] + (rel ? cur.x : 0.0), y = g[1] + (rel ? cur.y : 0.0);
        appendMoveto(x, y);
        cur = start = CSVGPoint(x, y);
        for (int index = 2; index < total; index += 2) {
            g = take(index, 2);
            x = g[0] + (rel ? cur.x : 0.0);
            y = g[1] + (rel ? cur.y : 0.0);
            appendLineto(x, y);
            cur = CSVGPoint(x, y);
        }
        break;
    }
    case 'L': {
        // Whole pairs straight from the numbers; a last lone number pairs with 0.
        auto line = [&](double gx, double gy) {
            const double x = gx + (rel ? cur.x : 0.0), y = gy + (rel ? cur.y : 0.0);
            appendLineto(x, y);
            cur = CSVGPoint(x, y);
        };
        int index = 0;
        for (; index + 1 < total; index += 2)
            line(nums[index], nums[index + 1]);
        if (index < total)
            line(nums[index], 0.0);
        break;
    }
    case 'H':
        groups(1, [&](const NumberGroup &g) {
            const double x = g[0] + (rel ? cur.x : 0.0);
            appendLineto(x, cur.y);
            cur.x = x;
        });
        break;
    case 'V':
        groups(1, [&](const NumberGroup &g) {
            const double y = g[0] + (rel ? cur.y : 0.0);
            appendLineto(cur.x, y);
            cur.y = y;
        });
        break;
    case 'C':
        groups(6, [&](const NumberGroup &g) {
            const double dx = rel ? cur.x : 0.0, dy = rel ? cur.y : 0.0;
            appendCurvetoCubic(g[0] + dx, g[1] + dy, g[2] + dx, g[3] + dy, g[4] + dx, g[5] + dy);
            cur = CSVGPoint(g[4] + dx, g[5] + dy);
        });
        break;
    case 'S':
        groups(4, [&](const NumberGroup &g) {
            const double dx = rel ? cur.x : 0.0, dy = rel ? cur.y : 0.0;
            auto *s = makeSeg<CSVGPathSegCurvetoCubicSmooth>(g[2] + dx, g[3] + dy);
            s->x2 = g[0] + dx;
            s->y2 = g[1] + dy;
            store().segments.append(s);
            cur = CSVGPoint(s->x, s->y);
        });
        break;
    case 'Q':
        groups(4, [&](const NumberGroup &g) {
            const double dx = rel ? cur.x : 0.0, dy = rel ? cur.y : 0.0;
            auto *s = makeSeg<CSVGPathSegCurvetoQuadratic>(g[2] + dx, g[3] + dy);
            s->x1 = g[0] + dx;
            s->y1 = g[1] + dy;
            store().segments.append(s);
            cur = CSVGPoint(s->x, s->y);
        });
        break;
    case 'T':
        groups(2, [&](const NumberGroup &g) {
            const double dx = rel ? cur.x : 0.0, dy = rel ? cur.y : 0.0;
            store().segments.append(makeSeg<CSVGPathSegCurvetoQuadraticSmooth>(g[0] + dx, g[1] + dy));
            cur = CSVGPoint(g[0] + dx, g[1] + dy);
        });
        break;
    case 'A':
        if (total == 6) {
            nums.insert(nums.begin() + 4, 0.0);
            total = 7;
        }
        groups(7, [&](const NumberGroup &g) {
            const double dx = rel ? cur.x : 0.0, dy = rel ? cur.y : 0.0;
            auto *s = makeSeg<CSVGPathSegArc>(g[5] + dx, g[6] + dy);
            s->r1 = g[0];
            s->r2 = g[1];
            s->angle = g[2];
            auto flag = [](double v) { return std::isfinite(v) && std::trunc(v) != 0.0; };
            s->largeArcFlag = flag(g[3]);
            s->sweepFlag = flag(g[4]);
            store().segments.append(s);
            cur = CSVGPoint(s->x, s->y);
        });
        break;
    case 'Z':
        store().segments.append(newSegment<CSVGPathSegClosePath>());
        cur = start;
        break;
    default:
        break;
    }
}

QVector<CSVGElementPath::CubicPiece> CSVGElementPath::arcToCubics(double x0, double y0, double r1, double r2,
                                                                  double angle, bool largeArc, bool sweep, double x,
                                                                  double y)
{
    QVector<CubicPiece> pieces;
    if (r1 == 0.0 && r2 == 0.0)
        return pieces;
    // An arc needs both radii; one zero radius would divide by zero below.
    if (r1 == 0.0 || r2 == 0.0 || (x0 == x && y0 == y))
        return pieces;
    const double phi = angle * (kModelPi / 180.0);
    const double c = std::cos(phi), s = std::sin(phi);
    const double x1p = c * (x0 - x) / 2 + s * (y0 - y) / 2;
    const double y1p = c * (y0 - y) / 2 - s * (x0 - x) / 2;
    const double r1s = r1 * r1, r2s = r2 * r2;
    const double nval = r1s * r2s - r1s * y1p * y1p - r2s * x1p * x1p;
    double k = 0.0;
    if (nval < 0) {
        const double f = std::sqrt(1 - nval / (r1s * r2s));
        r1 *= f;
        r2 *= f;
    } else {
        const double sign = largeArc == sweep ? -1.0 : 1.0;
        k = sign * std::sqrt(nval / (r2s * x1p * x1p + r1s * y1p * y1p));
    }
    const double cxp = k * r1 * y1p / r2;
    const double cyp = -k * r2 * x1p / r1;
    const double cx = c * cxp - s * cyp + (x0 + x) / 2;
    const double cy = s * cxp + c * cyp + (y0 + y) / 2;
    const double a1 = std::atan2((y1p - cyp) / r2, (x1p - cxp) / r1);
    const double a2 = std::atan2((-y1p - cyp) / r2, (-x1p - cxp) / r1);
    const double theta1 = a1 < 0 ? a1 + kTwoPi : a1;
    double delta = a2 - a1;
    if (a2 < a1)
        delta += kTwoPi;
    if (!sweep && delta > 0)
        delta -= kTwoPi;
    if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy))
        return pieces;
    const int m = static_cast<int>(std::ceil(std::fabs(delta / kHalfPi)));
    if (m < 1)
        return pieces;
    const double d = delta / m;
    const double k4 = 2.6666666666666665 * std::pow(std::sin(d / 4), 2) / std::sin(d / 2);
    auto E = [&](double t) {
        return CSVGPoint(r1 * c * std::cos(t) - r2 * s * std::sin(t) + cx, r1 * s * std::cos(t) + r2 * c * std::sin(t) + cy);
    };
    auto Ed = [&](double t) {
        return CSVGPoint(-r1 * c * std::sin(t) - r2 * s * std::cos(t), -r1 * s * std::sin(t) + r2 * c * std::cos(t));
    };
    CSVGPoint startPt(x0, y0);
    for (int j = 0; j < m; ++j) {
        const double t = theta1 + j * d;
        const CSVGPoint dt = Ed(t);
        const CSVGPoint end = E(t + d);
        const CSVGPoint de = Ed(t + d);
        CubicPiece piece = {startPt, CSVGPoint(startPt.x + k4 * dt.x, startPt.y + k4 * dt.y),
                            CSVGPoint(end.x - k4 * de.x, end.y - k4 * de.y), end};
        pieces.append(piece);
        startPt = end;
    }
    return pieces;
}

template <class Sink> void CSVGElementPath::walkSamples(Sink &out) const
{
    ensureSegments();
    CSVGPoint cur, start, refl;
    bool open = false;
    for (const CSVGPathSeg *seg : segmentList()) {
        switch (seg->segType()) {
        case CSVGPathSeg::Moveto: {
            auto *s = static_cast<const CSVGPathSegMoveto *>(seg);
            cur = CSVGPoint(s->x, s->y);
            if (!open) {
                start = refl = cur;
                open = true;
            }
            break;
        }
        case CSVGPathSeg::Lineto: {
            auto *s = static_cast<const CSVGPathSegLineto *>(seg);
            out.add(cur);
            cur = CSVGPoint(s->x, s->y);
            out.add(cur);
            break;
        }
        case CSVGPathSeg::CurvetoCubic: {
            auto *s = static_cast<const CSVGPathSegCurvetoCubic *>(seg);
            out.cubic(cur, {s->x1, s->y1}, {s->x2, s->y2}, {s->x, s->y});
            refl = CSVGPoint(2 * s->x - s->x2, 2 * s->y - s->y2);
            cur = CSVGPoint(s->x, s->y);
            break;
        }
        case CSVGPathSeg::CurvetoQuadratic: {
            auto *s = static_cast<const CSVGPathSegCurvetoQuadratic *>(seg);
            const CubicPiece c = quadraticAsCubic(cur, {s->x1, s->y1}, {s->x, s->y});
            out.cubic(c[0], c[1], c[2], c[3]);
            cur = CSVGPoint(s->x, s->y);
            break;
        }
        case CSVGPathSeg::Arc: {
            auto *s = static_cast<const CSVGPathSegArc *>(seg);
            for (const CubicPiece &piece :
                 arcToCubics(cur.x, cur.y, s->r1, s->r2, s->angle, s->largeArcFlag, s->sweepFlag, s->x, s->y))
                out.cubic(piece[0], piece[1], piece[2], piece[3]);
            cur = CSVGPoint(s->x, s->y);
            break;
        }
        case CSVGPathSeg::CurvetoCubicSmooth: {
            auto *s = static_cast<const CSVGPathSegCurvetoCubicSmooth *>(seg);
            out.cubic(cur, refl, {s->x2, s->y2}, {s->x, s->y});
            refl = CSVGPoint(2 * s->x - s->x2, 2 * s->y - s->y2);
            cur = CSVGPoint(s->x, s->y);
            break;
        }
        case CSVGPathSeg::CurvetoQuadraticSmooth: {
            auto *s = static_cast<const CSVGPathSegCurvetoQuadraticSmooth *>(seg);
            cur = CSVGPoint(s->x, s->y);
            break;
        }
        case CSVGPathSeg::ClosePath:
            out.add(start);
            out.add(cur);
            open = false;
            break;
        default:
            break;
        }
    }
}

namespace {

// The samples as a list of points.
struct SampleList
{
    std::vector<CSVGPoint> &points;
    void add(const CSVGPoint &p) { points.push_back(p); }
    void cubic(const CSVGPoint &p0, const CSVGPoint &p1, const CSVGPoint &p2, const CSVGPoint &p3);
};

// Only the box of the samples, as the list's points make it. A curve whose control
// points lie well inside the box so far has every sample inside it too (a sample is
// a weighted mean of them; the margin is far above the arithmetic's rounding), so
// the box stays as it is without the curve's samples.
struct SampleBox
{
    std::vector<CSVGPoint> &scratch;
    bool any = false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;

    void add(const CSVGPoint &p)
    {
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
            return;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    bool holds(double lo, double hi, double from, double to) const
    {
        const double margin = 1e-9 * (1 + std::max(std::fabs(lo), std::fabs(hi)));
        return lo >= from + margin && hi <= to - margin;
    }
    void cubic(const CSVGPoint &p0, const CSVGPoint &p1, const CSVGPoint &p2, const CSVGPoint &p3)
    {
        if (any) {
            const auto [left, right] = std::minmax({p0.x, p1.x, p2.x, p3.x});
            const auto [top, bottom] = std::minmax({p0.y, p1.y, p2.y, p3.y});
            if (holds(left, right, x0, x1) && holds(top, bottom, y0, y1))
                return;
        }
        scratch.clear();
        SampleList{scratch}.cubic(p0, p1, p2, p3);
        for (const CSVGPoint &p : scratch)
            add(p);
    }
};

void SampleList::cubic(const CSVGPoint &p0, const CSVGPoint &p1, const CSVGPoint &p2, const CSVGPoint &p3)
{
    CSVGElementPath::sampleCubic(points, p0, p1, p2, p3);
}

} // namespace

void CSVGElementPath::buildPath()
{
    if (!isGeometryDirty())
        return;
    // Segments read from the "d" text only for this build are let go after it:
    // the canvas needs the painter path and the bounds, and a drawing read
    // and shown whole would otherwise hold every outline a second time.
    // Nothing can hold a segment of them; they are read again when asked for.
    const bool readForThisBuild = !m_segmentsParsed;
    {
        struct ReadingForBuild {
            explicit ReadingForBuild(bool on) { tl_readingForBuild = on; }
            ~ReadingForBuild() { tl_readingForBuild = false; }
        } reading(readForThisBuild);
        ensureSegments();
    }
    // Room up front only when the first segment adds an element anyway: the
    // room comes with the path's first element.
    const bool startsWithPoint = !segmentList().isEmpty() && (segmentList().first()->segType() == CSVGPathSeg::Moveto ||
                                                           segmentList().first()->segType() == CSVGPathSeg::Lineto);
    QPainterPath &p = painterPath();
    p = startsWithPoint ? outlineWithRoomFor(outlineElementsNeeded(segmentList())) : QPainterPath();
    CSVGPoint cur;
    CSVGPoint refl;
    bool open = false;
    for (const CSVGPathSeg *seg : segmentList()) {
        switch (seg->segType()) {
        case CSVGPathSeg::Moveto: {
            auto *s = static_cast<const CSVGPathSegMoveto *>(seg);
            p.moveTo(s->x, s->y);
            if (!open) {
                refl = CSVGPoint(s->x, s->y);
                open = true;
            }
            cur = CSVGPoint(s->x, s->y);
            break;
        }
        case CSVGPathSeg::Lineto: {
            auto *s = static_cast<const CSVGPathSegLineto *>(seg);
            p.lineTo(s->x, s->y);
            cur = CSVGPoint(s->x, s->y);
            break;
        }
        case CSVGPathSeg::CurvetoCubic: {
            auto *s = static_cast<const CSVGPathSegCurvetoCubic *>(seg);
            p.cubicTo(s->x1, s->y1, s->x2, s->y2, s->x, s->y);
            refl = CSVGPoint(2 * s->x - s->x2, 2 * s->y - s->y2);
            cur = CSVGPoint(s->x, s->y);
            break;
        }
        case CSVGPathSeg::CurvetoQuadratic: {
            auto *s = static_cast<const CSVGPathSegCurvetoQuadratic *>(seg);
            addQuadratic(p, CSVGPoint(s->x1, s->y1), CSVGPoint(s->x, s->y));
            refl = CSVGPoint(2 * s->x - s->x1, 2 * s->y - s->y1);
            cur = CSVGPoint(s->x, s->y);
            break;
        }
        case CSVGPathSeg::Arc: {
            auto *s = static_cast<const CSVGPathSegArc *>(seg);
            for (const CubicPiece &piece :
                 arcToCubics(cur.x, cur.y, s->r1, s->r2, s->angle, s->largeArcFlag, s->sweepFlag, s->x, s->y))
                p.cubicTo(piece[1].x, piece[1].y, piece[2].x, piece[2].y, piece[3].x, piece[3].y);
            cur = CSVGPoint(s->x, s->y);
            break;
        }
        case CSVGPathSeg::CurvetoCubicSmooth: {
            auto *s = static_cast<const CSVGPathSegCurvetoCubicSmooth *>(seg);
            p.cubicTo(refl.x, refl.y, s->x2, s->y2, s->x, s->y);
            refl = CSVGPoint(2 * s->x - s->x2, 2 * s->y - s->y2);
            cur = CSVGPoint(s->x, s->y);
            break;
        }
        case CSVGPathSeg::CurvetoQuadraticSmooth: {
            auto *s = static_cast<const CSVGPathSegCurvetoQuadraticSmooth *>(seg);
            addQuadratic(p, refl, CSVGPoint(s->x, s->y));
            refl = CSVGPoint(2 * s->x - refl.x, 2 * s->y - refl.y);
            cur = CSVGPoint(s->x, s->y);
            break;
        }
        case CSVGPathSeg::ClosePath:
            p.closeSubpath();
            open = false;
            break;
        default:
            break;
        }
    }
    // Only the bounds of the sampled points are kept; the point list itself
    // (two points a line) is built when a hit test asks for it.
    thread_local std::vector<CSVGPoint> scratch;
    SampleBox box{scratch};
    walkSamples(box);
    // They are the path's bounds at once: nothing else changes them before the
    // build finishes.
    if (!box.any)
        setNoBounds();
    else
        setBoundsRect(CSVGRect(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0));
    m_points = QVector<CSVGPoint>();
    m_pointsValid = false;
    if (readForThisBuild)
        keepStoreForNextBuild();
    finishBuildPath();
}

const QVector<CSVGPoint> &CSVGElementPath::flattenedPoints() const
{
    if (!m_pointsValid) {
        thread_local std::vector<CSVGPoint> out;
        flattenSegments(out);
        m_points.resize(static_cast<int>(out.size()));
        std::copy(out.begin(), out.end(), m_points.begin());
        m_pointsValid = true;
    }
    return m_points;
}

void CSVGElementPath::sampleCubic(std::vector<CSVGPoint> &out, const CSVGPoint &p0, const CSVGPoint &p1,
                                  const CSVGPoint &p2, const CSVGPoint &p3)
{
    out.push_back(p0);
    CSVGPoint last = p0;
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0, u = 1 - t;
        const CSVGPoint b(u * u * u * p0.x + 3 * t * u * u * p1.x + 3 * t * t * u * p2.x + t * t * t * p3.x,
                          u * u * u * p0.y + 3 * t * u * u * p1.y + 3 * t * t * u * p2.y + t * t * t * p3.y);
        if (std::fabs(b.x - last.x) >= 1.0 || std::fabs(b.y - last.y) >= 1.0) {
            out.push_back(b);
            last = b;
        }
    }
}

void CSVGElementPath::flattenSegments(std::vector<CSVGPoint> &out) const
{
    // Collected in a plain vector owned by the caller's thread, so a drawing of
    // many paths does not allocate one per path.
    out.clear();
    // Two points per line and per close: exact for outlines made of lines.
    ensureSegments();
    out.reserve(2 * static_cast<size_t>(segmentList().size()));
    SampleList list{out};
    walkSamples(list);
}

void CSVGElementPath::updateBounds()
{
    // buildPath set the bounds of the sampled points already; the base would take the
    // outline's.
}

bool CSVGElementPath::hitTestOutline(double x, int y, QString &, QString &elementId)
{
    if (CSVGContext::pointInPolygon(flattenedPoints(), toElementPoint(x, y))) {
        elementId = getId();
        return true;
    }
    return false;
}
