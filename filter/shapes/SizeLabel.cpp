/*
 * Writes a shape's length and area as two rows of text near an anchor point. DrawAlongLine gets
 * the missing measures from the generated polyline and passes them on to Draw, which skips boxes
 * outside the view. Draw changes the context's font, colours and modes only for its own output and
 * puts them back before returning.
 */
#include "SizeLabel.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "filter/platform/DrawContext.h"
#include "GLine.h"
#include "ShapeDevice.h"

using namespace drawfilter::platform;

namespace {
std::u16string Widen(const char* s)
{
    std::u16string r;
    // Going through unsigned char keeps bytes above 127 from being sign-extended.
    for (; *s; ++s)
        r.push_back(char16_t(static_cast<unsigned char>(*s)));
    return r;
}
} // namespace

void SizeLabel::Draw(DrawContext* dc, int32_t scale, double ox, double oy, int32_t W, int32_t Hv, const GBox& box,
                     const GPoint& anchor, double length, double area, uint32_t colour, double fontFactor,
                     int32_t weight)
{
    if (!dc)
        return;
    // Scale counts in thousandths: 500 gives a factor of 0.5.
    const double k = scale / 1000.0;
    const double left = box.min.x * k, bottom = box.min.y * k;
    const double bw = box.Width() * k, bh = box.Height() * k;
    if (left > ox + W || (left <= ox && ox > left + bw))
        return;
    if (bottom > oy + Hv || (bottom <= oy && oy > bottom + bh))
        return;
    const TextMetrics tm = dc->textMetrics();
    // Row height, with the font height taken as at least 30: at scale 10 this is 30 * 1000 * 0.01
    // = 300, the same as the font height below for a fontFactor of 30.
    const int32_t H = shapedev::Trunc(std::fmax(double(tm.height), 30.0) * 1000.0 * k);
    const int32_t x = shapedev::Trunc(k * anchor.x - ox + 0.5);
    const int32_t y = shapedev::Trunc(k * anchor.y - oy + 0.5);
    const ColorRef green = rgb(0, 128, 0);
    // Green text would vanish on a green shape or background, so red replaces it there.
    const ColorRef textColour = (colour == green || dc->backgroundColor() == green) ? rgb(255, 0, 0) : green;
    FontRequest font;
    font.faceName = u"Arial";
    font.height = shapedev::Trunc(scale * fontFactor);
    font.weight = weight;
    FontRequest previous;
    // Nothing else has been changed yet, so this return needs no restoring.
    if (!dc->selectFont(font, &previous))
        return;
    const ColorRef oldColour = dc->setTextColor(textColour);
    const TextAlign oldAlign = dc->setTextAlign(TextAlign::Bottom);
    const BackgroundMode oldMode = dc->setBackgroundMode(BackgroundMode::Transparent);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2fmm ", length * 0.001);
    // 64-bit sums: the line can lie far outside the view, where the context clips it.
    auto clampY = [](int64_t v) { return shapedev::Trunc(double(v)); };
    // Device y grows downwards, so the length row sits H + 1 pixels above the area row: Hv 600, y
    // 100 and H 300 give 199 and 500.
    dc->textOut(x, clampY(int64_t(Hv) - H - y - 1), Widen(buf));
    std::snprintf(buf, sizeof buf, "%.2fmm2 ", area * 1e-6);
    dc->textOut(x, clampY(int64_t(Hv) - y), Widen(buf));
    dc->setTextColor(oldColour);
    dc->setTextAlign(oldAlign);
    dc->setBackgroundMode(oldMode);
    dc->selectFont(previous, nullptr);
}

void SizeLabel::DrawAlongLine(DrawContext* dc, int32_t scale, double ox, double oy, int32_t W, int32_t Hv, GGraph& shape,
                              GLine* line, double& length, double& area)
{
    if (!line || !line->GetHeadPosition())
        return;
    // The result goes back to the caller's variable, so later calls skip the measuring unless the
    // value is really near zero.
    if (std::fabs(length) <= 1e-5)
        length = line->GetLength();
    if (std::fabs(area) <= 1e-5)
        area = line->GetArea();
    GBox box;
    shape.GetBoundRect(box);
    Draw(dc, scale, ox, oy, W, Hv, box, **line->GetHeadPosition(), length, area, shape.Color(), 30.0, 400);
}
