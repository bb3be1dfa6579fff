#pragma once

#include "trace/ImageFile.h"
#include "trace/Polygon.h"
#include "trace/TraceSetting.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <opencv2/core.hpp>

namespace Vennor {

// Traces a picture into outlines with potrace. Rows are read as potrace's own
// reader reads a file: the file's first row is the top, potrace's y points up.
class ImageTrace : public QObject
{
    Q_OBJECT
public:
    explicit ImageTrace(QObject *parent = nullptr) : QObject(parent) {}

    // Outlines of the file's dark pixels (light ones with reversal), scaled by
    // millimetres per pixel. Empty with errorString() set when it failed.
    QList<Polygon> trace(const QString &imageFile, const TraceSetting &setting, double scaleX, double scaleY,
                         bool reversal);
    QString errorString() const { return m_error; }
    // Whether the last trace() ran (a picture with nothing to trace counts).
    bool traced() const { return m_error.isEmpty(); }

    // Ink mask (255) of an image: Otsu's level, transparent pixels counted
    // as white; they are always background, reversal inverts opaque ones only.
    static cv::Mat inkMask(const QImage &image, bool reversal);
    // Outlines of the mask's ink, scaled; false when potrace failed.
    static bool traceMask(const cv::Mat &ink, const TraceSetting &setting, double scaleX, double scaleY,
                          QList<Polygon> *polygons);

    void setPixelLimit(qint64 limit) { m_pixelLimit = limit; }

private:
    QString m_error;
    qint64 m_pixelLimit = ImageFile::kDefaultPixelLimit;
};

} // namespace Vennor
