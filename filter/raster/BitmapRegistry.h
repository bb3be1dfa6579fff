#pragma once

// Registers the bitmap record (type 6) with the record factory. Safe to call more
// than once; the library does it when it loads.
void RegisterRasterClasses();
