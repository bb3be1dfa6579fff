#pragma once

#include <QIODevice>
#include <QImage>
#include <QString>
#include <QVariant>

namespace Vennor {

// Decodes a picture once, orientation from its EXIF applied, refusing a size
// of 0 or one over the pixel limit before any pixel is decoded.
class ImageFile
{
public:
    static constexpr qint64 kDefaultPixelLimit = 100 * 1000 * 1000;
    // 96 dpi.
    static constexpr int kDefaultDotsPerMeter = 3780;

    // The limit a setting's value gives: a positive number, else the default.
    static qint64 pixelLimitFrom(const QVariant &setting);
    // A null image and the reason in error on refusal.
    static QImage load(const QString &path, qint64 pixelLimit, QString *error = nullptr);
    static QImage load(QIODevice *device, qint64 pixelLimit, QString *error = nullptr);
    // The image's resolution, 96 dpi where it is 0, negative or absurd.
    static int dotsPerMeterX(const QImage &image);
    static int dotsPerMeterY(const QImage &image);
    static int saneDotsPerMeter(int value);
    // Pixels for a length at a resolution, computed in 64 bits.
    static qint64 pixelsFor(int dotsPerMeter, qint64 millimetres);
};

} // namespace Vennor
