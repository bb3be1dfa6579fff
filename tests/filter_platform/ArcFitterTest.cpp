#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filter/platform/ArcFitter.h"

using namespace drawfilter::platform;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Fit {
    int16_t status = -1;
    int16_t flag = 0;
    int64_t count = 0;
    std::vector<double> result;  // triples
};

Fit runFit(ArcFitter& f, const std::vector<double>& x, const std::vector<double>& y, double tol)
{
    Fit r;
    std::vector<double> z(x.size(), 0.0);
    f.Fit_AdvancedParam(0.1, 0.003);
    r.flag = 1;
    r.count = 1;
    r.status = f.Fit_Adjust(1, x.data(), y.data(), z.data(), int64_t(x.size()), tol, 0, 100.0, 100.0,
                            &r.flag, &r.count);
    if (r.status == 0 && r.count > 0) {
        r.result.assign(std::size_t(r.count) * 3, 0.0);
        EXPECT_EQ(f.GetFitResult(r.result.data(), int64_t(r.result.size())), 0);
    }
    return r;
}

double distToPolyline(double px, double py, const std::vector<double>& t)
{
    double best = 1e300;
    const std::size_t n = t.size() / 3;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double ax = t[3 * i], ay = t[3 * i + 1], bx = t[3 * i + 3], by = t[3 * i + 4];
        const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        double u = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
        u = std::fmax(0.0, std::fmin(1.0, u));
        best = std::fmin(best, std::hypot(px - ax - u * dx, py - ay - u * dy));
    }
    if (n == 1)
        best = std::hypot(px - t[0], py - t[1]);
    return best;
}

void expectWithin(const std::vector<double>& x, const std::vector<double>& y, const Fit& fit, double tol)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_LE(distToPolyline(x[i], y[i], fit.result), tol + 1e-9) << "point " << i;
}

}  // namespace

TEST(ArcFitter, DenseCircleBecomesFewArcsWithinTolerance)
{
    std::vector<double> x, y;
    const int n = 2000;
    for (int i = 0; i <= n; ++i) {  // closed: last point repeats the first
        const double a = 2 * kPi * (i % n) / n;
        x.push_back(30.0 + 25.0 * std::cos(a));
        y.push_back(-10.0 + 25.0 * std::sin(a));
    }
    ArcFitter f;
    const Fit fit = runFit(f, x, y, 0.05);
    ASSERT_EQ(fit.status, 0);
    EXPECT_EQ(fit.flag, 1);
    expectWithin(x, y, fit, 0.05);
    ASSERT_FALSE(f.elements().empty());
    EXPECT_LE(f.elements().size(), 4u);
    for (const auto& e : f.elements()) {
        EXPECT_TRUE(e.isArc);
        EXPECT_NEAR(e.radius, 25.0, 0.05);
    }
    // Starts and ends where the input does, so the shape stays closed.
    EXPECT_DOUBLE_EQ(fit.result[0], x.front());
    EXPECT_DOUBLE_EQ(fit.result[std::size_t(fit.count - 1) * 3], x.back());
    EXPECT_DOUBLE_EQ(fit.result[std::size_t(fit.count - 1) * 3 + 1], y.back());
    EXPECT_LT(fit.count, int64_t(x.size()));
}

TEST(ArcFitter, DenseLinesBecomeLineSegmentsAtTheCorners)
{
    // An L shape sampled every 0.01 mm, with noise below the tolerance.
    std::vector<double> x, y;
    for (int i = 0; i <= 1000; ++i) {
        x.push_back(i * 0.01);
        y.push_back((i % 2) * 0.02);
    }
    for (int i = 1; i <= 500; ++i) {
        x.push_back(10.0 + (i % 2) * 0.02);
        y.push_back(i * 0.01);
    }
    ArcFitter f;
    const Fit fit = runFit(f, x, y, 0.15);
    ASSERT_EQ(fit.status, 0);
    expectWithin(x, y, fit, 0.15);
    EXPECT_LE(f.elements().size(), 3u);
    EXPECT_LE(fit.count, 4);
}

TEST(ArcFitter, MixedLineAndArcPathStaysWithinTolerance)
{
    // A slot: straight, half circle, straight back, sampled unevenly.
    std::vector<double> x, y;
    for (int i = 0; i < 300; ++i) {
        x.push_back(i * 0.05 + 0.001 * ((i * 7) % 3));
        y.push_back(0.0);
    }
    for (int i = 0; i <= 400; ++i) {
        const double a = -kPi / 2 + kPi * i / 400.0;
        x.push_back(15.0 + 5.0 * std::cos(a));
        y.push_back(5.0 + 5.0 * std::sin(a));
    }
    for (int i = 1; i < 300; ++i) {
        x.push_back(15.0 - i * 0.05);
        y.push_back(10.0);
    }
    for (double tol : {0.05, 0.15, 0.33, 0.5, 0.6}) {
        ArcFitter f;
        const Fit fit = runFit(f, x, y, tol);
        ASSERT_EQ(fit.status, 0) << tol;
        expectWithin(x, y, fit, tol);
        EXPECT_LT(f.elements().size(), 12u) << tol;
    }
}

TEST(ArcFitter, RefusesBadInputAndSmallBuffers)
{
    ArcFitter f;
    const double x[] = {0.0, 1.0, NAN};
    const double y[] = {0.0, 1.0, 2.0};
    int16_t flag = 1;
    int64_t count = 1;
    EXPECT_NE(f.Fit_Adjust(1, x, y, nullptr, 1, 0.33, 0, 1, 1, &flag, &count), 0);
    EXPECT_NE(f.Fit_Adjust(1, x, y, nullptr, 3, 0.33, 0, 1, 1, &flag, &count), 0);
    EXPECT_NE(f.Fit_Adjust(1, nullptr, y, nullptr, 2, 0.33, 0, 1, 1, &flag, &count), 0);
    EXPECT_NE(f.Fit_Adjust(1, x, y, nullptr, 2, 0.0, 0, 1, 1, &flag, &count), 0);
    double buf[6];
    EXPECT_NE(f.GetFitResult(buf, 6), 0);  // no successful fit yet

    ASSERT_EQ(f.Fit_Adjust(1, x, y, nullptr, 2, 0.33, 0, 1, 1, &flag, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(f.GetFitResult(buf, 5), ArcFitter::BufferTooSmall);
    EXPECT_EQ(f.GetFitResult(nullptr, 6), ArcFitter::BadArgument);
    ASSERT_EQ(f.GetFitResult(buf, 6), 0);
    EXPECT_EQ(buf[3], 1.0);
    EXPECT_EQ(buf[5], 0.0);
}
