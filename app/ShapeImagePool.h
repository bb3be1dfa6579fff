#pragma once

#include <QHash>
#include <QImage>
#include <QSize>

// Transparent images for painting one small shape at a time, kept by size. An image
// painted on keeps its paint engine and the engine's working buffers: making them anew
// for each of many thousand shapes costs more than painting the shape.
class ShapeImagePool
{
public:
    // Sizes up to this many pixels are kept; larger ones are made each time.
    static constexpr int kKeptArea = 64 * 64;
    // Past this many sizes the kept images are let go and kept afresh.
    static constexpr int kKeptSizes = 256;

    // A cleared image of this size, valid until the next call; null for a size too large
    // to keep. The caller lets go of every copy before the next call, or the pool's
    // image is copied on the next paint.
    QImage *clearedImage(const QSize &size);
    int keptSizes() const { return m_images.size(); }

private:
    QHash<quint64, QImage> m_images;
};
