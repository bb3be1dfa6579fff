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
    MadePen &m = m_coloured;
    // Pens of custom dashes compare their offsets loosely: made each time.
    if (base.style() == Qt::CustomDashLine)
        m.valid = false;
    if (!m.valid || m.width != width || m.colour != colour || !(m.base == base)) {
        m.base = base;
        m.colour = colour;
        m.width = width;
        m.made = base;
        m.made.setColor(colour);
        m.made.setWidthF(width);
        m.valid = true;
    }
    return m.made;
}

const QPen &ShapePaintPass::widened(const QPen &pen, qreal width)
{
    MadePen &m = m_widened;
    if (pen.style() == Qt::CustomDashLine)
        m.valid = false;
    if (!m.valid || m.width != width || !(m.base == pen)) {
        m.base = pen;
        m.width = width;
        m.made = pen;
        m.made.setWidthF(width);
        m.valid = true;
    }
    return m.made;
}
