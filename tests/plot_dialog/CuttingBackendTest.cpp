#include "PlotDialogSupport.h"

#include <QHttpMultiPart>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// TearDown() runs before standIn is destroyed, so every pending request can still get its reply
// from a living back end.
class CuttingBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        standIn = std::make_unique<StandIn>();
        ASSERT_TRUE(standIn->start());
    }
    void TearDown() override { EXPECT_TRUE(requestsSettled()); }
    std::unique_ptr<StandIn> standIn;
};

TEST_F(CuttingBackend, MachinesAndCutsBelongToTheSession)
{
    ASSERT_TRUE(standIn->addMachine(QJsonObject{{"name", "Line"}, {"id", 7}, {"pidvidcon", "1a86,7523"}}));
    // The answer nests twice: the outer "data" is an object and its own "data" is the array of
    // rows. A "code" of 1 means success.
    const QJsonObject list = standIn->call("user/printer_lists", {}, standIn->token);
    EXPECT_EQ(list["code"].toInt(), 1);
    const QJsonArray machines = list["data"].toObject()["data"].toArray();
    ASSERT_EQ(machines.size(), 1);
    EXPECT_EQ(machines[0].toObject()["name"].toString(), QStringLiteral("Line"));

    // The refusal is read from the "code" field of the JSON answer, and each path must give it for
    // an unknown token.
    for (const QString &path : {QStringLiteral("user/printer_lists"), QStringLiteral("template/cutNew"),
                                QStringLiteral("template/cutlogNew")})
        EXPECT_EQ(standIn->call(path, {}, QStringLiteral("not-a-token"))["code"].toInt(), 401) << path.toStdString();

    // The name holds both "%" and "_", the wildcards of SQL LIKE. The last search, "5%f", would
    // find "50% off_sign" if "%" were a wildcard, but it is not a substring of the name. The file
    // sent as "url" comes back as "turl".
    const QJsonObject cut = standIn->call("template/cutNew",
                                          {{"media_area", "1"}, {"type", "1"}, {"machine", "Line"}, {"area", "0.01"},
                                           {"name", "50% off_sign"}, {"image", "/allcutorsave/a.png"},
                                           {"url", "/allcutorsave/a.pdb"}},
                                          standIn->token);
    EXPECT_EQ(cut["code"].toInt(), 1);
    const QJsonObject found = standIn->call("template/cutlogNew", {{"keywords", "50%"}}, standIn->token);
    EXPECT_EQ(found["data"].toObject()["total"].toInt(), 1);
    const QJsonObject row = found["data"].toObject()["data"].toArray().first().toObject();
    EXPECT_EQ(row["turl"].toString(), QStringLiteral("/allcutorsave/a.pdb"));
    EXPECT_EQ(row["image"].toString(), QStringLiteral("/allcutorsave/a.png"));
    EXPECT_EQ(row["machine"].toString(), QStringLiteral("Line"));
    // "%" is matched as typed, not as a wildcard.
    EXPECT_EQ(standIn->call("template/cutlogNew", {{"keywords", "5%f"}}, standIn->token)["data"].toObject()["total"].toInt(), 0);
}

TEST_F(CuttingBackend, SignedUploadsAreStoredAndOthersRefused)
{
    // The length is given because the text holds a zero byte: without it the array would end after
    // "binary", at 6 bytes instead of 22. The line break would show any line-based handling on the
    // way.
    const QByteArray data("binary\0data\nwith lines", 22);
    const auto key = std::make_shared<QString>();
    {
        ReplyWait reply;
        HttpRequest::create(ObjectStorage::formUploadUrl())
            .success([key](const QString &text) { *key = QJsonDocument::fromJson(text.toUtf8())["key"].toString(); })
            .complete(reply.done())
            .uploadData(QStringLiteral("x.png"), ObjectStorage::designBucket(), QStringLiteral("allcutorsave/"), data);
        ASSERT_TRUE(reply.wait());
    }
    // The stored key is the prefix followed by the file name, with nothing put between them.
    EXPECT_EQ(*key, QStringLiteral("allcutorsave/x.png"));
    EXPECT_EQ(StandIn::fetch(standIn->storageUrl(*key)), data);

    // A wrong secret signs a token the service does not take.
    CSVGContext::openSettings()->setValue(QLatin1String(ObjectStorage::SecretKeyKey), QStringLiteral("guessed"));
    // Stays 0 unless the fail callback runs, so the check below proves that the upload was refused
    // and not merely unanswered. The next StandIn::start() writes the valid keys back to the
    // settings.
    const auto error = std::make_shared<int>(0);
    {
        ReplyWait reply;
        HttpRequest::create(ObjectStorage::formUploadUrl())
            .fail([error](const QString &, int code) { *error = code; })
            .complete(reply.done())
            .uploadData(QStringLiteral("y.png"), ObjectStorage::designBucket(), QStringLiteral("allcutorsave/"), data);
        ASSERT_TRUE(reply.wait());
    }
    EXPECT_NE(*error, 0);
    EXPECT_TRUE(StandIn::fetch(standIn->storageUrl("allcutorsave/y.png")).isEmpty());
}

TEST_F(CuttingBackend, LocalFilesUploadUnderTheirNameOrAGeneratedOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.svg"));
    const QByteArray data("<svg/>\0tail", 11);
    {
        // The inner scope closes the file, and so flushes it, before anything is uploaded from the
        // path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // Attaches the callbacks first and then lets the caller choose the kind of upload. The result
    // is the key the service reports, or an empty string when no success reply came in time.
    auto upload = [](std::function<void(HttpRequest &)> send) {
        const auto key = std::make_shared<QString>();
        ReplyWait reply;
        HttpRequest request = HttpRequest::create(ObjectStorage::formUploadUrl());
        request.success([key](const QString &text) { *key = QJsonDocument::fromJson(text.toUtf8())["key"].toString(); })
            .complete(reply.done());
        send(request);
        reply.wait();
        return *key;
    };
    EXPECT_EQ(upload([&](HttpRequest &r) { r.uploadFile(path, ObjectStorage::designBucket()); }), QStringLiteral("plan.svg"));
    EXPECT_EQ(StandIn::fetch(standIn->storageUrl(QStringLiteral("plan.svg"))), data);

    // Here the name is made up of the prefix, date, time, five random letters and the ending, so
    // only its pattern can be checked.
    const QString generated =
        upload([&](HttpRequest &r) { r.uploadFileWithSaveKey(path, ObjectStorage::designBucket(), QStringLiteral("designs/")); });
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^designs/\\d{8}_\\d{6}_[a-z]{5}\\.svg$")).match(generated).hasMatch())
        << generated.toStdString();
    EXPECT_EQ(StandIn::fetch(standIn->storageUrl(generated)), data);

    // A file that cannot be opened sends nothing and calls nothing back.
    const auto called = std::make_shared<bool>(false);
    HttpRequest::create(ObjectStorage::formUploadUrl())
        .success([called](const QString &) { *called = true; })
        .fail([called](const QString &, int) { *called = true; })
        .complete([called] { *called = true; })
        .uploadFile(dir.filePath(QStringLiteral("missing.svg")), ObjectStorage::designBucket());
    // A ReplyWait would sit out its full timeout, since no callback is expected. qWait() keeps the
    // event loop running, so a callback that was queued by mistake would still be seen.
    QTest::qWait(200);
    EXPECT_FALSE(*called);
}

// The fixed time gives the prefix 20240309_070502. The ending is a dot plus the last three
// characters: "svg" for plan.svg, the whole name for "ab", which is shorter, and ".gz" for
// x.tar.gz, which leaves two dots in a row.
TEST(UploadName, GeneratedNamesEndInTheFileNamesLastThreeCharacters)
{
    const QDateTime when(QDate(2024, 3, 9), QTime(7, 5, 2));
    const struct { const char *file, *pattern; } cases[] = {
        {"plan.svg", "^20240309_070502_[a-z]{5}\\.svg$"},
        {"ab", "^20240309_070502_[a-z]{5}\\.ab$"},
        {"x.tar.gz", "^20240309_070502_[a-z]{5}\\..gz$"},
    };
    for (const auto &c : cases) {
        const QString name = HttpRequest::generatedSaveName(QString::fromLatin1(c.file), when);
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.pattern)).match(name).hasMatch()) << name.toStdString();
    }
}

TEST(UploadToken, SignedOverThePolicyBeforeUrlSafeReplacement)
{
    CSVGContext::openSettings()->setValue(QLatin1String(ObjectStorage::AccessKeyKey), QStringLiteral("AK-_1"));
    CSVGContext::openSettings()->setValue(QLatin1String(ObjectStorage::SecretKeyKey), QStringLiteral("secret"));
    // The token is access key, signature and policy joined by colons. The deadline is one hour
    // after the given time: 1700000000 + 3600 = 1700003600.
    const QString token = HttpRequest::uploadToken(QStringLiteral("bucket"), QStringLiteral("k/é?>"), 1700000000);
    const QStringList parts = token.split(':');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0], QStringLiteral("AK-_1"));
    // Turns the URL-safe alphabet back into standard base64, both to decode the policy and because
    // the signature is made over that standard form.
    QByteArray policy = parts[2].toLatin1();
    policy.replace('-', '+').replace('_', '/');
    const QJsonObject fields = QJsonDocument::fromJson(QByteArray::fromBase64(policy)).object();
    EXPECT_EQ(fields["deadline"].toInt(), 1700003600);
    EXPECT_EQ(fields["scope"].toString(), QStringLiteral("bucket"));
    EXPECT_EQ(fields["saveKey"].toString(), QStringLiteral("k/é?>"));
    // hmacSha1() returns the digest as standard base64, so the replacement is applied to the
    // signature only after signing. Signing the URL-safe policy instead would give another
    // signature whenever the two forms differ.
    QString signature = HttpRequest::hmacSha1("secret", policy);
    signature.replace('+', '-').replace('/', '_');
    EXPECT_EQ(parts[1], signature);
    // RFC 2202 test case 2.
    EXPECT_EQ(HttpRequest::hmacSha1("Jefe", "what do ya want for nothing?"),
              QString::fromLatin1(QByteArray::fromHex("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79").toBase64()));
}

} // namespace
