/*
 * Loads small SVG drawings, nests them through PlacementBridge directly or through the buttons of
 * NestKitDialog, and checks the drawing that results. The run's parameters go through the
 * application settings, so each run writes them before it configures a bridge or clicks Start.
 * Outlines are read back from the document in millimetres and compared either with the reported
 * placement matrices or, as plain rings, by the external Shapely checker. The fixture's tests run
 * on the same drawing at two page scales, since a mix-up of drawing units and millimetres shows
 * only where the two differ.
 */
#include "NestingOracle.h"

#include "geometry/CSVGUtils.h"
#include "geometry/WarningPrompter.h"
#include "app/CSVGView.h"
#include "app/CanvasHost.h"
#include "nesting/NestKitDialog.h"
#include "nesting/PlacementBridge.h"
#include "support/TempSettings.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGContext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

using namespace Nubex::Placement;

namespace {

// Takes the place of the message box: the text is kept for the test to read, and no modal window
// holds up the run.
struct Warnings : WarningPrompter
{
    QStringList texts;
    void warning(const QString &, const QString &text) override { texts << text; }
};

// L-, U-, rectangle and circle pieces, a group of two separate members, a
// scaled group, a skewed element and a path under a turned and moved group.
const char *const kDrawing =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"600\">"
    "<path id=\"L\" d=\"M0 0 L80 0 L80 20 L20 20 L20 80 L0 80 Z\"/>"
    "<path id=\"U\" d=\"M100 0 L170 0 L170 50 L150 50 L150 20 L120 20 L120 50 L100 50 Z\"/>"
    "<rect id=\"R\" x=\"200\" y=\"0\" width=\"60\" height=\"30\"/>"
    "<circle id=\"C\" cx=\"300\" cy=\"40\" r=\"25\"/>"
    "<g id=\"G\"><rect x=\"400\" y=\"0\" width=\"20\" height=\"20\"/><rect x=\"440\" y=\"0\" width=\"20\" height=\"30\"/></g>"
    "<g id=\"S\" transform=\"scale(0.5)\"><path d=\"M1000 0 L1100 0 L1100 60 L1000 60 Z\"/></g>"
    "<path id=\"K\" transform=\"skewX(20)\" d=\"M600 0 L650 0 L650 40 L600 40 Z\"/>"
    "<g id=\"P\" transform=\"translate(5,7) rotate(30)\"><path id=\"T\" d=\"M700 0 L740 0 L740 40 L700 30 Z\"/></g>"
    "</svg>";

// The top-level ids of kDrawing, eight in all. T is missing because it lies inside P and is nested
// with it when nothing is selected.
const QStringList kPieces{"L", "U", "R", "C", "G", "S", "K", "P"};

// Writes all four values each time, since the store outlives a test and would pass on what the one
// before left. The QSettings object is destroyed on return, which writes pending changes out
// before a bridge or dialog is started.
void writeSettings(int time, double spacing, int width, int rotation)
{
    const std::unique_ptr<QSettings> s = CSVGContext::openSettings();
    s->beginGroup(QStringLiteral("nestkit"));
    s->setValue(QStringLiteral("nesting_time"), time);
    s->setValue(QStringLiteral("nesting_spacing"), spacing);
    s->setValue(QStringLiteral("nesting_width"), width);
    s->setValue(QStringLiteral("nesting_rotation"), rotation);
    s->endGroup();
}

// Both sides use x' = a*x + c*y + e and y' = b*x + d*y + f, so the six numbers go over in the same
// order.
QTransform toQ(const CSVGMatrix &m)
{
    return QTransform(m.a, m.b, m.c, m.d, m.e, m.f);
}

// An element's outline in the material's millimetres.
QPainterPath outlineMm(CSVGDocument &doc, const QString &id)
{
    // The page matrix takes millimetres to drawing units, so its inverse brings the outline back:
    // at 2 units per millimetre the 80 units of L become 40 mm.
    CSVGMatrix page = doc.pageMatrix();
    page.invert();
    return toQ(page).map(doc.getElementById(id)->toShape()->transformedPath());
}

// One ring for each polygon of the flattened path, so a path with several separate parts gives
// several rings and curves become chords.
std::vector<Ring> ringsOf(const QPainterPath &path)
{
    std::vector<Ring> rings;
    for (const QPolygonF &poly : CSVGUtils::flattenPath(path, QTransform())) {
        Ring r;
        for (const QPointF &p : poly)
            r.emplace_back(p.x(), p.y());
        rings.push_back(r);
    }
    return rings;
}

// Keeps the GUI thread's event loop turning while it waits, so that timers and queued calls of the
// dialog are served. The condition is tested before the clock, so one that already holds succeeds
// without handling an event. A condition that is never true makes this a pause of the given
// length.
template<class Done>
bool pumpUntil(Done done, int seconds = 120)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > seconds * 1000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// The parameter is the number of drawing units per millimetre.
class NestKitTest : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        WarningPrompter::install(&warnings);
        ASSERT_TRUE(doc.loadFromText(QString::fromLatin1(kDrawing), false));
        const double unitsPerMm = GetParam();
        // A plain scale without offset: at 2 units per millimetre the 60 by 30 rectangle R counts
        // as 30 by 15 mm.
        doc.setPageMatrix(CSVGMatrix(unitsPerMm, 0, 0, unitsPerMm, 0, 0));
    }
    // The installed prompter is a member of this fixture, so it is withdrawn before it is
    // destroyed. GoogleTest calls this even when SetUp fails.
    void TearDown() override { WarningPrompter::install(nullptr); }

    CSVGDocument doc;
    Warnings warnings;
};

TEST(NestKitTextTest, RemainingTimeAsTheDialogShowsIt)
{
    // 3725 s is 3600 + 2 * 60 + 5: from an hour on, the 5 seconds are left out. The trailing blank
    // and tabs belong to the text compared.
    EXPECT_EQ(NestKitDialog::timeText(3725), QStringLiteral("Time Remaining: 1 Hr 2 Min "));
    EXPECT_EQ(NestKitDialog::timeText(125), QStringLiteral("Time Remaining: 2 Min 5 Sec\t\t"));
}

// Every element lands on its nested outline whatever transforms it and its
// parents carry, also in a drawing of 2 units per millimetre.
TEST_P(NestKitTest, ElementsLandOnTheirNestedOutlines)
{
    writeSettings(60, 4, 300, 90);
    // Two selected: only those are nested; the path under a transformed group
    // is nested itself.
    doc.selectElement(doc.getElementById("T"), Qt::green);
    doc.selectElement(doc.getElementById("K"), Qt::green);
    PlacementBridge bridge;
    ASSERT_TRUE(bridge.configure(&doc));
    ASSERT_EQ(bridge.pieces().size(), 2u);
    // With the selection cleared, the second bridge has to find all eight top-level elements
    // instead of the two.
    doc.clearSelection();

    PlacementBridge all;
    ASSERT_TRUE(all.configure(&doc));
    ASSERT_EQ(all.pieces().size(), std::size_t(kPieces.size()));
    std::map<int, QPainterPath> before; // piece id to its outline, top-left at 0, 0
    for (const auto &piece : all.pieces()) {
        // The placement matrices apply to a piece whose bounding box starts at 0, 0, so the
        // outline is moved there first. It must be taken before applyPlacement changes the
        // document.
        QPainterPath p = outlineMm(doc, piece.second.first->getId());
        p.translate(-p.boundingRect().topLeft());
        before[piece.first] = p;
    }
    ASSERT_TRUE(all.start());
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // This thread only sleeps, so the search has to advance on its own. Running into the cap is no
    // failure here; the comparison of sizes below catches an empty placement.
    while (all.placementInfo().efficiency() <= 0 && std::chrono::steady_clock::now() < cap)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    all.stop([] {});
    // Fetched once, after the stop, so that the layout applied and the one expected below are the
    // same.
    const std::map<int, Matrix4x4> placements = all.placement();
    ASSERT_EQ(placements.size(), before.size());
    all.applyPlacement(placements);

    for (const auto &piece : all.pieces()) {
        const Matrix4x4 &m = placements.at(piece.first);
        // QTransform multiplies row vectors, while this matrix holds its translation in column 3,
        // so the 2 by 2 part goes in transposed: (1, 0) comes before (0, 1).
        const QTransform placed(m.at(0, 0), m.at(1, 0), m.at(0, 1), m.at(1, 1), m.at(0, 3), m.at(1, 3));
        const QPainterPath expected = placed.map(before[piece.first]);
        const QPainterPath actual = outlineMm(doc, piece.second.first->getId());
        // Points are compared by index, so the counts must agree first. Control points of curves
        // are included, which is enough because an affine map moves a curve along with its control
        // points.
        ASSERT_EQ(actual.elementCount(), expected.elementCount());
        double worst = 0;
        for (int i = 0; i < actual.elementCount(); ++i)
            worst = std::max(worst, QLineF(actual.elementAt(i), expected.elementAt(i)).length());
        EXPECT_LT(worst, 0.01) << piece.second.first->getId().toStdString();
        // The nested outline is the piece grown by half the spacing.
        double l = 0, r = 0, b = 0, t = 0;
        piece.second.second->outline().transform(m).boundingBox(l, r, b, t);
        const QRectF box = actual.boundingRect();
        // Half of the spacing of 4 is 2: a grown outline with its left edge at 10 holds a piece
        // that starts at 12. Pieces of more than one polygon skip this comparison.
        if (piece.second.second->polygons().size() == 1) {
            EXPECT_NEAR(box.left(), l + 2, 0.01);
            EXPECT_NEAR(box.top(), t + 2, 0.01);
        }
    }
}

TEST_P(NestKitTest, DialogWritesBetterLayoutsStopsAndUndoesInOneStep)
{
    // The long time keeps the search from ending by itself before Stop is clicked.
    writeSettings(600, 2, 300, 90);
    const QString original = doc.serialize();
    const std::size_t steps = doc.history().size();
    NestKitDialog dialog(&doc);
    dialog.show();
    int changes = 0;
    QObject::connect(&doc, &CSVGElement::changed, [&changes] { ++changes; });
    dialog.findChild<QPushButton *>("btStart")->click();
    ASSERT_TRUE(warnings.texts.isEmpty()) << warnings.texts.join(' ').toStdString();
    EXPECT_FALSE(dialog.findChild<QPushButton *>("btStart")->isVisible());
    // Written while the search still runs.
    ASSERT_TRUE(pumpUntil([&] { return dialog.bridge() && dialog.bridge()->hasApplied(); }));
    EXPECT_GT(changes, 0);
    EXPECT_NE(doc.serialize(), original);
    EXPECT_TRUE(dialog.isRunning());

    QElapsedTimer stop;
    // click() returns only after the connected slots have run, so the time measured covers the
    // whole shutdown.
    stop.start();
    dialog.findChild<QPushButton *>("btStop")->click();
    EXPECT_LT(stop.elapsed(), 1000);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.bridge(), nullptr);

    // Copied before the undo below, which puts the pieces back where they were.
    std::vector<Ring> placed;
    for (const QString &id : kPieces)
        for (const Ring &r : ringsOf(outlineMm(doc, id)))
            placed.push_back(r);

    // However many better layouts were written during the run, the history may grow by one step
    // only.
    ASSERT_EQ(doc.history().size(), steps + 1) << "one undo step";
    doc.history().undo();
    EXPECT_EQ(doc.serialize(), original);

    // Last, so that a missing checker skips only this part, visibly.
    if (!shapelyAvailable())
        GTEST_SKIP() << "python3-shapely is not installed: the placed pieces were not checked for overlaps";
    const OracleVerdict v = askShapely(300, placed, placed);
    ASSERT_TRUE(v.ran);
    EXPECT_EQ(v.overlaps, 0);
    EXPECT_EQ(v.outside, 0);
    // The spacing set is 2, with 0.05 allowed for error. The two members of G lie 20 units apart,
    // at least 10 mm at either scale, so their own gap cannot be the one that fails this.
    EXPECT_GE(v.leastDistance, 2 - 0.05);
}

TEST_P(NestKitTest, EscapeStopsARunWithinASecond)
{
    writeSettings(600, 0, 300, 0);
    NestKitDialog dialog(&doc);
    dialog.show();
    dialog.findChild<QPushButton *>("btStart")->click();
    ASSERT_TRUE(pumpUntil([&] { return dialog.isRunning(); }));
    QElapsedTimer stop;
    stop.start();
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_LT(stop.elapsed(), 1000);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_P(NestKitTest, StopIsIdempotentWhileTheSearchEnds)
{
    writeSettings(600, 0, 300, 0);
    const QString original = doc.serialize();
    const std::size_t steps = doc.history().size();
    // Within the first second, before any result: a second Stop, or an Escape,
    // waits in the queue while the first Stop ends the search.
    for (const bool escape : {false, true, false, true}) {
        SCOPED_TRACE(escape);
        NestKitDialog dialog(&doc);
        dialog.show();
        dialog.findChild<QPushButton *>("btStart")->click();
        ASSERT_NE(dialog.bridge(), nullptr);
        QPushButton *stop = dialog.findChild<QPushButton *>("btStop");
        int handled = 0;
        // A queued call runs when the event loop next turns: inside the first Stop if that handles
        // events, otherwise in processEvents below. The close() at its end adds one more request
        // to finish.
        QMetaObject::invokeMethod(&dialog, [&] {
            ++handled;
            if (escape) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&dialog, &key);
            } else {
                dialog.on_btStop_clicked();
            }
            dialog.close();
        }, Qt::QueuedConnection);
        stop->click();
        // Delivers the queued call if it is still waiting, while the dialog and the captured
        // locals exist.
        QApplication::processEvents();
        EXPECT_EQ(handled, 1);
        EXPECT_EQ(dialog.bridge(), nullptr);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // Nothing was placed before the first result: the drawing is as it was.
    EXPECT_EQ(doc.serialize(), original);
    // Compared after all four passes, so a step left behind by any of them would show.
    EXPECT_EQ(doc.history().size(), steps);
}

TEST_P(NestKitTest, APieceWiderThanTheMaterialIsRefused)
{
    // At 2 units per millimetre L still measures 40 by 40 mm, so the material of 20 is too narrow
    // at both scales.
    writeSettings(60, 0, 20, 0);
    NestKitDialog dialog(&doc);
    dialog.show();
    dialog.findChild<QPushButton *>("btStart")->click();
    ASSERT_EQ(warnings.texts.size(), 1);
    EXPECT_TRUE(warnings.texts[0].contains("Please check if any piece are too large"));
    EXPECT_FALSE(dialog.findChild<QPushButton *>("btStart")->isVisible()) << "only Stop remains";
    // Taken after the refused start, so this shows that Stop alone changes nothing.
    const QString text = doc.serialize();
    dialog.findChild<QPushButton *>("btStop")->click();
    EXPECT_EQ(doc.serialize(), text);
}

// With DRAVO_NESTKIT_SCREENSHOT set to a file name: the dialog running beside
// a canvas of nested pieces, grabbed from the screen (run under Xvfb).
TEST(NestKitScreenshot, DialogBesideTheCanvas)
{
    const QString path = qEnvironmentVariable("DRAVO_NESTKIT_SCREENSHOT");
    if (path.isEmpty())
        GTEST_SKIP() << "DRAVO_NESTKIT_SCREENSHOT not set";
    // Declared before the view that holds its address, so it is destroyed after it. Only the
    // canvas rectangle matters here; the other callbacks have nothing to update.
    struct Host : CanvasHost
    {
        CSVGRect canvasRect() const override { return CSVGRect(0, 0, 700, 300); }
        void updateSizeFields(double, double) override {}
        void showCoordinates(const QPointF &) override {}
        void updateActions() override {}
    } host;
    writeSettings(120, 2, 300, 90);
    CSVGView view(&host);
    ASSERT_TRUE(view.document().loadFromText(QString::fromLatin1(kDrawing), false));
    view.setGeometry(0, 0, 820, 700);
    view.show();
    view.repaint();
    NestKitDialog dialog(&view.document(), nullptr);
    dialog.move(830, 100);
    dialog.show();
    dialog.findChild<QPushButton *>("btStart")->click();
    ASSERT_TRUE(pumpUntil([&] { return dialog.bridge() && dialog.bridge()->hasApplied(); }));
    // A pause of 3 seconds in which further layouts can be written and drawn; the false it returns
    // is expected.
    pumpUntil([] { return false; }, 3);
    view.fitToContents();
    view.repaint();
    pumpUntil([] { return false; }, 1);
    // Window 0 stands for the whole screen, so the canvas and the dialog beside it are both in the
    // picture.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(path));
    dialog.findChild<QPushButton *>("btStop")->click();
}

// Each TEST_P above runs twice, at 1 and at 2 units per millimetre; the plain TESTs are not
// affected.
INSTANTIATE_TEST_SUITE_P(UnitsPerMillimetre, NestKitTest, ::testing::Values(1.0, 2.0));

// Open curves among closed pieces: each is nested by the outline its points
// make, so it lands neither on another piece nor off the material.
TEST(NestKitOpenCurves, OpenCurvesLandBesideThePiecesOnTheMaterial)
{
    // Skips before the prompter is installed, so there is nothing to withdraw on this way out.
    if (!shapelyAvailable())
        GTEST_SKIP() << "needs python3-shapely";
    Warnings warnings;
    WarningPrompter::install(&warnings);
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"600\">"
        "<rect id=\"A\" x=\"0\" y=\"0\" width=\"120\" height=\"80\"/>"
        "<rect id=\"B\" x=\"200\" y=\"0\" width=\"100\" height=\"100\"/>"
        "<path id=\"O\" fill=\"none\" d=\"M400 100 C 430 20 500 20 530 100\"/>"
        "<polyline id=\"V\" fill=\"none\" points=\"800,0 840,60 880,0\"/>"
        "<path id=\"S\" fill=\"none\" d=\"M600 0 C 700 0 700 40 650 40 C 600 40 600 80 700 80\"/>"
        "</svg>"), false));
    doc.setPageMatrix(CSVGMatrix(1, 0, 0, 1, 0, 0));
    writeSettings(20, 2, 300, 90);
    const QStringList ids{"A", "B", "O", "V", "S"};
    for (const QString &id : ids)
        doc.selectElement(doc.getElementById(id), Qt::green);

    PlacementBridge bridge;
    ASSERT_TRUE(bridge.configure(&doc));
    ASSERT_EQ(bridge.pieces().size(), std::size_t(ids.size()));
    ASSERT_TRUE(bridge.start());
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (bridge.placementInfo().efficiency() <= 0 && std::chrono::steady_clock::now() < cap)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bridge.stop([] {});
    bridge.applyPlacement(bridge.placement());

    std::vector<Ring> placed;
    for (const QString &id : ids) {
        const std::vector<Ring> rings = ringsOf(outlineMm(doc, id));
        // Each id must give exactly one ring, so that every overlap counted below is one between
        // two different pieces.
        ASSERT_EQ(rings.size(), 1u) << id.toStdString();
        placed.push_back(rings.front());
    }
    const OracleVerdict v = askShapely(300, placed);
    ASSERT_TRUE(v.ran);
    EXPECT_EQ(v.overlaps, 0);
    EXPECT_EQ(v.outside, 0);
    WarningPrompter::install(nullptr);
}

} // namespace
