#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Where the canvas's picture commands ask for files. The file dialog by
// default; tests install their own so that no dialog blocks them.
class ImageFileChooser
{
public:
    virtual ~ImageFileChooser() = default;
    // The chosen existing files; empty when cancelled.
    virtual QStringList openFiles(QWidget *parent, const QString &title, const QString &directory,
                                  const QString &filter) = 0;

    // The installed chooser, else the file dialog.
    static ImageFileChooser &current();
    // Not owned; null restores the file dialog.
    static void install(ImageFileChooser *chooser);
};
