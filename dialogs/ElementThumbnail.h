#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>

class CSVGElementShape;
class EditSession;

// A shape drawn into a transparent pixmap of the target size, scaled to fit with
// a margin and placed by the alignment flags; position colours and labels as the
// session's display flags say (off without a session).
QPixmap elementThumbnail(CSVGElementShape *element, const QSize &size, const QSize &margin, const QColor &pen,
                         Qt::Alignment alignment, const EditSession *session = nullptr);

// Whether lists show the Chinese names: the application's language is "zh_cn".
bool positionsInChinese();
