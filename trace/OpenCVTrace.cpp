/*
 * Finds four dark square marks in a picture and warps the area they bound onto an upright
 * rectangle. getPerspectiveRectFromMark() loads the picture and lets findMarks() threshold it,
 * pick four marks and work out the corners and real size; doPerspective() checks a quadrilateral,
 * warps the picture and saves a PNG. Both use the same corner order, but the first reports
 * centimetres and the second takes pixels, so the caller has to convert in between. Both clear
 * m_error at the start and obey the pixel limit.
 */
#include "trace/OpenCVTrace.h"

#include "trace/ImageFile.h"
#include "trace/MatImage.h"
#include "svg/context/Angles.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Vennor {

namespace {

// A candidate mark in image pixels. findMarks() later refines the corners, while centre and area
// keep the values from the contour.
struct Mark
{
    std::vector<cv::Point2f> corners;
    cv::Point2f centre;
    double area = 0;
};

double side(const cv::Point2f &a, const cv::Point2f &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Filled, convex, four-sided blobs of roughly equal sides.
void collectMarks(const cv::Mat &binary, double minArea, double maxArea, std::vector<Mark> *marks)
{
    std::vector<std::vector<cv::Point>> contours;
    // Works on a clone because binary is read again below. RETR_LIST also returns outlines nested
    // in others, so a mark inside a drawn border is still found.
    cv::findContours(binary.clone(), contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    for (const auto &contour : contours) {
        const double area = cv::contourArea(contour);
        if (area < minArea || area > maxArea)
            continue;
        std::vector<cv::Point> quad;
        // The tolerance is 5% of the perimeter: a 40 pixel square may stray 8 pixels from straight
        // sides, which absorbs rounded or ragged corners.
        cv::approxPolyDP(contour, quad, 0.05 * cv::arcLength(contour, true), true);
        if (quad.size() != 4 || !cv::isContourConvex(quad))
            continue;
        const double quadArea = cv::contourArea(quad);
        // The outline and its four-sided fit must agree in area within 10%, which drops shapes the
        // fit merely resembles. The zero test has to come before the division.
        if (quadArea <= 0 || std::abs(area / quadArea - 1.0) > 0.1)
            continue;
        Mark mark;
        for (const cv::Point &p : quad)
            mark.corners.emplace_back(float(p.x), float(p.y));
        double shortest = 1e300, longest = 0;
        for (int i = 0; i < 4; ++i) {
            const double s = side(mark.corners[i], mark.corners[(i + 1) % 4]);
            shortest = std::min(shortest, s);
            longest = std::max(longest, s);
        }
        // Perspective shortens some sides, so up to 2 to 1 is accepted: 20 x 30 pixels passes, 10
        // x 30 does not.
        if (longest > 2.0 * shortest)
            continue;
        // A frame has the same outline as a square: the inside must be ink too.
        cv::Mat inside(binary.size(), CV_8U, cv::Scalar(0));
        cv::fillConvexPoly(inside, quad, cv::Scalar(255));
        // binary is inverted, so ink is 255, and a mean of 204 means that 80% of the inside is
        // ink.
        if (cv::mean(binary, inside)[0] < 0.8 * 255)
            continue;
        mark.area = area;
        mark.centre = (mark.corners[0] + mark.corners[1] + mark.corners[2] + mark.corners[3]) * 0.25f;
        bool known = false;
        // The list carries over from one threshold pass to the next, so the same mark can turn up
        // twice. A centre within half a side of a known one is dropped: 20 pixels for a 40 pixel
        // mark.
        for (const Mark &other : *marks)
            known = known || side(other.centre, mark.centre) < std::sqrt(area) * 0.5;
        if (!known)
            marks->push_back(mark);
    }
}

double quadArea(const std::array<cv::Point2f, 4> &p)
{
    // The hull puts the points in order, so the caller may pass them in any. If one lies inside
    // the triangle of the others the hull has fewer than four points, and the 0 keeps that set
    // from being chosen.
    std::vector<cv::Point2f> hull;
    cv::convexHull(std::vector<cv::Point2f>(p.begin(), p.end()), hull);
    return hull.size() == 4 ? cv::contourArea(hull) : 0.0;
}

} // namespace

QPolygonF OpenCVTrace::findMarks(const cv::Mat &grey, double markSide, double *widthCm, double *heightCm)
{
    *widthCm = 0;
    *heightCm = 0;
    if (grey.empty() || markSide <= 0)
        return {};
    cv::Mat smooth;
    cv::GaussianBlur(grey, smooth, cv::Size(5, 5), 0);
    const double imageArea = double(grey.cols) * grey.rows;
    // For 4000 x 3000 pixels a mark may cover 120 to 600000 pixels. The floor of 16 takes over in
    // small pictures, where the fraction would let specks through.
    const double minArea = std::max(16.0, imageArea * 1e-5);
    const double maxArea = imageArea * 0.05;
    std::vector<Mark> marks;
    cv::Mat binary;
    // Inverted so that dark marks become the white blobs that findContours looks for; Otsu
    // replaces the given level of 0.
    cv::threshold(smooth, binary, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    collectMarks(binary, minArea, maxArea, &marks);
    if (marks.size() < 4) {
        // Light falling off across a photograph defeats one global level.
        int block = std::max(grey.cols, grey.rows) / 8;
        // adaptiveThreshold needs an odd window: 4000 / 8 = 500 becomes 501. A pixel counts as ink
        // when it is at least 15 below the mean of its window.
        block += block % 2 == 0 ? 1 : 0;
        cv::adaptiveThreshold(smooth, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV,
                              std::max(block, 3), 15);
        collectMarks(binary, minArea, maxArea, &marks);
    }
    if (marks.size() < 4)
        return {};
    std::sort(marks.begin(), marks.end(), [](const Mark &a, const Mark &b) { return a.area > b.area; });
    // Sorted first, so the 12 largest stay. This bounds the search below to 495 sets of four.
    marks.resize(std::min<size_t>(marks.size(), 12));

    // The four of similar size spanning the largest area.
    std::array<int, 4> best{-1, -1, -1, -1};
    double bestArea = 0;
    const int n = int(marks.size());
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            for (int c = b + 1; c < n; ++c)
                for (int d = c + 1; d < n; ++d) {
                    const std::array<int, 4> set{a, b, c, d};
                    double small = 1e300, large = 0;
                    for (int i : set) {
                        small = std::min(small, marks[i].area);
                        large = std::max(large, marks[i].area);
                    }
                    // Four times the area is twice the side, which leaves room for marks farther
                    // from the camera.
                    if (large > 4 * small)
                        continue;
                    const double area = quadArea({marks[a].centre, marks[b].centre, marks[c].centre, marks[d].centre});
                    if (area > bestArea) {
                        bestArea = area;
                        best = set;
                    }
                }
    // No set was of similar size with its four centres forming a convex quadrilateral.
    if (best[0] < 0)
        return {};

    std::vector<Mark> four;
    for (int i : best)
        four.push_back(marks[i]);
    cv::Point2f middle(0, 0);
    for (const Mark &m : four)
        middle += m.centre * 0.25f;

    // Sub-pixel corners, within a window well inside the mark.
    for (Mark &m : four) {
        const double s = std::sqrt(m.area);
        // A quarter of the side keeps the search window away from the mark's other corners: a 40
        // pixel mark gets 10, one of 100 pixels is held at 15. The refinement reads the unblurred
        // grey, since blurring rounds corners.
        const int half = std::clamp(int(s / 4), 2, 15);
        cv::cornerSubPix(grey, m.corners, cv::Size(half, half), cv::Size(-1, -1),
                         cv::TermCriteria(cv::TermCriteria::EPS | cv::TermCriteria::COUNT, 60, 0.001));
    }
    // Clockwise from top-left on screen, then the auto group's order.
    std::sort(four.begin(), four.end(), [middle](const Mark &a, const Mark &b) {
        // Image y grows downwards, so rising angles run clockwise: about -135 degrees for
        // top-left, -45 for top-right, 45 for bottom-right and 135 for bottom-left.
        return std::atan2(a.centre.y - middle.y, a.centre.x - middle.x)
             < std::atan2(b.centre.y - middle.y, b.centre.x - middle.x);
    });
    // The angles wrap at 180 degrees, so in a tilted picture the sort may begin at another mark.
    // The smallest x + y picks the top-left one, and rotating keeps the clockwise order.
    int topLeft = 0;
    for (int i = 1; i < 4; ++i)
        if (four[i].centre.x + four[i].centre.y < four[topLeft].centre.x + four[topLeft].centre.y)
            topLeft = i;
    std::rotate(four.begin(), four.begin() + topLeft, four.end()); // TL, TR, BR, BL
    std::vector<cv::Point2f> outer;
    for (const Mark &m : four) {
        // The corner farthest from the middle of the four marks is the one on the outside of the
        // marked area.
        int far = 0;
        for (int i = 1; i < 4; ++i)
            if (side(m.corners[i], middle) > side(m.corners[far], middle))
                far = i;
        outer.push_back(m.corners[far]);
    }

    // Onto the unit square the marked plane is merely scaled, so each mark's
    // extent there gives the area's size in mark sides.
    const std::vector<cv::Point2f> unit{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // outer and unit must list their corners in the same order, clockwise from top-left.
    const cv::Mat toUnit = cv::getPerspectiveTransform(outer, unit);
    double spanX = 0, spanY = 0;
    for (const Mark &m : four) {
        std::vector<cv::Point2f> mapped;
        cv::perspectiveTransform(m.corners, mapped, toUnit);
        float x0 = mapped[0].x, x1 = x0, y0 = mapped[0].y, y1 = y0;
        for (const cv::Point2f &p : mapped) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        // Adds a quarter of each mark's extent, so the spans end up as averages over the four
        // marks.
        spanX += (x1 - x0) / 4;
        spanY += (y1 - y0) / 4;
    }
    // Guards the divisions below. With 10 mm marks spanning 0.05 of the width, the area is 10 /
    // 0.05 = 200 mm, or 20 cm, wide.
    if (spanX <= 0 || spanY <= 0)
        return {};
    *widthCm = markSide / spanX / 10.0;
    *heightCm = markSide / spanY / 10.0;
    QPolygonF quad;
    // Turns the clockwise order into top-left, bottom-left, bottom-right, top-right, the order
    // doPerspective() maps from.
    for (int i : {0, 3, 2, 1})
        quad << QPointF(outer[size_t(i)].x, outer[size_t(i)].y);
    return quad;
}

QString OpenCVTrace::quadProblem(const QPolygonF &quad)
{
    if (quad.size() != 4)
        return QCoreApplication::translate("OpenCVTrace", "The area needs four corners.");
    // Runs before the line test, which divides by the longest side: here every pair of corners is
    // shown to be at least a pixel apart.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (QLineF(quad[i], quad[j]).length() < 1.0)
                return QCoreApplication::translate("OpenCVTrace", "Two corners of the area lie on each other.");
    // Three corners nearly on a line: the triangle's height below a pixel or
    // its angle below one degree.
    for (int skip = 0; skip < 4; ++skip) {
        // Each round leaves out one corner and tests the triangle of the other three.
        QPointF p[3];
        int k = 0;
        for (int i = 0; i < 4; ++i)
            if (i != skip)
                p[k++] = quad[i];
        // The cross product is twice the triangle's area, so dividing it by the longest side gives
        // the height over that side.
        const double cross = std::abs((p[1].x() - p[0].x()) * (p[2].y() - p[0].y())
                                      - (p[1].y() - p[0].y()) * (p[2].x() - p[0].x()));
        double longest = 0;
        for (int i = 0; i < 3; ++i)
            longest = std::max(longest, QLineF(p[i], p[(i + 1) % 3]).length());
        const double height = cross / longest;
        // The second bound grows with the triangle: with a longest side of 1000 pixels, a height
        // below about 8.7 is refused.
        if (height < 1.0 || height < longest * std::sin(kPi / 180.0) / 2)
            return QCoreApplication::translate("OpenCVTrace", "Three corners of the area lie on a line.");
    }
    return {};
}

QPolygon OpenCVTrace::getPerspectiveRectFromMark(const QString &imageFile, double &width, double &height)
{
    width = 0;
    height = 0;
    m_error.clear();
    const QImage image = ImageFile::load(imageFile, m_pixelLimit, &m_error);
    if (image.isNull())
        return {};
    const cv::Mat grey(image.height(), image.width(), CV_8U);
    const QImage g8 = image.convertToFormat(QImage::Format_Grayscale8);
    // Copied row by row because QImage pads its lines to four bytes and the matrix does not: 10
    // pixels take 12 bytes in one and 10 in the other.
    for (int y = 0; y < g8.height(); ++y)
        memcpy(const_cast<uchar *>(grey.ptr(y)), g8.constScanLine(y), size_t(g8.width()));
    // toPolygon() rounds the corners to whole pixels. If the picture loads but four marks are not
    // found, the result is empty and errorString() stays empty too.
    return findMarks(grey, m_markSide, &width, &height).toPolygon();
}

QString OpenCVTrace::doPerspective(const QString &imageFile, const QPolygon &quad, double width, double height)
{
    m_error.clear();
    const QString problem = quadProblem(QPolygonF(quad));
    if (!problem.isEmpty()) {
        m_error = problem;
        return {};
    }
    // Written as a negation so that NaN is refused as well. Below 2 pixels, w - 1 or h - 1 would
    // be 0 and the target corners would coincide. Both checks run before the picture is decoded.
    if (!(width >= 2 && height >= 2) || width * height > double(m_pixelLimit)) {
        m_error = QCoreApplication::translate("OpenCVTrace", "The straightened picture would be %1 x %2 pixels.")
                      .arg(width, 0, 'f', 0)
                      .arg(height, 0, 'f', 0);
        return {};
    }
    const QImage image = ImageFile::load(imageFile, m_pixelLimit, &m_error);
    if (image.isNull())
        return {};
    // Fractions are cut off: 640.9 gives 640 pixels.
    const int w = int(width), h = int(height);
    const std::vector<cv::Point2f> from{{float(quad[0].x()), float(quad[0].y())},
                                        {float(quad[1].x()), float(quad[1].y())},
                                        {float(quad[2].x()), float(quad[2].y())},
                                        {float(quad[3].x()), float(quad[3].y())}};
    // Same order as the quadrilateral: top-left, bottom-left, bottom-right, top-right. Another
    // order in either list would mirror or twist the result.
    const std::vector<cv::Point2f> to{{0, 0}, {0, float(h - 1)}, {float(w - 1), float(h - 1)}, {float(w - 1), 0}};
    const cv::Mat transform = cv::getPerspectiveTransform(from, to);
    // Decides both the border colour and the format of the result, so an opaque picture stays
    // opaque.
    const bool alpha = image.hasAlphaChannel();
    cv::Mat warped;
    // White or clear outside the picture: black would trace as a frame.
    cv::warpPerspective(bgraFromImage(image), warped, transform, cv::Size(w, h), cv::INTER_CUBIC,
                        cv::BORDER_CONSTANT, alpha ? cv::Scalar(255, 255, 255, 0) : cv::Scalar(255, 255, 255, 255));
    QImage result = imageFromBgra(warped, alpha);
    // A new QImage doesn't carry the source's resolution, so it is set here, with unusable values
    // replaced by the default.
    result.setDotsPerMeterX(ImageFile::dotsPerMeterX(image));
    result.setDotsPerMeterY(ImageFile::dotsPerMeterY(image));
    const QFileInfo info(imageFile);
    // Just the last suffix is removed: scan.v2.jpg becomes scan.v2-straight.png. An existing file
    // of that name is overwritten, and scan.jpg and scan.png in one folder share the same output
    // name.
    const QString path = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-straight.png");
    if (!result.save(path, "PNG")) {
        m_error = QCoreApplication::translate("OpenCVTrace", "The straightened picture cannot be written.");
        return {};
    }
    return path;
}

} // namespace Vennor
