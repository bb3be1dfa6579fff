#pragma once

#include "geometry/OutlineRecord.h"

#include <QList>
#include <QObject>

class CActionComposite;
class CSVGDocument;
class CSVGElement;

// Rebuilds shapes into clean pieces: open outlines whose ends meet at the
// precision are joined into closed chains, outlines are nested into pieces
// with holes, and the sources are replaced by the rebuilt elements in one
// undo step. Lives on the caller's stack for one repair.
class CSVGDataRepair : public QObject
{
public:
    // Keeps the non-null shapes of elements; with none, every top-level
    // shape of the document.
    CSVGDataRepair(CSVGDocument *document, const QList<CSVGElement *> &elements, QObject *parent = nullptr);

    // Returns the composite of the replacement, not pushed.
    CActionComposite *run(int precision, bool buildTogether);

    // One closed outline record per chain of open outlines.
    QVector<OutlineRecord> joinOpenOutlines(const QVector<OutlineRecord> &open, int precision);

    // Elements built from the outlines of the top-level non-group shapes.
    QList<CSVGElement *> groupPieces();

    const QList<CSVGElement *> &sources() const { return m_sources; }
    const QList<CSVGElement *> &results() const { return m_results; }

    // Document commands.
    static void repairData(CSVGDocument *document, int precision);
    // Puts every piece with holes formed by top-level shapes into a group of
    // its own, replacing those shapes, as one undo step. Returns the number
    // of groups made.
    static int autoGroup(CSVGDocument *document);

private:
    CSVGDocument *m_document;
    QList<CSVGElement *> m_sources;
    QList<CSVGElement *> m_results;
    QList<CSVGElement *> m_elements;
    bool m_closeChains = true;
};
