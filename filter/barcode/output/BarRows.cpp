// Bars of the linear symbols and of PDF417's rows.
#include "BarRows.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "filter/barcode/GBarcode.h"
#include "filter/barcode/AnsiText.h"
#include "filter/barcode/linear/LinearEncoder.h"
#include "filter/core/GGroup.h"
#include "filter/platform/NumberCast.h"
#include "filter/shapes/GLine.h"

namespace {
// Calls bar(first module, modules wide) for each run of dark modules.
template <typename Bar> void ForEachBar(const uint8_t* modules, uint64_t width, Bar bar)
{
    // The loop header has no step because both branches move c: a light module by one, a dark run
    // to its end. Modules 1 1 0 1 give bar(0, 2) and bar(3, 1).
    for (uint64_t c = 0; c < width;) {
        if (!modules[c]) {
            ++c;
            continue;
        }
        uint64_t end = c;
        while (end < width && modules[end]) ++end;
        bar(c, end - c);
        c = end;
    }
}

// The fifth point repeats the first, so the outline returns to its start before it is also flagged
// closed. The group takes ownership of the line.
void AddRectangle(const GBarcode& b, GGroup* g, const GPoint (&pts)[5])
{
    std::unique_ptr<GLine> line = b.NewLine();
    for (const GPoint& p : pts) line->AddPointValue(p);
    line->SetClosed(1);
    g->Adopt(std::move(line));
}
}  // namespace

uint32_t BuildLinearGeometry(const GBarcode& b, GGroup* g, const LinearSymbol& symbol)
{
    const uint32_t m = b.NarrowWidth;
    const uint32_t x0 = ClampedCast<uint32_t>(m * b.Left_Space);
    const double guardHeight = b.TextFont.mode == 1 ? b.Height + 1650.0 : b.Height;
    const double yt = m * b.Bottom_Space + b.Height;
    ForEachBar(symbol.modules.data(), symbol.modules.size(), [&](uint64_t first, uint64_t count) {
        // The guard flag of a run's first module decides for the whole run.
        const double h = symbol.guards[first] ? guardHeight : b.Height;
        // Only the lower edge moves for a guard bar. With Height 10000 and guardHeight 11650, yb
        // drops 1650 below the bottom margin while yt stays level with the other bars.
        const double yb = m * b.Bottom_Space - (h - b.Height);
        const uint32_t x = x0 + static_cast<uint32_t>(first) * m;
        const double left = x, right = static_cast<double>(x) + static_cast<uint32_t>(count) * m;
        AddRectangle(b, g, {{left, yb}, {right, yb}, {right, yt}, {left, yt}, {left, yb}});
    });
    // Counted from the module total, so light modules at the end of the symbol still count towards
    // the width.
    return x0 + static_cast<uint32_t>(symbol.modules.size()) * m;
}

uint32_t BuildBarRow(const GBarcode& b, GGroup* g, const uint8_t* modules, uint64_t width, double y0, double h)
{
    const uint32_t m = b.NarrowWidth;
    const uint32_t x0 = ClampedCast<uint32_t>(m * b.Left_Space);
    const double top = y0 + h;
    ForEachBar(modules, width, [&](uint64_t first, uint64_t count) {
        const uint32_t x = x0 + static_cast<uint32_t>(first) * m;
        const double left = x, right = static_cast<double>(x) + static_cast<uint32_t>(count) * m;
        AddRectangle(b, g, {{left, top}, {right, top}, {right, y0}, {left, y0}, {left, top}});
    });
    return x0 + static_cast<uint32_t>(width) * m;
}

uint32_t EncodeLinearSymbol(GBarcode& b, GGroup* g)
{
    LinearSymbol symbol;
    // A failed encode leaves before ResultText or the group is touched.
    if (!LinearEncoder(b.Type, b.Code39Checksum != 0).Encode(TextOf(b.Text, GBarcode::kTextUnits), symbol)) return 0;
    if (symbol.hasReadable) {
        // Cleared in full first, so that a shorter text leaves no tail of the previous one.
        // Without a readable text the old content stays.
        std::memset(b.ResultText, 0, sizeof b.ResultText);
        std::memcpy(b.ResultText, symbol.readable.data(),
                    std::min(symbol.readable.size(), size_t(GBarcode::kTextUnits)) * sizeof(char16_t));
    }
    return BuildLinearGeometry(b, g, symbol);
}
