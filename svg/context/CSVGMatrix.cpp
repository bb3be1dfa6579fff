/*
 * Composes, inverts, parses and prints affine transforms that map x to a*x + c*y + e and y to b*x
 * + d*y + f. Composition goes through product(), whose right operand acts on a point first. The
 * plain translate, scale and rotate put the new step on the left, so it acts after the existing
 * transform; the Local variants put it on the right, so it acts before. A transform list is cut at
 * each ")" and the pieces are multiplied on the right in reading order.
 */
#include "CSVGMatrix.h"
#include "CSVGContext.h"
#include "Angles.h"

#include <cmath>

namespace {
double radians(double degrees)
{
    return degrees * kModelPi / 180.0;
}

// Order matters: a translation by 10 times a scaling by 2 sends x = 1 to 12, while the swapped
// product sends it to 22.
CSVGMatrix product(const CSVGMatrix &p, const CSVGMatrix &q)
{
    return CSVGMatrix(p.a * q.a + p.c * q.b, p.b * q.a + p.d * q.b, p.a * q.c + p.c * q.d,
                      p.b * q.c + p.d * q.d, p.a * q.e + p.c * q.f + p.e, p.b * q.e + p.d * q.f + p.f);
}

// A positive angle turns the x axis towards the y axis, which looks clockwise where y points down.
CSVGMatrix rotation(double degrees)
{
    const double r = radians(degrees);
    return CSVGMatrix(std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0);
}
} // namespace

CSVGMatrix::CSVGMatrix(double pa, double pb, double pc, double pd, double pe, double pf)
    : a(pa), b(pb), c(pc), d(pd), e(pe), f(pf)
{
}

void CSVGMatrix::multiply(const CSVGMatrix &other)
{
    *this = product(*this, other);
}

void CSVGMatrix::invert()
{
    // For a scaling by 2 with e = 10 the determinant is 4, and the inverse gets a = 0.5 and e =
    // -20 / 4 = -5.
    const double det = a * d - b * c;
    if (det == 0.0 || !std::isfinite(det)) {
        *this = CSVGMatrix();
        return;
    }
    const CSVGMatrix inv(d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det);
    // A tiny but non-zero determinant can still make a quotient overflow, so the result is checked
    // before it replaces the matrix.
    for (double v : {inv.a, inv.b, inv.c, inv.d, inv.e, inv.f}) {
        if (!std::isfinite(v)) {
            *this = CSVGMatrix();
            return;
        }
    }
    *this = inv;
}

void CSVGMatrix::translate(double dx, double dy)
{
    *this = product(CSVGMatrix(1, 0, 0, 1, dx, dy), *this);
}

void CSVGMatrix::scale(double sx, double sy)
{
    *this = product(CSVGMatrix(sx, 0, 0, sy, 0, 0), *this);
}

void CSVGMatrix::rotate(double degrees)
{
    *this = product(rotation(degrees), *this);
}

// On a matrix that scales by 2, translateLocal(10, 0) moves the result by 20, whereas
// translate(10, 0) moves it by 10.
void CSVGMatrix::translateLocal(double dx, double dy)
{
    *this = product(*this, CSVGMatrix(1, 0, 0, 1, dx, dy));
}

void CSVGMatrix::scaleLocal(double sx, double sy)
{
    *this = product(*this, CSVGMatrix(sx, 0, 0, sy, 0, 0));
}

void CSVGMatrix::rotateLocal(double degrees)
{
    *this = product(*this, rotation(degrees));
}

CSVGPoint CSVGMatrix::map(const CSVGPoint &p) const
{
    return CSVGPoint(a * p.x + c * p.y + e, b * p.x + d * p.y + f);
}

CSVGMatrix CSVGMatrix::asWritten() const
{
    // As setFromTransformList builds it: the identity times the matrix read.
    CSVGMatrix m;
    m.multiply(CSVGMatrix(CSVGContext::numberAsWritten(a), CSVGContext::numberAsWritten(b),
                          CSVGContext::numberAsWritten(c), CSVGContext::numberAsWritten(d),
                          CSVGContext::numberAsWritten(e), CSVGContext::numberAsWritten(f)));
    return m;
}

// The comparison is exact, so a rounding residue left by a turn and its reverse can make this
// false.
bool CSVGMatrix::isIdentity() const
{
    return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0;
}

void CSVGMatrix::setFromTransformList(const QString &text)
{
    setFromTransformList(QStringView(text));
}

// The old transform is discarded first. Text after the last ")" is ignored, and a list without any
// ")" leaves the identity.
void CSVGMatrix::setFromTransformList(QStringView text)
{
    *this = CSVGMatrix();
    const CSVGContext &ctx = CSVGContext::instance();
    const int n = text.size();
    int pos = 0;
    while (pos < n && ctx.isWhitespace(text.at(pos).unicode()))
        ++pos;
    int itemStart = pos;
    while (pos < n) {
        if (text.at(pos) == QLatin1Char(')')) {
            applyTransformFunction(QStringView(text).mid(itemStart, pos - itemStart));
            ++pos;
            while (pos < n && ctx.isWhitespace(text.at(pos).unicode()))
                ++pos;
            itemStart = pos;
            continue;
        }
        ++pos;
    }
}

void CSVGMatrix::applyTransformFunction(QStringView item)
{
    // Tokens are split at "(", ",", ")" and space only; tab and line breaks stay inside tokens.
    // Only the name and the first six arguments count.
    QStringView tokens[7];
    int count = 0;
    int start = -1;
    const int n = static_cast<int>(item.size());
    // The extra round at i == n supplies a closing space, without which the last argument would be
    // lost, since the item ends before its ")". Empty tokens are dropped, so a comma between two
    // functions does no harm.
    for (int i = 0; i <= n && count < 7; ++i) {
        const QChar ch = i < n ? item.at(i) : QLatin1Char(' ');
        if (ch == QLatin1Char('(') || ch == QLatin1Char(',') || ch == QLatin1Char(')') || ch == QLatin1Char(' ')) {
            if (start >= 0)
                tokens[count++] = item.mid(start, i - start);
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    if (count == 0)
        return;

    const QStringView name = tokens[0];
    if (name.size() >= 128)
        return;
    // Missing arguments count as 0, so translate(5) moves along x only and rotate(30) turns about
    // the origin.
    double p[6] = {0, 0, 0, 0, 0, 0};
    const int argCount = std::min<int>(6, count - 1);
    for (int i = 0; i < argCount; ++i)
        p[i] = CSVGContext::textToNumber(tokens[i + 1]);

    CSVGMatrix fn;
    if (name == QLatin1String("matrix")) {
        fn = CSVGMatrix(p[0], p[1], p[2], p[3], p[4], p[5]);
    } else if (name == QLatin1String("translate")) {
        fn = CSVGMatrix(1, 0, 0, 1, p[0], p[1]);
    } else if (name == QLatin1String("scale")) {
        // scale(3) leaves p[1] at 0, which falls inside this band, so y takes the x factor.
        const double sy = (p[1] > -0.0001 && p[1] < 0.0001) ? p[0] : p[1];
        fn = CSVGMatrix(p[0], 0, 0, sy, 0, 0);
    } else if (name == QLatin1String("rotate")) {
        // rotate(a cx cy) turns about (cx, cy) as SVG defines it.
        fn = product(product(CSVGMatrix(1, 0, 0, 1, p[1], p[2]), rotation(p[0])),
                     CSVGMatrix(1, 0, 0, 1, -p[1], -p[2]));
    } else if (name == QLatin1String("skewX")) {
        fn = CSVGMatrix(1, 0, std::tan(radians(p[0])), 1, 0, 0);
    } else if (name == QLatin1String("skewY")) {
        fn = CSVGMatrix(1, std::tan(radians(p[0])), 0, 1, 0, 0);
    } else {
        // An unknown function name leaves the matrix unchanged, and the rest of the list still
        // applies.
        return;
    }
    multiply(fn);
}

QString CSVGMatrix::toString() const
{
    QString s = QStringLiteral("matrix(");
    const double v[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; ++i) {
        if (i)
            s += QLatin1Char(',');
        s += CSVGContext::numberToText(v[i]);
    }
    s += QLatin1Char(')');
    return s;
}
