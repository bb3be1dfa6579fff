// The back office's pages against the stand-in, logged in as staff.
#include "tests/qml/PageFixture.h"

#include "servers/backend/LibraryStore.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace {

// Works on the data from two sides: clicks go through the pages, while withLibrary() opens the
// same database file beside the running server. A test can so prepare templates without the pages
// and check what a click really stored, not only what the page shows afterwards.
class StaffPagesTest : public PageFixture
{
protected:
    // Needs a started server, since the password is taken from the text it printed. When that line
    // is absent the result is an empty string, not an error.
    QString auditorPassword() const
    {
        static const QRegularExpression line(QStringLiteral("staff account: auditor password: (\\S+)"));
        return line.match(m_server->output()).captured(1);
    }

    // Lends the work a connection of its own, closed when the work returns, so the LibraryStore
    // reference must not be kept. ASSERT_EQ leaves only this helper: if the database can't be
    // opened, the work is skipped and the calling test runs on with a recorded failure.
    void withLibrary(const std::function<void(LibraryStore &)> &work)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(m_server->databasePath().toUtf8().constData(), &db), SQLITE_OK);
        // The server process has the same file open. Without the wait, a lock it holds at that
        // moment would fail a statement at once; now SQLite retries for up to five seconds.
        sqlite3_busy_timeout(db, 5000);
        LibraryStore library(db);
        work(library);
        sqlite3_close(db);
    }

    // Templates of a stage as the stand-in keeps them.
    QStringList codesAt(int step, bool special = false)
    {
        // The lambda has finished before withLibrary() returns, so it may fill this list by
        // reference. The list stays empty if the database could not be opened.
        QStringList codes;
        withLibrary([&](LibraryStore &library) {
            qint64 total = 0;
            for (const QJsonValue row : library.templates(step, special, QString(), 100, 1, &total))
                codes << row.toObject().value("code").toString();
        });
        return codes;
    }

    // Writes straight into the database: "N1" becomes a record numbered "N1" and named "N1 name",
    // which then stands at step 0. The pages are not told, so call it before the list is opened.
    void addDesignStage(const QStringList &codes)
    {
        QJsonArray records;
        for (const QString &code : codes)
            records.append(QJsonObject{{"number", code}, {"name", code + " name"}, {"category1", "Car"}});
        withLibrary([&](LibraryStore &library) { library.importRecords(records); });
    }

    // The server has to be started before the password is looked up, because auditorPassword()
    // reads its output. For an account other than "auditor" an empty password is passed on, and
    // openLoggedIn() still logs "staff" in with it.
    void openStaff(const QString &account = QStringLiteral("staff"))
    {
        startServer();
        openLoggedIn(2, account, account == QLatin1String("auditor") ? auditorPassword() : QString());
    }

    // Returns once the main page reports the entry as current, so that the next click meets the
    // new page. The staff menu must be open already. A timeout leaves only this helper; the test
    // itself goes on.
    void showStaffEntry(int index)
    {
        click(QStringLiteral("staffMenu_%1").arg(index));
        ASSERT_TRUE(QTest::qWaitFor([&]() { return item("mainPage")->property("currentStaffEntry").toInt() == index; }, 3000));
    }

    QQuickItem *page() const { return item("templateListPage"); }
    // An absent page counts as an empty list, so waitForRows() can poll while the page is still
    // being created without reading through a null pointer.
    QVariantList rows() const { return page() ? page()->property("rows").toList() : QVariantList(); }
    // Waits for exactly this number of rows. The lists are filled by requests to the server, so
    // reading them right after a click could still give the earlier rows.
    bool waitForRows(int count)
    {
        return QTest::qWaitFor([&]() { return rows().size() == count; }, 5000);
    }

    // An action is itself a list with its label first. The same label forms the button's object
    // name, "action_" plus label, which the tests click. The page must exist here; unlike rows(),
    // this does not check for null.
    QStringList actionLabels() const
    {
        QStringList labels;
        for (const QVariant &action : page()->property("actionList").toList())
            labels << action.toList().value(0).toString();
        return labels;
    }
};

TEST_F(StaffPagesTest, MenuShowsTheEntriesOfTheRights)
{
    // Started here and not through openStaff(), because both accounts log in to one server in
    // turn.
    startServer();
    const struct
    {
        const char *account;
        QList<int> shown;
    } cases[] = {
        {"staff", {0, 1, 2, 3, 4, 5, 6}},
        // "tdsj,tdsh": design, the always-present share entry and audit.
        {"auditor", {1, 4, 6}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account);
        openLoggedIn(2, QLatin1String(c.account),
                     QLatin1String(c.account) == QLatin1String("auditor") ? auditorPassword() : QString());
        click("manageButton");
        ASSERT_TRUE(waitFor("staffMenu"));
        // Checks the hidden entries as well as the shown ones: for the auditor 1, 4 and 6 must be
        // visible and 0, 2, 3 and 5 must not. Hidden entries still exist as items, so item() finds
        // them.
        for (int entry = 0; entry < 7; ++entry)
            EXPECT_EQ(item(QStringLiteral("staffMenu_%1").arg(entry))->isVisible(), c.shown.contains(entry)) << entry;
        EXPECT_FALSE(item("userMenu")->isVisible());
        // Lets go of this account's view, so that the next account does not start from its state.
        m_view.reset();
    }
    EXPECT_TRUE(PageTesting::qmlWarnings().isEmpty()) << qPrintable(PageTesting::qmlWarnings().join('\n'));
}

TEST_F(StaffPagesTest, EveryPageLoadsWithoutWarnings)
{
    openStaff();
    for (int entry = 0; entry < 4; ++entry)
        click(QStringLiteral("menu_%1").arg(entry));
    click("manageButton");
    // The "staff" account has the rights for all seven entries, so no refusal box gets in the way
    // of the walk.
    for (int entry = 0; entry < 7; ++entry)
        showStaffEntry(entry);
    for (int tab : {4, 5, 3})
        click(QStringLiteral("auditTab_%1").arg(tab));
    showStaffEntry(0);
    // The button clicked next belongs to a customer's row, so the one seeded customer has to be
    // listed first.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return item("customerPage")->property("rows").toList().size() == 1; }, 5000));
    click("customerCuts");
    // Leaves time for answers still under way; a warning raised while they are shown would
    // otherwise come after the check.
    QTest::qWait(500);
    EXPECT_TRUE(PageTesting::qmlWarnings().isEmpty()) << qPrintable(PageTesting::qmlWarnings().join('\n'));
}

TEST_F(StaffPagesTest, MissingRightShowsTheBackEndsMessage)
{
    openStaff(QStringLiteral("auditor"));
    click("manageButton");
    // "Manage" opens the customer page, which needs "khtd".
    EXPECT_EQ(answerBox(), QStringLiteral("没有此页面的权限"));
    // The refusal must also leave the list empty, not merely raise the box.
    EXPECT_TRUE(item("customerPage")->property("rows").toList().isEmpty());
}

TEST_F(StaffPagesTest, TickAllAndSubmitForTestMovesEveryRowOfThePage)
{
    openStaff();
    addDesignStage({"N1", "N2", "N 3#"});
    click("manageButton");
    showStaffEntry(1);
    // One seeded design, DV1008, plus the three added ones. They keep their order, so the last row
    // is "N 3#".
    ASSERT_TRUE(waitForRows(4));
    // A code enters addresses as one encoded path segment.
    const QString design = rows()[3].toMap().value("design").toString();
    // The blank becomes %20 and "#" becomes %23; a bare "#" would start the fragment and cut the
    // address off after "N 3". What follows "timestamp=" varies, so only the beginning is
    // compared.
    EXPECT_TRUE(design.startsWith(libraryBase(1) + "N%203%23.pdb?timestamp=")) << qPrintable(design);
    // With nothing ticked the page must answer with the hint and not with the question that comes
    // before a submission.
    click("action_提交测试");
    EXPECT_EQ(answerBox(), QStringLiteral("未选中任何数据~"));
    click("tickAll");
    EXPECT_EQ(page()->property("ticked").toList().size(), 4);
    screenshot(QStringLiteral("staff-design-list"));
    click("action_提交测试");
    // Two boxes follow each other: the question is answered with yes, then the result is read and
    // closed. The order of these two calls must match.
    EXPECT_EQ(answerBox("messageYes"), QStringLiteral("确定提交测试吗?"));
    EXPECT_EQ(answerBox(), QStringLiteral("已执行~"));
    // Read from the database: all four templates have gone from step 0 to step 1.
    EXPECT_EQ(codesAt(1), QStringList({"DV1008", "N1", "N2", "N 3#"}));
    EXPECT_TRUE(waitForRows(0));
    // Ticks must go together with the rows, or the next action would still apply to templates no
    // longer listed.
    EXPECT_TRUE(page()->property("ticked").toList().isEmpty());
}

TEST_F(StaffPagesTest, AuditTabsOfferTheirButtonsAndClearTheTicks)
{
    openStaff();
    click("manageButton");
    showStaffEntry(6);
    ASSERT_TRUE(waitForRows(0));
    // The tab number is also the step whose templates it lists. Tab 5 comes first because only it
    // has rows, the seven released templates, so there are ticks that the later tab changes have
    // to clear.
    const struct
    {
        int tab;
        QStringList buttons;
        int rows;
    } cases[] = {
        {5, {"退回待发布"}, 7},
        {4, {"退回待审核", "提交发布"}, 0},
        {3, {"退回设计", "提交待发布"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab);
        click(QStringLiteral("auditTab_%1").arg(c.tab));
        EXPECT_EQ(actionLabels(), c.buttons);
        ASSERT_TRUE(waitForRows(c.rows));
        screenshot(QStringLiteral("staff-audit-%1").arg(c.tab));
        for (const QString &label : c.buttons)
            EXPECT_TRUE(waitFor("action_" + label));
        if (c.rows) {
            click("tickAll");
            EXPECT_EQ(page()->property("ticked").toList().size(), c.rows);
        }
    }
    // The released templates ticked on their tab are not moved from another.
    click("action_提交待发布");
    EXPECT_EQ(answerBox(), QStringLiteral("未选中任何数据~"));
    // The database still holds all seven at step 5, so the click moved nothing.
    EXPECT_EQ(codesAt(5).size(), 7);
}

TEST_F(StaffPagesTest, PrivilegedShareNeedsAdminIds)
{
    openStaff();
    // Puts templates 1 and 2 at step 2, which gives the page its two rows; only the first is
    // ticked below.
    withLibrary([](LibraryStore &library) { library.setStep({1, 2}, 2); });
    click("manageButton");
    showStaffEntry(3);
    ASSERT_TRUE(waitForRows(2));
    click("tick_0");
    click("action_特权分享");
    ASSERT_TRUE(waitFor("specialWindow"));
    click("specialOk");
    EXPECT_EQ(answerBox(), QStringLiteral("admin_ids不能为空~"));
    // No request in the log shows that the page itself stops on the empty field, before asking the
    // server.
    EXPECT_EQ(logCount("template/templateShare"), 0);
    type("adminIdsField", "214,215");
    click("specialOk");
    EXPECT_EQ(answerBox("messageYes"), QStringLiteral("确定要分享吗?"));
    EXPECT_EQ(answerBox(), QStringLiteral("已执行~"));
    // Only DV1001 is listed as special; the row without a tick stays as it was.
    EXPECT_EQ(codesAt(2, true), QStringList{"DV1001"});
}

TEST_F(StaffPagesTest, EditSendsTheCatalogueAndImportKeepsAmpersands)
{
    openStaff();
    click("manageButton");
    showStaffEntry(1);
    ASSERT_TRUE(waitForRows(1));
    click("editButton");
    ASSERT_TRUE(waitFor("editWindow"));
    EXPECT_EQ(textOf("edit_brand1"), QStringLiteral("M-梅尔坎"));
    type("edit_brand2", "M-Merkan");
    click("editOk");
    // The database is read only after the window has closed, not straight after the click, when
    // the change may still be on its way.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !item("editWindow")->isVisible(); }, 5000));
    // Only brand2 was typed. The brand1 that the window was filled with must come back unchanged
    // and not be blanked by the edit.
    withLibrary([](LibraryStore &library) {
        EXPECT_EQ(library.templateById(8)->value("brand2").toString(), QStringLiteral("M-Merkan"));
        EXPECT_EQ(library.templateById(8)->value("brand1").toString(), QStringLiteral("M-梅尔坎"));
    });

    // The main window's import hands its records over; "&" survives, line breaks go.
    emit m_mainWindow.newsendtoupload(QStringLiteral("[{\"number\":\"N7\",\"name\":\"Hood & roof\",\n\"category1\":\"Car\"}]\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return rows().size() == 2; }, 5000));
    EXPECT_FALSE(item("importDots")->isVisible());
    withLibrary([](LibraryStore &library) {
        qint64 total = 0;
        const QJsonArray found = library.templates(0, false, QStringLiteral("N7"), 10, 1, &total);
        // Protects found[0] below. The name is sent as "name" but stored as "name1".
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].toObject().value("name1").toString(), QStringLiteral("Hood & roof"));
    });
    // A refused import stops its dots with the message.
    emit m_mainWindow.newsendtoupload(QStringLiteral("not records"));
    EXPECT_EQ(answerBox(), QStringLiteral("Invalid import data"));
    EXPECT_FALSE(item("importDots")->isVisible());
}

TEST_F(StaffPagesTest, CustomerWindowsOpenTheirRecords)
{
    openStaff();
    int demoId = 0;
    withLibrary([&](LibraryStore &library) {
        // The demo account has id 1 in a newly seeded database; the design must belong to it to
        // show up in that customer's window.
        demoId = 1;
        library.addSavedDesign(demoId, QJsonObject{{"name", "door"}, {"turl", serverRoot() + "/library/l1/DV1002.pdb"},
                                                    {"type", 1}, {"image", serverRoot() + "/library/l1/DV1002.png"}});
    });
    click("manageButton");
    ASSERT_TRUE(QTest::qWaitFor([&]() { return item("customerPage")->property("rows").toList().size() == 1; }, 5000));
    click("customerDesigns");
    ASSERT_TRUE(waitFor("customerRecordsWindow"));
    EXPECT_TRUE(textOf("customerHeading").contains(QStringLiteral("当前用户名:demo")));
    screenshot(QStringLiteral("staff-customer-designs"));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return item("customerRecordsWindow")->property("rows").toList().size() == 1; }, 5000));
    click("recordView");
    ASSERT_EQ(m_mainWindow.opened().size(), 1);
    // The saved design's "turl" and "name" reach the main window in one call, and the records
    // window closes itself.
    EXPECT_EQ(m_mainWindow.opened()[0], "sendnewfiledata " + serverRoot() + "/library/l1/DV1002.pdb | door");
    EXPECT_FALSE(item("customerRecordsWindow")->isVisible());
}

TEST_F(StaffPagesTest, EveryStaffPathRefusesEndUsersAndChecksRights)
{
    startServer();
    // Logs in over HTTP without the pages. A refused log-in gives an empty string, because absent
    // JSON members read as empty.
    const auto logInStaff = [&](const QString &account, const QString &password) {
        return PageTesting::post(m_server->apiBaseUrl() + "user/loginNewN", {{"account", account}, {"password", password}}, QString())
            .json.value("data").toObject().value("userinfo").toObject().value("token").toString();
    };
    const QString staff = logInStaff("staff", m_server->staffPassword());
    const QString auditor = logInStaff("auditor", auditorPassword());
    // End users log in on another path, with a verify code made of 32 characters followed by the
    // current Unix time.
    const QString user = PageTesting::post(m_server->apiBaseUrl() + "user/loginNewNNNN",
                                           {{"account", "demo"}, {"password", m_server->demoPassword()},
                                            {"verify_code", QString(32, '0') + QString::number(QDateTime::currentSecsSinceEpoch())}},
                                           QString())
                             .json.value("data").toObject().value("userinfo").toObject().value("token").toString();
    // An empty token would make the refusals below pass for the wrong reason.
    ASSERT_FALSE(staff.isEmpty());
    ASSERT_FALSE(auditor.isEmpty());
    ASSERT_FALSE(user.isEmpty());
    // The order counts: the auditor's allowed calls really change template 8, so its deletion
    // stands last. The auditor holds "tdsj,tdsh", which covers step 0 but not steps 1 and 2, the
    // sharing or the customer records.
    const struct
    {
        const char *path;
        QJsonObject body;
        bool auditorAllowed;
    } cases[] = {
        {"template_new/drawingList", {{"step", 0}}, true},
        {"template_new/drawingList", {{"step", 1}}, false},
        {"template_new/drawingList", {{"step", 2}, {"special", 1}}, false},
        {"template_new/changeStep", {{"step", 3}, {"id", "8"}}, true},
        {"template_new/templateEdit", {{"id", 8}, {"type1", "厢式车"}}, true},
        {"template/templateShare", {{"id", "8"}, {"type", "unshare"}}, false},
        {"user/user", {{"page", 1}}, false},
        {"template/userTempalte", {{"user_id", 1}}, false},
        {"template/userCutlog", {{"user_id", 1}}, false},
        {"template_new/templateDel", {{"id", "8"}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const QString url = m_server->apiBaseUrl() + QLatin1String(c.path);
        // The end user and the caller without a token go first, so their refusals are seen before
        // the auditor's call can change the template.
        const PageTesting::Answer refused = PageTesting::post(url, {}, user, c.body);
        EXPECT_EQ(refused.code(), 0);
        EXPECT_FALSE(refused.json.value("msg").toString().isEmpty());
        EXPECT_EQ(PageTesting::post(url, {}, QString(), c.body).code(), 0);
        EXPECT_EQ(PageTesting::post(url, {}, auditor, c.body).code(), c.auditorAllowed ? 1 : 0);
    }
    // Form import ("data=") and page bounds.
    EXPECT_EQ(PageTesting::post(m_server->apiBaseUrl() + "template_new/import_new", {{"data", "[]"}}, user).code(), 0);
    EXPECT_EQ(PageTesting::post(m_server->apiBaseUrl() + "template_new/import_new", {{"data", "[]"}}, staff).code(), 1);
    // A huge limit and a negative page must be brought into range: the answer is the first page
    // with all seven released templates, not an error or an empty list.
    const QJsonObject page = PageTesting::post(m_server->apiBaseUrl() + "template_new/drawingList", {}, staff,
                                               {{"step", 5}, {"limit", 100000}, {"page", -3}})
                                 .json.value("data").toObject();
    EXPECT_EQ(page.value("data").toArray().size(), 7);
    // The end user's own paths touch only their records.
    EXPECT_EQ(PageTesting::post(m_server->apiBaseUrl() + "template/share", {{"id", "1"}, {"type", "share"}}, user).code(), 0);
    EXPECT_EQ(PageTesting::post(m_server->apiBaseUrl() + "template/del", {{"id", "1"}}, user).code(), 0);
}

} // namespace
