// The stand-in object storage as its own process: it keeps what a valid
// policy admits, by content, and refuses everything else.
#include "StorageProcess.h"

#include "servers/common/PostPolicy.h"
#include "servers/common/SignedAddress.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <httplib.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The bucket used unless a test names another. The tests use designs-hk as the second bucket,
// which has to stay empty.
const QString kBucket = QStringLiteral("designs-hz");

class StorageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server goes first: the folder is new, so the credentials file is there to load only
        // once the process has run. Signing with that same key pair is what makes the forms and
        // addresses below valid.
        ASSERT_TRUE(storage.start());
        ASSERT_TRUE(PostPolicy::load(storage.credentialsPath(), &credentials));
    }

    // The form fields an issued policy gives for one key.
    QMap<QString, QString> fields(const QString &key, const QString &policyKey, bool prefix = false, int lifetime = 600,
                                  qint64 maxSize = 1 << 20, const QString &bucket = kBucket)
    {
        // The policy is issued for policyKey while the form asks for key, so a test can make the
        // two disagree. A negative lifetime gives a policy that has already expired, and maxSize
        // defaults to 1 << 20 = 1,048,576 bytes.
        const PostPolicy::Issued issued = PostPolicy::issue(credentials, QStringLiteral("hz"), bucket, policyKey, prefix,
                                                            maxSize, QDateTime::currentDateTimeUtc(), lifetime);
        return {{"success_action_status", "200"},
                {"policy", issued.policy},
                {"x-oss-signature", issued.signature},
                {"x-oss-signature-version", "OSS4-HMAC-SHA256"},
                {"x-oss-credential", issued.credential},
                {"x-oss-date", issued.date},
                {"key", key}};
    }

    int post(const QMap<QString, QString> &form, const QByteArray &body, const QString &bucket = kBucket)
    {
        httplib::MultipartFormDataItems items;
        for (auto it = form.begin(); it != form.end(); ++it)
            items.push_back({it.key().toStdString(), it.value().toStdString(), "", ""});
        // The file part comes last, after all the policy fields, which is the order an OSS form
        // upload expects.
        items.push_back({"file", body.toStdString(), "plan.pdb", "application/octet-stream"});
        httplib::Client client("127.0.0.1", QUrl(storage.url()).port());
        const auto reply = client.Post(("/" + bucket).toStdString().c_str(), items);
        // -1 stands for no HTTP answer at all, so a dead server cannot be mistaken for a refusal.
        return reply ? reply->status : -1;
    }

    // A read address signed with the storage's key pair, valid for a minute.
    std::string signedPath(const QString &bucket, const QString &key, const char *method = "GET")
    {
        // An empty key gives the address of the bucket's listing. The signature is made over the
        // plain key while the path is percent-encoded, so a space is sent as %20 but signed as a
        // space. The key must not contain '?' or '#', which QUrl would take as the start of a
        // query or fragment.
        const QString path = QStringLiteral("/") + bucket + (key.isEmpty() ? QString() : QStringLiteral("/") + key);
        return (QUrl(path).toString(QUrl::FullyEncoded) + QLatin1Char('?')
                + SignedAddress::query(credentials, QLatin1String(method), bucket, key,
                                       QDateTime::currentSecsSinceEpoch() + 60))
            .toStdString();
    }

    QJsonArray listing(const QString &bucket = kBucket)
    {
        httplib::Client client("127.0.0.1", QUrl(storage.url()).port());
        const auto reply = client.Get(signedPath(bucket, QString()).c_str());
        // No answer, or a body that is not a JSON array, also gives an empty array.
        return reply ? QJsonDocument::fromJson(QByteArray::fromStdString(reply->body)).array() : QJsonArray();
    }

    QByteArray object(const QString &key, const QString &bucket = kBucket)
    {
        httplib::Client client("127.0.0.1", QUrl(storage.url()).port());
        const auto reply = client.Get(signedPath(bucket, key).c_str());
        // The marker keeps a refused or absent object apart from one that is stored but empty.
        return reply && reply->status == 200 ? QByteArray::fromStdString(reply->body) : QByteArray("<missing>");
    }

    // The order of these members matters: storage takes its path from folder when constructed, and
    // is destroyed before it, so the process is stopped before its files are removed.
    QTemporaryDir folder;
    StorageProcess storage{folder.path()};
    PostPolicy::Credentials credentials;
};

QString sha256(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

TEST_F(StorageFixture, KeepsAdmittedUploadsOncePerContentAndListsThem)
{
    const QByteArray design = QByteArray("<svg>\xe9\x97\xa8</svg>\n");
    // A non-ASCII letter and a space, so the key has to survive the form, the signature, the URL
    // encoding and the listing unchanged.
    const QString key = QString::fromUtf8("allcutorsave/\xe9\x97\xa8 1.pdb");
    ASSERT_EQ(post(fields(key, key), design), 200);
    // The same bytes under a second key: two entries in the listing, but one stored file.
    ASSERT_EQ(post(fields("allcutorsave/copy.pdb", "allcutorsave/copy.pdb"), design), 200);
    EXPECT_EQ(object(key), design);
    const QJsonArray list = listing();
    ASSERT_EQ(list.size(), 2);
    for (const QJsonValue &entry : list) {
        // The design is 15 bytes: 5 for the opening tag, 3 for the UTF-8 letter, 6 for the closing
        // tag and 1 for the newline.
        EXPECT_EQ(entry["size"].toInt(), design.size());
        EXPECT_EQ(entry["sha256"].toString(), sha256(design));
    }
    // The listing is in key order, not upload order: this key was uploaded first but comes second,
    // because 'c' of copy.pdb sorts before the non-ASCII letter.
    EXPECT_EQ(list[1]["key"].toString(), key);
    // Equal bodies are kept once.
    EXPECT_EQ(QDir(storage.dataPath() + "/objects").entryList(QDir::Files).size(), 1);
    // Content is shared between keys, but an upload to one bucket does not show up in another.
    EXPECT_TRUE(listing(QStringLiteral("designs-hk")).isEmpty());
    // The log names paths and sizes, never the policy or the signature.
    const QString log = storage.log().join('\n');
    // Each upload's line ends with the size of the body stored.
    EXPECT_TRUE(log.contains(QStringLiteral("POST /designs-hz 200 %1\n").arg(design.size()))) << log.toStdString();
    EXPECT_FALSE(log.contains(fields(key, key)["policy"].left(40)));
    EXPECT_FALSE(log.contains("x-oss-signature"));
}

TEST_F(StorageFixture, RefusesWhatThePolicyDoesNotAdmit)
{
    const QString key = QStringLiteral("allcutorsave/a.pdb");
    // The right access key id with a wrong secret, so only the signature can give it away.
    PostPolicy::Credentials stranger{credentials.accessKeyId, QStringLiteral("not-the-secret")};
    struct Row
    {
        const char *what;
        // A function rather than a ready form, so each policy is issued at the moment its row runs
        // and its lifetime counts from there.
        std::function<QMap<QString, QString>()> form;
        QString bucket;
        // Bytes of the body sent. The oversize row sends 10 bytes against a policy that admits 9,
        // one more than allowed.
        int size;
        int status;
    } rows[] = {
        {"valid", [&] { return fields(key, key); }, kBucket, 10, 200},
        {"prefix policy, key inside", [&] { return fields("uploads/b.png", "uploads/", true); }, kBucket, 10, 200},
        {"expired", [&] { return fields(key, key, false, -5); }, kBucket, 10, 403},
        {"tampered signature",
         [&] {
             auto f = fields(key, key);
             QString s = f["x-oss-signature"];
             // Changes one character to a value that surely differs and is still a hex digit, so
             // the signature stays well-formed and only its value is wrong.
             s[5] = s[5] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
             f["x-oss-signature"] = s;
             return f;
         },
         kBucket, 10, 403},
        {"policy swapped under the signature",
         [&] {
             auto f = fields(key, key);
             // Both policies are genuine, but the signature belongs to the first one; a server
             // that checked only that the policy admits some key would miss this.
             f["policy"] = fields("allcutorsave/other.pdb", "allcutorsave/other.pdb")["policy"];
             return f;
         },
         kBucket, 10, 403},
        {"key outside an exact policy", [&] { return fields("allcutorsave/b.pdb", key); }, kBucket, 10, 403},
        {"key outside a prefix policy", [&] { return fields("other/b.png", "uploads/", true); }, kBucket, 10, 403},
        {"other bucket", [&] { return fields(key, key); }, QStringLiteral("designs-hk"), 10, 403},
        {"signed with another secret",
         [&] {
             auto f = fields(key, key);
             // The credential reads access key id, date, region and so on, separated by slashes.
             // Taking date and region from the issued form leaves the secret as the only
             // difference in the new signature.
             const QStringList scope = f["x-oss-credential"].split('/');
             f["x-oss-signature"] = PostPolicy::sign(stranger.secret, scope[1], scope[2], f["policy"].toLatin1());
             return f;
         },
         kBucket, 10, 403},
        {"unknown access key",
         [&] {
             auto f = fields(key, key);
             // The signature is left as issued, so this row differs from the valid one only in the
             // account it names.
             f["x-oss-credential"].replace(credentials.accessKeyId, QStringLiteral("LTAIsomeoneelse"));
             return f;
         },
         kBucket, 10, 403},
        {"larger than admitted", [&] { return fields(key, key, false, 600, 9); }, kBucket, 10, 403},
        {"other signature version",
         [&] {
             auto f = fields(key, key);
             f["x-oss-signature-version"] = QStringLiteral("OSS2");
             return f;
         },
         kBucket, 10, 403},
        {"no policy", [&] {
             auto f = fields(key, key);
             f.remove("policy");
             return f;
         },
         kBucket, 10, 403},
    };
    int admitted = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(post(row.form(), QByteArray(row.size, 'x'), row.bucket), row.status);
        admitted += row.status == 200;
    }
    // Two rows expect 200, with different keys, so exactly two objects may be listed. This catches
    // a refused upload that was stored anyway.
    EXPECT_EQ(listing().size(), admitted);
    EXPECT_TRUE(listing(QStringLiteral("designs-hk")).isEmpty());
}

// Listings and objects are read only through an address signed with the
// account's key pair for that very object (or listing) and method, until it
// expires; none is read with no credential at all.
TEST_F(StorageFixture, ReadsAndListingsNeedASignedAddress)
{
    const QByteArray design("<svg/>");
    // Two objects are stored so that the signature borrowed from b.pdb is a valid one for
    // something that exists.
    ASSERT_EQ(post(fields("allcutorsave/a.pdb", "allcutorsave/a.pdb"), design), 200);
    ASSERT_EQ(post(fields("allcutorsave/b.pdb", "allcutorsave/b.pdb"), QByteArray("<svg>b</svg>")), 200);
    ASSERT_EQ(object("allcutorsave/a.pdb"), design);
    httplib::Client client("127.0.0.1", QUrl(storage.url()).port());
    // Sends the path as it stands, without adding a signature, unlike object() and listing().
    const auto status = [&](const std::string &path) {
        const auto reply = client.Get(path.c_str());
        return reply ? reply->status : -1;
    };
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const PostPolicy::Credentials stranger{credentials.accessKeyId, QStringLiteral("not-the-secret")};
    // Only the part from '?' on is reused below, which puts b.pdb's valid query behind a.pdb's
    // path.
    const std::string forB = signedPath(kBucket, "allcutorsave/b.pdb");
    // Each row breaks one thing: no signature, the wrong object, a past expiry, the wrong secret
    // or the wrong method. Since a.pdb exists and was just read, a 403 here is about the signature
    // and not about a missing object.
    const struct
    {
        const char *what;
        std::string path;
    } refusals[] = {
        {"listing without a signature", "/" + kBucket.toStdString()},
        {"object without a signature", "/" + kBucket.toStdString() + "/allcutorsave/a.pdb"},
        {"another object's signature", "/" + kBucket.toStdString() + "/allcutorsave/a.pdb" + forB.substr(forB.find('?'))},
        {"an expired signature", "/" + kBucket.toStdString() + "/allcutorsave/a.pdb?"
                                     + SignedAddress::query(credentials, "GET", kBucket, "allcutorsave/a.pdb", now - 1).toStdString()},
        {"another secret's signature", "/" + kBucket.toStdString() + "/allcutorsave/a.pdb?"
                                           + SignedAddress::query(stranger, "GET", kBucket, "allcutorsave/a.pdb", now + 60).toStdString()},
        {"a HEAD signature used to GET", signedPath(kBucket, "allcutorsave/a.pdb", "HEAD")},
    };
    const std::string rest = "/" + kBucket.toStdString() + "/allcutorsave/a.pdb";
    // Builds the other form of signed address, in which the signature is a leading part of the
    // path and the plain object path follows it.
    const auto prefix = [&](const PostPolicy::Credentials &keys, const char *method, const char *key, qint64 expires) {
        return SignedAddress::pathPrefix(keys, QLatin1String(method), kBucket, QLatin1String(key), expires).toStdString();
    };
    // The same faults in that form: b.pdb's prefix before a.pdb's path, an expiry one second ago,
    // a wrong secret, and an invented signature with a future expiry.
    const std::string signedInPath[] = {
        prefix(credentials, "GET", "allcutorsave/b.pdb", now + 60) + rest,
        prefix(credentials, "GET", "allcutorsave/a.pdb", now - 1) + rest,
        prefix(stranger, "GET", "allcutorsave/a.pdb", now + 60) + rest,
        "/signed/" + std::to_string(now + 60) + "/made-up" + rest,
    };
    for (const auto &refusal : refusals)
        EXPECT_EQ(status(refusal.path), 403) << refusal.what;
    for (const std::string &path : signedInPath)
        EXPECT_EQ(status(path), 403) << path;
    // The control case: the same object and method with a proper signature is served.
    EXPECT_EQ(status(signedPath(kBucket, "allcutorsave/a.pdb")), 200);
    // The signature in the path: a client's own "?..." after it does not spoil it.
    const std::string inPath = prefix(credentials, "GET", "allcutorsave/a.pdb", now + 60) + rest;
    EXPECT_EQ(status(inPath), 200);
    EXPECT_EQ(status(inPath + "?r=1765900000000"), 200);
    const auto reply = client.Get(inPath.c_str());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, design.toStdString());
}

TEST_F(StorageFixture, KeysNeverBecomePaths)
{
    // Parent steps, an absolute path, backslashes, an empty or single-dot segment, a control
    // character and an empty key. All must be refused with 400, not 403, because their policies
    // and signatures are valid.
    const char *const keys[] = {"../escaped", "/etc/escaped", "a/../../escaped", "a\\..\\escaped", "a//b", "a/./b",
                                "a/\x01", ""};
    for (const char *key : keys) {
        SCOPED_TRACE(key);
        // Signed for exactly this key: only the key's own form refuses it.
        EXPECT_EQ(post(fields(QString::fromLatin1(key), QString::fromLatin1(key)), "body"), 400);
    }
    EXPECT_TRUE(listing().isEmpty());
    QStringList found;
    // Walks the whole folder, hidden entries included, so a stray file or directory left by a
    // refused key shows up in the comparison.
    QDirIterator it(folder.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder.path()).relativeFilePath(it.next());
    // QDirIterator promises no order, so the names are sorted before they are compared with the
    // fixed list.
    found.sort();
    EXPECT_EQ(found, (QStringList{"credentials", "data", "data/index.sqlite", "data/objects", "storage.log"}));
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath("../escaped")));
}

// Needs no server process: it calls loadOrCreate() twice on one path. The first call makes the key
// pair and the second has to read it back, or a restart would invalidate everything signed before.
TEST(StorageKeys, CredentialsFileIsMadeOnceAndPrivate)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("credentials");
    PostPolicy::Credentials first;
    PostPolicy::Credentials again;
    ASSERT_TRUE(PostPolicy::loadOrCreate(path, &first));
    ASSERT_TRUE(PostPolicy::loadOrCreate(path, &again));
    EXPECT_EQ(first.secret, again.secret);
    EXPECT_EQ(first.secret.size(), 40);
    // Neither the group nor other users may read the file, as it holds the secret in a form that
    // can be loaded again.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

} // namespace
