/*
 * Draws lines, shapes, text and images into an in-memory picture in the manner of a GDI device
 * context. The select and set methods change m_state, and the drawing methods read pen, brush,
 * font, colours and clip from it. Lines, rectangles and arcs go through drawLine() and penDot(),
 * fills through fillSpan(), and glyph pixels through plot(); each cuts its output to the clip
 * rectangle. m_styleCounter carries the dash position from one line to the next, so figures reset
 * it where a new pattern begins. Text calls obtain their sized face from face().
 */
#include "RasterDrawContext.h"

#include <algorithm>
#include <cmath>

#include "FontFace.h"
#include "FontResolver.h"
#include "PolygonRegion.h"
#include "NumberCast.h"
#include "FilterAngles.h"

namespace drawfilter::platform {

namespace {

// Dash patterns in pixels, on then off, as the display driver draws them.
bool styleOn(PenStyle style, int64_t counter)
{
    switch (style) {
    case PenStyle::Dash:
        return (counter % 24) < 18;
    case PenStyle::Dot:
        return (counter % 6) < 3;
    // Other styles count as solid here; drawLine() returns before asking when the pen is Null.
    default:
        return true;
    }
}

// Needs i < s.size() and moves i past the one or two units it reads. An unpaired surrogate is
// returned unchanged.
char32_t nextCodePoint(std::u16string_view s, std::size_t& i)
{
    char32_t c = s[i++];
    if (c >= 0xD800 && c < 0xDC00 && i < s.size() && s[i] >= 0xDC00 && s[i] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
    return c;
}

}  // namespace

RasterDrawContext::RasterDrawContext(int32_t width, int32_t height, ColorRef background)
    : m_image(width, height, background)
{
    // Opaque text drawn before the first setBackgroundColor() call thus matches the canvas.
    m_state.bkColor = background;
}

RasterDrawContext::~RasterDrawContext() = default;

Pen RasterDrawContext::selectPen(const Pen& pen)
{
    Pen old = m_state.pen;
    m_state.pen = pen;
    return old;
}

Brush RasterDrawContext::selectBrush(const Brush& brush)
{
    Brush old = m_state.brush;
    m_state.brush = brush;
    return old;
}

// The face is opened before anything is stored, so a failure leaves the old font selected and
// *previous untouched.
bool RasterDrawContext::selectFont(const FontRequest& font, FontRequest* previous)
{
    if (!openFace(font))
        return false;
    if (previous)
        *previous = m_state.font;
    m_state.font = font;
    return true;
}

// Finds or opens the face for a request and makes it current. m_faces owns the faces and m_face
// only borrows one; on failure m_face keeps its earlier value.
bool RasterDrawContext::openFace(const FontRequest& font) const
{
    const std::optional<FontFile> file = FontResolver::resolve(font);
    if (!file)
        return false;
    const auto key = std::make_pair(file->path, file->index);
    auto it = m_faces.find(key);
    if (it == m_faces.end()) {
        std::unique_ptr<FontFace> f = FontFace::open(file->path, file->index);
        if (!f)
            return false;
        it = m_faces.emplace(key, std::move(f)).first;
    }
    m_face = it->second.get();
    m_fontTried = true;
    return true;
}

// Opens the state's font on first use if none has been selected, and returns null if that fails.
FontFace* RasterDrawContext::face() const
{
    if (!m_face && !m_fontTried) {
        // Set before the attempt, so that a font that cannot be opened is not tried again at each
        // text call.
        m_fontTried = true;
        openFace(m_state.font);
    }
    // Fonts of different heights can share one face, so the size is set on each access.
    if (m_face)
        m_face->setHeight(m_state.font.height);
    return m_face;
}

ColorRef RasterDrawContext::setTextColor(ColorRef color)
{
    // After the swap the parameter holds the old colour, which is what the caller gets back.
    std::swap(color, m_state.textColor);
    return color;
}

ColorRef RasterDrawContext::setBackgroundColor(ColorRef color)
{
    std::swap(color, m_state.bkColor);
    return color;
}

BackgroundMode RasterDrawContext::setBackgroundMode(BackgroundMode mode)
{
    std::swap(mode, m_state.bkMode);
    return mode;
}

TextAlign RasterDrawContext::setTextAlign(TextAlign align)
{
    std::swap(align, m_state.align);
    return align;
}

DevRect RasterDrawContext::clipBounds() const
{
    return m_state.clipBounds(m_image.width(), m_image.height());
}

void RasterDrawContext::setClipRect(const DevRect* rect)
{
    if (rect)
        m_state.clip = *rect;
    else
        m_state.clip.reset();
}

// Coordinates are 64-bit so that callers can add offsets without overflow; they are narrowed only
// after the clip test.
void RasterDrawContext::plot(int64_t x, int64_t y, ColorRef color, const DevRect& clip)
{
    if (x < clip.left || y < clip.top || x >= clip.right || y >= clip.bottom)
        return;
    m_image.setPixel(int32_t(x), int32_t(y), color);
}

// Stamps a square as wide as the pen around the point: width 3 at x = 10 covers 9 to 11, width 4
// covers 8 to 11.
void RasterDrawContext::penDot(int64_t x, int64_t y, const DevRect& clip)
{
    const int64_t w = std::max<int64_t>(m_state.pen.width, 1);
    if (w == 1) {
        plot(x, y, m_state.pen.color, clip);
        return;
    }
    const int64_t x0 = x - w / 2, y0 = y - w / 2;
    // The loops are limited to the clip beforehand, so a huge pen costs no more than the visible
    // area.
    for (int64_t yy = std::max<int64_t>(y0, clip.top); yy < std::min<int64_t>(y0 + w, clip.bottom); ++yy)
        for (int64_t xx = std::max<int64_t>(x0, clip.left); xx < std::min<int64_t>(x0 + w, clip.right); ++xx)
            m_image.setPixel(int32_t(xx), int32_t(yy), m_state.pen.color);
}

// Clips the line, then walks the visible part one pixel at a time. Each way out adds the full
// length to m_styleCounter, so the dashes of the next segment continue in phase even when this one
// was hidden or cut.
void RasterDrawContext::drawLine(double x0, double y0, double x1, double y1, bool includeLast)
{
    const DevRect clip = clipBounds();
    // The longer axis decides the number of pixel steps, and so how far the dash pattern advances.
    const int64_t steps = ClampedCast<int64_t>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)));
    if (m_state.pen.style == PenStyle::Null || clip.empty()) {
        m_styleCounter += steps;
        return;
    }
    // Liang-Barsky against the clip grown by the pen's reach.
    const double margin = std::max(m_state.pen.width, 1) + 1.0;
    // The margin keeps a line whose centre lies just outside the clip but whose thick pen reaches
    // into it.
    const double minX = clip.left - margin, maxX = clip.right + margin;
    const double minY = clip.top - margin, maxY = clip.bottom + margin;
    double t0 = 0.0, t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
    for (int i = 0; i < 4; ++i) {
        // The line runs parallel to this border, so it lies either wholly outside it or is not
        // limited by it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                m_styleCounter += steps;
                return;
            }
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p enters across the border and raises t0, a positive one leaves and lowers
        // t1. For a level line from x = -50 to 150, clip 0 to 100 and pen width 1, the borders are
        // -2 and 102, so t0 = 48/200 and t1 = 152/200.
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) {
        m_styleCounter += steps;
        return;
    }
    const int64_t ax = std::llround(x0 + t0 * dx), ay = std::llround(y0 + t0 * dy);
    const int64_t bx = std::llround(x0 + t1 * dx), by = std::llround(y0 + t1 * dy);
    // If the far end was cut off, the last pixel walked is not the line's real end point and has
    // to be drawn.
    const bool last = includeLast || t1 < 1.0;
    // Skips the part of the dash pattern that belongs to the piece cut off at the start.
    int64_t counter = m_styleCounter + ClampedCast<int64_t>(t0 * double(steps));

    // Bresenham.
    const int64_t sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    // ady is kept negative, so err weighs both axes in one sum. From (0,0) to (4,2), adx = 4, ady
    // = -2 and err starts at 2; the walk visits (0,0), (1,1), (2,1), (3,2) and (4,2).
    const int64_t adx = std::llabs(bx - ax), ady = -std::llabs(by - ay);
    int64_t err = adx + ady;
    int64_t x = ax, y = ay;
    for (;;) {
        const bool atEnd = x == bx && y == by;
        // Without its last pixel a line of zero length draws nothing.
        if (atEnd && !last)
            break;
        if (styleOn(m_state.pen.style, counter))
            penDot(x, y, clip);
        ++counter;
        if (atEnd)
            break;
        const int64_t e2 = 2 * err;
        if (e2 >= ady) {
            err += ady;
            x += sx;
        }
        if (e2 <= adx) {
            err += adx;
            y += sy;
        }
    }
    m_styleCounter += steps;
}

DevPoint RasterDrawContext::moveTo(int32_t x, int32_t y)
{
    const DevPoint old = m_state.pos;
    m_state.pos = DevPoint{x, y};
    m_styleCounter = 0;
    return old;
}

// The end pixel is left out because a following lineTo() starts with it.
void RasterDrawContext::lineTo(int32_t x, int32_t y)
{
    drawLine(m_state.pos.x, m_state.pos.y, x, y, false);
    m_state.pos = DevPoint{x, y};
}

// Runs one dash pattern along the whole chain and leaves the current position alone. The final
// point is not drawn.
void RasterDrawContext::polyline(const DevPoint* points, std::size_t count)
{
    if (!points || count < 2)
        return;
    m_styleCounter = 0;
    for (std::size_t i = 1; i < count; ++i)
        drawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, false);
}

void RasterDrawContext::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int64_t l = std::min(left, right), r = std::max(left, right);
    int64_t t = std::min(top, bottom), b = std::max(top, bottom);
    if (r - l < 1 || b - t < 1)
        return;
    const DevRect clip = clipBounds();
    // The interior is painted first so that a wide pen overlaps it. With l = 0 and r = 10 the
    // border lies on columns 0 and 9 and the fill covers 1 to 8.
    if (!m_state.brush.hollow)
        for (int64_t y = std::max<int64_t>(t + 1, clip.top); y < std::min<int64_t>(b - 1, clip.bottom); ++y)
            fillSpan(y, double(l + 1), double(r - 1), m_state.brush.color, clip);
    m_styleCounter = 0;
    // Each side omits its end pixel, which the next side draws as its first, so the dash pattern
    // runs on round the corners.
    drawLine(double(l), double(t), double(r - 1), double(t), false);
    drawLine(double(r - 1), double(t), double(r - 1), double(b - 1), false);
    drawLine(double(r - 1), double(b - 1), double(l), double(b - 1), false);
    drawLine(double(l), double(b - 1), double(l), double(t), false);
}

void RasterDrawContext::fillSpan(int64_t y, double fromX, double toX, ColorRef color,
                                 const DevRect& clip)
{
    if (y < clip.top || y >= clip.bottom)
        return;
    // Rounding both ends up makes the span half-open: 2.3 to 5 fills pixels 3 and 4, and two spans
    // that meet at one value neither overlap nor leave a gap.
    const int64_t a = std::max<int64_t>(ClampedCast<int64_t>(std::ceil(fromX)), clip.left);
    const int64_t b = std::min<int64_t>(ClampedCast<int64_t>(std::ceil(toX)), clip.right);
    for (int64_t x = a; x < b; ++x)
        m_image.setPixel(int32_t(x), int32_t(y), color);
}

void RasterDrawContext::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const double l = std::min(left, right), r = std::max(left, right);
    const double t = std::min(top, bottom), b = std::max(top, bottom);
    if (r - l < 1 || b - t < 1)
        return;
    const DevRect clip = clipBounds();
    if (clip.empty())
        return;
    // The figure fits in [l, r - 1] x [t, b - 1].
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    // Centre and radii refer to pixel positions: l = 0 and r = 10 give cx = 4.5 and ra = 4.5, so
    // the curve touches columns 0 and 9.
    const double ra = (r - l - 1) / 2.0, rb = (b - t - 1) / 2.0;
    if (!m_state.brush.hollow) {
        for (int64_t y = std::max<int64_t>(int64_t(t), clip.top);
             y < std::min<int64_t>(int64_t(b), clip.bottom); ++y) {
            // A figure one pixel high has rb = 0; v = 0 then fills its single row at full width
            // instead of dividing by zero.
            const double v = rb > 0 ? (y - cy) / rb : 0.0;
            if (std::fabs(v) > 1.0)
                continue;
            const double dx = ra * std::sqrt(1.0 - v * v);
            // fillSpan() excludes its end, so the small addition keeps a pixel that lies exactly
            // on the right edge: 9 would stop at column 8, while 9 + 1e-9 includes column 9.
            fillSpan(y, cx - dx, cx + dx + 1e-9, m_state.brush.color, clip);
        }
    }
    if (m_state.pen.style == PenStyle::Null)
        return;
    // A figure one pixel wide or high is a straight line, and the divisions by ra and rb below
    // would fail for it.
    if (ra <= 0.0 || rb <= 0.0) {
        drawLine(l, t, r - 1, b - 1, true);
        return;
    }
    // Columns and rows just outside the clip are walked too, because a wide pen stamped there can
    // reach inside.
    const int64_t reach = std::max(m_state.pen.width, 1);
    // Walk columns and rows so that the outline has no gaps.
    for (int64_t x = std::max<int64_t>(int64_t(l), clip.left - reach);
         x < std::min<int64_t>(int64_t(r), clip.right + reach); ++x) {
        const double u = (x - cx) / ra;
        if (std::fabs(u) > 1.0)
            continue;
        const double dy = rb * std::sqrt(1.0 - u * u);
        penDot(x, std::llround(cy - dy), clip);
        penDot(x, std::llround(cy + dy), clip);
    }
    // The column pass leaves gaps where the curve is steep, near the left and right ends; this row
    // pass fills them.
    for (int64_t y = std::max<int64_t>(int64_t(t), clip.top - reach);
         y < std::min<int64_t>(int64_t(b), clip.bottom + reach); ++y) {
        const double v = (y - cy) / rb;
        if (std::fabs(v) > 1.0)
            continue;
        const double dx = ra * std::sqrt(1.0 - v * v);
        penDot(std::llround(cx - dx), y, clip);
        penDot(std::llround(cx + dx), y, clip);
    }
}

void RasterDrawContext::arc(int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t startX, int32_t startY, int32_t endX, int32_t endY)
{
    const double l = std::min(left, right), r = std::max(left, right);
    const double t = std::min(top, bottom), b = std::max(top, bottom);
    if (r - l < 1 || b - t < 1)
        return;
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    const double ra = (r - l - 1) / 2.0, rb = (b - t - 1) / 2.0;
    // Screen y points down: counter-clockwise on the screen is clockwise in y-down maths.
    auto param = [&](double px, double py) {
        const double theta = std::atan2(-(py - cy), px - cx);
        // Turns the direction of the ray into the ellipse's own parameter, which differs from it
        // unless ra equals rb. With ra = 20 and rb = 10 a ray at 45 degrees gives atan2(20, 10),
        // about 63.4 degrees, and the point there has equal x and y offsets.
        return std::atan2(ra * std::sin(theta), rb * std::cos(theta));
    };
    const double a0 = param(startX, startY);
    double a1 = param(endX, endY);
    // Brings the end after the start, so the sweep is above 0 and at most a full turn. Equal start
    // and end directions draw the whole ellipse.
    while (a1 <= a0)
        a1 += 2.0 * kPi;
    const double sweep = a1 - a0;
    const double radius = std::max(ra, rb);
    // Aims at chords of about two pixels: a full circle of radius 50 needs 158. The limits keep
    // small arcs round and bound the work for huge ones.
    const int64_t n = std::clamp<int64_t>(int64_t(std::ceil(sweep * radius / 2.0)), 8, 8192);
    m_styleCounter = 0;
    double px = cx + ra * std::cos(a0), py = cy - rb * std::sin(a0);
    for (int64_t i = 1; i <= n; ++i) {
        const double a = a0 + sweep * double(i) / double(n);
        const double qx = cx + ra * std::cos(a), qy = cy - rb * std::sin(a);
        // Only the last chord draws its end pixel; at the other joints the next chord starts with
        // it.
        drawLine(std::round(px), std::round(py), std::round(qx), std::round(qy), i == n);
        px = qx;
        py = qy;
    }
}

void RasterDrawContext::setPixel(int32_t x, int32_t y, ColorRef color)
{
    plot(x, y, color, clipBounds());
}

void RasterDrawContext::fillRect(const DevRect& rect, ColorRef color)
{
    const DevRect clip = clipBounds();
    for (int64_t y = std::max(rect.top, clip.top); y < std::min(rect.bottom, clip.bottom); ++y)
        fillSpan(y, rect.left, rect.right, color, clip);
}

void RasterDrawContext::fillPolygon(const DevPoint* points, std::size_t count, FillMode mode,
                                    ColorRef color)
{
    const PolygonRegion region(points, count, mode);
    if (region.empty())
        return;
    const DevRect clip = clipBounds();
    const DevRect box = region.bounds();
    // A pixel belongs to the region when its centre does.
    for (int64_t y = std::max(box.top, clip.top); y < std::min(box.bottom, clip.bottom); ++y)
        for (const auto& [from, to] : region.rowSpans(double(y) + 0.5))
            fillSpan(y, from - 0.5, to - 0.5, color, clip);
}

// Converts y to a baseline according to the alignment, paints the background if it is opaque, then
// sets the glyphs from left to right. The current position is neither used nor moved.
void RasterDrawContext::textOut(int32_t x, int32_t y, std::u16string_view text)
{
    FontFace* f = face();
    if (!f)
        return;
    const TextMetrics m = f->metrics();
    int64_t baseline = y;
    if (m_state.align == TextAlign::Top)
        baseline = int64_t(y) + m.ascent;
    else if (m_state.align == TextAlign::Bottom)
        baseline = int64_t(y) - m.descent;
    const DevRect clip = clipBounds();
    if (m_state.bkMode == BackgroundMode::Opaque) {
        // The background spans the full ascent and descent over the measured width, and comes
        // before the glyphs so that it does not cover them.
        const DevSize ext = textExtent(text);
        for (int64_t yy = std::max<int64_t>(baseline - m.ascent, clip.top);
             yy < std::min<int64_t>(baseline + m.descent, clip.bottom); ++yy)
            fillSpan(yy, x, double(x) + ext.cx, m_state.bkColor, clip);
    }
    int64_t penX = x;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i);
        GlyphBitmap g;
        if (!f->render(c, &g)) {
            // A missing glyph leaves a gap of average width, the same amount textExtent() counts,
            // so that measured and drawn widths agree.
            penX += m.aveCharWidth;
            continue;
        }
        // g.top counts upwards from the baseline while rows go down: with the baseline at 20 and
        // top 12, row 0 lands on y = 8.
        for (int32_t row = 0; row < g.rows; ++row)
            for (int32_t col = 0; col < g.width; ++col)
                if (g.mask[std::size_t(row) * g.width + col])
                    plot(penX + g.left + col, baseline - g.top + row, m_state.textColor, clip);
        penX += g.advance;
    }
}

TextMetrics RasterDrawContext::textMetrics() const
{
    FontFace* f = face();
    return f ? f->metrics() : TextMetrics{};
}

// Adds up the same advances textOut() uses, rendering each glyph to learn its advance. The height
// is that of the font, even for empty text.
DevSize RasterDrawContext::textExtent(std::u16string_view text) const
{
    FontFace* f = face();
    if (!f)
        return {};
    const TextMetrics m = f->metrics();
    int64_t w = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i);
        GlyphBitmap g;
        w += f->render(c, &g) ? g.advance : m.aveCharWidth;
    }
    // The sum is kept in 64 bits and pinned to the largest int32_t, so very long text does not
    // wrap to a negative width.
    return DevSize{int32_t(std::min<int64_t>(w, 0x7FFFFFFF)), m.height};
}

// Copies by nearest pixel, without blending. Negative widths or heights extend to the left or
// upwards and mirror the picture.
void RasterDrawContext::stretchImage(int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                                     const DibImage& src, int32_t srcX, int32_t srcY,
                                     int32_t srcW, int32_t srcH)
{
    if (dstW == 0 || dstH == 0 || srcW == 0 || srcH == 0 || src.empty())
        return;
    const DevRect clip = clipBounds();
    // Sorts the edges in 64 bits, since position plus size can exceed 32: dstX = 10 with dstW = -4
    // covers columns 6 to 9.
    const int64_t x0 = std::min<int64_t>(dstX, int64_t(dstX) + dstW);
    const int64_t x1 = std::max<int64_t>(dstX, int64_t(dstX) + dstW);
    const int64_t y0 = std::min<int64_t>(dstY, int64_t(dstY) + dstH);
    const int64_t y1 = std::max<int64_t>(dstY, int64_t(dstY) + dstH);
    // Mirroring on both sides cancels out, so only differing signs flip the axis.
    const bool flipX = (dstW < 0) != (srcW < 0);
    const bool flipY = (dstH < 0) != (srcH < 0);
    const int64_t sx0 = std::min<int64_t>(srcX, int64_t(srcX) + srcW);
    const int64_t sy0 = std::min<int64_t>(srcY, int64_t(srcY) + srcH);
    const double fx = double(std::llabs(srcW)) / double(x1 - x0);
    const double fy = double(std::llabs(srcH)) / double(y1 - y0);
    for (int64_t y = std::max<int64_t>(y0, clip.top); y < std::min<int64_t>(y1, clip.bottom); ++y) {
        // Samples at the centre of the destination pixel: two source rows stretched to four give
        // 0.25, 0.75, 1.25 and 1.75, hence rows 0, 0, 1 and 1.
        int64_t ry = int64_t((double(y - y0) + 0.5) * fy);
        if (flipY)
            ry = std::llabs(srcH) - 1 - ry;
        const int64_t sy = sy0 + ry;
        for (int64_t x = std::max<int64_t>(x0, clip.left); x < std::min<int64_t>(x1, clip.right); ++x) {
            int64_t rx = int64_t((double(x - x0) + 0.5) * fx);
            if (flipX)
                rx = std::llabs(srcW) - 1 - rx;
            const int64_t sx = sx0 + rx;
            // Where the source rectangle reaches beyond the image, the destination pixels keep
            // their old colour.
            if (sx < 0 || sy < 0 || sx >= src.width() || sy >= src.height())
                continue;
            m_image.setPixel(int32_t(x), int32_t(y), src.pixel(int32_t(sx), int32_t(sy)));
        }
    }
}

}  // namespace drawfilter::platform
