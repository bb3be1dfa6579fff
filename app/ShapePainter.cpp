#include "ShapePainter.h"

#include "ShapePaintPass.h"

#include "svg/CSVGDocument.h"
#include "svg/CSVGElementImage.h"
#include "svg/CSVGElementShape.h"
#include "svg/CSVGElementUse.h"
#include "svg/EditSession.h"
#include "svg/context/CSVGContext.h"
#include "geometry/BevelStroke.h"
#include "geometry/OutlineScratch.h"
#include "geometry/ShapePathCache.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonObject>
#include <QMatrix>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr int kPainterToolMarkVertices = 28;
constexpr int kPainterToolNodeEdit = 27;
constexpr int kPainterToolFrame = 10;

bool paintsAsContainer(quint16 t)
{
    return t == CSVGElementType::G || t == CSVGElementType::Svg || t == CSVGElementType::Switch ||
           t == CSVGElementType::Symbol || t == CSVGElementType::Text || t == CSVGElementType::A;
}

// The id of "clip-path", asked for in every shape's painting: looked up once, as a
// lookup takes the vocabulary's lock, which painting threads would contend for.
quint16 painterClipPathId()
{
    static const quint16 id = static_cast<quint16>(CSVGContext::instance().attributeId(QStringLiteral("clip-path")));
    return id;
}

thread_local quint64 tl_painterUsesCulled = 0;

// The part of the painter's device that painting reaches, in device pixels; false when
// not known, as for a device that records everything drawn.
bool painterReachedArea(QPainter *painter, QRectF &area)
{
    QPaintDevice *device = painter->device();
    if (!device)
        return false;
    const int type = device->devType();
    if (type != QInternal::Image && type != QInternal::Pixmap && type != QInternal::Widget)
        return false;
    area = QRectF(0, 0, device->width(), device->height());
    if (painter->hasClipping())
        area = area.intersected(painter->combinedTransform().mapRect(painter->clipBoundingRect()));
    return true;
}

void fillMarkSquare(QPainter *painter, const QPointF &q, double s, const QColor &colour)
{
    painter->fillRect(QRectF(q.x() - s / 2, q.y() - s / 2, s, s), colour);
}

// A pen wider than a pixel strokes each curve by offsetting it, several times the
// cost of stroking the curve flattened at the device's resolution, which covers the
// same pixels. Taken where the pen's width is the same in every direction on the
// device (the canvas's zoom) and a solid line over a plain or no fill.
bool strokesFlattened(const QPainter *painter, const QPen &pen, const QPainterPath &path)
{
    const QTransform &t = painter->transform();
    if (pen.style() != Qt::SolidLine || pen.isCosmetic() || t.type() > QTransform::TxScale ||
        std::fabs(t.m11()) != std::fabs(t.m22()) || pen.widthF() * std::fabs(t.m11()) <= 1)
        return false;
    const Qt::BrushStyle brush = painter->brush().style();
    if (brush != Qt::NoBrush && brush != Qt::SolidPattern)
        return false;
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).type == QPainterPath::CurveToElement)
            return true;
    return false;
}

// pen with its width set, through the pass's pens when one lives.
QPen penWithWidth(const QPen &pen, qreal width)
{
    if (ShapePaintPass *pass = ShapePaintPass::current())
        return pass->widened(pen, width);
    QPen widened = pen;
    widened.setWidthF(width);
    return widened;
}

// The outline drawn with pen, the painter's own pen set back after: the stroke built
// here as a filled area never sets the pen at all.
void drawOutline(QPainter *painter, const QPainterPath &path, const QMatrix &mapping, const QPen &outlinePen)
{
    const QPen previousPen = painter->pen();
    if (!strokesFlattened(painter, outlinePen, path)) {
        if (previousPen == outlinePen) {
            drawMappedPath(path, painter, mapping, QRectF());
        } else {
            painter->setPen(outlinePen);
            drawMappedPath(path, painter, mapping, QRectF());
            painter->setPen(previousPen);
        }
        return;
    }
    const QTransform toDevice = QTransform(mapping) * painter->transform();
    const QList<QPolygonF> polygons = path.toSubpathPolygons(toDevice);
    // Pen, brush and transform set back by hand: a saved state would cost more than the stroke.
    const QTransform previousTransform = painter->transform();
    const QPen pen = penWithWidth(outlinePen, outlinePen.widthF() * std::fabs(previousTransform.m11()));
    // One outline (most shapes): the pen's area built here, filled after the shape's
    // inside as drawing the path fills and strokes it.
    const std::optional<QPolygonF> area = polygons.size() == 1 && pen.joinStyle() == Qt::BevelJoin
        ? BevelStroke::of(polygons.first(), pen.widthF(), pen.capStyle())
        : std::nullopt;
    painter->setTransform(QTransform());
    if (area) {
        if (previousPen.style() != Qt::NoPen)
            painter->setPen(Qt::NoPen);
        if (painter->brush().style() != Qt::NoBrush)
            painter->drawPolygon(polygons.first(), path.fillRule());
        const QBrush previousBrush = painter->brush();
        painter->setBrush(pen.brush());
        painter->drawPolygon(*area, Qt::WindingFill);
        painter->setBrush(previousBrush);
    } else {
        QPainterPath flat;
        flat.setFillRule(path.fillRule());
        for (const QPolygonF &polygon : polygons)
            flat.addPolygon(polygon);
        painter->setPen(pen);
        painter->drawPath(flat);
    }
    painter->setPen(previousPen);
    painter->setTransform(previousTransform);
}

// Saves the painter's state the first time an element is about to change it, and puts it
// back at the end: a raster painter's save allocates a whole state, which most shapes,
// drawing an outline with a pen set back by hand, never need.
class StateOnChange
{
public:
    explicit StateOnChange(QPainter *painter) : m_painter(painter) {}
    ~StateOnChange()
    {
        if (m_saved)
            m_painter->restore();
    }
    StateOnChange(const StateOnChange &) = delete;
    StateOnChange &operator=(const StateOnChange &) = delete;
    void save()
    {
        if (!m_saved) {
            m_painter->save();
            m_saved = true;
        }
    }

private:
    QPainter *m_painter;
    bool m_saved = false;
};

thread_local OutlineScratch tl_scratchOutline;
thread_local bool tl_scratchOutlineTaken = false;

// The shape's outline written into the scratch path this thread keeps: an outline of
// the same element kinds as the last one painted builds no path of its own. A paint
// nested in another builds its own; a long outline is let go after it.
class ScratchOutline
{
public:
    explicit ScratchOutline(CSVGElementShape *shape)
    {
        if (tl_scratchOutlineTaken) {
            m_own = shape->path();
            m_path = &m_own;
            return;
        }
        tl_scratchOutlineTaken = true;
        m_taken = true;
        m_path = &shape->pathInto(tl_scratchOutline);
    }
    ~ScratchOutline()
    {
        if (!m_taken)
            return;
        if (tl_scratchOutline.path().elementCount() > kLongestKept)
            tl_scratchOutline = OutlineScratch();
        tl_scratchOutlineTaken = false;
    }
    ScratchOutline(const ScratchOutline &) = delete;
    ScratchOutline &operator=(const ScratchOutline &) = delete;
    const QPainterPath &path() const { return *m_path; }

private:
    static constexpr int kLongestKept = 1024;
    QPainterPath m_own;
    const QPainterPath *m_path = nullptr;
    bool m_taken = false;
};

} // namespace

int ShapePainter::lineWidth()
{
    const ShapePaintPass *pass = ShapePaintPass::current();
    return pass ? pass->lineWidth() : ShapePaintPass::lineWidthSetting();
}

int ShapePainter::tool() const
{
    return m_session ? m_session->currentTool() : 0;
}

bool ShapePainter::isMarkingTool() const
{
    return m_session && m_session->isDrawingTool();
}

void ShapePainter::paintTopLevel(CSVGDocument &document, QPainter *painter, const CSVGMatrix &matrix) const
{
    painter->resetTransform();
    CSVGElement *root = document.rootElement();
    if (!root)
        return;
    for (CSVGElement *child : root->children()) {
        if (child->isShape())
            paint(painter, child->toShape(), matrix, false, false, false, false);
    }
}

void ShapePainter::paint(QPainter *painter, CSVGElementShape *shape, const CSVGMatrix &matrix, bool selected,
                         bool intersecting, bool interactive, bool secondary) const
{
    if (shape->typeId() == CSVGElementType::Use) {
        if (auto *use = dynamic_cast<CSVGElementUse *>(shape)) {
            paintUse(painter, use, matrix, selected, intersecting, interactive, secondary);
            return;
        }
    }
    paintOwn(painter, shape, matrix, selected, intersecting, interactive, secondary);
}

quint64 ShapePainter::usesCulled()
{
    return tl_painterUsesCulled;
}

bool ShapePainter::drawsNothingHere(QPainter *painter, CSVGElementUse *use, const CSVGMatrix &matrixIn,
                                    bool selected, bool interactive) const
{
    if (!use->ownerDocument())
        return false;
    // Position labels are drawn beside the outline at any width; a selected instance
    // and the frame tool draw marks from the selection's own places.
    if (m_session && m_session->isCommentShown())
        return false;
    if (interactive && (selected || tool() == kPainterToolFrame))
        return false;
    // A target with nothing to draw (left out, empty, or showing only such) draws nothing.
    if (!use->hasBounds())
        return true;
    QRectF area;
    if (!painterReachedArea(painter, area))
        return false;
    CSVGMatrix full = matrixIn;
    full.multiply(use->matrix());
    const QRectF drawn = painter->combinedTransform().mapRect(
        CSVGElementShape::toTransform(full).mapRect(use->boundsRect().toQRectF()));
    // The pen is a hairline, or the canvas's line width in pixels with vertex marks around
    // the outline; antialiasing reaches a pixel further.
    double margin = 2.0;
    if (interactive)
        margin += std::max(0, lineWidth()) + 8.0;
    // Comparisons that fail on values that are not numbers keep the instance painted.
    return drawn.right() + margin < area.left() || drawn.left() - margin > area.right() ||
           drawn.bottom() + margin < area.top() || drawn.top() - margin > area.bottom();
}

void ShapePainter::paintUse(QPainter *painter, CSVGElementUse *use, const CSVGMatrix &matrix, bool selected,
                            bool intersecting, bool interactive, bool secondary) const
{
    // An instance wholly outside what the painter can reach is not placed or drawn: a
    // drawing may show its targets 100,000 times, most of them beyond the view. A use
    // being shown (a reference back to itself) is left to the showing below.
    if (!use->isShowing() && drawsNothingHere(painter, use, matrix, selected, interactive)) {
        use->setDirty(false);
        ++tl_painterUsesCulled;
        return;
    }
    // Every use draws the shared target at its own place; the target gets its own place
    // and styles back when the showing ends.
    CSVGElementUse::ShowingTarget showing(*use);
    if (!showing.shows())
        return;
    paintOwn(painter, use, matrix, selected, intersecting, interactive, secondary);
}

void ShapePainter::paintOwn(QPainter *painter, CSVGElementShape *shape, const CSVGMatrix &matrixIn, bool selected,
                            bool intersecting, bool interactive, bool secondary) const
{
    shape->setDirty(false);
    {
        const CSVGElementStyleable::PropertyMap &computed = shape->computedStyle();
        if (computed.value(CSVGElementStyleable::VisibilityId) == QLatin1String("hidden") ||
            computed.value(CSVGElementStyleable::DisplayId) == QLatin1String("none"))
            return;
    }
    const quint16 type = shape->typeId();
    if (paintsAsContainer(type)) {
        paintContainer(painter, shape, matrixIn, selected, intersecting, interactive);
        return;
    }

    // Clip, world matrix and opacity are this element's own: the next element painted
    // with the same painter starts from the caller's state.
    StateOnChange state(painter);

    if (type == CSVGElementType::Use) {
        // Through target(): a reference left out, or one to an ancestor, paints nothing.
        if (auto *use = dynamic_cast<CSVGElementUse *>(shape)) {
            if (CSVGElementShape *target = use->target())
                paint(painter, target, matrixIn, selected, intersecting, interactive, false);
        }
    }

    if (!shape->computedStyle().value(painterClipPathId()).isEmpty()) {
        state.save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        applyClipPath(painter, shape, matrixIn);
    }

    CSVGMatrix full = matrixIn;
    full.multiply(shape->matrix());
    const QTransform M = CSVGElementShape::toTransform(full);

    // Built from the kept outline once for all that follows.
    const ScratchOutline scratch(shape);
    const QPainterPath &ownOutline = scratch.path();
    // The outline in the painter's coordinates serves the position colour, the label and the
    // marks only: a plain drawing does not map it, and the marks of most shapes need only
    // its ends.
    const bool positionShown = !shape->positionMark().isEmpty();
    const CSVGDocument *doc = shape->ownerDocument();
    const bool marked = doc && interactive;
    QPainterPath outline;
    if (type == CSVGElementType::Image) {
        state.save();
        painter->setWorldTransform(M, true);
        outline = ownOutline;
        if (auto *image = dynamic_cast<CSVGElementImage *>(shape)) {
            const QImage &picture = image->picture();
            const CSVGRect box = shape->localBounds();
            if (!picture.isNull())
                painter->drawImage(QRectF(image->x(), image->y(), box.width, box.height), picture);
        }
    } else if (positionShown) {
        outline = M.map(ownOutline);
    }
    const bool mapped = type == CSVGElementType::Image || positionShown;

    QColor colour = Qt::black;
    if (shape->isTearLine())
        colour = QColor(Qt::gray);
    else if (intersecting ||
             (!shape->markedVertices().isEmpty() && doc && tool() == kPainterToolMarkVertices))
        colour = QColor(255, 0, 0);
    else if (selected)
        colour = QColor(128, 0, 255);
    qreal width = 0;
    if (interactive) {
        const int lineWidth = this->lineWidth();
        const QTransform inv = painter->transform().inverted();
        width = std::fabs(inv.map(QPointF(lineWidth, 0)).x() - inv.map(QPointF(0, 0)).x());
    }
    // The painter's pen in the colour and width: the same pen for the shapes of a pass.
    ShapePaintPass *pass = ShapePaintPass::current();
    QPen ownPen;
    if (!pass) {
        ownPen = painter->pen();
        ownPen.setColor(colour);
        ownPen.setWidthF(width);
    }
    const QPen pen = pass ? pass->penOf(painter->pen(), colour, width) : ownPen;

    if (positionShown) {
        // The position colour is filled at a lower opacity.
        state.save();
        paintPositionAndLabel(painter, shape, outline, secondary);
    }

    // An empty outline (a container's or a reference's own) draws nothing.
    if (!ownOutline.isEmpty()) {
        const QMatrix mapping(full.a, full.b, full.c, full.d, full.e, full.f);
        drawOutline(painter, ownOutline, mapping, pen);
    }

    if (marked)
        paintMarkers(painter, shape, matrixIn, mapped ? outline : ownOutline, mapped ? QTransform() : M, selected);
}

void ShapePainter::paintContainer(QPainter *painter, CSVGElementShape *shape, const CSVGMatrix &matrix,
                                  bool selected, bool intersecting, bool interactive) const
{
    QList<CSVGElementShape *> shapes;
    for (CSVGElement *child : shape->children()) {
        if (CSVGElementShape *childShape = child ? child->toShape() : nullptr)
            shapes.append(childShape);
    }
    // Small shapes are painted last, over the large ones.
    if (shapes.size() > 1)
        CSVGDocument::sortByArea(shapes);
    bool first = true;
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        paint(painter, *it, matrix, selected, intersecting, interactive, !first);
        first = false;
    }
}

void ShapePainter::applyClipPath(QPainter *painter, CSVGElementShape *shape, const CSVGMatrix &m)
{
    const QString v =
        shape->specifiedStyle().value(CSVGContext::instance().attributeId(QStringLiteral("clip-path")));
    if (!v.isEmpty()) {
        // The clip is placed in the element's coordinates; the world matrix is put back
        // afterwards so that the outline, which painting maps itself, is not mapped twice.
        const QTransform previous = painter->worldTransform();
        CSVGMatrix full = m;
        full.multiply(shape->matrix());
        painter->setWorldTransform(CSVGElementShape::toTransform(full));
        CSVGDocument *document = shape->ownerDocument();
        CSVGElement *target = document ? document->getElementById(CSVGContext::urlTarget(v)) : nullptr;
        if (target && target->typeId() == CSVGElementType::ClipPath) {
            if (CSVGElementShape *clip = target->toShape())
                painter->setClipPath(clip->path(), Qt::IntersectClip);
        }
        painter->setWorldTransform(previous);
    }
    CSVGElement *parent = shape->parent();
    if (parent && parent->typeId() == CSVGElementType::G) {
        if (CSVGElementShape *p = parent->toShape())
            applyClipPath(painter, p, m);
    }
}

void ShapePainter::paintPositionAndLabel(QPainter *painter, CSVGElementShape *shape, const QPainterPath &outline,
                                         bool secondary) const
{
    const QString positionId = shape->positionMark();
    if (positionId.isEmpty())
        return;
    const CSVGDocument *doc = shape->ownerDocument();
    // A drawing no canvas shows has the flags' defaults: both off.
    const bool showColour = !doc || (m_session && m_session->isPositionColorShown());
    const bool showComment = !doc || (m_session && m_session->isCommentShown());
    if (!showColour && !showComment)
        return;

    QJsonObject entry =
        CSVGContext::instance().value(QStringLiteral("PositionColor")).toJsonObject().value(positionId).toObject();
    if (entry.isEmpty() && doc) {
        for (const QJsonValue &v : doc->customPositions()) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("id")).toVariant().toString() == positionId)
                entry = o;
        }
    }

    if (showColour) {
        const QColor colour = secondary
            ? QColor(Qt::white)
            : CSVGContext::instance().parseColorToQColor(entry.value(QStringLiteral("color")).toString());
        painter->setOpacity(0.8);
        painter->fillPath(outline, QBrush(colour));
    }

    if (showComment && !secondary) {
        const QString label = entry.value(QStringLiteral("name")).toString();
        painter->save();
        const QPointF centre = outline.boundingRect().center();
        const QTransform T = painter->transform();
        painter->setTransform(QTransform());
        const QPointF c = T.map(centre);
        QFont font = painter->font();
        font.setPointSize(CSVGContext::instance().value(QStringLiteral("TextWidth")).toInt());
        painter->setFont(font);
        const QFontMetrics metrics(painter->font());
        const int w = metrics.horizontalAdvance(label);
        const int h = metrics.height();
        painter->setOpacity(1.0);
        QRect drawn;
        painter->drawText(QRectF(c.x() - w * 0.5, c.y() - 2.0, w + 5, h + 5).toRect(), 0, label, &drawn);
        shape->setLabelRect(T.inverted().mapRect(QRectF(drawn)));
        painter->restore();
    }
}

void ShapePainter::paintMarkers(QPainter *painter, CSVGElementShape *shape, const CSVGMatrix &matrixIn,
                                const QPainterPath &outline, const QTransform &outlineToPainter, bool selected) const
{
    CSVGDocument *doc = shape->ownerDocument();
    const int tool = this->tool();
    const bool marking = isMarkingTool();
    // Most shapes show no marks: they spare the painter's save and restore.
    const bool nodes = marking && selected && tool != kPainterToolMarkVertices;
    // The first and the last element's points: the same as the path's points at 0 %
    // and 100 %, without measuring the path's length. An open outline marks them.
    const int count = outline.elementCount();
    const QPointF start = count > 0 ? outlineToPainter.map(QPointF(outline.elementAt(0))) : QPointF();
    const QPointF end = count > 0 ? outlineToPainter.map(QPointF(outline.elementAt(count - 1))) : QPointF();
    const bool openEnds =
        shape->typeId() != CSVGElementType::TextContent && count > 0 && !(count >= 3 && start == end);
    if (!nodes && !openEnds && tool != kPainterToolFrame)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QTransform T = painter->transform();
    painter->setTransform(QTransform());
    // Highlight positions are document coordinates; the paint matrix takes them to the
    // painter's coordinates like the outline.
    const QTransform toPainter = CSVGElementShape::toTransform(matrixIn) * T;
    auto devicePoint = [&toPainter](const CSVGPoint &p) { return toPainter.map(QPointF(p.x, p.y)); };

    if (marking && selected && tool == kPainterToolNodeEdit) {
        // The node editor shows the nodes of this element's highlight and of its parent's.
        const ElementHighlightList &list = doc->selection().highlights();
        const QVector<HighlightNode> picked = list.pickedNodes();
        for (const ElementHighlight *h : list.highlights()) {
            if (h->element() != shape && h->element() != shape->parent())
                continue;
            for (const HighlightNode &node : h->nodes()) {
                const QPointF q = devicePoint(node.position);
                const bool isPicked = std::any_of(picked.begin(), picked.end(), [&node](const HighlightNode &p) {
                    return p.element == node.element && p.position == node.position;
                });
                if (isPicked) {
                    fillMarkSquare(painter, q, 6, QColor(255, 0, 0));
                } else if (node.control != -1) {
                    QPainterPath diamond;
                    diamond.moveTo(q.x() - 3, q.y());
                    diamond.lineTo(q.x(), q.y() - 3);
                    diamond.lineTo(q.x() + 3, q.y());
                    diamond.lineTo(q.x(), q.y() + 3);
                    diamond.closeSubpath();
                    painter->fillPath(diamond, QColor(0, 255, 0));
                } else {
                    fillMarkSquare(painter, q, 6, QColor(0, 0, 255));
                }
            }
        }
    } else if (marking && selected && tool != kPainterToolMarkVertices) {
        QPolygonF poly = CSVGElementShape::largestPolygon(outlineToPainter.map(outline));
        if (poly.size() > 1 && poly.first() == poly.last())
            poly.removeLast();
        const QVector<int> &marked = shape->markedVertices();
        for (int i = 0; i < poly.size(); ++i) {
            const QColor colour = marked.contains(i) ? QColor(255, 0, 0) : QColor(0, 0, 255);
            fillMarkSquare(painter, T.map(poly.at(i)), i == 0 ? 10 : 6, colour);
        }
    }

    if (openEnds) {
        fillMarkSquare(painter, T.map(start), 8, QColor(255, 0, 0));
        fillMarkSquare(painter, T.map(end), 8, QColor(255, 0, 0));
    }

    if (tool == kPainterToolFrame) {
        for (const ElementHighlight *h : doc->selection().highlights().highlights()) {
            if (h->element() != shape)
                continue;
            for (const ElementHighlight::FrameLine &line : h->frameLines()) {
                const QPointF a = devicePoint(line.first);
                const QPointF b = devicePoint(line.second);
                fillMarkSquare(painter, a, 6, QColor(0, 0, 255));
                fillMarkSquare(painter, b, 6, QColor(0, 0, 255));
                const QLineF segment(a, b);
                painter->drawLines(&segment, 1);
            }
        }
    }
    painter->restore();
}
