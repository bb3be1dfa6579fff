/*
 * Keeps the editor fitted inside its container by filtering the container's events: a resize lays
 * the editor out again, and a close is first put to the editor.
 */
#include "EditorInContainer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

EditorInContainer::EditorInContainer(QWidget *container, QWidget *editor)
    : QObject(container), m_container(container), m_editor(editor)
{
    m_editor->setParent(m_container);
    fitEditor();
    m_container->installEventFilter(this);
}

void EditorInContainer::fitEditor()
{
    // A container 600 high leaves the editor 520; one lower than the margin gives height 0, not a
    // negative one.
    m_editor->setGeometry(0, kTopMargin, m_container->width(), std::max(0, m_container->height() - kTopMargin));
}

bool EditorInContainer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_container)
        return false;
    if (event->type() == QEvent::Resize) {
        fitEditor();
    } else if (event->type() == QEvent::Close) {
        // The editor's close handling asks about unsaved drawings; a refusal keeps the window.
        QCloseEvent editorClose;
        // Sent, not posted, so the editor's answer is known on the next line.
        QCoreApplication::sendEvent(m_editor, &editorClose);
        if (!editorClose.isAccepted()) {
            event->ignore();
            return true;
        }
    }
    return false;
}
