#include "app/CSVGView.h"

#include "edit/CSVGIntersectionCheck.h"
#include "edit/CSVGSelectionQueries.h"

#include <QFileInfo>

void CSVGView::openFile(const QString &path)
{
    m_document.openFile(path);
    CSVGSelectionQueries::setFileFolder(&m_document, QFileInfo(path).absolutePath() + QStringLiteral("/"));
    fitToContents();
    CSVGIntersectionCheck::postIntersectionCheck(&m_document, false);
}

void CSVGView::openData(const QByteArray &data)
{
    m_document.importSvgFile(data);
    CSVGIntersectionCheck::postIntersectionCheck(&m_document, false);
    fitToContents();
}
