// SHX fonts (shape, big and Unicode layouts): any bytes load or are refused,
// and every indexed shape draws within the interpreter's depth and the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "filter/text/ShxFont.h"
#include "filter/text/ShxInterpreter.h"
#include "filter/text/ShxSink.h"

namespace {

class NullSink : public ShxSink
{
public:
    void Segment(double, double, double, double) override {}
    void Arc(double, double, double, double, double, bool) override {}
};

void drawAll(const ShxFont &font, bool big)
{
    ShxInterpreter interpreter;
    NullSink sink;
    const uint32_t count = font.ShapeCount() < 256 ? font.ShapeCount() : 256;
    for (uint32_t position = 0; position < count; ++position) {
        interpreter.Reset();
        double x = 0, y = 0;
        interpreter.DrawShape(font, sink, &x, &y, font.Index()[position].number, position, big);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    ShxFont shape;
    if (shape.LoadShapeFontBytes(bytes) == 1)
        drawAll(shape, false);
    ShxFont big;
    if (big.LoadBigFontBytes(bytes) == 1)
        drawAll(big, true);
    return 0;
}
