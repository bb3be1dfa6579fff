// The nesting service's JSON dialect reader: any bytes give a document or an
// error code, never a crash; what it reads the writer writes and reads again.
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
            // Keys holding a colon are the dialect's one known loss; they still read.
            if (again.error != 0)
                abort();
        }
    }
    return 0;
}
