/*
 * Drives the nesting dialogs the way a user would, mostly against a real server process, and
 * checks the job table, the message boxes and the drawing afterwards. Settings are the link: the
 * fixture resets them and stores the server's address and account, and the dialogs pick them up.
 * on_pushButtonStart_clicked returns only when the job window is done, so a timer from
 * whileJobDialogRuns looks into that window meanwhile and acts on it. Runs that are refused or
 * broken off must leave the SVG text as it was before.
 */
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "MarkerFixtures.h"
#include "NestingServerProcess.h"
#include "RecordingPrompters.h"
#include "ReferenceScript.h"
#include "nesting/online/InternetNester.h"
#include "nesting/online/NestingProtocol.h"
#include "nesting/onlinedialog/AutoNesterDialog.h"
#include "nesting/onlinedialog/OnlineNesterDialog.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGContext.h"
#include "tests/support/TempSettings.h"
#include "app/DrawingImages.h"

namespace {

// Writes a loose form of JSON with bare keys and trailing commas: one job with error_code 3
// becomes [{error_code:3,},]. Strings are not escaped, so the values must not contain quotes.
QByteArray jobList(const QList<QJsonObject> &jobs)
{
    QByteArray text = "[";
    for (const QJsonObject &job : jobs) {
        text += "{";
        for (auto it = job.begin(); it != job.end(); ++it) {
            text += it.key().toUtf8() + ":";
            text += it.value().isString() ? "\"" + it.value().toString().toUtf8() + "\"" : QByteArray::number(it.value().toDouble());
            text += ",";
        }
        text += "},";
    }
    return text + "]";
}

// The title, efficiency, position and start time are fixed; a test varies only what it checks. The
// owner goes into job_name after the colon, which is where the table's filter finds it.
QJsonObject job(const QString &id, const QString &owner, double percent, int errorCode = 0,
                const QString &message = QString())
{
    return QJsonObject{{"job_id", id},
                       {"job_name", QString::fromLatin1(QByteArray("work").toBase64(QByteArray::Base64UrlEncoding)) + ":" + owner},
                       {"complete_percent", percent},
                       {"efficient", 50},
                       {"position", 0},
                       {"estimated_start", "20240105T083000"},
                       {"error_code", errorCode},
                       {"error_msg", message}};
}

// The "job_name" of a submission: the title in URL-safe Base64, then the user.
QString jobName(const QString &title, const QString &owner)
{
    return QString::fromLatin1(title.toUtf8().toBase64(QByteArray::Base64UrlEncoding)) + ':' + owner;
}

// The row must exist and hold a QProgressBar in column 5, as the result of the cast is used
// unchecked.
int barValue(QTableWidget *table, int row)
{
    return qobject_cast<QProgressBar *>(table->cellWidget(row, 5))->value();
}

void setHpgl(const QString &key, const QVariant &value)
{
    CSVGContext::openSettings()->setValue(QStringLiteral("hpgl/") + key, value);
}

// Calls step every 100 ms while a job dialog is open, until it returns true.
// The timer lives as long as the returned object: step refers to the test's locals.
std::unique_ptr<QTimer> whileJobDialogRuns(const std::function<bool(OnlineNesterDialog *)> &step)
{
    auto timer = std::make_unique<QTimer>();
    // The lambda needs a plain pointer, because the unique_ptr itself is handed to the caller.
    QTimer *t = timer.get();
    // The timer is also the context object, so destroying it drops the connection. The step is
    // copied into the lambda, but what it captured by reference is not, so those locals must
    // outlive the timer.
    QObject::connect(t, &QTimer::timeout, t, [t, step] {
        // The job window is created inside the submitting dialog, so the test can reach it only
        // through the application's list of top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<OnlineNesterDialog *>(w);
            // A step that returns true may have closed the window, so the loop ends at once and
            // touches no further widget.
            if (dialog && dialog->isVisible() && step(dialog)) {
                t->stop();
                return;
            }
        }
    });
    t->start(100);
    return timer;
}

// Pieces a film shop nests, at two drawing units per millimetre: curved
// panels, L-shapes, rectangles and a scaled group; some without an id.
QString shopPieces()
{
    QString body;
    // Panel 0 is 120 wide and 60 high with curve handles at x 40 and 80; panel 8 is 280 by 108. At
    // 300 units apart, none reaches the next one.
    for (int i = 0; i < 9; ++i) {
        const int w = 120 + 20 * i, h = 60 + 6 * i;
        body += QStringLiteral("<path id=\"panel%1\" d=\"M0 0 C %2 -20 %3 -20 %4 0 L %4 %5 C %3 %6 %2 %6 0 %5 Z\" "
                               "transform=\"translate(%7 40)\"/>")
                    .arg(i).arg(w / 3).arg(2 * w / 3).arg(w).arg(h).arg(h + 20).arg(300 * i);
    }
    // The first L is 80 wide and 100 high with arms 30 thick. Numbers 0, 3 and 6 get no id.
    for (int i = 0; i < 8; ++i) {
        const int a = 80 + 10 * i, t = 30;
        body += QStringLiteral("<path %1d=\"M0 0 L%2 0 L%2 %3 L%4 %3 L%4 %5 L0 %5 Z\" transform=\"translate(%6 300)\"/>")
                    .arg(i % 3 == 0 ? QString() : QStringLiteral("id=\"ell%1\" ").arg(i))
                    .arg(a).arg(t).arg(t).arg(a + 20).arg(300 * i);
    }
    // Numbers 0, 4 and 8 get no id. The remainders repeat at different steps, so the widths run
    // from 60 to 120 and the heights from 40 to 60 in changing pairs.
    for (int i = 0; i < 11; ++i) {
        body += QStringLiteral("<rect %1x=\"%2\" y=\"500\" width=\"%3\" height=\"%4\"/>")
                    .arg(i % 4 == 0 ? QString() : QStringLiteral("id=\"rect%1\" ").arg(i))
                    .arg(250 * i).arg(60 + 15 * (i % 5)).arg(40 + 10 * (i % 3));
    }
    // The group counts as one piece although it holds two paths, which gives 9 + 8 + 11 + 1 + 1 =
    // 30 pieces in all.
    body += QStringLiteral("<g id=\"group\" transform=\"translate(100 800) scale(1.5)\">"
                           "<path d=\"M0 0 L80 0 L80 60 L0 60 Z\"/><path d=\"M10 10 L30 10 L30 30 Z\"/></g>");
    body += QStringLiteral("<path id=\"tilted\" d=\"M0 0 L100 0 L100 50 Z\" transform=\"translate(900 800) rotate(30)\"/>");
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"3000mm\" height=\"300mm\" "
                          "viewBox=\"0 0 6000 600\">")
        + body + QStringLiteral("</svg>");
}

// Gives one ring for each piece in the order of the list, so rings taken before and after nesting
// match by index. The factor 0.5 fits only drawings with two units per millimetre, such as
// shopPieces.
QJsonArray ringsInMillimetres(CSVGDocument &document, const QList<CSVGElement *> &pieces)
{
    QJsonArray rings;
    for (CSVGElement *e : pieces) {
        QPolygonF outline;
        for (const QPolygonF &p : document.asShape(e)->transformedPath().toSubpathPolygons()) {
            // The choice goes by the number of points, not by area. That works for the group,
            // whose rectangle has more corners than the triangle inside it.
            if (p.size() > outline.size())
                outline = p; // the piece's outer outline
        }
        QJsonArray ring;
        for (const QPointF &p : outline)
            ring.append(QJsonArray{p.x() * 0.5, p.y() * 0.5});
        rings.append(ring);
    }
    return rings;
}

// No server runs until a test calls startServer, so tests can also use the dialogs alone or
// against a dead port.
class OnlineDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from the dialogs' defaults, whatever ran before it.
        CSVGContext::openSettings()->remove(QStringLiteral("online"));
        // The shortest interval makes the dialogs poll as fast as they allow, which keeps the
        // tests short.
        setHpgl(QStringLiteral("NestingInterval"), 1);
        setHpgl(QStringLiteral("NestingMaxJob"), 1);
    }
    void startServer(const QStringList &extra = {})
    {
        // A fatal assertion leaves only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(m_dir.isValid());
        m_server = std::make_unique<NestingServerProcess>(m_dir.path(), extra);
        ASSERT_TRUE(m_server->start());
        // The server picks a free port, so the address can be stored only after it has started,
        // and before a dialog logs in.
        setHpgl(QStringLiteral("NestingServer"), m_server->server());
        setHpgl(QStringLiteral("NestingAccount"), m_server->account() + ":" + m_server->password());
        // Jobs whose owner equals this value count as the user's own in the dialogs.
        CSVGContext::openSettings()->setValue(QStringLiteral("mobile"), m_user);
    }
    // Another session of the same nesting account, as a second program would hold it.
    void logInAnotherSession(InternetNester &client)
    {
        // The empty reply alone does not prove a log-in, so the token is checked next.
        ASSERT_TRUE(client.setServer(m_server->share(), m_server->account(), m_server->password(), m_server->server())
                        .isEmpty());
        ASSERT_FALSE(client.token().isEmpty());
    }

    const QString m_user = QStringLiteral("13800000000");

    // Must stay above the server: members are destroyed in reverse order, so the process ends
    // before its folder is deleted.
    QTemporaryDir m_dir;
    std::unique_ptr<NestingServerProcess> m_server;
};

TEST_F(OnlineDialogTest, TableFollowsTheListOfTheOwnUser)
{
    // Without an argument the prompter answers No, which the first close further down relies on.
    RecordingPrompters prompters;
    OnlineNesterDialog dialog;
    // The user given here decides which rows appear: of the two jobs in the first list only the
    // one owned by "me" is shown.
    dialog.setRequest(QJsonObject{{"data", "<svg/>"}, {"name", "door"}, {"user", "me"}});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Super Nesting-door"));
    EXPECT_EQ(dialog.pollInterval(), 200); // "NestingInterval" 1 ms is raised to the floor
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tabOnline"));
    ASSERT_NE(table, nullptr);

    dialog.resetTableData(jobList({job("a", "me", 40), job("x", "someone else", 10)}));
    ASSERT_EQ(table->rowCount(), 1);
    // The bar creeps on with each refresh even when the server reports the same figure: 40 shows
    // as 44 and then as 48.
    EXPECT_EQ(barValue(table, 0), 44);
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("2024-01-05 08:30:00"));
    dialog.resetTableData(jobList({job("a", "me", 40)}));
    EXPECT_EQ(barValue(table, 0), 48);
    dialog.resetTableData(jobList({job("a", "me", 94)}));
    EXPECT_EQ(barValue(table, 0), 95);
    dialog.resetTableData(jobList({job("a", "me", 30)})); // never backwards, never past 95
    EXPECT_EQ(barValue(table, 0), 95);
    EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("btnPickup"))->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("btnRemove"))->isEnabled());

    // Both jobs have code 3. The first has a message that is recognised and gets its own text; the
    // second has none and falls back to the general text for the code.
    dialog.resetTableData(jobList({job("b", "me", 0, 3, "piece 7 has less than 3 vertices"), job("c", "me", 0, 3)}));
    ASSERT_EQ(table->rowCount(), 2); // "a" left the list
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("Error Code: 3 Image contains noise.Please clean and retry!"));
    EXPECT_EQ(table->item(0, 3)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("Error Code: 3 Error(s) in input data"));
    EXPECT_EQ(OnlineNesterDialog::serviceErrorText(QStringLiteral("piece exceeds the width")),
              QStringLiteral("Image exceeds supr nesting bounds.Please adjust settings!"));
    EXPECT_EQ(OnlineNesterDialog::serviceErrorText(QLatin1String(nestingprotocol::kServiceFaultWords[1])),
              QStringLiteral("Super nesting service error. Please contact support!"));
    // A start of "0" stands for no estimate, so the cell stays empty.
    EXPECT_TRUE(OnlineNesterDialog::formatEstimatedStart(QStringLiteral("0")).isEmpty());

    // Closing with rows offers to cancel; "No" keeps the window.
    dialog.show();
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompters.boxes.size(), 1);
    EXPECT_TRUE(prompters.boxes[0].contains(QLatin1String("cannot be closed")));
    // With the answer turned to Yes the same close goes through.
    prompters.setAnswer(true);
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    // The qualified name makes sure that QDialog's own result code is read.
    EXPECT_EQ(dialog.QDialog::result(), int(QDialog::Rejected));
}

TEST_F(OnlineDialogTest, SubmissionSettingsAndTheSentDrawing)
{
    // Neither stored value survives as it is: 45 selects rb_any, and 100 is cut to the spin box's
    // 60. Both must be stored before the dialog is built.
    CSVGContext::openSettings()->setValue(QStringLiteral("online/nesting_rotation"), 45);
    CSVGContext::openSettings()->setValue(QStringLiteral("online/nesting_time"), 100);
    CSVGDocument document;
    ASSERT_TRUE(document.loadFromText(
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"500mm\" height=\"100mm\" viewBox=\"0 0 1000 200\">"
                       "<path id=\"a\" d=\"M0 0 L10 0 L10 10 Z\"/><path id=\"b\" d=\"M0 0 L20 0 L20 20 Z\"/></svg>"),
        false));
    // Only b is selected, so a must be missing from the drawing that is sent.
    document.selectElement(document.getElementById(QStringLiteral("b")), Qt::blue);
    AutoNesterDialog dialog(&document);
    EXPECT_TRUE(dialog.findChild<QRadioButton *>(QStringLiteral("rb_any"))->isChecked());
    EXPECT_EQ(dialog.findChild<QSpinBox *>(QStringLiteral("spinBox_time"))->value(), 60);
    // This choice is sent as a rotation of 360: a step of a full turn leaves a piece as it lies.
    dialog.findChild<QRadioButton *>(QStringLiteral("rb_0"))->setChecked(true);

    CSVGDocument sent;
    ASSERT_TRUE(sent.loadFromText(dialog.buildRequestSvg(), false));
    EXPECT_EQ(sent.getElementById(QStringLiteral("a")), nullptr);
    EXPECT_NE(sent.getElementById(QStringLiteral("b")), nullptr);
    CSVGElement *root = sent.rootElement();
    // The drawing's own page goes along: here two units per millimetre.
    EXPECT_EQ(root->getAttribute(QStringLiteral("viewBox")), QStringLiteral("0 0 1000 200"));
    EXPECT_EQ(root->getAttribute(QStringLiteral("width")), QStringLiteral("500mm"));
    // Undoes the packing that nestingParams shows: Base64 around Qt's binary JSON.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const QJsonObject params =
        QJsonDocument::fromBinaryData(QByteArray::fromBase64(root->getAttribute(QStringLiteral("params")).toLatin1()))
            .object();
    QT_WARNING_POP
    EXPECT_EQ(params.value(QStringLiteral("rotation")).toInt(), 360);
    // The test sets neither length nor width, so these are defaults, and they hold only because
    // SetUp cleared the online settings.
    EXPECT_EQ(params.value(QStringLiteral("length")).toInt(), -1);
    EXPECT_EQ(params.value(QStringLiteral("time")).toInt(), 60);
    EXPECT_EQ(params.value(QStringLiteral("width")).toInt(), 1490);
}

TEST_F(OnlineDialogTest, ShopPiecesNestedOnlineAndUndoneInOneStep)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    RecordingPrompters prompters;
    CSVGDocument document;
    ASSERT_TRUE(document.loadFromText(shopPieces(), false));
    QList<CSVGElement *> pieces;
    // Only direct children of the root are taken, so the paths inside the group are not counted as
    // pieces of their own.
    for (CSVGElement *child : document.rootElement()->children()) {
        if (child->isShape()) {
            pieces << child;
            document.selectElement(child, Qt::blue);
        }
    }
    ASSERT_EQ(pieces.size(), 30);
    // Taken before the dialog exists, so it has no ids for the pieces that came without one. The
    // undo at the end must bring back this very text.
    const QString before = document.toSvgText();
    const QJsonArray ringsBefore = ringsInMillimetres(document, pieces);

    // The dialog reads these when it is built, so they are stored first. The same width and
    // spacing go into the check below.
    CSVGContext::openSettings()->setValue(QStringLiteral("online/nesting_time"), 10);
    CSVGContext::openSettings()->setValue(QStringLiteral("online/nesting_width"), 300);
    CSVGContext::openSettings()->setValue(QStringLiteral("online/nesting_rotation"), 90);
    CSVGContext::openSettings()->setValue(QStringLiteral("online/nesting_spacing"), 2.0);
    AutoNesterDialog dialog(&document);
    dialog.setDocumentName(QStringLiteral("shop"));
    bool sawRow = false;
    QString failedRow;
    // Declared after the locals it refers to, so the timer is destroyed before them.
    const auto watch = whileJobDialogRuns([&](OnlineNesterDialog *running) {
        auto *table = running->findChild<QTableWidget *>();
        sawRow = sawRow || table->rowCount() > 0;
        // A failed job would keep the window open: end the test's wait.
        if (table->rowCount() > 0 && table->item(0, 3)->text().startsWith(QLatin1String("Error Code"))) {
            failedRow = table->item(0, 3)->text();
            // The answer has to be Yes before close: a No would keep the window open and the test
            // would wait on.
            prompters.setAnswer(true);
            running->close();
            return true;
        }
        // Keeps the timer running; a job that succeeds closes the window without help.
        return false;
    });
    dialog.on_pushButtonStart_clicked();
    ASSERT_EQ(dialog.result(), int(QDialog::Accepted)) << failedRow.toStdString() << " "
                                                      << prompters.boxes.join(" | ").toStdString();
    EXPECT_TRUE(sawRow);

    // The same element pointers are measured again, so the check sees the new places of the very
    // pieces measured before.
    QJsonObject check{{"width", 300}, {"length", -1}, {"spacing", 2.0}, {"before", ringsBefore},
                      {"after", ringsInMillimetres(document, pieces)}};
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("check.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(check).toJson());
    // Closed now so that the JSON is fully written when the script opens it.
    file.close();
    const QList<QByteArray> r =
        runReference(QStringLiteral("nesting_result_check.py"), {file.fileName()}).trimmed().split(' ');
    // The script answers with five numbers: pieces, change of area, overlaps, smallest gap and
    // pieces outside the material.
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[0].toInt(), 30);
    EXPECT_LT(r[1].toDouble(), 0.001);  // every piece keeps its area
    EXPECT_EQ(r[2].toInt(), 0);         // no overlap
    // The gap may fall short of the requested 2.0 by 0.05, which leaves room for rounding.
    EXPECT_GE(r[3].toDouble(), 2.0 - 0.05);
    EXPECT_EQ(r[4].toInt(), 0);         // inside the material

    // One undo has to cover all 30 moves and any ids that were added.
    document.history().undo();
    EXPECT_EQ(document.toSvgText(), before);
}

TEST_F(OnlineDialogTest, RefusalsLeaveTheDrawingAlone)
{
    RecordingPrompters prompters(true);
    // Nothing listens: the log-in fails, no job window stays, nothing changes.
    {
        QByteArray port;
        {
            // Starting a server and letting it go out of scope yields a port that was free a
            // moment ago and where nothing listens now. The inner block matters, because the
            // destructor stops the process before the dialog tries to connect.
            QTemporaryDir goneDir;
            NestingServerProcess gone(goneDir.path());
            ASSERT_TRUE(gone.start());
            port = QByteArray::number(gone.port());
        }
        // startServer overwrites this address again for the second half of the test.
        setHpgl(QStringLiteral("NestingServer"), QStringLiteral("127.0.0.1:") + port);
        CSVGDocument document;
        // The path has no id on purpose, so that sending has to add one and the failure has to
        // remove it.
        ASSERT_TRUE(document.loadFromText(markerSvg("", "<path d=\"M0 0 L10 0 L10 10 Z\"/>"), false));
        document.selectAll();
        const QString before = document.toSvgText();
        AutoNesterDialog dialog(&document);
        dialog.on_pushButtonStart_clicked();
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
        EXPECT_EQ(document.toSvgText(), before); // the id given for sending is taken back
        EXPECT_TRUE(prompters.boxes.join(' ').contains(QLatin1String("Connect time out...")));
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<OnlineNesterDialog *>(w) && w->isVisible());
    }
    // A piece of two vertices: the red row, then closing cancels the job.
    ASSERT_NO_FATAL_FAILURE(startServer());
    CSVGDocument document;
    ASSERT_TRUE(document.loadFromText(markerSvg("", "<path id=\"t\" d=\"M0 0 L40 0\"/>"), false));
    document.selectAll();
    const QString before = document.toSvgText();
    AutoNesterDialog dialog(&document);
    QString shown;
    const auto watch = whileJobDialogRuns([&](OnlineNesterDialog *running) {
        auto *table = running->findChild<QTableWidget *>();
        // The row can appear before the server has judged the piece, so the step waits for the
        // error text and not just for a row.
        if (table->rowCount() == 0 || !table->item(0, 3)->text().startsWith(QLatin1String("Error Code")))
            return false;
        // Copied before the close, since the table belongs to the window and may go with it.
        shown = table->item(0, 3)->text();
        running->close();
        return true;
    });
    dialog.on_pushButtonStart_clicked();
    EXPECT_EQ(shown, QStringLiteral("Error Code: 3 Image contains noise.Please clean and retry!"));
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(document.toSvgText(), before);
}

TEST_F(OnlineDialogTest, ServerKilledMidJobMovesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    RecordingPrompters prompters(true);
    CSVGDocument document;
    ASSERT_TRUE(document.loadFromText(shopPieces(), false));
    document.selectAll();
    const QString before = document.toSvgText();
    // At 60 seconds the job is still running when its first row shows up, so the server really
    // dies in the middle of it.
    CSVGContext::openSettings()->setValue(QStringLiteral("online/nesting_time"), 60);
    AutoNesterDialog dialog(&document);
    const auto watch = whileJobDialogRuns([&](OnlineNesterDialog *running) {
        // A row in the table means that the server has accepted the job.
        if (running->findChild<QTableWidget *>()->rowCount() == 0)
            return false;
        // The order matters: the server goes first, so the cancel that the close sends finds
        // nobody there.
        m_server->stop();
        running->close(); // offers to cancel; the cancel fails, the window closes
        return true;
    });
    dialog.on_pushButtonStart_clicked();
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(document.toSvgText(), before);
}

TEST_F(OnlineDialogTest, AJobOfTheUserStillRunningRefusesTheNextSubmission)
{
    // One job nested at a time: the user's earlier job waits behind another user's.
    ASSERT_NO_FATAL_FAILURE(startServer({QStringLiteral("--jobs"), QStringLiteral("1")}));
    RecordingPrompters prompters(true);
    // A second session puts jobs on the account before the dialog under test logs in.
    InternetNester other;
    ASSERT_NO_FATAL_FAILURE(logInAnotherSession(other));
    // The owner is just part of the job name, so one session can submit for two users. A refused
    // submission gives an empty id.
    auto submit = [&other](const QString &title, const QString &owner, int seconds) {
        const QByteArray svg =
            markerSvg(nestingParams(seconds, 0, 360, -1, 300), "<path id=\"p\" d=\"M0 0 L40 0 L40 40 Z\"/>");
        return QString::fromUtf8(other.create(jobName(title, owner), svg.toBase64(), seconds));
    };
    // The blocker must go in first: it takes the only slot for 60 seconds, and the user's
    // 10-second job queues behind it.
    const QString blocker = submit(QStringLiteral("blocker"), QStringLiteral("someone else"), 60);
    const QString earlier = submit(QStringLiteral("earlier"), m_user, 10);
    ASSERT_FALSE(blocker.isEmpty());
    ASSERT_FALSE(earlier.isEmpty());

    CSVGDocument document;
    const QByteArray square = "<path id=\"t\" d=\"M0 0 L40 0 L40 40 L0 40 Z\"/>";
    ASSERT_TRUE(document.loadFromText(QString::fromUtf8(markerSvg("", square)), false));
    document.selectAll();
    const QString before = document.toSvgText();
    AutoNesterDialog dialog(&document);
    // Stays at -1 if no refusal is ever seen, which then fails the comparison with 1.
    int rowsAtRefusal = -1;
    const auto watch = whileJobDialogRuns([&](OnlineNesterDialog *running) {
        auto *table = running->findChild<QTableWidget *>();
        // The user's earlier job gives one row, so a second row can only be the job that should
        // have been refused.
        if (table->rowCount() > 1) { // submitted after all: end the test's wait
            other.cancel(blocker);
            running->close();
            return true;
        }
        // Until the warning has been recorded there is nothing to do, and the blocker keeps its
        // slot.
        if (prompters.boxes.isEmpty())
            return false;
        rowsAtRefusal = table->rowCount();
        // The other user's job gives way; the earlier job runs, completes and is picked up.
        other.cancel(blocker);
        return true;
    });
    dialog.on_pushButtonStart_clicked();
    // The whole list is compared, so any further message box fails the test too.
    EXPECT_EQ(prompters.boxes, QStringList{QStringLiteral("Warning: Super Nesting is running! Please wait for the "
                                                          "current task to complete before resubmitting the task.")});
    // Only the earlier job is in the table; the blocker belongs to another user and is filtered
    // out.
    EXPECT_EQ(rowsAtRefusal, 1);
    // Rejected even though the window collected the earlier job, because that result does not
    // belong to this drawing.
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(document.toSvgText(), before);
    // Nothing was submitted: the earlier job was collected by the window, the blocker cancelled.
    EXPECT_TRUE(InternetNester::parseJobList(other.list(m_user)).isEmpty());
}

TEST_F(OnlineDialogTest, TheServersLimitOfJobsPerAccountRefusesWithItsReason)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    RecordingPrompters prompters;
    InternetNester other;
    ASSERT_NO_FATAL_FAILURE(logInAnotherSession(other));
    // Pieces that cannot be nested make failed jobs, which stay listed until
    // taken away: other users of the account fill it up to the server's limit.
    const QByteArray thin =
        markerSvg(nestingParams(10, 0, 360, -1, 300), "<path id=\"t\" d=\"M0 0 L40 0\"/>").toBase64();
    QStringList held;
    // The bound of 100 only ends the loop if no limit takes effect; the loop normally stops at the
    // first empty id, and the size check below tells the two apart.
    for (int i = 0; i < 100; ++i) {
        const QString id = QString::fromUtf8(other.create(jobName("thin", "someone else"), thin, 10));
        if (id.isEmpty())
            break;
        held << id;
    }
    ASSERT_FALSE(held.isEmpty());
    ASSERT_LT(held.size(), 100);
    // Read before this session sends anything else, so it still holds the reason for the refused
    // create. Trimmed because such a text can start with a space.
    EXPECT_EQ(other.lastErr().trimmed(), QStringLiteral("too many jobs of this account"));

    // The user's own table is empty, so the window submits; the server refuses.
    CSVGDocument document;
    ASSERT_TRUE(document.loadFromText(QString::fromUtf8(markerSvg("", "<path d=\"M0 0 L40 0 L40 40 L0 40 Z\"/>")),
                                      false));
    document.selectAll();
    const QString before = document.toSvgText();
    // No watching timer is needed: the refused submission ends the window by itself.
    AutoNesterDialog dialog(&document);
    dialog.on_pushButtonStart_clicked();
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(document.toSvgText(), before); // the id given for sending is taken back too
    // Two boxes in a fixed order: first the server's own reason, then the dialog's general
    // message.
    ASSERT_EQ(prompters.boxes.size(), 2) << prompters.boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(prompters.boxes[0].startsWith(QLatin1String("Network Error:")));
    EXPECT_TRUE(prompters.boxes[0].contains(QLatin1String("too many jobs of this account")));
    EXPECT_EQ(prompters.boxes[1],
              QStringLiteral("Warning: Job submit failed. Check your network connections, and then try again."));
    // The list covers the whole account whichever user asks, so jobs of "someone else" are counted
    // here. The same number as before means that the dialog added none.
    EXPECT_EQ(InternetNester::parseJobList(other.list(m_user)).size(), held.size());

    // A job taken away makes room for one more.
    EXPECT_FALSE(other.cancel(held.first()).isEmpty());
    EXPECT_FALSE(other.create(jobName("thin", "someone else"), thin, 10).isEmpty());
}

// Pictures of the online nesting as a user sees it, for the README; runs only
// with DRAVO_NESTING_SCREENSHOT_DIR set (see the development notes).
TEST_F(OnlineDialogTest, ScreenshotsOfOnlineNesting)
{
    const QString folder = qEnvironmentVariable("DRAVO_NESTING_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "DRAVO_NESTING_SCREENSHOT_DIR not set";
    ASSERT_NO_FATAL_FAILURE(startServer());
    RecordingPrompters prompters(true);
    CSVGDocument document;
    ASSERT_TRUE(document.loadFromText(shopPieces(), false));
    // All pieces are selected, as only the selection is sent for nesting.
    document.selectAll();
    CSVGContext::openSettings()->setValue(QStringLiteral("online/nesting_time"), 30);
    CSVGContext::openSettings()->setValue(QStringLiteral("online/nesting_width"), 300);
    AutoNesterDialog dialog(&document);
    dialog.setDocumentName(QStringLiteral("shop"));
    dialog.show();
    // Handles the pending show and layout events so that the picture is taken of a finished
    // window.
    QApplication::processEvents();
    dialog.grab().save(folder + QStringLiteral("/autonester.png"));
    const auto watch = whileJobDialogRuns([&](OnlineNesterDialog *running) {
        auto *preview = running->findChild<QLabel *>(QStringLiteral("label_preview"));
        // The preview stays null until a first placement has arrived, so the picture waits for it.
        if (preview->pixmap(Qt::ReturnByValue).isNull())
            return false;
        running->grab().save(folder + QStringLiteral("/super-nesting.png"));
        // Stops the timer after one picture; the job itself runs on to its end.
        return true;
    });
    dialog.on_pushButtonStart_clicked();
    ASSERT_EQ(dialog.result(), int(QDialog::Accepted));
    // Rendered from the SVG text after the dialog was accepted, so the picture shows the pieces in
    // their nested places.
    const QImage after = DrawingImages::renderSvgTextToImage(document.toSvgText(), QStringLiteral("png"));
    after.save(folder + QStringLiteral("/drawing-after.png"));
}

} // namespace
