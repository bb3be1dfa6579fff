#include "BackendProcess.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Form = QList<QPair<QString, QString>>;

struct Answer
{
    // Stays 0 when no HTTP answer came at all, for example after a timeout.
    int status = 0;
    QByteArray body;
    // A body that is not a JSON object, such as the plain time stamp, gives an empty object and no
    // error.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    // -1 stands for "no code in the body", which keeps an unwrapped record apart from a refusal
    // with code 0.
    int code() const { return json().value(QStringLiteral("code")).toInt(-1); }
};

// A form POST with a plain Qt client, independent of the program's own builder.
Answer post(const QString &url, const Form &form, const QString &token = QString(),
            const QString &contentType = QStringLiteral("application/x-www-form-urlencoded"))
{
    // Names and values are encoded one by one before joining, so "a&b=c+d" travels as
    // "a%26b%3Dc%2Bd" and can't be taken for two fields.
    QByteArrayList pairs;
    for (const auto &field : form)
        pairs << QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // Sent even when there is no session; the server then gets an empty token.
    request.setRawHeader("token", token.toUtf8());
    // On a timeout Qt aborts the transfer and still emits finished, so the event loop below ends
    // and a hanging server can't block the tests.
    request.setTransferTimeout(10000);
    // Owns the reply, so it has to live until the body has been read; both stay inside this
    // function.
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.post(request, pairs.join('&'));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    reply->deleteLater();
    return answer;
}

class BackendServerTest : public ::testing::Test
{
protected:
    // The folder is new, so this start seeds the accounts and prints their passwords. A failed
    // assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_server = std::make_unique<BackendProcess>(m_dir.path());
        ASSERT_TRUE(m_server->start());
        ASSERT_FALSE(m_server->demoPassword().isEmpty());
    }

    Answer call(const QString &path, const Form &form, const QString &token = QString())
    {
        return post(m_server->apiBaseUrl() + path, form, token);
    }

    // Taken from the server and not from the local clock, since the log-in compares the time with
    // the server's own.
    QString timeStamp() { return QString::fromUtf8(call(QStringLiteral("user/getTimeStamp"), {}).body); }

    Answer logIn(const QString &password, const QString &account = QStringLiteral("demo"))
    {
        // The server's time stamp is appended to 32 fixed characters. It is fetched anew for each
        // log-in, because a code with an old time is refused.
        const QString verifyCode = QStringLiteral("0f3a9c1e55d24b7a8e61c0d9f2b4a7e3") + timeStamp();
        return call(QStringLiteral("user/loginNewNNNN"),
                    {{"account", account}, {"password", password}, {"mac_id", "00:11:22:33:44:55"},
                     {"mac_list", "00:11:22:33:44:55"}, {"admin_id", "214"}, {"verify_code", verifyCode},
                     {"version", "6.5.3"}, {"lang", "en"}});
    }

    // A refused log-in has no such members; each step then reads as empty and the result is an
    // empty string.
    QString token(const Answer &login)
    {
        return login.json()["data"].toObject()["userinfo"].toObject()["token"].toString();
    }

    // Declared before the server, so it is destroyed after it: the process has ended by the time
    // its folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<BackendProcess> m_server;
};

TEST_F(BackendServerTest, SettingsRecordIsAnsweredUnwrappedAndStored)
{
    const Answer seeded = call(QStringLiteral("common/getSettingConfigbyid"), {{"id", "214"}});
    EXPECT_EQ(seeded.status, 200);
    EXPECT_EQ(seeded.json().value(QStringLiteral("User ID")).toInt(), 214);
    // The record comes as it is, without the usual code and data around it.
    EXPECT_FALSE(seeded.json().contains(QStringLiteral("code")));

    // An id without a record gets an empty object, not a refusal.
    EXPECT_EQ(call(QStringLiteral("common/getSettingConfigbyid"), {{"id", "999"}}).body, QByteArray("{}"));

    const QString session = token(logIn(m_server->demoPassword()));
    // Line breaks, "&", "=" and "+" all mean something in a form body, so this shows that the
    // value is decoded exactly as it was sent.
    const QString content = QStringLiteral("{\n    \"PlotSpeed\": 7,\n    \"note\": \"a&b=c+d\"\n}");
    EXPECT_EQ(call(QStringLiteral("common/setSettingConfigbyid"), {{"id", "214"}, {"content", content}}, session).code(), 1);
    const QJsonObject stored = call(QStringLiteral("common/getSettingConfigbyid"), {{"id", "214"}}).json();
    EXPECT_EQ(stored.value(QStringLiteral("PlotSpeed")).toInt(), 7);
    EXPECT_EQ(stored.value(QStringLiteral("note")).toString(), QStringLiteral("a&b=c+d"));

    // A whole settings record is larger than a small form.
    QJsonObject large;
    for (int i = 0; i < 2000; ++i)
        large.insert(QStringLiteral("Key%1").arg(i), QStringLiteral("value & more = %1").arg(i));
    const QString largeText = QString::fromUtf8(QJsonDocument(large).toJson(QJsonDocument::Indented));
    // Makes sure the record is really large, should the loop above ever be shortened.
    ASSERT_GT(largeText.size(), 60000);
    EXPECT_EQ(call(QStringLiteral("common/setSettingConfigbyid"), {{"id", "214"}, {"content", largeText}}, session).code(), 1);
    EXPECT_EQ(call(QStringLiteral("common/getSettingConfigbyid"), {{"id", "214"}}).json(), large);
    // Puts the small record back, because the check after the restart compares with "stored".
    EXPECT_EQ(call(QStringLiteral("common/setSettingConfigbyid"), {{"id", "214"}, {"content", content}}, session).code(), 1);

    // What was stored survives a restart, and the demo password is not shown again.
    m_server->stop();
    // The same folder means the same database. The port may differ after the restart, which does
    // no harm because call() asks the new process for its address each time.
    m_server = std::make_unique<BackendProcess>(m_dir.path());
    ASSERT_TRUE(m_server->start());
    EXPECT_TRUE(m_server->demoPassword().isEmpty());
    EXPECT_EQ(call(QStringLiteral("common/getSettingConfigbyid"), {{"id", "214"}}).json(), stored);
}

TEST_F(BackendServerTest, RefusalsComeAsHttp200WithAnotherCode)
{
    // Forged sends a token that the server never issued; it must be treated like no token at all.
    enum Session { None, Demo, Forged };
    struct Case
    {
        const char *path;
        Form form;
        int code;
        Session session = None;
    };
    // 401 means there is no valid session, 0 that the request itself is refused. The demo account
    // belongs to shop 214, so writing 215 gives 0 even when signed in, and so do an array, broken
    // JSON and an id that is not a number.
    const Case cases[] = {
        // The shop's record is rewritten only by a signed-in account of that shop.
        {"common/setSettingConfigbyid", {{"id", "214"}, {"content", "{\"PlotSpeed\": 1}"}}, 401},
        {"common/setSettingConfigbyid", {{"id", "214"}, {"content", "{\"PlotSpeed\": 1}"}}, 401, Forged},
        {"common/setSettingConfigbyid", {{"id", "215"}, {"content", "{\"PlotSpeed\": 1}"}}, 0, Demo},
        {"common/setSettingConfigbyid", {{"id", "214"}, {"content", "[1,2]"}}, 0, Demo},
        {"common/setSettingConfigbyid", {{"id", "x"}, {"content", "{}"}}, 0, Demo},
        {"common/setSettingConfigbyid", {{"id", "214"}, {"content", "{not json"}}, 0, Demo},
        {"common/getAdminParams", {{"admin_id", "5"}}, 0},
        {"common/checkUpdate", {{"_id", "214"}, {"_version", "6.5.3"}}, 0},
        {"common/checkUpdate", {{"_id", "5"}, {"_version", "1.0"}}, 0},
        {"user/index", {}, 401},
        {"user/changepwd", {{"oldpassword", "x"}, {"newpassword", "abcdef"}, {"renewpassword", "abcdef"}}, 401},
    };
    // A single session serves all Demo cases; it also shows that a refusal does not end the
    // session.
    const QString demo = token(logIn(m_server->demoPassword()));
    ASSERT_FALSE(demo.isEmpty());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.form.value(0).second.toStdString() + " session "
                     + std::to_string(c.session));
        const QString session = c.session == Demo ? demo : c.session == Forged ? QStringLiteral("f00d") : QString();
        const Answer answer = call(QString::fromLatin1(c.path), c.form, session);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.code(), c.code);
        // A refusal has to carry a message, since the HTTP status is 200 here as well.
        EXPECT_FALSE(answer.json().value(QStringLiteral("msg")).toString().isEmpty());
    }
    // The refused write for 215 must not have created a record either.
    EXPECT_EQ(call(QStringLiteral("common/getSettingConfigbyid"), {{"id", "215"}}).body, QByteArray("{}"));
    // A refused record leaves the stored one as it was.
    EXPECT_EQ(call(QStringLiteral("common/getSettingConfigbyid"), {{"id", "214"}}).json().value("User ID").toInt(), 214);
}

TEST_F(BackendServerTest, AdministratorParametersAndUpdateOffer)
{
    // The QML pages label their forms with a trailing ";".
    const Answer params = post(m_server->apiBaseUrl() + QStringLiteral("common/getAdminParams"), {{"admin_id", "214"}},
                               QString(), QStringLiteral("application/x-www-form-urlencoded;"));
    ASSERT_EQ(params.code(), 1);
    const QJsonObject data = params.json().value(QStringLiteral("data")).toObject();
    for (const char *key : {"view_version", "globalcolor", "login_btn_color", "language", "data_language", "video_auth", "routing"})
        EXPECT_TRUE(data.contains(QLatin1String(key))) << key;

    m_server->stop();
    // The argument joins the offered version and its download address with "=". Without it there
    // is no offer, as the refusal cases above show.
    m_server = std::make_unique<BackendProcess>(
        m_dir.path(), QStringList{QStringLiteral("--release"), QStringLiteral("6.6.0=http://127.0.0.1/Dravo-6.6.0.exe")});
    ASSERT_TRUE(m_server->start());
    const Answer older = call(QStringLiteral("common/checkUpdate"), {{"_id", "214"}, {"_version", "6.5.3"}});
    EXPECT_EQ(older.code(), 1);
    EXPECT_EQ(older.json().value(QStringLiteral("url")).toString(), QStringLiteral("http://127.0.0.1/Dravo-6.6.0.exe"));
    // An equal version gets no offer: 6.6.0 against 6.6.0 answers 0, while 6.5.3 got the address.
    EXPECT_EQ(call(QStringLiteral("common/checkUpdate"), {{"_id", "214"}, {"_version", "6.6.0"}}).code(), 0);
}

TEST_F(BackendServerTest, TimeStampIsPlainTextOfNow)
{
    const Answer answer = call(QStringLiteral("user/getTimeStamp"), {});
    EXPECT_EQ(answer.status, 200);
    // toLongLong() gives 0 for text that is no number, so only this flag tells a bad body from a
    // real value.
    bool ok = false;
    const qint64 stamp = answer.body.toLongLong(&ok);
    ASSERT_TRUE(ok) << answer.body.constData();
    // Five seconds cover the time the request takes; both clocks belong to the same machine.
    EXPECT_LE(qAbs(stamp - QDateTime::currentSecsSinceEpoch()), 5);
}

TEST_F(BackendServerTest, LogInGivesTokenForTheUserRecord)
{
    const Answer login = logIn(m_server->demoPassword());
    ASSERT_EQ(login.code(), 1) << login.body.constData();
    const QJsonObject userinfo = login.json()["data"].toObject()["userinfo"].toObject();
    EXPECT_GT(userinfo.value(QStringLiteral("id")).toInt(), 0);
    EXPECT_FALSE(token(login).isEmpty());

    const Answer index = call(QStringLiteral("user/index"), {}, token(login));
    ASSERT_EQ(index.code(), 1);
    const QJsonObject record = index.json()["data"].toObject()["userinfo"].toObject();
    for (const char *key : {"area", "mobile", "username", "report_auth", "video_auth", "media_area"})
        EXPECT_TRUE(record.contains(QLatin1String(key))) << key;
    // The token must lead to the same account that logged in, not just to some record.
    EXPECT_EQ(record.value(QStringLiteral("id")), userinfo.value(QStringLiteral("id")));
    // One character more makes the token unknown, so it has to match as a whole and not only at
    // its beginning.
    EXPECT_EQ(call(QStringLiteral("user/index"), {}, token(login) + QStringLiteral("x")).code(), 401);
}

TEST_F(BackendServerTest, LogInRefusals)
{
    const Answer wrong = logIn(QStringLiteral("not-the-password"));
    // The password is a valid one for another account, so only the name can be the reason for the
    // refusal.
    const Answer unknown = logIn(m_server->demoPassword(), QStringLiteral("nobody"));
    EXPECT_EQ(wrong.code(), 0);
    EXPECT_EQ(unknown.code(), 0);
    // No hint whether the account exists.
    EXPECT_EQ(wrong.json().value("msg"), unknown.json().value("msg"));
    EXPECT_EQ(logIn(QString()).code(), 0);

    // The password is right, but the digits after the first 32 characters are a Unix time long
    // past. The old time alone must be enough to refuse, and no token may come along.
    const Answer stale = call(QStringLiteral("user/loginNewNNNN"),
                              {{"account", "demo"}, {"password", m_server->demoPassword()},
                               {"verify_code", "0f3a9c1e55d24b7a8e61c0d9f2b4a7e31500000000"}});
    EXPECT_EQ(stale.code(), 0);
    EXPECT_TRUE(token(stale).isEmpty());
}

TEST_F(BackendServerTest, StaffLogInGivesTokenAndMenuRights)
{
    ASSERT_FALSE(m_server->staffPassword().isEmpty());
    // Uses the staff path, which needs no verify code, unlike logIn().
    const auto staffLogIn = [this](const QString &account, const QString &password) {
        return call(QStringLiteral("user/loginNewN"), {{"account", account}, {"password", password},
                                                       {"mac_id", "00:11:22:33:44:55"}, {"mac_list", "00:11:22:33:44:55"}});
    };
    const Answer login = staffLogIn(QStringLiteral("staff"), m_server->staffPassword());
    ASSERT_EQ(login.code(), 1) << login.body.constData();
    const QJsonObject info = login.json()["data"].toObject()["userinfo"].toObject();
    EXPECT_GT(info.value(QStringLiteral("id")).toInt(), 0);
    // The comma-separated rights decide which back-office entries the account gets; this account
    // has all six.
    EXPECT_EQ(info.value(QStringLiteral("menu_ids")).toString(), QStringLiteral("khtd,tdsj,tdcs,tdfx,tqfx,tdsh"));
    const QString staffToken = token(login);
    ASSERT_FALSE(staffToken.isEmpty());
    // A staff session is no end-user session.
    EXPECT_EQ(call(QStringLiteral("user/index"), {}, staffToken).code(), 401);

    const Answer wrong = staffLogIn(QStringLiteral("staff"), QStringLiteral("not-the-password"));
    const Answer unknown = staffLogIn(QStringLiteral("nobody"), m_server->staffPassword());
    // Correct end-user credentials must fail here: the two kinds of account are separate in both
    // directions.
    const Answer endUser = staffLogIn(QStringLiteral("demo"), m_server->demoPassword());
    for (const Answer &refused : {wrong, unknown, endUser, staffLogIn(QStringLiteral("staff"), QString())}) {
        EXPECT_EQ(refused.status, 200);
        EXPECT_EQ(refused.code(), 0);
        EXPECT_FALSE(refused.json().value(QStringLiteral("msg")).toString().isEmpty());
        EXPECT_TRUE(token(refused).isEmpty());
    }
    // The same message for a wrong password and an unknown name, so that the answer does not tell
    // which staff accounts exist.
    EXPECT_EQ(wrong.json().value("msg"), unknown.json().value("msg"));

    // The process has to end before its files are read, so that nothing is still waiting to be
    // written.
    m_server->stop();
    QFile log(m_server->logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    EXPECT_TRUE(logText.contains("/api/user/loginNewN "));
    QByteArray stored;
    // SQLite may keep recent changes in the "-wal" file beside the database, so both are searched.
    // If that file does not exist it is skipped.
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        QFile file(m_server->databasePath() + suffix);
        if (file.open(QIODevice::ReadOnly))
            stored += file.readAll();
    }
    // Both the password and the session token are looked for as plain text, in the log as well as
    // in the stored data.
    for (const QString &secret : {m_server->staffPassword(), staffToken}) {
        EXPECT_FALSE(logText.contains(secret.toUtf8()));
        EXPECT_FALSE(stored.contains(secret.toUtf8()));
    }
    // Seeded once: a restart shows no password again.
    m_server = std::make_unique<BackendProcess>(m_dir.path());
    ASSERT_TRUE(m_server->start());
    EXPECT_TRUE(m_server->staffPassword().isEmpty());
}

TEST_F(BackendServerTest, ChangePasswordChecksAndEndsTheSession)
{
    const QString oldPassword = m_server->demoPassword();
    const QString session = token(logIn(oldPassword));
    ASSERT_FALSE(session.isEmpty());
    struct Case
    {
        QString oldPassword, newPassword, again;
    };
    const Case refused[] = {
        {oldPassword, "abcdefg", "abcdefh"},     // inconsistent
        {"wrong-old", "abcdefg", "abcdefg"},     // old password wrong
        {oldPassword, "abc", "abc"},             // too short
        {oldPassword, QString(), QString()},     // empty
    };
    // The session is valid in all four cases, so code 0 comes from the passwords given and not
    // from a missing log-in.
    for (const Case &c : refused) {
        const Answer answer = call(QStringLiteral("user/changepwd"),
                                   {{"oldpassword", c.oldPassword}, {"newpassword", c.newPassword},
                                    {"renewpassword", c.again}}, session);
        EXPECT_EQ(answer.code(), 0) << c.newPassword.toStdString();
    }
    // None of the refused attempts may have changed the password.
    EXPECT_EQ(logIn(oldPassword).code(), 1);

    // Contains characters with a meaning in forms, and a literal "%41" that would turn into "A" if
    // the server decoded the value twice.
    const QString newPassword = QStringLiteral("a&b=c+d %41");
    EXPECT_EQ(call(QStringLiteral("user/changepwd"),
                   {{"oldpassword", oldPassword}, {"newpassword", newPassword}, {"renewpassword", newPassword}}, session)
                  .code(),
              1);
    // The change ends the session it was made with, so the client has to log in again with the new
    // password.
    EXPECT_EQ(call(QStringLiteral("user/index"), {}, session).code(), 401);
    EXPECT_EQ(logIn(oldPassword).code(), 0);
    EXPECT_EQ(logIn(newPassword).code(), 1);
}

TEST_F(BackendServerTest, PasswordsAndTokensStayOutOfLogAndDatabase)
{
    const QString password = m_server->demoPassword();
    const QString session = token(logIn(password));
    ASSERT_FALSE(session.isEmpty());
    // The token is used once before the search, so that it had a chance to reach the log.
    ASSERT_EQ(call(QStringLiteral("user/index"), {}, session).code(), 1);
    m_server->stop();

    QFile log(m_server->logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    // Shows that the log did record these requests; without that, not finding the secrets would
    // mean nothing.
    EXPECT_TRUE(logText.contains("/api/user/loginNewNNNN"));
    EXPECT_TRUE(logText.contains("/api/user/index"));
    EXPECT_FALSE(logText.contains(password.toUtf8()));
    EXPECT_FALSE(logText.contains(session.toUtf8()));

    QByteArray stored;
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        QFile file(m_server->databasePath() + suffix);
        if (file.open(QIODevice::ReadOnly))
            stored += file.readAll();
    }
    // For the same reason the database must have been read: an empty text would pass the two
    // checks below.
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(password.toUtf8()));
    EXPECT_FALSE(stored.contains(session.toUtf8()));
}

} // namespace

// The run command's demo account: a storage area for its designs and the
// stand-in cutter's machine record, added once however often it starts.
TEST(BackendDemoAccount, StorageAreaAndMachineRecordSurviveRestarts)
{
    QTemporaryDir dir;
    const QString recordPath = QDir(dir.path()).filePath(QStringLiteral("machine.json"));
    QFile record(recordPath);
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(R"({"name":"Stand-in cutter","type":99,"vid":"1a86","pidvidcon":"1a86,7523"})");
    // Closing writes the buffered text to disk before the server opens the file.
    record.close();
    const QStringList arguments{QStringLiteral("--demo-storage-area"), QStringLiteral("2"),
                                QStringLiteral("--demo-machine"), recordPath};
    QString password;
    // Both runs use the same folder and arguments. The server object lives inside the loop, so its
    // destructor ends the first process before the second starts.
    for (int run = 0; run < 2; ++run) {
        BackendProcess server(dir.path(), arguments);
        ASSERT_TRUE(server.start()) << qPrintable(server.output());
        // Only the first run seeds the account and prints the password, so it is kept for the
        // second.
        if (run == 0)
            password = server.demoPassword();
        const QString api = server.apiBaseUrl();
        const QString stamp = QString::fromUtf8(post(api + QStringLiteral("user/getTimeStamp"), {}).body);
        const Answer login = post(api + QStringLiteral("user/loginNewNNNN"),
                                  {{"account", "demo"}, {"password", password},
                                   {"verify_code", QStringLiteral("0f3a9c1e55d24b7a8e61c0d9f2b4a7e3") + stamp}});
        const QString token = login.json()["data"].toObject()["userinfo"].toObject()["token"].toString();
        ASSERT_FALSE(token.isEmpty()) << login.body.constData();
        const QJsonObject info = post(api + QStringLiteral("user/index"), {}, token).json()["data"].toObject()["userinfo"].toObject();
        // The value given with "--demo-storage-area" shows up in the account's record.
        EXPECT_EQ(info.value(QStringLiteral("media_area")).toInt(), 2);
        const QJsonArray machines = post(api + QStringLiteral("user/printer_lists"), {}, token).json()["data"].toObject()["data"].toArray();
        // The second run is the one that matters: adding the machine at every start would give two
        // here.
        ASSERT_EQ(machines.size(), 1) << "run " << run;
        EXPECT_EQ(machines.first()["name"].toString(), QStringLiteral("Stand-in cutter"));
        EXPECT_EQ(machines.first()["type"].toInt(), 99);
    }
}

TEST(BackendDemoAccount, UnreadableMachineRecordOrAreaStopsTheStart)
{
    QTemporaryDir dir;
    const QString notJson = QDir(dir.path()).filePath(QStringLiteral("machine.json"));
    QFile file(notJson);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This parses as JSON but has only a type, without the name and the other members of the
    // record accepted above. That is enough to refuse it.
    file.write("{\"type\":99}");
    file.close();
    // Three separate reasons to refuse: an incomplete record, a file that does not exist and a
    // storage area of 9.
    for (const QStringList &arguments : {QStringList{"--demo-machine", notJson},
                                         QStringList{"--demo-machine", QDir(dir.path()).filePath("missing.json")},
                                         QStringList{"--demo-storage-area", "9"}}) {
        BackendProcess server(dir.path(), arguments);
        // start() returns false because the process ends without its "listening" line, which
        // leaves the port at 0.
        EXPECT_FALSE(server.start()) << qPrintable(arguments.join(' '));
        // The process must have ended by itself with this code, which sets a refused argument
        // apart from a crash or a normal end.
        EXPECT_EQ(server.exitCode(), 2);
    }
}
