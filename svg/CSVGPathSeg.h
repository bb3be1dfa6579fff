#pragma once

#include <cstdint>

// One segment of a path element's data. The fields of the derived classes are plain
// public data: editing operations change control points in place.
class CSVGPathSeg
{
public:
    enum Type : uint16_t {
        Moveto = 0,
        Lineto = 2,
        CurvetoCubic = 4,
        CurvetoQuadratic = 6,
        Arc = 8,
        CurvetoCubicSmooth = 14,
        CurvetoQuadraticSmooth = 16,
        ClosePath = 18,
    };

    explicit CSVGPathSeg(uint16_t type) : m_type(type) {}
    virtual ~CSVGPathSeg();

    // Writes the segment's path data text and a terminating zero into the buffer and
    // returns the number of characters written. When the text (with its zero) does not
    // fit into capacity characters, nothing is written and the needed length is returned
    // instead, so the caller can retry with a larger buffer.
    virtual int write(char16_t* buffer, int capacity) const;

    uint16_t segType() const { return m_type; }

private:
    uint16_t m_type;
};
