// Writing a whole drawing as SVG text.
#include "svg/context/CSVGContext.h"
#include "CSVGDocument.h"
#include "PlotOutput.h"

#include <QBuffer>
#include <QJsonDocument>

#include <algorithm>

namespace {
const char *const kSvgNamespace = "http://www.w3.org/2000/svg";
const char *const kXlinkNamespace = "http://www.w3.org/1999/xlink";
// Every prefix we do not know is declared in the program's own namespace.
const char *const kOwnNamespace = "http://www.brivanto.com/dravo/ns";

QString namespaceForPrefix(const QString &prefix)
{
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
    const quint32 words[] = {0x736a6271u, 1u, 12u, 0u, 12u};
    QByteArray bytes;
    for (quint32 w : words) {
        for (int i = 0; i < 4; ++i)
            bytes.append(static_cast<char>((w >> (8 * i)) & 0xff));
    }
    return bytes;
}
} // namespace

const QString &CSVGDocument::declaration()
{
    static const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>");
    return text;
}

void CSVGDocument::writeRootNamespaces()
{
    if (!m_root)
        return;
    m_root->setAttribute(QStringLiteral("xmlns"), QString::fromLatin1(kSvgNamespace), true);
    m_root->setAttribute(QStringLiteral("xmlns:xlink"), QString::fromLatin1(kXlinkNamespace), true);
    m_root->setAttribute(QStringLiteral("version"), QStringLiteral("1.1"), true);
    QSet<QString> names;
    m_root->collectNames(names);
    QStringList prefixes;
    for (const QString &name : names) {
        const int colon = name.indexOf(QLatin1Char(':'));
        if (colon > 0)
            prefixes.append(name.left(colon));
    }
    std::sort(prefixes.begin(), prefixes.end());
    prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
    for (const QString &prefix : prefixes) {
        const QString declarationName = QStringLiteral("xmlns:") + prefix;
        if (!m_root->getAttribute(declarationName).isEmpty())
            continue;
        const QString uri = namespaceForPrefix(prefix);
        if (!uri.isEmpty())
            m_root->setAttribute(declarationName, uri, true);
    }
}

QString CSVGDocument::toSvgText(const CSVGRect &clip, int frameWidth, double frameOverlap, int firstFrame,
                                int lastFrame, bool plotEnd)
{
    if (!clip.isEmpty())
        return declaration() + PlotOutput::plotText(this, clip, frameWidth, frameOverlap, firstFrame, lastFrame, plotEnd);
    // The declaration goes first into the one text: appending the written
    // text to it would hold the whole drawing's text twice.
    return writeDocumentText(false, declaration());
}

QString CSVGDocument::serialize(const CSVGRect &clip, int frameWidth, double frameOverlap, int firstFrame,
                                int lastFrame, bool plotEnd)
{
    if (!clip.isEmpty())
        return PlotOutput::plotText(this, clip, frameWidth, frameOverlap, firstFrame, lastFrame, plotEnd);
    return writeDocumentText(false, QString());
}

QString CSVGDocument::serializeThroughCopy()
{
    return writeDocumentText(true, QString());
}

bool CSVGDocument::prepareRootForWriting()
{
    // Which ids are referenced follows the drawing as it is written.
    collectReferences();
    writeRootNamespaces();
    if (!m_root)
        return false;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QByteArray binary = QJsonDocument(m_customPositions).toBinaryData();
    QT_WARNING_POP
    if (binary.isEmpty())
        binary = emptyBinaryJsonArray();
    m_root->setAttribute(QStringLiteral("custom_positions"), QString::fromLatin1(binary.toBase64()), true);
    return true;
}

void CSVGDocument::flushWrittenText(QString &out)
{
    // Small pieces: the UTF-16 text never grows beyond what stays in the cache.
    if (!m_utf8Output || out.size() < 32768)
        return;
    writeUtf8Piece(out);
}

void CSVGDocument::writeUtf8Piece(QString &out)
{
    const QByteArray piece = out.toUtf8();
    out.resize(0);
    // After a refused write the rest is not written: the caller reports the failure.
    if (m_utf8OutputFailed)
        return;
    if (m_utf8Output->write(piece) != piece.size())
        m_utf8OutputFailed = true;
}

bool CSVGDocument::writeSvgUtf8(QIODevice &device, bool declarationLine)
{
    const bool wasModified = m_modified;
    QByteArray declared = declaration().toUtf8();
    if (declarationLine)
        declared += '\n';
    if (device.write(declared) != declared.size())
        return false;
    if (!prepareRootForWriting()) {
        m_modified = wasModified;
        return true;
    }
    QString piece;
    piece.reserve(65536);
    m_idRegistrationOn = false;
    m_utf8Output = &device;
    m_utf8OutputFailed = false;
    m_root->writeXml(piece, 0, CSVGRect());
    writeUtf8Piece(piece);
    const bool written = !m_utf8OutputFailed;
    m_utf8Output = nullptr;
    m_idRegistrationOn = true;
    m_modified = wasModified;
    return written;
}

QByteArray CSVGDocument::toSvgUtf8(bool declarationLine)
{
    QByteArray bytes;
    // About the length read: a drawing opened and saved again is not copied as it grows.
    const qint64 expected = qint64(declaration().size()) + m_readTextLength + m_readTextLength / 16 + 256;
    if (expected < 0x7fffffff)
        bytes.reserve(int(expected));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeSvgUtf8(buffer, declarationLine);
    return bytes;
}

QString CSVGDocument::writeDocumentText(bool throughCopy, const QString &prefix)
{
    // Writing reports the drawing; it does not change whether it has unsaved edits.
    const bool wasModified = m_modified;
    if (!prepareRootForWriting()) {
        m_modified = wasModified;
        return prefix;
    }
    m_idRegistrationOn = false;

    QString first = throughCopy ? QString() : prefix;
    const qint64 expected = qint64(first.size()) + m_readTextLength + m_readTextLength / 16 + 256;
    if (expected < 0x7fffffff / 2)
        first.reserve(int(expected));
    m_root->writeXml(first, 0, CSVGRect());

    QString result = throughCopy ? prefix : QString();
    if (!throughCopy) {
        result = std::move(first);
    } else {
        CSVGDocument copy;
        copy.loadFromText(first, false);
        copy.writeRootNamespaces();
        if (CSVGElement *root = copy.rootElement()) {
            for (CSVGElement *child : root->children()) {
                if (child->isShape())
                    child->updateMatrix(nullptr, true);
            }
            result.reserve(prefix.size() + first.size());
            root->writeXml(result, 0, CSVGRect());
        }
    }
    m_idRegistrationOn = true;
    m_modified = wasModified;
    return result;
}
