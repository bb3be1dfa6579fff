/*
 * Reads a whole SHX font into memory and indexes where each shape's bytes lie, so that callers can
 * fetch a shape by position or by number. Both loaders hand the bytes to TakeBytes, which empties
 * the font, pads the buffer and finds the end of the header; a keyword found in the bytes then
 * chooses the one index builder that fills m_index. m_fileSize holds the length without the
 * padding and is the bound for the checks. The lookups return pointers into m_index, which the
 * next load or Clear makes invalid.
 */
#include "ShxFont.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Spare zero bytes behind the file, so that a shape running to the end of
// the file still reads zeros rather than foreign memory.
constexpr size_t kSpare = 256;

// Low byte first: 0x34 0x12 gives 0x1234. Nothing is checked here, so the caller must have
// compared the position with m_fileSize.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Only the file's side is folded to capitals, so word itself must be given in capitals.
bool MatchNoCase(const uint8_t* p, size_t avail, const char* word)
{
    size_t n = std::strlen(word);
    if (avail < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(p[i]) != word[i]) return false;
    return true;
}

} // namespace

void ShxFont::Clear()
{
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_index.clear();
    m_fileSize = 0;
    m_kind = KindNone;
}

bool ShxFont::ReadFile(const std::string& path, std::vector<uint8_t>* out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out->resize(static_cast<size_t>(size));
        // An empty file counts as read; loading then fails because no header end is found.
        ok = size == 0 || std::fread(out->data(), 1, out->size(), f) == out->size();
    }
    std::fclose(f);
    return ok;
}

int ShxFont::LoadShapeFont(const std::string& path)
{
    // Cleared before the read, so that a failed read leaves an empty font and not the previous
    // one.
    Clear();
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes)) return 0;
    return LoadShapeFontBytes(std::move(bytes));
}

int ShxFont::LoadBigFont(const std::string& path)
{
    Clear();
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes)) return 0;
    return LoadBigFontBytes(std::move(bytes));
}

long ShxFont::FindDataStart()
{
    for (size_t p = 2; p < m_fileSize; ++p) {
        if (m_buffer[p - 2] == 0x0D && m_buffer[p - 1] == 0x0A && m_buffer[p] == 0x1A) {
            m_buffer[p] = 0;
            // Equals m_fileSize when the marker is the last byte, so the index builders check the
            // position before they read.
            return static_cast<long>(p + 1);
        }
    }
    return -1;
}

long ShxFont::TakeBytes(std::vector<uint8_t> bytes)
{
    Clear();
    // Taken before the buffer grows, since the spare bytes must not count as file content.
    m_fileSize = bytes.size();
    m_buffer = std::move(bytes);
    m_buffer.resize(m_fileSize + kSpare, 0);
    long d = FindDataStart();
    if (d < 0)
        Clear();
    return d;
}

int ShxFont::LoadShapeFontBytes(std::vector<uint8_t> bytes)
{
    long d = TakeBytes(std::move(bytes));
    if (d < 0)
        return 0;
    for (size_t p = 0; p < m_fileSize; ++p) {
        if (MatchNoCase(&m_buffer[p], m_fileSize - p, "UNIFONT")) {
            IndexUnicode(static_cast<size_t>(d));
            m_kind = KindUnicode;
            return 1;
        }
    }
    // The bytes stay in the buffer, but the index is empty, so no lookup finds a shape.
    m_kind = KindNone;
    return 0;
}

int ShxFont::LoadBigFontBytes(std::vector<uint8_t> bytes)
{
    long d = TakeBytes(std::move(bytes));
    if (d < 0)
        return 0;
    // The keyword nearest the start of the file decides the layout; the search stops there, so
    // only one index is built.
    for (size_t p = 0; p < m_fileSize; ++p) {
        const uint8_t* s = &m_buffer[p];
        size_t avail = m_fileSize - p;
        if (MatchNoCase(s, avail, "SHAPE")) {
            IndexShape(static_cast<size_t>(d));
            m_kind = KindShape;
            break;
        }
        if (MatchNoCase(s, avail, "BIGFONT")) {
            IndexBig(static_cast<size_t>(d));
            m_kind = KindBigFont;
            break;
        }
        if (MatchNoCase(s, avail, "UNIFONT")) {
            IndexUnicode(static_cast<size_t>(d));
            m_kind = KindUnicode;
            break;
        }
    }
    // Also reached when no keyword was found: the kind is then KindNone and the index empty.
    return 1;
}

// Unicode layout: u32 count, u16 description length, description, then
// records of u16 number, u16 byte count and the bytes. A record that would
// run past the end of the file ends the index.
void ShxFont::IndexUnicode(size_t d)
{
    if (d + 6 > m_fileSize) return;
    uint32_t n = U32(&m_buffer[d]);
    // With d = 30 and a description of 10 bytes the first record starts at 46. A length that leads
    // past the end is caught by the first check in the loop.
    size_t p = d + 6 + U16(&m_buffer[d + 4]);
    for (uint32_t i = 0; i < n; ++i) {
        if (p + 4 > m_fileSize) break;
        ShapeIndexEntry e;
        e.number = U16(&m_buffer[p]);
        e.count = U16(&m_buffer[p + 2]);
        e.offset = static_cast<uint32_t>(p + 4);
        if (e.offset + static_cast<size_t>(e.count) > m_fileSize) break;
        m_index.push_back(e);
        p = e.offset + e.count;
    }
}

// Shape layout: u16 count at D+4, four-byte index entries from D+6, the
// shapes' bytes after the index in index order.
void ShxFont::IndexShape(size_t d)
{
    if (d + 6 > m_fileSize) return;
    uint32_t n = U16(&m_buffer[d + 4]);
    size_t entries = d + 6;
    // With d = 30 and three entries the index starts at 36 and the shapes' bytes at 48.
    size_t data = entries + 4 * static_cast<size_t>(n);
    for (uint32_t i = 0; i < n; ++i) {
        size_t q = entries + 4 * static_cast<size_t>(i);
        if (q + 4 > m_fileSize) break;
        ShapeIndexEntry e;
        e.number = U16(&m_buffer[q]);
        e.count = U16(&m_buffer[q + 2]);
        e.offset = static_cast<uint32_t>(data);
        // Each offset is the sum of the counts before it, so nothing after a bad count could be
        // placed.
        if (data + e.count > m_fileSize) break;
        m_index.push_back(e);
        data += e.count;
    }
}

// Big-font layout: u16 count at D+2, eight-byte index entries from D+10
// with the shapes' absolute offsets. Entries pointing outside the file are dropped.
void ShxFont::IndexBig(size_t d)
{
    if (d + 4 > m_fileSize) return;
    uint32_t n = U16(&m_buffer[d + 2]);
    for (uint32_t i = 0; i < n; ++i) {
        size_t q = d + 10 + 8 * static_cast<size_t>(i);
        if (q + 8 > m_fileSize) break;
        ShapeIndexEntry e;
        e.number = U16(&m_buffer[q]);
        e.count = U16(&m_buffer[q + 2]);
        e.offset = U32(&m_buffer[q + 4]);
        // Offsets do not build on one another here, so one bad entry leaves the others usable.
        if (static_cast<size_t>(e.offset) + e.count > m_fileSize) continue;
        m_index.push_back(e);
    }
}

const ShapeIndexEntry* ShxFont::AtPosition(uint32_t position) const
{
    return position < m_index.size() ? &m_index[position] : nullptr;
}

const ShapeIndexEntry* ShxFont::FindNumber(uint32_t number) const
{
    for (const ShapeIndexEntry& e : m_index)
        if (e.number == number) return &e;
    return nullptr;
}

// The amount subtracted grows as codes without a shape are passed: 'A' (65) gives 34, while 255
// gives 175 in an ordinary font. On a return of 0 *position keeps its old value, so a caller can
// preset a fallback.
int ShxFont::MapLatin1ToShape(uint32_t* position, uint32_t c, const std::u16string& fontPath)
{
    static const char16_t* const kClassic[] = {u"romanc.shx", u"romand.shx", u"romant.shx", u"scriptc.shx",
                                               u"scripts.shx", u"italicc.shx", u"italict.shx"};
    if (c <= 127) {
        *position = c - 31; // wraps below 0 for control characters: no such shape
        return 1;
    }
    if (c <= 163) { *position = c - 63; return 1; }
    if (c == 165 || c == 166) { *position = 101; return 1; }
    if (c == 170 || c == 171) { *position = c - 67; return 1; }
    if (c == 176 || c == 177) { *position = c - 70; return 1; }
    if (c == 181) { *position = 107; return 1; }
    if (c >= 186 && c <= 189) { *position = c - 78; return 1; }
    if (c < 191 || c == 215 || c > 255) return 0;

    bool classic = false;
    for (const char16_t* name : kClassic)
        if (fontPath.find(name) != std::u16string::npos) classic = true;
    if (!classic) {
        if (c <= 214) { *position = c - 79; return 1; }
        *position = c - 80;
        return 1;
    }
    // 208, 222, 240 and 254 have no shape in the classic fonts, so the amount subtracted rises by
    // one after each and the positions stay gapless: 207 gives 128 and 209 gives 129.
    if (c <= 207) { *position = c - 79; return 1; }
    if (c == 208 || c == 222 || c == 240 || c == 254) return 0;
    if (c <= 214) { *position = c - 80; return 1; }
    if (c <= 221) { *position = c - 81; return 1; }
    if (c <= 239) { *position = c - 82; return 1; }
    if (c <= 253) { *position = c - 83; return 1; }
    *position = c - 84;
    return 1;
}
