// The overlap check posted after an edit: it runs off the window's thread, and
// its marks after each edit match a full check of the same drawing made now.
#include "EditTestSupport.h"

#include "edit/CSVGIntersectionCheck.h"
#include "svg/EditSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>

#include <malloc.h>

#include <algorithm>
#include <functional>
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

TEST(BackgroundCheck, MarksArePublishedAFewAtATimeAndEachOnce)
{
    // Enough marks for many turns: 900 overlapping pairs and 200 pieces alone.
    CSVGDocument checked, reference;
    newDrawing(checked, 2000, 2000);
    newDrawing(reference, 2000, 2000);
    std::vector<CSVGElement *> partners;
    for (int i = 0; i < 1100; ++i) {
        const double x = 10 + (i % 38) * 50, y = 10 + (i / 38) * 50;
        const QString id = QStringLiteral("p%1").arg(i);
        addSquare(checked, id, x, y);
        addSquare(reference, id, x, y);
        if (i < 900) {
            partners.push_back(addSquare(checked, id + "b", x + 10, y + 10));
            addSquare(reference, id + "b", x + 10, y + 10);
        }
    }
    std::vector<int> flipSizes;
    std::set<QString> flippedOn, flippedOff;
    int flippedTwice = 0;
    QObject::connect(&checked, &CSVGDocument::intersectionMarksFlipped, [&](const QVector<QString> &ids) {
        flipSizes.push_back(ids.size());
        for (const QString &id : ids) {
            const bool on = qAsConst(checked).intersectingIds().contains(id);
            if (!(on ? flippedOn : flippedOff).insert(id).second)
                ++flippedTwice;
        }
    });
    struct Step
    {
        const char *what;
        std::function<void()> edit;
        size_t on, off;
    };
    const Step steps[] = {
        {"all marked anew", [] {}, 1800, 0},
        // Every partner moved off its piece, into the gap of the grid: both lose
        // their marks.
        {"partners moved off",
         [&] {
             for (CSVGElement *e : partners) {
                 move(checked, e, 15, 15);
                 move(reference, reference.getElementById(e->getId()), 15, 15);
             }
         },
         0, 1800},
    };
    for (const Step &s : steps) {
        s.edit();
        flipSizes.clear();
        flippedOn.clear();
        flippedOff.clear();
        CSVGIntersectionCheck::postIntersectionCheck(&checked, false);
        ASSERT_TRUE(waitForMarks(checked)) << s.what;
        CSVGIntersectionCheck::checkIntersection(&reference, false);
        EXPECT_EQ(marks(checked), marks(reference)) << s.what;
        // Each flip the followers hear of is a few marks, read between two looks at
        // the clock; together they are every changed mark, once.
        ASSERT_FALSE(flipSizes.empty()) << s.what;
        EXPECT_LE(*std::max_element(flipSizes.begin(), flipSizes.end()), 16) << s.what;
        EXPECT_GE(flipSizes.size(), (s.on + s.off) / 16) << s.what;
        EXPECT_EQ(flippedOn.size(), s.on) << s.what;
        EXPECT_EQ(flippedOff.size(), s.off) << s.what;
        EXPECT_EQ(flippedTwice, 0) << s.what;
    }
}

// An edit that leaves the scene to follow and posts the check: its shapes reach the
// scene on the next turn of the loop, not once the worker (perhaps still ending a
// cancelled check of a large drawing) has made the check's room.
TEST(BackgroundCheck, AnEditLeftForTheSceneFollowsOnTheNextTurn)
{
    CSVGDocument doc;
    newDrawing(doc, 2000, 2000);
    EditSession session;
    session.follow(&doc);
    for (int i = 0; i < 3000; ++i)
        addSquare(doc, QStringLiteral("s%1").arg(i), 10 + (i % 60) * 30, 10 + (i / 60) * 30, 40);
    CSVGIntersectionCheck::postIntersectionCheck(&doc, false);
    ASSERT_TRUE(waitForMarks(doc));
    int changes = 0;
    QObject::connect(&doc, &CSVGElement::changed, [&] { ++changes; });
    for (int round = 0; round < 20; ++round) {
        doc.setSceneDirty(true, false);
        ASSERT_TRUE(doc.isSceneDirty());
        // A check running on the worker when the next edit comes.
        CSVGIntersectionCheck::postIntersectionCheck(&doc, false);
        changes = 0;
        QCoreApplication::sendPostedEvents();
        EXPECT_GE(changes, 1) << "round " << round;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_TRUE(waitForMarks(doc));
}

// The check keeps what it saw of every piece until the next edit: the outlines the
// drawing holds, shared, not copies of them (a million stars would hold 1.3 GB more).
TEST(BackgroundCheck, HoldsThePiecesOutlinesAsTheDrawingHoldsThem)
{
    constexpr int kPieces = 1000;
    CSVGDocument doc;
    newDrawing(doc, 2000, 2000);
    for (int i = 0; i < kPieces; ++i) {
        // A zigzag of 40 lines, 10 units wide, overlapping its neighbour to the right.
        const double x = (i % 50) * 8.0 + 5, y = (i / 50) * 15.0 + 5;
        QString d = QStringLiteral("M%1 %2").arg(x).arg(y);
        for (int k = 1; k <= 40; ++k)
            d += QStringLiteral("L%1 %2").arg(x + k * 0.25).arg(y + (k % 2) * 10);
        addPath(doc, d + QLatin1Char('Z'))->setAttribute(QStringLiteral("id"), QStringLiteral("z%1").arg(i), true);
    }
    for (CSVGElement *e : doc.rootElement()->children())
        ASSERT_EQ(e->toShape()->path().elementCount(), 42);
    const std::size_t before = mallinfo2().uordblks;
    CSVGIntersectionCheck::postIntersectionCheck(&doc, false);
    ASSERT_TRUE(waitForMarks(doc));
    const std::size_t after = mallinfo2().uordblks;
    EXPECT_EQ(marks(doc).size(), std::size_t(kPieces));
    // The marks and, per piece, its id, rectangle and outline as seen: a copy of the
    // outline alone would take 1.1 kB.
    const double held = (double(after) - double(before)) / kPieces;
    RecordProperty("heap_bytes_held_per_piece", int(held));
    EXPECT_LT(held, 400.0);
}
