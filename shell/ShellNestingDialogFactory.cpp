/*
 * Posts the user's token to the back end and passes the reply text to the canvas, which opens
 * nesting from it; a separate factory call then builds the dialog for the right it is given.
 */
#include "shell/ShellNestingDialogFactory.h"

#include "app/CSVGView.h"
#include "app/MainFrameHost.h"
#include "cloud/HttpRequest.h"
#include "nesting/NestKitDialog.h"
#include "nesting/onlinedialog/AutoNesterDialog.h"

#include <QPointer>

void ShellNestingDialogFactory::requestUserRecord(CSVGView *view)
{
    if (!view)
        return;
    // The canvas's tab may be closed before the reply arrives.
    QPointer<CSVGView> target(view);
    HttpRequest::create(m_host.apiBaseUrl() + QStringLiteral("user/index"))
        .header(QStringLiteral("token"), m_host.token())
        .success([target](const QString &replyText) {
            if (target)
                target->openNestingDialog(replyText);
        })
        .post();
}

QDialog *ShellNestingDialogFactory::createDialog(int allowType, CSVGDocument *document, QWidget *parent,
                                                 const QString &designName)
{
    // Only the online dialog is given the design name; the local one is built from the document
    // alone.
    if (allowType != 0) {
        auto *dialog = new AutoNesterDialog(document, parent);
        dialog->setDocumentName(designName);
        return dialog;
    }
    return new Nubex::Placement::NestKitDialog(document, parent);
}
