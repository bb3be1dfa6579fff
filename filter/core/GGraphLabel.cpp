/*
 * Draws the label text of a model object, either straight onto the target in view coordinates or,
 * for the preview pass, through a memory context whose bitmap is stretched into place. The text
 * comes from the object itself or, for a copy, from its master. Early exits drop labels that are
 * switched off, empty, over 512 units, too small or out of view. Both paths put back the font and
 * text settings they changed.
 */
#include "GGraph.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "FilterText.h"
#include "filter/platform/DibImage.h"
#include "filter/platform/DrawContext.h"

using namespace drawfilter::platform;

namespace {
// Device integers from model values; far-off or not-a-number values are pinned.
int32_t Pin(double v)
{
    constexpr double kLimit = 1073741824.0;
    if (std::isnan(v)) return 0;
    // The cast cuts toward zero, so callers that want rounding add 0.5 first: 12.7 becomes 12.
    return int32_t(std::clamp(v, -kLimit, kLimit));
}

FontRequest LabelFont(int32_t height)
{
    FontRequest f;
    f.faceName = u"Arial";
    f.height = height;
    f.weight = 400;
    return f;
}
} // namespace

void GGraph::DrawShowText(double scale, DrawContext* dc, double ox, double oy, int32_t viewWidth, int32_t viewHeight,
                          int32_t maxTextHeight, int32_t previewFlag, DrawContext* mapDc, DrawContext* memDc)
{
    if (!dc) return;
    const int32_t h = Pin(maxTextHeight * scale);
    if (h < 1 || !m_showTextFlag) return;

    const char16_t* text = m_showText;
    // A copy shows its master's text even when it holds one of its own. If the master has none,
    // the flag is cleared and later calls leave at the test above.
    if (m_copyNumber >= 1 && m_master) {
        text = m_master->m_showText;
        if (!text) {
            m_showTextFlag = 0;
            return;
        }
        if (!m_showText) StoreText(m_showText, text);
    }
    if (!text) return;
    const uint32_t length = WideLength(text);
    if (length == 0 || length > 512) return;
    const std::u16string_view label(text, length);

    // The scale counts per thousand model units: at scale 500, a length of 2000 becomes 1000.
    const double s = scale / 1000.0;
    GBox box;
    GetBoundRect(box);
    if (!previewFlag) {
        const bool seen = !(box.min.x * s > ox + viewWidth || box.max.x * s < ox || box.min.y * s > oy + viewHeight ||
                            box.max.y * s < oy);
        if (!seen) return;
    }
    const GPoint anchor = m_labelPointSet ? m_labelPoint : box.Centre();
    // In the preview pass the anchor stays in model units, because mapDc converts it further down.
    const double m = previewFlag ? 1.0 : s;
    const int32_t px = Pin(anchor.x * m - ox + 0.5);
    const int32_t py = Pin(anchor.y * m - oy + 0.5);

    const ColorRef green = 0x008000;
    const ColorRef colour = (m_color == green || dc->backgroundColor() == green) ? ColorRef(0x0000FF) : green;

    if (!previewFlag || !mapDc || !memDc) {
        const double boxSide = std::min(box.Width(), box.Height());
        // Half the shorter box side in thousands, capped by the caller's limit: a side of 40000
        // with limit 30 gives 20.
        const double height = std::min(double(maxTextHeight), double(Pin(boxSide / 2000.0)));
        FontRequest previous;
        if (!dc->selectFont(LabelFont(Pin(height * scale)), &previous)) return;
        const ColorRef oldColour = dc->setTextColor(colour);
        const TextAlign oldAlign = dc->setTextAlign(TextAlign::Bottom);
        const BackgroundMode oldMode = dc->setBackgroundMode(BackgroundMode::Transparent);
        // Model y grows upward and device y downward, hence the subtraction from the view height.
        dc->textOut(px, Pin(double(viewHeight) - py), label);
        dc->setTextColor(oldColour);
        dc->setTextAlign(oldAlign);
        dc->setBackgroundMode(oldMode);
        dc->selectFont(previous, nullptr);
        return;
    }

    // Rendered once on the memory context, then stretched upside down onto the device.
    FontRequest previous;
    if (!memDc->selectFont(LabelFont(maxTextHeight / 1000), &previous)) return;
    const DevSize extent = memDc->textExtent(label);
    const ColorRef oldColour = memDc->setTextColor(green);
    const ColorRef oldBack = memDc->setBackgroundColor(0xFFFFFF);
    const BackgroundMode oldMode = memDc->setBackgroundMode(BackgroundMode::Opaque);
    const TextAlign oldAlign = memDc->setTextAlign(TextAlign::Top);
    memDc->textOut(0, 0, label);
    memDc->setTextColor(oldColour);
    memDc->setBackgroundColor(oldBack);
    memDc->setBackgroundMode(oldMode);
    memDc->setTextAlign(oldAlign);
    memDc->selectFont(previous, nullptr);
    const DevPoint at = mapDc->logicalToDevice(DevPoint{px, py});
    if (const DibImage* surface = memDc->surface())
        dc->stretchImage(at.x, at.y, extent.cx + 1, -extent.cy, *surface, 0, 0, extent.cx + 1, extent.cy);
}
