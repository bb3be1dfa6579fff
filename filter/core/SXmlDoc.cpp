/*
 * Reads XML bytes into a tree of SXmlElem nodes and writes the tree back behind a UTF-8 byte-order
 * mark. SXmlDoc::Parse clears the document, then runs SXmlReader::ParseNode over the input one
 * top-level node at a time; elements recurse from ParseNode through ParseElement and ParseContent
 * back to ParseNode. These methods share one position and one stop flag, and attributes wait in
 * shared buffers until their tag has been read. Once the flag is set the open levels return, and
 * the nodes added so far stay in the tree.
 */
#include "SXmlDoc.h"

#include <cstring>
#include <string>
#include <vector>

#include "SXmlStore.h"

namespace {
bool IsWs(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
} // namespace

// Recursive-descent reader over exactly len bytes; every step either consumes input or ends.
// Names and values go into the document's store and the nodes' blocks as they are read;
// a name or value ends at a zero byte, as a C text would.
class SXmlReader {
public:
    SXmlReader(const char* buf, uint32_t len, uint32_t pos) : m_buf(buf), m_len(len), m_pos(pos) {}

    uint32_t Pos() const { return m_pos; }
    bool Stopped() const { return m_stop; }

    // level counts the open elements around this node, 0 at the top of the document. Whitespace
    // with nothing behind it is no refusal, so the input may end in blank lines.
    void ParseNode(SXmlElem* parent, uint32_t level)
    {
        SkipWs();
        if (AtEnd()) return;
        ++m_pos;  // taken to be '<'
        if (AtEnd()) { Refuse(); return; }
        char c = m_buf[m_pos];
        // An end tag with no element open.
        if (c == '/') { --m_pos; Refuse(); return; }
        if (c == '?') { ++m_pos; ParseInstruction(parent); return; }
        if (c == '!') { ParseMarkup(parent); return; }
        ParseElement(parent, level);
    }

private:
    bool AtEnd() const { return m_pos >= m_len; }
    void SkipWs() { while (m_pos < m_len && IsWs(m_buf[m_pos])) ++m_pos; }
    // m_pos never passes m_len, so the subtraction cannot wrap; a step past the end stops at the
    // end.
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
        for (uint32_t i = from; i < m_len && m_len - i >= n;) {
            // memchr jumps to the next byte that could start a match. Looking for ]]> in a]b]]> it
            // tries index 1, fails, and matches at 3.
            const void* first = std::memchr(m_buf + i, s[0], m_len - i);
            if (!first) break;
            i = uint32_t(static_cast<const char*>(first) - m_buf);
            if (m_len - i >= n && std::memcmp(m_buf + i, s, n) == 0) return i;
            ++i;
        }
        return m_len;
    }

    // A name's bytes: start and length, cut at a zero byte.
    struct Span { const char* at; uint32_t length; };
    static Span CutAtZero(const char* at, uint32_t length)
    {
        const void* zero = std::memchr(at, 0, length);
        return {at, zero ? uint32_t(static_cast<const char*>(zero) - at) : length};
    }

    // An empty result is a signal: on '>', '/', '?' or '=' no name byte is consumed, and the
    // attribute loops take that as the end of the list. The span points into the input buffer.
    Span ReadName()
    {
        SkipWs();
        uint32_t start = m_pos;
        while (m_pos < m_len) {
            char c = m_buf[m_pos];
            if (IsWs(c) || c == '=' || c == '>' || c == '?' || c == '/') break;
            ++m_pos;
        }
        return CutAtZero(m_buf + start, m_pos - start);
    }

    static uint32_t Intern(SXmlElem* node, Span name) { return node->m_store->Intern(name.at, name.length); }

    // Decodes &amp; &gt; &lt; &vt; into m_text; other '&' stay (values) or are dropped (text).
    void Decode(uint32_t from, uint32_t to, bool keepOtherAmp)
    {
        static const struct { const char* ent; uint32_t n; char ch; } ents[] = {
            {"&amp;", 5, '&'}, {"&gt;", 4, '>'}, {"&lt;", 4, '<'}, {"&vt;", 4, '"'}};
        m_text.clear();
        uint32_t i = from;
        while (i < to) {
            const void* amp = std::memchr(m_buf + i, '&', to - i);
            const uint32_t run = amp ? uint32_t(static_cast<const char*>(amp) - (m_buf + i)) : to - i;
            m_text.append(m_buf + i, run);
            i += run;
            if (i >= to) break;
            bool done = false;
            for (const auto& e : ents) {
                // Each entity is decoded once and its result is not looked at again, so &amp;lt;
                // gives the text &lt; and not a bare '<'.
                if (to - i >= e.n && std::memcmp(m_buf + i, e.ent, e.n) == 0) { m_text.push_back(e.ch); i += e.n; done = true; break; }
            }
            if (done) continue;
            if (keepOtherAmp) m_text.push_back('&');
            ++i;
        }
    }

    // The decoded text cut at a zero byte.
    Span Text() const { return CutAtZero(m_text.data(), uint32_t(m_text.size())); }

    // Reads a value into m_text.
    void ReadValue()
    {
        SkipWs();
        m_text.clear();
        if (AtEnd()) return;
        char q = m_buf[m_pos];
        if (q == '"' || q == '\'') {
            uint32_t start = m_pos + 1;
            const void* close = start < m_len ? std::memchr(m_buf + start, q, m_len - start) : nullptr;
            // Without a closing quote the value takes the rest of the input; the caller then finds
            // the end and refuses.
            uint32_t end = close ? uint32_t(static_cast<const char*>(close) - m_buf) : m_len;
            Decode(start, end, true);
            m_pos = end < m_len ? end + 1 : m_len;
            return;
        }
        uint32_t start = m_pos;
        while (m_pos < m_len) {
            char c = m_buf[m_pos];
            if (IsWs(c) || c == '/' || c == '>' || c == '?') break;
            ++m_pos;
        }
        Decode(start, m_pos, true);
    }

    // The attributes of a start tag are gathered, then set into a block of their size.
    void GatherAttr(SXmlElem* node, Span name)
    {
        const Span v = Text();
        // The value is kept as an offset because m_values may move when it grows.
        m_attrs.push_back({Intern(node, name), uint32_t(m_values.size()), v.length});
        m_values.append(v.at, v.length);
    }

    void SetGathered(SXmlElem* node)
    {
        if (m_attrs.empty()) return;
        // Text room for the values the document's table will not hold.
        uint64_t text = 0;
        const SXmlStore& store = *node->m_store;
        // Adds each unshared value's length plus one: unshared values of 3 and 5 bytes ask for 4 +
        // 6 = 10.
        for (const SXmlAttr& a : m_attrs)
            if (!SXmlElem::SharesValue(store, m_values.data() + a.value, a.length)) text += a.length + 1;
        node->ReserveAttrs(uint32_t(m_attrs.size()), text > UINT32_MAX ? UINT32_MAX : uint32_t(text));
        for (const SXmlAttr& a : m_attrs) node->SetAttrAt(a.name, m_values.data() + a.value, a.length);
        m_attrs.clear();
        m_values.clear();
    }

    void ParseInstruction(SXmlElem* parent)
    {
        SXmlElem* node = parent->AddChild(Intern(parent, ReadName()), SXmlElem::Instruction);
        for (;;) {
            SkipWs();
            if (AtEnd() || m_buf[m_pos] == '>' || m_buf[m_pos] == '?') break;
            Span an = ReadName();
            if (an.length == 0) {
                // a stray character: the instruction ends at its "?>"
                uint32_t end = FindFrom(m_pos, "?>");
                if (end >= m_len) Refuse();
                m_pos = end;
                break;
            }
            SkipWs();
            // A name without '=' gets an empty value, not the one left from the attribute before.
            m_text.clear();
            if (!AtEnd() && m_buf[m_pos] == '=') { ++m_pos; ReadValue(); }
            GatherAttr(node, an);
        }
        SetGathered(node);
        if (AtEnd()) Refuse();
        Advance(2);
    }

    void ParseMarkup(SXmlElem* parent)
    {
        // m_pos is at '!'
        if (StartsWith("![CDATA[")) {
            uint32_t start = m_pos + 8;
            uint32_t end = FindFrom(start, "]]>");
            if (end >= m_len) { Refuse(); return; }
            // The bytes are handed over without Decode, so entities inside are not replaced.
            parent->AddChild(0, SXmlElem::CData)->SetCData(m_buf + start, end - start);
            m_pos = end + 3;
            return;
        }
        if (StartsWith("!--")) {
            // Starts behind the opening dashes so that they cannot serve as part of the closing
            // ones. Comments leave no node in the tree.
            uint32_t end = FindFrom(m_pos + 3, "-->");
            if (end >= m_len) { Refuse(); return; }
            m_pos = end + 3;
            return;
        }
        // Declarations such as <!DOCTYPE ...>, with an internal subset in [ ].
        uint32_t i = m_pos + 1;
        // A '>' inside [ ] does not end the declaration: in <!DOCTYPE a [<!ELEMENT b ANY>]> the
        // first one is passed at bracket 1 and the last one ends it.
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
        // The node joins its parent before its attributes are read, so it remains in the tree if
        // the input breaks off later.
        SXmlElem* node = parent->AddChild(Intern(parent, ReadName()), SXmlElem::Element);
        for (;;) {
            Span an = ReadName();
            if (an.length == 0) {
                // Must come before ParseContent: child elements gather into the same m_attrs and
                // m_values.
                SetGathered(node);
                if (AtEnd()) { Refuse(); return; }
                if (m_buf[m_pos] == '>') { ++m_pos; ParseContent(node, level + 1); }
                else Advance(2);
                return;
            }
            SkipWs();
            m_text.clear();
            if (!AtEnd() && m_buf[m_pos] == '=') { ++m_pos; ReadValue(); }
            GatherAttr(node, an);
        }
    }

    void ParseContent(SXmlElem* node, uint32_t level)
    {
        // The outermost element's content is level 1, so 1536 nested elements with content pass
        // and the 1537th is refused. This bounds the recursion, which takes three calls per level.
        if (level > SXmlDoc::kMaxDepth) { Refuse(); return; }
        for (;;) {
            // Taken before SkipWs so that text keeps its leading blanks, while whitespace followed
            // by a tag is dropped.
            uint32_t textStart = m_pos;
            SkipWs();
            // The input ended inside the element.
            if (AtEnd()) { Refuse(); return; }
            if (m_buf[m_pos] == '<') {
                if (m_pos + 1 < m_len && m_buf[m_pos + 1] == '/') {
                    // Remembered so that a wrong end tag is left unconsumed and the reported
                    // position points at its '<'.
                    const uint32_t tag = m_pos;
                    m_pos += 2;
                    const Span name = ReadName();
                    SkipWs();
                    // Only the element's own end tag closes it: a stray one would
                    // close it early and move the rest of the tree out of place.
                    const SString& own = node->Name();
                    if (AtEnd() || m_buf[m_pos] != '>' || name.length != own.Length() ||
                        std::memcmp(name.at, own.CStr(), name.length) != 0) {
                        m_pos = tag;
                        Refuse();
                        return;
                    }
                    Advance(1);
                    return;
                }
                ParseNode(node, level);
                if (m_stop) return;
                continue;
            }
            const void* open = std::memchr(m_buf + m_pos, '<', m_len - m_pos);
            uint32_t end = open ? uint32_t(static_cast<const char*>(open) - m_buf) : m_len;
            Decode(textStart, end, false);
            const Span text = Text();
            node->SetValueBytes(text.at, text.length);
            m_pos = end;
        }
    }

    // Just sets the flag; the caller has to return itself, and ParseContent checks m_stop after
    // each child so that the outer levels unwind too.
    void Refuse() { m_stop = true; }

    const char* m_buf;
    uint32_t m_len;
    uint32_t m_pos;
    bool m_stop = false;
    // Scratch for the latest decoded text; a span from Text() holds only until the next change to
    // it.
    std::string m_text;
    std::vector<SXmlAttr> m_attrs;   // value: offset in m_values
    std::string m_values;
};

SXmlDoc::SXmlDoc() : SXmlElem("", "", Element), m_encoding("UTF-8") { m_depth = 0; }

SXmlDoc::SXmlDoc(const SXmlDoc& other) : SXmlDoc() { *this = other; }

SXmlDoc& SXmlDoc::operator=(const SXmlDoc& other)
{
    if (this != &other) {
        Assign(other);
        m_encoding.Assign(other.m_encoding);
        m_parsedWhole = other.m_parsedWhole;
    }
    return *this;
}

SXmlDoc::~SXmlDoc() = default;

void SXmlDoc::Clear()
{
    SXmlElem::Clear();
    m_encoding.AssignCStr("UTF-8");
    m_parsedWhole = false;
}

uint32_t SXmlDoc::Parse(const char* buffer, uint32_t length)
{
    if (!buffer || length < 4) return 0;
    Clear();
    const unsigned char* u = reinterpret_cast<const unsigned char*>(buffer);
    uint32_t pos = 0;
    // The minimum of 4 bytes keeps these reads in range. The mark is stepped over and m_encoding
    // stays as Clear set it.
    if ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF)) pos = 2;
    else if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) pos = 3;
    SXmlReader reader(buffer, length, pos);
    while (reader.Pos() < length && !reader.Stopped()) {
        uint32_t before = reader.Pos();
        reader.ParseNode(this, 0);
        if (reader.Pos() == before) break;
    }
    // Both tests count: input that ends inside an element reaches the end but is refused.
    m_parsedWhole = !reader.Stopped() && reader.Pos() >= length;
    return reader.Pos();
}

uint32_t SXmlDoc::Serialize(char* buffer, uint32_t size) const
{
    // Measured first, then written in place: no copy of the whole text is made.
    const uint64_t text = SerializedLength();
    const uint32_t need = text + 3 > UINT32_MAX ? UINT32_MAX : uint32_t(text + 3);
    // A text of 100 bytes needs 103 with the mark; size 102 writes nothing and returns 103. A
    // total beyond 32 bits returns UINT32_MAX and writes nothing.
    if (!buffer || size < need || text + 3 > UINT32_MAX) return need;
    buffer[0] = char(0xEF);
    buffer[1] = char(0xBB);
    buffer[2] = char(0xBF);
    // No size is passed on, so WriteChildrenTo must write exactly what SerializedLength counted.
    WriteChildrenTo(buffer + 3);
    return need;
}
