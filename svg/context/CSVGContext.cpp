/*
 * Gives the SVG model numeric ids for its tag and attribute names, turns numbers into text and
 * back, and offers a few geometric tests. The constructor builds the name tables from fixed lists
 * in which a name's position is its id; after that, built-in names are looked up without a lock.
 * Attribute names entered later go into a second table under a read-write lock, and a counter
 * published last lets readers fetch their text without it. numberToText decides what is written,
 * textToNumber what is understood, and numberAsWritten predicts a trip through both.
 */
#include "CSVGContext.h"
#include "CSVGElementType.h"

#include <QDateTime>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {
// The position is the type id, so a name put in the middle renumbers all that follow.
const char *const kTagNames[] = {
    "element_node", "attribute_node", "text_node", "[CDATA[", "entity_reference_node", "entity_node",
    "processing_instruction_node", "comment_node", "document_node", "DOCTYPE",
    "document_fragment_node", "notation_node", "a", "altglyph", "altglyphdef", "altglyphitem", "animate",
    "animatecolor", "animatemotion", "animatetransform",
    "circle", "clipPath", "color-profile", "cursor", "definition-src", "defs", "desc", "ellipse", "feblend",
    "fecolormatrix",
    "fecomponenttransfer", "fecomposite", "feconvolvematrix", "fediffuselighting", "fedisplacementmap",
    "fedistantlight", "feflood", "fefunca", "fefuncb", "fefuncg",
    "fefuncr", "fegaussianblur", "feimage", "femerge", "femergenode", "femorphology", "feoffset",
    "fepointlight", "fespecularlighting", "fespotlight",
    "fetile", "feturbulence", "filter", "font", "font-face", "font-face-format", "font-face-name",
    "font-face-src", "font-face-uri", "foreignobject",
    "g", "glyph", "glyphref", "hkern", "image", "line", "linearGradient", "marker", "mask", "metadata",
    "missing-glyph", "mpath", "path", "pattern", "polygon", "polyline", "radialGradient", "rect", "script", "set",
    "stop", "style", "svg", "switch", "symbol", "text", "textpath", "title", "tref", "tspan",
    "use", "view", "vkern", "a:audio", "textcontent", "gtemp", "vxlayout"};

// The position is the attribute id: "fill" is 0 and "vxvisibility" 68, and kProgramAttributeNames
// continues from 69.
const char *const kAttributeNames[] = {
    "fill", "fill-opacity", "fill-rule", "font-family", "font-size", "font-size-adjust", "font-stretch",
    "font-style", "font-variant", "font-weight",
    "text-decoration", "text-anchor", "opacity", "stop-color", "stop-opacity", "style", "stroke",
    "stroke-dasharray", "stroke-dashoffset", "stroke-linecap",
    "stroke-linejoin", "stroke-miterlimit", "stroke-opacity", "stroke-width", "visibility", "display",
    "writing-mode", "class", "filter", "clip-path",
    "x", "y", "dx", "dy", "width", "height", "rx", "ry", "x1", "x2",
    "y1", "y2", "cx", "cy", "r", "points", "d", "xmlns", "xmlns:a", "xmlns:xlink",
    "fx", "fy", "offset", "gradientUnits", "xlink:href", "id", "refX", "refY", "markerWidth", "markerHeight",
    "markerUnits", "orient", "patternContentUnits", "transform", "gradientTransform", "patternTransform",
    "onload", "viewBox", "vxvisibility"};

// Names of the program's own that it looks up by id, entered at start so that no
// element holds one of them by name instead.
const char *const kProgramAttributeNames[] = {"tear_line"};

// Each has to stand in kAttributeNames as well: initStyleProperties finds its id there and passes
// over a name it does not find.
const char *const kStyleProperties[] = {
    "visibility", "display", "fill", "fill-opacity", "fill-rule", "font-family", "font-size",
    "font-size-adjust", "font-stretch", "font-style", "font-variant", "font-weight", "text-decoration",
    "text-anchor", "opacity", "stop-color", "stop-opacity", "style", "class", "stroke", "stroke-dasharray",
    "stroke-dashoffset", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "stroke-opacity",
    "stroke-width", "clip-path", "vxvisibility"};

// Compares only the counts; two names swapped in the list would still compile.
static_assert(sizeof(kTagNames) / sizeof(kTagNames[0]) == CSVGElementType::Count, "one type id per tag name");
static_assert(sizeof(kAttributeNames) / sizeof(kAttributeNames[0]) == 69, "attribute vocabulary has 69 names");
static_assert(sizeof(kStyleProperties) / sizeof(kStyleProperties[0]) == 29, "29 style properties");
} // namespace

CSVGContext &CSVGContext::instance()
{
    static CSVGContext context;
    return context;
}

CSVGContext::CSVGContext()
{
    // Colour keywords (filled by the colour module) come first in the built-in order.
    initColorKeywords();
    initTags();
    initAttributes();
    initDefaults();
    for (quint16 &w : m_whitespace)
        w = 0;
    m_whitespace[9] = m_whitespace[10] = m_whitespace[13] = m_whitespace[32] = 1;
    m_pointsToPixels = 1.0;
}

CSVGContext::~CSVGContext()
{
    for (std::atomic<QString *> &block : m_enteredNames)
        delete[] block.load(std::memory_order_relaxed);
}

void CSVGContext::initTags()
{
    m_tagNames.clear();
    for (const char *name : kTagNames)
        m_tagNames.append(QString::fromLatin1(name));
    for (int i = 0; i < m_tagNames.size(); ++i)
        m_tagTable.add(m_tagNames.at(i), static_cast<quint16>(i));
}

void CSVGContext::initAttributes()
{
    m_attributeNames.clear();
    for (const char *name : kAttributeNames)
        m_attributeNames.append(QString::fromLatin1(name));
    for (const char *name : kProgramAttributeNames)
        m_attributeNames.append(QString::fromLatin1(name));
    for (int i = 0; i < m_attributeNames.size(); ++i)
        m_attributeTable.add(m_attributeNames.at(i), static_cast<quint16>(i));
    // attributeId subtracts this number to find a later name's slot, and the lookups compare with
    // it to skip the lock.
    m_builtInAttributeCount = m_attributeNames.size();
    m_attributeCountNow.store(m_builtInAttributeCount, std::memory_order_release);
    initStyleProperties();
}

void CSVGContext::initStyleProperties()
{
    for (quint16 &s : m_styleProperties)
        s = 0;
    for (const char *name : kStyleProperties) {
        const int id = m_attributeTable.find(QString::fromLatin1(name));
        if (id >= 0 && id < 256)
            m_styleProperties[id] = 1;
    }
}

// The tag table never grows: no lock needed.
int CSVGContext::tagId(const QString &name) const
{
    return m_tagTable.find(name);
}

int CSVGContext::tagId(QStringView name) const
{
    return m_tagTable.find(name);
}

int CSVGContext::tagId(QLatin1String name) const
{
    return m_tagTable.find(name);
}

QString CSVGContext::tagName(int id) const
{
    return (id >= 0 && id < m_tagNames.size()) ? m_tagNames.at(id) : QString();
}

// Tries the fixed table without a lock, then the entered names under the read lock, and takes the
// write lock only for a name found in neither.
int CSVGContext::attributeId(const QString &name)
{
    const int builtIn = m_attributeTable.find(name);
    if (builtIn >= 0)
        return builtIn;
    {
        QReadLocker reader(&m_vocabularyLock);
        const int id = m_enteredAttributeTable.find(name);
        if (id >= 0)
            return id;
    }
    QWriteLocker writer(&m_vocabularyLock);
    // Looked up again, because another thread may have entered the same name after the read lock
    // was released; otherwise it could get two ids.
    const int existing = m_enteredAttributeTable.find(name);
    if (existing >= 0)
        return existing;
    // Ids are 16-bit: once every id is taken the name cannot be stored. Answer -1 so
    // callers drop it instead of overwriting another attribute.
    const int id = m_attributeCountNow.load(std::memory_order_relaxed);
    if (id >= 65536)
        return -1;
    // With 70 built-in names, id 326 is entered name 256, which goes to block 1, slot 0.
    const int entered = id - m_builtInAttributeCount;
    std::atomic<QString *> &block = m_enteredNames[entered / kEnteredBlockSize];
    // A block is made when its first name arrives and then stays in place, so references handed
    // out by attributeName stay good while the vocabulary grows. Relaxed order is enough: writers
    // exclude each other by the lock, and attributeName comes through the counter.
    if (!block.load(std::memory_order_relaxed))
        block.store(new QString[kEnteredBlockSize], std::memory_order_relaxed);
    block.load(std::memory_order_relaxed)[entered % kEnteredBlockSize] = name;
    m_enteredAttributeTable.add(name, static_cast<quint16>(id));
    // Counted once its text is in place: attributeName reads it without the lock.
    m_attributeCountNow.store(id + 1, std::memory_order_release);
    return id;
}

int CSVGContext::knownAttributeId(const QString &name) const
{
    return knownAttributeId(QStringView(name));
}

int CSVGContext::knownAttributeId(QStringView name) const
{
    const int builtIn = m_attributeTable.find(name);
    // While the count equals the built-in number nothing has been entered, so -1 is final and the
    // lock is spared.
    if (builtIn >= 0 || m_attributeCountNow.load(std::memory_order_acquire) == m_builtInAttributeCount)
        return builtIn;
    QReadLocker reader(&m_vocabularyLock);
    return m_enteredAttributeTable.find(name);
}

int CSVGContext::knownAttributeId(QLatin1String name) const
{
    const int builtIn = m_attributeTable.find(name);
    if (builtIn >= 0 || m_attributeCountNow.load(std::memory_order_acquire) == m_builtInAttributeCount)
        return builtIn;
    QReadLocker reader(&m_vocabularyLock);
    return m_enteredAttributeTable.find(name);
}

const QString &CSVGContext::attributeName(int id) const
{
    static const QString none;
    if (id >= 0 && id < m_builtInAttributeCount)
        return m_attributeNames.at(id);
    // The acquire pairs with the release store at the end of attributeId: for an id below the
    // count, this thread sees both the block and the text in it.
    if (id < 0 || id >= m_attributeCountNow.load(std::memory_order_acquire))
        return none;
    const int entered = id - m_builtInAttributeCount;
    return m_enteredNames[entered / kEnteredBlockSize].load(std::memory_order_relaxed)[entered % kEnteredBlockSize];
}

int CSVGContext::attributeCount() const
{
    return m_attributeCountNow.load(std::memory_order_acquire);
}

bool CSVGContext::isStyleProperty(quint32 id) const
{
    // An id of -1 arrives here as 4294967295 and is refused before the array is read.
    return id <= 254 && m_styleProperties[id] == 1;
}

QString CSVGContext::numberToText(double x)
{
    // Non-finite values would write "nan" or "inf" into geometry; they are written as 0.
    if (!std::isfinite(x))
        return QStringLiteral("0");
    const double t = std::trunc(x);
    // Measured from the value cut toward zero, so only a small surplus is dropped: 2.00005 becomes
    // "2", while 1.99995 stays "1.999950".
    if (std::fabs(x - t) <= 0.0001) {
        if (t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max())
            return QString::number(static_cast<int>(t));
        return QString::number(t, 'f', 0);
    }
    return QString::number(x, 'f', 6);
}

// Has to change together with numberToText and textToNumber: it repeats the rounding of the one
// and the cut after five decimals of the other in arithmetic, and goes through the real text where
// the results could differ.
double CSVGContext::numberAsWritten(double x)
{
    if (!std::isfinite(x))
        return 0.0;
    const double t = std::trunc(x);
    // Beyond this the text holds more digits than the reading keeps: read it.
    const double kDirect = 1e6;
    if (std::fabs(x) >= kDirect)
        return textToNumber(numberToText(x));
    if (std::fabs(x - t) <= 0.0001)
        return t == 0.0 ? 0.0 : t; // written as an integer, "-0" as "0"
    // Six decimals written, correctly rounded; the reading keeps five of them.
    const double magnitude = std::fabs(x);
    const double scaled = magnitude * 1e6;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // Near a half the product's own rounding may decide the sixth digit: read the text.
    if (std::fabs(fraction - 0.5) < 1e-3)
        return textToNumber(numberToText(x));
    // For 2.3456789 scaled is 2345678.9 and sixth 2345679; the division by 10 drops the last digit
    // and gives 2.34567, as reading "2.345679" does.
    const std::int64_t sixth = static_cast<std::int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    const double sign = x < 0 ? -1.0 : 1.0;
    return sign * static_cast<double>(sixth / 10) / 100000.0;
}

QString CSVGContext::integerToText(int n)
{
    return QString::number(n);
}

double CSVGContext::textToNumber(const QString &text)
{
    return textToNumber(QStringView(text));
}

// Reads leniently from left to right: blanks, one sign, digits, up to five decimals, then a search
// for a unit or exponent. Text without a number gives 0, and no error is reported.
double CSVGContext::textToNumber(QStringView text)
{
    const int n = static_cast<int>(text.size());
    if (n == 0)
        return 0.0;
    int pos = 0;
    while (pos < n) {
        const ushort ch = text.at(pos).unicode();
        if (ch != '\t' && ch != '\r' && ch != '\n' && ch != ' ')
            break;
        ++pos;
    }
    double sign = 1.0;
    if (pos < n && text.at(pos) == QLatin1Char('-')) {
        sign = -1.0;
        ++pos;
    } else if (pos < n && text.at(pos) == QLatin1Char('+')) {
        ++pos;
    }
    // Accumulate into 64 bits; digits past its range only scale the value.
    const std::int64_t limit = 100000000000000000LL;
    std::int64_t mantissa = 0;
    int extraExponent = 0;
    while (pos < n && text.at(pos).unicode() >= '0' && text.at(pos).unicode() <= '9') {
        // Below 1e17 one more digit still fits into 64 bits; whole digits after that are only
        // counted and made up for by a power of ten.
        if (mantissa < limit)
            mantissa = mantissa * 10 + (text.at(pos).unicode() - '0');
        else
            ++extraExponent;
        ++pos;
    }
    double divisor = 1.0;
    if (pos < n && text.at(pos) == QLatin1Char('.')) {
        ++pos;
        int fractionDigits = 0;
        while (pos < n && fractionDigits < 5 && text.at(pos).unicode() >= '0' && text.at(pos).unicode() <= '9') {
            // Once whole digits have been left out, decimals would land at the wrong place value,
            // so they are skipped.
            if (mantissa < limit && extraExponent == 0) {
                mantissa = mantissa * 10 + (text.at(pos).unicode() - '0');
                divisor *= 10.0;
            }
            ++fractionDigits;
            ++pos;
        }
    }
    double value = sign * static_cast<double>(mantissa) / divisor;
    if (extraExponent)
        value *= std::pow(10.0, extraExponent);

    // Walks on to the first character that settles the scale. Others are passed over, among them
    // decimals beyond the fifth and units without a case here, so "10mm" reads as 10.
    while (pos < n) {
        const QChar c = text.at(pos);
        const QChar next = pos + 1 < n ? text.at(pos + 1) : QChar();
        const ushort u = c.unicode();
        if (u == '%') {
            value /= 100.0;
            break;
        }
        if (u == 'e' && next == QLatin1Char('m')) {
            value *= 16.0;
            break;
        }
        if (u == 'E' || u == 'e') {
            if (next == QLatin1Char('m'))
                break;
            // All of the remaining text has to be an integer: "1.5e3" gives 1500, while a rest
            // that does not parse counts as exponent 0.
            const QString rest = text.mid(pos + 1).toString();
            if (!rest.isEmpty()) {
                bool ok = false;
                int exponent = rest.toInt(&ok, 10);
                if (!ok)
                    exponent = 0;
                value *= std::pow(10.0, exponent);
            }
            break;
        }
        if (u == 'i') {
            if (next == QLatin1Char('n'))
                value *= 96.0;
            break;
        }
        if (u == 'p') {
            if (next == QLatin1Char('t'))
                value *= instance().pointsToPixels();
            break;
        }
        if (u == 'P')
            break;
        ++pos;
    }
    // An exponent beyond the double range reads as 0 rather than as infinity.
    return std::isfinite(value) ? value : 0.0;
}

int CSVGContext::textToInt(const QString &text)
{
    return textToInt(QStringView(text));
}

int CSVGContext::textToInt(QStringView text)
{
    if (text.isEmpty())
        return 0;
    // Cuts toward zero, so "-2.7" gives -2. The limits are tested before the cast, which is
    // undefined for values outside int.
    const double v = std::trunc(textToNumber(text));
    if (v >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Runs of delimiters and those at either end yield no empty parts: "1,,2" split at "," gives "1"
// and "2".
QStringList CSVGContext::split(const QString &text, const QString &delimiters)
{
    QStringList parts;
    QString current;
    for (QChar ch : text) {
        if (delimiters.contains(ch)) {
            if (!current.isEmpty()) {
                parts.append(current);
                current.clear();
            }
        } else {
            current.append(ch);
        }
    }
    if (!current.isEmpty())
        parts.append(current);
    return parts;
}

QString CSVGContext::replaceAll(const QString &text, const QString &from, const QString &to)
{
    // An empty text is found at every position without moving on, so the loop would not end.
    if (from.isEmpty())
        return text;
    QString result;
    int pos = 0;
    while (true) {
        const int hit = text.indexOf(from, pos);
        if (hit < 0)
            break;
        result += text.midRef(pos, hit - pos);
        result += to;
        // The search goes on behind the match in the source text, so an inserted text that
        // contains from is not replaced again.
        pos = hit + from.size();
    }
    result += text.midRef(pos);
    return result;
}

// "url(#grad1)" becomes "grad1"; a text with neither '#' nor ')' comes back unchanged.
QString CSVGContext::urlTarget(const QString &text)
{
    QString target = text;
    const int hash = target.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        target = target.mid(hash + 1);
    const int close = target.indexOf(QLatin1Char(')'));
    if (close >= 0)
        target = target.left(close);
    return target;
}

QString CSVGContext::makeTimeStampId()
{
    QMutexLocker locker(&m_timeStampLock);
    // The time is no finer than a second, so the counter behind it keeps ids made within one
    // second apart.
    ++m_timeStampCounter;
    return QDateTime::currentDateTime().toString(QStringLiteral("MMddhhmmss")) + numberToText(m_timeStampCounter);
}

// Each half axis belongs to exactly one quadrant: +x to 1, +y to 2, -x to 3 and -y to 4. For
// finite coordinates, 0 means that the points coincide.
int CSVGContext::quadrant(const CSVGPoint &p1, const CSVGPoint &p2)
{
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    if (dy >= 0 && dx > 0)
        return 1;
    if (dy > 0 && dx <= 0)
        return 2;
    if (dy <= 0 && dx < 0)
        return 3;
    if (dy < 0 && dx >= 0)
        return 4;
    return 0;
}

CSVGPoint CSVGContext::offsetPoint(const CSVGPoint &p1, const CSVGPoint &p2, double distance, bool atFirst)
{
    const CSVGPoint base = atFirst ? p1 : p2;
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    const int q = quadrant(p1, p2);
    if (q == 0)
        return CSVGPoint(0, 0);
    // atan2 keeps a vertical segment (dx = 0) from dividing by zero.
    const double angle = std::atan2(std::fabs(dy), std::fabs(dx));
    const double s = std::sin(angle) * distance;
    const double c = std::cos(angle) * distance;
    // The quadrant gives back the signs that fabs took away. In all four cases the shift is (dy,
    // -dx) scaled to distance, so the side is the same whatever the direction: from (0,0) to
    // (10,0) with distance 2 the first end goes to (0,-2). A negative distance gives the other
    // side.
    switch (q) {
    case 1:
        return CSVGPoint(base.x + s, base.y - c);
    case 2:
        return CSVGPoint(base.x + s, base.y + c);
    case 3:
        return CSVGPoint(base.x - s, base.y + c);
    default:
        return CSVGPoint(base.x - s, base.y - c);
    }
}

void CSVGContext::offsetSegment(const CSVGPoint &p1, const CSVGPoint &p2, CSVGPoint &out1, CSVGPoint &out2,
                                double distance)
{
    out1 = offsetPoint(p1, p2, distance, true);
    out2 = offsetPoint(p1, p2, distance, false);
}

namespace {
// Tells in which quarter around p the vertex v lies, numbered in turning order so that neighbours
// differ by one modulo 4. A vertex level with p counts to the side of larger coordinates.
int vertexQuadrant(const CSVGPoint &v, const CSVGPoint &p)
{
    if (p.x <= v.x)
        return p.y <= v.y ? 0 : 3;
    return p.y <= v.y ? 1 : 2;
}

std::int64_t truncated(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483648LL;
    return static_cast<std::int32_t>(v);
}
} // namespace

// Adds up the quarter turns that a walk around the outline makes as seen from p: 0 when p is
// outside, otherwise a multiple of 4. For p (5,5) in the square from (0,0) to (10,10), the four
// edges add 1 each or take 1 each, depending on the direction of the walk.
bool CSVGContext::pointInPolygon(const QVector<CSVGPoint> &points, const CSVGPoint &p)
{
    if (points.isEmpty())
        return false;
    // Starting from the last point makes the closing edge count, so the outline need not repeat
    // its first point.
    CSVGPoint prev = points.last();
    int qp = vertexQuadrant(prev, p);
    int count = 0;
    for (const CSVGPoint &cur : points) {
        const int q = vertexQuadrant(cur, p);
        if (q != qp) {
            if (q == (qp + 1) % 4) {
                ++count;
            } else if (qp == (q + 1) % 4) {
                --count;
            } else {
                // The edge crosses to the opposite quarter, a half turn whose direction depends on
                // which side of p it passes. l and r compare the edge's y at p.x with p.y, both
                // multiplied by dx to avoid a division. From (10,12) to (0,0) with p (5,5), dx is
                // 10, t -5, l 60 and r 50, so 2 is added.
                const std::int64_t dx = truncated(prev.x) - truncated(cur.x);
                const std::int64_t t = truncated(p.x - prev.x);
                const std::int64_t l = (truncated(prev.y) - truncated(cur.y)) * t + truncated(prev.y) * dx;
                const std::int64_t r = truncated(p.y) * dx;
                count += l > r ? 2 : -2;
            }
        }
        prev = cur;
        qp = q;
    }
    return count != 0;
}
