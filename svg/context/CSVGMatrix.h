#pragma once

#include "CSVGPoint.h"

#include <QString>
#include <QStringView>

// Affine transform in SVG "matrix(a b c d e f)" order. A plain value with no
// table of virtual functions: every element keeps two of them.
class CSVGMatrix
{
public:
    CSVGMatrix() = default;
    CSVGMatrix(double a, double b, double c, double d, double e, double f);
    CSVGMatrix(const CSVGMatrix &) = default;
    CSVGMatrix &operator=(const CSVGMatrix &) = default;

    void multiply(const CSVGMatrix &other);
    // A singular or non-finite matrix has no inverse; it becomes the identity.
    void invert();

    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double degrees);
    void translateLocal(double dx, double dy);
    void scaleLocal(double sx, double sy);
    void rotateLocal(double degrees);

    CSVGPoint map(const CSVGPoint &p) const;

    void setFromTransformList(const QString &text);
    void setFromTransformList(QStringView text);
    void applyTransformFunction(QStringView item);
    QString toString() const;
    // The matrix that reading toString() back gives.
    CSVGMatrix asWritten() const;

    bool isIdentity() const;

    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;
};
