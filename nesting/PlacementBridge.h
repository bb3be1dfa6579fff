#pragma once

#include "nesting/PlacementAutomatic.h"
#include "svg/context/CSVGMatrix.h"

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class CSVGDocument;
class CSVGElement;

namespace Nubex {
namespace Placement {

// Links the placement's pieces with the drawing's elements: prepares the
// pieces from the document and writes placements back as "transform"s.
// Pieces are nested in millimetres of the material, whose width runs along
// the page's y axis from its top-left corner; the document's page transform
// maps that frame into drawing coordinates.
class PlacementBridge : public PlacementAutomatic
{
public:
    PlacementBridge();
    ~PlacementBridge() override;

    // Reads the "nestkit" settings, configures the placement and adds the
    // pieces: the selected shapes when two or more are selected, else every
    // shape under the root. False when the configuration is refused.
    bool configure(CSVGDocument *document);

    // One piece of the element, or null when it has no usable outline.
    PlacementCompositePolygon *createPiece(CSVGElement *element, int index);

    // Moves each placed element onto its nested outline and has the document
    // announce the change.
    void applyPlacement(const std::map<int, Matrix4x4> &placements);

    // The outer contour of a path: the polygon that holds the others.
    static QPolygonF outerContour(const QPainterPath &path);

    // Records the written placements as one undo step on the document
    // (nothing when none was written); later calls add nothing.
    void commitUndoStep();
    bool hasApplied() const { return m_applied; }

    double spacing() const { return m_spacing; }
    double rotation() const { return m_rotation; }
    const std::map<int, std::pair<CSVGElement *, PlacementCompositePolygon *>> &pieces() const { return m_pieces; }
    // The accumulated matrix of each element as text, taken when it was added.
    const std::map<CSVGElement *, QString> &startingTransforms() const { return m_startingTransforms; }

private:
    struct Start
    {
        CSVGMatrix accumulated;  // the element's accumulated matrix
        QString transform;       // its own "transform" attribute
        QPointF corner;          // the outline's top-left corner, material millimetres
    };

    CSVGMatrix pageMatrix() const;

    CSVGDocument *m_document = nullptr;
    double m_spacing = 0.0;
    double m_rotation = 0.0;
    std::map<int, std::pair<CSVGElement *, PlacementCompositePolygon *>> m_pieces;
    std::map<CSVGElement *, QString> m_startingTransforms;
    std::map<CSVGElement *, Start> m_starts;
    std::int32_t m_serial = 0;
    bool m_applied = false;
    bool m_committed = false;
};

} // namespace Placement
} // namespace Nubex
