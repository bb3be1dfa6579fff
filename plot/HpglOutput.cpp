#include "HpglOutput.h"

#include "HpglEncoder.h"
#include "NoPathError.h"

#include "svg/context/CSVGContext.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"

#include <QCommandLineParser>

#include <stdexcept>

namespace {

// "没有找到路径。请将对象转换为路径。" in GBK.
const char kNoPathGbk[] = "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd\xc2\xb7\xbe\xb6\xa1\xa3\xc7\xeb\xbd\xab"
                          "\xb6\xd4\xcf\xf3\xd7\xaa\xbb\xbb\xce\xaa\xc2\xb7\xbe\xb6\xa1\xa3";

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
    for (CSVGElement *element : elements) {
        if (element == root || element->typeId() == CSVGElementType::G || !element->isShape())
            continue;
        CSVGElementShape *shape = document.asShape(element);
        if (!shape)
            continue;
        outlines << CSVGElementShape::largestPolygon(shape->transformedPath(), threshold);
    }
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
