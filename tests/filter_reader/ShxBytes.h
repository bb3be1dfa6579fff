/*
 * Writes three SHX layouts into byte vectors, so that a test can hand a loader a font without a
 * file on disk. The font builders start with Header, add counts through Put16 and Put32, and then
 * place the shapes' bytes, which Cmd can prepare. Unifont puts the bytes right behind each
 * record's number and size, while ShapeFile and BigFont write a whole index first.
 */
#pragma once
// Builds small SHX files byte by byte for the tests.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace shxbytes {

struct Shape {
    uint16_t number;
    std::vector<uint8_t> bytes; // name (zero-terminated) and commands
};

// Low byte first. Bits above the sixteenth are dropped, so sizes and counts written this way must
// stay below 65536.
inline void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(x & 0xFF);
    v.push_back((x >> 8) & 0xFF);
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
inline std::vector<uint8_t> Header(const char* text)
{
    std::vector<uint8_t> v(text, text + std::char_traits<char>::length(text));
    v.push_back(0x0D);
    v.push_back(0x0A);
    v.push_back(0x1A);
    return v;
}
// A shape's bytes: empty name then the commands.
inline std::vector<uint8_t> Cmd(std::vector<uint8_t> commands)
{
    // The zero is the empty name, so the first command sits at offset 1 of the shape.
    std::vector<uint8_t> v{0};
    v.insert(v.end(), commands.begin(), commands.end());
    return v;
}

inline std::vector<uint8_t> Unifont(const std::vector<Shape>& shapes)
{
    std::vector<uint8_t> v = Header("AutoCAD-86 unifont 1.0");
    Put32(v, static_cast<uint32_t>(shapes.size()));
    std::string desc = "test";
    Put16(v, static_cast<uint32_t>(desc.size()));
    v.insert(v.end(), desc.begin(), desc.end());
    for (const Shape& s : shapes) {
        Put16(v, s.number);
        Put16(v, static_cast<uint32_t>(s.bytes.size()));
        v.insert(v.end(), s.bytes.begin(), s.bytes.end());
    }
    return v;
}

inline std::vector<uint8_t> ShapeFile(const std::vector<Shape>& shapes)
{
    std::vector<uint8_t> v = Header("AutoCAD-86 shapes 1.0");
    Put16(v, 0);
    Put16(v, 0);
    Put16(v, static_cast<uint32_t>(shapes.size()));
    for (const Shape& s : shapes) {
        Put16(v, s.number);
        Put16(v, static_cast<uint32_t>(s.bytes.size()));
    }
    for (const Shape& s : shapes) v.insert(v.end(), s.bytes.begin(), s.bytes.end());
    return v;
}

inline std::vector<uint8_t> BigFont(const std::vector<Shape>& shapes)
{
    std::vector<uint8_t> v = Header("AutoCAD-86 bigfont 1.0");
    size_t d = v.size();
    Put16(v, 0);                                      // D: unused
    Put16(v, static_cast<uint32_t>(shapes.size()));   // D+2: count
    Put16(v, 0);                                      // D+4..D+9: escape ranges (none)
    Put32(v, 0);
    // Offsets count from the start of the file: for two shapes, 25 bytes of header, 10 of counts
    // and 16 of index put the first shape at 51.
    size_t data = d + 10 + 8 * shapes.size();
    for (const Shape& s : shapes) {
        Put16(v, s.number);
        Put16(v, static_cast<uint32_t>(s.bytes.size()));
        Put32(v, static_cast<uint32_t>(data));
        data += s.bytes.size();
    }
    for (const Shape& s : shapes) v.insert(v.end(), s.bytes.begin(), s.bytes.end());
    return v;
}

} // namespace shxbytes
