/*
 * Connects the window with the user's account and with designs that come from outside it. After a
 * log-in the user's data is requested and its answer handed to UserRights. The slots that receive
 * a design first ask DesignDownload for its album, then open the drawing: sendata directly from
 * the text, the others through DesignDownload with different flags. A design picked in the share
 * dialog arrives through getShareData, which chooses between two of them.
 */
#include "app/CMainFrame.h"

#include "app/DesignDownload.h"
#include "app/MainFrameHost.h"
#include "app/TutorialVideos.h"
#include "app/UserRights.h"
#include "cloud/HttpRequest.h"
#include "cloud/OpenMyshare.h"

#include <QDebug>
#include <QMessageBox>
#include <QPointer>

void CMainFrame::afterLogin()
{
    // The answer can arrive after the window is gone; the guarded pointer is null then.
    QPointer<CMainFrame> self(this);
    HttpRequest::create(m_host.apiBaseUrl() + QStringLiteral("user/index"))
        .header(QStringLiteral("token"), m_host.token())
        .success([self](const QString &body) {
            if (self)
                UserRights::apply(*self, body);
        })
        .fail([self](const QString &error, int) {
            QMessageBox::warning(self, tr("Warring"), error, QMessageBox::Ok);
        })
        .post();
    // Outside the success handler, so copies are offered even when the request fails.
    recoverAutosaved();
}

void CMainFrame::sendata(QString str, QString name)
{
    DesignDownload(*this).requestAlbum(str, false);
    openDocumentData(str, name);
}

void CMainFrame::sendfiledata(QString str, QString name)
{
    DesignDownload(*this).requestAlbum(str, true);
    DesignDownload(*this).open(str, name, true, false);
}

void CMainFrame::sendfiledataImage(QString str, QString name, QString image)
{
    qDebug() << image;
    DesignDownload(*this).requestAlbum(str, true);
    DesignDownload(*this).open(str, name, false, false);
}

void CMainFrame::sendnewfiledata(QString str, QString name)
{
    DesignDownload(*this).requestAlbum(str, false);
    DesignDownload(*this).open(str, name, true, true);
}

void CMainFrame::getShareData(int kind, QString str1, QString str2)
{
    // Any other kind is ignored.
    if (kind == 0)
        sendfiledata(str1, str2);
    else if (kind == 1)
        sendnewfiledata(str1, str2);
}

void CMainFrame::fileShare()
{
    auto *dialog = new OpenMyshare(this);
    connect(dialog, &OpenMyshare::sendData, this, &CMainFrame::getShareData);
    dialog->show();
}

void CMainFrame::openVideo()
{
    TutorialVideos(*this).request();
}
