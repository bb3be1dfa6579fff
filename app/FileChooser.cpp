/*
 * Provides the Qt file dialogs behind FileChooser, and the pointer through which another chooser
 * can take their place.
 */
#include "app/FileChooser.h"

#include <QFileDialog>

namespace {

class DialogFileChooser : public FileChooser
{
public:
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, folder, filter);
    }

    QStringList openFileNames(QWidget *parent, const QString &caption, const QString &folder,
                              const QString &filter) override
    {
        QFileDialog dialog(parent, caption, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles();
    }
};

// Not owned: whoever installs a chooser must reset this before destroying it.
FileChooser *installed = nullptr;

} // namespace

FileChooser &FileChooser::current()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid after install(nullptr).
    static DialogFileChooser dialogs;
    return installed ? *installed : dialogs;
}

void FileChooser::install(FileChooser *chooser)
{
    installed = chooser;
}
