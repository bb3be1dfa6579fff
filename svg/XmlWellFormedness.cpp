/*
 * Walks a drawing's bytes from front to back, without building a tree, and reports the first place
 * where the markup breaks, with its line and column. check() runs a Checker over bytes it does not
 * copy: run() takes one piece of markup at a time, startTag() pushes each element left open on a
 * stack and endTag() pops it, so what remains on the stack at the end was never closed. Entities
 * are not expanded and namespaces are not resolved. The walk looks for single ASCII bytes, so text
 * with a UTF-16 byte order mark has to pass through widenUtf16() first, which turns it into UTF-8.
 */
#include "XmlWellFormedness.h"

#include <QCoreApplication>

#include <cstring>
#include <vector>

namespace {

// The four characters XML counts as white space; std::isspace would also let a form feed or
// vertical tab through.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Takes an unsigned char because a plain char may be signed, and the test for 0x80 would then
// fail. Bytes from 0x80 up belong to multi-byte UTF-8 characters and are accepted without being
// decoded.
bool startsName(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

// "<" is among the ends so that an unfinished tag does not swallow the markup after it.
bool endsName(char c)
{
    return isBlank(c) || c == '/' || c == '>' || c == '=' || c == '<';
}

// Serves one run over one text: the stack, the root flag and the tally are never reset. The bytes
// have to outlive the checker, as it keeps offsets into them instead of copies.
class Checker
{
public:
    Checker(const char *data, int length, int deepest) : m_data(data), m_n(length), m_deepest(deepest) {}

    const XmlWellFormedness::Tally &tally() const { return m_tally; }

    XmlWellFormedness::Problem run()
    {
        // Comes before the walk, so a zero byte is reported ahead of a markup problem that stands
        // earlier in the file.
        if (const void *zero = std::memchr(m_data, '\0', static_cast<size_t>(m_n)))
            return problemAt(static_cast<int>(static_cast<const char *>(zero) - m_data), QCoreApplication::translate("XmlWellFormedness", "a zero byte"));
        int pos = m_n >= 3 && std::memcmp(m_data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
        // At the top of each pass pos stands at a piece of markup, at text or at the end. The
        // helpers move pos past what they accept, so each pass makes progress.
        while (pos < m_n) {
            if (m_data[pos] != '<') {
                const int from = pos;
                // Outside the root only blanks may stand between markup. For "  x" the blanks are
                // skipped and the problem is placed at the "x", column 3.
                if (m_open.empty()) {
                    while (pos < m_n && isBlank(m_data[pos]))
                        ++pos;
                    if (pos < m_n && m_data[pos] != '<')
                        return problemAt(from < pos ? pos : from, QCoreApplication::translate("XmlWellFormedness", "text outside the svg element"));
                    continue;
                }
                // Text inside an element is jumped over up to the next "<"; its characters are not
                // examined.
                const void *lt = std::memchr(m_data + pos, '<', static_cast<size_t>(m_n - pos));
                if (!lt)
                    break; // the open element is reported below
                pos = static_cast<int>(static_cast<const char *>(lt) - m_data);
                continue;
            }
            const int at = pos;
            // The order of these tests matters: the longer openings that begin with "<!" have to
            // be tried before the bare "<!", which refuses whatever is left, and startTag() gets
            // what no other branch claims.
            if (startsWith(pos, "<?")) {
                if (!skipPast(pos, "?>"))
                    return problemAt(at, QCoreApplication::translate("XmlWellFormedness", "a processing instruction left open"));
            } else if (startsWith(pos, "<!--")) {
                if (!skipPast(pos, "-->"))
                    return problemAt(at, QCoreApplication::translate("XmlWellFormedness", "a comment left open"));
            } else if (startsWith(pos, "<![CDATA[")) {
                // A character data section is text, so like other text it needs an open element
                // around it.
                if (m_open.empty())
                    return problemAt(at, QCoreApplication::translate("XmlWellFormedness", "a character data section outside the svg element"));
                if (!skipPast(pos, "]]>"))
                    return problemAt(at, QCoreApplication::translate("XmlWellFormedness", "a character data section left open"));
            } else if (startsWith(pos, "<!DOCTYPE")) {
                if (m_sawRoot)
                    return problemAt(at, QCoreApplication::translate("XmlWellFormedness", "a document type after the svg element"));
                if (!skipDoctype(pos))
                    return problemAt(at, QCoreApplication::translate("XmlWellFormedness", "a document type left open"));
            } else if (startsWith(pos, "<!")) {
                return problemAt(at, QCoreApplication::translate("XmlWellFormedness", "markup that is no comment, section or document type"));
            } else if (startsWith(pos, "</")) {
                XmlWellFormedness::Problem problem = endTag(pos);
                if (problem.found())
                    return problem;
            } else {
                XmlWellFormedness::Problem problem = startTag(pos);
                if (problem.found())
                    return problem;
            }
        }
        // The input ran out. The innermost open element is the one named, since its end tag was
        // due first.
        if (!m_open.empty()) {
            const Open &open = m_open.back();
            return problemAt(m_n, QCoreApplication::translate("XmlWellFormedness", "the file ends inside the element <%1> opened at line %2")
                                      .arg(name(open.nameFrom, open.nameLength))
                                      .arg(lineOf(open.at)));
        }
        // Stray text was refused during the walk, so a file that is not blank but gets here held
        // things like comments or processing instructions and no element.
        if (!m_sawRoot) {
            bool blank = true;
            for (int i = 0; i < m_n && blank; ++i)
                blank = isBlank(m_data[i]);
            return problemAt(m_n, blank ? QCoreApplication::translate("XmlWellFormedness", "the file is empty") : QCoreApplication::translate("XmlWellFormedness", "no svg element"));
        }
        return XmlWellFormedness::Problem();
    }

private:
    // Offsets into the checked bytes: at is the "<" of the start tag, from which a line number can
    // be worked out later, and the name is the nameLength bytes from nameFrom.
    struct Open {
        int at;
        int nameFrom;
        int nameLength;
    };

    bool startsWith(int pos, const char *s) const
    {
        const int length = static_cast<int>(std::strlen(s));
        // The length is tested first, so nothing past the end is read and the data needs no
        // terminating zero.
        return pos + length <= m_n && std::memcmp(m_data + pos, s, static_cast<size_t>(length)) == 0;
    }

    // Moves past the next end; false when there is none.
    bool skipPast(int &pos, const char *end) const
    {
        const int length = static_cast<int>(std::strlen(end));
        // Starting two bytes in keeps the "?" of "<?" from serving its own end: "<?>" is not a
        // closed instruction. When no end is found pos keeps its value.
        for (int i = pos + 2; i + length <= m_n; ++i) {
            if (m_data[i] == end[0] && std::memcmp(m_data + i, end, static_cast<size_t>(length)) == 0) {
                pos = i + length;
                return true;
            }
        }
        return false;
    }

    // A ">" ends the document type only outside quotes and outside the bracketed subset. In
    // <!DOCTYPE svg [<!ENTITY a "b">]> the first ">" falls inside the brackets and is passed over;
    // the last one ends it.
    bool skipDoctype(int &pos) const
    {
        bool inSubset = false;
        char quote = 0;
        // Nine is the length of "<!DOCTYPE", which the caller has already matched.
        for (int i = pos + 9; i < m_n; ++i) {
            const char c = m_data[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                inSubset = true;
            } else if (c == ']') {
                inSubset = false;
            } else if (c == '>' && !inSubset) {
                pos = i + 1;
                return true;
            }
        }
        return false;
    }

    // The closing quote or the first "<" from from on, whichever comes first; m_n for neither.
    // Found with memchr: values (path data above all) are most of a drawing's bytes.
    int valueEnd(int from, char quote) const
    {
        const auto *at = static_cast<const char *>(std::memchr(m_data + from, quote, static_cast<size_t>(m_n - from)));
        const int end = at ? static_cast<int>(at - m_data) : m_n;
        // Looks no further than the quote, so each value costs its own length and a "<" in the
        // markup after it is not mistaken for one inside.
        const auto *lt = static_cast<const char *>(std::memchr(m_data + from, '<', static_cast<size_t>(end - from)));
        return lt ? static_cast<int>(lt - m_data) : end;
    }

    int nameEnd(int from) const
    {
        int end = from;
        while (end < m_n && !endsName(m_data[end]))
            ++end;
        return end;
    }

    QString name(int from, int length) const { return QString::fromUtf8(m_data + from, length); }

    // Accepts "</", a name, optional blanks and ">". pos moves and the stack is popped only when
    // the name matches the innermost open element.
    XmlWellFormedness::Problem endTag(int &pos)
    {
        const int at = pos;
        const int from = pos + 2;
        const int end = nameEnd(from);
        int p = end;
        while (p < m_n && isBlank(m_data[p]))
            ++p;
        // Has to come before the next test, which reads the byte at p.
        if (p >= m_n)
            return problemAt(m_n, QCoreApplication::translate("XmlWellFormedness", "the file ends inside an end tag"));
        if (end == from || m_data[p] != '>')
            return problemAt(at, QCoreApplication::translate("XmlWellFormedness", "an end tag that is not closed by \">\""));
        if (m_open.empty())
            return problemAt(at, QCoreApplication::translate("XmlWellFormedness", "the end tag </%1> closes no element").arg(name(from, end - from)));
        const Open &open = m_open.back();
        // Names are compared byte for byte, prefix and case included: </svg> does not close
        // <s:svg>. Comparing the lengths first keeps memcmp within both names.
        if (open.nameLength != end - from ||
            std::memcmp(m_data + open.nameFrom, m_data + from, static_cast<size_t>(end - from)) != 0)
            return problemAt(at, QCoreApplication::translate("XmlWellFormedness", "the end tag </%1> does not close the element <%2> opened at line %3")
                                     .arg(name(from, end - from), name(open.nameFrom, open.nameLength))
                                     .arg(lineOf(open.at)));
        m_open.pop_back();
        pos = p + 1;
        return XmlWellFormedness::Problem();
    }

    // Reads one start tag with its attributes. An element left open goes on the stack, a
    // self-closing one does not, and pos moves only when the whole tag was accepted.
    XmlWellFormedness::Problem startTag(int &pos)
    {
        const int at = pos;
        const int from = pos + 1;
        if (from >= m_n || !startsName(static_cast<unsigned char>(m_data[from])))
            return problemAt(from >= m_n ? m_n : at, from >= m_n ? QCoreApplication::translate("XmlWellFormedness", "the file ends inside a tag") : QCoreApplication::translate("XmlWellFormedness", "a \"<\" that starts no tag"));
        const int end = nameEnd(from);
        // An empty stack means this element stands at the top level, where one element is allowed:
        // svg, with or without a prefix.
        if (m_open.empty()) {
            if (m_sawRoot)
                return problemAt(at, QCoreApplication::translate("XmlWellFormedness", "a second element after the svg element"));
            const QByteArray tag(m_data + from, end - from);
            if (tag != "svg" && !tag.endsWith(":svg"))
                return problemAt(at, QCoreApplication::translate("XmlWellFormedness", "the file's first element is <%1>, not <svg>").arg(name(from, end - from)));
            // Kept apart from the stack because a root written <svg/> is never pushed, and an
            // element after it still has to be refused.
            m_sawRoot = true;
        }
        int p = end;
        bool tagHasId = false;
        for (;;) {
            // Remembers where the blanks began: an attribute with none before it is refused, as
            // the second one in a="1"b="2".
            const int before = p;
            while (p < m_n && isBlank(m_data[p]))
                ++p;
            if (p >= m_n)
                return problemAt(m_n, QCoreApplication::translate("XmlWellFormedness", "the file ends inside the tag <%1>").arg(name(from, end - from)));
            if (m_data[p] == '>') {
                // Tested before the push, so the stack never holds more than m_deepest elements.
                // With a limit of 2, <svg><g><g> is refused at the third tag.
                if (static_cast<int>(m_open.size()) >= m_deepest)
                    return problemAt(at, QCoreApplication::translate("XmlWellFormedness", "elements nested more than %1 levels deep").arg(m_deepest));
                m_open.push_back(Open{at, from, end - from});
                pos = p + 1;
                ++m_tally.elements;
                return XmlWellFormedness::Problem();
            }
            if (m_data[p] == '/') {
                if (p + 1 >= m_n || m_data[p + 1] != '>')
                    return problemAt(p, QCoreApplication::translate("XmlWellFormedness", "a \"/\" inside the tag <%1>").arg(name(from, end - from)));
                pos = p + 2;
                ++m_tally.elements;
                return XmlWellFormedness::Problem();
            }
            // An attribute: a name, "=" and a quoted value without "<".
            const int attribute = p;
            if (p == before || !startsName(static_cast<unsigned char>(m_data[p])))
                return problemAt(p, QCoreApplication::translate("XmlWellFormedness", "a malformed attribute in the tag <%1>").arg(name(from, end - from)));
            p = nameEnd(p);
            // Matches exactly "id", so "xml:id" is not counted, and tagHasId keeps a tag that
            // repeats it from counting twice.
            if (p - attribute == 2 && m_data[attribute] == 'i' && m_data[attribute + 1] == 'd' && !tagHasId) {
                tagHasId = true;
                ++m_tally.withId;
            }
            while (p < m_n && isBlank(m_data[p]))
                ++p;
            if (p >= m_n)
                return problemAt(m_n, QCoreApplication::translate("XmlWellFormedness", "the file ends inside the tag <%1>").arg(name(from, end - from)));
            if (m_data[p] != '=')
                return problemAt(attribute, QCoreApplication::translate("XmlWellFormedness", "an attribute without a value in the tag <%1>").arg(name(from, end - from)));
            ++p;
            while (p < m_n && isBlank(m_data[p]))
                ++p;
            if (p >= m_n)
                return problemAt(m_n, QCoreApplication::translate("XmlWellFormedness", "the file ends inside the tag <%1>").arg(name(from, end - from)));
            if (m_data[p] != '"' && m_data[p] != '\'')
                return problemAt(attribute, QCoreApplication::translate("XmlWellFormedness", "an attribute value without quotes in the tag <%1>").arg(name(from, end - from)));
            // The value ends at the same kind of quote that opened it, so the other kind may stand
            // inside.
            const char quote = m_data[p];
            const int close = valueEnd(p + 1, quote);
            if (close >= m_n)
                return problemAt(m_n, QCoreApplication::translate("XmlWellFormedness", "the file ends inside an attribute value of the tag <%1>").arg(name(from, end - from)));
            if (m_data[close] == '<')
                return problemAt(close, QCoreApplication::translate("XmlWellFormedness", "a \"<\" inside an attribute value of the tag <%1>").arg(name(from, end - from)));
            p = close + 1;
        }
    }

    // Counts the newlines before offset, starting at 1. It scans from the start of the data on
    // every call, which is affordable because it runs only once a problem is being reported.
    int lineOf(int offset) const
    {
        int line = 1;
        for (const char *p = m_data, *end = m_data + offset; p < end;) {
            const void *nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
            if (!nl)
                break;
            ++line;
            p = static_cast<const char *>(nl) + 1;
        }
        return line;
    }

    // offset may equal m_n for problems at the end of the file; the loops read only bytes before
    // it.
    XmlWellFormedness::Problem problemAt(int offset, const QString &what) const
    {
        XmlWellFormedness::Problem problem;
        problem.what = what;
        problem.line = lineOf(offset);
        int start = offset;
        while (start > 0 && m_data[start - 1] != '\n')
            --start;
        int column = 1;
        for (int i = start; i < offset && i < m_n; ++i) {
            // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so columns count
            // characters, not bytes. In "é<" the "<" is at byte offset 2 but in column 2, not 3.
            if ((static_cast<unsigned char>(m_data[i]) & 0xC0) != 0x80)
                ++column;
        }
        problem.column = column;
        return problem;
    }

    const char *m_data;
    int m_n;
    int m_deepest;
    // Stays true after the root is closed, which tells the end of the drawing from its beginning
    // when the stack is empty.
    bool m_sawRoot = false;
    XmlWellFormedness::Tally m_tally;
    // Innermost element last.
    std::vector<Open> m_open;
};

} // namespace

QString XmlWellFormedness::Problem::describe() const
{
    return QCoreApplication::translate("XmlWellFormedness", "The file is no well-formed drawing: %1 (line %2, column %3).").arg(what).arg(line).arg(column);
}

// tally may be null. When a problem is found it still receives the counts reached up to that
// point.
XmlWellFormedness::Problem XmlWellFormedness::check(const char *data, int length, int deepest, Tally *tally)
{
    Checker checker(data, length, deepest);
    Problem problem = checker.run();
    if (tally)
        *tally = checker.tally();
    return problem;
}

// Without a byte order mark it returns true and leaves both arguments alone. On failure bytes
// keeps its content and problem says why; on success with a mark, bytes holds UTF-8 without one.
bool XmlWellFormedness::widenUtf16(QByteArray &bytes, Problem &problem)
{
    const bool little = bytes.startsWith("\xFF\xFE");
    const bool big = bytes.startsWith("\xFE\xFF");
    if (!little && !big)
        return true;
    problem = Problem();
    if (bytes.size() % 2 != 0) {
        problem.what = QCoreApplication::translate("XmlWellFormedness", "UTF-16 text of an odd number of bytes");
        problem.line = problem.column = 1;
        return false;
    }
    // The mark takes one unit off: 6 bytes give 2 units, and a file of the mark alone gives 0.
    const int units = bytes.size() / 2 - 1;
    std::vector<char16_t> text(static_cast<size_t>(units));
    // Read as unsigned, since a negative char would spread its sign over the upper bits when the
    // two halves are joined.
    const auto *raw = reinterpret_cast<const unsigned char *>(bytes.constData()) + 2;
    for (int i = 0; i < units; ++i) {
        const unsigned a = raw[2 * i], b = raw[2 * i + 1];
        // The bytes 3C 00 in little order and 00 3C in big order both give 0x003C, "<".
        text[static_cast<size_t>(i)] = static_cast<char16_t>(little ? (b << 8 | a) : (a << 8 | b));
    }
    for (int i = 0; i < units; ++i) {
        const char16_t u = text[static_cast<size_t>(i)];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        const bool low = u >= 0xDC00 && u <= 0xDFFF;
        const bool paired = high && i + 1 < units && text[static_cast<size_t>(i) + 1] >= 0xDC00 &&
                            text[static_cast<size_t>(i) + 1] <= 0xDFFF;
        // A low surrogate seen here is always a lone one, because the second half of a proper pair
        // is stepped over below. Lone halves are refused since they have no valid UTF-8 form.
        if ((high && !paired) || low) {
            problem.what = QCoreApplication::translate("XmlWellFormedness", "UTF-16 text with a lone surrogate");
            problem.line = 1;
            problem.column = 1;
            // The position is worked out only on failure, by going over the units before the bad
            // one again.
            for (int j = 0; j < i; ++j) {
                const bool newline = text[static_cast<size_t>(j)] == u'\n';
                problem.line += newline;
                problem.column = newline ? 1 : problem.column + 1;
            }
            return false;
        }
        // D83D DE00 is one character: without this step its second half would be taken for a lone
        // surrogate.
        if (paired)
            ++i;
    }
    // The units are in the machine's own byte order by now, which is what fromUtf16 expects of
    // text without a mark.
    bytes = QString::fromUtf16(text.data(), units).toUtf8();
    return true;
}
