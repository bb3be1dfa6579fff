/*
 * Shows each message in a modal Qt box over the parent widget, returning once the user has closed
 * it.
 */
#include "MessageBoxPrompter.h"

#include <QMessageBox>

void MessageBoxPrompter::warning(const QString &title, const QString &text)
{
    QMessageBox::warning(m_parent, title, text, QMessageBox::Ok);
}

void MessageBoxPrompter::information(const QString &title, const QString &text)
{
    QMessageBox::information(m_parent, title, text, QMessageBox::Ok);
}
