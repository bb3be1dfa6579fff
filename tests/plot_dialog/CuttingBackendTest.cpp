#include "PlotDialogSupport.h"

#include <QHttpMultiPart>

#include <gtest/gtest.h>

namespace {

class CuttingBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        standIn = std::make_unique<StandIn>();
        ASSERT_TRUE(standIn->start());
    }
    std::unique_ptr<StandIn> standIn;
};

TEST_F(CuttingBackend, MachinesAndCutsBelongToTheSession)
{
    ASSERT_TRUE(standIn->addMachine(QJsonObject{{"name", "Line"}, {"id", 7}, {"pidvidcon", "1a86,7523"}}));
    const QJsonObject list = standIn->call("user/printer_lists", {}, standIn->token);
    EXPECT_EQ(list["code"].toInt(), 1);
    const QJsonArray machines = list["data"].toObject()["data"].toArray();
    ASSERT_EQ(machines.size(), 1);
    EXPECT_EQ(machines[0].toObject()["name"].toString(), QStringLiteral("Line"));

    for (const QString &path : {QStringLiteral("user/printer_lists"), QStringLiteral("template/cutNew"),
                                QStringLiteral("template/cutlogNew")})
        EXPECT_EQ(standIn->call(path, {}, QStringLiteral("not-a-token"))["code"].toInt(), 401) << path.toStdString();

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
    const QByteArray data("binary\0data\nwith lines", 22);
    QString key;
    {
        QEventLoop loop;
        HttpRequest::create(ObjectStorage::formUploadUrl())
            .success([&](const QString &reply) { key = QJsonDocument::fromJson(reply.toUtf8())["key"].toString(); })
            .complete([&] { loop.quit(); })
            .uploadData(QStringLiteral("x.png"), ObjectStorage::designBucket(), QStringLiteral("allcutorsave/"), data);
        loop.exec();
    }
    EXPECT_EQ(key, QStringLiteral("allcutorsave/x.png"));
    EXPECT_EQ(StandIn::fetch(standIn->storageUrl(key)), data);

    // A wrong secret signs a token the service does not take.
    CSVGContext::openSettings()->setValue(QLatin1String(ObjectStorage::SecretKeyKey), QStringLiteral("guessed"));
    int error = 0;
    {
        QEventLoop loop;
        HttpRequest::create(ObjectStorage::formUploadUrl())
            .fail([&](const QString &, int code) { error = code; })
            .complete([&] { loop.quit(); })
            .uploadData(QStringLiteral("y.png"), ObjectStorage::designBucket(), QStringLiteral("allcutorsave/"), data);
        loop.exec();
    }
    EXPECT_NE(error, 0);
    EXPECT_TRUE(StandIn::fetch(standIn->storageUrl("allcutorsave/y.png")).isEmpty());
}

TEST(UploadToken, SignedOverThePolicyBeforeUrlSafeReplacement)
{
    CSVGContext::openSettings()->setValue(QLatin1String(ObjectStorage::AccessKeyKey), QStringLiteral("AK-_1"));
    CSVGContext::openSettings()->setValue(QLatin1String(ObjectStorage::SecretKeyKey), QStringLiteral("secret"));
    const QString token = HttpRequest::uploadToken(QStringLiteral("bucket"), QStringLiteral("k/é?>"), 1700000000);
    const QStringList parts = token.split(':');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0], QStringLiteral("AK-_1"));
    QByteArray policy = parts[2].toLatin1();
    policy.replace('-', '+').replace('_', '/');
    const QJsonObject fields = QJsonDocument::fromJson(QByteArray::fromBase64(policy)).object();
    EXPECT_EQ(fields["deadline"].toInt(), 1700003600);
    EXPECT_EQ(fields["scope"].toString(), QStringLiteral("bucket"));
    EXPECT_EQ(fields["saveKey"].toString(), QStringLiteral("k/é?>"));
    QString signature = HttpRequest::hmacSha1("secret", policy);
    signature.replace('+', '-').replace('/', '_');
    EXPECT_EQ(parts[1], signature);
    // RFC 2202 test case 2.
    EXPECT_EQ(HttpRequest::hmacSha1("Jefe", "what do ya want for nothing?"),
              QString::fromLatin1(QByteArray::fromHex("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79").toBase64()));
}

} // namespace
