#pragma once
#include <cstdint>

// Symbology indexes of a barcode's Type.
enum BarcodeSymbology : uint32_t {
    BARCODE_CODE39 = 0,
    BARCODE_CODE93 = 1,
    BARCODE_CODE128A = 2,
    BARCODE_CODE128B = 3,
    BARCODE_CODE128C = 4,
    BARCODE_CODE128Auto = 5,
    BARCODE_EAN128A = 6,
    BARCODE_EAN128B = 7,
    BARCODE_EAN128C = 8,
    BARCODE_EAN_13 = 9,
    BARCODE_EAN_8 = 10,
    BARCODE_UPC_A = 11,
    BARCODE_UPC_E = 12,
    BARCODE_CODE25 = 13,
    BARCODE_ITF25 = 14,
    BARCODE_CODABAR = 15,
    BARCODE_PDF417 = 16,
    BARCODE_DATAMATRIX = 17,
    BARCODE_QRCODE = 18,
    BARCODE_AZTEC = 19,
    BARCODE_GS1_DATAMATRIX = 20,
    BARCODE_GS1_128 = 21,
    BARCODE_CUSTOMIZE = 22,
};

// LastError codes of generation. 8 to 16 are the content check's; the codes
// above 16 report a symbol that could not be made although the text passed.
enum BarcodeError : uint32_t {
    kBarcodeOk = 0,
    kBarcodeInvalid = 1,
    kBarcodeMaskRefused = 5,
    kBarcodeNoGeometry = 6,
    kBarcodeEmptyText = 8,
    kBarcodeBadCharacter = 16,
    kBarcodeNothingEncoded = 17,   // the text does not fit the symbology or the size asked
    kBarcodeBadOption = 18,        // an option outside its range
    kBarcodeBadFrame = 19,         // the frame has no height or no width
    kBarcodeGs1Refused = 20,       // not a well-formed GS1 element string
    kBarcodeSizeRefused = 21,      // Data Matrix text too large for the fixed size
    kBarcodeGeneratorFailed = 22,  // the Aztec generator is missing or made no symbol
    kBarcodeBadMatrix = 23,        // custom matrix of the wrong size or characters
    kBarcodeCodePage = 24,         // a character the ANSI code page lacks
};
