#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

class CSVGDocument;
class CSVGElement;
class QIODevice;
class QJsonArray;

// Writes a drawing's element tree as SVG text: as one text, or as UTF-8 handed to a
// device piece by piece. Writing reports the drawing; it leaves whether the drawing
// has unsaved edits as it was.
class DocumentWriter
{
public:
    explicit DocumentWriter(CSVGDocument &document);
    DocumentWriter(const DocumentWriter &) = delete;
    DocumentWriter &operator=(const DocumentWriter &) = delete;

    // The 54 characters in front of a written drawing, with no line break.
    static const QString &declaration();
    // Sets "xmlns", "xmlns:xlink", "version" and a declaration for every prefix in use
    // that the root does not declare yet.
    static void writeRootNamespaces(CSVGElement *root);
    // The same with the prefixed names of the tree gathered already (collectPrefixedNames);
    // markModified as CSVGElement::setAttribute takes it.
    static void writeRootNamespaces(CSVGElement *root, const QSet<QString> &names, bool markModified);
    // Sets the root's attributes that the text carries (namespaces, custom positions)
    // from the prefixed names gathered over the tree; the drawing's modified flag and content
    // revision stay: these attributes follow from the drawing.
    static void prepareRootFor(CSVGDocument &document, const QSet<QString> &names);
    // The root's "custom_positions" as written: the positions as Qt's binary JSON in base64.
    static QString customPositionsText(const QJsonArray &positions);

    // The root and its subtree after prefix; prefix alone when the drawing has no root.
    QString text(const QString &prefix = QString());
    // The same text by reading it back into a copy and writing the copy: the route
    // text() leaves out because it gives the same characters, kept to check that.
    QString textThroughCopy();
    // The declaration and the text as UTF-8, never held as UTF-16 first: half the memory
    // for a file's bytes. The declaration on a line of its own when asked, as saved files have it.
    QByteArray utf8(bool declarationLine = false);
    // The same bytes written to device piece by piece, never held whole. False when a write failed.
    bool writeUtf8(QIODevice &device, bool declarationLine = false);

    // Hands the text written so far to the device of writeUtf8 once it has grown; called
    // by the elements between their children.
    void flush(QString &out);

private:
    // Root attributes set for writing; false without a root.
    bool prepareRoot();
    void writePiece(QString &out);

    CSVGDocument &m_document;
    QIODevice *m_output = nullptr;
    bool m_outputFailed = false;
};
