/*
 * Copies the selected shapes by way of SVG text: the selection is loaded into a scratch document,
 * open pieces are joined there, and each outline is reflected into a new path of the real
 * document. The scratch document is freed on return, so only the new paths outlive the call. One
 * composite collects the add actions and the final repair, which makes the whole copy a single
 * undo step.
 */
#include "CSVGMirrorCopy.h"

#include "CSVGDataRepair.h"
#include "CSVGShapeUtils.h"
#include "CSVGTools.h"
#include "NodeToolSupport.h"
#include "svg/CActionAdd.h"
#include "svg/CActionComposite.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/EditSession.h"

#include <memory>

namespace {

CSVGElement *mirroredPath(CSVGDocument *document, CSVGElementShape *source, const QTransform &reflection)
{
    CSVGElement *path = CSVGUtils::createPathElement(document, reflection.map(source->transformedPath()));
    // The outline was taken in document coordinates before it was reflected, so the path gets an
    // identity transform; the source's own would be applied twice.
    path->setAttribute(QStringLiteral("transform"), CSVGMatrix().toString(), true);
    if (source->hasAttribute(QStringLiteral("position_id")))
        path->setAttribute(QStringLiteral("position_id"), source->getAttribute(QStringLiteral("position_id")), true);
    return path;
}

} // namespace

QTransform CSVGMirrorCopy::reflectionAcross(const QLineF &line)
{
    // The length is a divisor, so the line needs two distinct points. For (5,0) to (5,10), ux is 0
    // and uy is 1, which gives m11 -1, m12 0, m22 1 and an offset of (10,0): the point (2,3) maps
    // to (8,3).
    const double length = line.length();
    const double ux = line.dx() / length, uy = line.dy() / length;
    const double m11 = ux * ux - uy * uy, m12 = 2 * ux * uy, m22 = uy * uy - ux * ux;
    const QPointF p = line.p1();
    return QTransform(m11, m12, m12, m22, p.x() - (m11 * p.x() + m12 * p.y()), p.y() - (m12 * p.x() + m22 * p.y()));
}

void CSVGMirrorCopy::mirrorRightAt(CSVGDocument *document, EditSession &session, const QLineF &line)
{
    CSVGElement *root = document->rootElement();
    // A line shorter than the pick tolerance gives no direction to mirror across.
    if (!root || document->selectedElements().isEmpty() || !NodeTools::isUsableLine(session, line.p1(), line.p2()))
        return;
    auto copy = std::make_unique<CSVGDocument>();
    const QString fragment = QStringLiteral("<svg>") + document->selectionToSvgText() + QStringLiteral("</svg>");
    if (!copy->loadFromText(fragment, false) || !copy->rootElement())
        return;
    copy->importStyles(copy->ids().usedIds() + document->ids().usedIds());
    {
        // Joins open pieces of the copies; its undo step is not kept.
        CSVGDataRepair repair(copy.get(), {});
        delete repair.run(1000, true);
    }
    const QTransform reflection = reflectionAcross(line);
    auto *composite = new CActionComposite(document);
    QList<CSVGElement *> added;
    for (CSVGElement *e : copy->rootElement()->children()) {
        CSVGElementShape *shape = e->toShape();
        if (!shape)
            continue;
        QList<CSVGElementShape *> members;
        for (CSVGElement *child : e->children()) {
            if (child->toShape())
                members.append(child->toShape());
        }
        CSVGElement *element = nullptr;
        // With fewer than two direct shape children the element's whole outline becomes one path,
        // so a group of one does not stay a group.
        if (members.size() < 2) {
            element = mirroredPath(document, shape, reflection);
        } else {
            element = document->createElement(QStringLiteral("g"));
            for (CSVGElementShape *member : members) {
                CSVGElement *path = mirroredPath(document, member, reflection);
                element->addChild(path, false, true);
                composite->add(new CActionAdd(document, element, path));
            }
        }
        root->addChild(element, true, true);
        element->updateMatrix(root, false);
        composite->add(new CActionAdd(document, root, element));
        added.append(element);
    }
    if (added.isEmpty()) {
        delete composite;
        return;
    }
    // The history holds the composite from here on; the repair's step is added to that same
    // object, so it is undone together with the copies.
    document->history().push(composite);
    CSVGDataRepair repair(document, added);
    composite->add(repair.run(1000, true));
    document->setSceneDirty(true, true);
    CSVGTools::setTool(document, session, CSVGTools::Select);
}
