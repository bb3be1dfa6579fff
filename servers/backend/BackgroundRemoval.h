#pragma once

#include <string>

// The stand-in removal service's work: the background's colour taken from
// the border; pixels near it that touch the border, or fill an enclosed
// region (the inside of an "O"), turn transparent, with soft edges.
// Answers the PNG's bytes, or empty when the picture does not decode or is
// larger than pixelLimit.
std::string removeBackground(const std::string &encoded, long long pixelLimit);
