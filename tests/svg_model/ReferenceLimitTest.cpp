// Drawings whose "use" references would show too much: a chain of references thousands
// deep, and a small file whose references fan out to a billion instances. Each opens with
// a message, its references capped before anything is measured or painted.
#include "ModelTestSupport.h"

#include "svg/CSVGElementUse.h"
#include "app/DrawingImages.h"
#include "svg/DocumentReader.h"
#include "svg/ReferenceExpansion.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

QString drawing(const QString &body)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"200\" height=\"200\">") +
           body + QStringLiteral("</svg>");
}

// Each group shows the one before it once, moved by one: links groups deep.
QString chainOfReferences(int links)
{
    QString body = QStringLiteral("<g id=\"c0\"><rect width=\"4\" height=\"4\"/></g>");
    for (int k = 1; k < links; ++k)
        body += QStringLiteral("<g id=\"c%1\"><use xlink:href=\"#c%2\" x=\"1\"/></g>").arg(k).arg(k - 1);
    body += QStringLiteral("<use xlink:href=\"#c%1\"/>").arg(links - 1);
    return drawing(body);
}

// Each group shows the one before it twice: 2^levels instances of the first.
QString fanOutBody(int levels)
{
    QString body = QStringLiteral("<defs><g id=\"f0\"><rect width=\"4\" height=\"4\"/></g>");
    for (int k = 1; k <= levels; ++k)
        body += QStringLiteral("<g id=\"f%1\"><use xlink:href=\"#f%2\"/><use xlink:href=\"#f%2\" x=\"2\"/></g>")
                    .arg(k)
                    .arg(k - 1);
    body += QStringLiteral("</defs><use xlink:href=\"#f%1\"/>").arg(levels);
    return body;
}

QString fanOutOfReferences(int levels)
{
    return drawing(fanOutBody(levels));
}

QString writeFile(const QTemporaryDir &dir, const char *name, const QString &text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
}

} // namespace

TEST(ReferenceLimits, ExpansionIsMeasuredWithoutFollowingEveryInstance)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(fanOutOfReferences(4), false));
    EXPECT_TRUE(doc.readNotice().isEmpty());
    // f0 holds 2 elements; f(k) holds itself, two uses and twice f(k-1): 3 + 2 f(k-1), so
    // 7, 17, 37 and 77. The top use shows f4 (1 + 77); the defs show their five groups only
    // through references (one each), and with the svg root: 1 + 1 + 5 + 78 = 85.
    const ReferenceExpansion::Outcome outcome = ReferenceExpansion::measure(doc.rootElement());
    EXPECT_EQ(outcome.instances, 85u);
    EXPECT_EQ(outcome.shownAgain, 77u); // f4 through the top use
    EXPECT_EQ(outcome.depth, 1 + 1 + 4 * 2 + 1); // svg, defs or the top use, two levels a group, the rect
    EXPECT_EQ(outcome.referencesLeftOut, 0);
}

TEST(ReferenceLimits, HugeExpansionsOpenWithAMessageAndCappedWork)
{
    struct Case {
        const char *name;
        QString text;
    };
    const Case cases[] = {
        {"chain.svg", chainOfReferences(20000)},
        {"fan-out.svg", fanOutOfReferences(30)},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(dir, c.name, c.text);
        QElapsedTimer clock;
        clock.start();
        CSVGDocument doc;
        ASSERT_TRUE(doc.openFile(path)) << doc.lastError().toStdString();
        EXPECT_TRUE(doc.lastError().isEmpty());
        EXPECT_TRUE(doc.readNotice().contains(QStringLiteral("left out"))) << doc.readNotice().toStdString();
        // What is left is within both limits.
        const ReferenceExpansion::Outcome left = ReferenceExpansion::measure(doc.rootElement());
        EXPECT_LE(left.shownAgain, 100000u);
        EXPECT_LE(left.depth, 1024);

        // Measuring and painting follow no more references than the drawing now shows.
        const quint64 before = CSVGElementUse::referencesFollowed();
        EXPECT_FALSE(doc.contentBounds().isNull());
        const quint64 measured = CSVGElementUse::referencesFollowed() - before;
        EXPECT_LE(measured, left.instances);
        int painted = 0;
        const QImage image = DrawingImages::renderToImage(&painted, c.text, QStringLiteral("png"), 64, 64, nullptr, 0);
        EXPECT_EQ(image.size(), QSize(64, 64));
        EXPECT_LE(CSVGElementUse::referencesFollowed() - before - measured, 4 * left.instances);
        EXPECT_LT(clock.elapsed(), 60000);
    }
}

// A drawing without references skips the limit's walk; one whose references come in
// another way than a file's reading, or a reading after one without, is limited still.
TEST(ReferenceLimits, CopiesAndLaterReadingsLimitTheirReferences)
{
    const QString leftOut = QStringLiteral("left out");
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(drawing(QStringLiteral("<rect width=\"5\" height=\"5\"/>")), false));
    EXPECT_TRUE(doc.readNotice().isEmpty());
    ASSERT_TRUE(doc.loadFromText(fanOutOfReferences(30), false));
    EXPECT_TRUE(doc.readNotice().contains(leftOut)) << doc.readNotice().toStdString();
    EXPECT_LE(ReferenceExpansion::measure(doc.rootElement()).shownAgain, 100000u);

    // Pasted in, the references are not limited: the copy is the first to meet them.
    CSVGDocument source;
    ASSERT_TRUE(source.loadFromText(drawing(QString()), false));
    ASSERT_TRUE(source.parseXml(fanOutBody(30), source.rootElement()));
    ASSERT_GT(ReferenceExpansion::measure(source.rootElement()).shownAgain, 100000u);
    CSVGDocument copy;
    DocumentReader(copy).copyDrawing(source);
    EXPECT_TRUE(copy.readNotice().contains(leftOut)) << copy.readNotice().toStdString();
    EXPECT_LE(ReferenceExpansion::measure(copy.rootElement()).shownAgain, 100000u);
}

TEST(ReferenceLimits, ReferencesLeadingBackIntoTheirOwnDrawingShowNothingMore)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(drawing(QStringLiteral("<g id=\"a\"><rect width=\"5\" height=\"5\"/><use id=\"ua\" xlink:href=\"#b\"/></g>"
                                                        "<g id=\"b\"><use id=\"ub\" xlink:href=\"#a\"/></g>")),
                                 false));
    auto *ua = dynamic_cast<CSVGElementUse *>(doc.getElementById(QStringLiteral("ua")));
    auto *ub = dynamic_cast<CSVGElementUse *>(doc.getElementById(QStringLiteral("ub")));
    ASSERT_TRUE(ua && ub);
    // The first reference met in document order shows b, whose reference back to a is left out.
    EXPECT_FALSE(ua->isLeftOut());
    EXPECT_TRUE(ub->isLeftOut());
    EXPECT_FALSE(doc.readNotice().isEmpty());
}

// The limit is on what references show again: a large drawing of its own shapes keeps its
// few references.
TEST(ReferenceLimits, LargeDrawingsKeepTheirFewReferences)
{
    QString body = QStringLiteral("<g id=\"mark\"><rect width=\"2\" height=\"2\"/></g>");
    for (int i = 0; i < 150000; ++i)
        body += QStringLiteral("<rect x=\"%1\" width=\"1\" height=\"1\"/>").arg(i % 1000);
    body += QStringLiteral("<use id=\"again\" xlink:href=\"#mark\" x=\"5\"/>");
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(drawing(body), false));
    EXPECT_TRUE(doc.readNotice().isEmpty()) << doc.readNotice().toStdString();
    auto *again = dynamic_cast<CSVGElementUse *>(doc.getElementById(QStringLiteral("again")));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->isLeftOut());
    EXPECT_EQ(ReferenceExpansion::measure(doc.rootElement()).shownAgain, 2u);
}
