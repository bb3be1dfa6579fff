#include "svg/context/CSVGContext.h"
#include "CSVGDocument.h"
#include "CSVGElementClipPath.h"
#include "CSVGElementComment.h"
#include "CSVGElementG.h"
#include "CSVGElementUse.h"
#include "EditSession.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

// ---- groups ----

CSVGElementG::CSVGElementG(CSVGDocument *document) : CSVGElementShape(document, QStringLiteral("g"), CSVGElementType::G) {}

CSVGElementG::CSVGElementG(CSVGDocument *document, const QString &tag, quint16 typeId)
    : CSVGElementShape(document, tag, typeId)
{
}

CSVGElementG::~CSVGElementG() = default;

bool CSVGElementG::hitTestOutline(double x, int y, QString &groupId, QString &elementId)
{
    // Read the count on every step: a hit test never changes the children, but stay safe.
    for (int i = 0; i < childCount(); ++i) {
        CSVGElement *child = childAt(static_cast<quint32>(i));
        if (!child->isShape())
            continue;
        CSVGElementShape *shape = child->toShape();
        if (shape && shape->hitTestOutline(x, y, groupId, elementId)) {
            groupId = getId();
            return true;
        }
    }
    return false;
}

void CSVGElementG::buildPath()
{
    if (outlineCurrent())
        return;
    for (CSVGElement *child : children()) {
        if (child->isShape()) {
            if (CSVGElementShape *shape = child->toShape())
                shape->buildPath();
        }
    }
    CSVGElementShape::buildPath();
}

bool CSVGElementG::anyChildIntersects(const CSVGRect &rect)
{
    for (CSVGElement *child : children()) {
        if (!child->isShape())
            continue;
        CSVGElementShape *shape = child->toShape();
        if (shape && shape->intersectsRect(rect))
            return true;
    }
    return false;
}

bool CSVGElementG::writeWhole(QString &out, int indent)
{
    writeXml(out, indent, CSVGRect());
    return true;
}

// ---- use ----

namespace {
// References followed at once on this thread. Reading leaves out those that would go deeper
// (ReferenceExpansion); this also bounds what later edits build.
thread_local int tl_referencesFollowed = 0;
thread_local quint64 tl_referencesFollowedEver = 0;
thread_local quint64 tl_usesCulled = 0;
constexpr int kDeepestReferences = 1024;

class FollowingReference
{
public:
    FollowingReference() : m_allowed(tl_referencesFollowed < kDeepestReferences)
    {
        if (m_allowed) {
            ++tl_referencesFollowed;
            ++tl_referencesFollowedEver;
        }
    }
    ~FollowingReference()
    {
        if (m_allowed)
            --tl_referencesFollowed;
    }
    bool allowed() const { return m_allowed; }

private:
    bool m_allowed;
};
} // namespace

namespace {
// The frame tool, which draws the frame lines of highlighted elements wherever they lie.
constexpr int kUseCullFrameTool = 10;

// The part of the painter's device that painting reaches, in the painter's device-independent
// coordinates; false when not known, as for a device that records everything drawn.
bool useCullPaintedArea(QPainter *painter, QRectF &area)
{
    QPaintDevice *device = painter->device();
    if (!device)
        return false;
    const int type = device->devType();
    if (type != QInternal::Image && type != QInternal::Pixmap && type != QInternal::Widget)
        return false;
    // In device pixels: as large as the device-independent extent, or larger.
    area = QRectF(0, 0, device->width(), device->height());
    if (painter->hasClipping())
        area = area.intersected(painter->combinedTransform().mapRect(painter->clipBoundingRect()));
    return true;
}
} // namespace

quint64 CSVGElementUse::paintsCulled()
{
    return tl_usesCulled;
}

quint64 CSVGElementUse::referencesFollowed()
{
    return tl_referencesFollowedEver;
}

CSVGElementUse::CSVGElementUse(CSVGDocument *document) : CSVGElementShape(document, QStringLiteral("use"), CSVGElementType::Use) {}

CSVGElementUse::~CSVGElementUse() = default;

void CSVGElementUse::setAttribute(const QString &name, const QString &value, bool markModified)
{
    if (name == QLatin1String("x") || name == QLatin1String("y") || name == QLatin1String("xlink:href")) {
        if (name == QLatin1String("x"))
            m_x = CSVGContext::textToNumber(value);
        else if (name == QLatin1String("y"))
            m_y = CSVGContext::textToNumber(value);
        else
            m_reference = value;
        if (markModified)
            markGeometryDirty();
        CSVGElement::setAttribute(name, value, markModified);
        return;
    }
    CSVGElementShape::setAttribute(name, value, markModified);
}

CSVGElementShape *CSVGElementUse::target() const
{
    CSVGDocument *doc = ownerDocument();
    if (!doc || m_leftOut || m_reference.isEmpty())
        return nullptr;
    CSVGElement *element = doc->getElementById(CSVGContext::urlTarget(m_reference));
    if (!element || element == this || !element->isShape())
        return nullptr;
    // A reference to an ancestor would place the use element inside its own drawing.
    for (const CSVGElement *walk = parent(); walk; walk = walk->parent()) {
        if (walk == element)
            return nullptr;
    }
    return element->toShape();
}

void CSVGElementUse::updateBounds()
{
    FollowingReference following;
    CSVGElementShape *shape = m_busy || !following.allowed() ? nullptr : target();
    CSVGMatrix move;
    move.translateLocal(m_x, m_y);
    bool drawn = false;
    CSVGRect r;
    if (shape) {
        m_busy = true;
        drawn = shape->hasBounds();
        r = shape->localBounds();
        m_busy = false;
    }
    if (!drawn) {
        setNoBounds(CSVGRect(m_x, m_y, 0, 0));
        return;
    }
    // The target is drawn here under its own transform, then moved by x and y.
    setBoundsRect(r.transformed(shape->transformMatrix()).transformed(move));
}

void CSVGElementUse::buildPath()
{
    if (m_busy || outlineCurrent())
        return;
    // The bounds come from the target's own outline: measuring places nothing.
    CSVGElementShape::buildPath();
}

void CSVGElementUse::placeTarget()
{
    if (CSVGElementShape *shape = target()) {
        if (m_x == 0.0 && m_y == 0.0) {
            shape->updateMatrix(this, false);
        } else {
            if (!m_anchor || m_anchorX != m_x || m_anchorY != m_y) {
                if (!m_anchor)
                    m_anchor = std::make_unique<CSVGElement>(nullptr, QStringLiteral("g"), CSVGElementType::ElementNode);
                CSVGMatrix offset;
                offset.translate(m_x, m_y);
                m_anchor->setAttribute(QStringLiteral("transform"), offset.toString(), false);
                m_anchorX = m_x;
                m_anchorY = m_y;
            }
            m_anchor->updateMatrix(this, false);
            shape->updateMatrix(m_anchor.get(), false);
        }
        shape->recomputeStyle(this);
    }
}

bool CSVGElementUse::drawsNothingHere(QPainter *painter, const CSVGMatrix &matrixIn, bool selected,
                                      bool interactive)
{
    CSVGDocument *doc = ownerDocument();
    if (!doc)
        return false;
    // Position labels are drawn beside the outline at any width; a selected instance
    // and the frame tool draw marks from the selection's own places.
    if (doc->session() && doc->session()->isCommentShown())
        return false;
    if (interactive && (selected || doc->currentTool() == kUseCullFrameTool))
        return false;
    // A target with nothing to draw (left out, empty, or showing only such) draws nothing.
    if (!hasBounds())
        return true;
    QRectF area;
    if (!useCullPaintedArea(painter, area))
        return false;
    CSVGMatrix full = matrixIn;
    full.multiply(this->matrix());
    const QRectF drawn =
        painter->combinedTransform().mapRect(toTransform(full).mapRect(boundsRect().toQRectF()));
    // The pen is a hairline, or the canvas's line width in pixels with vertex marks around
    // the outline; antialiasing reaches a pixel further.
    double margin = 2.0;
    if (interactive)
        margin += std::max(0, CSVGContext::instance().value(QStringLiteral("LineWidth")).toInt()) + 8.0;
    // Comparisons that fail on values that are not numbers keep the instance painted.
    return drawn.right() + margin < area.left() || drawn.left() - margin > area.right() ||
           drawn.bottom() + margin < area.top() || drawn.top() - margin > area.bottom();
}

void CSVGElementUse::paint(QPainter *painter, const CSVGMatrix &matrix, bool selected, bool intersecting,
                           bool interactive, bool secondary)
{
    FollowingReference following;
    if (m_busy || !following.allowed())
        return;
    buildPath();
    // An instance wholly outside what the painter can reach is not placed or drawn: a
    // drawing may show its targets 100,000 times, most of them beyond the view.
    if (drawsNothingHere(painter, matrix, selected, interactive)) {
        setDirty(false);
        ++tl_usesCulled;
        return;
    }
    // Every use draws the shared target at its own place, and gives it back its own
    // place and styles afterwards: the target is a shape of the drawing too.
    placeTarget();
    m_busy = true;
    CSVGElementShape::paint(painter, matrix, selected, intersecting, interactive, secondary);
    m_busy = false;
    if (CSVGElementShape *shape = target()) {
        shape->updateMatrix(nullptr, false);
        shape->recomputeStyle();
    }
}

bool CSVGElementUse::hitTestOutline(double x, int y, QString &, QString &elementId)
{
    buildPath();
    const CSVGPoint p = toElementPoint(x, y);
    const double w = computedNumber(StrokeWidthId);
    if (!boundsRect().inflated(w, w).contains(p))
        return false;
    elementId = getId();
    return true;
}

// ---- clip path ----

CSVGElementClipPath::CSVGElementClipPath(CSVGDocument *document)
    : CSVGElementShape(document, QStringLiteral("clipPath"), CSVGElementType::ClipPath)
{
    setRendered(false);
}

CSVGElementClipPath::~CSVGElementClipPath() = default;

void CSVGElementClipPath::buildPath()
{
    // Built again on every request: the outline follows edits of the content, transforms
    // of the children included, which do not mark the clip path's geometry dirty.
    m_pathBuilt = true;
    QPainterPath &outline = painterPath();
    outline = QPainterPath();
    CSVGMatrix inverse = matrix();
    inverse.invert();
    for (CSVGElement *child : children()) {
        if (!child->isShape())
            continue;
        CSVGElementShape *shape = child->toShape();
        if (!shape)
            continue;
        CSVGMatrix m = inverse;
        m.multiply(child->matrix());
        outline.addPath(toTransform(m).map(shape->path()));
    }
    setGeometryDirty(true);
    CSVGElementShape::buildPath();
}

// ---- nodes that keep their markup ----

CSVGElementComment::CSVGElementComment(CSVGDocument *document)
    : CSVGElement(document, QStringLiteral("comment"), CSVGElementType::Comment)
{
}

CSVGElementComment::CSVGElementComment(CSVGDocument *document, const QString &tag, quint16 typeId)
    : CSVGElement(document, tag, typeId)
{
}

CSVGElementComment *CSVGElementComment::createSame() const
{
    return new CSVGElementComment(ownerDocument());
}

CSVGElement *CSVGElementComment::clone(bool)
{
    CSVGElementComment *copy = createSame();
    copy->setText(text(), true);
    return copy;
}

CSVGElement *CSVGElementComment::cloneByAttributes(bool)
{
    CSVGElementComment *copy = createSame();
    copy->setText(text(), false);
    return copy;
}

bool CSVGElementComment::appendMarkup(QString &out)
{
    out += text();
    return true;
}
