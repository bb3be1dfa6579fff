/*
 * Converts text between a named code page and UTF-16 through iconv, putting a replacement where
 * input cannot be converted. Each conversion opens its own iconv descriptor, so calls share no
 * shift state; a name iconv rejects gives an empty result. The default constructor copies the
 * process-wide name under a mutex, so a later setAnsiCodePage leaves existing objects alone. The
 * overloads that fill a caller's buffer build on the string overloads and add truncation and a
 * terminating zero.
 */
#include "CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace drawfilter::platform {

namespace {

std::mutex g_ansiMutex;
std::string g_ansiName = "CP936";

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as -1 cast to iconv_t, not as null; closing that value would be
    // invalid, hence the test in the destructor.
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Appends the UTF-16LE output bytes as code units.
void appendUnits(std::u16string& out, const char* bytes, std::size_t n)
{
    // The uint8_t casts prevent sign extension where char is signed: bytes AC 20 give 0x20AC.
    for (std::size_t i = 0; i + 1 < n; i += 2)
        out.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
}

}  // namespace

CodePage::CodePage() : m_name(ansiCodePage()) {}

CodePage::CodePage(std::string name) : m_name(std::move(name)) {}

void CodePage::setAnsiCodePage(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_ansiMutex);
    g_ansiName = name;
}

std::string CodePage::ansiCodePage()
{
    std::lock_guard<std::mutex> lock(g_ansiMutex);
    return g_ansiName;
}

bool CodePage::valid() const
{
    Converter c("UTF-16LE", m_name.c_str());
    return c.ok();
}

std::u16string CodePage::toUtf16(std::string_view bytes) const
{
    std::u16string out;
    Converter cv("UTF-16LE", m_name.c_str());
    if (!cv.ok())
        return out;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buf[256];
    while (inLeft > 0) {
        char* o = buf;
        std::size_t oLeft = sizeof buf;
        const std::size_t r = iconv(cv.get(), &in, &inLeft, &o, &oLeft);
        appendUnits(out, buf, sizeof buf - oLeft);
        if (r != std::size_t(-1))
            continue;
        // A full buf is no error: in and inLeft already stand past the converted input, so the
        // next round carries on from there.
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (truncated sequence at the end): replace one byte, go on.
        out.push_back(u'\uFFFD');
        ++in;
        --inLeft;
        // Returns the descriptor to its initial state, so the failed sequence does not affect the
        // bytes after it.
        iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
    }
    // A call without input writes out what a stateful encoding may still hold back.
    char* o = buf;
    std::size_t oLeft = sizeof buf;
    iconv(cv.get(), nullptr, nullptr, &o, &oLeft);
    appendUnits(out, buf, sizeof buf - oLeft);
    return out;
}

std::size_t CodePage::toUtf16(std::string_view bytes, char16_t* out, std::size_t capacity) const
{
    if (!out || capacity == 0)
        return 0;
    const std::u16string all = toUtf16(bytes);
    // One unit is reserved for the terminator: capacity 4 takes at most 3 units, or 2 if the third
    // would be half of a pair.
    std::size_t n = std::min(all.size(), capacity - 1);
    // Keep surrogate pairs whole.
    if (n > 0 && n < all.size() && all[n - 1] >= 0xD800 && all[n - 1] < 0xDC00)
        --n;
    std::memcpy(out, all.data(), n * sizeof(char16_t));
    out[n] = 0;
    return n;
}

std::string CodePage::fromUtf16(std::u16string_view text) const
{
    std::string out;
    Converter cv(m_name.c_str(), "UTF-16LE");
    if (!cv.ok())
        return out;
    // One character at a time, so that an unconvertible one can be replaced alone.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t units = 1;
        const char16_t c = text[i];
        bool lone = false;
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
                units = 2;
            else
                lone = true;
        } else if (c >= 0xDC00 && c < 0xE000) {
            lone = true;
        }
        if (lone) {
            out.push_back('?');
            ++i;
            continue;
        }
        // Low byte first, to match the "UTF-16LE" given to iconv_open whatever the byte order of
        // the machine.
        char inBytes[4];
        for (std::size_t k = 0; k < units; ++k) {
            inBytes[2 * k] = char(text[i + k] & 0xFF);
            inBytes[2 * k + 1] = char(text[i + k] >> 8);
        }
        char* in = inBytes;
        std::size_t inLeft = units * 2;
        char buf[16];
        char* o = buf;
        std::size_t oLeft = sizeof buf;
        const std::size_t r = iconv(cv.get(), &in, &inLeft, &o, &oLeft);
        if (r == std::size_t(-1) || inLeft != 0) {
            iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
            out.push_back('?');
        } else {
            out.append(buf, sizeof buf - oLeft);
        }
        i += units;
    }
    return out;
}

std::size_t CodePage::fromUtf16(std::u16string_view text, char* out, std::size_t capacity) const
{
    if (!out || capacity == 0)
        return 0;
    std::size_t written = 0;
    // Character by character so that a multibyte character is never cut in half.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t units = 1;
        // A lone surrogate stays at one unit, and the string overload turns it into '?'.
        if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            units = 2;
        const std::string piece = fromUtf16(text.substr(i, units));
        // Stops at the first piece that does not fit: with capacity 4 and two-byte characters one
        // is written, since 2 + 2 exceeds 3.
        if (written + piece.size() > capacity - 1)
            break;
        std::memcpy(out + written, piece.data(), piece.size());
        written += piece.size();
        i += units;
    }
    out[written] = 0;
    return written;
}

}  // namespace drawfilter::platform
