// Reading SVG text into a document: a small lenient single-pass XML reader of our own.
#include "svg/context/CSVGContext.h"
#include "svg/context/FileErrorText.h"
#include "svg/context/HugePageBuffer.h"
#include "svg/context/SmallBlockPool.h"
#include "svg/context/SliceWorkers.h"
#include "DocumentReader.h"
#include "CSVGDocument.h"
#include "CSVGElementPath.h"
#include "CSVGElementTextNode.h"
#include "ElementTreeCopy.h"
#include "DocumentWriter.h"
#include "OutlineBuildWhileReading.h"
#include "ReferenceExpansion.h"
#include "XmlWellFormedness.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QSettings>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The largest file one byte array holds, and the largest text of other than
// ASCII that one UTF-16 string holds once widened.
constexpr qint64 kLargestReadableFile = std::numeric_limits<int>::max() - 64;
constexpr int kLargestWideText = std::numeric_limits<int>::max() / 2 - 64;

bool isBlank(char16_t u)
{
    return u == 9 || u == 10 || u == 13 || u == 32;
}

// Decodes the predefined entities and numeric character references; anything else stays
// literal so that unknown entities survive a save.
// Next "&" within [from, end), or -1; never searches past the run being decoded.
int findAmpersand(const QString &text, int from, int end)
{
    if (from >= end)
        return -1;
    const qsizetype hit = QStringView(text.constData() + from, end - from).indexOf(QLatin1Char('&'));
    return hit < 0 ? -1 : from + static_cast<int>(hit);
}

QString decodeReferences(const QString &text, int from, int length)
{
    const int end = from + length;
    int amp = findAmpersand(text, from, end);
    if (amp < 0 || amp >= end)
        return text.mid(from, length);
    QString out;
    out.reserve(length);
    int pos = from;
    while (amp >= 0 && amp < end) {
        out += text.midRef(pos, amp - pos);
        int semi = -1;
        for (int i = amp + 1; i < end && i <= amp + 12; ++i) {
            if (text.at(i) == QLatin1Char(';')) {
                semi = i;
                break;
            }
        }
        bool decoded = false;
        if (semi > amp + 1 && semi < end && semi - amp <= 12) {
            const QStringRef name = text.midRef(amp + 1, semi - amp - 1);
            QString replacement;
            if (name == QLatin1String("amp"))
                replacement = QStringLiteral("&");
            else if (name == QLatin1String("lt"))
                replacement = QStringLiteral("<");
            else if (name == QLatin1String("gt"))
                replacement = QStringLiteral(">");
            else if (name == QLatin1String("quot"))
                replacement = QStringLiteral("\"");
            else if (name == QLatin1String("apos"))
                replacement = QStringLiteral("'");
            else if (name.startsWith(QLatin1Char('#'))) {
                bool ok = false;
                uint code = 0;
                if (name.size() > 2 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X')))
                    code = name.mid(2).toUInt(&ok, 16);
                else if (name.size() > 1)
                    code = name.mid(1).toUInt(&ok, 10);
                const bool valid = ok && code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
                if (valid)
                    replacement = QString::fromUcs4(&code, 1);
            }
            if (!replacement.isNull()) {
                out += replacement;
                decoded = true;
            }
        }
        if (decoded) {
            pos = semi + 1;
        } else {
            out += QLatin1Char('&');
            pos = amp + 1;
        }
        amp = findAmpersand(text, pos, end);
    }
    if (pos < end)
        out += text.midRef(pos, end - pos);
    return out;
}
// True when every byte is 7-bit: such text decodes the same from Latin-1, which is a
// plain widening and much cheaper than the UTF-8 decoder on a file of many megabytes.
bool isAscii(const char *p, size_t n)
{
    std::uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        high |= word;
    }
    for (; i < n; ++i)
        high |= static_cast<unsigned char>(p[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

// The markup as the reader walks it: the characters of a QString, or the bytes
// of a file that holds only 7-bit characters, read in place instead of widened
// to twice their size first.
struct Utf16Source {
    const QString &text;
    int size() const { return text.size(); }
    char16_t at(int i) const { return text.at(i).unicode(); }
    int indexOf(char16_t c, int from) const { return text.indexOf(QChar(c), from); }
    int indexOf(const char *s, int from) const { return text.indexOf(QLatin1String(s), from); }
    bool startsWithAt(int pos, const char *s) const { return text.midRef(pos, int(std::strlen(s))) == QLatin1String(s); }
    QString mid(int from, int length) const { return text.mid(from, length); }
    QString decode(int from, int length) const { return decodeReferences(text, from, length); }
    void copyTo(QString &out, int from, int length) const
    {
        out.resize(length);
        std::memcpy(out.data(), text.constData() + from, sizeof(QChar) * static_cast<size_t>(length));
    }
    bool equals(int from, int length, const QString &other) const
    {
        return other.size() == length && QStringView(text.constData() + from, length) == QStringView(other);
    }
    int tagId(int from, int length) const
    {
        return CSVGContext::instance().tagId(QStringView(text.constData() + from, length));
    }
    int attributeId(int from, int length) const
    {
        return CSVGContext::instance().knownAttributeId(QStringView(text.constData() + from, length));
    }
};

struct AsciiSource {
    const char *data;
    int n;
    int size() const { return n; }
    char16_t at(int i) const { return static_cast<unsigned char>(data[i]); }
    int indexOf(char16_t c, int from) const
    {
        if (from < 0 || from >= n)
            return -1;
        const void *hit = std::memchr(data + from, static_cast<int>(c), static_cast<size_t>(n - from));
        return hit ? static_cast<int>(static_cast<const char *>(hit) - data) : -1;
    }
    int indexOf(const char *s, int from) const
    {
        const int length = static_cast<int>(std::strlen(s));
        for (int at = indexOf(static_cast<char16_t>(s[0]), from); at >= 0; at = indexOf(static_cast<char16_t>(s[0]), at + 1)) {
            if (at + length > n)
                return -1;
            if (std::memcmp(data + at, s, static_cast<size_t>(length)) == 0)
                return at;
        }
        return -1;
    }
    bool startsWithAt(int pos, const char *s) const
    {
        const int length = static_cast<int>(std::strlen(s));
        return pos >= 0 && pos + length <= n && std::memcmp(data + pos, s, static_cast<size_t>(length)) == 0;
    }
    QString mid(int from, int length) const { return QString::fromLatin1(data + from, length); }
    void copyTo(QString &out, int from, int length) const
    {
        out.resize(length);
        QChar *to = out.data();
        for (int i = 0; i < length; ++i)
            to[i] = QLatin1Char(data[from + i]);
    }
    bool equals(int from, int length, const QString &other) const
    {
        return other.size() == length && QLatin1String(data + from, length) == other;
    }
    int tagId(int from, int length) const { return CSVGContext::instance().tagId(QLatin1String(data + from, length)); }
    int attributeId(int from, int length) const
    {
        return CSVGContext::instance().knownAttributeId(QLatin1String(data + from, length));
    }
    QString decode(int from, int length) const
    {
        if (!std::memchr(data + from, '&', static_cast<size_t>(length)))
            return mid(from, length);
        const QString run = mid(from, length);
        return decodeReferences(run, 0, run.size());
    }
};

// Files this large are read in slices on several cores: the fresh pages of each slice
// are taken, and the file's cached pages copied into them, at once.
constexpr qint64 kShortestFileReadInSlices = qint64(8) << 20;
// Files this large are read into memory on huge pages (HugePageBuffer).
constexpr qint64 kShortestFileOnHugePages = qint64(512) << 10;

struct SliceRead {
    qint64 bytes = 0;   // read in a row from the start
    int error = 0;      // errno of a read that failed
    bool grown = false; // a byte past the size the file had
};

// Reads size bytes of the file into into, on the workers or on this thread alone. The
// threads take a piece at a time: one the kernel keeps waiting holds up no more than
// its piece.
SliceRead readInSlices(int handle, qint64 size, char *into, bool onWorkers)
{
    constexpr qint64 kPiece = qint64(2) << 20;
    const std::size_t pieces = std::size_t((size + kPiece - 1) / kPiece);
    std::vector<qint64> got(pieces, 0);
    std::vector<int> errors(pieces, 0);
    std::atomic<std::size_t> nextPiece{0};
    const auto readPieces = [&](int) {
        for (std::size_t piece = nextPiece++; piece < pieces; piece = nextPiece++) {
            const qint64 from = qint64(piece) * kPiece;
            const qint64 to = std::min(size, from + kPiece);
            qint64 at = from;
            while (at < to) {
                const ssize_t n = ::pread(handle, into + at, std::size_t(to - at), off_t(at));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    errors[piece] = errno;
                if (n <= 0)
                    break;
                at += n;
            }
            got[piece] = at - from;
        }
    };
    if (onWorkers)
        SliceWorkers::shared().run(readPieces);
    else
        readPieces(0);
    SliceRead read;
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        if (errors[piece] != 0 && read.error == 0)
            read.error = errors[piece];
    }
    // The bytes in a row from the start: a piece cut short ends them.
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        read.bytes += got[piece];
        if (got[piece] < std::min(kPiece, size - qint64(piece) * kPiece))
            break;
    }
    char past = 0;
    read.grown = read.bytes == size && ::pread(handle, &past, 1, off_t(size)) == 1;
    return read;
}

} // namespace

// Generated ids wait for the end of each start tag while markup is read.
class DocumentReadingIds
{
public:
    explicit DocumentReadingIds(CSVGDocument &document) : m_document(document), m_was(document.ids().defersGenerated())
    {
        m_document.ids().setDefersGenerated(true);
    }
    ~DocumentReadingIds()
    {
        m_document.ids().settlePending();
        m_document.ids().setDefersGenerated(m_was);
    }
    void settle() { m_document.ids().settlePending(); }
    // Elements and attributes left out for names that are not XML names, for the user;
    // the loading's other notices join this one.
    void noteNamesLeftOut(int count)
    {
        m_document.m_readNotice =
            count > 0 ? QStringLiteral("%L1 element or attribute names that are not XML names are left out.").arg(count)
                      : QString();
    }

private:
    CSVGDocument &m_document;
    bool m_was;
};

namespace {

// Every run of character data keeps its place among the children: a text or tspan gets one
// line per run, an element with children so far a text node after them.
void appendTextRun(CSVGDocument &document, CSVGElement *current, const QString &run)
{
    const quint16 type = current->typeId();
    if (type == CSVGElementType::Text || type == CSVGElementType::Tspan) {
        CSVGElement *line = document.createElement(QStringLiteral("textcontent"));
        current->addChild(line, false, false);
        line->setText(run, false);
    } else if (current->childCount() == 0) {
        current->setText(run, false);
    } else {
        CSVGElement *node = new CSVGElementTextNode(&document);
        current->addChild(node, false, false);
        node->setText(run, false);
    }
}

// XML's name characters, with a surrogate pair standing for a character past U+FFFF.
bool startsXmlName(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD);
}

bool continuesXmlName(char16_t c)
{
    return startsXmlName(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// A name the writer can give back as XML with namespaces: one or two parts parted by a
// colon. Anything else read from a lenient reading (an "=" or a quote swallowed into a
// tag's name, blanks inside an attribute's) would be written as text that is not XML.
bool isXmlName(const QString &name)
{
    const int n = name.size();
    bool partStart = true;
    int colons = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = name.at(i).unicode();
        if (c == u':') {
            if (partStart || ++colons > 1)
                return false;
            partStart = true;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDB7F) { // U+10000..U+EFFFF
            if (i + 1 >= n || name.at(i + 1).unicode() < 0xDC00 || name.at(i + 1).unicode() > 0xDFFF)
                return false;
            ++i;
        } else if (partStart ? !startsXmlName(c) : !continuesXmlName(c)) {
            return false;
        }
        partStart = false;
    }
    return !partStart;
}

// A tag or attribute name of the markup as the drawing keeps it: the vocabulary's
// own string, no string of its own for each of a million elements and their
// attributes. A name the vocabulary lacks is shared through the made-up names,
// which last for one reading. Whether a name is an XML name is worked out once
// for each name of the vocabulary.
class MarkupNames
{
public:
    struct Name {
        QString text;
        bool isXml;
    };

    template <class Source> Name tag(const Source &source, int from, int length)
    {
        CSVGContext &ctx = CSVGContext::instance();
        const int id = source.tagId(from, length);
        if (id >= 0)
            return Name{ctx.tagName(id), knownIsXml(m_tagIsXml, id, ctx.tagName(id))};
        source.copyTo(m_scratch, from, length);
        return Name{QString(m_scratch.constData(), m_scratch.size()), isXmlName(m_scratch)};
    }

    template <class Source> Name attribute(const Source &source, int from, int length)
    {
        CSVGContext &ctx = CSVGContext::instance();
        const int id = source.attributeId(from, length);
        if (id >= 0) {
            const QString &name = ctx.attributeName(id);
            return Name{name, knownIsXml(m_attributeIsXml, id, name)};
        }
        source.copyTo(m_scratch, from, length);
        // A name that is no XML name is left out of the drawing.
        if (!isXmlName(m_scratch))
            return Name{QString(m_scratch.constData(), m_scratch.size()), false};
        // Made-up names take no vocabulary id, which would last as long as the process.
        const auto known = m_madeUp.constFind(m_scratch);
        if (known != m_madeUp.constEnd())
            return Name{*known, true};
        return Name{*m_madeUp.insert(QString(m_scratch.constData(), m_scratch.size())), true};
    }

private:
    static bool knownIsXml(std::vector<signed char> &known, int id, const QString &name)
    {
        if (std::size_t(id) >= known.size())
            known.resize(std::size_t(id) + 1, -1);
        signed char &is = known[std::size_t(id)];
        if (is < 0)
            is = isXmlName(name) ? 1 : 0;
        return is == 1;
    }

    QString m_scratch;
    QSet<QString> m_madeUp;
    std::vector<signed char> m_tagIsXml;
    std::vector<signed char> m_attributeIsXml;
};

// An empty value read does not clear one the element is made with (a text's font
// size): empty values are not written, so the drawing read back would differ.
void setReadAttribute(CSVGElement &element, const QString &name, const QString &value)
{
    if (value.isEmpty() && !element.getAttribute(name).isEmpty())
        return;
    element.setAttribute(name, value, false);
}

// Long path data and transforms of a path read from a file of 7-bit text go into the
// path as the bytes they are kept as, without a wide copy between; false when the
// value goes the general way.
template <class Source> bool takePathBytes(CSVGElement &, const QString &, const Source &, int, int)
{
    return false;
}

bool takePathBytes(CSVGElement &element, const QString &name, const AsciiSource &text, int from, int length)
{
    if (element.typeId() != CSVGElementType::Path || length < CSVGAttributeList::kCompactLength ||
        std::memchr(text.data + from, '&', size_t(length)))
        return false;
    auto &path = static_cast<CSVGElementPath &>(element);
    if (name == QLatin1String("d"))
        path.setPathDataBytes(QByteArray(text.data + from, length), false);
    else if (name == QLatin1String("transform"))
        path.setTransformBytes(QByteArray(text.data + from, length), false);
    else
        return false;
    return true;
}

// Short attribute values repeat all over a drawing (colours, widths, "none"):
// the elements share one string per value instead of holding one each.
class ValueCache
{
public:
    ValueCache() : m_slots(kSlots) {}

    template <class Source> QString value(const Source &text, int from, int length)
    {
        if (length == 0 || length > kLongest)
            return text.decode(from, length);
        uint hash = 2166136261u;
        for (int i = 0; i < length; ++i) {
            const char16_t c = text.at(from + i);
            if (c == u'&')
                return text.decode(from, length); // cached only as written
            hash = (hash ^ c) * 16777619u;
        }
        QString &slot = m_slots[hash & (kSlots - 1)];
        if (!text.equals(from, length, slot))
            slot = text.mid(from, length);
        return slot;
    }

private:
    static constexpr int kSlots = 1024;
    static constexpr int kLongest = 20;
    std::vector<QString> m_slots;
};

// Elements open at once. Deeper files are refused: the writer, the matrices and the
// clearing walk the tree recursively, and their time grows with the square of the depth.
constexpr int kDeepestNesting = 1024;
// Elements a drawing may show again through its references: each is measured and painted.
constexpr quint64 kMostShownAgain = 100000;

// Only a drawing a canvas follows has its outlines built behind the reading: one
// opened to be saved, cut or sent elsewhere would hold them for nothing.
bool outlinesWanted(const CSVGDocument &document)
{
    return document.paintChangeListener() != nullptr;
}

// False when the markup nests deeper than the program keeps; the parse stops there.
// Elements and attributes whose names are not XML names are left out and counted.
// Given builds, each element finished directly below an svg element directly below
// parent is handed over to it.
template <class Source>
bool parseMarkup(CSVGDocument &document, const Source &text, CSVGElement *parent,
                 OutlineBuildWhileReading *builds = nullptr)
{
    int namesLeftOut = 0;
    ValueCache values;
    DocumentReadingIds ids(document);
    MarkupNames names;
    // An element finished directly below the drawing's svg element goes to the builds.
    const auto handOverTopLevel = [&builds](const QVector<CSVGElement *> &open, CSVGElement *finished) {
        if (builds && finished && open.size() == 2 && open.back()->typeId() == CSVGElementType::Svg)
            builds->handOver(finished);
    };
    const int n = text.size();
    int pos = 0;
    QVector<CSVGElement *> stack{parent};
    CSVGElement *current = parent;
    CSVGElement *preserving = nullptr;
    const QString commentTag = QStringLiteral("comment_node");

    auto appendMarkup = [&](const QString &tag, int from, int to) {
        CSVGElement *node = document.createElement(tag);
        if (!node)
            return;
        current->addChild(node, false, false);
        node->setText(text.mid(from, to - from), false);
    };

    while (pos < n) {
        const int runStart = pos;
        // The program's own line element holds its text exactly as it was written.
        if (!preserving && current->typeId() != CSVGElementType::TextContent) {
            while (pos < n && isBlank(text.at(pos)))
                ++pos;
            if (pos >= n)
                break;
        }
        if (text.at(pos) != u'<') {
            const int lt = text.indexOf(u'<', pos);
            if (lt < 0)
                break;
            // A run after a child keeps the blanks that part its words from the child's.
            const bool keepsBlanks =
                current->childCount() > 0 || current->typeId() == CSVGElementType::TextContent;
            const int from = keepsBlanks ? runStart : pos;
            appendTextRun(document, current, text.decode(from, lt - from));
            pos = lt;
            continue;
        }
        const char16_t next = pos + 1 < n ? text.at(pos + 1) : u'\0';
        if (next == u'/') {
            const int gt = text.indexOf(u'>', pos);
            if (gt < 0)
                break;
            // An end tag with nothing open ends nothing: taking the parent off the stack
            // left each later element inside the one before, however deep.
            if (stack.size() < 2) {
                pos = gt + 1;
                continue;
            }
            // A left-out element holds its parent's place on the stack: its end tag
            // ends nothing else.
            const bool leftOut = stack.size() >= 2 && stack.at(stack.size() - 2) == current;
            if (!leftOut)
                current->finishParsing();
            CSVGElement *closed = nullptr;
            if (!stack.isEmpty()) {
                closed = stack.takeLast();
                if (!stack.isEmpty())
                    current = stack.last();
            }
            if (!leftOut && closed && closed == preserving)
                preserving = nullptr;
            if (!leftOut)
                handOverTopLevel(stack, closed);
            pos = gt + 1;
            continue;
        }
        if (next == u'?') {
            const int end = text.indexOf("?>", pos);
            if (end < 0)
                break;
            appendMarkup(commentTag, pos, end + 2);
            pos = end + 2;
            continue;
        }
        if (text.startsWithAt(pos, "<!--")) {
            const int end = text.indexOf("-->", pos);
            if (end < 0)
                break;
            appendMarkup(commentTag, pos, end + 3);
            pos = end + 3;
            continue;
        }
        if (next == u'!') {
            // A CDATA section is recognised whatever follows its keyword, so a style sheet
            // written as <![CDATA[.a{...}]]> stays one section.
            if (text.startsWithAt(pos, "<![CDATA[")) {
                const int end = text.indexOf("]]>", pos + 9);
                if (end < 0)
                    break;
                appendMarkup(QStringLiteral("[CDATA["), pos, end + 3);
                pos = end + 3;
                continue;
            }
            int keyEnd = pos + 2;
            while (keyEnd < n && !isBlank(text.at(keyEnd)) && text.at(keyEnd) != u'>')
                ++keyEnd;
            const QString keyword = text.mid(pos + 2, keyEnd - pos - 2);
            int gt = text.indexOf(u'>', keyEnd);
            // A document type with an internal subset ends after its closing "]".
            const int bracket = text.indexOf(u'[', keyEnd);
            if (keyword == QLatin1String("DOCTYPE") && bracket >= 0 && gt >= 0 && bracket < gt) {
                const int close = text.indexOf(u']', bracket);
                gt = close >= 0 ? text.indexOf(u'>', close) : -1;
            }
            if (gt < 0)
                break;
            // The markup is kept as an element of its keyword's name, which must be a name.
            if (!keyword.isEmpty() && !isXmlName(keyword)) {
                ++namesLeftOut;
                pos = gt + 1;
                continue;
            }
            appendMarkup(keyword.isEmpty() ? commentTag : keyword, pos, gt + 1);
            pos = gt + 1;
            continue;
        }

        // Start tag.
        int nameEnd = pos + 1;
        while (nameEnd < n && !isBlank(text.at(nameEnd)) && text.at(nameEnd) != u'/' &&
               text.at(nameEnd) != u'>')
            ++nameEnd;
        const MarkupNames::Name tagName = names.tag(text, pos + 1, nameEnd - pos - 1);
        const QString &tag = tagName.text;
        const bool named = tagName.isXml;
        if (!named)
            ++namesLeftOut;
        CSVGElement *element = named ? document.createElement(tag) : nullptr;
        if (element) {
            current->addChild(element, false, false);
            // An svg element carries the page size only when the file gives one: a root with
            // just a viewBox is written back without the canvas size as its width and height.
            if (element->typeId() == CSVGElementType::Svg) {
                element->removeAttribute(QStringLiteral("width"));
                element->removeAttribute(QStringLiteral("height"));
            }
        }
        int p = nameEnd;
        bool opened = false;
        bool finished = false; // the tag ended, either way
        bool atEnd = false;
        while (!finished) {
            while (p < n && isBlank(text.at(p)))
                ++p;
            if (p >= n) {
                atEnd = true;
                break;
            }
            if (text.at(p) == u'/' && p + 1 < n && text.at(p + 1) == u'>') {
                p += 2;
                finished = true;
                break;
            }
            if (text.at(p) == u'>') {
                ++p;
                opened = true;
                finished = true;
                break;
            }
            const int eq = text.indexOf(u'=', p);
            if (eq < 0) {
                atEnd = true;
                break;
            }
            int nameEnd = eq; // blanks may stand before the "="
            while (nameEnd > p && isBlank(text.at(nameEnd - 1)))
                --nameEnd;
            const MarkupNames::Name attributeName = names.attribute(text, p, nameEnd - p);
            const QString &name = attributeName.text;
            const bool attributeNamed = attributeName.isXml;
            if (element && !attributeNamed)
                ++namesLeftOut;
            int q = eq + 1;
            while (q < n && text.at(q) != u'"' && text.at(q) != u'\'')
                ++q;
            const int close = q < n ? text.indexOf(text.at(q), q + 1) : -1;
            if (close < 0) {
                if (element && attributeNamed)
                    setReadAttribute(*element, name, QString());
                atEnd = true;
                break;
            }
            if (element && attributeNamed && !takePathBytes(*element, name, text, q + 1, close - q - 1))
                setReadAttribute(*element, name, values.value(text, q + 1, close - q - 1));
            p = close + 1;
        }
        ids.settle();
        if (atEnd)
            break;
        pos = p;
        if (!opened)
            handOverTopLevel(stack, element);
        if (opened && !named) {
            if (stack.size() > kDeepestNesting)
                return false;
            stack.append(current);
        } else if (opened && element) {
            if (stack.size() > kDeepestNesting)
                return false;
            stack.append(element);
            current = element;
            if (element->typeId() == CSVGElementType::Text &&
                element->getAttribute(QStringLiteral("xml:space")) == QLatin1String("preserve"))
                preserving = element;
        }
    }
    ids.noteNamesLeftOut(namesLeftOut);
    return true;
}

} // namespace

bool DocumentReader::parseXml(const QString &text, CSVGElement *parent)
{
    return parseMarkup(m_document, Utf16Source{text}, parent);
}

bool DocumentReader::loadFromText(const QString &text, bool ungroupSingleGroup)
{
    return loadExpected(text, ungroupSingleGroup, 0, 0);
}

bool DocumentReader::loadExpected(const QString &text, bool ungroupSingleGroup, int elements, int withId,
                                  bool buildWhileReading)
{
    CSVGDocument &d = m_document;
    d.clear();
    d.m_readTextLength = text.size();
    d.m_ids.expect(std::size_t(elements), std::size_t(withId));
    OutlineBuildWhileReading builds(d.shapeIndex().workers());
    const bool whole = buildWhileReading && outlinesWanted(d)
                           ? builds.run([&] { return parseMarkup(d, Utf16Source{text}, &d, &builds); })
                           : parseXml(text, &d);
    if (!whole)
        return refuseTooDeep();
    return finishLoading(ungroupSingleGroup);
}

bool DocumentReader::refuseTooDeep()
{
    CSVGDocument &d = m_document;
    d.clear();
    d.m_readNotice.clear();
    finishLoading(false);
    d.m_lastError = QCoreApplication::translate("CSVGDocumentReader", "The drawing nests its elements more than %1 levels deep.").arg(kDeepestNesting);
    return false;
}

QString DocumentReader::limitReferences()
{
    CSVGDocument &d = m_document;
    // Measuring walks every element: a drawing read without a reference needs none of it.
    if (!d.m_referencesMade)
        return QString();
    const ReferenceExpansion::Outcome outcome = ReferenceExpansion::limit(&d, kDeepestNesting, kMostShownAgain);
    if (outcome.referencesLeftOut == 0)
        return QString();
    return QStringLiteral("The drawing shows its shapes again through references more than %L1 times or more "
                          "than %2 levels deep: %3 of its references are left out.")
        .arg(kMostShownAgain)
        .arg(kDeepestNesting)
        .arg(outcome.referencesLeftOut);
}

void DocumentReader::copyDrawing(const CSVGDocument &source)
{
    CSVGDocument &d = m_document;
    if (&source == &d)
        return;
    d.clear();
    d.m_readNotice.clear();
    d.m_readTextLength = source.m_readTextLength;
    if (const CSVGElement *sourceRoot = source.rootElement()) {
        // Only the root is written: what stands beside it in the source is not copied.
        if (CSVGElement *root = ElementTreeCopy::copy(*sourceRoot, d, &d)) {
            // The root's attributes that writing sets, set on the copy's root.
            DocumentWriter::writeRootNamespaces(root);
            root->setAttribute(QStringLiteral("custom_positions"),
                               DocumentWriter::customPositionsText(source.customPositions()), false);
        }
    }
    settleRootAndPage();
    d.clearSelection();
    d.setModified(false);
    d.emitChanged();
}

namespace {
// Top-level shapes worth reading the transforms of on several cores, and how many a
// thread takes at a time: a thread the kernel keeps waiting holds up no more than that.
constexpr int kShortestSharedPlacing = 4096;
constexpr int kShapesPerTake = 512;
} // namespace

void DocumentReader::placeTopLevelShapes(const QVector<CSVGElement *> &top)
{
    SliceWorkers &workers = SliceWorkers::shared();
    if (workers.sliceCount() < 2 || top.size() < kShortestSharedPlacing) {
        for (CSVGElement *child : top) {
            if (child->isShape())
                child->updateMatrix(nullptr, true);
        }
        return;
    }
    // Reading a transform reads its element alone: the transforms are read on several
    // cores, then each shape is placed with its own as updateMatrix would place it, in
    // order. A shape with children is placed the usual way, with them.
    std::vector<CSVGMatrix> own(static_cast<std::size_t>(top.size()));
    std::atomic<int> nextTake{0};
    workers.run([&](int) {
        for (int from = nextTake.fetch_add(kShapesPerTake); from < top.size(); from = nextTake.fetch_add(kShapesPerTake)) {
            const int to = std::min(top.size(), from + kShapesPerTake);
            for (int i = from; i < to; ++i) {
                const CSVGElement *child = top.at(i);
                if (child->isShape() && child->childCount() == 0)
                    own[static_cast<std::size_t>(i)] = child->transformMatrix();
            }
        }
    });
    for (int i = 0; i < top.size(); ++i) {
        CSVGElement *child = top.at(i);
        if (!child->isShape())
            continue;
        if (child->childCount() == 0) {
            child->placeWithTransform(own[static_cast<std::size_t>(i)]);
            child->emitChanged();
        } else {
            child->updateMatrix(nullptr, true);
        }
    }
}

void DocumentReader::settleRootAndPage()
{
    CSVGDocument &d = m_document;
    d.noteContentChange();
    d.m_root = nullptr;
    for (CSVGElement *child : d.children()) {
        if (child->typeId() == CSVGElementType::Svg) {
            d.m_root = child;
            break;
        }
    }
    if (!d.m_root) {
        CSVGElement *root = d.createElement(QStringLiteral("svg"));
        root->setAttribute(QStringLiteral("viewBox"),
                           QStringLiteral("0 0 %1 %2").arg(d.m_canvasWidth).arg(d.m_canvasHeight), false);
        const QVector<CSVGElement *> others = d.children();
        d.addChild(root, true, false);
        d.m_root = root;
        for (CSVGElement *other : others)
            root->appendChild(other, false);
    }

    // The reading's own notice, if any, follows the one about references.
    const QString names = d.m_readNotice;
    d.m_readNotice = limitReferences();
    if (!names.isEmpty())
        d.m_readNotice = d.m_readNotice.isEmpty() ? names : d.m_readNotice + QLatin1Char(' ') + names;

    const QString width = d.m_root->getAttribute(QStringLiteral("width"));
    const QString height = d.m_root->getAttribute(QStringLiteral("height"));
    QString viewBox = d.m_root->getAttribute(QStringLiteral("viewBox"));
    const QString positions = d.m_root->getAttribute(QStringLiteral("custom_positions"));

    d.m_customPositions = QJsonArray();
    if (!positions.isEmpty()) {
        const QByteArray raw = QByteArray::fromBase64(positions.toUtf8());
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QJsonDocument json = QJsonDocument::fromBinaryData(raw);
        QT_WARNING_POP
        if (json.isArray())
            d.m_customPositions = json.array();
    }

    viewBox.replace(QLatin1Char(','), QLatin1Char(' ')).replace(QLatin1Char(';'), QLatin1Char(' '));
    const QStringList parts = viewBox.split(QLatin1Char(' '));
    QString boxWidth = width, boxHeight = height;
    if (parts.size() == 4) {
        boxWidth = parts.at(2);
        boxHeight = parts.at(3);
    }
    const QString widthText = (!width.isEmpty() && !width.contains(QLatin1Char('%'))) ? width : boxWidth;
    const QString heightText = (!height.isEmpty() && !height.contains(QLatin1Char('%'))) ? height : boxHeight;
    // A percentage is relative to a viewer, never a page size.
    const int w = widthText.contains(QLatin1Char('%')) ? 0 : CSVGContext::textToInt(widthText);
    const int h = heightText.contains(QLatin1Char('%')) ? 0 : CSVGContext::textToInt(heightText);
    if (w > 0)
        d.m_canvasWidth = w;
    if (h > 0)
        d.m_canvasHeight = h;

    placeTopLevelShapes(d.m_root->children());
}

bool DocumentReader::finishLoading(bool ungroupSingleGroup)
{
    CSVGDocument &d = m_document;
    settleRootAndPage();

    const double ox = CSVGContext::textToNumber(d.m_root->getAttribute(QStringLiteral("originx")));
    const double oy = CSVGContext::textToNumber(d.m_root->getAttribute(QStringLiteral("originy")));
    if (ox != 0 || oy != 0) {
        for (CSVGElement *child : d.m_root->children()) {
            if (!child->isShape())
                continue;
            CSVGMatrix shift;
            shift.translate(-ox + 0.1, -oy + 0.1);
            child->setAttribute(QStringLiteral("transform"), child->composeTransform(shift).toString(), true);
            child->updateMatrix(nullptr, true);
        }
    }

    if (ungroupSingleGroup) {
        // Only a lone group is selected, to be dissolved: selecting every group of a
        // drawing of many, to count them, had each one signal and be marked.
        CSVGElement *lone = nullptr;
        int groups = 0;
        for (CSVGElement *child : d.m_root->children()) {
            if (child->typeId() == CSVGElementType::G && !child->isLocked()) {
                lone = child;
                ++groups;
            }
        }
        if (groups == 1) {
            d.selectElement(lone, QColor(Qt::green));
            d.ungroupSelection();
        }
    }
    d.clearSelection();
    d.emitChanged();
    return true;
}

bool DocumentReader::openFile(const QString &path)
{
    CSVGDocument &d = m_document;
    d.m_lastError.clear();
    if (path.isEmpty()) {
        d.m_lastError = QCoreApplication::translate("CSVGDocumentReader", "No file name given.");
        return false;
    }
    // Read first: the open drawing is replaced only when the file could be read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        d.m_lastError = FileErrorText::openForReading(path, file.errorString());
        return false;
    }
    // One buffer holds the whole file; a larger one would be read in part.
    const qint64 size = file.size();
    if (size > kLargestReadableFile) {
        d.m_lastError = QCoreApplication::translate("CSVGDocumentReader", "The file is too large to open (%1 bytes).").arg(size);
        return false;
    }
    // Read into memory, not mapped: a mapped file cut short by another program
    // while it is read would end the process.
    QByteArray bytes;
    // A drawing a canvas follows is painted once read: its last piece goes on a huge
    // page too, held only while the markup is read, well before the painting's peak.
    HugePageBuffer held(size >= kShortestFileOnHugePages ? std::size_t(size) : 0, outlinesWanted(d));
    if (held.data()) {
        const SliceRead read = readInSlices(file.handle(), size, held.data(), size >= kShortestFileReadInSlices);
        if (read.error != 0) {
            d.m_lastError = FileErrorText::fromErrno(read.error, QString::fromLocal8Bit(std::strerror(read.error)));
            return false;
        }
        // Cut short while read: as many bytes as came; grown: read again the usual way,
        // which reads to the end and finds the size changed.
        if (read.grown)
            bytes = file.readAll();
        else
            bytes = QByteArray::fromRawData(held.data(), int(std::min(read.bytes, size)));
    } else {
        bytes = file.readAll();
    }
    if (file.error() != QFileDevice::NoError) {
        d.m_lastError = FileErrorText::fromErrno(EIO, file.errorString());
        return false;
    }
    // A file cut short or changed while it was read would open as a partial drawing.
    if (bytes.size() != size) {
        d.m_lastError = QCoreApplication::translate("CSVGDocumentReader", "The file was not read whole: %1 of %2 bytes.").arg(bytes.size()).arg(size);
        return false;
    }
    // A file that is not well-formed is refused before the open drawing is touched.
    XmlWellFormedness::Problem problem;
    XmlWellFormedness::Tally tally;
    if (XmlWellFormedness::widenUtf16(bytes, problem))
        problem = XmlWellFormedness::check(bytes.constData(), bytes.size(), kDeepestNesting, &tally);
    if (problem.found()) {
        d.m_lastError = problem.describe();
        return false;
    }
    const char *data = bytes.constData();
    int length = bytes.size();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        data += 3;
        length -= 3;
    }
    auto release = [&]() {
        bytes = QByteArray();
        held.release();
        file.close();
    };
    if (const void *nul = std::memchr(data, '\0', static_cast<size_t>(length)))
        length = static_cast<int>(static_cast<const char *>(nul) - data);
    // Most files have no carriage return: a quick look spares the pattern search.
    if (std::memchr(data, '\r', static_cast<size_t>(length))) {
        QByteArray unix(data, length);
        unix.replace("\r\n", "\n");
        release();
        bytes = std::move(unix);
        data = bytes.constData();
        length = bytes.size();
    }

    emit d.readingStarted();
    // A drawing a canvas follows is painted next: the model's classes that fill much of
    // their first chunk take it onto a huge page meanwhile, sparing the window's thread
    // a fault every 4 KiB. One read to be saved or cut keeps that memory.
    struct FirstChunksOnHugePages {
        explicit FirstChunksOnHugePages(bool on) : held(on)
        {
            if (held)
                SmallBlockPool::holdModelFirstChunksCollapsing(true);
        }
        ~FirstChunksOnHugePages()
        {
            if (held)
                SmallBlockPool::holdModelFirstChunksCollapsing(false);
        }
        const bool held;
    } firstChunks(outlinesWanted(d));
    const int cut = path.lastIndexOf(QLatin1Char('\\'));
    d.m_documentLocation = cut >= 0 ? path.left(cut) : path;
    const bool ungroup = CSVGContext::openSettings()->value(QStringLiteral("general/ungroup"), false).toBool();
    if (isAscii(data, static_cast<size_t>(length))) {
        // Read in place: widening the whole file to UTF-16 first would hold it
        // twice, in fresh memory, for the length of the parse.
        d.clear();
        d.m_readTextLength = length;
        d.m_ids.expect(std::size_t(tally.elements), std::size_t(tally.withId));
        // The paths' outlines are built on the workers behind the reading.
        OutlineBuildWhileReading builds(d.shapeIndex().workers());
        const bool whole = outlinesWanted(d)
                               ? builds.run([&] { return parseMarkup(d, AsciiSource{data, length}, &d, &builds); })
                               : parseMarkup(d, AsciiSource{data, length}, &d);
        release();
        if (!whole)
            return refuseTooDeep();
        return finishLoading(ungroup);
    }
    if (length > kLargestWideText) {
        d.m_lastError = QCoreApplication::translate("CSVGDocumentReader", "The file is too large to open (%1 bytes).").arg(length);
        return false;
    }
    // With an explicit length: the bytes hold no zero any more, and the QByteArray
    // overloads would look for one again a byte at a time.
    QString text = QString::fromUtf8(data, length);
    // The bytes are no longer needed: do not hold the file twice while it is parsed.
    release();
    return loadExpected(text, ungroup, tally.elements, tally.withId, true);
}
