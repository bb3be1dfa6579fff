#include "ShapeImagePool.h"

#include <cstring>

QImage *ShapeImagePool::clearedImage(const QSize &size)
{
    if (size.isEmpty() || qint64(size.width()) * size.height() > kKeptArea)
        return nullptr;
    const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
    auto it = m_images.find(key);
    if (it == m_images.end()) {
        if (m_images.size() >= kKeptSizes)
            m_images.clear();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // Out of memory: the caller paints on memory of its own.
        if (image.isNull())
            return nullptr;
        it = m_images.insert(key, image);
    }
    QImage &image = it.value();
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    return &image;
}
