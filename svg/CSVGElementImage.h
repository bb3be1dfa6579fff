#pragma once

#include "CSVGElementShape.h"

#include <QImage>

// "image": a raster picture stretched over (x, y, width, height), embedded as a Base64
// data URI or named as a file. Documents that came from the network resolve only
// embedded pictures.
class CSVGElementImage : public CSVGElementShape
{
public:
    explicit CSVGElementImage(CSVGDocument *document);
    ~CSVGElementImage() override;

    void setAttribute(const QString &name, const QString &value, bool markModified) override;
    std::set<QString> attributeNames() const override;
    bool hitTestOutline(double x, int y, QString &groupId, QString &elementId) override;
    void buildPath() override;
    void updateBounds() override;

    QString base64Payload() const;
    // The picture of a Base64 payload; null when it cannot be read or its header gives more
    // pixels than largestPicturePixels() allows: such a picture is never decoded.
    static QImage imageFromHref(const QString &base64);
    // Settings key and default of the pixel limit: 128 MB of 32-bit pixels, as Qt's
    // image readers allow by default from Qt 6 on.
    static const char *largestPicturePixelsKey() { return "general/largestPicturePixels"; }
    static constexpr qint64 kDefaultLargestPicturePixels = qint64(128) * 1024 * 1024 / 4;
    static qint64 largestPicturePixels();
    // Reads a picture from device once its header gives a size within the limit.
    static QImage readWithinLimit(QIODevice *device);

    double x() const { return m_x; }
    double y() const { return m_y; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    QString href() const { return m_href; }
    const QImage &picture() const { return m_picture; }

private:
    bool isDataReference() const;
    void loadFromFile();

    double m_x = 0.0;
    double m_y = 0.0;
    double m_width = 0.0;
    double m_height = 0.0;
    QString m_href;
    QImage m_picture;
};
