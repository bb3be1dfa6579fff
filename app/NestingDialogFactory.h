#pragma once

#include <QString>

class CSVGDocument;
class CSVGView;
class QDialog;
class QWidget;

// What the canvas's nesting command needs of the window that holds it: the
// back end's user record and the nesting dialogs, which live above the
// canvas. The main window installs one; without it the command stops after
// its checks.
class NestingDialogFactory
{
public:
    virtual ~NestingDialogFactory() = default;

    // Asks the back end for the user record and hands the reply text to
    // view->openNestingDialog.
    virtual void requestUserRecord(CSVGView *view) = 0;
    // The online dialog for an allowType other than 0, the local one for 0;
    // null when there is none. The caller runs and deletes it.
    virtual QDialog *createDialog(int allowType, CSVGDocument *document, QWidget *parent, const QString &designName) = 0;

    static NestingDialogFactory *current();
    // Not owned; null removes it.
    static void install(NestingDialogFactory *factory);
};
