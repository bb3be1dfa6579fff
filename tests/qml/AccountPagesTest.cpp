// Saved versions, crop records and personal information against the stand-in.
#include "tests/qml/PageFixture.h"

#include "servers/backend/LibraryStore.h"

#include <sqlite3.h>

namespace {

// Drives the account pages by clicks and typing, and checks what the table shows, what the server
// logged and what the main window was asked to open. Each test calls open() first: it starts the
// server, logs in and finds the user id that addDesigns() needs.
class AccountPagesTest : public PageFixture
{
protected:
    void open(const QStringList &serverOptions = {})
    {
        startServer(serverOptions);
        openLoggedIn();
        // The login does not hand over the numeric id, so it is asked for with the session's
        // token. Rows written straight to the database have to carry it to show up in this
        // account.
        m_userId = PageTesting::post(m_server->apiBaseUrl() + "user/index", {}, token())
                       .json.value("data").toObject().value("userinfo").toObject().value("id").toInt();
        ASSERT_GT(m_userId, 0);
    }

    // Saved designs written straight into the stand-in's file.
    void addDesigns(const QList<QJsonObject> &records)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(m_server->databasePath().toUtf8().constData(), &db), SQLITE_OK);
        // The running server uses the same file. With the timeout, a lock it holds is waited out
        // for up to five seconds instead of failing the insert at once.
        sqlite3_busy_timeout(db, 5000);
        LibraryStore library(db);
        for (const QJsonObject &record : records)
            ASSERT_GT(library.addSavedDesign(m_userId, record), 0);
        sqlite3_close(db);
    }

    // Numbers have two digits, so the first is "design 01". Odd numbers get type 1 and even ones
    // type 0, which decides how a design is opened. The page lists the newest first, so the
    // highest number comes on top.
    void addNumberedDesigns(int count)
    {
        QList<QJsonObject> records;
        for (int i = 1; i <= count; ++i)
            records << QJsonObject{{"name", QStringLiteral("design %1").arg(i, 2, 10, QLatin1Char('0'))},
                                   {"turl", serverRoot() + QStringLiteral("/library/l1/DV1001.pdb")},
                                   {"image", serverRoot() + QStringLiteral("/library/l1/DV1001.png")},
                                   {"type", i % 2}};
        addDesigns(records);
    }

    void showEntry(int index, const char *page)
    {
        click(QStringLiteral("menu_%1").arg(index));
        ASSERT_TRUE(waitFor(QLatin1String(page)));
    }

    // A fresh copy of the table's model on each call; a row kept in a variable does not follow
    // later changes and has to be read again.
    QVariantList rows() const { return item("dataTable")->property("model").toList(); }
    QStringList names() const
    {
        QStringList list;
        for (const QVariant &row : rows())
            list << row.toMap().value("name").toString();
        return list;
    }
    // Waits for the number of rows only. Where the old and the new content can have the same
    // number, a test has to wait for the names instead.
    bool waitForRows(int count)
    {
        return QTest::qWaitFor([&]() { return rows().size() == count; }, 5000);
    }

    int m_userId = 0;
};

// A page holds 20 rows, so 41 designs fill two pages and leave the oldest, design 01, alone on the
// third.
TEST_F(AccountPagesTest, FortyOneVersionsMakeThreePages)
{
    open();
    addNumberedDesigns(41);
    showEntry(1, "savedVersionsPage");
    ASSERT_TRUE(waitForRows(20));
    EXPECT_EQ(textOf("pageTotalText"), QStringLiteral("total 41 item"));
    EXPECT_EQ(names().first(), QStringLiteral("design 41"));
    screenshot(QStringLiteral("saved-versions"));
    // Cells in the reverse order of the row's fields: name, thumbnail, share code, password, status, time.
    EXPECT_EQ(item("tableRow_0") ? findItem(item("tableRow_0"), "cell_0")->property("text").toString() : QString(),
              QStringLiteral("design 41"));
    EXPECT_TRUE(findItem(item("tableRow_0"), "cell_1")->property("text").toString().endsWith("/library/l1/DV1001.png"));
    EXPECT_EQ(findItem(item("tableRow_0"), "cell_4")->property("text").toString(), QStringLiteral("No"));

    click("pageButton_3");
    ASSERT_TRUE(waitForRows(1));
    EXPECT_EQ(names(), QStringList{"design 01"});
    // On the last page, "next" and the button of the page already shown must not ask the server
    // again. The pause leaves time for a request to reach the log before the counts are compared.
    const int loads = logCount("template/myTemplateNew");
    click("pageNext");
    click("pageButton_3");
    QTest::qWait(300);
    EXPECT_EQ(logCount("template/myTemplateNew"), loads);
    EXPECT_TRUE(PageTesting::qmlWarnings().isEmpty()) << qPrintable(PageTesting::qmlWarnings().join('\n'));
}

TEST_F(AccountPagesTest, OnlyTheLatestPageRequestFillsTheTable)
{
    // Holds back the answer for page 2 by 1500 ms, so that the answer for page 3, asked for later,
    // arrives first.
    open({QStringLiteral("--delay"), QStringLiteral("template/myTemplateNew:page=2=1500")});
    addNumberedDesigns(41);
    showEntry(1, "savedVersionsPage");
    ASSERT_TRUE(waitForRows(20));
    click("pageButton_2");
    click("pageButton_3");
    ASSERT_TRUE(waitForRows(1));
    // Longer than the delay: the answer for page 2 has come by now, and its 20 rows must not have
    // replaced the single one of page 3.
    QTest::qWait(2000);
    EXPECT_EQ(names(), QStringList{"design 01"});
}

TEST_F(AccountPagesTest, SearchIsLiteralAndNeedsWords)
{
    open();
    addDesigns({QJsonObject{{"name", "50% off bonnet"}}, QJsonObject{{"name", "5000 bumper"}},
                QJsonObject{{"name", "door_cup"}}, QJsonObject{{"name", "doorXcup"}}});
    showEntry(1, "savedVersionsPage");
    ASSERT_TRUE(waitForRows(4));
    click("searchButton");
    EXPECT_EQ(answerBox(), QStringLiteral("Keywords cannot be empty!"));
    // The percent sign and the underscore are wildcards in an SQL LIKE. Taken as such, "50%" would
    // also find "5000 bumper" and "door_" would also find "doorXcup"; each search has to find its
    // one design.
    const struct
    {
        const char *words;
        QStringList found;
    } cases[] = {{"50%", {"50% off bonnet"}}, {"door_", {"door_cup"}}, {"bumper", {"5000 bumper"}}};
    for (const auto &c : cases) {
        type("searchField", QLatin1String(c.words));
        click("searchButton");
        // Waits for the names rather than a count, since each of the searches ends with one row
        // and the previous result would pass.
        EXPECT_TRUE(QTest::qWaitFor([&]() { return names() == c.found; }, 5000)) << c.words << qPrintable(names().join(','));
    }
}

// The newest design is on top: row 0 is "third", row 1 "second" and row 2 "first". The selection
// made on row 1 lasts through sharing, cancelling and the refused share, so the row is not clicked
// again in between.
TEST_F(AccountPagesTest, ShareCancelDeleteAndARefusedShare)
{
    open();
    addDesigns({QJsonObject{{"name", "first"}}, QJsonObject{{"name", "second"}}, QJsonObject{{"name", "third"}}});
    showEntry(1, "savedVersionsPage");
    ASSERT_TRUE(waitForRows(3));

    click("shareButton");
    EXPECT_EQ(answerBox(), QStringLiteral("No, please check the option you want to operate!"));
    click("tableRow_1");
    click("cancelShareButton");
    EXPECT_EQ(answerBox(), QStringLiteral("Please select a shared data!"));
    // Both refusals so far were decided by the page, without a request.
    EXPECT_EQ(logCount("template/share"), 0);

    click("shareButton");
    EXPECT_EQ(answerBox(), QStringLiteral("Shared"));
    // Sharing changes the row in place: it gets a password of six characters and keeps its name
    // and position.
    QVariantMap row = rows()[1].toMap();
    EXPECT_EQ(row.value("status").toString(), QStringLiteral("Yes"));
    EXPECT_EQ(row.value("password").toString().size(), 6);
    EXPECT_EQ(row.value("name").toString(), QStringLiteral("second"));

    click("cancelShareButton");
    EXPECT_EQ(answerBox(), QStringLiteral("Share has been canceled."));
    row = rows()[1].toMap();
    EXPECT_EQ(row.value("status").toString(), QStringLiteral("No"));
    EXPECT_TRUE(row.value("password").toString().isEmpty());

    // Gone behind the page's back: the refusal's message, the row unchanged.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(m_server->databasePath().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    LibraryStore(db).removeSavedDesign(m_userId, rows()[1].toMap().value("id").toLongLong());
    sqlite3_close(db);
    click("shareButton");
    EXPECT_EQ(answerBox(), QStringLiteral("No such design"));
    EXPECT_EQ(rows()[1].toMap().value("status").toString(), QStringLiteral("No"));

    click("tableRow_0");
    click("deleteButton");
    EXPECT_EQ(answerBox("messageYes"), QString("Are you sure you want to delete it?"));
    // "second" was already removed from the database and "third" is deleted here, so the reload
    // leaves only "first".
    EXPECT_TRUE(QTest::qWaitFor([&]() { return names() == QStringList{"first"}; }, 5000)) << qPrintable(names().join(','));
    // The reload cleared the selection.
    click("deleteButton");
    EXPECT_EQ(answerBox(), QStringLiteral("No, please check the option you want to operate!"));
}

TEST_F(AccountPagesTest, DoubleClickOpensWithTheOpenerOfTheType)
{
    open();
    addNumberedDesigns(2);
    showEntry(1, "savedVersionsPage");
    ASSERT_TRUE(waitForRows(2));
    doubleClick("tableRow_0");  // design 02: type 0, a package
    // The view is shown again and waited for, so that the second double click reaches an exposed
    // window.
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    doubleClick("tableRow_1");  // design 01: type 1, a plain document
    ASSERT_EQ(m_mainWindow.opened().size(), 2);
    // The address ends in a query whose value is not fixed, so each entry is compared by its
    // beginning and, for the first, by the name at its end. Type 0 goes to sendfiledata and type 1
    // to sendnewfiledata.
    const QString address = serverRoot() + "/library/l1/DV1001.pdb?r=";
    EXPECT_TRUE(m_mainWindow.opened()[0].startsWith("sendfiledata " + address)) << qPrintable(m_mainWindow.opened()[0]);
    EXPECT_TRUE(m_mainWindow.opened()[0].endsWith(" | design 02"));
    EXPECT_TRUE(m_mainWindow.opened()[1].startsWith("sendnewfiledata " + address)) << qPrintable(m_mainWindow.opened()[1]);
    EXPECT_EQ(m_dataButton.calls.count("show"), 2);
}

// Records two cuts through the server's interface, one complete and one without name and machine
// and with the general preview picture.
TEST_F(AccountPagesTest, CropRecordsListCutsWithNamesAndPlaceholders)
{
    open();
    const QString picture = serverRoot() + "/library/l1/DV1003.png";
    const QString design = serverRoot() + "/library/l1/DV1003.pdb";
    ASSERT_EQ(PageTesting::post(m_server->apiBaseUrl() + "template/cutNew",
                                {{"url", design}, {"image", picture}, {"name", "hood"}, {"area", "1.2"}, {"machine", "M1"}, {"type", "1"}},
                                token()).code(), 1);
    ASSERT_EQ(PageTesting::post(m_server->apiBaseUrl() + "template/cutNew",
                                {{"url", design}, {"image", serverRoot() + "/img/preview.jpg"}, {"area", "0.5"}, {"type", "0"}},
                                token()).code(), 1);
    showEntry(2, "cropRecordsPage");
    ASSERT_TRUE(waitForRows(2));
    // The later cut is on top. Its missing name is replaced by one of six characters and its
    // preview.jpg by the placeholder picture, which is fetched to prove that the address leads to
    // a PNG.
    const QVariantMap unnamed = rows()[0].toMap();
    EXPECT_EQ(unnamed.value("name").toString().size(), 6);
    EXPECT_EQ(unnamed.value("nowpng").toString(), serverRoot() + "/uploads/wutu.png");
    EXPECT_EQ(PageTesting::get(unnamed.value("nowpng").toString()).left(4), QByteArray("\x89PNG"));
    EXPECT_EQ(rows()[1].toMap().value("nowpng").toString(), picture);
    screenshot(QStringLiteral("crop-records"));
    // Cell 0 shows the name and cell 3 the machine.
    EXPECT_EQ(findItem(item("tableRow_1"), "cell_0")->property("text").toString(), QStringLiteral("hood"));
    EXPECT_EQ(findItem(item("tableRow_1"), "cell_3")->property("text").toString(), QStringLiteral("M1"));
    doubleClick("tableRow_1");
    ASSERT_EQ(m_mainWindow.opened().size(), 1);
    EXPECT_TRUE(m_mainWindow.opened()[0].startsWith("sendnewfiledata " + design + "?r=")) << qPrintable(m_mainWindow.opened()[0]);
}

TEST_F(AccountPagesTest, PasswordWithFormCharactersIsChangedAndLogsIn)
{
    open();
    showEntry(3, "personalInfoPage");
    EXPECT_TRUE(QTest::qWaitFor([&]() { return textOf("accountText") == QStringLiteral("demo"); }, 5000));
    click("changePasswordButton");
    ASSERT_TRUE(waitFor("passwordWindow"));
    screenshot(QStringLiteral("password-window"));
    click("sureButton");
    EXPECT_EQ(answerBox(), QStringLiteral("The input cannot be empty!"));
    // In form data an ampersand starts a new field and a plus sign stands for a space. Sent
    // without encoding, this password would arrive as something else, and the login at the end
    // would fail.
    const QString fresh = QStringLiteral("a&b+c d");
    type("oldPasswordField", m_server->demoPassword());
    type("newPasswordField", fresh);
    type("renewPasswordField", fresh + "x");
    click("sureButton");
    EXPECT_EQ(answerBox(), QStringLiteral("Two input password is inconsistent!"));
    // Neither the empty fields nor the two differing entries led to a request.
    EXPECT_EQ(logCount("user/changepwd"), 0);
    type("renewPasswordField", fresh);
    click("sureButton");
    EXPECT_EQ(answerBox(), QStringLiteral("密码修改成功,请重新登录~"));
    // The main window is closed (its own checks run), the program is not ended here.
    EXPECT_EQ(m_mainWindow.calls.count("close"), 1);

    // Logs in directly at the server, past the page, so the result shows what was really stored:
    // the new password is accepted with code 1 and the old one refused with 0.
    const auto logIn = [&](const QString &password) {
        return PageTesting::post(m_server->apiBaseUrl() + "user/loginNewNNNN",
                                 {{"account", "demo"}, {"password", password},
                                  {"verify_code", QString(32, '0') + QString::number(QDateTime::currentSecsSinceEpoch())}},
                                 QString()).code();
    };
    EXPECT_EQ(logIn(fresh), 1);
    EXPECT_EQ(logIn(m_server->demoPassword()), 0);
}

} // namespace
