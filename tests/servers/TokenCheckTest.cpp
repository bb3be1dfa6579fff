// Every stand-in path that needs a token refuses a request without one, with
// a made-up one and with an expired one, and serves a live one.
#include "StorageProcess.h"
#include "servers/common/SqlStatement.h"

#include "servers/backend/BackendStore.h"
#include "servers/backend/SignatureRoutes.h"
#include "servers/backend/StaffStore.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

#include <httplib.h>

#include <gtest/gtest.h>

namespace {

// Decides three things for a path: the header that carries the token, which seeded token is sent,
// and what a refusal looks like. User and Bare share the user tokens and the refusal message, and
// differ in the header.
enum class Kind { User, Staff, Client, Bare };

struct Route
{
    const char *path;
    Kind kind;
};

// A guarded path is covered by the token test once it is listed here with its kind. A wrong kind
// fails the test, because the token or the expected refusal will not match.
const Route kRoutes[] = {
    {"/api/user/index", Kind::User},
    {"/api/user/changepwd", Kind::User},
    {"/api/user/printer_lists", Kind::User},
    {"/api/template/cutNew", Kind::User},
    {"/api/template/cutlogNew", Kind::User},
    {"/api/template/saveNew", Kind::User},
    {"/api/template/open", Kind::User},
    {"/api/template/report", Kind::User},
    {"/api/template/myTemplateNew", Kind::User},
    {"/api/template/share", Kind::User},
    {"/api/template/del", Kind::User},
    {"/api/template_new/category", Kind::User},
    {"/api/template_new/index", Kind::User},
    {"/api/template_new/view", Kind::User},
    {"/api/template_new/drawingList", Kind::Staff},
    {"/api/template_new/changeStep", Kind::Staff},
    {"/api/template_new/templateDel", Kind::Staff},
    {"/api/template_new/templateEdit", Kind::Staff},
    {"/api/template_new/import_new", Kind::Staff},
    {"/api/template/templateShare", Kind::Staff},
    {"/api/user/user", Kind::Staff},
    {"/api/template/userTempalte", Kind::Staff},
    {"/api/template/userCutlog", Kind::Staff},
    {"/backend/api/v1/image/rembg", Kind::Bare},
    {"/getqrvtoken/?r=hz", Kind::Client},
};

const char *headerOf(Kind kind)
{
    switch (kind) {
    case Kind::Bare: return "Authorization";
    case Kind::Client: return "Token";
    // User and Staff share this header, so only the token's value tells an account from a staff
    // member. HTTP header names ignore case, so "Token" and "token" are the same name.
    default: return "token";
    }
}

// The refusal each kind of path gives.
bool refused(Kind kind, const httplib::Result &reply)
{
    // No answer is not a refusal, so the tests that expect one fail if the server is down. A
    // caller expecting acceptance has to check the reply first, as this would return false there
    // too.
    if (!reply)
        return false;
    // The signature endpoint refuses with an HTTP status; the other kinds are judged by the JSON
    // body, whatever the status.
    if (kind == Kind::Client)
        return reply->status == 401;
    const QJsonObject envelope = QJsonDocument::fromJson(QByteArray::fromStdString(reply->body)).object();
    const QString msg = envelope["msg"].toString();
    // Code 1 is success. Other codes count as a refusal only with the login message, so a live
    // request that fails for another reason, such as a missing picture, still counts as having
    // passed the token check.
    if (envelope["code"].toInt() == 1)
        return false;
    return kind == Kind::Staff ? msg.startsWith("Staff only") : msg == QLatin1String("Please login first");
}

class TokenFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The storage has to run first: its port is chosen at start, and objectStorageArguments()
        // copies the resulting address into the back end's command line.
        ASSERT_TRUE(storage.start());
        backendProcess = std::make_unique<BackendProcess>(folder.path(), objectStorageArguments(storage));
        ASSERT_TRUE(backend().start());
        // Opens the database of the running back end, so tokens added here are seen by the server
        // without going through a login.
        ASSERT_TRUE(store.open(backend().databasePath()));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 user = store.userByAccount("demo")->id;
        ASSERT_TRUE(store.addToken(user, "live-user-token", now + 600));
        // Expired by one second, so it is a known token that only its expiry can rule out, unlike
        // the made-up one.
        ASSERT_TRUE(store.addToken(user, "expired-user-token", now - 1));
        StaffStore staff(store.database());
        const qint64 member = staff.memberByAccount("staff")->id;
        ASSERT_TRUE(staff.addToken(member, "live-staff-token", now + 600));
        ASSERT_TRUE(staff.addToken(member, "expired-staff-token", now - 1));
        ASSERT_TRUE(addStorageClientToken(store.database(), "expired-client-token", now - 1));
        // Added with an expiry of 0, yet expected to work, unlike the one that expired a second
        // ago: 0 is not treated as a past time.
        ASSERT_TRUE(addStorageClientToken(store.database(), "live-client-token", 0));
        liveClientToken = "live-client-token";
    }

    std::string token(Kind kind, const char *state) const
    {
        // The names built here must match those stored in SetUp(): Staff with "expired" gives
        // "expired-staff-token". Bare falls through to "user".
        const std::string which = kind == Kind::Staff ? "staff" : kind == Kind::Client ? "client" : "user";
        // Converted to std::string because comparing two const char pointers would compare
        // addresses, not text.
        if (std::string(state) == "live")
            return kind == Kind::Client ? liveClientToken : "live-" + which + "-token";
        if (std::string(state) == "expired")
            return "expired-" + which + "-token";
        return "made-up-token-0123456789abcdef";
    }

    // A null token sends no token header at all, which is a different case from an empty or wrong
    // value.
    httplib::Result send(const Route &route, const std::string *token)
    {
        httplib::Client client("127.0.0.1", backend().port());
        httplib::Headers headers;
        if (token)
            headers.emplace(headerOf(route.kind), *token);
        // The signature endpoint also wants the signed-in user's session.
        if (route.kind == Kind::Client)
            headers.emplace("Authorization", "live-user-token");
        if (route.kind == Kind::Client)
            return client.Post(route.path, headers, R"({"fileName": "a.pdb", "fileSize": "3", "ossKey": "allcutorsave/a.pdb"})",
                               "application/json");
        // One generic form serves all the other paths. It need not be a complete request for each
        // of them, because only the token check is judged.
        return client.Post(route.path, headers, httplib::Params{{"id", "1"}, {"page", "1"}});
    }

    QTemporaryDir folder;
    StorageProcess storage{folder.filePath("storage")};
    // Created in SetUp() rather than here, because its arguments need the port of the started
    // storage. Being declared after storage, it is destroyed before it.
    std::unique_ptr<BackendProcess> backendProcess;
    BackendProcess &backend() { return *backendProcess; }
    BackendStore store;
    std::string liveClientToken;
};

TEST_F(TokenFixture, EveryGuardedPathRefusesMissingMadeUpAndExpiredTokens)
{
    for (const Route &route : kRoutes) {
        SCOPED_TRACE(route.path);
        EXPECT_TRUE(refused(route.kind, send(route, nullptr))) << "without a token";
        // A missing token, an unknown one and an expired one take different ways through a token
        // check, so each is tried on every path.
        for (const char *state : {"made-up", "expired"}) {
            const std::string value = token(route.kind, state);
            EXPECT_TRUE(refused(route.kind, send(route, &value))) << state;
        }
        const std::string live = token(route.kind, "live");
        const auto reply = send(route, &live);
        // Without this, a request that got no answer would pass the next check, since refused()
        // returns false for it.
        ASSERT_TRUE(reply);
        EXPECT_FALSE(refused(route.kind, reply)) << "a live token is refused";
    }
}

TEST_F(TokenFixture, SignatureRepliesHoldAPolicyForTheAskedKeyOnly)
{
    httplib::Client client("127.0.0.1", backend().port());
    const httplib::Headers headers{{"Token", liveClientToken}, {"Authorization", "live-user-token"}};
    const auto reply = client.Post("/getqrvtoken/?r=hk", headers,
                                   R"({"fileName": "a.pdb", "fileSize": "3", "ossKey": "allcutorsave/a.pdb"})", "application/json");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
    const QJsonObject signature = QJsonDocument::fromJson(QByteArray::fromStdString(reply->body)).object();
    // The region in the query picks the bucket: r=hk leads to designs-hk, and the same region
    // appears in the credential checked below.
    EXPECT_EQ(signature["host"].toString().toStdString(), (storage.url() + "/designs-hk").toStdString());
    // The policy travels as base64 of a JSON document, so it is decoded before its conditions are
    // read.
    const QJsonObject policy = QJsonDocument::fromJson(QByteArray::fromBase64(signature["policy"].toString().toLatin1())).object();
    EXPECT_TRUE(QJsonDocument(policy).toJson().contains("[\"eq\",\"$key\",\"allcutorsave/a.pdb\"]")
                || QJsonDocument(policy).toJson(QJsonDocument::Compact).contains("[\"eq\",\"$key\",\"allcutorsave/a.pdb\"]"));
    const QDateTime expiry = QDateTime::fromString(policy["expiration"].toString(), Qt::ISODate);
    EXPECT_GT(expiry, QDateTime::currentDateTimeUtc());
    // The back end was started with the default policy lifetime of 900 seconds; the extra second
    // allows for rounding and for the time between issue and check.
    EXPECT_LE(expiry, QDateTime::currentDateTimeUtc().addSecs(901));
    EXPECT_TRUE(signature["x_oss_credential"].toString().endsWith("/hk/oss/aliyun_v4_request"));

    // Unknown regions and keys that would leave their folder get no policy.
    for (const char *path : {"/getqrvtoken/?r=xx", "/getqrvtoken/"})
        EXPECT_EQ(client.Post(path, headers, R"({"fileName": "a", "fileSize": "1"})", "application/json")->status, 400) << path;
    // A key that climbs out of its folder, a size that is not a number, a missing file name and a
    // body that is not JSON. The tokens are valid, so the 400 is about the request itself.
    for (const char *body : {R"({"fileName": "a", "fileSize": "1", "ossKey": "../a"})", R"({"fileName": "a", "fileSize": "x"})",
                             R"({"fileSize": "1"})", "not json"})
        EXPECT_EQ(client.Post("/getqrvtoken/?r=hz", headers, body, "application/json")->status, 400) << body;
    // The log names the path, not the client token.
    QFile log(backend().logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains(QByteArray::fromStdString(liveClientToken)));
}

// The shared client token signs only for a signed-in account, and only that
// account's keys: a key signed for one account is refused to another, and a
// file without a key goes into the account's own folder.
TEST_F(TokenFixture, SignaturesAreScopedToTheSignedInAccount)
{
    {
        // The second account is written straight into the table and gets its token below, so it
        // never logs in and its password hash is only a filler.
        Statement insert(store.database(), "INSERT INTO users (account, password_hash, info) VALUES ('other', 'x', '{}')");
        ASSERT_TRUE(insert.run());
    }
    const qint64 other = store.userByAccount("other")->id;
    ASSERT_TRUE(store.addToken(other, "other-user-token", QDateTime::currentSecsSinceEpoch() + 600));
    const qint64 demo = store.userByAccount("demo")->id;
    httplib::Client client("127.0.0.1", backend().port());
    // The client token is valid in each call, so the outcome depends on the session and the key
    // alone. A null session leaves the Authorization header out.
    const auto sign = [&](const char *session, const char *body) {
        httplib::Headers headers{{"Token", liveClientToken}};
        if (session)
            headers.emplace("Authorization", session);
        const auto reply = client.Post("/getqrvtoken/?r=hz", headers, body, "application/json");
        return reply ? reply->status : -1;
    };
    const char *demoKey = R"({"fileName": "d.pdb", "fileSize": "3", "ossKey": "allcutorsave/d.pdb"})";
    EXPECT_EQ(sign(nullptr, demoKey), 401);
    EXPECT_EQ(sign("made-up-session", demoKey), 401);
    // The order of these calls is the point: the demo account signs d.pdb first and so holds the
    // key, the other account is then refused with 403, and the demo account may sign it again.
    EXPECT_EQ(sign("live-user-token", demoKey), 200);
    EXPECT_EQ(sign("other-user-token", demoKey), 403);
    EXPECT_EQ(sign("live-user-token", demoKey), 200);
    // The same session gets 200 for a key nobody has signed, so the 403 above was about the key's
    // holder and not about the account.
    EXPECT_EQ(sign("other-user-token", R"({"fileName": "o.pdb", "fileSize": "3", "ossKey": "allcutorsave/o.pdb"})"), 200);

    httplib::Headers headers{{"Token", liveClientToken}, {"Authorization", "other-user-token"}};
    const auto reply = client.Post("/getqrvtoken/?r=hz", headers, R"({"fileName": "n.pdb", "fileSize": "3"})",
                                   "application/json");
    ASSERT_TRUE(reply);
    const QJsonObject signature = QJsonDocument::fromJson(QByteArray::fromStdString(reply->body)).object();
    // With no ossKey in the request the folder is derived from the account's id: an id of 2 would
    // give "uploads/2/".
    EXPECT_EQ(signature["dir"].toString(), QStringLiteral("uploads/%1/").arg(other));
    // Makes sure that the folder just checked cannot be the demo account's as well.
    EXPECT_NE(other, demo);
    // The folder has to be in the signed policy too, as a prefix condition on the key; the dir
    // field by itself would not bind the upload.
    const QByteArray policy = QByteArray::fromBase64(signature["policy"].toString().toLatin1());
    EXPECT_TRUE(policy.contains(QStringLiteral("[\"starts-with\",\"$key\",\"uploads/%1/\"]").arg(other).toUtf8()))
        << policy.toStdString();
}

} // namespace
