/*
 * Keeps a collection of opened faces and a current selection made of a borrowed face pointer and a
 * height. Selecting resolves the request to a file, finds or opens its face and only then replaces
 * the selection; the queries size that face and pass the work on to it.
 */
#include "FreeTypeGlyphService.h"

#include "FontFace.h"
#include "FontResolver.h"

namespace drawfilter::platform {

GlyphOutlineService::~GlyphOutlineService() = default;

// Constructor and destructor are defined here because destroying the map's unique_ptrs needs the
// complete FontFace type.
FreeTypeGlyphService::FreeTypeGlyphService() = default;
FreeTypeGlyphService::~FreeTypeGlyphService() = default;

FontFace* FreeTypeGlyphService::faceFor(const std::string& path, int index)
{
    const auto key = std::make_pair(path, index);
    auto it = m_faces.find(key);
    if (it != m_faces.end())
        return it->second.get();
    std::unique_ptr<FontFace> face = FontFace::open(path, index);
    if (!face)
        return nullptr;
    // The pointer stays valid after the move, since the map owns the face and its entries are not
    // erased.
    FontFace* raw = face.get();
    m_faces.emplace(key, std::move(face));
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
    m_current = face;
    m_height = height;
    return true;
}

bool FreeTypeGlyphService::textMetrics(TextMetrics* out) const
{
    if (!m_current || !out)
        return false;
    // One face serves several heights of the same file, so the selected height is applied again
    // before each use.
    m_current->setHeight(m_height);
    *out = m_current->metrics();
    return true;
}

bool FreeTypeGlyphService::glyphOutline(char32_t ch, OutlineFormat format, GlyphOutline* out)
{
    if (!m_current || !out)
        return false;
    m_current->setHeight(m_height);
    return m_current->outline(ch, format, out);
}

std::string FreeTypeGlyphService::selectedFile() const
{
    return m_current ? m_current->path() : std::string();
}

}  // namespace drawfilter::platform
