/*
 * Manages the drawing tabs: it creates, selects, names and closes them and loads files or account
 * data into them. Drawings sit before the last tab, a page that starts a new drawing when
 * selected. currentView follows the selected drawing and is what the window's other commands act
 * on, so each path that changes tabs has to set it. The removingTab flag silences
 * tabcurrentChanged while a close picks the next tab itself.
 */
#include "app/CMainFrame.h"

#include "app/CNewFileView.h"
#include "app/CSVGScene.h"
#include "app/CSVGView.h"
#include "app/CTabWidgetEx.h"
#include "app/MainFrameHost.h"
#include "app/PastePreview.h"
#include "edit/CSVGTools.h"

#include <QAction>
#include <QFileInfo>
#include <QGraphicsPathItem>
#include <QMessageBox>
#include <QTabBar>

CSVGView *CMainFrame::insertView(const QString &text, const QString &toolTip)
{
    auto *view = new CSVGView(this);
    // Inserting at count - 1 keeps the new-file page last: with three tabs the view takes index 2
    // and that page moves to 3.
    const int index = m_tabs->insertTab(m_tabs->count() - 1, view, text);
    m_tabs->setCurrentIndex(index);
    m_tabs->setTabToolTip(m_tabs->indexOf(view), toolTip);
    currentView = view;
    connect(view, &CSVGView::finishedTextEditor, this, &CMainFrame::drawtextfinished);
    return view;
}

void CMainFrame::tabcurrentChanged(int index)
{
    // During a close the selection can land briefly on the new-file page, which would open an
    // unwanted drawing here.
    if (removingTab)
        return;
    currentView = nullptr;
    if (index >= 0 && index < m_tabs->count()) {
        QWidget *page = m_tabs->widget(index);
        if (qobject_cast<CNewFileView *>(page)) {
            fileNew();
        } else if (auto *view = qobject_cast<CSVGView *>(page)) {
            currentView = view;
            PastePreview &preview = m_host.pastePreview();
            // A pending paste follows the user: addItem takes the preview item out of the scene it
            // was in, and the tool lets it be placed in this drawing.
            if (!preview.isEmpty()) {
                view->svgScene()->addItem(preview.item());
                view->setTool(CSVGTools::PlaceCopy);
            }
        }
    }
    if (currentView) {
        if (imageWindow && imageWindow->isVisible())
            imageWindow->close();
        showModelAlbum(currentView->isModelAlbumShown());
    }
    updateActions();
}

void CMainFrame::fileNew()
{
    const QString base = tr("New File");
    QString name = tr("New File1");
    // The last drawing is second from the end. After "New File3" comes "New File4"; if the rest of
    // its label is no number, counting starts again at 1.
    const QString last = m_tabs->count() >= 2 ? m_tabs->tabText(m_tabs->count() - 2) : QString();
    if (last.startsWith(base)) {
        QString digits = last;
        digits.remove(base);
        bool ok = false;
        int n = digits.toInt(&ok, 10);
        if (!ok)
            n = 0;
        name = base + QString::number(n + 1);
    }
    CSVGView *view = insertView(name, name);
    view->fitToContents();
    currentView = view;
    view->setDesignName(name);
    updateActions();
}

// Closes one tab after asking the user. The new-file page is left alone, and an index without a
// page merely refreshes the actions.
void CMainFrame::tabClose(int index)
{
    removingTab = false;
    QWidget *page = m_tabs->widget(index);
    if (!page) {
        updateActions();
        return;
    }
    if (qobject_cast<CNewFileView *>(page))
        return;
    const int count = m_tabs->count();
    // True for the last drawing, such as index 2 of four tabs. Its removal would move the
    // selection to the new-file page, so change handling is muted and the left neighbour is chosen
    // below.
    if (count == index + 2)
        removingTab = true;
    if (!confirmCloseTab(page)) {
        removingTab = false;
        updateActions();
        return;
    }
    currentView = nullptr;
    m_tabs->removeTab(index);
    // A closed drawing goes with its tab: kept alive it would go on autosaving.
    page->deleteLater();
    if (removingTab) {
        // For index 0 this is -1, which selects nothing; the count test below then supplies a new
        // drawing.
        m_tabs->setCurrentIndex(index - 1);
        if (auto *view = qobject_cast<CSVGView *>(m_tabs->currentWidget())) {
            currentView = view;
            showModelAlbum(view->isModelAlbumShown());
        }
        removingTab = false;
    }
    // The count was taken before the removal, so 2 means that just the new-file page is left.
    if (count == 2)
        fileNew();
    updateActions();
}

bool CMainFrame::confirmCloseTab(QWidget *page)
{
    auto *view = qobject_cast<CSVGView *>(page);
    if (!view)
        return true;
    // Two separate questions may follow each other, and refusing either keeps the tab. A page that
    // is no drawing needs no consent.
    if (!view->document().nestingJobText().isEmpty() &&
        !askToContinue(tr("The online nesting is still running, do you want to continue?")))
        return false;
    // Closing or reloading throws the changes away.
    if (view->document().isModified()) {
        const int index = m_tabs->indexOf(view);
        const QString name = index >= 0 ? m_tabs->tabText(index) : view->designName();
        return askToContinue(tr("The drawing %1 has not been saved, do you want to continue?").arg(name));
    }
    return true;
}

void CMainFrame::updateTabTitle(CSVGView *view)
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto *page = qobject_cast<CSVGView *>(m_tabs->widget(i));
        if (!page || page != view || page->filePath().isEmpty())
            continue;
        // The label is rebuilt from the path each time, so marks do not pile up: a modified
        // plan.svg shows as "plan.svg*" and goes back to "plan.svg" once saved. Drawings without a
        // path keep their label.
        QString text = QFileInfo(page->filePath()).fileName();
        if (page->document().isModified())
            text.replace(QStringLiteral(".svg"), QStringLiteral(".svg*"));
        m_tabs->setTabText(i, text);
        return;
    }
}

void CMainFrame::openDocument(const QString &path)
{
    // Refuses a path without ".svg" (-1) or one that starts with it (0). The search is
    // case-sensitive.
    if (path.lastIndexOf(QStringLiteral(".svg")) < 1)
        return;
    // A file already open is brought to the front, not loaded twice; paths are compared as plain
    // text.
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto *view = qobject_cast<CSVGView *>(m_tabs->widget(i));
        if (view && view->filePath() == path) {
            m_tabs->setCurrentIndex(i);
            return;
        }
    }
    CSVGView *view = insertView(QFileInfo(path).fileName(), path);
    view->setFilePath(path);
    if (!view->openFile(path)) {
        // A file that cannot be read opens no tab.
        const QString why = view->document().lastError();
        // The reason was copied out beforehand, because tabClose marks the view for deletion.
        tabClose(m_tabs->indexOf(view));
        QMessageBox::warning(this, tr("Warning"), tr("The file %1 could not be opened: %2").arg(path, why));
        return;
    }
    view->setFocus();
    // Opened, but with some of it left out: the user learns what before editing or saving.
    const QString notice = view->document().readNotice();
    if (!notice.isEmpty())
        QMessageBox::warning(this, tr("Warning"), tr("The file %1 was opened in part: %2").arg(path, notice));
}

void CMainFrame::openDocumentData(const QString &data, const QString &name)
{
    // The drawing arrives as Base64 text and is decoded to raw bytes before the view reads it.
    const QByteArray bytes = QByteArray::fromBase64(data.toLocal8Bit());
    CSVGView *view = currentView;
    // An empty current drawing is reused; one with content is left untouched and a new tab opened.
    if (!view || !view->document().contentBounds().isEmpty()) {
        // An account drawing has no file: its name is no path to reload or show.
        view = insertView(name, name);
    }
    // A drawing from the account never takes a file's path: an empty tab opened
    // from a file gives its path up, so that Save asks for a file.
    view->setFilePath(QString());
    view->openData(bytes);
    view->setFocus();
    view->setDesignName(name);
    // The view is in the selected tab in both cases: it was current already or insertView has just
    // selected it.
    const int index = m_tabs->currentIndex();
    m_tabs->setTabText(index, name);
    m_tabs->setTabToolTip(index, name);

    // The URLs are not a parameter: the window's albumUrls must be set before this call. An empty
    // list switches the album off for this drawing.
    view->setAlbumUrls(albumUrls);
    view->setModelAlbumShown(!albumUrls.isEmpty());
    if (actionModelAlbum)
        actionModelAlbum->setChecked(view->isModelAlbumShown());
    showModelAlbum(view->isModelAlbumShown());
}
