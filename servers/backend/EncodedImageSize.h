#pragma once

#include <optional>
#include <string>

// Width and height of a PNG, JPEG or BMP picture read from its header, so a
// picture too large to decode is refused before a pixel of it is unpacked;
// nothing for other formats and broken headers.
struct EncodedImageSize
{
    long long width = 0;
    long long height = 0;

    static std::optional<EncodedImageSize> read(const std::string &encoded);
};
