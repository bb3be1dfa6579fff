/*
 * Lets the record factory build bitmap, fill, lattice and light guide objects by pairing each type
 * constant with a function that forwards to the class's FromFlat. A global object performs the
 * registration during static initialisation, and RegisterRasterClasses can also be called
 * directly.
 */
#include "BitmapRegistry.h"

#include "filter/core/GraphFactory.h"
#include "GBitmap.h"
#include "GFill.h"
#include "GLattice.h"
#include "GLightGuide.h"

namespace {
GGraph* BitmapFromFlat(const uint8_t* r, uint32_t size, int depth) { return GBitmap::FromFlat(r, size, depth); }
GGraph* FillFromFlat(const uint8_t* r, uint32_t size, int depth) { return GFill::FromFlat(r, size, depth); }
GGraph* LatticeFromFlat(const uint8_t* r, uint32_t size, int depth) { return GLattice::FromFlat(r, size, depth); }
GGraph* LightGuideFromFlat(const uint8_t* r, uint32_t size, int depth) { return GLightGuide::FromFlat(r, size, depth); }
} // namespace

void RegisterRasterClasses()
{
    RegisterGraphFromFlat(GT_BITMAP, BitmapFromFlat);
    RegisterGraphFromFlat(GT_FILL, FillFromFlat);
    RegisterGraphFromFlat(GT_LATTICE, LatticeFromFlat);
    RegisterGraphFromFlat(GT_LIGHTGUIDE, LightGuideFromFlat);
}

namespace {
// The shared library links this object whole, so bitmap records are known from load on.
struct AutoRegister {
    // Runs during static initialisation, so RegisterGraphFromFlat must not depend on globals that
    // may be constructed later.
    AutoRegister() { RegisterRasterClasses(); }
} g_autoRegister;
} // namespace
