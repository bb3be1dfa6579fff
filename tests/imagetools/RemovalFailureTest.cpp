/*
 * Runs the dialog's background removal against local servers that refuse, stay silent or send a
 * picture. In the failure tests traceThenRemove() first traces without removal, so that OK is
 * enabled and there is a tracing to lose, and then starts again with removal on. Each failure must
 * show one message and leave the straightened file, the tracing and the buttons as they were. The
 * service address, login token and message list are shared by the whole process, so they have to
 * be set or cleared before each run.
 */
#include "PerspectiveTestSupport.h"

#include "tests/support/ScriptedHttpServer.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QTimer>

namespace {

class RemovalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        EditTestEnvironment::prompter.messages.clear();
        CSVGContext::instance().setLoginToken(QStringLiteral("tok-123"));
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Only the upper half is black, so a flipped picture can be told from an upright one. The
        // temporary painter ends with this statement, before the image is saved.
        QPainter(&image).fillRect(0, 0, 200, 50, Qt::black);
        // 4000 dots per metre are 4 pixels per millimetre, so the picture measures 50 x 25 mm.
        image.setDotsPerMeterX(4000);
        image.setDotsPerMeterY(4000);
        file = folder.filePath(QStringLiteral("photo.png"));
        ASSERT_TRUE(image.save(file));
    }
    // The context is a single shared instance; a token left in it would reach later tests.
    void TearDown() override { CSVGContext::instance().setLoginToken(QString()); }

    // A first tracing without removal lights OK; then the removal runs.
    void traceThenRemove(ImagePerspectiveDialog &dialog)
    {
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(dialog.loadImage(file));
        DialogForm form(dialog);
        form.removeBG->setChecked(false);
        form.start->click();
        ASSERT_TRUE(form.ok->isEnabled());
        tracedBefore = dialog.tracedPolygons().size();
        form.removeBG->setChecked(true);
        // The click returns once the removal has ended, whether by answer, time-out or Escape, so
        // callers can check the outcome directly.
        form.start->click();
    }
    // The straightened file is still the straightened picture: not replaced, not flipped.
    void expectFileKept()
    {
        const QImage kept(straightFile(file));
        ASSERT_EQ(kept.size(), QSize(200, 100));
        // Row 10 lies in the black half and row 90 in the white one; a vertical flip would swap
        // the two values.
        EXPECT_EQ(qGray(kept.pixel(100, 10)), 0);
        EXPECT_EQ(qGray(kept.pixel(100, 90)), 255);
    }

    QTemporaryDir folder;
    QString file;
    int tracedBefore = 0;
};

// Encodes the picture in memory. The format has to be named because a buffer has no file extension
// to derive it from.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(RemovalTest, RefusalsShowTheServicesTextAndKeepTheFile)
{
    struct Case
    {
        const char *name;
        int status;
        QByteArray body;
        const char *shown;
    };
    // Status 200 alone does not mean success: an envelope with code 0 and an HTML page are
    // refusals too, and their text has to reach the user.
    const Case cases[] = {
        {"server error", 500, "boom", "boom"},
        {"refusal in an envelope", 200, R"({"code":0,"msg":"No credit left"})", "No credit left"},
        {"error page", 200, "<html>Bad gateway</html>", "Bad gateway"},
    };
    for (const Case &c : cases) {
        ScriptedHttpServer server(c.status, c.body);
        // The setting takes host and port without a scheme, so the port is picked out of the
        // server's base URL.
        useRemovalService(QStringLiteral("127.0.0.1:%1").arg(QUrl(server.apiBaseUrl()).port()));
        EditTestEnvironment::prompter.messages.clear();
        ImagePerspectiveDialog dialog(true);
        traceThenRemove(dialog);
        ASSERT_EQ(EditTestEnvironment::prompter.messages.size(), 1) << c.name;
        EXPECT_TRUE(EditTestEnvironment::prompter.messages.first().startsWith(QStringLiteral("Warring: ")));
        EXPECT_TRUE(EditTestEnvironment::prompter.messages.first().contains(QLatin1String(c.shown)))
            << c.name << ": " << EditTestEnvironment::prompter.messages.first().toStdString();
        expectFileKept();
        DialogForm form(dialog);
        EXPECT_TRUE(form.ok->isEnabled()) << c.name;
        EXPECT_TRUE(form.start->isEnabled()) << c.name;
        // The failed second run must not drop or replace the polygons of the first.
        EXPECT_EQ(dialog.tracedPolygons().size(), tracedBefore) << c.name;
    }
}

TEST_F(RemovalTest, ASilentServiceTimesOutAndEscapeEndsTheWait)
{
    // Connections to this server succeed but no reply is ever sent, so the dialog has to end the
    // wait itself.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    for (bool escape : {false, true}) {
        // The Escape round has a 60 second limit, so a quick return there comes from the key and
        // not from the time-out. The other round waits out its single second.
        useRemovalService(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()), escape ? 60 : 1);
        EditTestEnvironment::prompter.messages.clear();
        ImagePerspectiveDialog dialog(true);
        DialogForm form(dialog);
        bool lockedWhileWaiting = false;
        if (escape) {
            // The timer can fire only while traceThenRemove() is waiting with events being
            // processed. It records that both buttons are locked before it sends Escape.
            QTimer::singleShot(300, &dialog, [&] {
                lockedWhileWaiting = dialog.isWaiting() && !form.start->isEnabled() && !form.ok->isEnabled();
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&dialog, &key);
            });
        }
        traceThenRemove(dialog);
        ASSERT_EQ(EditTestEnvironment::prompter.messages.size(), 1) << escape;
        expectFileKept();
        EXPECT_FALSE(dialog.isWaiting());
        EXPECT_TRUE(form.ok->isEnabled());
        EXPECT_TRUE(form.start->isEnabled());
        // 0 is QDialog::Rejected, so neither ending has accepted the dialog.
        EXPECT_EQ(dialog.result(), 0);
        if (escape) {
            EXPECT_TRUE(lockedWhileWaiting);
        }
    }
}

TEST_F(RemovalTest, APictureAnswerReplacesTheFileAndIsTraced)
{
    // The service clears the lower half's ink: a small black square is left.
    QImage answer(200, 100, QImage::Format_ARGB32);
    // The transparent ground stands for the removed background; only the opaque rectangle should
    // be traced.
    answer.fill(Qt::transparent);
    QPainter(&answer).fillRect(20, 10, 40, 30, Qt::black);
    answer.setDotsPerMeterX(4000);
    answer.setDotsPerMeterY(4000);
    ScriptedHttpServer server(200, pngOf(answer));
    useRemovalService(QStringLiteral("127.0.0.1:%1").arg(QUrl(server.apiBaseUrl()).port()));
    ImagePerspectiveDialog dialog(true);
    ASSERT_TRUE(dialog.loadImage(file));
    DialogForm form(dialog);
    // The removal box is left as the dialog sets it, so this first click already includes the
    // removal.
    form.start->click();
    EXPECT_TRUE(EditTestEnvironment::prompter.messages.isEmpty());
    EXPECT_TRUE(form.ok->isEnabled());
    ASSERT_EQ(dialog.tracedPolygons().size(), 1);
    // The rectangle is 40 pixels wide at 4 pixels per millimetre, which makes 10 mm.
    EXPECT_NEAR(dialog.tracedPolygons().first().path().boundingRect().width(), 10.0, 0.1);

    // The request: the bare token, one form part named "image" with the file's name.
    const QByteArray head = server.lastRequest().left(server.lastRequest().indexOf("\r\n\r\n"));
    // head stops at the first blank line, so bytes of the body cannot satisfy the header checks.
    EXPECT_TRUE(head.startsWith("POST /backend/api/v1/image/rembg "));
    EXPECT_TRUE(head.contains("Authorization: tok-123\r\n"));
    const QByteArray body = server.lastBody();
    EXPECT_TRUE(body.contains("Content-Type: application/files"));
    // The filename sent is the full path of the straightened picture: for photo.png it ends in
    // photo-straight.png.
    EXPECT_TRUE(body.contains("form-data; name=\"image\"; filename=\"" + straightFile(file).toUtf8() + "\""));
}

} // namespace
