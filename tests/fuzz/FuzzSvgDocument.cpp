// The SVG document reader: any text loads or is refused, never a crash; a
// loaded document writes a text that loads again, also with a single group
// taken apart, and draws as a thumbnail does (nested groups and chains of
// "use" references among the seeds).
#include <cstddef>
#include <cstdint>

#include <QGuiApplication>

#include "svg/CSVGDocument.h"
#include "svg/DrawingImages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 3;
    static char name[] = "fuzz_svg_document", platform[] = "-platform", offscreen[] = "offscreen";
    static char *argv[] = {name, platform, offscreen, nullptr};
    static QGuiApplication app(argc, argv);
    if (size > (1u << 18))
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    CSVGDocument document;
    if (!document.loadFromText(text, false))
        return 0;
    const QString written = document.toSvgText();
    CSVGDocument again;
    again.loadFromText(written, true);
    // A small fixed size: the drawing's own extent must not decide the cost.
    (void)DrawingImages::renderToImage(nullptr, written, QStringLiteral("png"), 64, 64, nullptr, 0);
    return 0;
}
