#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <memory_resource>
#include <string>
#include <vector>

class CSVGDocument;
class CSVGElement;

// Writes the same UTF-8 text as DocumentWriter::utf8() a slice of time at a time, so
// that a large drawing is written between the window's events. Each slice goes on
// where the last one stopped; a drawing changed since the last slice is written
// again from its start (the change is seen by the document's content revision, so
// no element the walk holds is touched after a change).
class SlicedDocumentWriter
{
public:
    explicit SlicedDocumentWriter(CSVGDocument &document);
    SlicedDocumentWriter(const SlicedDocumentWriter &) = delete;
    SlicedDocumentWriter &operator=(const SlicedDocumentWriter &) = delete;

    // Writes on for about budgetNs nanoseconds; true once the whole text is written.
    bool writeFor(qint64 budgetNs);
    bool isDone() const { return m_phase == Phase::Done; }
    // The whole text, once done; the writer is spent afterwards.
    QByteArray takeUtf8();
    // The same text in the pieces it was written in, to be joined away from the
    // window: one growing block would be copied whole each time it grows. Each
    // piece lies in memory mapped for it alone, in ordinary pages: fresh huge pages
    // of the heap cost the window milliseconds each.
    using Pieces = std::vector<std::pmr::string>;
    Pieces takePieces();
    static QByteArray joined(const Pieces &pieces);
    // The drawing's content revision the finished text is of.
    quint64 revision() const { return m_revision; }
    // Times the drawing changed under the writer and it began again.
    int restarts() const { return m_restarts; }

private:
    enum class Phase { Start, Names, Text, Done };
    struct Frame
    {
        CSVGElement *element;
        int next;
        int indent;
        int childIndent;
    };

    void begin();
    void beginText();
    // One element's step of the walk; false when there is nothing left.
    bool stepNames();
    bool stepText();
    void flush(bool always);

    CSVGDocument &m_document;
    Phase m_phase = Phase::Start;
    quint64 m_revision = 0;
    quint64 m_drawing = 0;
    int m_restarts = 0;
    std::vector<Frame> m_stack;
    QSet<QString> m_names;
    QString m_piece;
    void addPiece(const QByteArray &bytes);

    Pieces m_pieces;
};
