#include "BarcodeRegistry.h"

#include "GBarcode.h"
#include "filter/core/GraphFactory.h"

namespace {
GGraph* BarcodeFromFlat(const uint8_t* r, uint32_t size, int depth) { return GBarcode::FromFlat(r, size, depth); }
} // namespace

void RegisterBarcodeClasses() { RegisterGraphFromFlat(GT_BARCODE, BarcodeFromFlat); }

namespace {
// The shared library links this object whole, so barcode records are known from load on.
struct AutoRegister {
    AutoRegister() { RegisterBarcodeClasses(); }
} g_autoRegister;
} // namespace
