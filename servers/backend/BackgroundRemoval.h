#pragma once

#include <memory>
#include <string>
#include <vector>

// The stand-in removal service's work: the background's colour taken from
// the border; pixels near it that touch the border, or fill an enclosed
// region (the inside of an "O"), turn transparent, with soft edges.
// Answers the PNG's bytes (held once, for the reply to send from), or null
// when the picture does not decode or is larger than pixelLimit.
std::shared_ptr<const std::vector<unsigned char>> removeBackground(const std::string &encoded, long long pixelLimit);
