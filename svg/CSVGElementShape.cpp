#include "CSVGElementShape.h"

#include "svg/context/SmallBlockPool.h"
#include "svg/context/CSVGContext.h"
#include "svg/context/KnownAttributeKey.h"
#include "CSVGDocument.h"
#include "CSVGElementImage.h"
#include "CSVGElementUse.h"
#include "geometry/CSVGUtils.h"
#include "geometry/DouglasPeuckerSimplify.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// The id of "clip-path", asked for in every shape's painting: looked up once, as a
// lookup takes the vocabulary's lock, which painting threads would contend for.
quint16 clipPathId()
{
    static const quint16 id = static_cast<quint16>(CSVGContext::instance().attributeId(QStringLiteral("clip-path")));
    return id;
}

CSVGElementShape *shapeOf(CSVGElement *e)
{
    return e ? e->toShape() : nullptr;
}

} // namespace

CSVGElementShape::CSVGElementShape(CSVGDocument *document, const QString &tag, quint16 typeId)
    : CSVGElementStyleable(document, tag, typeId)
{
}

struct CSVGElementShape::EditMarks {
    static void *operator new(std::size_t size) { return SmallBlockPool::take(size); }
    static void operator delete(void *block, std::size_t size) noexcept { SmallBlockPool::giveBack(block, size); }

    QVector<int> vertices;
    QPainterPath area;
    QRectF labelRect;
};

void CSVGElementShape::MarksRelease::operator()(EditMarks *marks) const noexcept
{
    delete marks;
}

CSVGElementShape::EditMarks &CSVGElementShape::marks()
{
    if (!m_marks)
        m_marks.reset(new EditMarks);
    return *m_marks;
}

const QVector<int> &CSVGElementShape::markedVertices() const
{
    static const QVector<int> none;
    return m_marks ? m_marks->vertices : none;
}

QRectF CSVGElementShape::labelRect() const
{
    return m_marks ? m_marks->labelRect : QRectF();
}

void CSVGElementShape::setLabelRect(const QRectF &rect)
{
    if (m_marks || rect != QRectF())
        marks().labelRect = rect;
}

CSVGElementShape::~CSVGElementShape()
{
    if (CSVGDocument *document = ownerDocument())
        emit document->shapeDeleted(this);
}

QTransform CSVGElementShape::toTransform(const CSVGMatrix &m)
{
    return QTransform(m.a, m.b, m.c, m.d, m.e, m.f);
}

void CSVGElementShape::invalidateCache()
{
    if (typeId() == CSVGElementType::G) {
        for (CSVGElement *child : children()) {
            if (child->isShape())
                child->invalidateCache();
        }
        return;
    }
    // Emptied, not freed: a caller may hold the list of marks.
    if (m_marks) {
        m_marks->vertices.clear();
        m_marks->area = QPainterPath();
    }
}

std::set<QString> CSVGElementShape::attributeNames() const
{
    std::set<QString> names = CSVGElementStyleable::attributeNames();
    names.insert(QStringLiteral("transform"));
    return names;
}

void CSVGElementShape::resize(int, int) {}

bool CSVGElementShape::hitTestOutline(double, int, QString &, QString &)
{
    return false;
}

bool CSVGElementShape::intersectsRect(const CSVGRect &rect)
{
    if (ownerDocument() && ownerDocument()->rootElement() == this)
        return false;
    const CSVGRect b = m_bounds.transformed(matrix());
    const CSVGPoint corners[] = {{b.x, b.y}, {b.x, b.y + b.height}, {b.x + b.width, b.y},
                                 {b.x + b.width, b.y + b.height}};
    for (const CSVGPoint &c : corners) {
        if (rect.contains(c))
            return true;
    }
    return false;
}

int CSVGElementShape::handleIndexAt(int x, int y, const CSVGMatrix &m)
{
    buildPath();
    CSVGMatrix inv = m;
    inv.multiply(matrix());
    inv.invert();
    const CSVGPoint p = inv.map(CSVGPoint(x, y));
    const int X = static_cast<int>(m_bounds.x);
    const int Y = static_cast<int>(m_bounds.y);
    const int W = static_cast<int>(m_bounds.width);
    const int H = static_cast<int>(m_bounds.height);
    const double left = X, top = Y, right = X + W, bottom = Y + H;
    const double midX = X + W / 2, midY = Y + H / 2;
    auto near = [](double a, double b) { return std::fabs(a - b) < 3.0; };
    if (near(p.x, left) && near(p.y, top))
        return 100001;
    if (near(p.x, right) && near(p.y, top))
        return 100003;
    if (near(p.x, left) && near(p.y, bottom))
        return 100007;
    if (near(p.x, right) && near(p.y, bottom))
        return 100005;
    if (near(p.x, left) && near(p.y, midY))
        return 100008;
    if (near(p.x, midX) && near(p.y, top))
        return 100002;
    if (near(p.x, right) && near(p.y, midY))
        return 100004;
    if (near(p.x, midX) && near(p.y, bottom))
        return 100006;
    if (near(p.x, midX) && near(p.y, top - 30))
        return 100009;
    return -1;
}

void CSVGElementShape::buildPath()
{
    finishBuildPath();
}

namespace {
// Outline builds of this thread, for tests and benchmarks that count work.
thread_local quint64 tl_outlineBuilds = 0;
} // namespace

quint64 CSVGElementShape::outlineBuilds()
{
    return tl_outlineBuilds;
}

bool CSVGElementShape::outlineCurrent() const
{
    if (isGeometryDirty())
        return false;
    if (!m_followsReferences)
        return true;
    const CSVGDocument *document = ownerDocument();
    return !document || m_builtAt == document->geometryGeneration();
}

QPainterPath CSVGElementShape::outlineWithRoomFor(int elements)
{
    QPainterPath outline(QPointF(0, 0));
    outline.reserve(elements);
    return outline;
}

void CSVGElementShape::finishBuildPath()
{
    // Bounds are kept until the element or a descendant changes: a container asked again
    // answers at once instead of walking its subtree, so nesting costs nothing extra.
    if (outlineCurrent())
        return;
    ++tl_outlineBuilds;
    ++m_builds;
    updateBounds();
    m_followsReferences = typeId() == CSVGElementType::Use;
    for (CSVGElement *child : children()) {
        const CSVGElementShape *shape = shapeOf(child);
        if (shape && shape->m_followsReferences) {
            m_followsReferences = true;
            break;
        }
    }
    if (isGeometryDirty()) {
        // A shape whose build wrote no outline (a group, a reference) keeps the one it had.
        if (m_outlineWritten) {
            m_outlineWritten = false;
            keepBoundsOfBuiltOutline();
            m_outline = PackedOutline::of(m_path);
            if (!m_outline.isNull())
                m_path = QPainterPath();
        }
        setGeometryDirty(false);
    }
    // Read only where it counts: a path built while the drawing is still being read
    // must not look at the count the reading moves on.
    if (m_followsReferences) {
        if (const CSVGDocument *document = ownerDocument())
            m_builtAt = document->geometryGeneration();
    }
}

void CSVGElementShape::copyOutlineHere()
{
    if (!outlineUnpacked()) {
        m_outline = m_outline.copiedHere();
        return;
    }
    if (m_path.elementCount() == 0)
        return;
    QPainterPath own(m_path);
    // Writing one element makes the copy its own, elements included.
    const QPainterPath::Element first = own.elementAt(0);
    own.setElementPositionAt(0, first.x, first.y);
    m_path = own;
}

void CSVGElementShape::normalize()
{
    setGeometryDirty(true);
    buildPath();
}

void CSVGElementShape::updateBounds()
{
    if (childCount() == 0)
        return;
    setNoBounds();
    for (CSVGElement *child : children()) {
        CSVGElementShape *shape = shapeOf(child);
        if (!shape)
            continue;
        shape->buildPath();
        // A child of no width or no height (a vertical or horizontal line) is drawn too.
        if (!shape->m_boundsHold)
            continue;
        // The child's own transform is the map into this element's coordinates: unlike the
        // accumulated matrices it is never stale, so the kept bounds stay true.
        const CSVGRect t = shape->m_bounds.transformed(child->transformMatrix());
        if (!m_boundsHold) {
            setBoundsRect(t);
        } else {
            const double x0 = std::min(m_bounds.x, t.x);
            const double y0 = std::min(m_bounds.y, t.y);
            const double x1 = std::max(m_bounds.x + m_bounds.width, t.x + t.width);
            const double y1 = std::max(m_bounds.y + m_bounds.height, t.y + t.height);
            m_bounds = CSVGRect(x0, y0, x1 - x0, y1 - y0);
        }
    }
}

QPainterPath CSVGElementShape::path()
{
    buildPath();
    return outlineUnpacked() ? m_path : m_outline.path();
}

const QPainterPath &CSVGElementShape::pathInto(OutlineScratch &scratch)
{
    buildPath();
    return outlineUnpacked() ? scratch.hold(m_path) : scratch.write(m_outline);
}

CSVGRect CSVGElementShape::localBounds()
{
    buildPath();
    return m_bounds;
}

bool CSVGElementShape::hasBounds()
{
    buildPath();
    return m_boundsHold;
}

QPainterPath CSVGElementShape::transformedPath()
{
    buildPath();
    const QTransform toParent = toTransform(matrix());
    QPainterPath result = outlineUnpacked() ? toParent.map(m_path) : m_outline.mapped(toParent);
    for (CSVGElement *child : children()) {
        if (CSVGElementShape *shape = shapeOf(child))
            result.addPath(shape->transformedPath());
    }
    return result;
}

HeldOutline CSVGElementShape::transformedOutline()
{
    buildPath();
    if (children().isEmpty() && !outlineUnpacked() && toTransform(matrix()).type() == QTransform::TxNone)
        return HeldOutline(m_outline);
    return HeldOutline(transformedPath());
}

void CSVGElementShape::keepBoundsOfBuiltOutline()
{
    // What bounds() answers for a shape of its own outline alone in place, taken from the
    // outline as built: asked later, the outline would be built again from its packed
    // form, the same elements, for its box alone. Built ahead, this runs on the workers.
    const CSVGMatrix now = matrix();
    if (!children().isEmpty() || m_followsReferences || toTransform(now).type() != QTransform::TxNone)
        return;
    keepBounds(now, boxOf(m_bounds.transformed(now), m_path));
}

// The outline's box where it has one, else the declared bounds in place.
CSVGRect CSVGElementShape::boxOf(const CSVGRect &declared, const QPainterPath &outline)
{
    CSVGRect out = declared;
    if (!outline.isEmpty())
        out.fromQRectF(outline.boundingRect());
    return out;
}

void CSVGElementShape::keepBounds(const CSVGMatrix &at, const CSVGRect &box)
{
    m_keptBounds.matrix = at;
    m_keptBounds.bounds = box;
    m_keptBounds.build = m_builds;
    m_keptBounds.valid = true;
}

bool CSVGElementShape::keptBoundsHold() const
{
    const CSVGMatrix &m = m_keptBounds.matrix;
    const CSVGMatrix now = matrix();
    return m_keptBounds.valid && m_keptBounds.build == m_builds && m.a == now.a && m.b == now.b && m.c == now.c &&
           m.d == now.d && m.e == now.e && m.f == now.f;
}

CSVGRect CSVGElementShape::bounds()
{
    buildPath();
    // Only an outline of its own that stands until the next build: a clip path builds
    // on every request, and children or references change without this shape's build.
    const bool keepable = children().isEmpty() && !isGeometryDirty() && !m_followsReferences;
    if (keepable && keptBoundsHold())
        return m_keptBounds.bounds;
    const CSVGRect out = boxOf(m_bounds.transformed(matrix()), transformedPath());
    if (keepable)
        keepBounds(matrix(), out);
    return out;
}

QPolygonF CSVGElementShape::largestPolygon(const QPainterPath &path)
{
    return largestPolygon(path,
                          CSVGContext::instance().value(QStringLiteral("BezierFlatteningThreshold")).toDouble());
}

QPolygonF CSVGElementShape::largestPolygon(const QPainterPath &path, double threshold)
{
    const QList<QPolygonF> polys = CSVGUtils::flattenPath(path, QTransform(), threshold);
    QPolygonF best;
    double bestArea = -1.0;
    for (const QPolygonF &poly : polys) {
        const QRectF r = poly.boundingRect();
        const double area = r.width() * r.height();
        if (area > bestArea) {
            bestArea = area;
            best = poly;
        }
    }
    return best;
}

QPolygonF CSVGElementShape::outlinePolygon(bool *closed)
{
    QPolygonF poly = largestPolygon(transformedPath());
    const bool isClosed = poly.size() > 1 && poly.first() == poly.last();
    if (isClosed)
        poly.removeLast();
    if (closed)
        *closed = isClosed;
    return poly;
}

QList<CSVGElement *> CSVGElementShape::collectLeafShapes(CSVGElement *element)
{
    QList<CSVGElement *> out;
    if (!element)
        return out;
    if (element->childCount() == 0) {
        if (element->isShape())
            out.append(element);
        return out;
    }
    for (CSVGElement *child : element->children()) {
        if (child->isShape())
            out += collectLeafShapes(child);
    }
    return out;
}

QList<QPolygonF> CSVGElementShape::offsetOutline(double delta, double arcTolerance, ClipperLib::JoinType joinType,
                                                 ClipperLib::EndType endType)
{
    QList<QPolygonF> result;
    const QPolygonF poly = largestPolygon(transformedPath());
    if (poly.isEmpty())
        return result;
    constexpr double kScale = 10000.0;
    ClipperLib::Path in;
    in.reserve(poly.size());
    for (const QPointF &p : poly)
        in.emplace_back(static_cast<ClipperLib::cInt>(p.x() * kScale), static_cast<ClipperLib::cInt>(p.y() * kScale));
    ClipperLib::ClipperOffset offset(2.0, arcTolerance * kScale);
    offset.AddPath(in, joinType, endType);
    ClipperLib::Paths out;
    offset.Execute(out, delta * kScale);
    DouglasPeuckerSimplify simplifier;
    for (const ClipperLib::Path &path : out) {
        if (path.empty())
            continue;
        QPolygonF closed;
        closed.reserve(static_cast<int>(path.size()) + 1);
        for (const ClipperLib::IntPoint &ip : path)
            closed.append(QPointF(ip.X / kScale, ip.Y / kScale));
        closed.append(closed.first());
        const QPolygonF simplified = simplifier.simplify(closed, 1e-6);
        result.append(simplified.size() < 3 ? closed : simplified);
    }
    return result;
}

QPainterPath CSVGElementShape::markVerticesInRect(const CSVGRect &rect)
{
    if (typeId() == CSVGElementType::G) {
        for (CSVGElement *child : children()) {
            if (CSVGElementShape *shape = shapeOf(child))
                shape->markVerticesInRect(rect);
        }
        emitChanged();
        return QPainterPath();
    }
    const QPolygonF poly = outlinePolygon();
    if (poly.isEmpty())
        return QPainterPath();
    QPainterPath r;
    r.addRect(rect.toQRectF());
    EditMarks &m = marks();
    m.area = m.area.united(r);
    for (int i = 0; i < poly.size(); ++i) {
        if (rect.contains(CSVGPoint(poly.at(i).x(), poly.at(i).y())) && !m.vertices.contains(i))
            m.vertices.append(i);
    }
    emitChanged();
    return QPainterPath();
}

QPainterPath CSVGElementShape::markedArea() const
{
    QPainterPath out = m_marks ? m_marks->area : QPainterPath();
    for (CSVGElement *child : children()) {
        if (CSVGElementShape *shape = child->toShape())
            out.addPath(shape->markedArea());
    }
    return out;
}

void CSVGElementShape::scaleAboutCentre(double sx, double sy)
{
    const CSVGRect b = bounds();
    const double cx = b.x + b.width * 0.5;
    const double cy = b.y + b.height * 0.5;
    CSVGMatrix m = matrix();
    m.translate(-cx, -cy);
    m.scale(sx, sy);
    m.translate(cx, cy);
    setAttribute(QStringLiteral("transform"), m.toString(), true);
    updateMatrix(nullptr, true);
}

void CSVGElementShape::resizeTo(int width, int height)
{
    const CSVGRect b = bounds();
    // A box without extent on an axis cannot be stretched there: keep that axis.
    const double sx = std::fabs(b.width) < 5e-7 ? 1.0 : width / b.width;
    const double sy = std::fabs(b.height) < 5e-7 ? 1.0 : height / b.height;
    scaleAboutCentre(sx, sy);
}

QString CSVGElementShape::styleValue(const QString &name)
{
    const PropertyMap &computed = computedStyle();
    // A name not in the vocabulary has no value: looking it up enters nothing.
    const int id = CSVGContext::instance().knownAttributeId(name);
    return id < 0 ? QString() : computed.value(static_cast<quint16>(id));
}

CSVGPoint CSVGElementShape::toElementPoint(double x, double y) const
{
    CSVGMatrix inv = matrix();
    inv.invert();
    return inv.map(CSVGPoint(x, y));
}

double CSVGElementShape::computedNumber(quint16 id)
{
    return CSVGContext::textToNumber(computedStyle().value(id));
}

bool CSVGElementShape::readyToPaintOnAnyThread()
{
    switch (typeId()) {
    case CSVGElementType::Path:
    case CSVGElementType::Rect:
    case CSVGElementType::Circle:
    case CSVGElementType::Ellipse:
    case CSVGElementType::Line:
    case CSVGElementType::Polygon:
    case CSVGElementType::Polyline:
        break;
    default:
        return false;
    }
    if (!outlineCurrent())
        return false;
    // The style is computed here, where the parents' styles may be computed too.
    if (!computedStyle().value(clipPathId()).isEmpty())
        return false;
    // A position mark paints text, and notes where.
    return positionMark().isEmpty();
}

QString CSVGElementShape::positionMark() const
{
    // Asked for each shape painted: without the vocabulary's lock (a name of the
    // program's own, but entered as a file holds it: by name when the vocabulary lacks it).
    static const KnownAttributeKey key(QStringLiteral("position_id"));
    const QString positionId = plainAttribute(key);
    return positionId == QLatin1String("-1") ? QString() : positionId;
}

void CSVGElementShape::setGeometryAttribute(const QString &name, const QString &value, bool markModified,
                                            std::initializer_list<GeometryField> fields)
{
    for (const GeometryField &f : fields) {
        if (name != QLatin1String(f.name))
            continue;
        *f.member = CSVGContext::textToNumber(value);
        if (markModified)
            markGeometryDirty();
        CSVGElement::setAttribute(name, value, markModified);
        return;
    }
    CSVGElementStyleable::setAttribute(name, value, markModified);
}
