#pragma once

// Installs the text outline generator into the text object, so that texts
// build their polylines from TrueType glyphs or SHX shapes. Idempotent.
class TextOutlineHook {
public:
    static void Install();
};
