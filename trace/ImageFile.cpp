/*
 * Turns a picture file or device into a decoded QImage, or a null image with a reason, and
 * supplies checked resolution values. The path version opens the file and hands it to the device
 * version, where the decoding and the size checks happen. Nothing is kept between calls.
 */
#include "trace/ImageFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

namespace Vennor {

qint64 ImageFile::pixelLimitFrom(const QVariant &setting)
{
    bool ok = false;
    const qint64 limit = setting.toLongLong(&ok);
    // A value such as "0" converts with ok true, so the sign is tested as well.
    return ok && limit > 0 ? limit : kDefaultPixelLimit;
}

QImage ImageFile::load(const QString &path, qint64 pixelLimit, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QCoreApplication::translate("ImageFile", "The picture cannot be read: %1").arg(file.errorString());
        return QImage();
    }
    return load(&file, pixelLimit, error);
}

QImage ImageFile::load(QIODevice *device, qint64 pixelLimit, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    QImageReader reader(device);
    // Must be set before read(), which is where the rotation is applied.
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    // Formats that can't tell their size before decoding give an invalid one and pass here; the
    // check after read() covers them. The cast comes before the product because 50000 x 50000
    // overflows 32 bits.
    if (declared.isValid() && qint64(declared.width()) * declared.height() > pixelLimit)
        return fail(QCoreApplication::translate("ImageFile", "The picture is too large (%1 x %2 pixels).")
                        .arg(declared.width())
                        .arg(declared.height()));
    QImage image = reader.read();
    if (image.isNull())
        return fail(QCoreApplication::translate("ImageFile", "The picture cannot be read: %1").arg(reader.errorString()));
    if (image.width() < 1 || image.height() < 1)
        return fail(QCoreApplication::translate("ImageFile", "The picture is empty."));
    if (qint64(image.width()) * image.height() > pixelLimit)
        return fail(QCoreApplication::translate("ImageFile", "The picture is too large (%1 x %2 pixels).")
                        .arg(image.width())
                        .arg(image.height()));
    return image;
}

int ImageFile::saneDotsPerMeter(int value)
{
    // Below 1 dpi or above 100000 dpi no scanner or camera wrote it.
    return value >= 40 && value <= 3937008 ? value : kDefaultDotsPerMeter;
}

int ImageFile::dotsPerMeterX(const QImage &image)
{
    return saneDotsPerMeter(image.dotsPerMeterX());
}

int ImageFile::dotsPerMeterY(const QImage &image)
{
    return saneDotsPerMeter(image.dotsPerMeterY());
}

qint64 ImageFile::pixelsFor(int dotsPerMeter, qint64 millimetres)
{
    // The division drops the fraction: 3780 dots per metre over 210 mm gives 793800 / 1000 = 793
    // pixels.
    return qint64(dotsPerMeter) * millimetres / 1000;
}

} // namespace Vennor
