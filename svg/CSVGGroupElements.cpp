/*
 * Gives container and reference elements their outlines, bounds and hit tests by handing the work
 * to other shapes: a group or clip path walks its children, a use asks the shape that target()
 * finds. Painting a use goes through a ShowingTarget, which lends the target a matrix and styles
 * and restores them when destroyed. The busy flag of a use and a per-thread count of followed
 * references end loops and limit nesting. Comment nodes stand apart and carry their text through
 * copying and writing.
 */
#include "svg/context/CSVGContext.h"
#include "CSVGDocument.h"
#include "CSVGElementClipPath.h"
#include "CSVGElementComment.h"
#include "CSVGElementG.h"
#include "CSVGElementUse.h"

#include <algorithm>

// ---- groups ----

CSVGElementG::CSVGElementG(CSVGDocument *document) : CSVGElementShape(document, QStringLiteral("g"), CSVGElementType::G) {}

CSVGElementG::CSVGElementG(CSVGDocument *document, const QString &tag, quint16 typeId)
    : CSVGElementShape(document, tag, typeId)
{
}

CSVGElementG::~CSVGElementG() = default;

// The first child hit in child order wins. Each enclosing group overwrites groupId on the way
// back, so for group "a" holding group "b" the caller gets "a", while elementId stays as the hit
// child left it.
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
constexpr int kDeepestReferences = 1024;

// Counts one followed reference while it lives. m_allowed makes the destructor lower the count
// only if the constructor raised it: with 1023 in progress the next is allowed and makes 1024, the
// one after is refused and changes nothing.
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
        else {
            m_reference = value;
            m_targetId = CSVGContext::urlTarget(value);
        }
        if (markModified)
            markGeometryDirty();
        CSVGElement::setAttribute(name, value, markModified);
        return;
    }
    CSVGElementShape::setAttribute(name, value, markModified);
}

// The element is looked up on each call, so the result follows changes of ids in the document.
// Only this element and its ancestors are ruled out here; a loop through other uses is ended by
// m_busy.
CSVGElementShape *CSVGElementUse::target() const
{
    CSVGDocument *doc = ownerDocument();
    if (!doc || m_leftOut || m_reference.isEmpty())
        return nullptr;
    CSVGElement *element = doc->getElementById(m_targetId);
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
        // Measuring the target may lead back here through another use; the flag makes that inner
        // call find no target and stop.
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

// The target's matrix is computed as if its parent were this element, or the anchor when there is
// an offset: for x = 10, y = 0 the anchor holds translate(10, 0) and sits between the two.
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
            // The anchor's matrix must be current before the target's is derived from it.
            m_anchor->updateMatrix(this, false);
            shape->updateMatrix(m_anchor.get(), false);
        }
        shape->recomputeStyle(this);
    }
}

// buildPath has to run before m_busy is set, since it returns at once on a busy element. shows()
// tells only that the reference may be followed: it is true also when target() finds nothing to
// place.
CSVGElementUse::ShowingTarget::ShowingTarget(CSVGElementUse &use) : m_use(use)
{
    m_followed = tl_referencesFollowed < kDeepestReferences;
    if (m_followed) {
        ++tl_referencesFollowed;
        ++tl_referencesFollowedEver;
    }
    if (use.m_busy || !m_followed)
        return;
    use.buildPath();
    use.placeTarget();
    use.m_busy = true;
    m_shows = true;
}

CSVGElementUse::ShowingTarget::~ShowingTarget()
{
    // A second ShowingTarget for a use already being shown has m_shows false, so it leaves the
    // flag and the target's placement to the outer one.
    if (m_shows) {
        m_use.m_busy = false;
        if (CSVGElementShape *shape = m_use.target()) {
            shape->updateMatrix(nullptr, false);
            shape->recomputeStyle();
        }
    }
    if (m_followed)
        --tl_referencesFollowed;
}

// Tests the bounds grown by the full stroke width, not the outline of the target. groupId is left
// alone, for an enclosing group to fill in.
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
        // Cancels the clip path's own matrix to get the child's outline in the clip path's
        // coordinates: with the clip path at translate(10, 0) and the child at translate(15, 0),
        // the outline moves by 5.
        CSVGMatrix m = inverse;
        m.multiply(child->matrix());
        outline.addPath(toTransform(m).map(shape->path()));
    }
    // Marked dirty so that the base class measures the outline just made instead of keeping
    // earlier bounds.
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

// createSame picks the class, so a text node is copied as a text node. The copy shares the
// document but is given no parent here.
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

// The text goes out as stored, with no escaping; CSVGElementTextNode overrides this to escape its
// own.
bool CSVGElementComment::appendMarkup(QString &out)
{
    out += text();
    return true;
}
