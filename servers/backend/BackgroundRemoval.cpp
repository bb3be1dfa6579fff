/*
 * Turns an encoded picture into a PNG with a transparent background. The border gives the
 * background colour, each pixel's distance from it is split into near and far, and connected near
 * regions are cleared if they touch the edge or are large enough. Blurring serves the measuring
 * only: the colours written out are the picture's own.
 */
#include "servers/backend/BackgroundRemoval.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace {

// Takes each channel's median over the four edges, so an object covering a small part of the
// border does not shift the result as it would an average. Corners count twice.
cv::Vec3f borderColour(const cv::Mat &bgr)
{
    std::vector<uchar> channel[3];
    auto take = [&](int y, int x) {
        const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
        for (int c = 0; c < 3; ++c)
            channel[c].push_back(p[c]);
    };
    for (int x = 0; x < bgr.cols; ++x) {
        take(0, x);
        take(bgr.rows - 1, x);
    }
    for (int y = 0; y < bgr.rows; ++y) {
        take(y, 0);
        take(y, bgr.cols - 1);
    }
    cv::Vec3f colour;
    for (int c = 0; c < 3; ++c) {
        auto middle = channel[c].begin() + channel[c].size() / 2;
        std::nth_element(channel[c].begin(), middle, channel[c].end());
        colour[c] = *middle;
    }
    return colour;
}

} // namespace

std::shared_ptr<const std::vector<unsigned char>> removeBackground(const std::string &encoded, long long pixelLimit)
{
    if (encoded.empty())
        return {};
    const cv::Mat raw(1, int(encoded.size()), CV_8U, const_cast<char *>(encoded.data()));
    cv::Mat picture;
    try {
        picture = cv::imdecode(raw, cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception &) {
        return {};
    }
    // The product is taken in long long so that it cannot overflow int. Deeper pictures, such as
    // 16-bit PNGs, are refused because the loops below read single bytes.
    if (picture.empty() || (long long)picture.cols * picture.rows > pixelLimit || picture.depth() != CV_8U)
        return {};
    cv::Mat bgr, alpha;
    if (picture.channels() == 4) {
        cv::cvtColor(picture, bgr, cv::COLOR_BGRA2BGR);
        cv::extractChannel(picture, alpha, 3);
    } else if (picture.channels() == 3) {
        bgr = picture;
    } else {
        cv::cvtColor(picture, bgr, cv::COLOR_GRAY2BGR);
    }
    // Each step's input is let go as soon as it is used: the peak is what a picture may cost.
    picture.release();
    // A picture without alpha is opaque: the kept mask alone becomes its alpha.

    cv::Mat smooth;
    cv::medianBlur(bgr, smooth, 3);
    const cv::Vec3f background = borderColour(smooth);
    cv::Mat distance(bgr.size(), CV_8U);
    for (int y = 0; y < smooth.rows; ++y)
        for (int x = 0; x < smooth.cols; ++x) {
            const cv::Vec3b p = smooth.at<cv::Vec3b>(y, x);
            float sum = 0;
            for (int c = 0; c < 3; ++c)
                sum += (p[c] - background[c]) * (p[c] - background[c]);
            // Straight-line colour distance: differences of 30, 40 and 0 give 50. Black against
            // white would be about 441 and is held at 255.
            distance.at<uchar>(y, x) = cv::saturate_cast<uchar>(std::sqrt(sum));
        }
    smooth.release();
    cv::Mat near;
    // Otsu's method picks the level, so the 0 passed in is ignored; distances up to the level
    // become 255.
    const double level = cv::threshold(distance, near, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    // A picture of one colour has no split: nothing counts as near but the colour itself.
    if (level < 8)
        cv::threshold(distance, near, 8, 255, cv::THRESH_BINARY_INV);

    distance.release();
    cv::Mat labels, stats, centroids;
    // With 4-way connection, regions that meet only at a corner stay apart, so a thin diagonal
    // outline still encloses its inside. Label 0 is the far pixels, whose clear entry stays 0.
    const int count = cv::connectedComponentsWithStats(near, labels, stats, centroids, 4);
    near.release();
    // 640 x 480 gives 61 pixels, 200 x 200 the floor of 16. Enclosed specks below this stay
    // opaque.
    const int minArea = std::max(16, int(0.0002 * bgr.cols * bgr.rows));
    std::vector<uchar> clear(size_t(count), 0);
    for (int i = 1; i < count; ++i) {
        const int left = stats.at<int>(i, cv::CC_STAT_LEFT), top = stats.at<int>(i, cv::CC_STAT_TOP);
        // right and bottom lie one past the region, hence the comparison with cols and rows.
        const int right = left + stats.at<int>(i, cv::CC_STAT_WIDTH), bottom = top + stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const bool touches = left == 0 || top == 0 || right == bgr.cols || bottom == bgr.rows;
        clear[size_t(i)] = touches || stats.at<int>(i, cv::CC_STAT_AREA) >= minArea;
    }
    cv::Mat keep(bgr.size(), CV_8U);
    for (int y = 0; y < labels.rows; ++y)
        for (int x = 0; x < labels.cols; ++x)
            keep.at<uchar>(y, x) = clear[size_t(labels.at<int>(y, x))] ? 0 : 255;
    labels.release();
    cv::GaussianBlur(keep, keep, cv::Size(3, 3), 0);
    // Taking the lower of the two values keeps parts that were already transparent that way.
    if (alpha.empty())
        alpha = keep;
    else
        cv::min(keep, alpha, alpha);

    cv::Mat out;
    cv::Mat channels[4];
    cv::split(bgr, channels);
    bgr.release();
    keep.release();
    channels[3] = alpha;
    cv::merge(channels, 4, out);
    for (cv::Mat &channel : channels)
        channel.release();
    alpha.release();
    auto png = std::make_shared<std::vector<uchar>>();
    // Room for the worst case at once: a growing buffer would hold two copies while it moves.
    png->reserve(out.total() * out.elemSize() + out.rows + 64 * 1024);
    if (!cv::imencode(".png", out, *png))
        return {};
    return png;
}
