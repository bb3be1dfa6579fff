// Pieces of the elements that bring text from elsewhere or shape it: a fixed
// text or a line of a text file, a port text, an extract, random characters,
// a slice and a placeholder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ContentEnvironment.h"
#include "ContentFormat.h"
#include "ContentPass.h"
#include "filter/core/FilterText.h"
#include "filter/core/SWString.h"
#include "filter/platform/CodePage.h"

namespace {
std::string Utf8Path(const char16_t* path, size_t units)
{
    char16_t field[513];
    CopyField(field, 513, path, units);
    const SWString wide(field);
    const uint32_t need = Utf16ToUtf8(wide, nullptr, 0);
    std::string out(need, '\0');
    Utf16ToUtf8(wide, &out[0], need - 1);
    out.resize(need - 1);
    return out;
}

// A regular file read whole, opened for reading only; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data)
{
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    try {
        uint8_t buf[65536];
        while (ok) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) ok = false;
            if (n <= 0) break;
            data.insert(data.end(), buf, buf + n);
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    ::close(fd);
    return ok;
}

// The trimmed bytes of a text file and their lines (CR or CR LF ends a line).
struct TextData {
    const uint8_t* p;
    size_t n;

    // Bytes of the character at i: two for a lead byte with a byte after it.
    size_t CharSize(size_t i) const { return (p[i] > 0x80 && i + 1 < n) ? 2 : 1; }
    size_t LineEndSize(size_t i) const { return (i + 1 < n && p[i + 1] == 0x0A) ? 2 : 1; }

    uint64_t LineCount() const
    {
        uint64_t lines = 1;
        for (size_t i = 0; i < n;) {
            if (p[i] == 0x0D) {
                ++lines;
                i += LineEndSize(i);
            } else {
                i += CharSize(i);
            }
        }
        return lines;
    }
};
} // namespace

// ---------------------------------------------------------------- category 3

namespace {
// Appends the character at i of the data; a two-byte character goes through the
// ANSI code page, a lead byte with nothing after it becomes U+FFFD.
template <typename AppendFn>
size_t AppendChar(const TextData& d, size_t i, const drawfilter::platform::CodePage& codePage, AppendFn append)
{
    if (d.p[i] <= 0x80) {
        const char16_t c = d.p[i];
        append(&c, 1);
        return 1;
    }
    if (i + 1 >= d.n) {
        const char16_t c = 0xFFFD;
        append(&c, 1);
        return 1;
    }
    const std::u16string u = codePage.toUtf16(std::string_view(reinterpret_cast<const char*>(d.p + i), 2));
    append(u.data(), u.size());
    return 2;
}
} // namespace

bool ContentPass::TextOrFile(TextSourceElement& e)
{
    if (e.source) {
        const size_t len = FieldLength(e.text, 1024);
        if (e.sliceOn && int64_t(e.sliceLast) <= int64_t(len))
            AppendSlice(e.text, len, e.sliceFirst, e.sliceLast);
        else
            Append(e.text, len);
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(Utf8Path(e.path, 512), bytes)) return false;
    size_t b = 0, end = bytes.size();
    while (b < end && bytes[b] <= 0x20) ++b;
    while (end > b && bytes[end - 1] <= 0x20) --end;
    if (b == end) return false;
    const TextData data{bytes.data() + b, end - b};
    const uint64_t s = m_advance ? m_steps : 0;
    e.line += s * e.lineStep;   // modular on overflow
    if (e.line == 0) e.line = 1;
    const size_t startLen = m_len;
    const drawfilter::platform::CodePage codePage;   // the configured ANSI code page
    auto append = [this](const char16_t* u, size_t n) { Append(u, n); };
    bool found = false;
    uint64_t used = 0;
    const uint64_t total = data.LineCount();
    if (e.wholeFile) {
        for (size_t i = 0; i < data.n && m_len < kMaxText;) i += AppendChar(data, i, codePage, append);
    } else {
        // Walks the lines; a blank target line hands its place to the next one.
        auto walk = [&]() {
            uint64_t current = 1;
            for (size_t i = 0; i < data.n;) {
                if (data.p[i] == 0x0D) {
                    i += data.LineEndSize(i);
                    if (current == e.line) {
                        if (HasCharAboveSpace()) {
                            found = true;
                            used = current;
                            return;
                        }
                        ++e.line;
                    }
                    ++current;
                    continue;
                }
                i += current == e.line ? AppendChar(data, i, codePage, append) : data.CharSize(i);
            }
            if (current == e.line) {
                found = true;
                used = current;
            }
        };
        walk();
        if (!found) {
            if (e.wrap)
                e.line = e.line > total ? e.line - total : e.line;
            else
                e.line = total;
            walk();
        }
    }
    if (e.sliceOn) {
        // Only the slice of what this element appended stays.
        const size_t appended = m_len - startLen;
        const int64_t first = e.sliceFirst < 1 ? 1 : e.sliceFirst;
        const int64_t last = e.sliceLast;
        size_t keep = 0;
        if (last >= first && first <= int64_t(appended)) {
            keep = size_t((last < int64_t(appended) ? last : int64_t(appended)) - first + 1);
            std::memmove(m_text + startLen, m_text + startLen + (first - 1), keep * sizeof(char16_t));
        }
        m_len = startLen + keep;
        m_text[m_len] = 0;
    }
    return !e.wrap && e.stopAtEnd && m_advance && !e.wholeFile && found && used == total;
}

// ---------------------------------------------------------------- categories 4 to 8

void ContentPass::Port(const PortElement& e)
{
    if (FieldLength(e.received, 1024))
        AppendField(e.received, 1024);
    else
        AppendField(e.fallback, 1024);
}

void ContentPass::Extract(const ExtractElement& e)
{
    const size_t len = FieldLength(e.text, 1024);
    if (!len) return;
    const int64_t limit = e.lengthLimit;
    if (e.byPosition) {
        int64_t n = e.count;
        if (e.limitOn && limit < n) n = limit;
        const int64_t start = e.start;
        if (start < 0 || n <= 0 || start >= int64_t(len)) return;
        const int64_t stop = start + n < int64_t(len) ? start + n : int64_t(len);
        Append(e.text + start, size_t(stop - start));
        return;
    }
    const size_t dlen = FieldLength(e.delimiter, 256);
    if (e.byDelimiter && dlen) {
        size_t at = len;   // first full occurrence
        for (size_t i = 0; i + dlen <= len; ++i)
            if (std::equal(e.delimiter, e.delimiter + dlen, e.text + i)) {
                at = i;
                break;
            }
        // With the limit, positions 0 to the limit (both included) of the whole text.
        const int64_t bound = e.limitOn ? limit + 1 : int64_t(len);
        if (e.takeBefore) {
            const int64_t stop = int64_t(at) < bound ? int64_t(at) : bound;
            if (stop > 0) Append(e.text, size_t(stop));
        } else if (at < len) {
            const int64_t from = int64_t(at + dlen);
            const int64_t stop = int64_t(len) < bound ? int64_t(len) : bound;
            if (stop > from) Append(e.text + from, size_t(stop - from));
        }
        return;
    }
    if (e.limitOn && int64_t(len) > limit) {
        if (limit > 0) Append(e.text, size_t(limit));
        return;
    }
    Append(e.text, len);
}

void ContentPass::Random(RandomElement& e)
{
    if (!m_advance) {
        AppendField(e.text, 1024);
        return;
    }
    const int64_t lo = e.minLength, hi = e.maxLength;
    // A maximum below the minimum takes the minimum; the text holds 1023 characters.
    int64_t length = (hi <= lo) ? lo : lo + int64_t(m_env.NextRandom() % uint64_t(hi - lo + 1));
    if (length > 1023) length = 1023;
    char16_t made[1024];
    size_t n = 0;
    for (int64_t i = 0; i < length; ++i) {
        static const int order[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};   // capital, small, digit
        const int* pick = order[m_env.NextRandom() % 3];
        const uint32_t allowed[3] = {e.upper, e.lower, e.digits};
        int chosen = -1;
        for (int k = 0; k < 3 && chosen < 0; ++k)
            if (allowed[pick[k]]) chosen = pick[k];
        if (chosen < 0) break;
        if (chosen == 0) made[n++] = char16_t(u'A' + m_env.NextRandom() % 26);
        else if (chosen == 1) made[n++] = char16_t(u'a' + m_env.NextRandom() % 26);
        else made[n++] = char16_t(u'0' + m_env.NextRandom() % 10);
    }
    made[n] = 0;
    CopyField(e.text, 1024, made, 1024);
    Append(made, n);
}

void ContentPass::Slice(const SliceElement& e)
{
    const size_t len = FieldLength(e.text, 3584);
    if (e.sliceOn && int64_t(e.sliceLast) < int64_t(len))
        AppendSlice(e.text, len, e.sliceFirst, e.sliceLast);
    else
        Append(e.text, len);
}

void ContentPass::Placeholder(PlaceholderElement& e)
{
    e.position = int32_t(m_len);
    int64_t count = int64_t(e.last) - int64_t(e.first) + 1;
    if (count > 1023) count = 1023;
    static const std::u16string zeros(1023, u'0');
    if (count > 0) Append(zeros.data(), size_t(count));
}
