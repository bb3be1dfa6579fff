/*
 * Drives the main window's account and design-loading calls against local HTTP servers and checks
 * what the user would see: actions, tabs, album addresses and message boxes. The fixture points
 * the host's base address at a CannedServer; a test registers answers there, calls the frame and
 * then waits, because the server replies on its own threads while the frame handles replies in the
 * test thread's event loop. The requests the server recorded are read back to check token and
 * body. Two tests run a BackendProcess in its place. The user record in CSVGContext is shared by
 * the whole program, so it is cleared after use.
 */
#include "WindowTestSupport.h"

#include "app/CSVGView.h"
#include "app/CTabWidgetEx.h"
#include "cloud/HttpRequest.h"
#include "cloud/ObjectStorage.h"
#include "svg/context/CSVGContext.h"
#include "tests/servers/BackendProcess.h"
#include "geometry/WarningPrompter.h"

#include <QAction>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

#include <map>
#include <mutex>
#include <thread>

namespace {

// A loopback HTTP server that answers each path with a body the test gives and
// records what it was sent.
class CannedServer
{
public:
    // One request as the server received it. The path is already percent-decoded and has no query;
    // the token is the header of that name, empty when none was sent.
    struct Seen
    {
        std::string method, path, token, body;
    };

    // One handler serves GET and POST on any path. The port is bound here, before the thread
    // starts, so url() gives a usable address as soon as the constructor returns.
    CannedServer()
    {
        auto handler = [this](const httplib::Request &request, httplib::Response &response) {
            // Handlers run on the server's threads while the test reads the log and changes
            // answers, so both are touched only under the lock.
            std::lock_guard<std::mutex> lock(m_mutex);
            // Recorded before the lookup, so a request that ends in 404 is counted too.
            m_seen.push_back({request.method, request.path, request.get_header_value("token"), request.body});
            const auto found = m_answers.find(request.path);
            if (found == m_answers.end()) {
                response.status = 404;
                return;
            }
            response.set_content(found->second, "text/plain; charset=utf-8");
        };
        m_server.Get(".*", handler);
        m_server.Post(".*", handler);
        // The system picks a free port, so test programs running side by side do not collide.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~CannedServer()
    {
        // stop() makes listen_after_bind() return; joining first would wait forever, and
        // destroying a thread that was not joined would end the program.
        m_server.stop();
        m_thread.join();
    }

    // A second call for the same path replaces the body for later requests, which lets one test
    // step through several replies.
    void answer(const std::string &path, const std::string &body)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers[path] = body;
    }
    // Returns a copy taken under the lock, so the caller can walk it while further requests come
    // in.
    std::vector<Seen> seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    // Counts requests of either method, answered or not. The lock is left to seen(): the mutex is
    // not recursive, so taking it here as well would deadlock.
    size_t count(const std::string &path)
    {
        size_t n = 0;
        for (const Seen &s : seen())
            n += s.path == path;
        return n;
    }
    // The path is put in last, so that an escape in it such as %20 is not taken for a place marker
    // by a later arg().
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    // Guards m_answers and m_seen.
    std::mutex m_mutex;
    std::map<std::string, std::string> m_answers;
    std::vector<Seen> m_seen;
};

// A drawing with exactly one shape: tests recognise it by a child count of 1, the tag rect and the
// width 50.
const char *const svgText = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                            "<rect x=\"10\" y=\"10\" width=\"50\" height=\"20\"/></svg>";

// Records what goes through the prompter; the program-wide recorder of the
// other tests comes back afterwards.
struct PromptRecording : WarningPrompter
{
    // The current prompter is remembered in the initialiser, before install() replaces it. The
    // recording lasts as long as the object, so a test declares it before the call whose messages
    // it wants.
    PromptRecording() : previous(&current()) { install(this); }
    ~PromptRecording() override { install(previous); }
    WarningPrompter *previous;
    void warning(const QString &title, const QString &text) override { messages << title + ": " + text; }
    QStringList messages;
};

// GoogleTest builds a new fixture for each test, so answers and recorded requests never carry
// over. The server is a member and therefore still answers while TearDown waits for open requests.
class AccountBridgeFixture : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // The slash at the end matters: the user record is then requested at /api/user/index, the
        // path under which the tests register it.
        host.baseUrl = server.url(QStringLiteral("/api/"));
        host.loginToken = QStringLiteral("t0ken");
        tutorial = new QPushButton(QStringLiteral("Tutorial"), frame);
        frame->tutorialButton = tutorial;
        tutorial->show();
    }
    void TearDown() override
    {
        // A reply that came after the test would fail into the next one.
        EXPECT_TRUE(QTest::qWaitFor([] { return HttpRequest::pendingRequests() == 0; }, 20000));
        // The record lives in a program-wide object and would otherwise still grant its rights in
        // the next test.
        CSVGContext::instance().setUserInfo(QJsonObject());
        MainFrameFixture::TearDown();
    }

    // Lists the visible ones in the fixed order below, so a test can compare the whole list at
    // once and also notice an action that should have stayed hidden.
    QStringList visibleRightActions() const
    {
        QStringList shown;
        for (QAction *a : {frame->actionImportFile, frame->actionImageContour, frame->actionVectorEngine,
                           frame->actionColor, frame->actionNote}) {
            if (a->isVisible())
                shown << a->text();
        }
        return shown;
    }

    CannedServer server;
    // Owned by the frame as its child, so it must not be used once a test has deleted the frame.
    QPushButton *tutorial = nullptr;
    // Every box that opens is recorded and closed, so that none waits for a user.
    ModalAnswerer boxes{{}};
};

TEST_F(AccountBridgeFixture, UserRightsShowOnlyTheActionsTheyName)
{
    // The rights come as numbers and, for vector_auth, as the string "0", which must also count as
    // denied. Only report_auth is 1, so Import File alone is expected.
    server.answer("/api/user/index", R"({"code":1,"msg":"","data":{"userinfo":{"username":"ann","report_auth":1,)"
                                     R"("openimg_auth":0,"vector_auth":"0","color_auth":0,"note_auth":0}}})");
    frame->afterLogin();
    ASSERT_TRUE(waitFor([&] { return CSVGContext::instance().userInfoValue("username").toString() == "ann"; }));
    EXPECT_EQ(visibleRightActions(), QStringList{"Import File"});
    EXPECT_TRUE(tutorial->isHidden());
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].token, "t0ken");
}

TEST_F(AccountBridgeFixture, AReplyWithoutARecordChangesNothing)
{
    // Here data is an empty array instead of an object with userinfo. The tutorial button, shown
    // in SetUp, must stay as it was.
    server.answer("/api/user/index", R"({"code":0,"msg":"token expired","data":[]})");
    frame->afterLogin();
    ASSERT_TRUE(waitFor([&] { return server.count("/api/user/index") == 1; }));
    // The count rises when the request reaches the server, before the reply is back, so the frame
    // gets time to act wrongly on it.
    QTest::qWait(100);
    EXPECT_TRUE(visibleRightActions().isEmpty());
    EXPECT_FALSE(tutorial->isHidden());
}

TEST_F(AccountBridgeFixture, ARecordArrivingAfterTheWindowIsGoneIsDropped)
{
    server.answer("/api/user/index", R"({"code":1,"data":{"userinfo":{"username":"late","note_auth":1}}})");
    server.answer("/api/template_new/getImagesByCode", R"({"data":["x"]})");
    server.answer("/files/late.svg", svgText);
    frame->afterLogin();
    frame->sendnewfiledata(server.url(QStringLiteral("/files/late.svg")), QStringLiteral("Late"));
    // The frame goes while its requests are open. The pointer is cleared so that nothing later
    // uses or deletes it again.
    delete frame;
    frame = nullptr;
    // All three requests (record, album and file) still reach the server; the wait after that lets
    // their replies arrive with no window left to take them.
    ASSERT_TRUE(waitFor([&] { return server.seen().size() == 3; }));
    QTest::qWait(200);
    EXPECT_TRUE(CSVGContext::instance().userInfoValue("username").toString().isEmpty());
}

TEST_F(AccountBridgeFixture, AFailedRecordRequestIsReported)
{
    // No answer is registered, so the server replies 404.
    frame->afterLogin();
    ASSERT_TRUE(waitFor([&] { return !boxes.seen.isEmpty(); }));
    EXPECT_TRUE(boxes.seen.first().startsWith(QStringLiteral("Warring: ")));
    EXPECT_TRUE(visibleRightActions().isEmpty());
}

TEST_F(AccountBridgeFixture, DesignPackageOpensUnderItsNameWithItsAlbum)
{
    // The body is a ten-letter prefix followed by the drawing in Base64. It is registered with a
    // space because the server looks up the decoded path, while the address below carries %20.
    server.answer("/files/door panel.pdb", "QWERTYUIOP" + QByteArray(svgText).toBase64().toStdString());
    server.answer("/api/template_new/getImagesByCode", R"({"code":1,"data":["http://img/1.jpg","http://img/2.jpg"]})");
    frame->sendfiledata(server.url(QStringLiteral("/files/door%20panel.pdb")), QStringLiteral("Door panel"));
    ASSERT_TRUE(waitFor([&] { return frame->tabs()->tabText(frame->tabs()->currentIndex()) == "Door panel"; }));

    CSVGView *view = frame->currentView;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->designName(), QStringLiteral("Door panel"));
    ASSERT_NE(view->document().rootElement(), nullptr);
    ASSERT_EQ(view->document().rootElement()->childCount(), 1);
    EXPECT_EQ(view->document().rootElement()->childAt(0)->tagName(), QStringLiteral("rect"));

    // The album comes by a request of its own and may arrive after the drawing, hence the second
    // wait.
    ASSERT_TRUE(waitFor([&] { return frame->albumUrls.size() == 2; }));
    EXPECT_TRUE(boxes.seen.isEmpty());
    // Stays false unless an album request was sent with the file's name without its suffix as the
    // code, here door%20panel, and without a token.
    bool coded = false;
    for (const auto &s : server.seen()) {
        if (s.path == "/api/template_new/getImagesByCode" && s.body == "code=door%20panel")
            coded = s.token.empty();
    }
    EXPECT_TRUE(coded);
}

TEST_F(AccountBridgeFixture, PlainSvgFileOpensUnchangedAndBadKindsDoNothing)
{
    server.answer("/files/plain.svg", svgText);
    server.answer("/api/template_new/getImagesByCode", "not json");
    // Filled beforehand so that the wait for an empty list below proves that a reply which is not
    // JSON clears the old album.
    frame->albumUrls = QJsonArray{QStringLiteral("stale")};
    // Kind 2 must be ignored. Both calls name the same file, so the single request counted below
    // shows that only kind 1 downloaded it.
    frame->getShareData(2, server.url(QStringLiteral("/files/plain.svg")), QStringLiteral("ignored"));
    frame->getShareData(1, server.url(QStringLiteral("/files/plain.svg")), QStringLiteral("Plain"));
    ASSERT_TRUE(waitFor([&] { return frame->tabs()->tabText(frame->tabs()->currentIndex()) == "Plain"; }));
    ASSERT_TRUE(waitFor([&] { return frame->albumUrls.isEmpty(); }));
    EXPECT_EQ(server.count("/files/plain.svg"), 1u);
    EXPECT_TRUE(boxes.seen.isEmpty());
    CSVGView *view = frame->currentView;
    ASSERT_EQ(view->document().rootElement()->childCount(), 1);
    EXPECT_EQ(view->document().rootElement()->childAt(0)->getAttribute(QStringLiteral("width")), QStringLiteral("50"));
}

TEST_F(AccountBridgeFixture, Base64DataOpensAtOnceInTheEmptyDrawing)
{
    server.answer("/api/template_new/getImagesByCode", R"({"code":1,"data":["http://img/a.jpg"]})");
    CSVGView *empty = frame->currentView;
    // The drawing is in the argument itself, with no prefix and no download, so view, tab and
    // content are checked without waiting. Only the album needs the server.
    frame->sendata(QString::fromLatin1(QByteArray(svgText).toBase64()), QStringLiteral("Hood"));
    EXPECT_EQ(frame->currentView, empty);
    EXPECT_EQ(frame->tabs()->tabText(frame->tabs()->currentIndex()), QStringLiteral("Hood"));
    EXPECT_EQ(empty->document().rootElement()->childCount(), 1);
    ASSERT_TRUE(waitFor([&] { return frame->albumUrls.size() == 1; }));

    // A second design does not replace a drawing that has content.
    frame->sendata(QString::fromLatin1(QByteArray(svgText).toBase64()), QStringLiteral("Roof"));
    EXPECT_NE(frame->currentView, empty);
    EXPECT_EQ(frame->tabs()->tabText(frame->tabs()->currentIndex()), QStringLiteral("Roof"));
    EXPECT_EQ(frame->currentView->albumUrls().size(), 1);
    EXPECT_TRUE(frame->actionModelAlbum->isChecked());
}

// Through the installed prompter, never a modal box of its own.
TEST_F(AccountBridgeFixture, FailedDesignDownloadIsReportedAndOpensNothing)
{
    PromptRecording prompter;
    // The design file itself gets no answer and so fails with 404, while the album request
    // succeeds; the message can only come from the drawing.
    server.answer("/api/template_new/getImagesByCode", R"({"data":[]})");
    const int tabs = frame->tabs()->count();
    frame->sendfiledata(server.url(QStringLiteral("/files/missing.pdb")), QStringLiteral("Missing"));
    ASSERT_TRUE(waitFor([&] { return !prompter.messages.isEmpty(); }));
    // Only the start is compared; what follows the line break is left open.
    EXPECT_TRUE(prompter.messages.first().startsWith(
        QStringLiteral("info: Network interruption or a problem loading the drawing, please contact customer "
                       "service!\n")))
        << prompter.messages.first().toStdString();
    EXPECT_TRUE(boxes.seen.isEmpty());
    EXPECT_EQ(frame->tabs()->count(), tabs);
}

// A server that takes the connection and never answers: the download shows
// its progress, ends after the storage time-out without progress, and says
// which server did not answer; nothing opens.
TEST_F(AccountBridgeFixture, SilentDesignServerTimesOutAndIsNamed)
{
    PromptRecording prompter;
    // The system completes the connection for a listening socket, but nothing here reads or
    // replies, so only the time-out can end the download.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // In milliseconds: 1000 gives the "1 s" in the expected message.
    CSVGContext::openSettings()->setValue(QLatin1String(ObjectStorage::TimeoutKey), 1000);
    server.answer("/api/template_new/getImagesByCode", R"({"data":[]})");
    const int tabs = frame->tabs()->count();
    QElapsedTimer clock;
    clock.start();
    frame->sendnewfiledata(QStringLiteral("http://127.0.0.1:%1/files/door.pdb").arg(silent.serverPort()),
                           QStringLiteral("Door"));
    // Checked before the event loop runs again, so the message must be set by the time the call
    // returns.
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("Downloading Door..."));
    const bool told = waitFor([&] { return !prompter.messages.isEmpty(); });
    const qint64 took = clock.elapsed();
    // Removed before the assertion below, since a failing ASSERT leaves the function and the short
    // time-out would stay in the settings for later tests.
    CSVGContext::openSettings()->remove(QLatin1String(ObjectStorage::TimeoutKey));
    ASSERT_TRUE(told);
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("info: Network interruption or a problem loading the drawing, please "
                                                             "contact customer service!\nThe server 127.0.0.1:%1 did not "
                                                             "answer for 1 s.")
                                                 .arg(silent.serverPort())});
    EXPECT_LT(took, 4000);
    EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(boxes.seen.isEmpty());
    EXPECT_EQ(frame->tabs()->count(), tabs);
}

// The data center opens a library template through its design address: the
// stand-in serves what the library holds, and the shapes reach the editor.
TEST_F(AccountBridgeFixture, LibraryTemplateFromTheStandInOpensWithItsShapes)
{
    QTemporaryDir serverDir;
    BackendProcess backend(serverDir.path(), {QStringLiteral("--library"), QStringLiteral(DRAVO_TEMPLATE_LIBRARY)});
    ASSERT_TRUE(backend.start());
    // Cuts the five characters of /api/ off the end, because the library is served beside the API
    // and not below it.
    const QString root = backend.apiBaseUrl().chopped(int(strlen("/api/")));
    host.baseUrl = backend.apiBaseUrl();
    const QString address = root + QStringLiteral("/library/l1/DV1007.pdb?timestamp=1700000000000");
    QFile served(QStringLiteral(DRAVO_TEMPLATE_LIBRARY "/DV1007.pdb"));
    ASSERT_TRUE(served.open(QIODevice::ReadOnly));
    const QString body = QString::fromUtf8(served.readAll());
    // The expected number is taken from the served file, so the test holds no fixed count.
    // Requiring more than 3 keeps an empty or wrong file from passing as 0 equal to 0.
    const int pieces = body.count(QStringLiteral("<path "));
    ASSERT_GT(pieces, 3) << qPrintable(body.left(200));

    frame->sendnewfiledata(address, QStringLiteral("Motorcycle"));
    ASSERT_TRUE(waitFor([&] { return frame->tabs()->tabText(frame->tabs()->currentIndex()) == "Motorcycle"; }));
    CSVGView *view = frame->currentView;
    ASSERT_NE(view, nullptr);
    int shapes = 0;
    // Only direct children of the root are counted; shapes inside a group would make the sum fall
    // short of the paths in the file.
    for (const CSVGElement *e : view->document().rootElement()->children())
        shapes += e->isShape();
    EXPECT_EQ(shapes, pieces);
    EXPECT_TRUE(boxes.seen.isEmpty()) << qPrintable(boxes.seen.join('\n'));
    ASSERT_TRUE(waitFor([&] { return frame->albumUrls.size() == 2; }));
    // Downloaded once.
    QFile log(backend.logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log line is matched by method, path without the query, and status.
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(QStringLiteral("GET /library/l1/DV1007.pdb 200")), 1);
}

// A body that is no drawing (here a design package where SVG text belongs) opens
// nothing, and the user is told so.
TEST_F(AccountBridgeFixture, UnreadableDrawingOpensNothingAndSaysSo)
{
    PromptRecording prompter;
    // The same kind of body opens through sendfiledata; sendnewfiledata expects the SVG text
    // itself and must refuse it.
    server.answer("/files/template.pdb", "QWERTYUIOP" + QByteArray(svgText).toBase64().toStdString() + "\n");
    server.answer("/api/template_new/getImagesByCode", R"({"data":[]})");
    const int tabs = frame->tabs()->count();
    CSVGView *before = frame->currentView;
    frame->sendnewfiledata(server.url(QStringLiteral("/files/template.pdb")), QStringLiteral("Template"));
    ASSERT_TRUE(waitFor([&] { return !prompter.messages.isEmpty(); }));
    EXPECT_EQ(prompter.messages, QStringList{"Warning: The drawing Template could not be read."});
    EXPECT_EQ(frame->tabs()->count(), tabs);
    EXPECT_EQ(frame->currentView, before);
    EXPECT_NE(frame->tabs()->tabText(frame->tabs()->currentIndex()), QStringLiteral("Template"));
}

// Qt calls a URL handler as a slot looked up by name, which is why this is a QObject with a slot
// called open. Being declared in a source file, it needs the moc include at the end.
class UrlCatcher : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &url) { opened << url; }

public:
    QList<QUrl> opened;
};

TEST_F(AccountBridgeFixture, VideoListOpensTheTutorialWindowOrTheSingleVideo)
{
    UrlCatcher catcher;
    // Applies to the whole process: https addresses come to the catcher instead of a browser until
    // the handler is unset at the end.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");

    server.answer("/addons/cms/api/arclist", R"({"code":1,"data":[]})");
    frame->openVideo();
    ASSERT_TRUE(waitFor([&] { return host.videoWidgetsCreated == 1; }));
    ASSERT_NE(frame->videoWidget, nullptr);
    EXPECT_TRUE(frame->videoWidget->isVisible());
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, "apikey=quandrelo&channel=20&limit=1000&model=video&page=1");
    EXPECT_EQ(seen[0].token, "t0ken");

    // With one video its address is opened directly, and the count of created windows stays at 1.
    server.answer("/addons/cms/api/arclist", R"({"code":1,"data":[{"share_url":"https://videos.example/1"}]})");
    frame->openVideo();
    ASSERT_TRUE(waitFor([&] { return !catcher.opened.isEmpty(); }));
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://videos.example/1"))});
    EXPECT_EQ(host.videoWidgetsCreated, 1);

    server.answer("/addons/cms/api/arclist", R"({"code":"1","data":[]})");
    frame->openVideo();
    // The count covers the whole test, so the third call brings it to 3. The pause after it leaves
    // time for the reply to be handled.
    ASSERT_TRUE(waitFor([&] { return server.count("/addons/cms/api/arclist") == 3; }));
    QTest::qWait(100);
    EXPECT_EQ(host.videoWidgetsCreated, 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// The stand-in back end's demo account holds every right.
TEST_F(MainFrameFixture, LogInAgainstTheStandInGrantsTheDemoRights)
{
    QTemporaryDir folder;
    BackendProcess backend(folder.path());
    ASSERT_TRUE(backend.start());
    host.baseUrl = backend.apiBaseUrl();
    auto *tutorial = new QPushButton(frame);
    frame->tutorialButton = tutorial;
    // Hidden first, so that finding it shown at the end is the work of the login.
    tutorial->hide();

    QNetworkAccessManager network;
    // Sends a form and waits for the reply, returning its body. Names and values are encoded one
    // by one, so an & or = inside a password cannot split the form.
    auto post = [&](const QString &path, const QList<QPair<QString, QString>> &form) {
        QByteArrayList pairs;
        for (const auto &field : form)
            pairs << QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
        QNetworkRequest request(QUrl(backend.apiBaseUrl() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply *reply = network.post(request, pairs.join('&'));
        waitFor([reply] { return reply->isFinished(); });
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    };
    // Fetched first because the login below sends this stamp as the end of its verify_code.
    const QString stamp = QString::fromUtf8(post(QStringLiteral("user/getTimeStamp"), {}));
    const QJsonObject answer =
        QJsonDocument::fromJson(post(QStringLiteral("user/loginNewNNNN"),
                                     {{"account", "demo"},
                                      {"password", backend.demoPassword()},
                                      {"verify_code", "0f3a9c1e55d24b7a8e61c0d9f2b4a7e3" + stamp},
                                      {"admin_id", "214"}}))
            .object();
    // A missing level in the reply yields an empty string rather than an error, so a refused login
    // is caught by the next line, which prints the server's message.
    host.loginToken = answer["data"].toObject()["userinfo"].toObject()["token"].toString();
    ASSERT_FALSE(host.loginToken.isEmpty()) << answer.value("msg").toString().toStdString();

    frame->afterLogin();
    ASSERT_TRUE(waitFor([&] { return frame->actionNote->isVisible(); }));
    for (QAction *a : {frame->actionImportFile, frame->actionImageContour, frame->actionVectorEngine,
                       frame->actionColor, frame->actionNote})
        EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
    EXPECT_FALSE(tutorial->isHidden());
    // This test uses the base fixture, without the TearDown above that clears the record, so it
    // does so itself.
    CSVGContext::instance().setUserInfo(QJsonObject());
}

} // namespace

#include "AccountBridgeTest.moc"
