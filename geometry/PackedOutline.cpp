#include "PackedOutline.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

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

} // namespace

void PackedOutline::Release::operator()(Header *block) const noexcept
{
    std::free(block);
}

std::size_t PackedOutline::blockBytes(std::uint32_t count)
{
    return sizeof(Header) + std::size_t(count) * 2 * sizeof(double) + (count + kKindsPerByte - 1) / kKindsPerByte;
}

PackedOutline::PackedOutline(const PackedOutline &other)
{
    *this = other;
}

PackedOutline &PackedOutline::operator=(const PackedOutline &other)
{
    if (this == &other)
        return *this;
    if (!other.m_block) {
        m_block.reset();
        return *this;
    }
    const std::size_t size = other.bytes();
    void *copy = std::malloc(size);
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, other.m_block.get(), size);
    m_block.reset(static_cast<Header *>(copy));
    return *this;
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
    block->count = count;
    block->fillRule = static_cast<std::uint8_t>(path.fillRule());
    packed.m_block.reset(block);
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
    return reinterpret_cast<const double *>(m_block.get() + 1);
}

const std::uint8_t *PackedOutline::kinds() const
{
    return reinterpret_cast<const std::uint8_t *>(coordinates() + 2 * std::size_t(m_block->count));
}

int PackedOutline::elementCount() const
{
    return m_block ? static_cast<int>(m_block->count) : 0;
}

std::size_t PackedOutline::bytes() const
{
    return m_block ? blockBytes(m_block->count) : 0;
}

template <typename Map>
QPainterPath PackedOutline::build(const Map &map) const
{
    if (!m_block)
        return QPainterPath();
    const std::uint32_t count = m_block->count;
    const double *xy = coordinates();
    const std::uint8_t *kind = kinds();
    // The first element is a move (packing checked): a path begun at a point has room
    // for that one only, where an empty path takes room for sixteen.
    QPainterPath out(map(xy[0], xy[1]));
    out.reserve(static_cast<int>(count));
    if (m_block->fillRule != Qt::OddEvenFill)
        out.setFillRule(static_cast<Qt::FillRule>(m_block->fillRule));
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
    return out;
}

QPainterPath PackedOutline::path() const
{
    return build([](double x, double y) { return QPointF(x, y); });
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
