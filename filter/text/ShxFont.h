#pragma once
#include "ShapeIndexEntry.h"

#include <cstdint>
#include <string>
#include <vector>

// A loaded SHX shape, big or Unicode font: its whole file and the index of
// its shapes. Every offset and count is checked against the file size while
// the index is built, so a shape entry always lies inside the buffer.
class ShxFont {
public:
    enum Kind : uint32_t { KindNone = 0, KindUnicode = 1, KindShape = 2, KindBigFont = 3 };

    // Shape-font loader: only Unicode fonts are accepted. Returns 1 for a
    // Unicode font, 0 otherwise (missing, unreadable, no header end, other kind).
    int LoadShapeFont(const std::string& path);
    // Big-font loader: accepts shape, big and Unicode layouts. Returns 1 when
    // the file was read and its header end found; the font may still have no shapes.
    int LoadBigFont(const std::string& path);

    // The same from bytes already in memory.
    int LoadShapeFontBytes(std::vector<uint8_t> bytes);
    int LoadBigFontBytes(std::vector<uint8_t> bytes);

    void Clear();

    Kind kind() const { return m_kind; }
    uint32_t ShapeCount() const { return static_cast<uint32_t>(m_index.size()); }
    const std::vector<ShapeIndexEntry>& Index() const { return m_index; }
    const uint8_t* Data() const { return m_buffer.data(); }
    size_t DataSize() const { return m_fileSize; }

    // Entry at a position of the index, or null beyond it.
    const ShapeIndexEntry* AtPosition(uint32_t position) const;
    // First entry with that shape number, or null.
    const ShapeIndexEntry* FindNumber(uint32_t number) const;

    // Maps a character below U+0100 to a position of a font stored in
    // character order; 0 when the character has no shape of its own.
    // fontPath selects the variant table of the classic roman/script/italic fonts.
    static int MapLatin1ToShape(uint32_t* position, uint32_t character, const std::u16string& fontPath);

private:
    // Finds the header end (CR LF SUB) and returns the first data byte, or -1.
    long FindDataStart();
    // Takes a file's bytes (with spare zeros behind) and finds where its data
    // starts; on -1 the font is left empty.
    long TakeBytes(std::vector<uint8_t> bytes);
    void IndexUnicode(size_t d);
    void IndexShape(size_t d);
    void IndexBig(size_t d);
    bool ReadFile(const std::string& path, std::vector<uint8_t>* out);

    std::vector<uint8_t> m_buffer;   // file bytes plus spare zero bytes
    size_t m_fileSize = 0;
    std::vector<ShapeIndexEntry> m_index;
    Kind m_kind = KindNone;
};
