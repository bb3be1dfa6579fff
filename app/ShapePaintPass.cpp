/*
 * Holds the line width and the last pens made for one run of painting, reached through a pointer
 * kept per thread. Passes nest: each remembers the one it replaces and puts it back when it ends,
 * so they must end in reverse order, on the thread they began on.
 */
#include "ShapePaintPass.h"

#include "svg/context/CSVGContext.h"

namespace {
thread_local ShapePaintPass *tl_pass = nullptr;
} // namespace

ShapePaintPass::ShapePaintPass() : ShapePaintPass(nullptr) {}

ShapePaintPass::ShapePaintPass(const ShapePaintPass *sameAs)
    : m_lineWidth(sameAs ? sameAs->m_lineWidth : lineWidthSetting()), m_outer(tl_pass)
{
    tl_pass = this;
}

ShapePaintPass::~ShapePaintPass()
{
    tl_pass = m_outer;
}

ShapePaintPass *ShapePaintPass::current()
{
    return tl_pass;
}

int ShapePaintPass::lineWidthSetting()
{
    return CSVGContext::instance().value(QStringLiteral("LineWidth")).toInt();
}

const QPen &ShapePaintPass::penOf(const QPen &base, const QColor &colour, qreal width)
{
    return m_coloured.of(base, &colour, width);
}

// Has a slot apart from penOf's, so calls alternating between the two do not push out each other's
// pen.
const QPen &ShapePaintPass::widened(const QPen &pen, qreal width)
{
    return m_widened.of(pen, nullptr, width);
}

const QPen &ShapePaintPass::MadePen::of(const QPen &from, const QColor *withColour, qreal withWidth)
{
    // Pens of custom dashes compare their offsets loosely: made each time.
    if (from.style() == Qt::CustomDashLine)
        valid = false;
    // An invalid colour stands for "keep the pen's own".
    const QColor wanted = withColour ? *withColour : QColor();
    if (!valid || width != withWidth || colour != wanted || !(base == from)) {
        base = from;
        colour = wanted;
        width = withWidth;
        made = from;
        if (withColour)
            made.setColor(*withColour);
        made.setWidthF(withWidth);
        valid = true;
    }
    // The reference is to the slot itself: a later call asking for a different pen changes what it
    // shows.
    return made;
}
