#pragma once
// A drawing context that keeps a list of the calls made on it, each with the pen
// and text colour in force, for tests of drawing code. Text metrics are synthetic:
// a font of height h (16 for 0) has ascent 4h/5, descent h - ascent and characters
// h/2 wide, so that results do not depend on installed fonts.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DrawContext.h"
#include "DrawState.h"

namespace drawfilter::platform {

enum class DrawOp : uint8_t {
    SelectPen,
    SelectBrush,
    SelectFont,
    SetTextColor,
    SetBackgroundColor,
    SetBackgroundMode,
    SetTextAlign,
    SetClipRect,
    MoveTo,
    LineTo,
    Polyline,
    Rectangle,
    Ellipse,
    Arc,
    SetPixel,
    FillRect,
    FillPolygon,
    TextOut,
    StretchImage,
    StretchDib,
    TransparentCopy,
};

struct DrawCall {
    DrawOp op;
    std::vector<int32_t> args;  // coordinates in call order; polygons as x, y pairs
    ColorRef color = 0;         // the colour argument of the call, if it has one
    std::u16string text;        // TextOut text, SelectFont face name
    Pen pen;                    // pen in force when the call was made
    Brush brush;                // brush in force
    ColorRef textColor = 0;     // text colour in force
    std::shared_ptr<const DibImage> image;  // the pixels a StretchDib or TransparentCopy brought
};

class RecordingDrawContext final : public DrawContext {
public:
    RecordingDrawContext(int32_t width, int32_t height);

    const std::vector<DrawCall>& calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    // The calls of one kind, in order.
    std::vector<DrawCall> callsOf(DrawOp op) const;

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
    void stretchDib(int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH, const DibView& dib) override;
    void transparentCopy(int32_t dstX, int32_t dstY, int32_t w, int32_t h, const DibImage& src,
                         ColorRef transparent) override;
    const DibImage* surface() const override { return nullptr; }

private:
    DrawCall& record(DrawOp op, std::vector<int32_t> args, ColorRef color = 0);

    int32_t m_width;
    int32_t m_height;
    std::vector<DrawCall> m_calls;
    DrawState m_state;
};

}  // namespace drawfilter::platform
