#pragma once
#include "TextOutlineInput.h"

#include <string>

class GGroup;

// Turns a text's parameters into polylines: TrueType glyphs through the
// platform's glyph outlines or SHX shapes, laid out on lines or along an
// arc and fitted into the text's frame.
class TextOutline {
public:
    static constexpr double kReference = 25400.0; // side of the frame's unit square

    // Appends the text's polylines to out. ttFactor is the TrueType height
    // factor, kept between generations (0 for a new text). Returns false
    // when generation is abandoned (the shape font cannot be loaded); out is
    // then unchanged.
    static bool Generate(const TextOutlineInput& input, double* ttFactor, GGroup* out);

    // Takes every TrueType glyph from this font file instead of the face
    // the text names (tests pin their fonts this way); empty to undo.
    static void PinFontFile(const std::string& path);

    // Decomposition of a frame into rotation, mirroring, shear and scale.
    struct Frame {
        double angle = 0.0;
        bool mirrored = false;
        double shear = 0.0;
        double sx = 1.0, sy = 1.0;
    };
    static Frame Decompose(const GPoint adjust[4]);
};
