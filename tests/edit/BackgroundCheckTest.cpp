// The overlap check posted after an edit: it runs off the window's thread, and
// its marks after each edit match a full check of the same drawing made now.
#include "EditTestSupport.h"

#include "edit/CSVGIntersectionCheck.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>

#include <set>

namespace {

// Runs the event loop until the posted check has published its marks.
bool waitForMarks(CSVGDocument &doc)
{
    QDeadlineTimer deadline(30000);
    while (CSVGIntersectionCheck::isCheckPending(&doc)) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();
    return true;
}

std::set<QString> marks(CSVGDocument &doc)
{
    return std::set<QString>(doc.intersectingIds().begin(), doc.intersectingIds().end());
}

CSVGElement *addSquare(CSVGDocument &doc, const QString &id, double x, double y, double size = 20)
{
    CSVGElement *e = addRect(doc, x, y, size, size);
    e->setAttribute(QStringLiteral("id"), id, true);
    return e;
}

void move(CSVGDocument &doc, CSVGElement *e, double dx, double dy)
{
    ASSERT_TRUE(doc.translateShapes({e}, QPointF(dx, dy)));
}

} // namespace

TEST(BackgroundCheck, MarksFollowEachEditOfChangedAndUnchangedPieces)
{
    CSVGDocument doc;
    newDrawing(doc);
    CSVGElement *a = addSquare(doc, "a", 10, 10);
    CSVGElement *b = addSquare(doc, "b", 20, 20);
    addSquare(doc, "c", 100, 10);
    CSVGElement *d = addSquare(doc, "d", 200, 10);
    // A frame with a hole and a piece lying in the hole: the outer outline counts.
    addPath(doc, "M400 10 L480 10 L480 90 L400 90 Z M410 20 L410 80 L470 80 L470 20 Z")
        ->setAttribute(QStringLiteral("id"), QStringLiteral("frame"), true);
    addSquare(doc, "inside", 430, 40);

    CSVGIntersectionCheck::postIntersectionCheck(&doc, false);
    EXPECT_TRUE(CSVGIntersectionCheck::isCheckPending(&doc));
    ASSERT_TRUE(waitForMarks(doc));
    EXPECT_EQ(marks(doc), (std::set<QString>{"a", "b", "frame", "inside"}));

    struct Step
    {
        const char *what;
        CSVGElement *piece;
        QPointF by;
        std::set<QString> expected;
    };
    const Step steps[] = {
        // a was marked for b alone: it is cleared though it did not change.
        {"b moved off a", b, {100, 100}, {"frame", "inside"}},
        {"d moved onto c", d, {-95, 0}, {"c", "d", "frame", "inside"}},
        {"d across the page's edge", d, {890, 0}, {"d", "frame", "inside"}},
        {"a moved onto b", a, {105, 105}, {"a", "b", "d", "frame", "inside"}},
        {"d back inside the page", d, {-700, 0}, {"a", "b", "frame", "inside"}},
    };
    for (const Step &s : steps) {
        move(doc, s.piece, s.by.x(), s.by.y());
        CSVGIntersectionCheck::postIntersectionCheck(&doc, false);
        ASSERT_TRUE(waitForMarks(doc)) << s.what;
        EXPECT_EQ(marks(doc), s.expected) << s.what;
    }

    // A piece taken away clears its partner.
    CSVGElement *inside = doc.getElementById(QStringLiteral("inside"));
    ASSERT_NE(inside, nullptr);
    inside->removeFromParent(true);
    delete inside;
    CSVGIntersectionCheck::postIntersectionCheck(&doc, false);
    ASSERT_TRUE(waitForMarks(doc));
    EXPECT_EQ(marks(doc), (std::set<QString>{"a", "b"}));

    // A smaller page: c now crosses its edge though no outline changed.
    doc.setPageRect(QRectF(0, 0, 110, 500));
    CSVGIntersectionCheck::postIntersectionCheck(&doc, false);
    ASSERT_TRUE(waitForMarks(doc));
    EXPECT_EQ(marks(doc), (std::set<QString>{"a", "b", "c"}));
}

TEST(BackgroundCheck, ManyRandomMovesMatchAFullCheckEachTime)
{
    // The same drawing twice: one checked after each edit in the background, the
    // other checked whole, now, by the check cutting runs.
    CSVGDocument checked, reference;
    newDrawing(checked, 1000, 1000);
    newDrawing(reference, 1000, 1000);
    QRandomGenerator random(59);
    std::vector<CSVGElement *> left, right;
    for (int i = 0; i < 400; ++i) {
        const double x = random.bounded(980.0), y = random.bounded(980.0), size = 4 + random.bounded(20.0);
        const QString id = QStringLiteral("p%1").arg(i);
        left.push_back(addSquare(checked, id, x, y, size));
        right.push_back(addSquare(reference, id, x, y, size));
    }
    CSVGIntersectionCheck::postIntersectionCheck(&checked, false);
    ASSERT_TRUE(waitForMarks(checked));
    std::set<QString> seenMarked;
    for (int round = 0; round < 25; ++round) {
        // A few pieces at a time, as a drag or an undo moves them.
        const int moved = 1 + random.bounded(round % 5 == 4 ? 150 : 12);
        for (int k = 0; k < moved; ++k) {
            const int i = random.bounded(400);
            const double dx = random.bounded(80.0) - 40, dy = random.bounded(80.0) - 40;
            move(checked, left[size_t(i)], dx, dy);
            move(reference, right[size_t(i)], dx, dy);
        }
        CSVGIntersectionCheck::postIntersectionCheck(&checked, false);
        // Sometimes a second post before the first is done: the first is cancelled.
        if (round % 3 == 1)
            CSVGIntersectionCheck::postIntersectionCheck(&checked, false);
        ASSERT_TRUE(waitForMarks(checked)) << round;
        CSVGIntersectionCheck::checkIntersection(&reference, false);
        const std::set<QString> expected = marks(reference);
        EXPECT_EQ(marks(checked), expected) << "round " << round;
        seenMarked.insert(expected.begin(), expected.end());
    }
    // The drawing is crowded enough that the marks mean something.
    EXPECT_GT(seenMarked.size(), 100u);
}

TEST(BackgroundCheck, ACheckRunNowIsNotOverwrittenByOneUnderWay)
{
    CSVGDocument doc;
    newDrawing(doc);
    addSquare(doc, "a", 10, 10);
    addSquare(doc, "b", 20, 20);
    CSVGIntersectionCheck::postIntersectionCheck(&doc, false);
    // Cutting checks at once and keeps its own marks; this drawing has none to cut
    // apart, so they are cleared here by hand after the check.
    CSVGIntersectionCheck::checkIntersectionOptimized(&doc, true);
    EXPECT_FALSE(CSVGIntersectionCheck::isCheckPending(&doc));
    doc.intersectingIds().clear();
    QCoreApplication::processEvents();
    QDeadlineTimer deadline(2000);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(doc.intersectingIds().isEmpty());
}
