/*
 * Answers a font request with a file path and face index from fontconfig and remembers the answer,
 * a failed lookup included. The request is reduced to a key of face name, normalised weight and
 * slant; its height takes no part, so requests that differ only in size share an entry. One mutex
 * is held from the cache lookup through the fontconfig query to the insertion, so a key is looked
 * up once even when threads ask together.
 */
#include "FontResolver.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace drawfilter::platform {

namespace {

// Fontconfig takes family names as UTF-8. Surrogate pairs are joined first: D83D DE00 gives
// 0x10000 + 0xF400 + 0x200 = U+1F600, written as four bytes.
std::string toUtf8(const std::u16string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A surrogate without its partner has no UTF-8 form, so the replacement character
            // stands in for it.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::mutex g_mutex;
std::map<std::tuple<std::u16string, int, bool>, std::optional<FontFile>> g_cache;

}  // namespace

std::optional<FontFile> FontResolver::resolve(const FontRequest& request)
{
    // Normalised before the key is built, so that weights 0 and 400 meet in one cache entry.
    const int weight = request.weight <= 0 ? 400 : std::min(std::max(request.weight, 1), 1000);
    const auto key = std::make_tuple(request.faceName, weight, request.italic);
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_cache.find(key);
    if (it != g_cache.end())
        return it->second;

    std::optional<FontFile> result;
    if (FcInit()) {
        FcPattern* pattern = FcPatternCreate();
        const std::string family = toUtf8(request.faceName);
        if (!family.empty())
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // Both substitutions have to run before the match: they add the configured aliases and
        // fill in the properties the request left open.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult res = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &res);
        if (match) {
            FcChar8* file = nullptr;
            int index = 0;
            // The string belongs to the match pattern, so it is copied into the result before that
            // pattern is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                result = FontFile{reinterpret_cast<const char*>(file), index};
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    g_cache.emplace(key, result);
    return result;
}

}  // namespace drawfilter::platform
