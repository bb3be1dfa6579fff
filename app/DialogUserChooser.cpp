/*
 * Puts the program's questions to the user through modal Qt dialogs and hands back plain values.
 * Each call builds its own dialog and keeps nothing afterwards, so calls do not depend on one
 * another. A cancelled dialog comes back as an empty text or list, an invalid colour or false.
 */
#include "app/DialogUserChooser.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>

QString DialogUserChooser::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList DialogUserChooser::openFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                             const QString &filter)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString DialogUserChooser::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString DialogUserChooser::directory(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
}

QColor DialogUserChooser::color(QWidget *parent, const QColor &initial)
{
    QColorDialog dialog(initial, parent);
    // The invalid QColor marks a cancel, so callers test isValid() and can still receive black as
    // a real choice.
    return dialog.exec() == QDialog::Accepted ? dialog.currentColor() : QColor();
}

bool DialogUserChooser::integer(QWidget *parent, const QString &title, const QString &label, int value,
                                int minimum, int maximum, int step, int *result)
{
    bool ok = false;
    const int chosen = QInputDialog::getInt(parent, title, label, value, minimum, maximum, step, &ok);
    // On cancel *result keeps its old value; a null result is allowed when only the answer
    // matters.
    if (ok && result)
        *result = chosen;
    return ok;
}

bool DialogUserChooser::confirm(QWidget *parent, const UserQuestion &question)
{
    QMessageBox box(question.icon, question.title, question.text, QMessageBox::NoButton, parent);
    QPushButton *accept = box.addButton(question.acceptText, QMessageBox::AcceptRole);
    QPushButton *reject = box.addButton(question.rejectText, QMessageBox::RejectRole);
    box.setDefaultButton(question.acceptIsDefault ? accept : reject);
    // Escape and the window's close button count as the reject button, so dismissing the box never
    // confirms.
    box.setEscapeButton(reject);
    // The size hint has to be taken after both buttons are added, since they contribute to it.
    if (question.fixedSize)
        box.setFixedSize(box.sizeHint());
    box.exec();
    return box.clickedButton() == accept;
}
