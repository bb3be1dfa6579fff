#include "SXmlDoc.h"

#include <cstring>

namespace {

bool IsWs(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Recursive-descent reader over exactly len bytes; every step either consumes input or ends.
class XmlReader {
public:
    XmlReader(const char* buf, uint32_t len, uint32_t pos) : m_buf(buf), m_len(len), m_pos(pos) {}

    uint32_t Pos() const { return m_pos; }
    bool Stopped() const { return m_stop; }

    void ParseNode(SXmlElem* parent, uint32_t level)
    {
        SkipWs();
        if (AtEnd()) return;
        ++m_pos;  // taken to be '<'
        if (AtEnd()) return;
        char c = m_buf[m_pos];
        if (c == '?') { ++m_pos; ParseInstruction(parent); return; }
        if (c == '!') { ParseMarkup(parent); return; }
        ParseElement(parent, level);
    }

private:
    bool AtEnd() const { return m_pos >= m_len; }
    void SkipWs() { while (m_pos < m_len && IsWs(m_buf[m_pos])) ++m_pos; }
    void Advance(uint32_t n) { m_pos = (m_len - m_pos < n) ? m_len : m_pos + n; }
    bool StartsWith(const char* s) const
    {
        size_t n = std::strlen(s);
        return m_len - m_pos >= n && std::memcmp(m_buf + m_pos, s, n) == 0;
    }
    // Index of the next occurrence of s at or after from, or m_len.
    uint32_t FindFrom(uint32_t from, const char* s) const
    {
        size_t n = std::strlen(s);
        for (uint32_t i = from; i < m_len && m_len - i >= n; ++i)
            if (std::memcmp(m_buf + i, s, n) == 0) return i;
        return m_len;
    }

    SString ReadName()
    {
        SkipWs();
        SString name;
        uint32_t start = m_pos;
        while (m_pos < m_len) {
            char c = m_buf[m_pos];
            if (IsWs(c) || c == '=' || c == '>' || c == '?' || c == '/') break;
            ++m_pos;
        }
        name.AppendBytes(m_buf + start, m_pos - start);
        return name;
    }

    // Decodes &amp; &gt; &lt; &vt;; other '&' stay (values) or are dropped (text).
    void Decode(uint32_t from, uint32_t to, SString& out, bool keepOtherAmp) const
    {
        static const struct { const char* ent; char ch; } ents[] = {{"&amp;", '&'}, {"&gt;", '>'}, {"&lt;", '<'}, {"&vt;", '"'}};
        uint32_t i = from;
        while (i < to) {
            if (m_buf[i] != '&') { out.AppendChar(m_buf[i]); ++i; continue; }
            bool done = false;
            for (const auto& e : ents) {
                size_t n = std::strlen(e.ent);
                if (to - i >= n && std::memcmp(m_buf + i, e.ent, n) == 0) { out.AppendChar(e.ch); i += uint32_t(n); done = true; break; }
            }
            if (done) continue;
            if (keepOtherAmp) out.AppendChar('&');
            ++i;
        }
    }

    SString ReadValue()
    {
        SkipWs();
        SString value;
        if (AtEnd()) return value;
        char q = m_buf[m_pos];
        if (q == '"' || q == '\'') {
            uint32_t start = m_pos + 1;
            uint32_t end = start;
            while (end < m_len && m_buf[end] != q) ++end;
            Decode(start, end, value, true);
            m_pos = end < m_len ? end + 1 : m_len;
            return value;
        }
        uint32_t start = m_pos;
        while (m_pos < m_len) {
            char c = m_buf[m_pos];
            if (IsWs(c) || c == '/' || c == '>' || c == '?') break;
            ++m_pos;
        }
        Decode(start, m_pos, value, true);
        return value;
    }

    void ParseInstruction(SXmlElem* parent)
    {
        SString name = ReadName();
        SXmlElem* node = parent->AddElement(name.CStr(), "", SXmlElem::Instruction);
        for (;;) {
            SkipWs();
            if (AtEnd() || m_buf[m_pos] == '>' || m_buf[m_pos] == '?') break;
            SString an = ReadName();
            if (an.IsEmpty()) {
                // a stray character: the instruction ends at its "?>"
                uint32_t end = FindFrom(m_pos, "?>");
                if (end >= m_len) Refuse();
                m_pos = end;
                break;
            }
            SkipWs();
            SString value;
            if (!AtEnd() && m_buf[m_pos] == '=') { ++m_pos; value = ReadValue(); }
            node->SetAttr(an.CStr(), value.CStr());
        }
        Advance(2);
    }

    void ParseMarkup(SXmlElem* parent)
    {
        // m_pos is at '!'
        if (StartsWith("![CDATA[")) {
            uint32_t start = m_pos + 8;
            uint32_t end = FindFrom(start, "]]>");
            if (end >= m_len) { Refuse(); return; }
            parent->AddText(m_buf + start, end - start);
            m_pos = end + 3;
            return;
        }
        if (StartsWith("!--")) {
            uint32_t end = FindFrom(m_pos + 3, "-->");
            if (end >= m_len) { Refuse(); return; }
            m_pos = end + 3;
            return;
        }
        // Declarations such as <!DOCTYPE ...>, with an internal subset in [ ].
        uint32_t i = m_pos + 1;
        int bracket = 0;
        while (i < m_len) {
            char c = m_buf[i];
            if (c == '[') ++bracket;
            else if (c == ']' && bracket > 0) --bracket;
            else if (c == '>' && bracket == 0) break;
            ++i;
        }
        if (i >= m_len) { Refuse(); return; }
        m_pos = i + 1;
    }

    void ParseElement(SXmlElem* parent, uint32_t level)
    {
        SString name = ReadName();
        SXmlElem* node = parent->AddElement(name.CStr(), "", SXmlElem::Element);
        for (;;) {
            SString an = ReadName();
            if (an.IsEmpty()) {
                if (AtEnd()) return;
                if (m_buf[m_pos] == '>') { ++m_pos; ParseContent(node, level + 1); }
                else Advance(2);
                return;
            }
            SkipWs();
            SString value;
            if (!AtEnd() && m_buf[m_pos] == '=') { ++m_pos; value = ReadValue(); }
            node->SetAttr(an.CStr(), value.CStr());
        }
    }

    void ParseContent(SXmlElem* node, uint32_t level)
    {
        if (level > SXmlDoc::kMaxDepth) { Refuse(); return; }
        for (;;) {
            uint32_t textStart = m_pos;
            SkipWs();
            if (AtEnd()) return;
            if (m_buf[m_pos] == '<') {
                if (m_pos + 1 < m_len && m_buf[m_pos + 1] == '/') {
                    m_pos += 2;
                    ReadName();
                    SkipWs();
                    Advance(1);
                    return;
                }
                ParseNode(node, level);
                if (m_stop) return;
                continue;
            }
            uint32_t end = m_pos;
            while (end < m_len && m_buf[end] != '<') ++end;
            SString text;
            Decode(textStart, end, text, false);
            node->SetValue(text.CStr());
            m_pos = end;
        }
    }

    void Refuse() { m_stop = true; }

    const char* m_buf;
    uint32_t m_len;
    uint32_t m_pos;
    bool m_stop = false;
};

} // namespace

SXmlDoc::SXmlDoc() : SXmlElem("", "", Element), m_encoding("UTF-8") { m_depth = 0; }

SXmlDoc::SXmlDoc(const SXmlDoc& other) : SXmlDoc() { *this = other; }

SXmlDoc& SXmlDoc::operator=(const SXmlDoc& other)
{
    if (this != &other) {
        Assign(other);
        m_encoding.Assign(other.m_encoding);
    }
    return *this;
}

SXmlDoc::~SXmlDoc() = default;

void SXmlDoc::Clear()
{
    SXmlElem::Clear();
    m_encoding.AssignCStr("UTF-8");
}

uint32_t SXmlDoc::Parse(const char* buffer, uint32_t length)
{
    if (!buffer || length < 4) return 0;
    Clear();
    const unsigned char* u = reinterpret_cast<const unsigned char*>(buffer);
    uint32_t pos = 0;
    if ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF)) pos = 2;
    else if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) pos = 3;
    XmlReader reader(buffer, length, pos);
    while (reader.Pos() < length && !reader.Stopped()) {
        uint32_t before = reader.Pos();
        reader.ParseNode(this, 0);
        if (reader.Pos() == before) break;
    }
    return reader.Pos();
}

uint32_t SXmlDoc::Serialize(char* buffer, uint32_t size) const
{
    SString text(4096);
    SerializeChildren(text);
    uint32_t need = 3 + text.Length();
    if (!buffer || size < need) return need;
    buffer[0] = char(0xEF);
    buffer[1] = char(0xBB);
    buffer[2] = char(0xBF);
    std::memcpy(buffer + 3, text.CStr(), text.Length());
    return need;
}
