// PDF417 symbols.
#include "GBarcode.h"

// Reports kBarcodeNothingEncoded and returns 0 for any call, without using the group.
uint32_t GBarcode::EncodePdf417(GGroup*)
{
    Fail(kBarcodeNothingEncoded);
    return 0;
}
