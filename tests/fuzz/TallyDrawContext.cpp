/*
 * Each state-changing call here counts itself, then stores the new value in m_state and hands back
 * or copies out the old one, so drawing code can put it back later. The text queries read the font
 * held in that same state and count nothing, so measurements follow the last selectFont(). No
 * pixels are produced.
 */
#include "TallyDrawContext.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "filter/platform/DibView.h"
#include "filter/platform/SyntheticTextMetrics.h"

using namespace drawfilter::platform;

// A negative size counts as zero: (-5, 20) is kept as 0 by 20.
TallyDrawContext::TallyDrawContext(int32_t width, int32_t height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0))
{
}

Pen TallyDrawContext::selectPen(const Pen& pen)
{
    ++m_calls;
    return std::exchange(m_state.pen, pen);
}

Brush TallyDrawContext::selectBrush(const Brush& brush)
{
    ++m_calls;
    return std::exchange(m_state.brush, brush);
}

// previous may be null. It is filled before the new font goes in, or the caller would get the new
// font back.
bool TallyDrawContext::selectFont(const FontRequest& font, FontRequest* previous)
{
    ++m_calls;
    if (previous) *previous = m_state.font;
    m_state.font = font;
    return true;
}

ColorRef TallyDrawContext::setTextColor(ColorRef color)
{
    ++m_calls;
    return std::exchange(m_state.textColor, color);
}

ColorRef TallyDrawContext::setBackgroundColor(ColorRef color)
{
    ++m_calls;
    return std::exchange(m_state.bkColor, color);
}

BackgroundMode TallyDrawContext::setBackgroundMode(BackgroundMode mode)
{
    ++m_calls;
    return std::exchange(m_state.bkMode, mode);
}

TextAlign TallyDrawContext::setTextAlign(TextAlign align)
{
    ++m_calls;
    return std::exchange(m_state.align, align);
}

// Null removes the clip; clipBounds() answers from this value and the context's size.
void TallyDrawContext::setClipRect(const DevRect* rect)
{
    ++m_calls;
    if (rect) m_state.clip = *rect;
    else m_state.clip.reset();
}

DevPoint TallyDrawContext::moveTo(int32_t x, int32_t y)
{
    ++m_calls;
    return std::exchange(m_state.pos, DevPoint{x, y});
}

// Only the end point matters: it becomes the position the next moveTo() returns.
void TallyDrawContext::lineTo(int32_t x, int32_t y)
{
    ++m_calls;
    m_state.pos = DevPoint{x, y};
}

TextMetrics TallyDrawContext::textMetrics() const
{
    return drawfilter::platform::syntheticTextMetrics(m_state.font);
}

DevSize TallyDrawContext::textExtent(std::u16string_view text) const
{
    return drawfilter::platform::syntheticTextExtent(m_state.font, text);
}

void TallyDrawContext::stretchDib(int32_t, int32_t, int32_t, int32_t, const DibView& dib)
{
    // The recording context converts the picture; so does this one, so a broken
    // picture is still read.
    ++m_calls;
    (void)dib.toImage();
}
