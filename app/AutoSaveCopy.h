#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "svg/SlicedDocumentWriter.h"

class BackgroundWorker;
class CSVGDocument;

// The enciphered copy of one canvas's unsaved drawing (AutoSaveStore holds the
// files). A copy is taken in two halves that never hold the window long: the
// text a few milliseconds at a time between the window's events, then the
// cipher and the file on a worker thread, the result taken back between events.
// Nothing at all is done while the drawing is as it was at the last copy.
class AutoSaveCopy
{
public:
    // name gives the drawing's name for its copy when one is written.
    AutoSaveCopy(CSVGDocument &document, std::function<QString()> name);
    // Lets a write under way end and removes the copy.
    ~AutoSaveCopy();
    AutoSaveCopy(const AutoSaveCopy &) = delete;
    AutoSaveCopy &operator=(const AutoSaveCopy &) = delete;

    QString path() const { return m_path; }
    // The copy's path and the one a write under way writes to, when another.
    QStringList paths() const;
    // Begins a copy unless one is under way or the last one is of the drawing as it is.
    void begin();
    // A copy begun and not yet taken back.
    bool isUnderWay() const;
    // Writes the copy here and now, after any under way; false when it could not be written.
    bool writeNow();
    // A copy read back: it stands for the drawing as it is now.
    void adopt(const QString &path);
    // Removes the copy, and the one a write under way makes once it has ended.
    void drop();

private:
    struct Write;
    bool isCurrent(const QString &name) const;
    void writeSlice();
    void post(SlicedDocumentWriter::Pieces text, quint64 revision);
    void takeBack(Write &write);
    // Ends the text under way and waits for the write under way.
    void settle();

    CSVGDocument &m_document;
    std::function<QString()> m_name;
    QString m_path;
    QString m_savedName;
    quint64 m_revision = 0;
    bool m_hasRevision = false;
    std::unique_ptr<SlicedDocumentWriter> m_text;
    QTimer m_slices;
    std::shared_ptr<Write> m_write;
    std::unique_ptr<BackgroundWorker> m_worker;
};
