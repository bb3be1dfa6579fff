/*
 * Turns drawing elements into nesting pieces and nested placements back into element transforms.
 * configure() picks the elements and has createPiece() flatten each into polygons in material
 * millimetres, while the element's starting matrix, transform and corner are kept in m_starts.
 * applyPlacement() computes every new transform from those starts, and commitUndoStep() compares
 * the elements with them to build the undo step. The base class owns the composites once they are
 * added; m_pieces holds only plain pointers to them.
 */
#include "nesting/PlacementBridge.h"

#include "geometry/CSVGUtils.h"
#include "nesting/OutlineGrowing.h"
#include "svg/CActionAttr.h"
#include "svg/CActionComposite.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGContext.h"

#include <QSettings>
#include <QTransform>

#include <memory>

namespace Nubex {
namespace Placement {

namespace {

const QString kTransform = QStringLiteral("transform");

// Both types list the terms in the same order: x' = a*x + c*y + e and y' = b*x + d*y + f.
QTransform toQTransform(const CSVGMatrix &m)
{
    return QTransform(m.a, m.b, m.c, m.d, m.e, m.f);
}

CSVGMatrix inverted(CSVGMatrix m)
{
    m.invert();
    return m;
}

std::vector<Point3D> pointsOf(const QPolygonF &polygon)
{
    std::vector<Point3D> points;
    points.reserve(std::size_t(polygon.size()));
    for (const QPointF &p : polygon)
        points.emplace_back(p.x(), p.y(), 0.0);
    // A closed polygon repeats its first point; the outline does not.
    if (points.size() > 1 && points.front().x == points.back().x && points.front().y == points.back().y)
        points.pop_back();
    return points;
}

// True when inner lies wholly within outer; QPainterPath::contains() also answers false when the
// edges of the two cross.
bool holds(const QPolygonF &outer, const QPolygonF &inner)
{
    QPainterPath o;
    o.addPolygon(outer);
    QPainterPath i;
    i.addPolygon(inner);
    return o.contains(i);
}

} // namespace

PlacementBridge::PlacementBridge() = default;

PlacementBridge::~PlacementBridge() = default;

CSVGMatrix PlacementBridge::pageMatrix() const
{
    return m_document ? m_document->pageMatrix() : CSVGMatrix();
}

bool PlacementBridge::configure(CSVGDocument *document)
{
    m_document = document;
    if (!document || !document->rootElement())
        return false;
    double time = 180.0, width = 0.0;
    {
        const std::unique_ptr<QSettings> settings = CSVGContext::openSettings();
        settings->beginGroup(QStringLiteral("nestkit"));
        time = settings->value(QStringLiteral("nesting_time"), 180).toDouble();
        m_spacing = settings->value(QStringLiteral("nesting_spacing"), 0.0).toDouble();
        m_rotation = settings->value(QStringLiteral("nesting_rotation"), 0).toDouble();
        width = settings->value(QStringLiteral("nesting_width"), 0).toDouble();
        settings->endGroup();
    }
    // A width missing from the settings reads as 0, which is refused here, so no piece is made
    // without a configured width.
    if (!setPlacementConfiguration(e_PlacementAutomatic, width, time, 0, 0, 0))
        return false;

    // Each element goes with the index its piece will carry. Under the root it is the child's
    // position, so a shape, a non-shape and a shape give 0 and 2; for a selection it simply counts
    // the shapes taken.
    std::vector<std::pair<CSVGElement *, int>> chosen;
    const QList<CSVGElement *> selected = document->selectedElements();
    if (selected.size() < 2) {
        CSVGElement *root = document->rootElement();
        for (int i = 0; i < root->childCount(); ++i) {
            CSVGElement *child = root->childAt(quint32(i));
            if (child && child->isShape())
                chosen.emplace_back(child, i);
        }
    } else {
        for (CSVGElement *element : selected)
            if (element && element->isShape())
                chosen.emplace_back(element, int(chosen.size()));
    }
    for (const auto &entry : chosen) {
        PlacementCompositePolygon *composite = createPiece(entry.first, entry.second);
        if (!composite)
            continue;
        // The id is read before the handover because a refused composite is already destroyed when
        // the call returns; its entry in m_pieces must then go, or it would keep a dangling
        // pointer.
        const int id = composite->id();
        if (!addCompositePolygonToPlace(composite, m_rotation, false, false)) {
            m_pieces.erase(id);
            continue;
        }
        m_startingTransforms[entry.first] = entry.first->matrix().toString();
    }
    return true;
}

// The candidate is replaced only by a later polygon that holds it: a hole listed before its outer
// ring gives way to the ring. Of polygons lying side by side the first stays, and createPiece()
// picks up the others. An empty path gives an empty polygon.
QPolygonF PlacementBridge::outerContour(const QPainterPath &path)
{
    const QList<QPolygonF> polygons = CSVGUtils::flattenPath(path, QTransform());
    QPolygonF candidate;
    for (const QPolygonF &polygon : polygons) {
        if (candidate.isEmpty() || holds(polygon, candidate))
            candidate = polygon;
    }
    return candidate;
}

// The caller gets ownership of the composite, which is by then already entered in m_pieces and
// m_starts. Null is returned before anything is entered, so a failed element leaves no trace.
PlacementCompositePolygon *PlacementBridge::createPiece(CSVGElement *element, int index)
{
    CSVGElementShape *shape = element ? element->toShape() : nullptr;
    if (!shape || !m_document)
        return nullptr;
    // Drawing coordinates into the material's millimetres.
    const QPainterPath drawn = shape->transformedPath();
    if (drawn.isEmpty())
        return nullptr;
    QPainterPath path = toQTransform(inverted(pageMatrix())).map(drawn);
    const QPointF corner = path.boundingRect().topLeft();
    // The piece's own frame starts at (0, 0); corner is kept so that applyPlacement() can take the
    // same shift out of the drawing.
    path.translate(-corner);

    const QPolygonF contour = outerContour(path);
    if (contour.size() < 3)
        return nullptr;
    // Parts outside the contour (a group's other members, islands, text)
    // would land on other pieces: the element is then nested by the hull of
    // all its outermost parts.
    const QList<QPolygonF> polygons = CSVGUtils::flattenPath(path, QTransform());
    std::vector<QPolygonF> parts{contour};
    for (const QPolygonF &polygon : polygons) {
        if (polygon.size() < 3 || polygon == contour || holds(contour, polygon))
            continue;
        bool inside = false;
        // Looks for another polygon around this one, so that only outermost parts are kept. Equal
        // polygons are passed over, since a duplicate must not count as the holder of its twin.
        for (const QPolygonF &other : polygons)
            if (&other != &polygon && other.size() >= 3 && other != polygon && holds(other, polygon)) {
                inside = true;
                break;
            }
        if (!inside)
            parts.push_back(polygon);
    }

    auto *composite = new PlacementCompositePolygon;
    for (const QPolygonF &part : parts) {
        for (const std::vector<Point3D> &outline : untangledOutline(pointsOf(part))) {
            // Each outline is grown by the spacing before nesting, so the engine needs to know
            // nothing of gaps between pieces.
            const std::vector<Point3D> grown = growOutline(outline, m_spacing);
            if (outline.size() < 3 || grown.size() < 3)
                continue;
            auto *polygon = new PlacementPolygon(grown);
            // The area is that of the outline before growing, so the spacing does not count as
            // part of the piece.
            polygon->setArea(outlineArea(outline));
            polygon->setPieceInfo(PieceInfo(index, 0, m_serial));
            composite->addPolygon(polygon);
        }
    }
    if (composite->polygons().empty()) {
        delete composite;
        return nullptr;
    }
    // Counted up only after a piece is made, so all its polygons carry one serial and failed
    // elements use none up.
    ++m_serial;
    m_pieces[composite->id()] = {element, composite};
    m_starts[element] = {element->matrix(), element->getAttribute(kTransform), corner};
    return composite;
}

// May be called again with each better result: it builds on the matrix kept at the start, never on
// the element's current one, so earlier placements do not add up. Pieces absent from placements
// stay where they are.
void PlacementBridge::applyPlacement(const std::map<int, Matrix4x4> &placements)
{
    if (!m_document)
        return;
    const CSVGMatrix page = pageMatrix();
    const CSVGMatrix pageInverse = inverted(page);
    for (const auto &piece : m_pieces) {
        CSVGElement *element = piece.second.first;
        const auto placed = placements.find(piece.first);
        const auto start = m_starts.find(element);
        if (!element || placed == placements.end() || start == m_starts.end())
            continue;
        // In drawing coordinates: into the material, the piece's own frame
        // (top-left at 0, 0), the placement, back into the drawing; then
        // whatever the element's parents do is undone in its own transform.
        const Matrix4x4 &m = placed->second;
        // The factors act on a point in the reverse of the order written here: the accumulated
        // matrix first, the page matrix last.
        CSVGMatrix moved = page;
        // The 4x4 matrix has its shift in the fourth column, and the flat matrix takes its terms
        // column by column, hence the swapped look of the indices.
        moved.multiply(CSVGMatrix(m.at(0, 0), m.at(1, 0), m.at(0, 1), m.at(1, 1), m.at(0, 3), m.at(1, 3)));
        // With the corner at (30, 10) and a placement that only shifts by (100, 5), the corner
        // goes to (0, 0) here and then to (100, 5).
        moved.multiply(CSVGMatrix(1, 0, 0, 1, -start->second.corner.x(), -start->second.corner.y()));
        moved.multiply(pageInverse);
        moved.multiply(start->second.accumulated);
        CSVGMatrix local = element->parent() ? inverted(element->parent()->matrix()) : CSVGMatrix();
        local.multiply(moved);
        element->setAttribute(kTransform, local.toString(), true);
        element->updateMatrix(nullptr, true);
        m_applied = true;
    }
    // The selection's frame and size fields are measured anew from the moved pieces.
    m_document->selection().resetBounds();
    m_document->setSceneDirty(true, true);
}

void PlacementBridge::commitUndoStep()
{
    if (!m_document || !m_applied || m_committed)
        return;
    m_committed = true;
    auto *step = new CActionComposite(m_document);
    // Refused pieces still have an entry in m_starts, but their transform is unchanged and so they
    // are left out of the step.
    for (const auto &entry : m_starts) {
        CSVGElement *element = entry.first;
        const QString placed = element->getAttribute(kTransform);
        if (placed == entry.second.transform)
            continue;
        // The action takes its old value when made: made with the element's
        // own transform back for a moment.
        element->setAttribute(kTransform, entry.second.transform, false);
        auto *action = new CActionAttr(m_document, element, kTransform);
        element->setAttribute(kTransform, placed, true);
        // Must follow the line that puts the placed transform back, or the new state recorded
        // would be the old one.
        action->recordNewState();
        step->add(action);
    }
    // When every element is back at its starting transform, no empty step reaches the history.
    if (step->actions().empty()) {
        delete step;
        return;
    }
    m_document->history().push(step);
}

} // namespace Placement
} // namespace Nubex
