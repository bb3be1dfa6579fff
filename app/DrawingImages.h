#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

class CSVGDocument;
class CSVGElementImage;

// Pictures made from drawings: SVG text rendered into an image, and the
// selected pictures of a drawing written out as files.
class DrawingImages
{
public:
    static QImage renderToImage(int *elementCount, const QString &svgText, const QString &format, int width,
                                int height, QRectF *frame, int frameCount);
    static QImage renderSvgTextToImage(const QString &svgText, const QString &format);
    // Returns the written file's path, or an empty text when nothing was written.
    static QString exportClippedImage(CSVGDocument *document, CSVGElementImage *image, const QString &folder);
    // Returns the number of files written.
    static int printSelectedImages(CSVGDocument *document, const QString &folder);
};
