/*
 * Takes the user record from the reply, stores it in the shared context, then shows or hides the
 * commands by reading each right back from there.
 */
#include "app/UserRights.h"

#include "app/CMainFrame.h"
#include "svg/context/CSVGContext.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

namespace {

bool grants(const char *right)
{
    return CSVGContext::instance().userInfoValue(QLatin1String(right)).toInt() != 0;
}

} // namespace

void UserRights::apply(CMainFrame &frame, const QString &body)
{
    const QJsonValue data = QJsonDocument::fromJson(body.toUtf8()).object().value(QStringLiteral("data"));
    // Without a data object, the stored record and the commands stay as they were.
    if (!data.isObject())
        return;
    // Must come before the loop, because grants() reads the context: report_auth 0 hides
    // actionImportFile, 1 or 2 shows it.
    CSVGContext::instance().setUserInfo(data.toObject().value(QStringLiteral("userinfo")).toObject());
    const struct
    {
        const char *right;
        QAction *action;
    } rights[] = {{"report_auth", frame.actionImportFile},
                  {"openimg_auth", frame.actionImageContour},
                  {"vector_auth", frame.actionVectorEngine},
                  {"color_auth", frame.actionColor},
                  {"note_auth", frame.actionNote}};
    for (const auto &entry : rights) {
        if (entry.action)
            entry.action->setVisible(grants(entry.right));
    }
    if (frame.tutorialButton)
        frame.tutorialButton->setVisible(grants("video_auth"));
}
