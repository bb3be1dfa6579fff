#pragma once
#include "ShxFont.h"
#include "ShxSink.h"

#include <cstdint>

// Runs the commands of SHX shapes. The pen, pen state, skip flag, scale and
// position stack are shared by a shape and the subshapes it calls; Reset()
// starts a character afresh.
class ShxInterpreter {
public:
    // Subshape calls nest at most this deep; deeper calls draw nothing.
    static constexpr int kMaxDepth = 8;
    // Commands run per character at most, so that a font cannot make a
    // character cost unbounded time through fan-out of subshape calls.
    static constexpr uint32_t kMaxCommands = 100000;

    void Reset();

    // Draws one shape into sink: from font by position when position is
    // non-zero, else by number. Returns 1 when the shape was found.
    int DrawShape(const ShxFont& font, ShxSink& sink, double* penX, double* penY, uint32_t number, uint32_t position,
                  bool big);

    double scale() const { return m_scale; }
    bool penDown() const { return m_penDown; }

    // Centre and radius of the arc from p0 to p1 with an SHX bulge (-127..127).
    static void BulgeArcCenter(int bulge, double x0, double y0, double x1, double y1, double* cx, double* cy,
                               double* radius);

private:
    int Run(const ShxFont& font, ShxSink& sink, double* x, double* y, const ShapeIndexEntry* e, bool big, int depth);
    void Bulge(ShxSink& sink, double* x, double* y, int dx, int dy, int bulge);
    void ArcFromPen(ShxSink& sink, double* x, double* y, double radius, double start, double end, bool deasil);

    bool m_penDown = true;
    bool m_skip = false;
    double m_scale = 1.0;
    int m_depth = 0;
    uint32_t m_commands = 0;
    int m_stackSize = 0;
    double m_stackX[9] = {};
    double m_stackY[9] = {};
};
