#pragma once
// Family name to font file through fontconfig ("Courier New" becomes whatever the
// system offers in its place).
#include <optional>
#include <string>

#include "FontTypes.h"

namespace drawfilter::platform {

struct FontFile {
    std::string path;
    int index = 0;  // face index inside a collection
};

class FontResolver {
public:
    // The best match for the request's family, weight and slant; nothing when the
    // system has no fonts at all. Thread-safe; answers are cached.
    static std::optional<FontFile> resolve(const FontRequest& request);
};

}  // namespace drawfilter::platform
