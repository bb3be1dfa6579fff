#pragma once

#include <QString>
#include <QVector>

class CSVGDocument;
class CSVGElement;

// Reads SVG text into a document's element tree: a small lenient single-pass XML
// reader of our own. A whole drawing (openFile, loadFromText) replaces the open one
// and sets the page from the root; markup read below a parent (parseXml) joins it.
// Why a reading failed, and what it left out, stay with the document (lastError,
// readNotice).
class DocumentReader
{
public:
    explicit DocumentReader(CSVGDocument &document) : m_document(document) {}
    DocumentReader(const DocumentReader &) = delete;
    DocumentReader &operator=(const DocumentReader &) = delete;

    // The file replaces the drawing only when it could be read whole and is well-formed.
    bool openFile(const QString &path);
    bool loadFromText(const QString &text, bool ungroupSingleGroup);
    // False when the markup nests deeper than the program keeps; the reading stops there.
    bool parseXml(const QString &text, CSVGElement *parent);
    // Replaces the drawing with a copy of source's made in memory: what writing source
    // and reading the text gives (its root as written, the page and matrices as read),
    // except that the copy is not moved by the root's origin again, as a file is.
    // Source is left as it is.
    void copyDrawing(const CSVGDocument &source);

private:
    // As loadFromText, the document's ids sized for elements (withId with an id) first;
    // the paths' outlines built behind the reading when asked.
    bool loadExpected(const QString &text, bool ungroupSingleGroup, int elements, int withId,
                      bool buildWhileReading = false);
    // Everything of a load after the markup has been read into the document.
    bool finishLoading(bool ungroupSingleGroup);
    // The root found or made, the references limited, the page size, custom positions
    // and the top-level shapes' matrices taken from it.
    void settleRootAndPage();
    // Each top-level shape's matrix as updateMatrix(nullptr, true) sets it, signal and all.
    void placeTopLevelShapes(const QVector<CSVGElement *> &top);
    // Leaves an empty drawing and says why the text was refused.
    bool refuseTooDeep();
    // Leaves out the references that would show too much; what was left out, for the user.
    QString limitReferences();

    CSVGDocument &m_document;
};
