#pragma once

// Registers the raster and dot-pattern records (bitmap 6, fill 9, lattice 15,
// light guide 17) with the record factory. Safe to call more
// than once; the library does it when it loads.
void RegisterRasterClasses();
