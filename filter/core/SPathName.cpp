/*
 * Splits a path by taking an optional one-character drive, then gathering the components between
 * slashes of either kind into the directory, each with a backslash before it. The file name is
 * gathered too and cut off again at the end. Every parse clears the earlier results first.
 */
#include "SPathName.h"

#include "FilterText.h"

namespace {
bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }

void CutAtLastBackslash(SWString& dir)
{
    const char16_t* b = dir.CStr();
    int32_t last = -1;
    for (uint32_t i = 0; i < dir.Length(); ++i)
        if (b[i] == u'\\') last = int32_t(i);
    if (last < 0) return;
    SWString left;
    // Left() is given the index of the last character to keep: "\a\b" has its last backslash at 2
    // and becomes "\a", while "\a" becomes empty.
    if (last == 0) dir.Clear();
    else { dir.Left(uint32_t(last - 1), left); dir = left; }
}
} // namespace

SPathName::SPathName(const char16_t* path) : m_hasFileName(0) { Parse(path); }

int SPathName::Parse(const char16_t* path)
{
    m_hasFileName = 0;
    m_drive.Clear(); m_fileName.Clear(); m_extension.Clear(); m_directory.Clear(); m_spare.Clear();
    SWString p(path ? path : u"");
    const char16_t* s = p.CStr();
    uint32_t n = p.Length();

    uint32_t pos = 0;
    int32_t colon = p.Find(u":");
    if (colon == 0) return 0;
    if (colon > 0) {
        p.Left(uint32_t(colon - 1), m_drive);
        m_drive.Trim();
        if (m_drive.Length() != 1) { m_drive.Clear(); return 0; }
        pos = uint32_t(colon) + 1;
    }

    for (;;) {
        while (pos < n && IsSep(s[pos])) ++pos;
        uint32_t start = pos;
        while (pos < n && !IsSep(s[pos])) ++pos;
        SWString comp;
        if (pos > start) { SWString rest; p.MidFrom(start, rest); rest.Left(pos - start - 1, comp); }
        SWString trimmed(comp);
        trimmed.Trim();
        if (comp.IsEmpty() || trimmed.IsEmpty()) break;
        if (comp.CStr()[0] == u'.') {
            // A component starting with two dots takes back the one before it: "\a" is emptied
            // again.
            if (comp.Length() >= 2 && comp.CStr()[1] == u'.') CutAtLastBackslash(m_directory);
            continue;
        }
        m_directory.AppendChar(u'\\');
        m_directory.Append(comp);
    }

    p.FileNamePart(m_fileName);
    m_fileName.Trim();
    if (m_fileName.IsEmpty()) return 1;
    m_hasFileName = 1;
    CutAtLastBackslash(m_directory);
    const char16_t* f = m_fileName.CStr();
    int32_t dot = -1;
    for (uint32_t i = 0; i < m_fileName.Length(); ++i)
        if (f[i] == u'.') dot = int32_t(i);
    // A dot at index 0 starts no extension, and m_fileName keeps its extension.
    if (dot > 0) m_fileName.MidFrom(uint32_t(dot) + 1, m_extension);
    return 1;
}
