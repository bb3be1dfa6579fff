/*
 * Paints into a DibImage that the context owns, so a caller draws and then reads the pixels back
 * through image() or surface(). Select and set calls store their values in one DrawState, which
 * the inline getters read back. Text methods go through a cache of opened FontFace objects, filled
 * on demand even from const methods.
 */
#pragma once
// A drawing context over an RGB pixel buffer. Every pixel write is checked against
// the surface and the clip rectangle; lines are clipped before they are walked, so
// coordinates far outside the surface cost no time.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "DibImage.h"
#include "DrawContext.h"
#include "DrawState.h"

namespace drawfilter::platform {

// Only declared here, so the destructor has to be defined where FontFace is complete, because
// destroying m_faces deletes the faces.
class FontFace;

class RasterDrawContext final : public DrawContext {
public:
    RasterDrawContext(int32_t width, int32_t height, ColorRef background = 0xFFFFFF);
    ~RasterDrawContext() override;

    const DibImage& image() const { return m_image; }
    // Writes made through this reference reach the pixels directly and do not pass the clip
    // checks.
    DibImage& image() { return m_image; }

    Pen selectPen(const Pen& pen) override;
    Pen currentPen() const override { return m_state.pen; }
    Brush selectBrush(const Brush& brush) override;
    Brush currentBrush() const override { return m_state.brush; }
    bool selectFont(const FontRequest& font, FontRequest* previous) override;
    FontRequest currentFont() const override { return m_state.font; }
    ColorRef setTextColor(ColorRef color) override;
    ColorRef setBackgroundColor(ColorRef color) override;
    ColorRef backgroundColor() const override { return m_state.bkColor; }
    BackgroundMode setBackgroundMode(BackgroundMode mode) override;
    TextAlign setTextAlign(TextAlign align) override;

    DevRect clipBounds() const override;
    void setClipRect(const DevRect* rect) override;
    void setMapping(const Mapping& mapping) override { m_state.mapping = mapping; }
    Mapping mapping() const override { return m_state.mapping; }

    DevPoint moveTo(int32_t x, int32_t y) override;
    void lineTo(int32_t x, int32_t y) override;
    DevPoint currentPosition() const override { return m_state.pos; }
    void polyline(const DevPoint* points, std::size_t count) override;
    void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t startX,
             int32_t startY, int32_t endX, int32_t endY) override;
    void setPixel(int32_t x, int32_t y, ColorRef color) override;
    void fillRect(const DevRect& rect, ColorRef color) override;
    void fillPolygon(const DevPoint* points, std::size_t count, FillMode mode,
                     ColorRef color) override;
    void textOut(int32_t x, int32_t y, std::u16string_view text) override;
    TextMetrics textMetrics() const override;
    DevSize textExtent(std::u16string_view text) const override;
    void stretchImage(int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH, const DibImage& src,
                      int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH) override;
    // Points at the member image, so it is never null here but is valid only while this context
    // lives. The recording context returns null instead.
    const DibImage* surface() const override { return &m_image; }

private:
    // Coordinates are 64 bits wide, so adding an offset to an extreme 32-bit value cannot wrap
    // around before the clip test.
    void plot(int64_t x, int64_t y, ColorRef color, const DevRect& clip);
    void penDot(int64_t x, int64_t y, const DevRect& clip);
    void drawLine(double x0, double y0, double x1, double y1, bool includeLast);
    void fillSpan(int64_t y, double fromX, double toX, ColorRef color, const DevRect& clip);
    FontFace* face() const;
    // Opens the font's face into the face cache and makes it current; false when it has none.
    bool openFace(const FontRequest& font) const;

    DibImage m_image;
    DrawState m_state;
    int64_t m_styleCounter = 0;  // where the dash pattern stands along the current path
    // Holding each face by unique_ptr keeps its address fixed while the map grows, so a plain
    // pointer to a face stays usable until its entry is removed.
    mutable std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> m_faces;
    // Does not own the face; the map does.
    mutable FontFace* m_face = nullptr;
    mutable bool m_fontTried = false;
};

}  // namespace drawfilter::platform
