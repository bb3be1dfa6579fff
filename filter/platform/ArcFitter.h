#pragma once
// Line and arc fitting of dense polylines, called the way the polyline explosion
// calls its fitting library: Fit_AdvancedParam, then Fit_Adjust, then GetFitResult.
// The fitter replaces runs of input points by straight segments and circular arcs
// such that every input point lies within the tolerance of the fitted element,
// then hands back the result as points: arcs are flattened with a sagitta small
// enough that every input point also lies within the tolerance of the returned
// polyline. Coordinates are millimetres.
#include <cstdint>
#include <vector>

namespace drawfilter::platform {

class ArcFitter {
public:
    enum Status : int16_t {
        Ok = 0,
        BadArgument = 1,   // null arrays, count below 2, non-finite values, bad tolerance
        NoResult = 2,      // GetFitResult before a successful Fit_Adjust
        BufferTooSmall = 3,
    };

    struct Element {
        bool isArc = false;
        double x0 = 0, y0 = 0;     // start
        double x1 = 0, y1 = 0;     // end
        double cx = 0, cy = 0;     // arc centre
        double radius = 0;
        double sweep = 0;          // signed arc angle in radians, positive counter-clockwise
        int64_t firstIndex = 0;    // input points the element covers
        int64_t lastIndex = 0;
    };

    // fitError: largest sagitta of the flattened arcs (capped at a quarter of the
    // tolerance); fitLenError: input points closer than this to the previous kept
    // point are dropped as duplicates. Non-positive or non-finite values keep the
    // defaults 0.1 and 0.003. The result is always Ok.
    int16_t Fit_AdvancedParam(double fitError, double fitLenError);

    // mode and reserved are carried for the callers' sake and not read; z may be null
    // (z values are not used); boxWidth and boxHeight are not needed either.
    // On Ok, *flag is 1 and *count the number of result points.
    int16_t Fit_Adjust(int32_t mode, const double* x, const double* y, const double* z,
                       int64_t n, double tolerance, int16_t reserved, double boxWidth,
                       double boxHeight, int16_t* flag, int64_t* count);

    // Writes count triples (x, y, 0) into buffer, which holds capacity doubles.
    int16_t GetFitResult(double* buffer, int64_t capacity, int32_t reserved = 0) const;

    // The elements of the last fit, for callers and tests that want the geometry.
    const std::vector<Element>& elements() const { return m_elements; }

private:
    double m_fitError = 0.1;
    double m_fitLenError = 0.003;
    std::vector<Element> m_elements;
    std::vector<double> m_result;  // x, y pairs
    bool m_haveResult = false;
};

}  // namespace drawfilter::platform
