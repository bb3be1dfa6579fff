/*
 * Finds a picture's width and height from its header bytes alone. read() picks the format by its
 * signature, lets the matching reader take the two numbers from fixed places or, for JPEG, by
 * walking the segments, and then refuses sizes that are not positive. The readers check the length
 * before they touch a byte, since byteAt does not.
 */
#include "servers/backend/EncodedImageSize.h"

#include <cstdlib>

namespace {

// The cast stops bytes from 0x80 up from turning negative where char is signed.
unsigned byteAt(const std::string &bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

// Most significant byte first: 00 00 04 00 gives 1024.
long long bigEndian(const std::string &bytes, size_t at, int count)
{
    long long value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | byteAt(bytes, at + size_t(i));
    return value;
}

long long littleEndian(const std::string &bytes, size_t at, int count)
{
    long long value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | byteAt(bytes, at + size_t(i));
    return value;
}

std::optional<EncodedImageSize> pngSize(const std::string &bytes)
{
    if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    return EncodedImageSize{bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4)};
}

// The frame header (any SOF marker) carries the size; markers before it are skipped by their lengths.
std::optional<EncodedImageSize> jpegSize(const std::string &bytes)
{
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (byteAt(bytes, at) != 0xff)
            return std::nullopt;
        const unsigned marker = byteAt(bytes, at + 1);
        // Fill bytes may repeat 0xff before the marker code, so step by one only.
        if (marker == 0xff) {
            ++at;
            continue;
        }
        // These markers stand alone, with no length field to skip by.
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
            at += 2;
            continue;
        }
        const size_t length = size_t(bigEndian(bytes, at + 2, 2));
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            // Height sits at offset 5 and width at 7, two bytes each, so nine bytes are needed.
            if (at + 9 > bytes.size())
                return std::nullopt;
            return EncodedImageSize{bigEndian(bytes, at + 7, 2), bigEndian(bytes, at + 5, 2)};
        }
        if (length < 2)
            return std::nullopt;
        // The length counts its own two bytes but not the marker: 16 at offset 2 leads to 20.
        at += 2 + length;
    }
    return std::nullopt;
}

// The old OS/2 header holds 16-bit sizes, the later ones 32-bit (a negative height is a top-down picture).
std::optional<EncodedImageSize> bmpSize(const std::string &bytes)
{
    if (bytes.size() < 26)
        return std::nullopt;
    if (littleEndian(bytes, 14, 4) == 12)
        return EncodedImageSize{littleEndian(bytes, 18, 2), littleEndian(bytes, 20, 2)};
    // 0xFFFFFF00 becomes -256 here and 256 below; llabs works on a wider type, so the lowest int
    // does not overflow.
    const auto width = static_cast<int>(static_cast<unsigned>(littleEndian(bytes, 18, 4)));
    const auto height = static_cast<int>(static_cast<unsigned>(littleEndian(bytes, 22, 4)));
    return EncodedImageSize{std::llabs(width), std::llabs(height)};
}

} // namespace

std::optional<EncodedImageSize> EncodedImageSize::read(const std::string &encoded)
{
    std::optional<EncodedImageSize> size;
    if (encoded.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        size = pngSize(encoded);
    else if (encoded.compare(0, 2, "\xff\xd8") == 0)
        size = jpegSize(encoded);
    else if (encoded.compare(0, 2, "BM") == 0)
        size = bmpSize(encoded);
    if (size && (size->width <= 0 || size->height <= 0))
        return std::nullopt;
    return size;
}
