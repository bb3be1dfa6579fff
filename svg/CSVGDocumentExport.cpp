// Plot output of the SVG writer: the pieces wholly on the page, in cutting
// order, with the optional end line and frame-wide polyline bands.

#include "svg/context/CSVGContext.h"
#include "CSVGCuttingRecords.h"
#include "CSVGDocument.h"
#include "CSVGElementShape.h"
#include "geometry/CSVGUtils.h"
#include "geometry/PolylineClip.h"

#include <cmath>

namespace {

double settingNumber(const char *key, double fallback)
{
    bool ok = false;
    const double v = CSVGContext::instance().value(QString::fromLatin1(key)).toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

CSVGElement *addPath(CSVGDocument &doc, double x, double y0, double y1)
{
    CSVGElement *e = doc.createElement(QStringLiteral("path"));
    e->setAttribute(QStringLiteral("stroke"), QStringLiteral("#000000"), false);
    e->setAttribute(QStringLiteral("stroke-width"), QStringLiteral("1"), false);
    e->setAttribute(QStringLiteral("stroke-opacity"), QStringLiteral("1"), false);
    // %1 appears twice and is filled by one arg call, which keeps the line vertical: x 101, y0
    // 759.5 and y1 0 give "M101.00 759.50 L101.00 0.00".
    e->setAttribute(QStringLiteral("d"),
                    QStringLiteral("M%1 %2 L%1 %3").arg(x, 0, 'f', 2).arg(y0, 0, 'f', 2).arg(y1, 0, 'f', 2), true);
    doc.rootElement()->appendChild(e, true);
    e->updateMatrix(doc.rootElement(), false);
    return e;
}

} // namespace

QString CSVGDocument::exportSvgText(int frameWidth, double frameOverlap, int firstFrame, int lastFrame, bool plotEnd)
{
    // An empty string means nothing was exported; a successful export at least holds the
    // declaration.
    if (!warnPiecesIntersect(this))
        return QString();
    CSVGRect clip;
    clip.fromQRectF(m_pageRect);
    clip = clip.transformed(m_pageMatrix);
    return declaration() + plotText(clip, frameWidth, frameOverlap, firstFrame, lastFrame, plotEnd);
}

QString CSVGDocument::plotText(const CSVGRect &clip, int frameWidth, double frameOverlap, int firstFrame,
                               int lastFrame, bool plotEnd)
{
    // Deleting, reordering and grouping below happen in a copy read from the text, so this
    // drawing, its selection and its undo history stay untouched.
    const QString text = serialize();
    CSVGDocument copy;
    copy.loadFromText(text, false);
    CSVGElement *root = copy.rootElement();
    if (!root)
        return QString();

    // Only the shapes wholly on the page are plotted.
    for (CSVGElement *c : QVector<CSVGElement *>(root->children())) {
        CSVGElementShape *shape = c->isShape() ? c->toShape() : nullptr;
        // The matrix is brought up to date before the bounds are compared with the clip. An empty
        // clip keeps no shape at all.
        if (shape)
            c->updateMatrix(root, false);
        if (!shape || clip.isEmpty() || !clip.contains(shape->bounds()))
            root->deleteChild(c);
    }

    orderChildrenForCutting(root, cuttingSegmentLength(), true);

    if (plotEnd) {
        // The end line is two strokes with a gap of one unit in the middle: a page 1520 high gets
        // 759.5 up to 0 and 760.5 down to 1520. They are added after the ordering, so they stay
        // behind all pieces.
        const double x = copy.contentBounds().right() + settingNumber("PlotEnd", 1.0);
        const double h = m_pageRect.height();
        addPath(copy, x, h * 0.5 - 0.5, 0.0);
        addPath(copy, x, h * 0.5 + 0.5, h);
    }

    if (frameWidth > 0 && root->childCount() > 0) {
        copy.clearSelection();
        copy.selectAll();
        copy.groupSelection();
        // Content no wider than a frame stays as it is: 900 units in a frame of 1000 are not
        // split. The end line already counts in this width.
        if (copy.contentBounds().right() > frameWidth)
            buildCutPolylines(&copy, CSVGUtils::firstCutWindow(frameWidth), frameOverlap, firstFrame, lastFrame);
    }

    QString result;
    root->writeXml(result, 0, CSVGRect());
    return result;
}
