#pragma once

#include <QImage>

#include <opencv2/core.hpp>

namespace Vennor {

// Pixels handed between Qt, which decodes and writes files, and OpenCV.
// Both copy, so neither side keeps the other's buffer alive.
inline cv::Mat bgraFromImage(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const cv::Mat view(argb.height(), argb.width(), CV_8UC4, const_cast<uchar *>(argb.constBits()),
                       size_t(argb.bytesPerLine()));
    return view.clone();
}

inline QImage imageFromBgra(const cv::Mat &bgra, bool alpha)
{
    QImage image(bgra.cols, bgra.rows, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < bgra.rows; ++y)
        memcpy(image.scanLine(y), bgra.ptr(y), size_t(bgra.cols) * 4);
    return image;
}

} // namespace Vennor
