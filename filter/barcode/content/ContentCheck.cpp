// Whether a text can be encoded in the barcode's symbology, before any encoder runs.
#include <cstring>

#include "filter/barcode/AnsiText.h"
#include "filter/barcode/datamatrix/DataMatrixEncoder.h"
#include "filter/barcode/GBarcode.h"
#include "Gs1Elements.h"
#include "filter/barcode/linear/LinearTables.h"
#include "filter/barcode/qr/QrEncoder.h"

namespace {
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool InCode39Set(char16_t c)
{
    return IsDigit(c) || (c >= u'A' && c <= u'Z') || c == u' ' || c == u'$' || c == u'%' || c == u'+' ||
           c == u'-' || c == u'.' || c == u'/';
}
// Adds two characters to the 43 of the Code 39 set, which makes the 45 of QR alphanumeric mode.
// Lower-case letters are in neither.
bool IsQrAlnum(char16_t c) { return InCode39Set(c) || c == u'*' || c == u':'; }
bool IsCodabarStartStop(char16_t c)
{
    switch (c) {
    case u'A': case u'B': case u'C': case u'D': case u'E': case u'N': case u'T':
    case u'a': case u'b': case u'c': case u'd': case u'e': case u'n': case u't':
    case u'*': return true;
    default: return false;
    }
}
bool IsCodabarInner(char16_t c)
{
    return IsDigit(c) || c == u'$' || c == u'+' || c == u'-' || c == u'.' || c == u'/' || c == u':';
}
template <typename Pred> bool All(const std::u16string& t, Pred p)
{
    for (char16_t c : t)
        if (!p(c)) return false;
    return true;
}
}  // namespace

// Returns 1 when the text suits the symbology, otherwise 0 with the reason in LastError. Empty
// text is refused before the type is looked at, so no case below has to deal with it. The checks
// read the options of this object, so for Data Matrix and QR Code the answer can change with the
// settings.
int GBarcode::ValidateContent(const char16_t* text, uint32_t type)
{
    LastError = 0;
    const std::u16string t = TextOf(text, kTextUnits);
    if (t.empty()) {
        LastError = kBarcodeEmptyText;
        return 0;
    }
    auto refuse = [&](uint32_t code) {
        LastError = code;
        return 0;
    };
    switch (type) {
    case BARCODE_CODE39:
    case BARCODE_CODE93:
        // "*" is the start/stop character, never data.
        return All(t, InCode39Set) ? 1 : refuse(kBarcodeBadCharacter);
    case BARCODE_CODE128A:
    case BARCODE_EAN128A:
        // Set A has no lower-case letters, so the range stops at 95, while set B below goes on to
        // 127.
        return All(t, [](char16_t c) { return c >= 32 && c <= 95; }) ? 1 : refuse(kBarcodeBadCharacter);
    case BARCODE_CODE128B:
    case BARCODE_CODE128Auto:
    case BARCODE_EAN128B:
        return All(t, [](char16_t c) { return c >= 32 && c <= 127; }) ? 1 : refuse(kBarcodeBadCharacter);
    case BARCODE_CODE128C:
    case BARCODE_EAN128C:
    case BARCODE_CODE25:
    case BARCODE_ITF25:
        return All(t, IsDigit) ? 1 : refuse(kBarcodeBadCharacter);
    case BARCODE_EAN_13:
    case BARCODE_EAN_8:
    case BARCODE_UPC_A:
    case BARCODE_UPC_E: {
        // Digits needed without the check digit. The table is indexed by distance from
        // BARCODE_EAN_13, so the four types must keep consecutive values in this order.
        static const size_t need[4] = {12, 7, 11, 6};
        size_t digits = 0;
        while (digits < t.size() && IsDigit(t[digits])) ++digits;
        // Too few leading digits are reported with the type's own value as the error code. For
        // UPC-E, "12345A" ends here with five digits, while "123456A" has its six and is refused
        // for the bad character. Longer texts pass if they are digits throughout.
        if (digits < need[type - BARCODE_EAN_13]) return refuse(type);
        return digits == t.size() ? 1 : refuse(kBarcodeBadCharacter);
    }
    case BARCODE_CODABAR:
        // The ends are checked before the inside, so a text with several faults reports the start
        // first (14), then the stop (13), then an inner character (15).
        if (!IsCodabarStartStop(t.front())) return refuse(14);
        if (!IsCodabarStartStop(t.back())) return refuse(13);
        for (size_t i = 1; i + 1 < t.size(); ++i)
            if (!IsCodabarInner(t[i])) return refuse(15);
        return 1;
    case BARCODE_PDF417:
        return All(t, [](char16_t c) { return c < 255; }) ? 1 : refuse(kBarcodeBadCharacter);
    case BARCODE_DATAMATRIX: {
        std::string bytes;
        if (!ToAnsiBytes(t, bytes)) return refuse(kBarcodeCodePage);
        // With automatic size, a text that converts to bytes is accepted without a trial encoding.
        if (DM_AutoSize) return 1;
        // The size asked for, not only its area.
        const int idx = DataMatrixEncoder::SizeIndex(static_cast<int>(DM_Row), static_cast<int>(DM_Col));
        DataMatrixGrid grid;
        // A trial encoding decides whether the text fits. When SizeIndex has no entry for the
        // requested rows and columns, the trial starts from the smallest square, and the grid it
        // yields is then compared with the request in both directions.
        if (!DataMatrixEncoder(idx >= 0 ? idx : DataMatrixEncoder::kSmallestSquare, -1).Encode(bytes, grid))
            return refuse(kBarcodeSizeRefused);
        if (idx < 0 && (grid.rows > static_cast<int>(DM_Row) || grid.cols > static_cast<int>(DM_Col)))
            return refuse(kBarcodeSizeRefused);
        return 1;
    }
    case BARCODE_QRCODE: {
        if (QRCode_ContentIdx > QrMode::Automatic) return refuse(kBarcodeBadOption);
        if (QRCode_ContentIdx == QrMode::Byte) {
            // Byte content: nothing that the alphanumeric or Kanji modes would take.
            for (size_t i = 0; i < t.size(); ++i)
                if (IsQrAlnum(t[i]) || QrKanjiOf(t[i])) return refuse(kBarcodeBadCharacter);
            return 1;
        }
        QrEncoder enc(QrLevel::L, QRCode_ContentIdx);
        // For the other modes the encoder itself judges the text; nothing is drawn here.
        return enc.SetText(t) ? 1 : refuse(kBarcodeBadCharacter);
    }
    case BARCODE_AZTEC:
    case BARCODE_CUSTOMIZE:
        return 1;
    case BARCODE_GS1_DATAMATRIX:
        // The GS1 check gets the caller's text pointer, not the copy the other cases test.
        return GS1CheckText(text) ? 1 : refuse(kBarcodeGs1Refused);
    case BARCODE_GS1_128:
        if (!GS1CheckText(text)) return refuse(kBarcodeGs1Refused);
        // Control characters have no value in set B; the separator is written as FNC1.
        return All(t, [](char16_t c) { return c >= 32 || c == 29; }) ? 1 : refuse(kBarcodeBadCharacter);
    default:
        // A type without a case above is reported as a bad character as well.
        return refuse(kBarcodeBadCharacter);
    }
}
