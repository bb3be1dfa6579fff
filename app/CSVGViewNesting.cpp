/*
 * Checks selected pieces before nesting and runs the nesting dialog on the document.
 * optimizePieces tests that the selected shapes have usable outlines, then asks the installed
 * factory for a user record; openNestingDialog takes a JSON reply, reads the allow type from it
 * and runs the dialog the factory creates. An accepted dialog is followed by data repair and the
 * MoveToLeftBottom command, a rejected one by a refresh if the geometry changed. The factory is a
 * process-wide pointer, and without one both methods stop quietly.
 */
#include "CSVGView.h"

#include "CanvasHost.h"
#include "NestingDialogFactory.h"
#include "edit/CSVGDataRepair.h"
#include "edit/CSVGTools.h"
#include "geometry/DouglasPeuckerSimplify.h"
#include "geometry/WarningPrompter.h"
#include "svg/CSVGElementShape.h"

#include <QDebug>
#include <QDialog>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

// Set by install and not deleted here; null until then.
NestingDialogFactory *g_factory = nullptr;

} // namespace

NestingDialogFactory *NestingDialogFactory::current()
{
    return g_factory;
}

void NestingDialogFactory::install(NestingDialogFactory *factory)
{
    g_factory = factory;
}

void CSVGView::optimizePieces()
{
    if (!hasSelection(true))
        return;
    qDebug() << "begin optimization ";
    QElapsedTimer timer;
    timer.start();
    const DouglasPeuckerSimplify simplifier;
    QList<CSVGElement *> unusable;
    for (CSVGElement *element : m_document.selectedElements()) {
        if (!element || element->isTearLine() || !element->isShape())
            continue;
        const QPainterPath path = element->toShape()->transformedPath();
        if (path.isEmpty())
            continue;
        const QPolygonF outer = CSVGElementShape::largestPolygon(path);
        qDebug() << "src points:" << outer.size();
        // The simplified outline is used only for the count below; the piece itself keeps its
        // points.
        QPolygonF fewer = simplifier.simplify(outer, 1e-6);
        qDebug() << "dest points:" << fewer.size();
        // A closing point that repeats the first is not a corner: A, B, C, A counts as 3 and
        // passes, while A, B, A counts as 2 and is reported.
        if (fewer.size() > 1 && fewer.first() == fewer.last())
            fewer.removeLast();
        if (fewer.size() < 3)
            unusable.append(element);
    }
    qDebug() << "optimization time: " << timer.elapsed();
    if (!unusable.isEmpty()) {
        WarningPrompter::current().warning(CSVGView::tr("Warning"), CSVGView::tr("Please handle the miscellaneous pieces first!"));
        m_document.clearSelection();
        for (CSVGElement *element : unusable)
            m_document.selectElement(element, QColor(Qt::green));
        return;
    }
    if (NestingDialogFactory *factory = NestingDialogFactory::current())
        factory->requestUserRecord(this);
}

void CSVGView::openNestingDialog(const QString &replyText)
{
    const QJsonObject reply = QJsonDocument::fromJson(replyText.toUtf8()).object();
    if (!reply.value(QStringLiteral("data")).isObject())
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // Going through QVariant accepts a number or a numeric string; a missing value gives 0.
    const int allowType = data.value(QStringLiteral("userinfo")).toObject().value(QStringLiteral("allowtype")).toVariant().toInt();
    NestingDialogFactory *factory = NestingDialogFactory::current();
    if (!factory)
        return;
    // Taken before the dialog runs, so that a rejected dialog that still changed the pieces can be
    // told from one that did not.
    const quint64 geometryBefore = m_document.geometryGeneration();
    const std::unique_ptr<QDialog> dialog(factory->createDialog(allowType, &m_document, window(), m_designName));
    if (!dialog)
        return;
    if (dialog->exec() != QDialog::Accepted) {
        // The local nesting writes each better layout while it runs and always
        // closes rejected: the selection frame, the size fields and the overlap
        // marks follow the pieces, and the view goes to where they now lie.
        if (m_document.geometryGeneration() != geometryBefore)
            showNestedPieces();
        return;
    }
    setTool(CSVGTools::Select);
    CSVGDataRepair::repairData(&m_document, 1000);
    if (m_document.isSceneDirty())
        repaint();
    if (m_frame)
        m_frame->updateActions();
    runCommand(CanvasCommandId::MoveToLeftBottom);
    m_document.setSceneDirty(true, false);
    repaint();
}

void CSVGView::showNestedPieces()
{
    m_document.selection().resetBounds();
    m_document.setSceneDirty(true, false);
    repaint();
    const QRectF pieces = m_document.contentBounds();
    // The view moves only when some part of the pieces lies outside the visible area, so a layout
    // already in sight keeps its zoom.
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    if (!pieces.isEmpty() && !visible.contains(pieces))
        fitToRect(pieces);
}
