#pragma once

#include <QObject>

class QWidget;

// The front end's window container is the program's top-level window and the
// editor a child of it, below the top buttons: the editor takes the container's
// size, and closing the container is the editor's close (its question about
// unsaved drawings can keep the window open).
class EditorInContainer : public QObject
{
public:
    // Editor rows start this far below the container's top edge.
    static constexpr int kTopMargin = 80;

    EditorInContainer(QWidget *container, QWidget *editor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitEditor();

    QWidget *m_container;
    QWidget *m_editor;
};
