// Writing a whole drawing as SVG text.
#include "svg/context/CSVGContext.h"
#include "DocumentWriter.h"
#include "CSVGDocument.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace documentwriter_detail {
const char *const kSvgNamespace = "http://www.w3.org/2000/svg";
const char *const kXlinkNamespace = "http://www.w3.org/1999/xlink";
// Every prefix we do not know is declared in the program's own namespace.
const char *const kOwnNamespace = "http://www.brivanto.com/dravo/ns";

// An unknown prefix and a prefix with an empty entry are different answers: the first gets the
// program's own namespace, the second an empty string, which writeRootNamespaces() takes as
// "declare nothing".
QString namespaceForPrefix(const QString &prefix)
{
    // "xml" and "xmlns" are reserved by XML itself, so they are listed with no address; without
    // these entries they would fall through to the program's own namespace and be declared
    // wrongly.
    static const QMap<QString, QString> table = {
        {QStringLiteral("dc"), QStringLiteral("http://purl.org/dc/elements/1.1/")},
        {QStringLiteral("cc"), QStringLiteral("http://creativecommons.org/ns#")},
        {QStringLiteral("rdf"), QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#")},
        {QStringLiteral("svg"), QString::fromLatin1(kSvgNamespace)},
        {QStringLiteral("xlink"), QString::fromLatin1(kXlinkNamespace)},
        {QStringLiteral("sodipodi"), QStringLiteral("http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd")},
        {QStringLiteral("inkscape"), QStringLiteral("http://www.inkscape.org/namespaces/inkscape")},
        {QStringLiteral("xmlns"), QString()},
        {QStringLiteral("xml"), QString()},
    };
    auto it = table.constFind(prefix);
    return it != table.constEnd() ? it.value() : QString::fromLatin1(kOwnNamespace);
}
// Qt's binary JSON writer gives no bytes for an empty array; the file format still carries
// one: the "qbjs" header, version 1, and an array base of 12 bytes with no entries.
QByteArray emptyBinaryJsonArray()
{
    // The last word repeats 12 as the array's own size, so the result is 20 bytes long.
    const quint32 words[] = {0x736a6271u, 1u, 12u, 0u, 12u};
    QByteArray bytes;
    for (quint32 w : words) {
        // The low byte goes first whatever the host's byte order: 0x736a6271 gives 71 62 6a 73,
        // which reads "qbjs".
        for (int i = 0; i < 4; ++i)
            bytes.append(static_cast<char>((w >> (8 * i)) & 0xff));
    }
    return bytes;
}
} // namespace documentwriter_detail

DocumentWriter::DocumentWriter(CSVGDocument &document) : m_document(document) {}

const QString &DocumentWriter::declaration()
{
    static const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>");
    return text;
}

// Accepts null, as textThroughCopy() passes the copy's root unchecked.
void DocumentWriter::writeRootNamespaces(CSVGElement *root)
{
    if (!root)
        return;
    QSet<QString> names;
    root->collectPrefixedNames(names);
    writeRootNamespaces(root, names, true);
}

void DocumentWriter::writeRootNamespaces(CSVGElement *root, const QSet<QString> &names, bool markModified)
{
    if (!root)
        return;
    // These three are set on every call, replacing what the root had, whereas the prefixes below
    // keep a declaration that is already there.
    root->setAttribute(QStringLiteral("xmlns"), QString::fromLatin1(documentwriter_detail::kSvgNamespace), markModified);
    root->setAttribute(QStringLiteral("xmlns:xlink"), QString::fromLatin1(documentwriter_detail::kXlinkNamespace), markModified);
    root->setAttribute(QStringLiteral("version"), QStringLiteral("1.1"), markModified);
    QStringList prefixes;
    for (const QString &name : names) {
        // A name without a colon gives -1 and one starting with a colon gives 0; neither has a
        // prefix to declare.
        const int colon = name.indexOf(QLatin1Char(':'));
        if (colon > 0)
            prefixes.append(name.left(colon));
    }
    // A QSet has no fixed order, so sorting keeps the order of the new declarations the same from
    // run to run. It also puts equal prefixes side by side, which std::unique needs: "dc:title",
    // "cc:Work" and "dc:date" leave "cc" and "dc".
    std::sort(prefixes.begin(), prefixes.end());
    prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
    for (const QString &prefix : prefixes) {
        const QString declarationName = QStringLiteral("xmlns:") + prefix;
        if (!root->getAttribute(declarationName).isEmpty())
            continue;
        const QString uri = documentwriter_detail::namespaceForPrefix(prefix);
        if (!uri.isEmpty())
            root->setAttribute(declarationName, uri, markModified);
    }
}

// Both text() and writeUtf8() call this before writing, since the namespaces have to be on the
// root before its start tag is written. References are collected even when there is no root.
bool DocumentWriter::prepareRoot()
{
    // Which ids are referenced follows the drawing as it is written.
    m_document.collectReferences();
    CSVGElement *root = m_document.rootElement();
    if (!root)
        return false;
    QSet<QString> names;
    root->collectPrefixedNames(names);
    prepareRootFor(m_document, names);
    return true;
}

void DocumentWriter::prepareRootFor(CSVGDocument &document, const QSet<QString> &names)
{
    CSVGElement *root = document.rootElement();
    if (!root)
        return;
    // Setting attributes may touch the flag and the revision, so both are saved first and put back
    // at the end. The revision comes last, which also undoes any effect setModified() has on it.
    const bool wasModified = document.isModified();
    const quint64 revision = document.contentRevision();
    writeRootNamespaces(root, names, false);
    // Not marked: a dirty root has the whole drawing entered in the shape index again.
    root->setAttribute(QStringLiteral("custom_positions"), customPositionsText(document.customPositions()), false);
    document.setModified(wasModified);
    document.m_contentRevision = revision;
}

QString DocumentWriter::customPositionsText(const QJsonArray &positions)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QByteArray binary = QJsonDocument(positions).toBinaryData();
    QT_WARNING_POP
    if (binary.isEmpty())
        binary = documentwriter_detail::emptyBinaryJsonArray();
    // Base64 is plain ASCII, so Latin-1 loses nothing; the 20 bytes of an empty array become 28
    // characters.
    return QString::fromLatin1(binary.toBase64());
}

// Without a device, as in text(), this does nothing and the whole text gathers in out. Each piece
// is encoded by itself, so it must end between whole characters, which a call between children
// ensures.
void DocumentWriter::flush(QString &out)
{
    // Small pieces: the UTF-16 text never grows beyond what stays in the cache.
    if (!m_output || out.size() < 32768)
        return;
    writePiece(out);
}

void DocumentWriter::writePiece(QString &out)
{
    // The text is dropped even after a failure, so memory stays bounded while the elements finish
    // their walk. resize(0) keeps the reserved capacity for the next piece.
    const QByteArray piece = out.toUtf8();
    out.resize(0);
    // After a refused write the rest is not written: the caller reports the failure.
    if (m_outputFailed)
        return;
    // A short count is a failure just as -1 is; the flag then holds until the next writeUtf8().
    if (m_output->write(piece) != piece.size())
        m_outputFailed = true;
}

bool DocumentWriter::writeUtf8(QIODevice &device, bool declarationLine)
{
    const bool wasModified = m_document.isModified();
    QByteArray declared = declaration().toUtf8();
    if (declarationLine)
        declared += '\n';
    // The declaration goes out before the root is looked for, so a drawing without a root yields
    // the declaration alone and counts as written.
    if (device.write(declared) != declared.size())
        return false;
    if (!prepareRoot()) {
        m_document.setModified(wasModified);
        return true;
    }
    QString piece;
    piece.reserve(65536);
    // Registration of ids is off only while the elements write; each path past this point must
    // turn it on again.
    m_document.ids().setRegistrationOn(false);
    m_output = &device;
    m_outputFailed = false;
    // The previous writer is remembered and put back, so a write started during another one leaves
    // the outer one in place.
    DocumentWriter *const outer = m_document.m_streamingWriter;
    m_document.m_streamingWriter = this;
    m_document.rootElement()->writeXml(piece, 0, CSVGRect());
    // Sends the remainder that never reached the size flush() waits for; without it the end of the
    // drawing would be missing.
    writePiece(piece);
    m_document.m_streamingWriter = outer;
    const bool written = !m_outputFailed;
    // With no device set, a later flush() on this writer is harmless and keeps no pointer to the
    // caller's device.
    m_output = nullptr;
    m_document.ids().setRegistrationOn(true);
    m_document.setModified(wasModified);
    return written;
}

QByteArray DocumentWriter::utf8(bool declarationLine)
{
    QByteArray bytes;
    // About the length read: a drawing opened and saved again is not copied as it grows.
    const qint64 readLength = m_document.m_readTextLength;
    // A sixteenth and 256 bytes are added as slack: 160000 read gives 54 + 160000 + 10000 + 256 =
    // 170310. The sum is 64-bit, and a value that does not fit an int skips the reservation.
    const qint64 expected = qint64(declaration().size()) + readLength + readLength / 16 + 256;
    if (expected < 0x7fffffff)
        bytes.reserve(int(expected));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeUtf8(buffer, declarationLine);
    return bytes;
}

QString DocumentWriter::text(const QString &prefix)
{
    // Writing reports the drawing; it does not change whether it has unsaved edits.
    const bool wasModified = m_document.isModified();
    if (!prepareRoot()) {
        m_document.setModified(wasModified);
        return prefix;
    }
    m_document.ids().setRegistrationOn(false);
    QString result = prefix;
    const qint64 readLength = m_document.m_readTextLength;
    const qint64 expected = qint64(result.size()) + readLength + readLength / 16 + 256;
    // The limit is half that of utf8() because each QString character takes two bytes.
    if (expected < 0x7fffffff / 2)
        result.reserve(int(expected));
    m_document.rootElement()->writeXml(result, 0, CSVGRect());
    m_document.ids().setRegistrationOn(true);
    m_document.setModified(wasModified);
    return result;
}

// The order matters: the copy is read from text(), gets its namespaces and has the matrices of its
// top-level shapes updated before it is written. Marking the copy modified does not reach this
// drawing, and the copy ends with the call.
QString DocumentWriter::textThroughCopy()
{
    const QString first = text();
    if (!m_document.rootElement())
        return QString();
    QString result;
    CSVGDocument copy;
    copy.loadFromText(first, false);
    writeRootNamespaces(copy.rootElement());
    if (CSVGElement *root = copy.rootElement()) {
        for (CSVGElement *child : root->children()) {
            if (child->isShape())
                child->updateMatrix(nullptr, true);
        }
        result.reserve(first.size());
        root->writeXml(result, 0, CSVGRect());
    }
    return result;
}
