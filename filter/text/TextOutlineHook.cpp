/*
 * Bridges the text object and the outline generator: copies a GText's parameters into a
 * TextOutlineInput and passes it to TextOutline::Generate, with factor and out handed straight
 * through.
 */
#include "TextOutlineHook.h"

#include "TextOutline.h"

#include "filter/core/GGroup.h"
#include "filter/shapes/GText.h"

namespace {

// Stops at the first zero or at capacity, so a full buffer needs no terminator: 32 nonzero units
// with capacity 32 give all 32.
std::u16string Units(const char16_t* text, size_t capacity)
{
    size_t n = 0;
    while (n < capacity && text[n]) ++n;
    return std::u16string(text, n);
}

bool Generate(const GText& text, double* factor, GGroup* out)
{
    TextOutlineInput in;
    // Each capacity bounds the scan, so it must not exceed the buffer behind it.
    in.content = Units(text.Content(), 1024);
    in.fontPath = Units(text.FontPath(), 260);
    in.bigFontPath = Units(text.BigFontPath(), 260);
    for (int i = 0; i < 4; ++i) in.adjust[i] = text.Frame(i);
    in.center = text.Center();
    in.faceName = Units(text.Font().lfFaceName, 32);
    in.weight = text.Font().lfWeight;
    in.italic = text.Font().lfItalic;
    in.arrayWay = text.ArrayWay();
    in.charDist = text.CharDist();
    in.arcRadius = text.ArcRadius();
    in.fontType = text.FontType();
    in.lineInterval = text.LineInterval();
    in.align = text.Align();
    in.textHeight = text.TextHeight();
    in.orgCenter = text.OrgCenter();
    in.layerId = text.LayerId();
    in.color = text.Color();
    in.unit = text.Unit();
    return TextOutline::Generate(in, factor, out);
}

} // namespace

void TextOutlineHook::Install()
{
    // Replaces a different generator; a repeated call finds this one and sets nothing.
    if (GText::GetOutlineGenerator() != &Generate) GText::SetOutlineGenerator(&Generate);
}
