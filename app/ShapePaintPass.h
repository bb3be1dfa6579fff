#pragma once

#include <QColor>
#include <QPen>

// While one lives on a thread, the shapes painted there take the canvas's line width
// read when it began, not the setting read under its lock for each shape, and share
// the pens made for them (a pen made anew allocates). A pass lasts one run of painting
// during which the settings do not change (the window's thread paints or waits).
class ShapePaintPass
{
public:
    // Reads the line width now.
    ShapePaintPass();
    // For a helper thread: the width the window thread's pass read; read now when null.
    explicit ShapePaintPass(const ShapePaintPass *sameAs);
    ~ShapePaintPass();
    ShapePaintPass(const ShapePaintPass &) = delete;
    ShapePaintPass &operator=(const ShapePaintPass &) = delete;

    // The innermost pass living on this thread, or null.
    static ShapePaintPass *current();
    // The canvas's line width in pixels, as the setting holds it.
    static int lineWidthSetting();

    int lineWidth() const { return m_lineWidth; }
    // base with the colour and then the width set, as QPen's setters make it: the same
    // pen as last time when asked for the same.
    const QPen &penOf(const QPen &base, const QColor &colour, qreal width);
    // pen with its width set to width.
    const QPen &widened(const QPen &pen, qreal width);

private:
    struct MadePen
    {
        QPen base;
        QColor colour;
        qreal width = -1;
        QPen made;
        bool valid = false;

        // from with the colour (if given) and then the width set: the pen made last
        // time when asked for the same.
        const QPen &of(const QPen &from, const QColor *withColour, qreal withWidth);
    };

    int m_lineWidth;
    ShapePaintPass *m_outer;
    MadePen m_coloured;
    MadePen m_widened;
};
