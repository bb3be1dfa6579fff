#include "app/CSVGView.h"
#include "svg/DocumentWriter.h"

#include "app/UserChooser.h"
#include "app/SafeFileWrite.h"
#include "cloud/SaveFile.h"
#include "edit/CSVGSelectionQueries.h"
#include "geometry/WarningPrompter.h"
#include "app/DrawingImages.h"

#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

namespace {

QString saveAsCaption()
{
    return QStringLiteral("save as");
}

// Asks for an export name; empty when cancelled.
QString exportName(QWidget *parent, const QString &filter)
{
    return UserChooser::current().saveFileName(parent, saveAsCaption(), QStringLiteral("new file"), filter);
}

} // namespace

// A saved file: the declaration, one line feed, then the drawing, all from the
// UTF-8 writer that autosave and the cloud save use.
QString CSVGView::fileText()
{
    return QString::fromUtf8(DocumentWriter(m_document).utf8(true));
}

bool CSVGView::save()
{
    if (m_filePath.isEmpty()) {
        QString name;
        return fileSaveAs(name);
    }
    QString error;
    const auto write = [this](QIODevice &file) { return DocumentWriter(m_document).writeUtf8(file, true); };
    if (!writeFileSafely(m_filePath, write, &error)) {
        // The old file stays as it was and the drawing keeps its changes.
        WarningPrompter::current().warning(CSVGView::tr("Warning"),
                                           tr("The file %1 could not be saved: %2").arg(m_filePath, error));
        return false;
    }
    m_document.setModified(false);
    return true;
}

bool CSVGView::fileSaveAs(QString &name)
{
    QString chosen = UserChooser::current().saveFileName(this, saveAsCaption(),
                                                         CSVGSelectionQueries::filePath(&m_document, m_session),
                                                         QStringLiteral("svg(*.svg)"));
    if (chosen.isEmpty())
        return false;
    // Only ".svg" files open again.
    if (!chosen.endsWith(QLatin1String(".svg")))
        chosen += QLatin1String(".svg");
    const QString previous = m_filePath;
    m_filePath = chosen;
    if (!save()) {
        m_filePath = previous;
        return false;
    }
    name = QFileInfo(chosen).fileName();
    return true;
}

QImage CSVGView::thumbnailImage()
{
    // The thumbnail is drawn over the contents, not over the page's viewBox.
    QString text = m_document.toSvgText();
    text.remove(QRegularExpression(QStringLiteral("viewBox=\"(.*)\""),
                                   QRegularExpression::InvertedGreedinessOption));
    return DrawingImages::renderToImage(nullptr, text, QStringLiteral("png"), 300, 300, nullptr, 0);
}

bool CSVGView::saveThumbnail(const QString &path)
{
    return thumbnailImage().save(path);
}

void CSVGView::fileSaveASPng()
{
    const QString name = exportName(this, QStringLiteral("png(*.png)"));
    if (name.isEmpty())
        return;
    const QImage image = DrawingImages::renderSvgTextToImage(m_document.toSvgText(), QStringLiteral("png"));
    if (!image.save(name))
        WarningPrompter::current().warning(CSVGView::tr("Warning"), tr("The file %1 could not be saved.").arg(name));
}

void CSVGView::fileSaveASJpg()
{
    const QString name = exportName(this, QStringLiteral("jpg(*.jpg)"));
    if (name.isEmpty())
        return;
    const QImage image = DrawingImages::renderSvgTextToImage(m_document.toSvgText(), QStringLiteral("jpg"));
    if (!image.save(name, "JPG", 100))
        WarningPrompter::current().warning(CSVGView::tr("Warning"), tr("The file %1 could not be saved.").arg(name));
}

void CSVGView::fileSaveASDxf()
{
    // No DXF writer exists: the name is asked for and nothing is written.
    exportName(this, QStringLiteral("dxf(*.dxf)"));
}

bool CSVGView::reloadFile()
{
    if (m_filePath.isEmpty())
        return false;
    // The document is replaced only when the file could be read.
    if (!openFile(m_filePath)) {
        WarningPrompter::current().warning(CSVGView::tr("Warning"), tr("The file %1 could not be opened: %2")
                                                                          .arg(m_filePath, m_document.lastError()));
        return false;
    }
    m_document.setModified(false);
    return true;
}

void CSVGView::fileSave()
{
    const QByteArray text = DocumentWriter(m_document).utf8();
    if (text.isEmpty())
        return;
    SaveFile dialog(this);
    dialog.setDocument(text, thumbnailImage());
    // Stored and registered: the drawing is saved, as after a save to a file,
    // unless it changed while the save was on its way.
    connect(&dialog, &SaveFile::saveFinished, this, [this, text](const QString &failure) {
        if (failure.isEmpty() && DocumentWriter(m_document).utf8() == text)
            m_document.setModified(false);
    });
    dialog.exec();
}
