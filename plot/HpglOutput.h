#pragma once

#include "HpglOptions.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <QVector>

class CSVGDocument;
class QCommandLineParser;

// One SVG-to-HPGL conversion: the options, then the outlines of a drawing
// encoded into the complete job text. An instance lives for one conversion
// and keeps its options for itself, so conversions running side by side
// never read each other's values; the process-wide record only mirrors the
// last one set.
class HpglOutput : public QObject
{
    Q_OBJECT
public:
    explicit HpglOutput(QObject *parent = nullptr);

    // Registers the option table on the parser, parses the list (first item
    // is the program name, positional items are ignored) and takes every
    // field from the result: for callers holding an argument list, the job
    // sets its options as values.
    void parseOptions(QCommandLineParser &parser, const QStringList &arguments);
    // Takes the options as they are.
    void setOptions(const HpglOptions &options);

    // The options of a conversion for the machine record, from the settings
    // store and the record's overrides.
    static HpglOptions optionsFor(const QJsonObject &record);

    // The job text of the SVG file. Throws std::runtime_error with the
    // GBK-encoded text of noPathMessage() when the drawing has no path.
    QByteArray encode(const QString &svgPath);
    // The job text of a drawing in memory: its outlines go to the encoder as
    // they are, nothing is written out and read back. The same failure.
    QByteArray encode(CSVGDocument &document);

    const HpglOptions &options() const { return m_options; }

    // The contours to cut, piece by piece in document order (a piece is an
    // element on the page with every shape below it): each sub-path of each
    // drawn shape's outline, flattened, the contours inside another before
    // it; millimetres, y down.
    static QVector<QPolygonF> collectOutlines(CSVGDocument &document);

    // "No path found. Please convert the objects to paths." in the GBK code
    // page, as the failure of encode carries it.
    static QByteArray noPathMessage();

    // Start-up: loads "CuttingLength" and "CuttingGap" from the settings
    // store into the process-wide options.
    static void loadStartupOptions();

private:
    QByteArray encodeOutlines(QVector<QPolygonF> outlines, double pageWidth, double pageHeight);

    HpglOptions m_options;
};
