#pragma once

#include <QImage>
#include <QSize>

#include <memory>
#include <unordered_map>

class QPainter;

// Transparent images for painting one small shape at a time, kept by size, each with a
// painter kept open on it. An image painted on keeps its paint engine and the engine's
// working buffers, and a painter begun on it makes a whole state: making them anew for
// each of many thousand shapes costs more than painting the shape.
class ShapeImagePool
{
public:
    // Sizes up to this many pixels are kept; larger ones are made each time.
    static constexpr int kKeptArea = 64 * 64;
    // Past this many sizes the kept images are let go and kept afresh.
    static constexpr int kKeptSizes = 256;

    // A cleared image and a painter on it in the state a painter just begun on it has,
    // but for its world transform and render hints, which are the caller's to set.
    struct Canvas
    {
        QImage *image = nullptr;
        QPainter *painter = nullptr;
    };

    ShapeImagePool();
    ~ShapeImagePool();
    ShapeImagePool(const ShapeImagePool &) = delete;
    ShapeImagePool &operator=(const ShapeImagePool &) = delete;

    // A canvas of this size, valid until the next call; nulls for a size too large to
    // keep. The caller lets go of every copy of the image before the next call, and
    // leaves the painter's state as it found it: a state not come back (pen, brush,
    // clip, opacity and the like) is seen at the next call and the painter begun anew.
    Canvas clearedCanvas(const QSize &size);
    int keptSizes() const { return int(m_kept.size()); }
    // Painters begun so far: one for each size kept, and one for each state not come back.
    int paintersBegun() const { return m_paintersBegun; }

private:
    struct PainterState;
    struct Kept;

    std::unordered_map<quint64, std::unique_ptr<Kept>> m_kept;
    int m_paintersBegun = 0;
};
