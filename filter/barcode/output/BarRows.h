#pragma once
// Bars of the linear symbols and of PDF417's rows: each run of dark modules is
// one closed rectangle, the runs placed from the left quiet zone on.
#include <cstdint>

class GBarcode;
class GGroup;
struct LinearSymbol;

// The bars on the symbol's height; guard bars reach 1650 units lower when the
// readable text is set under the bars (font mode 1). The x where the symbol ends.
uint32_t BuildLinearGeometry(const GBarcode& b, GGroup* g, const LinearSymbol& symbol);
// The barcode's text through LinearEncoder: the readable text the symbology
// makes goes to ResultText, the bars into g. The x where the symbol ends, 0
// when the text has no pattern.
uint32_t EncodeLinearSymbol(GBarcode& b, GGroup* g);
// One row of modules as bars from y0 up to y0 + h; the x where the row ends.
uint32_t BuildBarRow(const GBarcode& b, GGroup* g, const uint8_t* modules, uint64_t width, double y0, double h);
