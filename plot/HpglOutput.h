#pragma once

#include "HpglOptions.h"

#include <QByteArray>
#include <QObject>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <QVector>

class CSVGDocument;
class QCommandLineParser;

// One SVG-to-HPGL conversion: parse the option arguments, then encode the
// SVG file into the complete job text. An instance lives for one conversion
// and keeps the parsed options for itself, so conversions running side by
// side never read each other's values; the process-wide record only mirrors
// the last parse.
class HpglOutput : public QObject
{
    Q_OBJECT
public:
    explicit HpglOutput(QObject *parent = nullptr);

    // Registers the option table on the parser, parses the list (first item
    // is the program name, positional items are ignored) and takes every
    // field from the result.
    void parseOptions(QCommandLineParser &parser, const QStringList &arguments);

    // The job text of the SVG file. Throws std::runtime_error with the
    // GBK-encoded text of noPathMessage() when the drawing has no path.
    QByteArray encode(const QString &svgPath);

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
    HpglOptions m_options;
};
