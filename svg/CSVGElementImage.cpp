/*
 * Keeps an image element's box and reference, and turns the reference into a decoded picture when
 * the path is built. setAttribute stores the numbers and the reference; buildPath then decodes an
 * embedded Base64 payload or reads a file. Both ways end in readWithinLimit, which checks the
 * pixel count before decoding. The painter path stays empty, so hit tests go by the bounds.
 */
#include "CSVGElementImage.h"

#include "svg/context/CSVGContext.h"
#include "CSVGDocument.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>

CSVGElementImage::CSVGElementImage(CSVGDocument *document)
    : CSVGElementShape(document, QStringLiteral("image"), CSVGElementType::Image)
{
}

CSVGElementImage::~CSVGElementImage() = default;

void CSVGElementImage::setAttribute(const QString &name, const QString &value, bool markModified)
{
    if (name == QLatin1String("x"))
        m_x = CSVGContext::textToNumber(value);
    else if (name == QLatin1String("y"))
        m_y = CSVGContext::textToNumber(value);
    else if (name == QLatin1String("width"))
        m_width = CSVGContext::textToNumber(value);
    else if (name == QLatin1String("height"))
        m_height = CSVGContext::textToNumber(value);
    else if (name == QLatin1String("xlink:href"))
        m_href = value;
    else {
        CSVGElementStyleable::setAttribute(name, value, markModified);
        return;
    }
    // The reference counts as geometry too: buildPath loads the picture only while the geometry is
    // dirty, so a new href without this mark would leave the old picture in place.
    if (markModified)
        markGeometryDirty();
    CSVGElement::setAttribute(name, value, markModified);
}

std::set<QString> CSVGElementImage::attributeNames() const
{
    std::set<QString> names = CSVGElementShape::attributeNames();
    for (const char *n : {"height", "width", "x", "y"})
        names.insert(QString::fromLatin1(n));
    return names;
}

// Leaves the group id untouched and writes the element id only on a hit.
bool CSVGElementImage::hitTestOutline(double x, int y, QString &, QString &elementId)
{
    const CSVGPoint p = toElementPoint(x, y);
    const double w = computedNumber(StrokeWidthId);
    if (boundsRect().inflated(w, w).contains(p)) {
        elementId = getId();
        return true;
    }
    return false;
}

bool CSVGElementImage::isDataReference() const
{
    return m_href.contains(QLatin1String("data:image")) || m_href.contains(QLatin1String("data:metafile"));
}

QString CSVGElementImage::base64Payload() const
{
    if (!isDataReference())
        return QString();
    const int at = m_href.indexOf(QLatin1String("base64,"));
    if (at < 0)
        return QString();
    // Skips the 7 characters of "base64,".
    return m_href.mid(at + 7);
}

qint64 CSVGElementImage::largestPicturePixels()
{
    bool ok = false;
    const qint64 limit = CSVGContext::openSettings()
                             ->value(QLatin1String(largestPicturePixelsKey()), kDefaultLargestPicturePixels)
                             .toLongLong(&ok);
    // Text that is no number, zero and negative values all fall back to the default.
    return ok && limit > 0 ? limit : kDefaultLargestPicturePixels;
}

QImage CSVGElementImage::readWithinLimit(QIODevice *device)
{
    QImageReader reader(device);
    // The header alone: a small file can hold a picture of gigabytes.
    const QSize size = reader.size();
    // Widened before multiplying, since 50000 x 50000 overflows a 32-bit int. With the default
    // limit of 33554432 pixels, 8192 x 4096 just passes. A header without a usable size is refused
    // as well.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > largestPicturePixels())
        return QImage();
    return reader.read();
}

QImage CSVGElementImage::imageFromHref(const QString &base64)
{
    QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    // The buffer reads from bytes without copying, so bytes must outlive it.
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    return readWithinLimit(&buffer);
}

void CSVGElementImage::loadFromFile()
{
    CSVGDocument *doc = ownerDocument();
    // A drawing from the network is outside input: its references must not open local files.
    if (doc && doc->isFromNetwork())
        return;
    QString file;
    if (!m_href.isEmpty() && QFileInfo(m_href).isFile())
        file = m_href;
    else {
        // Tried only when the reference as it stands names no file. The two parts are joined
        // without adding a separator, so one of them must bring it.
        const QString underBase = (doc ? doc->baseFolder() : QString()) + m_href;
        if (!underBase.isEmpty() && QFileInfo(underBase).isFile())
            file = underBase;
    }
    if (file.isEmpty())
        return;
    QFile source(file);
    m_picture = source.open(QIODevice::ReadOnly) ? readWithinLimit(&source) : QImage();
}

void CSVGElementImage::buildPath()
{
    if (!isGeometryDirty())
        return;
    painterPath() = QPainterPath();
    if (isDataReference())
        m_picture = imageFromHref(base64Payload());
    else
        loadFromFile();
    finishBuildPath();
}

void CSVGElementImage::updateBounds()
{
    setBoundsRect(CSVGRect(m_x, m_y, m_width, m_height));
}
