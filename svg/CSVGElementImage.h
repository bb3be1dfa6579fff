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
    static QImage imageFromHref(const QString &base64);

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
