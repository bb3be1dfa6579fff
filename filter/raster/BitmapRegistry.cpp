#include "BitmapRegistry.h"

#include "filter/core/GraphFactory.h"
#include "GBitmap.h"

namespace {
GGraph* BitmapFromFlat(const uint8_t* r, uint32_t size, int depth) { return GBitmap::FromFlat(r, size, depth); }
} // namespace

void RegisterRasterClasses()
{
    RegisterGraphFromFlat(GT_BITMAP, BitmapFromFlat);
}

namespace {
// The shared library links this object whole, so bitmap records are known from load on.
struct AutoRegister {
    AutoRegister() { RegisterRasterClasses(); }
} g_autoRegister;
} // namespace
