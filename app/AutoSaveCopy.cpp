#include "app/AutoSaveCopy.h"

#include "app/AutoSaveStore.h"
#include "edit/BackgroundWorker.h"
#include "svg/CSVGDocument.h"
#include "svg/DocumentWriter.h"
#include "svg/SlicedDocumentWriter.h"

#include <QFile>

namespace {
// Time the window gives the text at a stretch: well inside a frame.
constexpr qint64 kSliceNs = 4 * 1000 * 1000;
} // namespace

// One write handed to the worker. The worker sets written; the window's thread
// reads it only after the worker said it is done (its reply, or its end).
struct AutoSaveCopy::Write
{
    QString path;
    QString name;
    QString previous;
    quint64 revision = 0;
    bool written = false;
    bool takenBack = false;
    // The copy was dropped while this was written: its file goes too.
    bool dropped = false;
};

AutoSaveCopy::AutoSaveCopy(CSVGDocument &document, std::function<QString()> name)
    : m_document(document), m_name(std::move(name))
{
    m_slices.setObjectName(QStringLiteral("autosave slices"));
    m_slices.setInterval(0);
    QObject::connect(&m_slices, &QTimer::timeout, [this] { writeSlice(); });
}

AutoSaveCopy::~AutoSaveCopy()
{
    drop();
    settle();
}

bool AutoSaveCopy::isCurrent(const QString &name) const
{
    return !m_path.isEmpty() && name == m_savedName && m_hasRevision && m_document.contentRevision() == m_revision;
}

QStringList AutoSaveCopy::paths() const
{
    QStringList paths;
    if (!m_path.isEmpty())
        paths << m_path;
    if (m_write && !m_write->takenBack && m_write->path != m_path)
        paths << m_write->path;
    return paths;
}

bool AutoSaveCopy::isUnderWay() const
{
    return m_text || (m_write && !m_write->takenBack);
}

void AutoSaveCopy::begin()
{
    // Without a cipher nothing would be written.
    if (isUnderWay() || !AutoSaveStore::hasCipher() || isCurrent(m_name()))
        return;
    m_text = std::make_unique<SlicedDocumentWriter>(m_document);
    m_slices.start();
}

void AutoSaveCopy::writeSlice()
{
    if (!m_text || !m_text->writeFor(kSliceNs))
        return;
    m_slices.stop();
    const quint64 revision = m_text->revision();
    SlicedDocumentWriter::Pieces text = m_text->takePieces();
    m_text.reset();
    post(std::move(text), revision);
}

void AutoSaveCopy::post(SlicedDocumentWriter::Pieces text, quint64 revision)
{
    auto write = std::make_shared<Write>();
    write->name = m_name();
    write->previous = m_path;
    write->path = write->name == m_savedName && !m_path.isEmpty() ? m_path : AutoSaveStore::newCopyPath(write->name);
    write->revision = revision;
    m_write = write;
    if (!m_worker)
        m_worker = std::make_unique<BackgroundWorker>();
    m_worker->post([this, write, text = std::move(text), cipher = AutoSaveStore::cipher(),
                    folder = AutoSaveStore::folder()]() mutable -> BackgroundWorker::Reply {
        const QByteArray whole = SlicedDocumentWriter::joined(text);
        // The pieces are freed here, off the window's thread.
        SlicedDocumentWriter::Pieces().swap(text);
        write->written = !whole.isEmpty() && AutoSaveStore::writeCopy(write->path, whole, cipher, folder);
        return [this, write] { takeBack(*write); };
    });
}

void AutoSaveCopy::takeBack(Write &write)
{
    if (write.takenBack)
        return;
    write.takenBack = true;
    if (!write.written)
        return;
    if (write.dropped) {
        QFile::remove(write.path);
        return;
    }
    // A copy under a new name replaces the one under the old.
    if (!write.previous.isEmpty() && write.previous != write.path)
        QFile::remove(write.previous);
    m_path = write.path;
    m_savedName = write.name;
    m_revision = write.revision;
    m_hasRevision = true;
    // Saved while the copy was written: a saved drawing needs no copy.
    if (!m_document.isModified())
        drop();
}

void AutoSaveCopy::settle()
{
    m_slices.stop();
    m_text.reset();
    if (!m_write || m_write->takenBack)
        return;
    // Going, the worker ends the write under way and drops its reply: taken back here.
    m_worker.reset();
    takeBack(*m_write);
}

bool AutoSaveCopy::writeNow()
{
    settle();
    const QString name = m_name();
    if (isCurrent(name))
        return true;
    const QString previous = m_path;
    const QString path = name == m_savedName && !previous.isEmpty() ? previous : AutoSaveStore::newCopyPath(name);
    const QByteArray text = DocumentWriter(m_document).utf8();
    if (!AutoSaveStore::writeCopy(path, text))
        return false;
    if (!previous.isEmpty() && previous != path)
        QFile::remove(previous);
    m_path = path;
    m_savedName = name;
    m_revision = m_document.contentRevision();
    m_hasRevision = true;
    return true;
}

void AutoSaveCopy::adopt(const QString &path)
{
    settle();
    m_path = path;
    m_savedName = m_name();
    m_revision = m_document.contentRevision();
    m_hasRevision = true;
}

void AutoSaveCopy::drop()
{
    m_slices.stop();
    m_text.reset();
    // Not waited for: a write on the worker removes its file when it is taken back.
    if (m_write && !m_write->takenBack)
        m_write->dropped = true;
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
    m_hasRevision = false;
}
