/*
 * Turns the selected shapes about one common centre while a drag runs. rotateSelection is the
 * entry point: its first step opens a transaction, hands a new CSVGRotation to the EditSession and
 * takes a snapshot of the transforms. Later steps add to the angle, and the finishing step ends
 * the transaction and deletes the object. The snapshot is keyed by element pointer, so the
 * elements must outlive the drag.
 */
#include "CSVGRotation.h"

#include "NodeToolSupport.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/EditSession.h"

#include <QColor>

#include <cmath>

CSVGRotation::CSVGRotation(CSVGDocument *document) : m_document(document) {}

void CSVGRotation::start(const QList<CSVGElement *> &selection, const QPointF &centre)
{
    for (CSVGElement *e : selection) {
        CSVGElementShape *shape = e ? e->toShape() : nullptr;
        if (!shape)
            continue;
        const QRectF bounds = shape->transformedPath().boundingRect();
        m_start.insert(e, StartState{e->transformMatrix(), bounds.center()});
    }
    m_cx = centre.x();
    m_cy = centre.y();
}

void CSVGRotation::rotate(double angle)
{
    // Steps of 10 and then 5 degrees make m_angle 15, and the second step writes the start matrix
    // turned by 15, not the last result turned by 5.
    m_angle += angle;
    for (auto it = m_start.begin(); it != m_start.end(); ++it) {
        CSVGMatrix m = it.value().matrix;
        // Carries the centre to the origin, turns there and carries it back; without the shifts
        // the shapes would swing about the origin.
        m.translate(-m_cx, -m_cy);
        m.rotate(m_angle);
        m.translate(m_cx, m_cy);
        it.key()->setAttribute(QStringLiteral("transform"), m.toString(), true);
        it.key()->updateMatrix(nullptr, true);
    }
}

void CSVGRotation::finish()
{
    m_document->setSceneDirty(true, true);
}

bool CSVGRotation::isRotating(CSVGDocument *document, EditSession &session)
{
    return document && session.rotation<CSVGRotation>() != nullptr;
}

void CSVGRotation::rotateSelection(CSVGDocument *document, EditSession &session,
                                   double angle, const QPointF &centre, bool finish)
{
    // The drag lives in the canvas's editing session.
    if (document->selectedElements().isEmpty() || document->hasTearLine())
        return;
    if (!finish && !isRotating(document, session)) {
        document->beginTransaction();
        auto *rotation = new CSVGRotation(document);
        session.setRotation(rotation);
        rotation->start(document->selectedElements(), centre);
    }
    // A non-finite angle would leave NaN in every transform.
    if (angle != 0.0 && std::isfinite(angle) && isRotating(document, session))
        session.rotation<CSVGRotation>()->rotate(angle);
    if (!finish)
        return;
    document->endTransaction();
    if (CSVGRotation *rotation = session.rotation<CSVGRotation>()) {
        rotation->finish();
        session.deleteRotation();
        // Copied before clearSelection empties the document's own list, so that the same elements
        // can be selected again.
        const QList<CSVGElement *> selection = document->selectedElements();
        document->clearSelection();
        for (CSVGElement *e : selection)
            document->selectElement(e, QColor(Qt::green));
    }
}
