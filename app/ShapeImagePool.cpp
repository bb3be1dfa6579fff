#include "ShapeImagePool.h"

#include <QPainter>

#include <cstring>

// What a painter's state holds that painting a shape may change and set back: its
// values just after the painter began on the image. The world transform (and whether
// it is on) and the render hints are set for each shape.
struct ShapeImagePool::PainterState
{
    explicit PainterState(const QPainter &painter)
        : pen(painter.pen()), brush(painter.brush()), background(painter.background()), font(painter.font()),
          brushOrigin(painter.brushOrigin()), viewport(painter.viewport()), window(painter.window()),
          opacity(painter.opacity()), composition(painter.compositionMode()),
          backgroundMode(painter.backgroundMode()), layoutDirection(painter.layoutDirection()),
          clipping(painter.hasClipping()), viewTransform(painter.viewTransformEnabled())
    {
    }

    bool isStateOf(const QPainter &painter) const
    {
        return painter.pen() == pen && painter.brush() == brush && painter.opacity() == opacity &&
            painter.hasClipping() == clipping && painter.compositionMode() == composition &&
            painter.backgroundMode() == backgroundMode && painter.brushOrigin() == brushOrigin &&
            painter.viewTransformEnabled() == viewTransform && painter.viewport() == viewport &&
            painter.window() == window && painter.layoutDirection() == layoutDirection &&
            painter.background() == background && painter.font() == font;
    }

    QPen pen;
    QBrush brush;
    QBrush background;
    QFont font;
    QPointF brushOrigin;
    QRect viewport;
    QRect window;
    qreal opacity;
    QPainter::CompositionMode composition;
    Qt::BGMode backgroundMode;
    Qt::LayoutDirection layoutDirection;
    bool clipping;
    bool viewTransform;
};

// The image handed out owns the pixels; the painter paints on another image over the
// same pixels, as a copy of an image being painted on is a deep copy. Members go in
// reverse: the painter before the image it paints on, that before the pixels' owner.
struct ShapeImagePool::Kept
{
    QImage pixels;
    QImage paintedOn;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<PainterState> begun;

    void endPainting()
    {
        begun.reset();
        painter.reset();
        paintedOn = QImage();
    }
};

ShapeImagePool::ShapeImagePool() = default;
ShapeImagePool::~ShapeImagePool() = default;

ShapeImagePool::Canvas ShapeImagePool::clearedCanvas(const QSize &size)
{
    if (size.isEmpty() || qint64(size.width()) * size.height() > kKeptArea)
        return Canvas();
    const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
    auto it = m_kept.find(key);
    if (it == m_kept.end()) {
        if (m_kept.size() >= size_t(kKeptSizes))
            m_kept.clear();
        auto kept = std::make_unique<Kept>();
        kept->pixels = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // Out of memory: the caller paints on memory of its own.
        if (kept->pixels.isNull())
            return Canvas();
        it = m_kept.emplace(key, std::move(kept)).first;
    }
    Kept &kept = *it->second;
    if (!kept.pixels.isDetached()) {
        // A copy still held keeps the pixels it shows; the painter goes on fresh ones.
        kept.endPainting();
        kept.pixels = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (kept.pixels.isNull()) {
            m_kept.erase(it);
            return Canvas();
        }
    } else if (kept.painter && !kept.begun->isStateOf(*kept.painter)) {
        // A state not come back would reach the next shape.
        kept.endPainting();
    }
    std::memset(kept.pixels.bits(), 0, size_t(kept.pixels.sizeInBytes()));
    if (!kept.painter) {
        kept.paintedOn = QImage(kept.pixels.bits(), size.width(), size.height(), kept.pixels.bytesPerLine(),
                                kept.pixels.format());
        kept.painter = std::make_unique<QPainter>(&kept.paintedOn);
        if (!kept.painter->isActive()) {
            kept.endPainting();
            return Canvas();
        }
        kept.begun = std::make_unique<PainterState>(*kept.painter);
        ++m_paintersBegun;
    }
    return Canvas{&kept.pixels, kept.painter.get()};
}
