/*
 * Loads a drawing into the view from a file or from bytes, then clears the modified flag, drops
 * the cached tiles, fits the view and posts an intersection check.
 */
#include "app/CSVGView.h"

#include "app/CanvasTileCache.h"

#include "edit/CSVGIntersectionCheck.h"
#include "edit/CSVGSelectionQueries.h"

#include <QFileInfo>

bool CSVGView::openFile(const QString &path)
{
    // A failed read returns before the tiles, folder or view are touched.
    if (!m_document.openFile(path))
        return false;
    // Just read: nothing to save yet.
    m_document.setModified(false);
    m_tiles->forgetDrawing();
    CSVGSelectionQueries::setFileFolder(&m_document, m_session, QFileInfo(path).absolutePath() + QStringLiteral("/"));
    fitToContents();
    CSVGIntersectionCheck::postIntersectionCheck(&m_document, false);
    return true;
}

void CSVGView::openData(const QByteArray &data)
{
    m_document.importSvgFile(data);
    m_document.setModified(false);
    m_tiles->forgetDrawing();
    CSVGIntersectionCheck::postIntersectionCheck(&m_document, false);
    fitToContents();
}
