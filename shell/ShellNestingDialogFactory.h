#pragma once

#include "app/NestingDialogFactory.h"

class MainFrameHost;

// The program's nesting dialogs: the user record comes from the back end
// that the host names, and its nesting right picks the online dialog
// (non-zero) or the local NestKit dialog (zero).
class ShellNestingDialogFactory : public NestingDialogFactory
{
public:
    explicit ShellNestingDialogFactory(const MainFrameHost &host) : m_host(host) {}

    void requestUserRecord(CSVGView *view) override;
    QDialog *createDialog(int allowType, CSVGDocument *document, QWidget *parent, const QString &designName) override;

private:
    const MainFrameHost &m_host;
};
