#pragma once

// Registers the barcode record (type 4) with the record factory, so that groups
// and arrays build their barcode members. Safe to call more than once; the
// library does it when it loads.
void RegisterBarcodeClasses();
