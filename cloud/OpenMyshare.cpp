/*
 * Shows a small form, sends its two entries to the back end and passes a usable answer on by
 * signal. openShare checks the input and starts the request; the answer comes back to handleReply,
 * or to the failure handler. Both clear m_pending and enable the button again, which openShare had
 * locked. The dialog is hidden rather than destroyed, so its fields are emptied before it goes out
 * of sight.
 */
#include "cloud/OpenMyshare.h"

#include "cloud/BackendService.h"
#include "geometry/WarningPrompter.h"
#include "svg/context/CSVGContext.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

namespace {

// Looks the text up at run time. The context must be the one written in the QT_TRANSLATE_NOOP
// marks, which only let the translation tools collect the text; without a match the English text
// comes back.
QString formText(const char *text)
{
    return QCoreApplication::translate("OpenMyshareClass", text);
}

} // namespace

OpenMyshare::OpenMyshare(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OpenMyshareClass"));
    resize(390, 244);
    setWindowTitle(formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "OpenMyshare")));
    m_shareCode = new QLineEdit(this);
    m_shareCode->setObjectName(QStringLiteral("shareCode"));
    m_shareCode->setGeometry(140, 50, 191, 31);
    m_shareCode->setPlaceholderText(formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "Please enter the share code")));
    auto *label = new QLabel(formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "Share Code")), this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(50, 60, 72, 15);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setGeometry(140, 110, 191, 31);
    m_password->setPlaceholderText(formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "Please enter password")));
    auto *label2 = new QLabel(formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "Password")), this);
    label2->setObjectName(QStringLiteral("label_2"));
    label2->setGeometry(50, 120, 72, 15);
    m_confirm = new QPushButton(formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "Confirm")), this);
    m_confirm->setObjectName(QStringLiteral("save"));
    m_confirm->setGeometry(40, 170, 121, 31);
    m_confirm->setStyleSheet(QStringLiteral("background-color: #40a9ff;border:none;color:#FFF"));
    auto *cancel = new QPushButton(formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "Cancel")), this);
    cancel->setObjectName(QStringLiteral("save_2"));
    cancel->setGeometry(220, 170, 121, 31);
    cancel->setStyleSheet(QStringLiteral("background-color: #52c41a;border:none;color:#FFF"));
    // Both buttons call the public slots, so pressing one and calling the slot from code have the
    // same effect.
    connect(m_confirm, &QPushButton::clicked, this, &OpenMyshare::openShare);
    connect(cancel, &QPushButton::clicked, this, &OpenMyshare::closeShare);
}

void OpenMyshare::openShare()
{
    const QString code = m_shareCode->text();
    const QString password = m_password->text();
    // Checked before the lock below is taken, so this return has nothing to release.
    if (code.isEmpty() || password.isEmpty()) {
        WarningPrompter::current().information(formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "info")), formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "Share code or password cannot be empty~")));
        return;
    }
    // One answer at a time: a second press while waiting would open the design twice.
    if (m_pending)
        return;
    // The flag stops calls to the slot from code, the disabled button stops the user. Each way the
    // request can end must undo both, or the form stays locked.
    m_pending = true;
    m_confirm->setEnabled(false);
    // The answer may come after the dialog is destroyed. The handlers hold this guarded pointer,
    // which is then null, instead of a bare this.
    QPointer<OpenMyshare> self(this);
    BackendService::request(QStringLiteral("template/open"), CSVGContext::instance().loginToken())
        .param(QStringLiteral("share_code"), code)
        .param(QStringLiteral("password"), password)
        .success([self](const QString &body) {
            if (self)
                self->handleReply(body);
        })
        .fail([self](const QString &, int) {
            if (self) {
                self->m_pending = false;
                self->m_confirm->setEnabled(true);
            }
            // Outside the check of self, so the user learns of the failure even if the dialog no
            // longer exists.
            WarningPrompter::current().information(formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "info")),
                               formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "Network interruption or a problem loading the drawing, please contact "
                                        "customer service!")));
        })
        .post();
}

void OpenMyshare::handleReply(const QString &body)
{
    // Released before the answer is examined, so each return below leaves the form ready for
    // another try, with the code and password still in it.
    m_pending = false;
    m_confirm->setEnabled(true);
    // Text that is not a JSON object gives an empty object, whose code reads as 0, so a garbled
    // answer ends in the same message as an unknown share code. The code must be a JSON number:
    // toInt gives 0 for the text "1".
    const QJsonObject reply = QJsonDocument::fromJson(body.toUtf8()).object();
    if (reply.value(QStringLiteral("code")).toInt() != 1) {
        WarningPrompter::current().information(formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "info")), formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "No record found~")));
        return;
    }
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (!data.isObject())
        return;
    const QJsonObject record = data.toObject();
    const QString url = record.value(QStringLiteral("url")).toString();
    // A record without an address yields an empty scheme and is refused here too. QUrl lowers the
    // scheme's case, so comparing with lower-case names is enough.
    const QString scheme = QUrl(url).scheme();
    // The address is fetched next: only web addresses, never local files or other schemes.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        WarningPrompter::current().information(formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "info")), formText(QT_TRANSLATE_NOOP("OpenMyshareClass", "No record found~")));
        return;
    }
    // The fields are emptied only now that the share was found. The record's values are held
    // separately, so clearing does not affect them.
    m_shareCode->clear();
    m_password->clear();
    hide();
    // Emitted last, with the dialog already hidden, so whatever the receiver shows does not
    // compete with it. A missing type goes out as 0 and a missing name as empty text.
    emit sendData(record.value(QStringLiteral("type")).toInt(), url, record.value(QStringLiteral("name")).toString());
}

void OpenMyshare::closeShare()
{
    // Leaves no code or password behind for the next time the same dialog is shown.
    m_shareCode->clear();
    m_password->clear();
    hide();
}
