#include "FreeTypeGlyphService.h"

#include "FontFace.h"
#include "FontResolver.h"

namespace drawfilter::platform {

GlyphOutlineService::~GlyphOutlineService() = default;

FreeTypeGlyphService::FreeTypeGlyphService() = default;
FreeTypeGlyphService::~FreeTypeGlyphService() = default;

FontFace* FreeTypeGlyphService::faceFor(const std::string& path, int index)
{
    const auto key = std::make_pair(path, index);
    auto it = faces_.find(key);
    if (it != faces_.end())
        return it->second.get();
    std::unique_ptr<FontFace> face = FontFace::open(path, index);
    if (!face)
        return nullptr;
    FontFace* raw = face.get();
    faces_.emplace(key, std::move(face));
    return raw;
}

bool FreeTypeGlyphService::selectFont(const FontRequest& request)
{
    const std::optional<FontFile> file = FontResolver::resolve(request);
    if (!file)
        return false;
    return selectFontFile(file->path, file->index, request.height);
}

bool FreeTypeGlyphService::selectFontFile(const std::string& path, int index, int32_t height)
{
    FontFace* face = faceFor(path, index);
    if (!face)
        return false;
    current_ = face;
    height_ = height;
    return true;
}

bool FreeTypeGlyphService::textMetrics(TextMetrics* out) const
{
    if (!current_ || !out)
        return false;
    current_->setHeight(height_);
    *out = current_->metrics();
    return true;
}

bool FreeTypeGlyphService::glyphOutline(char32_t ch, OutlineFormat format, GlyphOutline* out)
{
    if (!current_ || !out)
        return false;
    current_->setHeight(height_);
    return current_->outline(ch, format, out);
}

std::string FreeTypeGlyphService::selectedFile() const
{
    return current_ ? current_->path() : std::string();
}

}  // namespace drawfilter::platform
