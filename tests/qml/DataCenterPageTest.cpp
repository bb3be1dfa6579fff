// The data center against the stand-in's seeded library.
#include "tests/qml/PageFixture.h"

#include "qml/ThumbnailProvider.h"

#include <QBuffer>
#include <QImage>

namespace {

// Drives the page by the object names of its items and reads its state from the "lists" and
// "results" properties. Levels count from 0 to 5, and a level that the page has no list for reads
// as an empty list.
class DataCenterPageTest : public PageFixture
{
protected:
    // The data language is stored before the page opens, so the page starts with it. A failed
    // ASSERT in here ends only this helper and not the calling test.
    void open(const QStringList &serverOptions = {}, const QString &dataLang = QStringLiteral("en"))
    {
        startServer(serverOptions);
        QSettings().setValue(QStringLiteral("data_lang"), dataLang);
        openLoggedIn();
        ASSERT_TRUE(waitFor(QStringLiteral("dataCenterPage")));
        // The page can be there before its first list, so the wait goes on until level 0 has
        // entries to choose from.
        ASSERT_TRUE(QTest::qWaitFor([&]() { return listOf(0).size() > 0; }, 5000));
    }

    QVariantList listOf(int level) const
    {
        return item(QStringLiteral("dataCenterPage"))->property("lists").toList().value(level).toList();
    }

    // Collects the "val" of each entry, which can differ from the text shown: the brand shown as
    // "Borvik" has the value "B-Borvik".
    QStringList valuesOf(int level) const
    {
        QStringList values;
        for (const QVariant &entry : listOf(level))
            values << entry.toMap().value(QStringLiteral("val")).toString();
        return values;
    }

    QVariantList results() const { return item(QStringLiteral("dataCenterPage"))->property("results").toList(); }

    // Opens the level's list and clicks the entry showing the text.
    void choose(int level, const QString &shown)
    {
        // The box is clicked only if the list is hidden or belongs to another level; a list
        // already open at this level is left as it is.
        if (!item(QStringLiteral("levelList"))->isVisible()
            || item(QStringLiteral("levelList"))->property("level").toInt() != level)
            click(QStringLiteral("levelBox_%1").arg(level));
        ASSERT_TRUE(waitFor(QStringLiteral("levelList")));
        QQuickItem *entry = nullptr;
        (void)QTest::qWaitFor(
            [&]() {
                // The item tree is collected again on each poll, because entries may be created or
                // replaced while the list loads.
                QList<QQuickItem *> candidates;
                // A std::function is used because the lambda calls itself. It walks the whole
                // visual tree, so entries are found however deeply the list nests them.
                std::function<void(QQuickItem *)> collect = [&](QQuickItem *at) {
                    candidates << at;
                    for (QQuickItem *child : at->childItems())
                        collect(child);
                };
                collect(item(QStringLiteral("levelList")));
                for (QQuickItem *candidate : candidates) {
                    // The level is part of the object name, as in "entry_2_" for level 2, so an
                    // equal text in another level's entry cannot match.
                    if (!candidate->objectName().startsWith(QStringLiteral("entry_%1_").arg(level)))
                        continue;
                    for (QQuickItem *child : candidate->childItems())
                        if (child->property("text").toString() == shown)
                            entry = candidate;
                }
                return entry != nullptr;
            },
            3000);
        ASSERT_NE(entry, nullptr) << qPrintable(shown);
        clickItem(entry);
    }

    bool waitForResult(const QString &name)
    {
        // Exactly one result with this name is required, so a row left from an earlier choice with
        // another name does not end the wait.
        return QTest::qWaitFor(
            [&]() { return results().size() == 1 && results()[0].toMap().value("name").toString() == name; }, 5000);
    }
};

TEST_F(DataCenterPageTest, CascadeFindsEachTemplateByItsLevels)
{
    open();
    EXPECT_EQ(valuesOf(0), QStringList({"Car", "SUV", "Motorcycle"}));
    const struct
    {
        QStringList path;          // shown texts, one per level
        // lists[i] is what level i + 1 must hold after path[i] is chosen. In the first case,
        // choosing "Car" must give "B-Borvik" and "L-Lumeo" at level 1. An empty entry means that
        // no next list is compared.
        QList<QStringList> lists;  // the next level's values after each choice
        const char *result;
    } cases[] = {
        // "KX-5" holds a "-": the stand-in matches known values whole.
        {{"Car", "Borvik", "Aster", "KX-5", "2022"},
         {{"B-Borvik", "L-Lumeo"}, {"Aster"}, {"KX-5", "KX-7"}, {"2022"}, {}},
         "Borvik Aster KX-5 2022"},
        // The template of a variant without years: keywords end with "-".
        {{"Car", "Lumeo", "Nara", "N2"}, {{"B-Borvik", "L-Lumeo"}, {"Nara"}, {"N1", "N2"}, {}}, "Lumeo Nara N2"},
        {{"Car", "Borvik", "Aster", "KX-7", "2023", "Sport"},
         {{"B-Borvik", "L-Lumeo"}, {"Aster"}, {"KX-5", "KX-7"}, {"2023"}, {"Sport"}, {}},
         "Borvik Aster KX-7 2023 Sport"},
        {{"SUV", "Torvane", "Ridge", "R5", "2020"},
         {{"T-Torvane"}, {"Ridge"}, {"R5"}, {"2024", "2020"}, {}},
         "Torvane Ridge R5 2020"},
        // A category without brands shows its template at once.
        {{"Motorcycle"}, {{}}, "Motorcycle"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result);
        // The page stays open between cases, so each path begins by choosing level 0 again over
        // the choices of the case before.
        for (int level = 0; level < c.path.size(); ++level) {
            choose(level, c.path[level]);
            // Level 5 is the last one, so the sixth choice, "Sport", has no list after it to wait
            // for. For the other choices the next list must be complete before the loop picks from
            // it.
            if (level + 1 < 6 && !c.lists[level].isEmpty()) {
                EXPECT_TRUE(QTest::qWaitFor([&]() { return valuesOf(level + 1) == c.lists[level]; }, 5000))
                    << qPrintable(valuesOf(level + 1).join(','));
            }
        }
        ASSERT_TRUE(waitForResult(QLatin1String(c.result))) << qPrintable(PageTesting::messages().join('\n'));
        // One case is enough for the picture. The brand box is clicked before and after it, so the
        // list is opened for the screenshot only.
        if (QLatin1String(c.result) == QLatin1String("Borvik Aster KX-5 2022")) {
            click(QStringLiteral("levelBox_1"));
            screenshot(QStringLiteral("data-center"));
            click(QStringLiteral("levelBox_1"));
        }
        // waitForResult has made sure that there is exactly one row, so index 0 is valid here.
        const QVariantMap row = results()[0].toMap();
        EXPECT_TRUE(row.value("design").toString().startsWith(libraryBase(1) + "DV10")) << qPrintable(row.value("design").toString());
        EXPECT_TRUE(row.value("design").toString().contains(".pdb?timestamp=")) << qPrintable(row.value("design").toString());
        // Lower levels were emptied.
        for (int level = c.path.size() + 1; level < 6; ++level)
            EXPECT_TRUE(listOf(level).isEmpty()) << level;
    }
    // Checked after all cases, so a warning raised by any of the choices fails the test.
    EXPECT_TRUE(PageTesting::qmlWarnings().isEmpty()) << qPrintable(PageTesting::qmlWarnings().join('\n'));
}

TEST_F(DataCenterPageTest, DoubleClickCountsAViewAndOpensTheDesignInTheEditor)
{
    open();
    choose(0, QStringLiteral("Motorcycle"));
    ASSERT_TRUE(waitForResult(QStringLiteral("Motorcycle")));
    doubleClick(QStringLiteral("resultRow_0"));
    // The design is handed over only after the view request has been answered, hence the wait
    // before the recorded call is read.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !m_mainWindow.opened().isEmpty(); }, 5000));
    const QString call = m_mainWindow.opened().first();
    EXPECT_TRUE(call.startsWith(QStringLiteral("sendnewfiledata ") + libraryBase(1) + "DV1007.pdb?timestamp=")) << qPrintable(call);
    EXPECT_TRUE(call.endsWith(QStringLiteral(" | Motorcycle")));
    // Opening a design hides the page's window and shows both buttons, once each.
    EXPECT_EQ(m_dataButton.calls, QStringList{"show"});
    EXPECT_EQ(m_designButton.calls, QStringList{"show"});
    EXPECT_FALSE(m_view->isVisible());
    EXPECT_EQ(logCount(QStringLiteral("template_new/view")), 1);
    // The address serves the drawing as SVG text, which the opener it is handed to reads.
    const QString address = call.mid(int(strlen("sendnewfiledata "))).section(QStringLiteral(" | "), 0, 0);
    const QByteArray served = PageTesting::get(address);
    EXPECT_GT(served.size(), 1000);
    EXPECT_TRUE(served.startsWith("<?xml") && served.contains("<svg")) << served.left(80).constData();
}

TEST_F(DataCenterPageTest, DailyViewLimitIsShownInTheDataLanguage)
{
    // The whole flow runs once per language, each time with a new server that allows two views, so
    // the counts start from zero.
    for (const char *lang : {"en", "zh"}) {
        SCOPED_TRACE(lang);
        open({QStringLiteral("--daily-views"), QStringLiteral("2")}, QLatin1String(lang));
        choose(0, QLatin1String(lang) == QLatin1String("zh") ? QStringLiteral("摩托车") : QStringLiteral("Motorcycle"));
        ASSERT_TRUE(QTest::qWaitFor([&]() { return results().size() == 1; }, 5000));
        for (int view = 0; view < 2; ++view) {
            doubleClick(QStringLiteral("resultRow_0"));
            ASSERT_TRUE(QTest::qWaitFor([&]() { return m_mainWindow.opened().size() == view + 1; }, 5000));
            // Opening a design hides the window. It has to be shown and exposed again before the
            // next double click can reach the row.
            m_view->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        }
        // The third double click goes over the limit of two: the message appears, the number of
        // opened designs stays at 2 and the window stays visible.
        doubleClick(QStringLiteral("resultRow_0"));
        EXPECT_EQ(answerBox(), QLatin1String(lang) == QLatin1String("zh") ? QStringLiteral("今日已浏览次数已用完！")
                                                                            : QStringLiteral("Today's views have been exhausted！"));
        EXPECT_EQ(m_mainWindow.opened().size(), 2);
        EXPECT_TRUE(m_view->isVisible());
        // The fixture is taken back to its starting state for the next language. The view goes
        // before the server it talks to, and the recorded calls are cleared because the loop above
        // counts them from zero.
        m_view.reset();
        m_server.reset();
        m_mainWindow.calls.clear();
        ASSERT_TRUE(m_dir.remove());
        // The directory object is destroyed and constructed anew in the same place, which gives a
        // new empty folder. The two lines belong together: the fixture destroys m_dir again at the
        // end and needs a live object there.
        m_dir.~QTemporaryDir();
        new (&m_dir) QTemporaryDir;
    }
}

TEST_F(DataCenterPageTest, LineAndLanguageChangesResetTheChoices)
{
    open();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return textOf(QStringLiteral("lineText")).contains("Line 1"); }, 5000));
    choose(0, QStringLiteral("Motorcycle"));
    ASSERT_TRUE(waitForResult(QStringLiteral("Motorcycle")));

    click(QStringLiteral("lineBox"));
    click(QStringLiteral("lineEntry_1"));
    EXPECT_EQ(m_view->rootObject()->property("routingurl").toString(), libraryBase(2));
    EXPECT_TRUE(textOf(QStringLiteral("lineText")).contains("Line 2"));
    // The reset is checked right after the click, without waiting, so the old choice and its
    // result must be gone before the new line's list arrives.
    EXPECT_EQ(textOf(QStringLiteral("levelText_0")), QStringLiteral("Select option..."));
    EXPECT_TRUE(results().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return valuesOf(0).size() == 3; }, 5000));
    choose(0, QStringLiteral("Motorcycle"));
    ASSERT_TRUE(waitForResult(QStringLiteral("Motorcycle")));
    EXPECT_TRUE(results()[0].toMap().value("thumbnail").toString().startsWith(libraryBase(2) + "DV1007.png?timestamp="));

    // "1,2" are offered: Chinese and English, not Korean.
    EXPECT_TRUE(waitFor(QStringLiteral("dataLanguage_zh")));
    EXPECT_FALSE(item(QStringLiteral("dataLanguage_ko"))->isVisible());
    click(QStringLiteral("dataLanguage_zh"));
    // The choice of language is written to the settings as well as applied to the open page.
    EXPECT_EQ(QSettings().value(QStringLiteral("data_lang")).toString(), QStringLiteral("zh"));
    EXPECT_EQ(textOf(QStringLiteral("levelText_0")), QStringLiteral("Select option..."));
    // The first level is loaded again in the new language, so the next choice has to use the
    // Chinese text.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return valuesOf(0) == QStringList({"轿车", "越野车", "摩托车"}); }, 5000));
    choose(0, QStringLiteral("摩托车"));
    EXPECT_TRUE(waitForResult(QStringLiteral("摩托车")));
}

TEST_F(DataCenterPageTest, LateRepliesToEarlierChoicesAreDropped)
{
    // Car's brands and the motorcycle's template come late.
    open({QStringLiteral("--delay"), QStringLiteral("template_new/category:Car-=1500"), QStringLiteral("--delay"),
          QStringLiteral("template_new/index:Motorcycle=1500")});
    // The second choice is made while the first request is held back for 1500 ms, so the reply for
    // SUV comes first and the one for Car last.
    choose(0, QStringLiteral("Car"));
    choose(0, QStringLiteral("SUV"));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return valuesOf(1) == QStringList{"T-Torvane"}; }, 5000));
    // Waiting 2000 ms outlasts the delay of 1500 ms. The late reply has had time to arrive by
    // then, and the same checks show that it changed nothing.
    QTest::qWait(2000);
    EXPECT_EQ(valuesOf(1), QStringList{"T-Torvane"});
    EXPECT_EQ(textOf(QStringLiteral("levelText_0")), QStringLiteral("SUV"));

    choose(0, QStringLiteral("Motorcycle"));
    choose(0, QStringLiteral("SUV"));
    QTest::qWait(2000);
    // SUV leads to a list of brands and has no result yet, so any row here would come from the
    // late motorcycle reply.
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(valuesOf(1), QStringList{"T-Torvane"});
}

TEST_F(DataCenterPageTest, ViewReplyAfterAnotherChoiceOpensNothing)
{
    open({QStringLiteral("--delay"), QStringLiteral("template_new/view=1500")});
    choose(0, QStringLiteral("Motorcycle"));
    ASSERT_TRUE(waitForResult(QStringLiteral("Motorcycle")));
    doubleClick(QStringLiteral("resultRow_0"));
    // Another choice is made while the view request is still waiting for its delayed answer; the
    // reply then belongs to a row that is no longer current.
    choose(0, QStringLiteral("Car"));
    // The wait is longer than the delay of 1500 ms, so the reply has had time to arrive when the
    // checks run.
    QTest::qWait(2500);
    EXPECT_TRUE(m_mainWindow.opened().isEmpty());
    EXPECT_TRUE(m_view->isVisible());
}

TEST_F(DataCenterPageTest, FailedViewRequestShowsANetworkError)
{
    open();
    choose(0, QStringLiteral("Motorcycle"));
    ASSERT_TRUE(waitForResult(QStringLiteral("Motorcycle")));
    // The server is stopped only after the result is shown, so the view request is the one that
    // fails.
    m_server->stop();
    doubleClick(QStringLiteral("resultRow_0"));
    EXPECT_EQ(answerBox(), QStringLiteral("Network Error"));
    EXPECT_TRUE(m_mainWindow.opened().isEmpty());
}

// A bitmap header declaring the size, with one pixel row of data.
QByteArray bitmapDeclaring(qint32 width, qint32 height)
{
    // 54 bytes are the 14 of the file header and the 40 of the information header. They start as
    // zeros, so fields that are not set below read as 0.
    QByteArray data(54, '\0');
    // Writes the value with its lowest byte first, as the bitmap format requires: 20000 is 0x4e20
    // and becomes 20 4e 00 00.
    const auto put = [&data](int at, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            data[at + i] = char((value >> (8 * i)) & 0xff);
    };
    data[0] = 'B';
    data[1] = 'M';
    put(2, 54 + 4, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, quint32(width), 4);
    put(22, quint32(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return data + QByteArray(4, '\x7f');
}

TEST(ThumbnailProviderTest, DecodesOnlyPicturesUpToOneHundredMegapixels)
{
    QImage picture(600, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The picture is fitted into the square with its proportions kept: 600 x 300 scaled by 230/600
    // gives 230 x 115.
    EXPECT_EQ(ThumbnailProvider::decode(png, QSize(230, 230)).size(), QSize(230, 115));
    // An invalid QSize asks for no scaling. This also shows that the handmade header can be read,
    // so the null picture below is not due to its form.
    EXPECT_EQ(ThumbnailProvider::decode(bitmapDeclaring(2, 1), QSize()).size(), QSize(2, 1));
    // 20000 x 20000 declares 400 megapixels in a file of 58 bytes, and the result must be a null
    // image.
    EXPECT_TRUE(ThumbnailProvider::decode(bitmapDeclaring(20000, 20000), QSize(230, 230)).isNull());
    EXPECT_TRUE(ThumbnailProvider::decode("not a picture", QSize(230, 230)).isNull());
}

} // namespace
