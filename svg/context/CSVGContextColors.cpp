/*
 * Turns colour text into a packed 32-bit value and that value into QColor or "#RRGGBB".
 * initColorKeywords first stores each keyword as "rgb(r,g,b)" text, so parseColor replaces a
 * keyword by that text and reads it like any other rgb text; hexadecimal text takes a second way
 * to the same packing. The packed form has red in the lowest byte, then green, then blue, the
 * reverse of hexadecimal notation, and every function here that takes or returns a packed value
 * keeps to it.
 */
#include "CSVGContext.h"

namespace {

// One row of the keyword table, with components from 0 to 255.
struct ColourKeyword
{
    const char *name;
    int r, g, b;
};

// The colour keywords of SVG 1.1, both grey spellings included.
const ColourKeyword kColourKeywords[] = {
    {"aliceblue", 240, 248, 255}, {"antiquewhite", 250, 235, 215}, {"aqua", 0, 255, 255},
    {"aquamarine", 127, 255, 212}, {"azure", 240, 255, 255}, {"beige", 245, 245, 220},
    {"bisque", 255, 228, 196}, {"black", 0, 0, 0}, {"blanchedalmond", 255, 235, 205},
    {"blue", 0, 0, 255}, {"blueviolet", 138, 43, 226}, {"brown", 165, 42, 42},
    {"burlywood", 222, 184, 135}, {"cadetblue", 95, 158, 160}, {"chartreuse", 127, 255, 0},
    {"chocolate", 210, 105, 30}, {"coral", 255, 127, 80}, {"cornflowerblue", 100, 149, 237},
    {"cornsilk", 255, 248, 220}, {"crimson", 220, 20, 60}, {"cyan", 0, 255, 255},
    {"darkblue", 0, 0, 139}, {"darkcyan", 0, 139, 139}, {"darkgoldenrod", 184, 134, 11},
    {"darkgray", 169, 169, 169}, {"darkgreen", 0, 100, 0}, {"darkgrey", 169, 169, 169},
    {"darkkhaki", 189, 183, 107}, {"darkmagenta", 139, 0, 139}, {"darkolivegreen", 85, 107, 47},
    {"darkorange", 255, 140, 0}, {"darkorchid", 153, 50, 204}, {"darkred", 139, 0, 0},
    {"darksalmon", 233, 150, 122}, {"darkseagreen", 143, 188, 143}, {"darkslateblue", 72, 61, 139},
    {"darkslategray", 47, 79, 79}, {"darkslategrey", 47, 79, 79}, {"darkturquoise", 0, 206, 209},
    {"darkviolet", 148, 0, 211}, {"deeppink", 255, 20, 147}, {"deepskyblue", 0, 191, 255},
    {"dimgray", 105, 105, 105}, {"dimgrey", 105, 105, 105}, {"dodgerblue", 30, 144, 255},
    {"firebrick", 178, 34, 34}, {"floralwhite", 255, 250, 240}, {"forestgreen", 34, 139, 34},
    {"fuchsia", 255, 0, 255}, {"gainsboro", 220, 220, 220}, {"ghostwhite", 248, 248, 255},
    {"gold", 255, 215, 0}, {"goldenrod", 218, 165, 32}, {"gray", 128, 128, 128},
    {"grey", 128, 128, 128}, {"green", 0, 128, 0}, {"greenyellow", 173, 255, 47},
    {"honeydew", 240, 255, 240}, {"hotpink", 255, 105, 180}, {"indianred", 205, 92, 92},
    {"indigo", 75, 0, 130}, {"ivory", 255, 255, 240}, {"khaki", 240, 230, 140},
    {"lavender", 230, 230, 250}, {"lavenderblush", 255, 240, 245}, {"lawngreen", 124, 252, 0},
    {"lemonchiffon", 255, 250, 205}, {"lightblue", 173, 216, 230}, {"lightcoral", 240, 128, 128},
    {"lightcyan", 224, 255, 255}, {"lightgoldenrodyellow", 250, 250, 210}, {"lightgray", 211, 211, 211},
    {"lightgreen", 144, 238, 144}, {"lightgrey", 211, 211, 211}, {"lightpink", 255, 182, 193},
    {"lightsalmon", 255, 160, 122}, {"lightseagreen", 32, 178, 170}, {"lightskyblue", 135, 206, 250},
    {"lightslategray", 119, 136, 153}, {"lightslategrey", 119, 136, 153}, {"lightsteelblue", 176, 196, 222},
    {"lightyellow", 255, 255, 224}, {"lime", 0, 255, 0}, {"limegreen", 50, 205, 50},
    {"linen", 250, 240, 230}, {"magenta", 255, 0, 255}, {"maroon", 128, 0, 0},
    {"mediumaquamarine", 102, 205, 170}, {"mediumblue", 0, 0, 205}, {"mediumorchid", 186, 85, 211},
    {"mediumpurple", 147, 112, 219}, {"mediumseagreen", 60, 179, 113}, {"mediumslateblue", 123, 104, 238},
    {"mediumspringgreen", 0, 250, 154}, {"mediumturquoise", 72, 209, 204}, {"mediumvioletred", 199, 21, 133},
    {"midnightblue", 25, 25, 112}, {"mintcream", 245, 255, 250}, {"mistyrose", 255, 228, 225},
    {"moccasin", 255, 228, 181}, {"navajowhite", 255, 222, 173}, {"navy", 0, 0, 128},
    {"oldlace", 253, 245, 230}, {"olive", 128, 128, 0}, {"olivedrab", 107, 142, 35},
    {"orange", 255, 165, 0}, {"orangered", 255, 69, 0}, {"orchid", 218, 112, 214},
    {"palegoldenrod", 238, 232, 170}, {"palegreen", 152, 251, 152}, {"paleturquoise", 175, 238, 238},
    {"palevioletred", 219, 112, 147}, {"papayawhip", 255, 239, 213}, {"peachpuff", 255, 218, 185},
    {"peru", 205, 133, 63}, {"pink", 255, 192, 203}, {"plum", 221, 160, 221},
    {"powderblue", 176, 224, 230}, {"purple", 128, 0, 128}, {"red", 255, 0, 0},
    {"rosybrown", 188, 143, 143}, {"royalblue", 65, 105, 225}, {"saddlebrown", 139, 69, 19},
    {"salmon", 250, 128, 114}, {"sandybrown", 244, 164, 96}, {"seagreen", 46, 139, 87},
    {"seashell", 255, 245, 238}, {"sienna", 160, 82, 45}, {"silver", 192, 192, 192},
    {"skyblue", 135, 206, 235}, {"slateblue", 106, 90, 205}, {"slategray", 112, 128, 144},
    {"slategrey", 112, 128, 144}, {"snow", 255, 250, 250}, {"springgreen", 0, 255, 127},
    {"steelblue", 70, 130, 180}, {"tan", 210, 180, 140}, {"teal", 0, 128, 128},
    {"thistle", 216, 191, 216}, {"tomato", 255, 99, 71}, {"turquoise", 64, 224, 208},
    {"violet", 238, 130, 238}, {"wheat", 245, 222, 179}, {"white", 255, 255, 255},
    {"whitesmoke", 245, 245, 245}, {"yellow", 255, 255, 0}, {"yellowgreen", 154, 205, 50},
};
// Stops the build when a row is lost or added by accident; the values themselves are not checked.
static_assert(sizeof(kColourKeywords) / sizeof(kColourKeywords[0]) == 147, "147 colour keywords");

quint32 packRgb(quint32 r, quint32 g, quint32 b)
{
    // (255, 128, 0) packs to 0xFF0080FF. The top byte is always set, so black is 0xFF000000 and
    // stays distinct from the plain 0 that parseColor returns for "none".
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16) | 0xFF000000u;
}

QString hexByte(int v)
{
    // Padded to two digits, so 10 gives "0A"; without that the digits of the next component would
    // move up.
    return QString::number(v & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// "#" followed by a hexadecimal number, as "#%x" reads it; 0 when no digit follows.
// Longer numbers keep their low 32 bits.
quint32 readHash(const QString &text)
{
    if (text.isEmpty() || text.at(0) != QLatin1Char('#'))
        return 0;
    quint32 value = 0;
    for (int i = 1; i < text.size(); ++i) {
        const ushort ch = text.at(i).unicode();
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else
            break;
        // Each digit moves the earlier ones up by four bits, so "#1a" gives 1 and then 26.
        value = (value << 4) | static_cast<quint32>(digit);
    }
    return value;
}

// Truncated toward zero; only the low 8 bits matter, so huge values need not be exact.
int truncateComponent(double v)
{
    // v == v is false only for NaN. The range is tested as well because casting a double that does
    // not fit an int is undefined.
    if (!(v == v) || v > 2147483647.0 || v < -2147483648.0)
        return 0;
    return static_cast<int>(v);
}

} // namespace

void CSVGContext::initColorKeywords()
{
    m_colorKeywords.clear();
    for (const ColourKeyword &k : kColourKeywords)
        m_colorKeywords.insert(QString::fromLatin1(k.name),
                               QStringLiteral("rgb(%1,%2,%3)").arg(k.r).arg(k.g).arg(k.b));
}

// Sorts text by its beginning: 0 for empty or "none", 1 for '#', 2 for rgb, 4 for exactly "url",
// and 3 for anything else. Kind 3 is therefore no proof that the word is a known keyword;
// parseColor finds that out in the map.
int CSVGContext::colorKind(const QString &text)
{
    if (text.isEmpty())
        return 0;
    if (text == QLatin1String("url"))
        return 4;
    if (text.at(0) == QLatin1Char('#'))
        return 1;
    if (text.startsWith(QLatin1String("rgb")) || text.startsWith(QLatin1String("RGB")))
        return 2;
    if (text.startsWith(QLatin1String("none")))
        return 0;
    return 3;
}

qint32 CSVGContext::parseColor(const QString &input) const
{
    QString text = input;
    // The map's keys are lower case and the match is exact. A word it lacks becomes empty text,
    // which runs through to readHash and comes out as opaque black, 0xFF000000.
    if (colorKind(text) == 3)
        text = m_colorKeywords.value(text);

    if (text.startsWith(QLatin1String("rgb")) || text.startsWith(QLatin1String("RGB"))) {
        const int open = text.indexOf(QLatin1Char('('));
        const int close = text.indexOf(QLatin1Char(')'));
        // Without a proper pair of brackets the answer is 0, the same as for "none".
        if (open < 0 || close < 0 || close <= open)
            return 0;
        const QStringList pieces = split(text.mid(open + 1, close - open - 1), QStringLiteral(","));
        // Components that are not given stay 0, so "rgb(255,128)" reads as (255, 128, 0); pieces
        // after the third are ignored.
        int rgb[3] = {0, 0, 0};
        for (int i = 0; i < 3 && i < pieces.size(); ++i)
            rgb[i] = truncateComponent(textToNumber(pieces.at(i)));
        return static_cast<qint32>(packRgb(static_cast<quint32>(rgb[0]), static_cast<quint32>(rgb[1]),
                                           static_cast<quint32>(rgb[2])));
    }

    // Has to come before the test for four characters: "none" is four long too, would be doubled
    // into something without hexadecimal digits, and would end as opaque black instead of 0.
    if (text == QLatin1String("none"))
        return 0;

    // The short form doubles each digit: "#f80" becomes "#ff8800".
    if (text.size() == 4)
        text = QStringLiteral("#") + text.at(1) + text.at(1) + text.at(2) + text.at(2) + text.at(3) + text.at(3);
    const quint32 n = readHash(text);
    // Hexadecimal text has red in the high byte, so the bytes change places here: "#ff8800" is
    // read as 0xFF8800 and packed as 0xFF0088FF.
    return static_cast<qint32>(packRgb((n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF));
}

// The result is always opaque: "none" gives the same black as "#000000", so a caller that must
// tell them apart has to look at parseColor or colorKind.
QColor CSVGContext::parseColorToQColor(const QString &text) const
{
    return rgbToQColor(static_cast<quint32>(parseColor(text)));
}

QColor CSVGContext::rgbToQColor(quint32 packed)
{
    // The top byte of packed is not looked at; alpha is fixed at 255.
    return QColor(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF, 255);
}

QString CSVGContext::rgbToHex(quint32 packed)
{
    // Starts from the lowest byte because that is red: 0xFF0088FF gives "#FF8800", which
    // parseColor packs to the same value again.
    return QStringLiteral("#") + hexByte(packed & 0xFF) + hexByte((packed >> 8) & 0xFF)
        + hexByte((packed >> 16) & 0xFF);
}

// Takes the components from the QColor directly, so no packing order matters here; alpha is left
// out of the text.
QString CSVGContext::colorToHex(const QColor &colour)
{
    return QStringLiteral("#") + hexByte(colour.red()) + hexByte(colour.green()) + hexByte(colour.blue());
}
