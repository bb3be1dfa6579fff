/*
 * Drawing code talks to this context through the DrawContext interface: selections and settings
 * land in one DrawState, which the queries read back, while drawing calls raise a counter. The
 * short overrides are written out here, and those that return an old value or measure text are in
 * the source file. A caller runs its drawing and then asks calls() how much was done.
 */
#pragma once
// A drawing context for the fuzz targets: it keeps the state and answers the
// queries as the recording context does (same synthetic text metrics, same clip),
// so drawing code takes the same paths, but it only counts the calls instead of
// keeping a record of each. A hatch preview makes millions of calls.
#include <cstdint>

#include "filter/platform/DrawContext.h"
#include "filter/platform/DrawState.h"

class TallyDrawContext final : public drawfilter::platform::DrawContext {
public:
    TallyDrawContext(int32_t width, int32_t height);

    // Counts drawing and state changes alike, except setMapping(); queries leave it alone.
    uint64_t calls() const { return m_calls; }

    using Pen = drawfilter::platform::Pen;
    using Brush = drawfilter::platform::Brush;
    using FontRequest = drawfilter::platform::FontRequest;
    using ColorRef = drawfilter::platform::ColorRef;
    using BackgroundMode = drawfilter::platform::BackgroundMode;
    using TextAlign = drawfilter::platform::TextAlign;
    using DevRect = drawfilter::platform::DevRect;
    using DevPoint = drawfilter::platform::DevPoint;
    using DevSize = drawfilter::platform::DevSize;
    using Mapping = drawfilter::platform::Mapping;
    using FillMode = drawfilter::platform::FillMode;
    using TextMetrics = drawfilter::platform::TextMetrics;
    using DibImage = drawfilter::platform::DibImage;
    using DibView = drawfilter::platform::DibView;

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

    // The size given at construction matters only here.
    DevRect clipBounds() const override { return m_state.clipBounds(m_width, m_height); }
    void setClipRect(const DevRect* rect) override;
    // The mapping is stored for mapping() to return; this class does not apply it, so moveTo() and
    // lineTo() keep their coordinates as given.
    void setMapping(const Mapping& mapping) override { m_state.mapping = mapping; }
    Mapping mapping() const override { return m_state.mapping; }

    DevPoint moveTo(int32_t x, int32_t y) override;
    void lineTo(int32_t x, int32_t y) override;
    DevPoint currentPosition() const override { return m_state.pos; }
    // The points are not read and the current position stays where it was; of the drawing calls
    // only lineTo() moves it.
    void polyline(const DevPoint*, std::size_t) override { ++m_calls; }
    void rectangle(int32_t, int32_t, int32_t, int32_t) override { ++m_calls; }
    void ellipse(int32_t, int32_t, int32_t, int32_t) override { ++m_calls; }
    void arc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { ++m_calls; }
    void setPixel(int32_t, int32_t, ColorRef) override { ++m_calls; }
    void fillRect(const DevRect&, ColorRef) override { ++m_calls; }
    void fillPolygon(const DevPoint*, std::size_t, FillMode, ColorRef) override { ++m_calls; }
    // The text is neither read nor measured, and the position does not move.
    void textOut(int32_t, int32_t, std::u16string_view) override { ++m_calls; }
    TextMetrics textMetrics() const override;
    DevSize textExtent(std::u16string_view text) const override;
    // Unlike stretchDib(), this does not touch the picture it is given.
    void stretchImage(int32_t, int32_t, int32_t, int32_t, const DibImage&, int32_t, int32_t, int32_t,
                      int32_t) override
    {
        ++m_calls;
    }
    void stretchDib(int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH, const DibView& dib) override;
    void transparentCopy(int32_t, int32_t, int32_t, int32_t, const DibImage&, ColorRef) override { ++m_calls; }
    // There is no bitmap behind this context, so callers must cope with null.
    const DibImage* surface() const override { return nullptr; }

private:
    // Neither side is negative: the constructor raises such values to zero.
    int32_t m_width;
    int32_t m_height;
    // 64 bits wide, so millions of calls per input come nowhere near wrapping round.
    uint64_t m_calls = 0;
    drawfilter::platform::DrawState m_state;
};
