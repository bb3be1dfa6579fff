#pragma once

#include "trace/ImageFile.h"

#include <QObject>
#include <QPolygon>
#include <QPolygonF>
#include <QString>

#include <opencv2/core.hpp>

namespace Vennor {

// Straightening with OpenCV: the quadrilateral of four printed square marks,
// and the warp of a quadrilateral onto an upright rectangle.
class OpenCVTrace : public QObject
{
    Q_OBJECT
public:
    static constexpr double kDefaultMarkSide = 10.0;

    explicit OpenCVTrace(QObject *parent = nullptr) : QObject(parent) {}

    // The marked area's outer corners (top-left, bottom-left, bottom-right,
    // top-right) and its width and height in centimetres; an empty polygon
    // and 0, 0 without four marks.
    QPolygon getPerspectiveRectFromMark(const QString &imageFile, double &width, double &height);
    // A PNG beside the file holding the quadrilateral warped onto width x height
    // pixels (corners onto the corner pixels' centres); empty with
    // errorString() set when refused.
    QString doPerspective(const QString &imageFile, const QPolygon &quad, double width, double height);
    QString errorString() const { return m_error; }

    void setMarkSide(double millimetres) { m_markSide = millimetres; }
    void setPixelLimit(qint64 limit) { m_pixelLimit = limit; }

    // The marks' corners in sub-pixels, same order; empty without four marks.
    static QPolygonF findMarks(const cv::Mat &grey, double markSide, double *widthCm, double *heightCm);
    // Why a quadrilateral gives no usable warp (corners within a pixel, three
    // nearly on a line), or empty when it is usable.
    static QString quadProblem(const QPolygonF &quad);

private:
    QString m_error;
    double m_markSide = kDefaultMarkSide;
    qint64 m_pixelLimit = ImageFile::kDefaultPixelLimit;
};

} // namespace Vennor
