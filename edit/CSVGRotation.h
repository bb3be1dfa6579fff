#pragma once

#include "svg/context/CSVGMatrix.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>

class CSVGDocument;
class EditSession;
class CSVGElement;

// One rotation drag of a document's selection: the start transforms, the common
// centre and the angle turned so far. Each step rewrites the transforms from the
// start, so the result never drifts. The document owns it while the drag runs.
class CSVGRotation : public QObject
{
public:
    explicit CSVGRotation(CSVGDocument *document);

    void start(const QList<CSVGElement *> &selection, const QPointF &centre);
    void rotate(double angle);
    void finish();

    // One step of the canvas's rotation drag (degrees, clockwise on the screen); the
    // first step opens the undo step, finish closes it. A non-finite angle is ignored.
    static void rotateSelection(CSVGDocument *document, EditSession &session,
                                double angle, const QPointF &centre, bool finish);
    // Whether a drag is running on this document.
    static bool isRotating(CSVGDocument *document, EditSession &session);

private:
    struct StartState {
        CSVGMatrix matrix;
        QPointF centre;
    };
    double m_cx = 0.0;
    double m_cy = 0.0;
    QMap<CSVGElement *, StartState> m_start;
    double m_angle = 0.0;
    CSVGDocument *m_document;
};
