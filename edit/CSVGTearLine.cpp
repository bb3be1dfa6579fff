#include "CSVGTearLine.h"

#include "CSVGOffsetting.h"
#include "CSVGShapeBoolean.h"
#include "CSVGShapeUtils.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGContext.h"

namespace {

const QString kTearLine = QStringLiteral("tear_line");

bool isTearLinePart(const CSVGElement *element)
{
    return element->getAttribute(kTearLine) == QLatin1String("true");
}

// Undo steps recorded since the tear line was made may still name the
// element, so it is not deleted now: the root frees it when the drawing
// is cleared (while the document still stands, which its removal needs).
void takeOut(CSVGDocument *document, CSVGElement *parent, CSVGElement *element)
{
    document->deselectElement(element);
    parent->removeChild(element, true);
    element->QObject::setParent(document->rootElement());
}

// Removes the tear-line parts below parent; true when parent is left with
// nothing after having held some, so that it can go too.
bool removeParts(CSVGDocument *document, CSVGElement *parent)
{
    bool removedAny = false;
    const QVector<CSVGElement *> children = parent->children();
    // Last first: tear lines sit at the end, where each removal is cheap.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        CSVGElement *child = *it;
        if (isTearLinePart(child) || (child->childCount() > 0 && removeParts(document, child))) {
            takeOut(document, parent, child);
            removedAny = true;
        }
    }
    return removedAny && parent->childCount() == 0;
}

void finish(CSVGDocument *document)
{
    document->emitChanged();
    document->setSceneDirty(true, false);
}

} // namespace

QList<CSVGElement *> CSVGTearLine::createTearLine(CSVGDocument *document, bool create)
{
    QList<CSVGElement *> added;
    if (!create) {
        removeTearLines(document);
        return added;
    }
    CSVGElement *root = document->rootElement();
    if (!root)
        return added;
    QList<CSVGElement *> pieces = document->selectedElements();
    if (pieces.isEmpty()) {
        for (CSVGElement *child : root->children()) {
            if (child->isShape() && !child->isTearLine())
                pieces.append(child);
        }
    }
    const double separation = CSVGContext::instance().value(QStringLiteral("Separation")).toInt();
    QList<CSVGElement *> outlines;
    for (CSVGElement *piece : pieces) {
        CSVGElementShape *shape = CSVGOffsetting::largestShape(piece);
        if (!shape)
            continue;
        const QPolygonF polygon = CSVGOffsetting::largestPolygon(
            shape->offsetOutline(separation, 0.01, ClipperLib::jtRound, ClipperLib::etClosedPolygon));
        if (polygon.isEmpty())
            continue;
        QPainterPath path;
        path.addPolygon(polygon);
        if (CSVGElement *element = CSVGUtils::createPathElement(document, path))
            outlines.append(element);
    }
    if (!outlines.isEmpty()) {
        CSVGShapeBoolean clipper(document);
        added = clipper.unite(outlines, true);
        qDeleteAll(outlines);
        for (CSVGElement *element : added) {
            const QList<CSVGElement *> parts = CSVGUtils::collectShapes(element);
            for (CSVGElement *part : parts)
                part->setAttribute(kTearLine, QStringLiteral("true"), true);
            // The union placed its results last in the root already; moving
            // each to the end again only cost a search per element.
            if (element->parent() == root)
                element->registerIds();
            else
                root->appendChild(element, true);
            element->updateMatrix(root, false);
        }
        if (!added.isEmpty())
            document->setModified(true);
    }
    finish(document);
    return added;
}

void CSVGTearLine::removeTearLines(CSVGDocument *document)
{
    CSVGElement *root = document->rootElement();
    if (!root)
        return;
    removeParts(document, root);
    finish(document);
}

void CSVGTearLine::removeTearLines(CSVGDocument *document, const QList<CSVGElement *> &added)
{
    CSVGElement *root = document->rootElement();
    if (!root)
        return;
    for (CSVGElement *element : added) {
        if (root->children().contains(element))
            takeOut(document, root, element);
    }
    finish(document);
}
