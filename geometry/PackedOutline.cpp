#include "PackedOutline.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// QPainterPath's four element kinds fit two bits.
constexpr std::uint32_t kKindsPerByte = 4;

// As the painter path's own building compares a new point with the last one.
bool samePoint(const QPainterPath::Element &a, const QPainterPath::Element &b)
{
    return QPointF(a) == QPointF(b);
}

bool finite(const QPainterPath::Element &e)
{
    return std::isfinite(e.x) && std::isfinite(e.y);
}

// Painter paths of the element kinds of outlines built lately on this thread. An
// outline of the same kinds is built as a copy of one, its points written in place:
// building element by element costs several times as much (each line and curve
// checks, compares and grows the path), which painting pays for every shape.
struct KindsTemplate {
    std::uint32_t countAndRule = 0;
    std::vector<std::uint8_t> kinds;
    QPainterPath path;
};
struct TemplateShelf {
    std::array<KindsTemplate, 8> templates;
    std::size_t next = 0;

    const QPainterPath *find(std::uint32_t countAndRule, const std::uint8_t *kinds, std::size_t bytes) const
    {
        for (const KindsTemplate &t : templates)
            if (t.countAndRule == countAndRule && t.kinds.size() == bytes && std::memcmp(t.kinds.data(), kinds, bytes) == 0)
                return &t.path;
        return nullptr;
    }
    void keep(std::uint32_t countAndRule, const std::uint8_t *kinds, std::size_t bytes, const QPainterPath &path)
    {
        KindsTemplate &t = templates[next];
        next = (next + 1) % templates.size();
        t.countAndRule = countAndRule;
        t.kinds.assign(kinds, kinds + bytes);
        t.path = path;
    }
};
thread_local TemplateShelf tl_shelf;
// Larger outlines are few and costly to paint anyway: they are not kept as templates.
constexpr std::uint32_t kLargestTemplate = 1024;

} // namespace

std::size_t PackedOutline::blockBytes(std::uint32_t count)
{
    return sizeof(Header) + std::size_t(count) * 2 * sizeof(double) + (count + kKindsPerByte - 1) / kKindsPerByte;
}

PackedOutline::PackedOutline(const PackedOutline &other) noexcept : m_block(other.m_block)
{
    if (m_block)
        m_block->references.fetch_add(1, std::memory_order_relaxed);
}

PackedOutline &PackedOutline::operator=(const PackedOutline &other) noexcept
{
    if (other.m_block)
        other.m_block->references.fetch_add(1, std::memory_order_relaxed);
    release();
    m_block = other.m_block;
    return *this;
}

PackedOutline::PackedOutline(PackedOutline &&other) noexcept : m_block(other.m_block)
{
    other.m_block = nullptr;
}

PackedOutline &PackedOutline::operator=(PackedOutline &&other) noexcept
{
    if (this != &other) {
        release();
        m_block = other.m_block;
        other.m_block = nullptr;
    }
    return *this;
}

PackedOutline::~PackedOutline()
{
    release();
}

void PackedOutline::release() noexcept
{
    // The only holder frees without the atomic step: no one else holds the block to copy
    // it, and the step waits for every store before it, a freshly copied outline's too.
    if (m_block && (m_block->references.load(std::memory_order_acquire) == 1 ||
                    m_block->references.fetch_sub(1, std::memory_order_acq_rel) == 1)) {
        m_block->~Header();
        std::free(m_block);
    }
    m_block = nullptr;
}

PackedOutline PackedOutline::copiedHere() const
{
    PackedOutline copy;
    if (!m_block)
        return copy;
    const std::size_t size = bytes();
    void *memory = std::malloc(size);
    if (!memory)
        throw std::bad_alloc();
    std::memcpy(memory, m_block, size);
    copy.m_block = static_cast<Header *>(memory);
    new (&copy.m_block->references) std::atomic<std::uint32_t>(1);
    return copy;
}

bool PackedOutline::operator==(const PackedOutline &other) const
{
    if (m_block == other.m_block)
        return true;
    if (!m_block || !other.m_block || m_block->countAndRule != other.m_block->countAndRule)
        return false;
    return std::memcmp(m_block + 1, other.m_block + 1, bytes() - sizeof(Header)) == 0;
}

bool PackedOutline::canPack(const QPainterPath &path)
{
    const int count = path.elementCount();
    if (count == 0 || path.elementAt(0).type != QPainterPath::MoveToElement)
        return false;
    // Building again goes through moveTo, lineTo and cubicTo, which leave out what
    // they were never given here: a move after a move replaces it, a line to the
    // point it starts from and a curve of one point are dropped.
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        if (!finite(e))
            return false;
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (i > 0 && path.elementAt(i - 1).type == QPainterPath::MoveToElement)
                return false;
            break;
        case QPainterPath::LineToElement:
            if (samePoint(e, path.elementAt(i - 1)))
                return false;
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= count)
                return false;
            const QPainterPath::Element &c2 = path.elementAt(i + 1);
            const QPainterPath::Element &end = path.elementAt(i + 2);
            if (c2.type != QPainterPath::CurveToDataElement || end.type != QPainterPath::CurveToDataElement ||
                !finite(c2) || !finite(end))
                return false;
            if (samePoint(path.elementAt(i - 1), e) && samePoint(e, c2) && samePoint(c2, end))
                return false;
            i += 2;
            break;
        }
        default:
            // A curve's data without its curve.
            return false;
        }
    }
    return true;
}

PackedOutline PackedOutline::of(const QPainterPath &path)
{
    PackedOutline packed;
    if (!canPack(path))
        return packed;
    const std::uint32_t count = static_cast<std::uint32_t>(path.elementCount());
    const std::size_t size = blockBytes(count);
    void *memory = std::malloc(size);
    if (!memory)
        throw std::bad_alloc();
    std::memset(memory, 0, size);
    auto *block = static_cast<Header *>(memory);
    new (&block->references) std::atomic<std::uint32_t>(1);
    block->countAndRule = count | (path.fillRule() == Qt::WindingFill ? kWindingBit : 0u);
    packed.m_block = block;
    auto *xy = reinterpret_cast<double *>(block + 1);
    auto *kinds = reinterpret_cast<std::uint8_t *>(xy + 2 * std::size_t(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        const QPainterPath::Element &e = path.elementAt(static_cast<int>(i));
        xy[2 * i] = e.x;
        xy[2 * i + 1] = e.y;
        kinds[i / kKindsPerByte] |= static_cast<std::uint8_t>(e.type << (2 * (i % kKindsPerByte)));
    }
    return packed;
}

const double *PackedOutline::coordinates() const
{
    return reinterpret_cast<const double *>(m_block + 1);
}

const std::uint8_t *PackedOutline::kinds() const
{
    return reinterpret_cast<const std::uint8_t *>(coordinates() + 2 * std::size_t(count()));
}

int PackedOutline::elementCount() const
{
    return m_block ? static_cast<int>(count()) : 0;
}

std::size_t PackedOutline::bytes() const
{
    return m_block ? blockBytes(count()) : 0;
}

template <typename Map>
QPainterPath PackedOutline::build(const Map &map) const
{
    if (!m_block)
        return QPainterPath();
    const std::uint32_t count = this->count();
    const double *xy = coordinates();
    const std::uint8_t *kind = kinds();
    const std::size_t kindBytes = (count + kKindsPerByte - 1) / kKindsPerByte;
    if (const QPainterPath *shaped = tl_shelf.find(m_block->countAndRule, kind, kindBytes)) {
        QPainterPath out = *shaped;
        for (std::uint32_t i = 0; i < count; ++i) {
            const QPointF p = map(xy[2 * i], xy[2 * i + 1]);
            out.setElementPositionAt(static_cast<int>(i), p.x(), p.y());
        }
        return out;
    }
    // The first element is a move (packing checked): a path begun at a point has room
    // for that one only, where an empty path takes room for sixteen.
    QPainterPath out(map(xy[0], xy[1]));
    out.reserve(static_cast<int>(count));
    if (m_block->countAndRule & kWindingBit)
        out.setFillRule(Qt::WindingFill);
    for (std::uint32_t i = 1; i < count; ++i) {
        const QPointF p = map(xy[2 * i], xy[2 * i + 1]);
        switch ((kind[i / kKindsPerByte] >> (2 * (i % kKindsPerByte))) & 3) {
        case QPainterPath::MoveToElement:
            out.moveTo(p);
            break;
        case QPainterPath::LineToElement:
            out.lineTo(p);
            break;
        default:
            // A curve and its two data elements, as packing checked.
            out.cubicTo(p, map(xy[2 * i + 2], xy[2 * i + 3]), map(xy[2 * i + 4], xy[2 * i + 5]));
            i += 2;
            break;
        }
    }
    if (count <= kLargestTemplate && out.elementCount() == static_cast<int>(count)) {
        tl_shelf.keep(m_block->countAndRule, kind, kindBytes, out);
        // The template is never handed out: what the caller does with its path,
        // the paint engine's converted copy included, stays with the caller's.
        out.setElementPositionAt(0, out.elementAt(0).x, out.elementAt(0).y);
    }
    return out;
}

QPainterPath PackedOutline::path() const
{
    return build([](double x, double y) { return QPointF(x, y); });
}

bool PackedOutline::sameKindsAs(const PackedOutline &other) const
{
    if (!m_block || !other.m_block)
        return false;
    if (m_block == other.m_block)
        return true;
    if (m_block->countAndRule != other.m_block->countAndRule)
        return false;
    const std::size_t kindBytes = (count() + kKindsPerByte - 1) / kKindsPerByte;
    return std::memcmp(kinds(), other.kinds(), kindBytes) == 0;
}

void PackedOutline::writeInto(QPainterPath &into, const PackedOutline &held) const
{
    if (!m_block) {
        into = QPainterPath();
        return;
    }
    if (!sameKindsAs(held) || into.elementCount() != static_cast<int>(count())) {
        into = path();
        return;
    }
    const std::uint32_t count = this->count();
    const double *xy = coordinates();
    for (std::uint32_t i = 0; i < count; ++i)
        into.setElementPositionAt(static_cast<int>(i), xy[2 * i], xy[2 * i + 1]);
}

QPainterPath PackedOutline::mapped(const QTransform &transform) const
{
    const QTransform::TransformationType type = transform.type();
    if (type == QTransform::TxNone)
        return path();
    if (type == QTransform::TxProject)
        return transform.map(path());
    // QTransform maps a path's elements as it maps single points.
    QPainterPath out = build([&transform](double x, double y) { return transform.map(QPointF(x, y)); });
    if (out.elementCount() == elementCount())
        return out;
    // Points the transform brought together: the building left some out.
    return transform.map(path());
}
