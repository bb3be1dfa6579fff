/*
 * Holds growing byte text in a calloc'd buffer that its object owns, copies and frees. Appends
 * first check for room, then copy behind the current text, move m_length and write the closing
 * zero; growth goes through Reserve, which swaps the buffer, so pointers taken earlier from CStr()
 * or Buffer() go stale. Assign and Format empty the string first and then append, keeping the
 * buffer for reuse. Conversions to numbers and UTF-16 read the text and leave it unchanged.
 */
#include "SString.h"

#include <cstdlib>
#include <cstring>

#include "TextFormatImpl.h"

namespace {
char* AllocZeroed(uint32_t n)
{
    return static_cast<char*>(std::calloc(n, 1));
}
} // namespace

SString::SString() : m_buffer(AllocZeroed(32)), m_capacity(32), m_length(0) {}

SString::SString(uint32_t capacity) : m_capacity(capacity < 32 ? 32 : capacity), m_length(0)
{
    // Allocated in the body because m_buffer is declared before m_capacity, so an initializer
    // would read m_capacity before it is set.
    m_buffer = AllocZeroed(m_capacity);
}

SString::SString(const char* text)
{
    uint32_t n = text ? uint32_t(std::strlen(text)) : 0;
    m_capacity = n + 32;
    m_buffer = AllocZeroed(m_capacity);
    if (n) std::memcpy(m_buffer, text, n);
    m_length = n;
}

SString::SString(const SString& other)
{
    m_capacity = other.m_length + 32;
    m_buffer = AllocZeroed(m_capacity);
    std::memcpy(m_buffer, other.m_buffer, other.m_length);
    m_length = other.m_length;
}

SString& SString::operator=(const SString& other)
{
    if (this != &other) Assign(other);
    return *this;
}

SString::~SString() { std::free(m_buffer); }

void SString::Clear()
{
    m_length = 0;
    m_buffer[0] = 0;
}

// Sets the capacity, and may shrink it: text beyond n - 1 bytes is cut. Reserve(10) gives 32 bytes
// and keeps at most 31. The length is then recounted, so it ends at the first zero byte.
void SString::Reserve(uint32_t n)
{
    if (n < 32) n = 32;
    char* nb = AllocZeroed(n);
    uint32_t keep = m_length < n - 1 ? m_length : n - 1;
    std::memcpy(nb, m_buffer, keep);
    std::free(m_buffer);
    m_buffer = nb;
    m_capacity = n;
    UpdateLength();
}

// Needed after writing through Buffer(). A full buffer with no zero loses its last byte to the
// terminator: capacity 32 gives length 31.
void SString::UpdateLength()
{
    uint32_t n = 0;
    while (n < m_capacity && m_buffer[n]) ++n;
    if (n == m_capacity) { n = m_capacity - 1; m_buffer[n] = 0; }
    m_length = n;
}

// With capacity 32, length 10 and extra 20, need is 32: strict keeps the buffer, the other mode
// grows it.
void SString::GrowFor(uint32_t extra, bool strict)
{
    uint64_t need = uint64_t(m_length) + extra + 2;
    bool grow = strict ? m_capacity < need : m_capacity <= need;
    if (grow) Reserve(textimpl::RoundUp32Above(m_capacity) + m_length + extra);
}

void SString::Assign(const SString& other)
{
    if (this == &other) return;
    Clear();
    Append(other);
}

void SString::AssignCStr(const char* text)
{
    if (text == m_buffer) return;
    Clear();
    AppendCStr(text);
}

void SString::Append(const SString& other)
{
    uint32_t n = other.m_length;
    if (&other == this) { SString copy(other); Append(copy); return; }
    GrowFor(n, true);
    std::memcpy(m_buffer + m_length, other.m_buffer, n);
    m_length += n;
    m_buffer[m_length] = 0;
}

void SString::AppendCStr(const char* text)
{
    if (!text) return;
    AppendBytes(text, uint32_t(std::strlen(text)));
}

void SString::AppendBytes(const char* bytes, uint32_t count)
{
    if (!bytes || !count) return;
    // Growing frees the old buffer, so bytes lying inside it are taken from a copy at the same
    // offset.
    if (bytes >= m_buffer && bytes < m_buffer + m_capacity) {
        SString copy(*this);
        AppendBytes(copy.m_buffer + (bytes - m_buffer), count);
        return;
    }
    GrowFor(count, false);
    std::memcpy(m_buffer + m_length, bytes, count);
    m_length += count;
    m_buffer[m_length] = 0;
}

void SString::AppendChar(char c)
{
    if (m_capacity < m_length + 2) Reserve(textimpl::RoundUp32Above(m_capacity) + m_capacity);
    m_buffer[m_length++] = c;
    m_buffer[m_length] = 0;
}

// Bytes compare as signed, so non-ASCII text sorts before ASCII: 0xC3 counts as -61, below 'A' at
// 65. Null compares as empty text.
int SString::Compare(const char* text) const
{
    if (!text) text = "";
    const signed char* a = reinterpret_cast<const signed char*>(m_buffer);
    const signed char* b = reinterpret_cast<const signed char*>(text);
    while (*a && *a == *b) { ++a; ++b; }
    return int(*a) - int(*b);
}

namespace {
struct ByteSink {
    SString& s;
    void Put(char c) { s.AppendChar(c); }
};
} // namespace

void SString::Format(const char* format, ...)
{
    // Arguments are read after this, so this string's own CStr() must not be one of them.
    Clear();
    ByteSink sink{*this};
    va_list ap;
    va_start(ap, format);
    textimpl::FormatV(format, ap, sink);
    va_end(ap);
}

int32_t SString::ToInt() const { return textimpl::ParseInt(m_buffer); }
double SString::ToDouble() const { return textimpl::ParseDouble(m_buffer); }

int SString::ToBool() const
{
    char c = m_buffer[0];
    if (c == 'T' || c == 't') return 1;
    if (c == 'F' || c == 'f') return 0;
    return ToInt() != 0 ? 1 : 0;
}

uint32_t SString::ToWide(char16_t* buffer, uint32_t capacity) const
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(m_buffer);
    uint32_t n = m_length;
    uint32_t i = 0;
    if (n >= 2 && ((s[0] == 0xFF && s[1] == 0xFE) || (s[0] == 0xFE && s[1] == 0xFF))) i = 2;
    const bool counting = buffer == nullptr || capacity == 0;
    uint32_t out = 0;
    auto cont = [&](uint32_t k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
    while (i < n) {
        char16_t units[2];
        uint32_t nu = 1;
        unsigned char b = s[i];
        if (b < 0x80) { units[0] = b; i += 1; }
        else if ((b & 0xE0) == 0xC0 && b >= 0xC2 && cont(1)) {
            units[0] = char16_t(((b & 0x1F) << 6) | (s[i + 1] & 0x3F)); i += 2;
        } else if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
            uint32_t cp = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
            units[0] = char16_t(cp); i += 3;
        } else if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
            uint32_t cp = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            i += 4;
            if (cp < 0x10000 || cp > 0x10FFFF) { units[0] = 0xFFFD; }
            else {
                cp -= 0x10000;
                // U+1F600 leaves 0xF600 here, giving 0xD83D and 0xDE00.
                units[0] = char16_t(0xD800 + (cp >> 10));
                units[1] = char16_t(0xDC00 + (cp & 0x3FF));
                nu = 2;
            }
        } else {
            // stray continuation byte, bad lead byte or a sequence cut short
            units[0] = 0xFFFD;
            // A broken lead byte takes its continuation bytes with it, so E2 82 41 gives one
            // U+FFFD and then 'A'; stray continuation bytes give one each.
            i += 1;
            while (i < n && (s[i] & 0xC0) == 0x80 && (b & 0xC0) == 0xC0) ++i;
        }
        if (!counting) {
            // One unit stays free for the terminator and a surrogate pair is never split: with
            // capacity 3, 'a' followed by U+1F600 stores just 'a' and returns 2.
            if (out + nu > capacity - 1) break;
            for (uint32_t k = 0; k < nu; ++k) buffer[out + k] = units[k];
        }
        out += nu;
    }
    if (!counting) buffer[out] = 0;
    return out + 1;
}
