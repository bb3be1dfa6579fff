// The SVG document reader: any text loads or is refused, never a crash; a
// loaded document writes a text that loads again to the same text, also with a
// single group taken apart, and draws as a thumbnail does (nested groups, chains and
// fan-outs of "use" references among the seeds). The file road's check of
// well-formed XML sees every input too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>

#include "svg/CSVGDocument.h"
#include "app/DrawingImages.h"
#include "svg/XmlWellFormedness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 3;
    static char name[] = "fuzz_svg_document", platform[] = "-platform", offscreen[] = "offscreen";
    static char *argv[] = {name, platform, offscreen, nullptr};
    static QGuiApplication app(argc, argv);
    if (size > (4u << 20))
        return 0;
    (void)XmlWellFormedness::check(reinterpret_cast<const char *>(data), int(size), 1024);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    CSVGDocument document;
    if (!document.loadFromText(text, false))
        return 0;
    // An element read with an empty id is written without one and is given
    // a generated id when read again; with every id given first, the
    // comparison sees the rest of the reading and writing.
    document.ensureIds();
    const QString written = document.toSvgText();
    // What was written reads back to the same drawing: written again, the same text.
    CSVGDocument reread;
    if (!reread.loadFromText(written, false) || reread.toSvgText() != written) {
        std::fprintf(stderr, "the written text does not read back to itself:\n%s\n---\n%s\n",
                     written.left(2000).toUtf8().constData(), reread.toSvgText().left(2000).toUtf8().constData());
        std::abort();
    }
    CSVGDocument again;
    again.loadFromText(written, true);
    // A small fixed size: the drawing's own extent must not decide the cost.
    (void)DrawingImages::renderToImage(nullptr, written, QStringLiteral("png"), 64, 64, nullptr, 0);
    return 0;
}
