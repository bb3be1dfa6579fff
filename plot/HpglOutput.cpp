#include "HpglOutput.h"

#include "DeviceRecord.h"
#include "HpglEncoder.h"
#include "NoPathError.h"

#include "svg/context/CSVGContext.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "geometry/CSVGUtils.h"
#include "geometry/ContourCuttingOrder.h"

#include <QCommandLineParser>

#include <stdexcept>

namespace {

// "没有找到路径。请将对象转换为路径。" in GBK.
const char kNoPathGbk[] = "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd\xc2\xb7\xbe\xb6\xa1\xa3\xc7\xeb\xbd\xab"
                          "\xb6\xd4\xcf\xf3\xd7\xaa\xbb\xbb\xce\xaa\xc2\xb7\xbe\xb6\xa1\xa3";

// Whether the canvas draws the element: neither it nor a container of it is
// left unrendered (definitions, symbols, paint servers, a text's own lines).
bool isDrawn(const CSVGElement *element, const CSVGElement *root)
{
    for (const CSVGElement *e = element; e && e != root; e = e->parent()) {
        if (!e->isRendered())
            return false;
    }
    return true;
}

// The element's ancestor that lies directly on the page (itself when it does).
const CSVGElement *pageElementOf(const CSVGElement *element, const CSVGElement *root)
{
    while (element && element->parent() && element->parent() != root)
        element = element->parent();
    return element;
}

} // namespace

HpglOutput::HpglOutput(QObject *parent)
    : QObject(parent)
    , m_options(HpglOptions::shared())
{
}

void HpglOutput::parseOptions(QCommandLineParser &parser, const QStringList &arguments)
{
    HpglOptions::registerOptions(parser);
    // parse(), not process(): a bad list must never end the program; values
    // of anything the parser could not take fall back to the defaults.
    parser.parse(arguments);
    m_options = HpglOptions::fromParser(parser);
    HpglOptions::setShared(m_options);
}

void HpglOutput::setOptions(const HpglOptions &options)
{
    m_options = options;
    HpglOptions::setShared(m_options);
}

HpglOptions HpglOutput::optionsFor(const QJsonObject &record)
{
    return HpglOptions::fromSettings([](const QString &key) { return CSVGContext::instance().value(key); },
                                     DeviceRecord(record));
}

QVector<QPolygonF> HpglOutput::collectOutlines(CSVGDocument &document)
{
    QVector<QPolygonF> outlines;
    const CSVGElement *root = document.rootElement();
    const QVector<CSVGElement *> elements = document.collectElements();
    outlines.reserve(elements.size());
    // Read once per conversion: opening the settings store for every shape
    // cost more than the shapes themselves.
    const double threshold =
        CSVGContext::instance().value(QStringLiteral("BezierFlatteningThreshold")).toDouble();

    // A piece is an element of the page with all its shapes (a group of a
    // piece and its holes is one): its contours are cut holes first, so it
    // does not come loose before them; pieces keep the drawing's order.
    QList<QPolygonF> piece;
    const CSVGElement *pieceElement = nullptr;
    auto finishPiece = [&] {
        if (!piece.isEmpty())
            outlines << orderContoursInnerFirst(piece);
        piece.clear();
    };
    for (CSVGElement *element : elements) {
        if (element == root || element->typeId() == CSVGElementType::G || !element->isShape() || !isDrawn(element, root))
            continue;
        CSVGElementShape *shape = document.asShape(element);
        if (!shape)
            continue;
        const CSVGElement *top = pageElementOf(element, root);
        if (top != pieceElement) {
            finishPiece();
            pieceElement = top;
        }
        // The element's own outline: the shapes below it take their own turn
        // in the walk, and a text's outline already holds its lines' glyphs.
        const QPainterPath own = CSVGElementShape::toTransform(shape->matrix()).map(shape->path());
        piece += CSVGUtils::flattenPath(own, QTransform(), threshold);
    }
    finishPiece();
    return outlines;
}

QByteArray HpglOutput::encode(const QString &svgPath)
{
    QVector<QPolygonF> outlines;
    double pageWidth = 0.0;
    double pageHeight = 0.0;
    {
        // The document is let go once its outlines are out: the job is then
        // written into the memory it held instead of into fresh pages.
        CSVGDocument document;
        // A file that cannot be read yields no outline and ends in the no-path
        // failure below.
        document.openFile(svgPath);
        pageWidth = document.documentWidth();
        pageHeight = document.documentHeight();
        outlines = collectOutlines(document);
    }
    return encodeOutlines(std::move(outlines), pageWidth, pageHeight);
}

QByteArray HpglOutput::encode(CSVGDocument &document)
{
    return encodeOutlines(collectOutlines(document), document.documentWidth(), document.documentHeight());
}

QByteArray HpglOutput::encodeOutlines(QVector<QPolygonF> outlines, double pageWidth, double pageHeight)
{
    QByteArray body;
    {
        // Gone before the job is framed: the body then has one owner and is
        // framed in place.
        HpglEncoder encoder(m_options, pageWidth, pageHeight);
        try {
            body = encoder.encode(outlines);
        } catch (const NoPathError &) {
            throw std::runtime_error(kNoPathGbk);
        }
    }
    outlines = QVector<QPolygonF>();
    return HpglEncoder::frameJob(m_options, std::move(body));
}

QByteArray HpglOutput::noPathMessage()
{
    return QByteArray(kNoPathGbk);
}

void HpglOutput::loadStartupOptions()
{
    HpglOptions::loadStartupValues([](const QString &key) { return CSVGContext::instance().value(key); });
}
