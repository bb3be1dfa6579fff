#pragma once

#include "svg/context/CSVGMatrix.h"

#include <QString>

class CSVGElement;

// An element's "transform" text with the matrix that text reads as: set together,
// so that the matrix is not read back from the text.
struct PlacedTransform {
    CSVGElement *element = nullptr;
    QString text;
    CSVGMatrix own;
};
