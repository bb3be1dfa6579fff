/*
 * Holds four edges in doubles, all zero by default; edges given in swapped order make Width or
 * Height negative.
 */
#pragma once

// Rectangle whose y grows upwards (top >= bottom).
struct GRect {
    double left;
    double top;
    double right;
    double bottom;

    GRect() : left(0), top(0), right(0), bottom(0) {}
    GRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}
    double Width() const { return right - left; }
    double Height() const { return top - bottom; }
};
