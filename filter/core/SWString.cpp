/*
 * Does for UTF-16 text what SString does for bytes, with lengths and capacities counted in
 * char16_t units and scaled to bytes for the memory calls. Both Append overloads end in
 * AppendUnits, which finds room, copies and terminates; Format feeds single units through
 * AppendChar. Left, MidFrom and FileNamePart put their result in a second string and return its
 * length, while Trim edits in place.
 */
#include "SWString.h"

#include <cstdlib>
#include <cstring>

#include "TextFormatImpl.h"

namespace {
char16_t* AllocUnits(uint32_t n)
{
    return static_cast<char16_t*>(std::calloc(n, sizeof(char16_t)));
}
} // namespace

SWString::SWString() : m_buffer(AllocUnits(256)), m_capacity(256), m_length(0) {}

SWString::SWString(const char16_t* text)
{
    uint32_t n = WideLength(text);
    m_capacity = n + 32;
    m_buffer = AllocUnits(m_capacity);
    if (n) std::memcpy(m_buffer, text, n * sizeof(char16_t));
    m_length = n;
}

SWString::SWString(const SWString& other)
{
    m_capacity = other.m_length + 32;
    m_buffer = AllocUnits(m_capacity);
    std::memcpy(m_buffer, other.m_buffer, other.m_length * sizeof(char16_t));
    m_length = other.m_length;
}

SWString& SWString::operator=(const SWString& other)
{
    if (this != &other) { Clear(); Append(other); }
    return *this;
}

SWString::~SWString() { std::free(m_buffer); }

void SWString::Clear()
{
    m_length = 0;
    m_buffer[0] = 0;
}

void SWString::Reserve(uint32_t n)
{
    if (n < 32) n = 32;
    char16_t* nb = AllocUnits(n);
    uint32_t keep = m_length < n - 1 ? m_length : n - 1;
    std::memcpy(nb, m_buffer, keep * sizeof(char16_t));
    std::free(m_buffer);
    m_buffer = nb;
    m_capacity = n;
    UpdateLength();
}

void SWString::UpdateLength()
{
    uint32_t n = 0;
    while (n < m_capacity && m_buffer[n]) ++n;
    if (n == m_capacity) { n = m_capacity - 1; m_buffer[n] = 0; }
    m_length = n;
}

void SWString::AppendUnits(const char16_t* units, uint32_t count, bool strict)
{
    if (!units || !count) return;
    // Reserve below would free these units before the copy, so they are read from a duplicate at
    // the same offset.
    if (units >= m_buffer && units < m_buffer + m_capacity) {
        SWString copy(*this);
        AppendUnits(copy.m_buffer + (units - m_buffer), count, strict);
        return;
    }
    // The sum is 64-bit so that it cannot wrap before the comparison. strict decides the tie:
    // capacity 32, length 10 and count 20 stay as they are when strict, and grow otherwise.
    uint64_t need = uint64_t(m_length) + count + 2;
    if (strict ? m_capacity < need : m_capacity <= need)
        Reserve(textimpl::RoundUp32Above(m_capacity) + m_length + count);
    std::memcpy(m_buffer + m_length, units, count * sizeof(char16_t));
    m_length += count;
    m_buffer[m_length] = 0;
}

void SWString::Assign(const char16_t* text)
{
    if (text == m_buffer) return;
    Clear();
    Append(text);
}

void SWString::Append(const char16_t* text) { AppendUnits(text, WideLength(text), false); }
void SWString::Append(const SWString& other) { AppendUnits(other.m_buffer, other.m_length, true); }

void SWString::AppendChar(char16_t c)
{
    if (m_capacity < m_length + 2) Reserve(textimpl::RoundUp32Above(m_capacity) + m_capacity);
    m_buffer[m_length++] = c;
    m_buffer[m_length] = 0;
}

namespace {
struct WideSink {
    SWString& s;
    void Put(char16_t c) { s.AppendChar(c); }
};
} // namespace

void SWString::Format(const char16_t* format, ...)
{
    Clear();
    WideSink sink{*this};
    va_list ap;
    va_start(ap, format);
    textimpl::FormatV(format, ap, sink);
    va_end(ap);
}

double SWString::ToDouble() const { return textimpl::ParseDouble(m_buffer); }

// index is the last unit to take, not a count: index 2 of abcdef gives abc. out must be another
// string, since it is cleared before this one is read.
uint32_t SWString::Left(uint32_t index, SWString& out) const
{
    out.Clear();
    uint32_t n = index >= m_length ? m_length : index + 1;
    out.AppendUnits(m_buffer, n, true);
    return out.Length();
}

uint32_t SWString::MidFrom(uint32_t index, SWString& out) const
{
    out.Clear();
    // An index at or past the end leaves out empty.
    if (index < m_length) out.AppendUnits(m_buffer + index, m_length - index, true);
    return out.Length();
}

int32_t SWString::Find(const char16_t* needle) const
{
    if (!needle) return -1;
    uint32_t nl = WideLength(needle);
    // Empty text finds nothing, not even an empty needle; in other text an empty needle is found
    // at 0.
    if (m_length == 0) return -1;
    if (nl == 0) return 0;
    for (uint32_t i = 0; i + nl <= m_length; ++i)
        if (std::memcmp(m_buffer + i, needle, nl * sizeof(char16_t)) == 0) return int32_t(i);
    return -1;
}

uint32_t SWString::FileNamePart(SWString& out) const
{
    // Ends up behind the last separator of either kind: a/b\c.txt gives start 4 and c.txt, and a
    // path ending in a separator gives an empty name.
    uint32_t start = 0;
    for (uint32_t i = 0; i < m_length; ++i)
        if (m_buffer[i] == u'/' || m_buffer[i] == u'\\') start = i + 1;
    return MidFrom(start, out);
}

void SWString::Trim()
{
    uint32_t b = 0, e = m_length;
    while (b < e && CharClass::IsBlank(m_buffer[b])) ++b;
    while (e > b && CharClass::IsBlank(m_buffer[e - 1])) --e;
    // Source and target may overlap, hence memmove. For two blanks, ab and one blank, b is 2 and e
    // is 4, so 2 units move.
    if (b) std::memmove(m_buffer, m_buffer + b, (e - b) * sizeof(char16_t));
    m_length = e - b;
    m_buffer[m_length] = 0;
}
