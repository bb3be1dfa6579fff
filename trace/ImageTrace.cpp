/*
 * Turns a picture into vector outlines in three steps. The loaded image becomes a mask of 255 for
 * ink and 0 for background, the mask is packed into potrace's bitmap, and the resulting path tree
 * is flattened into polygons with their holes. The mask and tracing steps are static and can be
 * used without an object. trace() joins them and records failures in m_error, which traced() and
 * errorString() read.
 */
#include "trace/ImageTrace.h"

#include "trace/ImageFile.h"

#include <QCoreApplication>

#include <opencv2/imgproc.hpp>

#include <potracelib.h>

#include <array>
#include <climits>
#include <memory>
#include <vector>

namespace Vennor {

namespace {

constexpr int kWordBits = int(sizeof(potrace_word) * CHAR_BIT);

// Otsu's level over a histogram; the classes are [0, t] and (t, 255].
int otsuLevel(const std::array<double, 256> &histogram)
{
    double total = 0, sum = 0;
    for (int i = 0; i < 256; ++i) {
        total += histogram[i];
        sum += i * histogram[i];
    }
    // best starts below zero so that the first usable split is taken even if its variance is 0.
    double weightLow = 0, sumLow = 0, best = -1;
    int level = 127;
    for (int t = 0; t < 255; ++t) {
        weightLow += histogram[t];
        sumLow += t * histogram[t];
        const double weightHigh = total - weightLow;
        // With an empty class there is no mean to take, and the divisions below would be by zero.
        if (weightLow == 0 || weightHigh == 0)
            continue;
        const double meanLow = sumLow / weightLow;
        const double meanHigh = (sum - sumLow) / weightHigh;
        const double between = weightLow * weightHigh * (meanLow - meanHigh) * (meanLow - meanHigh);
        // Ties keep the lowest level. With 50 pixels at 0 and 50 at 255, every t from 0 to 254
        // scores 50 * 50 * 255 * 255, so the level is 0 and just the black pixels count as dark.
        if (between > best) {
            best = between;
            level = t;
        }
    }
    return level;
}

QPainterPath curvePath(const potrace_curve_t &curve, double sx, double sy)
{
    QPainterPath path;
    if (curve.n < 1)
        return path;
    auto at = [sx, sy](const potrace_dpoint_t &p) { return QPointF(p.x * sx, p.y * sy); };
    // A potrace curve is closed and stores no start point: it begins where its last segment ends.
    path.moveTo(at(curve.c[curve.n - 1][2]));
    for (int i = 0; i < curve.n; ++i) {
        if (curve.tag[i] == POTRACE_CURVETO) {
            path.cubicTo(at(curve.c[i][0]), at(curve.c[i][1]), at(curve.c[i][2]));
        } else {
            // A corner segment has its vertex in c[1] and its end in c[2]; c[0] is unused.
            path.lineTo(at(curve.c[i][1]));
            path.lineTo(at(curve.c[i][2]));
        }
    }
    path.closeSubpath();
    return path;
}

// Flattens potrace's tree: each filled outline with its holes as children,
// islands inside holes again at the top.
void collect(const potrace_path_t *first, double sx, double sy, QList<Polygon> *out)
{
    for (const potrace_path_t *p = first; p; p = p->sibling) {
        Polygon polygon(curvePath(p->curve, sx, sy));
        for (const potrace_path_t *hole = p->childlist; hole; hole = hole->sibling)
            polygon.addChild(Polygon(curvePath(hole->curve, sx, sy)));
        // The outline is added before the islands in its holes. A ring with a dot inside gives two
        // polygons: the ring with one child, then the dot.
        out->append(polygon);
        for (const potrace_path_t *hole = p->childlist; hole; hole = hole->sibling)
            collect(hole->childlist, sx, sy, out);
    }
}

} // namespace

cv::Mat ImageTrace::inkMask(const QImage &image, bool reversal)
{
    // ARGB32 gives one unpremultiplied QRgb per pixel, which the row casts below rely on.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Starting at 0 lets the second pass skip transparent pixels and leave them as background.
    cv::Mat ink(argb.height(), argb.width(), CV_8U, cv::Scalar(0));
    std::vector<uchar> grey(size_t(argb.width()) * size_t(argb.height()));
    std::array<double, 256> histogram{};
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *g = grey.data() + size_t(y) * size_t(argb.width());
        for (int x = 0; x < argb.width(); ++x) {
            // The weights add up to 1000 and the 500 rounds to nearest: pure red gives (76245 +
            // 500) / 1000 = 76, white stays at 255.
            g[x] = uchar((qRed(row[x]) * 299 + qGreen(row[x]) * 587 + qBlue(row[x]) * 114 + 500) / 1000);
            // Transparent pixels weigh in as the white they are shown on.
            histogram[qAlpha(row[x]) >= 128 ? g[x] : 255] += 1;
        }
    }
    int levels = 0;
    for (double h : histogram)
        levels += h > 0 ? 1 : 0;
    // One grey level has no split: a white page holds no ink, a black one is all ink.
    const int level = levels > 1 ? otsuLevel(histogram) : 127;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        const uchar *g = grey.data() + size_t(y) * size_t(argb.width());
        uchar *out = ink.ptr(y);
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) < 128)
                continue;
            const bool dark = g[x] <= level;
            // Without reversal dark pixels become ink, with it the others do, so a pixel exactly
            // at the level changes sides too.
            out[x] = dark != reversal ? 255 : 0;
        }
    }
    return ink;
}

bool ImageTrace::traceMask(const cv::Mat &ink, const TraceSetting &setting, double scaleX, double scaleY,
                           QList<Polygon> *polygons)
{
    // Cleared first, so the list is empty on failure and for an empty mask, which counts as
    // success.
    polygons->clear();
    if (ink.empty())
        return true;
    const int w = ink.cols, h = ink.rows;
    // Words per row, rounded up: with 64-bit words a width of 100 needs (100 + 63) / 64 = 2.
    const int dy = (w + kWordBits - 1) / kWordBits;
    std::vector<potrace_word> words(size_t(dy) * size_t(h), 0);
    for (int row = 0; row < h; ++row) {
        const uchar *src = ink.ptr(row);
        // The file's first row is potrace's top line, y = h - 1.
        potrace_word *line = words.data() + size_t(h - 1 - row) * size_t(dy);
        // The leftmost pixel is a word's highest bit. With 64-bit words x = 65 sets bit 62 of the
        // second word.
        for (int x = 0; x < w; ++x)
            if (src[x])
                line[x / kWordBits] |= potrace_word(1) << (kWordBits - 1 - x % kWordBits);
    }
    potrace_bitmap_t bitmap;
    bitmap.w = w;
    bitmap.h = h;
    bitmap.dy = dy;
    // The bitmap borrows the vector's memory, so words must live until potrace_trace() has
    // returned.
    bitmap.map = words.data();

    const std::unique_ptr<potrace_param_t, void (*)(potrace_param_t *)> param(potrace_param_default(),
                                                                              potrace_param_free);
    if (!param)
        return false;
    param->alphamax = setting.alphaMax();
    param->opticurve = setting.optiCurve() ? 1 : 0;
    param->opttolerance = setting.curveTolerance();
    const std::unique_ptr<potrace_state_t, void (*)(potrace_state_t *)> state(potrace_trace(param.get(), &bitmap),
                                                                              potrace_state_free);
    if (!state || state->status != POTRACE_STATUS_OK)
        return false;
    // The curves are copied into painter paths here, before state frees potrace's tree on return.
    collect(state->plist, scaleX, scaleY, polygons);
    return true;
}

QList<Polygon> ImageTrace::trace(const QString &imageFile, const TraceSetting &setting, double scaleX,
                                 double scaleY, bool reversal)
{
    m_error.clear();
    QList<Polygon> polygons;
    const QImage image = ImageFile::load(imageFile, m_pixelLimit, &m_error);
    // load() has already put the reason in m_error. A blank page takes the other way out: no
    // polygons and no error.
    if (image.isNull())
        return polygons;
    if (!traceMask(inkMask(image, reversal), setting, scaleX, scaleY, &polygons))
        m_error = QCoreApplication::translate("ImageTrace", "The tracing failed (out of memory).");
    return polygons;
}

} // namespace Vennor
