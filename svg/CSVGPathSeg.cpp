/*
 * Turns path segments back into path data text. Each write hands its command letter and operands
 * to writeCommand, which formats the numbers and lets writeText copy the result into the caller's
 * buffer. The arc builds its text by itself because its flags are bare digits, and the close has
 * no operands at all. Nothing is shared between calls, so segments can be written in any order.
 */
#include "CSVGPathSeg.h"
#include "CSVGPathSegArc.h"
#include "CSVGPathSegClosePath.h"
#include "CSVGPathSegCurvetoCubic.h"
#include "CSVGPathSegCurvetoCubicSmooth.h"
#include "CSVGPathSegCurvetoQuadratic.h"
#include "CSVGPathSegCurvetoQuadraticSmooth.h"
#include "CSVGPathSegLineto.h"
#include "CSVGPathSegMoveto.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>

namespace {

// Two decimals, "." as the point, whatever the process locale says.
void appendFixed2(std::string& out, double v)
{
    // Infinity and NaN have no form in path data, so they are written as 0.00.
    if (!std::isfinite(v))
        v = 0.0;
    // Room for the longest case: the largest double has 309 digits before the point, which with
    // sign, point and two decimals makes 313 characters.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    out.append(buf, res.ptr);
}

int writeText(const std::string& text, char16_t* buffer, int capacity)
{
    const int n = static_cast<int>(text.size());
    // The result tells both cases apart: a value above capacity means too small. "Z" with capacity
    // 1 returns 2, with capacity 2 it is written and returns 1.
    if (!buffer || n + 1 > capacity)
        return n + 1 > capacity ? n + 1 : n;
    for (int i = 0; i < n; ++i)
        buffer[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    buffer[n] = 0;
    return n;
}

// No space follows the letter, only between numbers: 'M' with 10 and 20.5 gives "M10.00 20.50", 12
// characters, so the buffer needs 13.
int writeCommand(char cmd, std::initializer_list<double> values, char16_t* buffer, int capacity)
{
    std::string text(1, cmd);
    bool first = true;
    for (double v : values) {
        if (!first)
            text += ' ';
        first = false;
        appendFixed2(text, v);
    }
    return writeText(text, buffer, capacity);
}

} // namespace

CSVGPathSeg::~CSVGPathSeg() = default;

int CSVGPathSeg::write(char16_t* buffer, int capacity) const
{
    // The base has no text; the zero leaves the caller a valid empty string.
    if (buffer && capacity > 0)
        buffer[0] = 0;
    return 0;
}

CSVGPathSegMoveto::CSVGPathSegMoveto() : CSVGPathSeg(Moveto) {}
int CSVGPathSegMoveto::write(char16_t* buffer, int capacity) const
{
    return writeCommand('M', {x, y}, buffer, capacity);
}

CSVGPathSegLineto::CSVGPathSegLineto() : CSVGPathSeg(Lineto) {}
int CSVGPathSegLineto::write(char16_t* buffer, int capacity) const
{
    return writeCommand('L', {x, y}, buffer, capacity);
}

CSVGPathSegCurvetoCubic::CSVGPathSegCurvetoCubic() : CSVGPathSeg(CurvetoCubic) {}
int CSVGPathSegCurvetoCubic::write(char16_t* buffer, int capacity) const
{
    return writeCommand('C', {x1, y1, x2, y2, x, y}, buffer, capacity);
}

CSVGPathSegCurvetoQuadratic::CSVGPathSegCurvetoQuadratic() : CSVGPathSeg(CurvetoQuadratic) {}
int CSVGPathSegCurvetoQuadratic::write(char16_t* buffer, int capacity) const
{
    return writeCommand('Q', {x1, y1, x, y}, buffer, capacity);
}

CSVGPathSegArc::CSVGPathSegArc() : CSVGPathSeg(Arc) {}
int CSVGPathSegArc::write(char16_t* buffer, int capacity) const
{
    // The flags must stay single digits, so appendFixed2 is not used for them. A result looks like
    // "A5.00 5.00 0.00 1 0 10.00 20.00".
    std::string text = "A";
    appendFixed2(text, r1);
    text += ' ';
    appendFixed2(text, r2);
    text += ' ';
    appendFixed2(text, angle);
    text += largeArcFlag ? " 1" : " 0";
    text += sweepFlag ? " 1 " : " 0 ";
    appendFixed2(text, x);
    text += ' ';
    appendFixed2(text, y);
    return writeText(text, buffer, capacity);
}

CSVGPathSegCurvetoCubicSmooth::CSVGPathSegCurvetoCubicSmooth() : CSVGPathSeg(CurvetoCubicSmooth) {}
int CSVGPathSegCurvetoCubicSmooth::write(char16_t* buffer, int capacity) const
{
    return writeCommand('S', {x2, y2, x, y}, buffer, capacity);
}

// The smooth quadratic keeps its own letter so that saving and reading it back keeps it.
CSVGPathSegCurvetoQuadraticSmooth::CSVGPathSegCurvetoQuadraticSmooth() : CSVGPathSeg(CurvetoQuadraticSmooth) {}
int CSVGPathSegCurvetoQuadraticSmooth::write(char16_t* buffer, int capacity) const
{
    return writeCommand('T', {x, y}, buffer, capacity);
}

// These values replace the zeros from the header; write ignores both.
CSVGPathSegClosePath::CSVGPathSegClosePath() : CSVGPathSeg(ClosePath), x(-100000.0), y(-100000.0) {}
int CSVGPathSegClosePath::write(char16_t* buffer, int capacity) const
{
    return writeText("Z", buffer, capacity);
}
