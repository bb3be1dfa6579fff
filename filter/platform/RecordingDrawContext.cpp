#include "RecordingDrawContext.h"

#include "DibView.h"

#include <algorithm>
#include <cstdlib>

namespace drawfilter::platform {

RecordingDrawContext::RecordingDrawContext(int32_t width, int32_t height)
    : width_(std::max(width, 0)), height_(std::max(height, 0))
{
}

std::vector<DrawCall> RecordingDrawContext::callsOf(DrawOp op) const
{
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls_)
        if (c.op == op)
            out.push_back(c);
    return out;
}

DrawCall& RecordingDrawContext::record(DrawOp op, std::vector<int32_t> args, ColorRef color)
{
    calls_.push_back(DrawCall{op, std::move(args), color, {}, pen_, brush_, textColor_, nullptr});
    return calls_.back();
}

Pen RecordingDrawContext::selectPen(const Pen& pen)
{
    const Pen old = pen_;
    pen_ = pen;
    record(DrawOp::SelectPen, {int32_t(pen.style), pen.width}, pen.color);
    return old;
}

Brush RecordingDrawContext::selectBrush(const Brush& brush)
{
    const Brush old = brush_;
    brush_ = brush;
    record(DrawOp::SelectBrush, {brush.hollow ? 1 : 0}, brush.color);
    return old;
}

bool RecordingDrawContext::selectFont(const FontRequest& font, FontRequest* previous)
{
    if (previous)
        *previous = font_;
    font_ = font;
    record(DrawOp::SelectFont, {font.height, font.weight, font.italic ? 1 : 0}).text = font.faceName;
    return true;
}

ColorRef RecordingDrawContext::setTextColor(ColorRef color)
{
    std::swap(color, textColor_);
    record(DrawOp::SetTextColor, {}, textColor_);
    return color;
}

ColorRef RecordingDrawContext::setBackgroundColor(ColorRef color)
{
    std::swap(color, bkColor_);
    record(DrawOp::SetBackgroundColor, {}, bkColor_);
    return color;
}

BackgroundMode RecordingDrawContext::setBackgroundMode(BackgroundMode mode)
{
    std::swap(mode, bkMode_);
    record(DrawOp::SetBackgroundMode, {int32_t(bkMode_)});
    return mode;
}

TextAlign RecordingDrawContext::setTextAlign(TextAlign align)
{
    std::swap(align, align_);
    record(DrawOp::SetTextAlign, {int32_t(align_)});
    return align;
}

DevRect RecordingDrawContext::clipBounds() const
{
    DevRect r{0, 0, width_, height_};
    if (clip_) {
        r.left = std::max(r.left, clip_->left);
        r.top = std::max(r.top, clip_->top);
        r.right = std::min(r.right, clip_->right);
        r.bottom = std::min(r.bottom, clip_->bottom);
    }
    return r.empty() ? DevRect{} : r;
}

void RecordingDrawContext::setClipRect(const DevRect* rect)
{
    if (rect) {
        clip_ = *rect;
        record(DrawOp::SetClipRect, {rect->left, rect->top, rect->right, rect->bottom});
    } else {
        clip_.reset();
        record(DrawOp::SetClipRect, {});
    }
}

DevPoint RecordingDrawContext::moveTo(int32_t x, int32_t y)
{
    const DevPoint old = pos_;
    pos_ = DevPoint{x, y};
    record(DrawOp::MoveTo, {x, y});
    return old;
}

void RecordingDrawContext::lineTo(int32_t x, int32_t y)
{
    record(DrawOp::LineTo, {pos_.x, pos_.y, x, y});
    pos_ = DevPoint{x, y};
}

void RecordingDrawContext::polyline(const DevPoint* points, std::size_t count)
{
    std::vector<int32_t> args;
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
    std::vector<int32_t> args{int32_t(mode)};
    for (std::size_t i = 0; points && i < count; ++i) {
        args.push_back(points[i].x);
        args.push_back(points[i].y);
    }
    record(DrawOp::FillPolygon, std::move(args), color);
}

void RecordingDrawContext::textOut(int32_t x, int32_t y, std::u16string_view text)
{
    record(DrawOp::TextOut, {x, y}, textColor_).text = std::u16string(text);
}

TextMetrics RecordingDrawContext::textMetrics() const
{
    const int32_t h = font_.height == 0 ? 16 : std::abs(font_.height);
    TextMetrics m;
    m.height = h;
    m.ascent = h * 4 / 5;
    m.descent = h - m.ascent;
    m.internalLeading = 0;
    m.aveCharWidth = h / 2;
    m.maxCharWidth = h;
    return m;
}

DevSize RecordingDrawContext::textExtent(std::u16string_view text) const
{
    const TextMetrics m = textMetrics();
    return DevSize{int32_t(std::min<int64_t>(int64_t(m.aveCharWidth) * int64_t(text.size()), 0x7FFFFFFF)),
                   m.height};
}

void RecordingDrawContext::stretchImage(int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                                        const DibImage&, int32_t srcX, int32_t srcY, int32_t srcW,
                                        int32_t srcH)
{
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
    c.image = std::make_shared<const DibImage>(src);
}

}  // namespace drawfilter::platform
