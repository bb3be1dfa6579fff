#pragma once

#include "geometry/WarningPrompter.h"

class QWidget;

// The program's warnings and notices as modal message boxes with an OK button.
class MessageBoxPrompter : public WarningPrompter
{
public:
    explicit MessageBoxPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void warning(const QString &title, const QString &text) override;
    void information(const QString &title, const QString &text) override;

private:
    QWidget *m_parent;
};
