#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Where file commands ask for file names. The program uses the toolkit's file
// dialogs; tests install a scripted chooser so that no dialog ever blocks them.
class FileChooser
{
public:
    virtual ~FileChooser() = default;

    // An empty text when cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    // Existing files in the order chosen; empty when cancelled.
    virtual QStringList openFileNames(QWidget *parent, const QString &caption, const QString &folder,
                                      const QString &filter) = 0;

    // The installed chooser, else the dialog one.
    static FileChooser &current();
    // Installs chooser (not owned); null restores the dialogs.
    static void install(FileChooser *chooser);
};
