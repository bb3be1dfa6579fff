// The nesting service's JSON dialect reader: any bytes give a document or an
// error code, never a crash; what it reads the writer writes, and that text
// reads again without a crash (keys with a colon, blanks or braces do not
// come back the same: the dialect writes keys bare).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "nesting/online/WireJsonDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<int>(size));
    WireJsonParseError error;
    const WireJsonDocument document = WireJsonDocument::fromJson(text, &error);
    if (document.isNull() != (error.error != 0))
        abort();
    if (!document.isNull()) {
        for (auto format : {WireJsonDocument::Compact, WireJsonDocument::Indented}) {
            WireJsonParseError again;
            WireJsonDocument::fromJson(document.toJson(format), &again);
        }
    }
    return 0;
}
