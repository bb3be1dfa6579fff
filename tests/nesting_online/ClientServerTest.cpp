/*
 * Runs InternetNester against a real server process: a job from log-in to collection, the refusals
 * a caller can meet, and a Python script that talks to the same server over a plain socket. The
 * fixture gives each test its own server and database folder. Jobs are followed by polling the
 * list, so the tests wait on conditions in a job's row and not on fixed times.
 */
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "MarkerFixtures.h"
#include "NestingServerProcess.h"
#include "nesting/online/InternetNester.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "tests/support/TempSettings.h"

namespace {

// The URL-safe Base64 alphabet has no colon, so the first colon in the result is the one between
// title and user.
QString jobName(const QString &title, const QString &user)
{
    return QString::fromLatin1(title.toUtf8().toBase64(QByteArray::Base64UrlEncoding)) + ':' + user;
}

// Polls the list until the job with this id satisfies done. After ms it returns a default job, so
// callers compare the jobId to tell a time-out from a hit.
OnlineNesterJob waitFor(InternetNester &client, const QString &id, const std::function<bool(const OnlineNesterJob &)> &done,
                        int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    // The time is checked only between polls, so one slow list call can run past the limit.
    while (clock.elapsed() < ms) {
        for (const OnlineNesterJob &job : InternetNester::parseJobList(client.list(QStringLiteral("me")))) {
            if (job.jobId == id && done(job))
                return job;
        }
        QThread::msleep(300);
    }
    return OnlineNesterJob();
}

class ClientServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can count on
        // a running server.
        ASSERT_TRUE(m_dir.isValid());
        m_server = std::make_unique<NestingServerProcess>(m_dir.path());
        ASSERT_TRUE(m_server->start());
    }

    // Declared before the server so that it is destroyed after it: the process is gone when its
    // database folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<NestingServerProcess> m_server;
};

TEST_F(ClientServerTest, JobSentNestedAndPickedUpWithTheKeyAgreementAndSmallPieces)
{
    NestingServiceOptions options;
    options.keyAgreement = true;
    InternetNester client(nullptr, options);
    client.setSendBufferSize(64);
    ASSERT_TRUE(client.setServer(m_server->share(), m_server->account(), m_server->password(), m_server->server())
                    .isEmpty());
    // setServer returns empty here and for a wrong password as well, so only the token shows that
    // the log-in worked.
    ASSERT_FALSE(client.token().isEmpty());
    EXPECT_TRUE(client.hasSessionKey());
    // "[]" is a real answer with no jobs; a failed command would give an empty array of bytes
    // instead.
    EXPECT_EQ(client.list(QStringLiteral("me")), "[]");

    // Piece b carries a transform of its own and piece c is an L-shape, so both a moved and a
    // concave outline pass through the server.
    const QByteArray svg = markerSvg(nestingParams(10, 2.0, 90, -1, 300),
                                     "<path id=\"a\" d=\"M0 0 L120 0 L120 40 L0 40 Z\"/>"
                                     "<path id=\"b\" transform=\"translate(200 100)\" d=\"M0 0 L60 0 L60 60 L0 60 Z\"/>"
                                     "<path id=\"c\" d=\"M0 0 L80 0 L80 20 L20 20 L20 80 L0 80 Z\"/>");
    const QString id = QString::fromUtf8(client.create(jobName("panel", "me"), svg.toBase64(), 10));
    ASSERT_FALSE(id.isEmpty());
    // Moves and cancels of unknown jobs are refused, the client stays usable.
    EXPECT_TRUE(client.cancel(QStringLiteral("unknown")).isEmpty());

    // Both values must be above zero in the same row, so that a placement exists before the job is
    // complete and pickupex has something to fetch.
    const OnlineNesterJob running = waitFor(client, id, [](const OnlineNesterJob &j) {
        return j.completePercent.toDouble() > 0 && j.efficient.toDouble() > 0;
    });
    ASSERT_EQ(running.jobId, id);
    EXPECT_EQ(running.title, QStringLiteral("panel"));
    EXPECT_EQ(running.owner, QStringLiteral("me"));
    // This must not take the job off the list, since the wait below looks for the same id again.
    EXPECT_FALSE(client.pickupex(id).isEmpty()); // the best placement so far

    ASSERT_EQ(waitFor(client, id, [](const OnlineNesterJob &j) { return j.completePercent == "100"; }).jobId, id);
    // The drawing was sent in standard Base64 but comes back in the URL-safe alphabet, so the
    // decoding option matters.
    const QByteArray placed = QByteArray::fromBase64(client.pickup(id), QByteArray::Base64UrlEncoding);
    ASSERT_FALSE(placed.isEmpty());
    CSVGDocument document;
    ASSERT_TRUE(document.loadFromText(QString::fromUtf8(placed), false));
    for (const char *piece : {"a", "b", "c"}) {
        CSVGElement *element = document.getElementById(QString::fromLatin1(piece));
        ASSERT_NE(element, nullptr) << piece;
        EXPECT_TRUE(element->getAttribute(QStringLiteral("transform")).startsWith(QLatin1String("matrix(")));
        // Bounds are taken after the transform. The width of 300 limits the y direction; the right
        // edge is not checked because the length was given as -1.
        const QRectF box = document.asShape(element)->transformedPath().boundingRect();
        EXPECT_GE(box.top(), -1e-6) << piece;
        EXPECT_LE(box.bottom(), 300 + 1e-6) << piece;
        EXPECT_GE(box.left(), -1e-6) << piece;
    }
    // Collected: off the list.
    EXPECT_TRUE(InternetNester::parseJobList(client.list(QStringLiteral("me"))).isEmpty());
    client.logout();
    EXPECT_TRUE(client.token().isEmpty());
}

TEST_F(ClientServerTest, RefusalsReachTheCaller)
{
    InternetNester wrong;
    EXPECT_TRUE(wrong.setServer(m_server->share(), m_server->account(), "not-it", m_server->server()).isEmpty());
    EXPECT_TRUE(wrong.token().isEmpty());
    EXPECT_EQ(wrong.lastErr(), QStringLiteral(" wrong account or password"));
    // An empty result, unlike the "[]" of a logged-in client.
    EXPECT_TRUE(wrong.list(QStringLiteral("me")).isEmpty()); // no token, nothing sent

    InternetNester client;
    ASSERT_TRUE(client.setServer(m_server->share(), m_server->account(), m_server->password(), m_server->server())
                    .isEmpty());
    const QByteArray params = nestingParams(10, 0, 360, -1, 300);
    // Submission succeeds and gives an id even for pieces that cannot be nested; the error shows
    // up in the job's row.
    const QString twoVertices = QString::fromUtf8(client.create(
        jobName("thin", "me"), markerSvg(params, "<path id=\"t\" d=\"M0 0 L40 0\"/>").toBase64(), 10));
    // A square of 400 is at least 400 across at any angle, so it cannot fit a width of 300.
    const QString tooWide = QString::fromUtf8(client.create(
        jobName("wide", "me"), markerSvg(params, "<path id=\"w\" d=\"M0 0 L400 0 L400 400 L0 400 Z\"/>").toBase64(),
        10));
    ASSERT_FALSE(twoVertices.isEmpty());
    ASSERT_FALSE(tooWide.isEmpty());
    // Looked up by id, so the test does not depend on the order of the list.
    QMap<QString, OnlineNesterJob> jobs;
    for (const OnlineNesterJob &job : InternetNester::parseJobList(client.list(QStringLiteral("me"))))
        jobs.insert(job.jobId, job);
    EXPECT_EQ(jobs[twoVertices].errorCode, 3);
    EXPECT_TRUE(jobs[twoVertices].errorMsg.contains(QLatin1String("less than 3 vertices")));
    EXPECT_EQ(jobs[tooWide].errorCode, 4);
    EXPECT_TRUE(jobs[tooWide].errorMsg.contains(QLatin1String("exceeds")));
    // A failed job has no result to pick up and stays listed until it is cancelled, which leaves
    // one of the two.
    EXPECT_TRUE(client.pickup(twoVertices).isEmpty());
    EXPECT_FALSE(client.cancel(twoVertices).isEmpty());
    EXPECT_EQ(InternetNester::parseJobList(client.list(QStringLiteral("me"))).size(), 1);

    // A server gone mid-job: commands come back empty, nothing throws.
    m_server->stop();
    EXPECT_TRUE(client.list(QStringLiteral("me")).isEmpty());
    EXPECT_TRUE(client.pickup(tooWide).isEmpty());
}

TEST_F(ClientServerTest, RawSocketPeerSpeaksTheProtocolByteForByte)
{
    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(NESTING_ONLINE_TEST_DIR "/raw_protocol_check.py"), QString::number(m_server->port()),
                  m_server->account(), m_server->password(), m_server->share()});
    ASSERT_TRUE(script.waitForStarted());
    // The parameters go in as one line: toBase64 adds no line breaks, so the newline marks the
    // end.
    script.write(nestingParams(10, 1.0, 90, -1, 200) + "\n");
    // Closing the channel gives the script an end of input, so reading to the end cannot block it.
    script.closeWriteChannel();
    ASSERT_TRUE(script.waitForFinished(120000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardOutput().toStdString()
                                    << script.readAllStandardError().toStdString();
}

} // namespace
