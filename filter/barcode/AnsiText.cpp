/*
 * Turns UTF-16 text into code page bytes through iconv and into UTF-8 by hand. ToAnsiBytes and
 * QrKanjiOf share Convert, one with the platform's ANSI code page and the other with Shift JIS,
 * where IsQrKanjiPair then filters the result. TextOf cuts a fixed-size field down to the string
 * that these functions take.
 */
#include "AnsiText.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <unordered_map>

#include "filter/platform/CodePage.h"

namespace {
bool Convert(const char* to, const std::u16string& text, std::string& out)
{
    // Cleared first, so a failed conversion leaves out empty rather than holding old bytes.
    out.clear();
    iconv_t cd = iconv_open(to, "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    char* src = in.empty() ? nullptr : &in[0];
    size_t srcLeft = in.size();
    // Four bytes per UTF-16 unit plus 8, so 3 units get 20 bytes. If that were too small, iconv
    // would return -1 and the call would fail instead of cutting the text.
    std::string buf(text.size() * 4 + 8, '\0');
    char* dst = &buf[0];
    size_t dstLeft = buf.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || srcLeft != 0) return false;
    buf.resize(buf.size() - dstLeft);
    out = buf;
    return true;
}
}  // namespace

bool ToAnsiBytes(const std::u16string& text, std::string& out)
{
    return Convert(drawfilter::platform::CodePage::ansiCodePage().c_str(), text, out);
}

bool IsQrKanjiPair(unsigned a, unsigned b)
{
    if (a >= 0x81 && a <= 0x9F) return b >= 0x40 && b <= 0xFC;
    if (a >= 0xE0 && a <= 0xEB) return b >= 0x40 && b <= 0xBF;
    return false;
}

unsigned QrKanjiOf(char32_t c)
{
    if (c < 0x80) return 0;
    static std::mutex lock;
    // Failures are cached too, as 0, so an unsuitable character costs one conversion only.
    static std::unordered_map<char32_t, unsigned> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(c);
    if (it != cache.end()) return it->second;
    std::u16string one;
    if (c > 0xFFFF) {
        // U+20000 becomes the pair D840 DC00.
        one.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        one.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
        one.push_back(static_cast<char16_t>(c));
    }
    std::string sjis;
    unsigned pair = 0;
    // Half-width katakana convert to one byte and so drop out here.
    if (Convert("SHIFT_JIS", one, sjis) && sjis.size() == 2) {
        const unsigned a = static_cast<unsigned char>(sjis[0]), b = static_cast<unsigned char>(sjis[1]);
        if (IsQrKanjiPair(a, b)) pair = (a << 8) | b;
    }
    cache.emplace(c, pair);
    return pair;
}

// The field needs no terminator when it is full, since n is tested before field[n] is read.
std::u16string TextOf(const char16_t* field, size_t capacity)
{
    size_t n = 0;
    while (n < capacity && field[n]) ++n;
    return std::u16string(field, n);
}

std::string Utf8Of(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner becomes U+FFFD, so the output stays well-formed
            // UTF-8.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}
