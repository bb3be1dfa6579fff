/*
 * Turns drawing calls into DrawCall entries appended to m_calls, without touching any pixels. Each
 * entry is made by record(), which stamps it with the pen, brush and text colour held in m_state
 * at that moment. Setters therefore change m_state first and record afterwards, so their own entry
 * already shows the new value, and they hand back the old one for a later restore. Queries and
 * setMapping leave no entry.
 */
#include "RecordingDrawContext.h"

#include "DibView.h"
#include "SyntheticTextMetrics.h"

#include <algorithm>
#include <cstdlib>

namespace drawfilter::platform {

// Negative sizes become 0, so clipBounds() never passes a negative extent on: a width of -5 is
// kept as 0.
RecordingDrawContext::RecordingDrawContext(int32_t width, int32_t height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0))
{
}

// Returns copies, so the result stays usable after clear() or further drawing; an image is shared
// with the original entry.
std::vector<DrawCall> RecordingDrawContext::callsOf(DrawOp op) const
{
    std::vector<DrawCall> out;
    for (const DrawCall& c : m_calls)
        if (c.op == op)
            out.push_back(c);
    return out;
}

// The returned reference lets a caller add text or an image to the new entry. It must be used
// before the next record(), since growing the vector may move the entries.
DrawCall& RecordingDrawContext::record(DrawOp op, std::vector<int32_t> args, ColorRef color)
{
    // The values are matched to DrawCall's fields by position, so this list must follow the order
    // of the struct.
    m_calls.push_back(DrawCall{op, std::move(args), color, {}, m_state.pen, m_state.brush, m_state.textColor, nullptr});
    return m_calls.back();
}

Pen RecordingDrawContext::selectPen(const Pen& pen)
{
    const Pen old = m_state.pen;
    m_state.pen = pen;
    record(DrawOp::SelectPen, {int32_t(pen.style), pen.width}, pen.color);
    return old;
}

Brush RecordingDrawContext::selectBrush(const Brush& brush)
{
    const Brush old = m_state.brush;
    m_state.brush = brush;
    record(DrawOp::SelectBrush, {brush.hollow ? 1 : 0}, brush.color);
    return old;
}

bool RecordingDrawContext::selectFont(const FontRequest& font, FontRequest* previous)
{
    if (previous)
        *previous = m_state.font;
    m_state.font = font;
    record(DrawOp::SelectFont, {font.height, font.weight, font.italic ? 1 : 0}).text = font.faceName;
    // No face is looked up, so any request succeeds.
    return true;
}

ColorRef RecordingDrawContext::setTextColor(ColorRef color)
{
    // After the swap the parameter holds the old colour and m_state the new one, which is why the
    // new one is recorded from m_state and the parameter is returned. With 0 in force, setting
    // 0xFF records 0xFF and returns 0.
    std::swap(color, m_state.textColor);
    record(DrawOp::SetTextColor, {}, m_state.textColor);
    return color;
}

ColorRef RecordingDrawContext::setBackgroundColor(ColorRef color)
{
    std::swap(color, m_state.bkColor);
    // DrawCall has no field for the background colour in force, so for a later entry it must be
    // found by looking back to this one.
    record(DrawOp::SetBackgroundColor, {}, m_state.bkColor);
    return color;
}

BackgroundMode RecordingDrawContext::setBackgroundMode(BackgroundMode mode)
{
    std::swap(mode, m_state.bkMode);
    record(DrawOp::SetBackgroundMode, {int32_t(m_state.bkMode)});
    return mode;
}

TextAlign RecordingDrawContext::setTextAlign(TextAlign align)
{
    std::swap(align, m_state.align);
    record(DrawOp::SetTextAlign, {int32_t(m_state.align)});
    return align;
}

DevRect RecordingDrawContext::clipBounds() const
{
    return m_state.clipBounds(m_width, m_height);
}

void RecordingDrawContext::setClipRect(const DevRect* rect)
{
    if (rect) {
        m_state.clip = *rect;
        record(DrawOp::SetClipRect, {rect->left, rect->top, rect->right, rect->bottom});
    } else {
        m_state.clip.reset();
        // Removing the clip is recorded with no arguments, which tells it apart from an empty
        // rectangle, recorded as four numbers.
        record(DrawOp::SetClipRect, {});
    }
}

DevPoint RecordingDrawContext::moveTo(int32_t x, int32_t y)
{
    const DevPoint old = m_state.pos;
    m_state.pos = DevPoint{x, y};
    record(DrawOp::MoveTo, {x, y});
    return old;
}

void RecordingDrawContext::lineTo(int32_t x, int32_t y)
{
    // Recorded before the position moves, so the entry holds both ends: from (10, 20), lineTo(30,
    // 40) gives {10, 20, 30, 40}.
    record(DrawOp::LineTo, {m_state.pos.x, m_state.pos.y, x, y});
    m_state.pos = DevPoint{x, y};
}

void RecordingDrawContext::polyline(const DevPoint* points, std::size_t count)
{
    std::vector<int32_t> args;
    // A null pointer gives an entry without coordinates, whatever the count. The current position
    // is left alone.
    for (std::size_t i = 0; points && i < count; ++i) {
        args.push_back(points[i].x);
        args.push_back(points[i].y);
    }
    record(DrawOp::Polyline, std::move(args));
}

void RecordingDrawContext::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    record(DrawOp::Rectangle, {left, top, right, bottom});
}

void RecordingDrawContext::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    record(DrawOp::Ellipse, {left, top, right, bottom});
}

void RecordingDrawContext::arc(int32_t left, int32_t top, int32_t right, int32_t bottom,
                               int32_t startX, int32_t startY, int32_t endX, int32_t endY)
{
    record(DrawOp::Arc, {left, top, right, bottom, startX, startY, endX, endY});
}

void RecordingDrawContext::setPixel(int32_t x, int32_t y, ColorRef color)
{
    record(DrawOp::SetPixel, {x, y}, color);
}

void RecordingDrawContext::fillRect(const DevRect& rect, ColorRef color)
{
    record(DrawOp::FillRect, {rect.left, rect.top, rect.right, rect.bottom}, color);
}

void RecordingDrawContext::fillPolygon(const DevPoint* points, std::size_t count, FillMode mode,
                                       ColorRef color)
{
    // The fill mode comes first, so point i sits at args[1 + 2i] and args[2 + 2i].
    std::vector<int32_t> args{int32_t(mode)};
    for (std::size_t i = 0; points && i < count; ++i) {
        args.push_back(points[i].x);
        args.push_back(points[i].y);
    }
    record(DrawOp::FillPolygon, std::move(args), color);
}

void RecordingDrawContext::textOut(int32_t x, int32_t y, std::u16string_view text)
{
    // The text is copied because the entry outlives the caller's view.
    record(DrawOp::TextOut, {x, y}, m_state.textColor).text = std::u16string(text);
}

TextMetrics RecordingDrawContext::textMetrics() const
{
    return drawfilter::platform::syntheticTextMetrics(m_state.font);
}

DevSize RecordingDrawContext::textExtent(std::u16string_view text) const
{
    return drawfilter::platform::syntheticTextExtent(m_state.font, text);
}

void RecordingDrawContext::stretchImage(int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                                        const DibImage&, int32_t srcX, int32_t srcY, int32_t srcW,
                                        int32_t srcH)
{
    // Only the two rectangles are kept; the entry's image stays null.
    record(DrawOp::StretchImage, {dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH});
}

void RecordingDrawContext::stretchDib(int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH, const DibView& dib)
{
    DrawCall& c = record(DrawOp::StretchDib, {dstX, dstY, dstW, dstH, dib.width, dib.height, dib.bitCount});
    c.image = std::make_shared<const DibImage>(dib.toImage());
}

void RecordingDrawContext::transparentCopy(int32_t dstX, int32_t dstY, int32_t w, int32_t h, const DibImage& src,
                                           ColorRef transparent)
{
    DrawCall& c = record(DrawOp::TransparentCopy, {dstX, dstY, w, h}, transparent);
    // The entry gets a DibImage object of its own, so it does not depend on the lifetime of src.
    c.image = std::make_shared<const DibImage>(src);
}

}  // namespace drawfilter::platform
