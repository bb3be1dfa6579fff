/*
 * Lays out SVG text and turns it into painter paths. A text element holds textcontent lines and
 * tspans, and a tspan holds textcontent lines of its own; the characters live only in the lines.
 * buildPath of the text walks its children in order, gives each a start position, and collects
 * their outlines in its own path. A line's layout resolves the style, then the font, then the box,
 * and each step needs the one before. Bounds travel upwards the same way, from line to tspan to
 * text.
 */
#include "svg/context/CSVGContext.h"
#include "CSVGDocument.h"
#include "CSVGElementText.h"
#include "CSVGElementTextContent.h"
#include "CSVGElementTspan.h"

#include <QFontDatabase>
#include <QMutex>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

bool isBlankRect(const CSVGRect &r)
{
    // Both sides must be missing: a box with width but no height still counts as content.
    return r.width <= 0.0 && r.height <= 0.0;
}

CSVGRect unite(const CSVGRect &a, const CSVGRect &b)
{
    // Blank boxes are left out, otherwise their position would stretch the union. For (0,0,10,5)
    // and (8,2,10,10) the result is (0,0,18,12).
    if (isBlankRect(a))
        return b;
    if (isBlankRect(b))
        return a;
    const double x0 = std::min(a.x, b.x);
    const double y0 = std::min(a.y, b.y);
    const double x1 = std::max(a.x + a.width, b.x + b.width);
    const double y1 = std::max(a.y + a.height, b.y + b.height);
    return CSVGRect(x0, y0, x1 - x0, y1 - y0);
}

CSVGRect rectOf(const QRectF &r)
{
    CSVGRect out;
    out.fromQRectF(r);
    return out;
}

// Families that drawings name but Linux does not ship, with installed substitutes that
// carry CJK glyphs first; fontconfig then picks the first one present.
void registerSubstitutes()
{
    // Held during the whole registration: done is set before the table is filled, so a second
    // thread must wait here instead of using a half-filled table.
    static QMutex lock;
    static bool done = false;
    QMutexLocker guard(&lock);
    if (done)
        return;
    done = true;
    const QStringList cjk = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("Droid Sans Fallback"), QStringLiteral("DejaVu Sans")};
    for (const char *name : {"SimSun", "SIMSUN", "simsun", "NSimSun", "Microsoft YaHei", "SimHei"})
        QFont::insertSubstitutions(QString::fromLatin1(name), cjk);
}

void addChildOutline(QPainterPath &target, CSVGElementShape *child)
{
    target.addPath(child->path());
}
} // namespace

// ---- textcontent ----

CSVGElementTextContent::CSVGElementTextContent(CSVGDocument *document)
    : CSVGElementShape(document, QStringLiteral("textcontent"), CSVGElementType::TextContent),
      m_pixelSize(static_cast<int>(12 * CSVGContext::instance().pointsToPixels()))
{
    // The outline is added to the path of the surrounding text or tspan, so the line is not drawn
    // by itself.
    setRendered(false);
}

CSVGElementTextContent::~CSVGElementTextContent() = default;

void CSVGElementTextContent::setText(const QString &text, bool markModified)
{
    CSVGElement::setText(text, markModified);
    // Works on what the base has stored. A line has no breaks, so "a\tb\r\nc" becomes "a b c".
    QString line = CSVGElement::text();
    line.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.remove(QLatin1Char('\r'));
    // The cleaned text is stored with markModified off, so one call does not report two
    // modifications.
    if (line != CSVGElement::text())
        CSVGElement::setText(line, false);
    if (markModified)
        markGeometryDirty();
}

bool CSVGElementTextContent::intersectsRect(const CSVGRect &)
{
    return false;
}

namespace {
// Sizes from outside input stay within what a font engine and an int can take.
int clampedSize(double value, int fallback)
{
    // NaN and infinity take the fallback and not the limit, since neither says anything about a
    // size.
    if (!std::isfinite(value))
        return fallback;
    // The limits come before the cast because converting an out-of-range double to int is
    // undefined. The cast cuts the fraction: 15.9 becomes 15.
    return static_cast<int>(std::max(-100000.0, std::min(100000.0, value)));
}
} // namespace

int CSVGElementTextContent::pixelSizeOf(const QString &fontSize, int fallback)
{
    if (fontSize.isEmpty())
        return fallback;
    QString text = fontSize;
    // The unit needs something in front of it, hence greater than 0 and not 0 or more.
    if (text.indexOf(QLatin1String("pt"), 0, Qt::CaseInsensitive) > 0) {
        text.remove(QLatin1String("pt"), Qt::CaseInsensitive);
        // Fractions are dropped twice, before and after the conversion. With a factor of 1.25,
        // "12pt" gives 15, while "10.5pt" becomes 10 points and then 12 pixels.
        const int points = clampedSize(CSVGContext::textToNumber(text), fallback);
        return clampedSize(points * CSVGContext::instance().pointsToPixels(), fallback);
    }
    text.remove(QLatin1String("px"), Qt::CaseInsensitive);
    return clampedSize(CSVGContext::textToNumber(text), fallback);
}

QFont CSVGElementTextContent::makeFont(const QString &family, int pixelSize, bool bold, bool italic, bool underline)
{
    // Has to precede the font, so that the substitutes are known when its family is looked up.
    registerSubstitutes();
    QFont font(family);
    // Qt refuses pixel sizes below 1; such a line gets the smallest size.
    font.setPixelSize(std::max(1, pixelSize));
    font.setWeight(bold ? 75 : 50);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

QFont CSVGElementTextContent::font() const
{
    return makeFont(m_fontFamily, m_pixelSize, m_bold, m_italic, m_underline);
}

void CSVGElementTextContent::updateFont()
{
    // The current size is the fallback, so a missing font-size leaves it unchanged.
    m_pixelSize = pixelSizeOf(styleValue(QStringLiteral("font-size")), m_pixelSize);
    const QString family = styleValue(QStringLiteral("font-family"));
    if (!family.isEmpty())
        m_fontFamily = family;
    else if (ownerDocument())
        m_fontFamily = ownerDocument()->defaultFontFamily();
    // The three flags are set anew on each call, so a keyword that is gone from the style also
    // switches its flag off.
    m_italic = styleValue(QStringLiteral("font-style")) == QLatin1String("italic");
    m_underline = styleValue(QStringLiteral("text-decoration")) == QLatin1String("underline");
    m_bold = styleValue(QStringLiteral("font-weight")) == QLatin1String("bold");
}

CSVGRect CSVGElementTextContent::measure(const QString &text, double x, double y)
{
    // Uses the box of the glyph outlines, with y as the baseline.
    const QFont f = font();
    QPainterPath p;
    p.addText(QPointF(x, y), f, text);
    CSVGRect result = rectOf(p.boundingRect());
    const QString anchor = styleValue(QStringLiteral("text-anchor"));
    double fullWidth = result.width;
    if (!anchor.isEmpty() && text != CSVGElement::text()) {
        QPainterPath own;
        own.addText(QPointF(x, y), f, CSVGElement::text());
        fullWidth = own.boundingRect().width();
    }
    if (anchor == QLatin1String("end"))
        result.x -= fullWidth;
    else if (anchor == QLatin1String("middle"))
        result.x -= fullWidth / 2;
    return result;
}

void CSVGElementTextContent::layout(double x, double y)
{
    // The order matters: styles first, then the font read from them, then the box measured with
    // that font.
    painterPath() = QPainterPath();
    recomputeStyle();
    updateFont();
    const CSVGRect box = measure(CSVGElement::text(), x, y);
    setBoundsRect(box);
    const QString anchor = styleValue(QStringLiteral("text-anchor"));
    // The box from measure is already shifted, and the outline has to move by the same amount.
    // With x 50 and width 30, "end" starts the text at 20 and "middle" at 35.
    double offset = 0.0;
    if (anchor == QLatin1String("end"))
        offset = -box.width;
    else if (anchor == QLatin1String("middle"))
        offset = -box.width / 2;
    painterPath().addText(QPointF(x + offset, y), font(), CSVGElement::text());
    setGeometryDirty(true); // the path cache takes the new outline at the next build
}

// ---- tspan ----

CSVGElementTspan::CSVGElementTspan(CSVGDocument *document)
    : CSVGElementShape(document, QStringLiteral("tspan"), CSVGElementType::Tspan)
{
    setRendered(false);
}

CSVGElementTspan::~CSVGElementTspan() = default;

void CSVGElementTspan::setAttribute(const QString &name, const QString &value, bool markModified)
{
    // The positions are kept as text so that layout can tell a missing attribute from a zero.
    QString *field = nullptr;
    if (name == QLatin1String("x"))
        field = &m_xText;
    else if (name == QLatin1String("y"))
        field = &m_yText;
    else if (name == QLatin1String("dx"))
        field = &m_dxText;
    else if (name == QLatin1String("dy"))
        field = &m_dyText;
    if (!field) {
        CSVGElementShape::setAttribute(name, value, markModified);
        return;
    }
    *field = value;
    if (markModified)
        markGeometryDirty();
    CSVGElement::setAttribute(name, value, markModified);
}

void CSVGElementTspan::setText(const QString &text, bool markModified)
{
    // The old lines go first, so without a document the tspan ends up empty.
    deleteAllChildren();
    CSVGDocument *doc = ownerDocument();
    if (!doc)
        return;
    CSVGElement *line = doc->createElement(QStringLiteral("textcontent"));
    addChild(line, false, markModified);
    // The line is a child before it gets its text, and its own setText does the whitespace
    // cleaning.
    line->setText(text, markModified);
    markGeometryDirty();
}

void CSVGElementTspan::layout(double x, double y)
{
    recomputeStyle();
    painterPath() = QPainterPath();
    // An own x or y replaces the position handed in, and dx and dy are added on top. Handed
    // (30,40) with y="60", dx="5" and dy="2", the line starts at (35,62).
    m_x = m_xText.isEmpty() ? x : CSVGContext::textToNumber(m_xText);
    m_y = m_yText.isEmpty() ? y : CSVGContext::textToNumber(m_yText);
    if (!m_dxText.isEmpty())
        m_dx = CSVGContext::textToNumber(m_dxText);
    if (!m_dyText.isEmpty())
        m_dy = CSVGContext::textToNumber(m_dyText);
    for (CSVGElement *child : children()) {
        if (child->typeId() != CSVGElementType::TextContent)
            continue;
        auto *line = static_cast<CSVGElementTextContent *>(child);
        line->layout(m_x + m_dx, m_y + m_dy);
        addChildOutline(painterPath(), line);
    }
    setGeometryDirty(true);
    // Comes after the loop because it reads the boxes that each line's layout has just set.
    updateBounds();
}

void CSVGElementTspan::updateBounds()
{
    // Starts blank, so a tspan without lines gets a blank box.
    CSVGRect r;
    for (CSVGElement *child : children()) {
        if (child->typeId() == CSVGElementType::TextContent)
            r = unite(r, child->toShape()->localBounds());
    }
    setBoundsRect(r);
}

// ---- text ----

CSVGElementText::CSVGElementText(CSVGDocument *document)
    : CSVGElementShape(document, QStringLiteral("text"), CSVGElementType::Text)
{
    // A starting size that a later font-size replaces; it is set without marking the new element
    // as modified.
    CSVGElementStyleable::setAttribute(QStringLiteral("font-size"), QStringLiteral("12pt"), false);
}

CSVGElementText::~CSVGElementText() = default;

void CSVGElementText::setAttribute(const QString &name, const QString &value, bool markModified)
{
    // The position is needed as numbers by buildPath, so it is converted here, and CSVGElement
    // gets the text. Other names go through the shape base.
    if (name == QLatin1String("x") || name == QLatin1String("y")) {
        (name == QLatin1String("x") ? m_x : m_y) = CSVGContext::textToNumber(value);
        CSVGElement::setAttribute(name, value, markModified);
    } else {
        CSVGElementShape::setAttribute(name, value, markModified);
    }
    if (markModified)
        markGeometryDirty();
}

QString CSVGElementText::text() const
{
    // Joins the lines in child order without separators, going one level into tspans: "Hello "
    // followed by a tspan with "world" reads "Hello world".
    QString out;
    for (CSVGElement *child : children()) {
        if (child->typeId() == CSVGElementType::TextContent) {
            out += child->text();
        } else if (child->typeId() == CSVGElementType::Tspan) {
            for (CSVGElement *line : child->children()) {
                if (line->typeId() == CSVGElementType::TextContent)
                    out += line->text();
            }
        }
    }
    return out;
}

void CSVGElementText::setText(const QString &text, bool markModified)
{
    // Replaces everything, tspans and their own attributes included, with a single line. Without a
    // document nothing is added afterwards.
    deleteAllChildren();
    CSVGDocument *doc = ownerDocument();
    if (!doc)
        return;
    CSVGElement *line = doc->createElement(QStringLiteral("textcontent"));
    addChild(line, false, markModified);
    line->setText(text, markModified);
    setDirty(true);
    markGeometryDirty();
}

void CSVGElementText::buildPath()
{
    // Layout is costly and runs only after a change, so code that alters position, text or style
    // must mark the geometry dirty.
    if (!isGeometryDirty())
        return;
    recomputeStyle();
    painterPath() = QPainterPath();
    // "writing-mode" is no style property of the vocabulary: a presentation attribute counts too.
    QString mode = styleValue(QStringLiteral("writing-mode"));
    if (mode.isEmpty())
        mode = getAttribute(QStringLiteral("writing-mode"));
    // With "tb" the text runs downwards, and the height of the preceding child moves the next one
    // instead of its width.
    const bool vertical = mode == QLatin1String("tb");
    double px = m_x;
    double py = m_y;
    double dx = 0.0;
    double dy = 0.0;
    CSVGElement *previous = nullptr;
    // Reads bounds that exist only once the child has been laid out, so the children must be
    // handled in order. It assigns the offset and does not add to it.
    auto advance = [&](CSVGElement *before) {
        const CSVGRect b = before->toShape()->localBounds();
        if (vertical)
            dy = b.height;
        else
            dx = b.width;
    };
    for (CSVGElement *child : children()) {
        if (child->typeId() == CSVGElementType::Tspan) {
            if (previous && previous->typeId() == CSVGElementType::TextContent)
                advance(previous);
            auto *span = static_cast<CSVGElementTspan *>(child);
            span->layout(px + dx, py + dy);
            // The tspan may have set its own position, so what follows continues from where it
            // really started.
            px = span->x() + span->dx();
            py = span->y() + span->dy();
            addChildOutline(painterPath(), span);
        } else if (child->typeId() == CSVGElementType::TextContent) {
            if (previous && previous->typeId() == CSVGElementType::Tspan)
                advance(previous);
            auto *line = static_cast<CSVGElementTextContent *>(child);
            line->layout(px + dx, py + dy);
            addChildOutline(painterPath(), line);
        }
        previous = child;
    }
    finishBuildPath();
}

void CSVGElementText::updateBounds()
{
    CSVGRect r;
    for (CSVGElement *child : children()) {
        if (child->typeId() == CSVGElementType::TextContent || child->typeId() == CSVGElementType::Tspan)
            r = unite(r, child->toShape()->localBounds());
    }
    // Text without visible glyphs gets the box of a letter "I" at its position; otherwise it would
    // have no area for hitTestOutline to hit. The size falls back to 16 when font-size is missing.
    if (isBlankRect(r)) {
        QString family = styleValue(QStringLiteral("font-family"));
        if (family.isEmpty() && ownerDocument())
            family = ownerDocument()->defaultFontFamily();
        const int size = CSVGElementTextContent::pixelSizeOf(styleValue(QStringLiteral("font-size")), 16);
        QPainterPath letter;
        letter.addText(QPointF(m_x, m_y), CSVGElementTextContent::makeFont(family, size, false, false, false),
                       QStringLiteral("I"));
        r = rectOf(letter.boundingRect());
    }
    setBoundsRect(r);
}

bool CSVGElementText::hitTestOutline(double x, int y, QString &, QString &elementId)
{
    const CSVGRect b = localBounds();
    const CSVGPoint p = toElementPoint(x, y);
    const double w = computedNumber(StrokeWidthId);
    // Tests the box grown by the stroke width, not the glyphs, so a point in the gap between two
    // letters is a hit too. The id is written only on a hit.
    if (!b.inflated(w, w).contains(p))
        return false;
    elementId = getId();
    return true;
}
