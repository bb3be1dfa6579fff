#pragma once
// Glyph outlines from FreeType, font files found through fontconfig.
#include <map>
#include <memory>
#include <string>

#include "GlyphOutlineService.h"

namespace drawfilter::platform {

class FontFace;

class FreeTypeGlyphService final : public GlyphOutlineService {
public:
    FreeTypeGlyphService();
    ~FreeTypeGlyphService() override;

    bool selectFont(const FontRequest& request) override;
    // Selects a given font file instead of a family (tests pin their fonts this way).
    bool selectFontFile(const std::string& path, int index, int32_t height);
    bool textMetrics(TextMetrics* out) const override;
    bool glyphOutline(char32_t ch, OutlineFormat format, GlyphOutline* out) override;
    // The file behind the current selection; empty when none.
    std::string selectedFile() const;

private:
    FontFace* faceFor(const std::string& path, int index);

    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> m_faces;
    FontFace* m_current = nullptr;
    int32_t m_height = 0;
};

}  // namespace drawfilter::platform
