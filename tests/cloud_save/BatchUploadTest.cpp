// The batch uploader against the stand-in object storage and the back end
// that signs its policies, with the storage's failure switches.
#include "LinkedStandIns.h"
#include "../support/ScriptedHttpServer.h"

#include "CloudTestHost.h"
#include "SaveDialogDriver.h"
#include "app/CMainFrame.h"
#include "app/CSVGView.h"
#include "cloud/OSSUploader.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

#include <gtest/gtest.h>


namespace {

// What one batch reported through its signals.
struct BatchRecord
{
    // The lambdas hold this record's address and stay connected until the uploader is gone, so no
    // events may run once the record is destroyed. The tests create it right after the uploader
    // and before setUploadOptions(), which can emit signals before it returns.
    explicit BatchRecord(OSSUploader &uploader)
    {
        QObject::connect(&uploader, &OSSUploader::fileUploadFinished, &uploader,
                         [this](int index, const QString &path, bool success, const QString &message) {
                             files.push_back({index, path, success, message});
                         });
        // Only the byte figures are kept; the first two arguments of the signal are dropped.
        QObject::connect(&uploader, &OSSUploader::batchUploadProgress, &uploader,
                         [this](int, int, qlonglong uploaded, qlonglong total) { progress.push_back({uploaded, total}); });
        QObject::connect(&uploader, &OSSUploader::batchUploadFinished, &uploader,
                         [this](bool ok, int successes, int failures, const QString &text) {
                             overall = ok;
                             successCount = successes;
                             failedCount = failures;
                             summary = text;
                             // The tests wait for this counter to leave 0, and a value above 1
                             // would show a batch that ended twice.
                             ++ends;
                         });
        QObject::connect(&uploader, &OSSUploader::statusChanged, &uploader,
                         [this](const QString &text) { statuses << text; });
    }

    // One finished file as the uploader reported it, kept in the order of the reports. A file that
    // was tried several times should still give one entry.
    struct File
    {
        int index;
        QString path;
        bool success;
        QString message;
    };
    std::vector<File> files;
    std::vector<std::pair<qlonglong, qlonglong>> progress;
    QStringList statuses;
    bool overall = false;
    // Minus one means that no end was reported yet, which differs from a reported count of 0.
    int successCount = -1;
    int failedCount = -1;
    QString summary;
    int ends = 0;
};

// Hex digest in the form in which the storage's listing gives its objects, so the two can be
// compared as strings.
QString sha256(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Files of the given sizes in the folder, with distinct content.
QStringList writeFiles(const QTemporaryDir &folder, const QStringList &names, const QList<int> &sizes)
{
    QStringList paths;
    for (int i = 0; i < names.size(); ++i) {
        QFile file(folder.filePath(names[i]));
        file.open(QIODevice::WriteOnly);
        // File number i is filled with the letter 'a' + i: the first holds only a, the second only
        // b. Contents stored under the wrong key therefore give a different digest.
        QByteArray data(sizes[i], char('a' + i));
        file.write(data);
        paths << file.fileName();
    }
    return paths;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

TEST(BatchUpload, FailingRequestsAreRetriedBoundedAndEachFileCountsOnce)
{
    LinkedStandIns standIns;
    // The first switch makes every second upload request fail, the second makes one key fail at
    // each try.
    ASSERT_TRUE(standIns.start({"--fail-every", "2", "--fail-key", "batch/always.bin"}));
    QTemporaryDir files;
    const QStringList names{"a.bin", "b.bin", "always.bin", "d.bin"};
    const QStringList paths = writeFiles(files, names, {3000, 1, 70000, 5});
    QStringList keys;
    for (const QString &name : names)
        keys << "batch/" + name;

    OSSUploader uploader;
    BatchRecord record(uploader);
    uploader.setUploadOptions(paths, keys, ObjectStorage::signatureUrl(2));
    ASSERT_TRUE(waitUntil([&] { return record.ends > 0; }, 60000));
    // The extra wait gives a surplus upload or a second end signal time to show up before the
    // counts are read.
    QTest::qWait(300);

    // Upload 1 passes, 2 fails and is tried again as 3; the always-failing
    // key takes 4, 5 and 6 and gives up; 7 passes. A fresh signature each time.
    EXPECT_EQ(standIns.storageUploads(), 7);
    EXPECT_EQ(standIns.signatureRequests(), 7);
    ASSERT_EQ(record.files.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(record.files[i].index, i);
        EXPECT_EQ(record.files[i].path, paths[i]);
        // Index 2 is always.bin, the one file that may not succeed.
        EXPECT_EQ(record.files[i].success, i != 2) << record.files[i].message.toStdString();
    }
    EXPECT_TRUE(record.files[2].message.startsWith("Upload failed")) << record.files[2].message.toStdString();
    EXPECT_EQ(record.ends, 1);
    EXPECT_FALSE(record.overall);
    // The counts are of files, not of tries: the second file failed once and still counts as a
    // success.
    EXPECT_EQ(record.successCount, 3);
    EXPECT_EQ(record.failedCount, 1);
    EXPECT_EQ(record.summary, "Upload completed. Successful: 3, Failed: 1");
    // One retry for b.bin and two for always.bin. With the four first tries that makes the seven
    // uploads counted above.
    EXPECT_EQ(record.statuses.filter("Trying again").size(), 3);

    // The batch figure never goes back, also across the retries.
    ASSERT_FALSE(record.progress.empty());
    for (size_t i = 1; i < record.progress.size(); ++i)
        EXPECT_GE(record.progress[i].first, record.progress[i - 1].first);
    EXPECT_LE(record.progress.back().first, record.progress.back().second);
    // The total is 73006 bytes and still includes the file that failed.
    EXPECT_EQ(record.progress.back().second, 3000 + 1 + 70000 + 5);

    // The storage holds exactly the reported successes, byte for byte.
    std::map<QString, QString> expected;
    for (const auto &file : record.files) {
        if (file.success)
            expected[keys[file.index]] = sha256(contentOf(file.path));
    }
    // Comparing whole maps also catches an object that was stored but reported as failed.
    EXPECT_EQ(standIns.listing(), expected);
}

TEST(BatchUpload, DroppedConnectionsAreTriedAgain)
{
    LinkedStandIns standIns;
    // With --drop, a failing request loses its connection instead of getting an error answer.
    ASSERT_TRUE(standIns.start({"--fail-every", "2", "--drop"}));
    QTemporaryDir files;
    const QStringList paths = writeFiles(files, {"x.png", "y.png", "z.png"}, {10, 20, 30});
    OSSUploader uploader;
    BatchRecord record(uploader);
    uploader.setUploadOptions(paths, {"drop/x.png", "drop/y.png", "drop/z.png"}, ObjectStorage::signatureUrl(2));
    ASSERT_TRUE(waitUntil([&] { return record.ends > 0; }, 60000));
    EXPECT_TRUE(record.overall) << record.summary.toStdString();
    ASSERT_EQ(record.files.size(), 3u);

    // A dropped answer never counts as stored: the storage holds exactly the
    // reported files, byte for byte.
    std::map<QString, QString> expected;
    for (const auto &file : record.files) {
        EXPECT_TRUE(file.success) << file.message.toStdString();
        expected["drop/" + QFileInfo(file.path).fileName()] = sha256(contentOf(file.path));
    }
    EXPECT_EQ(standIns.listing(), expected);

    // Every second upload request is dropped. When a drop meets Qt still
    // sending, Qt sends the request again by itself, which moves the count on,
    // so how many tries are the uploader's depends on timing; each of them
    // takes a fresh signature, and every drop is followed by some try.
    const int retries = int(record.statuses.filter("Trying again").size());
    // Three files take one signature each, and each retry takes one more.
    EXPECT_EQ(standIns.signatureRequests(), 3 + retries);
    const int requests = standIns.storageUploads();
    EXPECT_GE(requests, 3 + retries);
    // Three files need three answered uploads. With every second request dropped, the answered
    // ones are numbers 1, 3 and 5, so at least five must arrive.
    EXPECT_GE(requests, 5);
}

TEST(BatchUpload, RefusalsAreNotTriedAgain)
{
    LinkedStandIns standIns;
    ASSERT_TRUE(standIns.start({}));
    QTemporaryDir files;
    const QStringList paths = writeFiles(files, {"a.pdb"}, {10});
    // Both rows are turned down when the signature is asked for, one for its object key and one
    // for its client token.
    struct Row
    {
        const char *what;
        QString key;
        QString clientToken;
    } rows[] = {
        {"key leaving its folder", "../a.pdb", QString()},
        {"client token refused", "ok/a.pdb", "not-the-client-token"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const int before = standIns.signatureRequests();
        // A row without a token leaves the setting alone and is thus refused for its key only.
        if (!row.clientToken.isEmpty())
            CSVGContext::openSettings()->setValue(QLatin1String(ObjectStorage::ClientTokenKey), row.clientToken);
        OSSUploader uploader;
        BatchRecord record(uploader);
        uploader.setUploadOptions(paths, {row.key}, ObjectStorage::signatureUrl(2));
        ASSERT_TRUE(waitUntil([&] { return record.ends > 0; }, 30000));
        ASSERT_EQ(record.files.size(), 1u);
        EXPECT_FALSE(record.files[0].success);
        EXPECT_TRUE(record.files[0].message.startsWith("Failed to obtain signature:")) << record.files[0].message.toStdString();
        // Time for an unwanted second attempt to reach the server before the requests are counted.
        QTest::qWait(200);
        EXPECT_EQ(standIns.signatureRequests() - before, 1);
    }
    // Without a signature, no upload request may be sent at all.
    EXPECT_EQ(standIns.storageUploads(), 0);
    EXPECT_TRUE(standIns.listing().empty());
}

// The uploader's own reading of replies, against a scripted signature server
// and upload host.
TEST(BatchUpload, RepliesAsTheServiceGivesThem)
{
    // One signature reply and upload status with the expected result. A null dir leaves the field
    // out of the reply, while an empty string sends it empty. A null expectedKey says that no
    // upload may take place, and a null host stands for the scripted server's own address.
    struct Row
    {
        const char *what;
        QJsonValue dir;
        bool securityToken;
        int uploadStatus;
        const char *expectedKey;
        bool success;
        const char *host = nullptr;
    } rows[] = {
        {"204 into dir", "designs", false, 204, "designs/plan.svg", true},
        {"dir with its slash", "designs/", true, 200, "designs/plan.svg", true},
        {"201 counts as failed", "", false, 201, "/plan.svg", false},
        {"no dir", QJsonValue(), false, 200, "/plan.svg", true},
        {"host not http(s)", "designs", false, 200, nullptr, false, "file:///tmp/upload"},
    };
    QTemporaryDir files;
    const QStringList paths = writeFiles(files, {"plan.svg"}, {1536});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The reply must contain the server's own address, which is known only once the server
        // exists. The pointer is set right after construction and first read when a request comes
        // in, which needs the event loop to run.
        ScriptedHttpServer *self = nullptr;
        ScriptedHttpServer server([&](const QByteArray &request) -> ScriptedHttpServer::Reply {
            // One server plays both parts: a POST to /sig gets the signature data, and any other
            // request is taken as the upload and gets the row's status.
            if (!request.startsWith("POST /sig"))
                return {row.uploadStatus, QByteArray()};
            QJsonObject reply{{"host", row.host ? QString::fromLatin1(row.host) : self->apiBaseUrl() + "upload"}, {"policy", "cG9saWN5"}, {"signature", "abc"},
                              {"x_oss_credential", "AK/20261214/hz/oss/aliyun_v4_request"}, {"x_oss_date", "20261214T000000Z"}};
            if (!row.dir.isNull())
                reply.insert("dir", row.dir);
            if (row.securityToken)
                reply.insert("security_token", "sts");
            return {200, QJsonDocument(reply).toJson()};
        });
        self = &server;
        OSSUploader uploader;
        BatchRecord record(uploader);
        // The first path does not exist and is dropped before the batch starts, which leaves 1
        // file of 1536 bytes, shown as 1.5 KB. No keys are given, so the object's name is made
        // from dir and the file name.
        uploader.setUploadOptions({files.filePath("missing.svg"), paths[0]}, {}, QUrl(server.apiBaseUrl()).resolved(QUrl("/sig")).toString());
        ASSERT_TRUE(waitUntil([&] { return record.ends > 0; }, 20000));
        EXPECT_TRUE(record.statuses.contains("Preparing to upload 1 files, total size: 1.5 KB"));
        ASSERT_EQ(record.files.size(), 1u);
        // The statuses 200 and 204 count as stored, and 201 does not.
        EXPECT_EQ(record.files[0].success, row.success) << record.files[0].message.toStdString();
        // The upload is the last request to arrive. If the host was rejected there is none, and
        // this is still the signature request.
        const QByteArray form = server.lastRequest();
        if (!row.expectedKey) {
            // Nothing goes anywhere but to an http(s) address.
            EXPECT_EQ(record.files[0].message, "Signature data is incomplete.");
            EXPECT_TRUE(form.startsWith("POST /sig"));
            continue;
        }
        EXPECT_TRUE(form.contains("Content-Type: multipart/form-data;boundary=----OSSUploaderBoundary"));
        // A slash is put between dir and name unless dir already ends in one, so "designs" and
        // "designs/" give the same key. An empty or absent dir gives "/plan.svg".
        EXPECT_TRUE(form.contains(QByteArray("name=\"key\"\r\n\r\n") + row.expectedKey + "\r\n")) << form.left(2000).toStdString();
        // The form carries the token field exactly when the signature reply had one.
        EXPECT_EQ(form.contains("name=\"x-oss-security-token\""), row.securityToken);
        EXPECT_TRUE(form.contains("name=\"file\"; filename=\"plan.svg\""));
    }
    EXPECT_EQ(OSSUploader::sizeText(1023), "1023 B");
    EXPECT_EQ(OSSUploader::sizeText(3 * 1048576 / 2), "1.5 MB");
    // 2 * 1073741824 is 2147483648, one more than a 32-bit int can hold, hence the LL. The 1.5 MB
    // above still fits.
    EXPECT_EQ(OSSUploader::sizeText(2LL * 1073741824), "2.0 GB");
}

// A host that answers every upload 200 with a body shorter than its Content-Length and
// closes: the answer was cut off, so the file is never reported as stored. (Qt reports
// this case itself as a closed connection; the uploader's own length check backs it.)
TEST(BatchUpload, AnAnswerShorterThanItsLengthIsNoSuccess)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    int uploads = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&]() {
        QTcpSocket *socket = server.nextPendingConnection();
        // TCP may deliver a request in pieces, so they are gathered here. The lambda below owns
        // the buffer, which gives each connection its own.
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket, request]() {
            *request += socket->readAll();
            const int end = request->indexOf("\r\n\r\n");
            // The request is whole once the bytes behind the blank line reach its Content-Length.
            // With the blank line at 100 and a length of 50, that is at 100 + 4 + 50 = 154 bytes.
            if (end < 0 || request->size() - end - 4 < ScriptedHttpServer::contentLength(*request))
                return;
            // The signature is answered in full, so the short answer meets the upload alone.
            if (request->startsWith("POST /sig")) {
                const QByteArray body = QJsonDocument(QJsonObject{{"host", base + "/upload"}, {"policy", "cG9saWN5"},
                                                                  {"signature", "abc"},
                                                                  {"x_oss_credential", "AK/20261214/hz/oss/aliyun_v4_request"},
                                                                  {"x_oss_date", "20261214T000000Z"}})
                                            .toJson();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
            } else {
                ++uploads;
                // 64 bytes promised, 5 sent, then the connection ends.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: 64\r\n\r\nshort");
            }
            request->clear();
            socket->flush();
            // Closing this way still sends what was written, so the client gets the five bytes and
            // then the end of the connection.
            socket->disconnectFromHost();
        });
    });
    QTemporaryDir files;
    const QStringList paths = writeFiles(files, {"plan.svg"}, {1536});
    OSSUploader uploader;
    BatchRecord record(uploader);
    uploader.setUploadOptions(paths, {}, base + "/sig");
    ASSERT_TRUE(waitUntil([&] { return record.ends > 0; }, 60000));
    ASSERT_EQ(record.files.size(), 1u);
    EXPECT_FALSE(record.files[0].success);
    EXPECT_EQ(record.files[0].message, "Upload failed: Connection closed") << record.files[0].message.toStdString();
    EXPECT_FALSE(record.overall);
    EXPECT_EQ(record.successCount, 0);
    EXPECT_FALSE(record.statuses.contains("Upload successful"));
    // Each try was answered short; the uploader tried a bounded number of times.
    EXPECT_GE(uploads, 1);
    // One first try plus one for each announced retry: two retries would mean three uploads.
    EXPECT_EQ(uploads, 1 + int(record.statuses.filter("Trying again").size()));
}

// A host that answers 200 with a body shorter than its Content-Length and closes, the
// answer sent while the upload is still on its way (as soon as the request's head is in)
// or once the whole request is in; with no body at all or a few bytes of it. Qt may take
// such an answer, read before it finished sending, as a whole one without an error: the
// file is still never reported as stored.
struct ShortAnswerCase
{
    // This also becomes the end of the test's name, so it may hold only letters, digits and
    // underscores.
    const char *name;
    bool early;          // answer once the request's head is in
    QByteArray body;     // sent of the 64 bytes promised
};

// Adds no state of its own; it gives the table's rows a suite to run under.
class ShortAnswer : public ::testing::TestWithParam<ShortAnswerCase>
{
};

TEST_P(ShortAnswer, IsNoSuccess)
{
    const ShortAnswerCase &c = GetParam();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    int uploads = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&]() {
        QTcpSocket *socket = server.nextPendingConnection();
        auto request = std::make_shared<QByteArray>();
        // In the early cases more of the request arrives after the answer was sent. The flag keeps
        // those later reads from answering again.
        auto answered = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket, request, answered]() {
            *request += socket->readAll();
            const int end = request->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Unlike in the test above, an incomplete request is not simply waited out: the head
            // alone is enough for an early answer.
            const bool whole = request->size() - end - 4 >= ScriptedHttpServer::contentLength(*request);
            if (request->startsWith("POST /sig")) {
                // The signature request is read to its end in each case, so early applies to the
                // upload only.
                if (!whole)
                    return;
                const QByteArray body = QJsonDocument(QJsonObject{{"host", base + "/upload"}, {"policy", "cG9saWN5"},
                                                                  {"signature", "abc"},
                                                                  {"x_oss_credential", "AK/20261214/hz/oss/aliyun_v4_request"},
                                                                  {"x_oss_date", "20261214T000000Z"}})
                                            .toJson();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
            } else {
                // An early case answers at the first read that completes the head, the others once
                // the last byte of the body is in.
                if (!*answered && (whole || c.early)) {
                    *answered = true;
                    ++uploads;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: 64\r\n\r\n" + c.body);
                    // Pushes the answer out at once, while the client may still be sending.
                    socket->flush();
                }
                // The rest of the request is read before the connection ends.
                if (!whole)
                    return;
            }
            request->clear();
            socket->flush();
            socket->disconnectFromHost();
        });
    });
    QTemporaryDir files;
    // 2 << 20 is 2097152 bytes, far more than a single read normally delivers, so an early answer
    // goes out while the body is still on its way.
    const QStringList paths = writeFiles(files, {"plan.bin"}, {2 << 20});
    OSSUploader uploader;
    BatchRecord record(uploader);
    uploader.setUploadOptions(paths, {}, base + "/sig");
    ASSERT_TRUE(waitUntil([&] { return record.ends > 0; }, 60000));
    ASSERT_EQ(record.files.size(), 1u);
    // The message is not pinned down here, because the error Qt reports depends on how far it had
    // got with sending.
    EXPECT_FALSE(record.files[0].success) << record.files[0].message.toStdString();
    EXPECT_FALSE(record.overall);
    EXPECT_EQ(record.successCount, 0);
    EXPECT_FALSE(record.statuses.contains("Upload successful"));
    EXPECT_GE(uploads, 1);
}

// Each row runs as its own test, named for example Table/ShortAnswer.IsNoSuccess/early_five_bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortAnswer,
    ::testing::Values(ShortAnswerCase{"early_five_bytes", true, "short"}, ShortAnswerCase{"early_no_body", true, ""},
                      ShortAnswerCase{"whole_five_bytes", false, "short"}, ShortAnswerCase{"whole_no_body", false, ""}),
    [](const ::testing::TestParamInfo<ShortAnswerCase> &info) { return std::string(info.param.name); });

TEST(BatchUpload, EmptyAndMissingBatchesEndAtOnce)
{
    OSSUploader uploader;
    QSignalSpy finished(&uploader, &OSSUploader::uploadFinished);
    uploader.setUploadOptions({}, {}, "http://127.0.0.1:9/");
    uploader.setUploadOptions({"/nonexistent/file"}, {}, "http://127.0.0.1:9/");
    // No event loop ran since the two calls, so both signals must have been emitted inside
    // setUploadOptions().
    ASSERT_EQ(finished.size(), 2);
    EXPECT_EQ(finished[0][1].toString(), "File list is empty.");
    EXPECT_EQ(finished[1][1].toString(), "No valid files to upload.");
}

// Cloud save of an account in the second storage service: both objects go
// through the batch uploader, the design is listed and opens again.
class RegionFixture : public ::testing::Test
{
protected:
    // The user info belongs to the whole process; left in place, it would choose the storage for
    // later tests too.
    void TearDown() override { CSVGContext::instance().setUserInfo(QJsonObject()); }

    QJsonArray designs()
    {
        return standIns.backend->call("template/myTemplateNew", {{"keywords", ""}, {"limit", "20"}, {"page", "1"}},
                                      standIns.backend->token)["data"]
            .toObject()["data"]
            .toArray();
    }

    LinkedStandIns standIns;
};

// The escaped characters make the drawing non-ASCII, so a wrong encoding on the way would show
// when the bytes are compared. One unit of the viewBox is one millimetre.
const QString kDrawing = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"80mm\" viewBox=\"0 0 100 80\"><rect x=\"10\" "
    "y=\"10\" width=\"40\" height=\"30\" fill=\"none\" stroke=\"#000\"/><text x=\"5\" y=\"70\">\u524d\u95e8</text></svg>");

TEST_F(RegionFixture, CloudSaveInTheSecondServiceStoresListsAndReopens)
{
    ASSERT_TRUE(standIns.start({}));
    // The account's media_area decides which storage a save goes to, so it has to be set before
    // the dialog saves.
    CSVGContext::instance().setUserInfo(QJsonObject{{"media_area", 3}});
    CloudTestHost host;
    CMainFrame frame(host);
    frame.currentView->document().loadFromText(kDrawing, false);
    // What the document writes may differ from the text it was loaded from, so the later
    // comparisons use this text and not kDrawing.
    const QString text = frame.currentView->document().toSvgText();
    SaveFile dialog;
    dialog.setDocument(text, frame.currentView->thumbnailImage());
    PromptRecorder answerer;
    // The helper returns an empty string for a save that worked; the success text then shows up
    // among the recorded prompts.
    EXPECT_EQ(saveThroughDialog(dialog, "region plan", "save", answerer), QString());
    EXPECT_EQ(answerer.texts, QStringList{"Submitted successfully"});

    const QJsonArray list = designs();
    ASSERT_EQ(list.size(), 1);
    const QString turl = list[0]["turl"].toString();
    // The list hands out an address signed for reading; the bare one reads nothing.
    EXPECT_TRUE(turl.startsWith(standIns.storage->url() + "/signed/")) << turl.toStdString();
    // From this position on, the address is the bare bucket path. Joined to the storage's root
    // further down, it forms the same address without its signed part, which must not deliver the
    // drawing.
    const int bucketAt = turl.indexOf(QLatin1String("/designs-hk/allcutorsave/"));
    ASSERT_GT(bucketAt, 0) << turl.toStdString();
    EXPECT_EQ(StandIn::fetch(turl), text.toUtf8());
    // The saved-versions page appends its own "?r=..." to the address.
    EXPECT_EQ(StandIn::fetch(turl + QStringLiteral("?r=1765900000000")), text.toUtf8());
    EXPECT_NE(StandIn::fetch(standIns.storage->url() + turl.mid(bucketAt)), text.toUtf8());
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.loadFromData(StandIn::fetch(list[0]["image"].toString()), "PNG"));
    EXPECT_EQ(thumbnail.size(), QSize(300, 300));
    // The two objects are the drawing and its thumbnail.
    EXPECT_EQ(standIns.listing("designs-hk").size(), 2u);

    frame.sendnewfiledata(turl, "again");
    // The file is loaded while events run, and the view may be replaced meanwhile. The pointer is
    // therefore read afresh and tested for null at each check.
    ASSERT_TRUE(waitUntil([&] { return frame.currentView && frame.currentView->designName() == "again"; }));
    EXPECT_EQ(frame.currentView->document().toSvgText(), text);
}

// A server that takes the connection and never answers: the save ends after
// one time-out without progress, names the server, and is not tried again.
TEST_F(RegionFixture, SilentServersTimeOutOnceNameTheServerAndListNothing)
{
    // 800 ms is short enough for a quick test, and it must appear in the message as "0.8 s".
    const int timeoutMs = 800;
    ASSERT_TRUE(standIns.start({"--silent"}, timeoutMs));
    // Nothing handles this server's newConnection signal, so a request sent to it is accepted and
    // stays unanswered.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Each row saves by another route, chosen by area, and gives the host and port that the error
    // message must name.
    struct Row
    {
        const char *what;
        int area;
        QString server;
    } rows[] = {{"form upload, first service", 1, QStringLiteral("127.0.0.1:%1").arg(silent.serverPort())},
                {"batch upload, second service", 2, QStringLiteral("127.0.0.1:%1").arg(QUrl(standIns.storage->url()).port())}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        CSVGContext::instance().setUserInfo(QJsonObject{{"media_area", row.area}});
        CSVGContext::openSettings()->setValue(QLatin1String(ObjectStorage::UploadUrlKey),
                                              QStringLiteral("http://127.0.0.1:%1/storage/upload").arg(silent.serverPort()));
        const int signaturesBefore = standIns.signatureRequests();
        SaveFile dialog;
        dialog.setDocument(kDrawing, QImage(300, 300, QImage::Format_ARGB32));
        auto *progress = dialog.findChild<QProgressBar *>(QStringLiteral("progress"));
        ASSERT_TRUE(progress);
        bool progressShown = false;
        QTimer watch;
        // The bar is visible only while the save runs, so it is sampled every 20 ms and one
        // sighting is remembered. isVisibleTo() asks whether it would be shown with the dialog, so
        // the dialog itself need not be on screen.
        QObject::connect(&watch, &QTimer::timeout, [&] { progressShown = progressShown || progress->isVisibleTo(&dialog); });
        watch.start(20);
        PromptRecorder answerer;
        QElapsedTimer clock;
        clock.start();
        const QString outcome = saveThroughDialog(dialog, "quiet", "save", answerer);
        const qint64 took = clock.elapsed();
        EXPECT_TRUE(progressShown);
        EXPECT_FALSE(progress->isVisibleTo(&dialog));
        EXPECT_FALSE(answerer.saw("Submitted successfully"));
        // One prompt for the whole save: the failure is not reported once for each object.
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_EQ(answerer.texts.first(), outcome);
        const QString named = QStringLiteral("The storage %1 did not answer for 0.8 s.").arg(row.server);
        EXPECT_TRUE(outcome.contains(named)) << outcome.toStdString();
        // One time-out, not one for each attempt and each object.
        EXPECT_LT(took, 3 * timeoutMs) << took;
        EXPECT_TRUE(designs().isEmpty());
        if (row.area == 2) {
            // A single signature shows that the first object was not tried again and that the
            // second was not started.
            EXPECT_EQ(standIns.signatureRequests() - signaturesBefore, 1);
        }
    }
    // The server behind this address ends with the test, so the setting must not stay for the
    // tests that follow.
    CSVGContext::openSettings()->remove(QLatin1String(ObjectStorage::UploadUrlKey));
}

} // namespace
