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

namespace {
int exerciseDocument(const uint8_t *data, size_t size)
{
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
    // Read again taking a lone top-level group apart; a drawing without exactly one
    // would be read as just above, so it is not read a third time.
    int groups = 0;
    for (const CSVGElement *child : reread.rootElement()->children())
        groups += child->typeId() == CSVGElementType::G ? 1 : 0;
    if (groups == 1) {
        CSVGDocument again;
        again.loadFromText(written, true);
    }
    // A small fixed size: the drawing's own extent must not decide the cost.
    (void)DrawingImages::renderToImage(nullptr, written, QStringLiteral("png"), 64, 64, nullptr, 0);
    return 0;
}
} // namespace

// What the process keeps for its whole life (the application, fonts, the paint engine,
// the names of the usual attributes) is made before the first input: a run that keeps
// nothing is then not run a second time for libFuzzer's leak check, which doubled the
// time of large inputs.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 3;
    static char name[] = "fuzz_svg_document", platform[] = "-platform", offscreen[] = "offscreen";
    static char *argv[] = {name, platform, offscreen, nullptr};
    static QGuiApplication app(argc, argv);
    static const char warmUp[] =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" "
        "height=\"200\"><defs><g id=\"a\"><rect x=\"1\" y=\"2\" width=\"4\" height=\"4\" style=\"fill:none\"/>"
        "<path d=\"M0 0L5 5\" transform=\"translate(1,1)\"/><circle cx=\"3\" cy=\"3\" r=\"2\"/>"
        "<text x=\"1\" y=\"9\">Aa</text></g></defs><g id=\"b\"><use xlink:href=\"#a\" x=\"1\"/></g>"
        "<use xlink:href=\"#b\" x=\"300\"/></svg>";
    for (int i = 0; i < 2; ++i)
        exerciseDocument(reinterpret_cast<const uint8_t *>(warmUp), sizeof warmUp - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return exerciseDocument(data, size);
}
