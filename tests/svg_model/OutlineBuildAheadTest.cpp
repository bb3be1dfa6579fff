#include "svg/CSVGDocument.h"
#include "svg/CSVGElementPath.h"
#include "svg/OutlineBuildAhead.h"
#include "svg/OutlineBuildWhileReading.h"
#include "svg/context/SliceWorkers.h"
#include "ModelTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {

// Path data of every command, relative and absolute, with numbers written every way
// the reader takes them, and data cut short or broken.
QString mixedDrawing(int count)
{
    static const char *const kData[] = {
        "M10 10L20 10L20 20Z",
        "m5,5 l10,0 h5 v5 H2 V1 z",
        "M0 0C10 0 10 10 20 10S30 20 40 20s10 5 15 0",
        "M1 1Q5 9 9 1T17 1t8 0q4 -8 8 0",
        "M10 30A20 10 30 0 1 50 30a5 5 0 1 0 10 0",
        "M1e1 2E1L-3.5e-1 +4.25 .5.5 1e+2-1e-2z",
        "M0 0L10",
        "M 3 3 C 4 4 5",
        "M10 10 20 20 30 10 Z M 40 40 h 10 v 10 h -10 z",
        "M0 0A0 0 0 0 0 10 10",
        "M0 0A5 5 0 0110 0",
        "L5 5",
        "",
        "M123456789012345.5 1L1 1",
        "M0 0L&#xA;10 10",
        // Curves wholly inside the outline so far, touching its edge, and far out.
        "M0 0L100 0L100 100L0 100ZM10 10C20 20 30 20 40 10S60 0 90 10",
        "M0 0L10 0L10 10L0 10ZM0 5C0 5 0 5 0 5C10 0 10 10 10 10",
        "M0 0L1e308 1e308C1e308 1e308 1e308 1e308 -1e308 -1e308Q1e308 0 0 0",
        "M5 5C5 5 5 5 5 5",
    };
    constexpr int kinds = sizeof kData / sizeof kData[0];
    QString body;
    for (int i = 0; i < count; ++i) {
        const QString d = QString::fromLatin1(kData[i % kinds]);
        const QString move = QStringLiteral(" transform=\"translate(%1 %2)\"").arg(i % 40 * 60).arg(i / 40 * 60);
        switch (i % 7) {
        case 0:
            // Inside a group, several levels down.
            body += QStringLiteral("<g%1><g><path id=\"p%2\" d=\"%3\"/></g></g>").arg(move).arg(i).arg(d);
            break;
        case 1:
            // A path with an element below it that is no shape.
            body += QStringLiteral("<path id=\"p%1\"%2 d=\"%3\"><title>t</title></path>").arg(i).arg(move, d);
            break;
        case 2:
            // Shown again elsewhere.
            body += QStringLiteral("<path id=\"p%1\"%2 d=\"%3\"/><use id=\"u%1\" href=\"#p%1\" x=\"7\"/>").arg(i).arg(move, d);
            break;
        default:
            body += QStringLiteral("<path id=\"p%1\"%2 d=\"%3\"/>").arg(i).arg(move, d);
            break;
        }
    }
    return svgText(body);
}

// What a build leaves on a path, exactly.
struct BuiltPath
{
    std::vector<QPainterPath::Element> elements;
    Qt::FillRule fill = Qt::OddEvenFill;
    bool hasBounds = false;
    CSVGRect local;
    CSVGRect bounds;
    QVector<CSVGPoint> points;
};

BuiltPath builtOf(CSVGElementPath *path)
{
    EXPECT_FALSE(path->isGeometryDirty());
    BuiltPath b;
    const QPainterPath &outline = path->path();
    for (int i = 0; i < outline.elementCount(); ++i)
        b.elements.push_back(outline.elementAt(i));
    b.fill = outline.fillRule();
    b.hasBounds = path->hasBounds();
    b.local = path->localBounds();
    b.bounds = path->bounds();
    b.points = path->flattenedPoints();
    return b;
}

// Equal, or both not a number (outlines out at the doubles' end make some).
bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool same(const CSVGRect &a, const CSVGRect &b)
{
    return same(a.x, b.x) && same(a.y, b.y) && same(a.width, b.width) && same(a.height, b.height);
}

void expectSame(const BuiltPath &inOrder, const BuiltPath &ahead, const QString &where)
{
    SCOPED_TRACE(where.toStdString());
    ASSERT_EQ(inOrder.elements.size(), ahead.elements.size());
    for (std::size_t i = 0; i < inOrder.elements.size(); ++i) {
        EXPECT_EQ(inOrder.elements[i].type, ahead.elements[i].type) << i;
        EXPECT_TRUE(same(inOrder.elements[i].x, ahead.elements[i].x)) << i;
        EXPECT_TRUE(same(inOrder.elements[i].y, ahead.elements[i].y)) << i;
    }
    EXPECT_EQ(inOrder.fill, ahead.fill);
    EXPECT_EQ(inOrder.hasBounds, ahead.hasBounds);
    EXPECT_TRUE(same(inOrder.local, ahead.local));
    EXPECT_TRUE(same(inOrder.bounds, ahead.bounds));
    ASSERT_EQ(inOrder.points.size(), ahead.points.size());
    for (int i = 0; i < inOrder.points.size(); ++i)
        EXPECT_TRUE(same(inOrder.points[i].x, ahead.points[i].x) && same(inOrder.points[i].y, ahead.points[i].y)) << i;
}

std::vector<CSVGElementPath *> pathsOf(CSVGDocument &doc)
{
    std::vector<CSVGElementPath *> paths;
    for (CSVGElement *child : doc.rootElement()->children())
        OutlineBuildAhead::collect(child, paths);
    return paths;
}

// Every drawing the reader's tests and fuzzing start from, and one of every command.
std::vector<std::pair<QString, QString>> drawings()
{
    std::vector<std::pair<QString, QString>> out;
    for (const char *folder : {"/tests/fuzz/corpus/svg", "/tests/svg/fixtures"}) {
        const QDir dir(QStringLiteral(DRAVO_SOURCE_DIR) + QLatin1String(folder));
        for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name)) {
            QFile f(file.filePath());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.filePath().toStdString();
            out.emplace_back(file.fileName(), QString::fromUtf8(f.readAll()));
        }
    }
    EXPECT_GE(out.size(), 17u);
    out.emplace_back(QStringLiteral("every command"), mixedDrawing(700));
    return out;
}

} // namespace

// The paths of each drawing built by four threads at once come out exactly as built
// one by one in the drawing's order: outline, bounds and sampled points.
TEST(OutlineBuildAhead, PathsBuiltOnWorkersEqualThoseBuiltInOrder)
{
    SliceWorkers workers(4);
    int compared = 0;
    for (const auto &drawing : drawings()) {
        CSVGDocument inOrder, ahead;
        inOrder.loadFromText(drawing.second, false);
        ahead.loadFromText(drawing.second, false);
        if (!inOrder.rootElement())
            continue;
        std::vector<CSVGElementPath *> first = pathsOf(inOrder), second = pathsOf(ahead);
        ASSERT_EQ(first.size(), second.size()) << drawing.first.toStdString();
        for (CSVGElementPath *path : first)
            path->buildPath();
        OutlineBuildAhead::build(second, workers);
        for (std::size_t i = 0; i < first.size(); ++i)
            expectSame(builtOf(first[i]), builtOf(second[i]), drawing.first + QStringLiteral(" path %1").arg(i));
        compared += int(first.size());
    }
    // The corpus holds few paths; the drawing of every command most of them.
    EXPECT_GT(compared, 650);
}

// Every shape's bounds, kept from its outline as built (on the workers or in order), are
// those of the outline it hands out: its box in place, or its bounds alone when it has none.
TEST(OutlineBuildAhead, BoundsKeptAtTheBuildAreThoseOfTheOutlineHandedOut)
{
    SliceWorkers workers(4);
    int compared = 0;
    std::function<void(CSVGElement *)> check = [&](CSVGElement *element) {
        for (CSVGElement *child : element->children())
            check(child);
        CSVGElementShape *shape = element->isShape() ? element->toShape() : nullptr;
        if (!shape)
            return;
        const CSVGRect kept = shape->bounds();
        const QPainterPath outline = shape->transformedPath();
        CSVGRect expected = shape->boundsRect().transformed(shape->matrix());
        if (!outline.isEmpty())
            expected.fromQRectF(outline.boundingRect());
        EXPECT_TRUE(same(kept, expected)) << shape->getId().toStdString();
        ++compared;
    };
    // Curves whose handles stand out of their box, some moved or in a group.
    QString curves = QStringLiteral("<svg width=\"300\" height=\"300\">");
    for (int i = 0; i < int(OutlineBuildAhead::kLeastPaths); ++i) {
        const QString d = QStringLiteral("M%1 %2C%1 %3 %4 %3 %4 %2Q%5 %6 %1 %2Z")
                              .arg(i % 20 * 10)
                              .arg(i / 20 * 10)
                              .arg(i / 20 * 10 + 9 + i % 7)
                              .arg(i % 20 * 10 + 8)
                              .arg(i % 20 * 10 + 4)
                              .arg(i / 20 * 10 - 6);
        if (i % 5 == 1)
            curves += QStringLiteral("<path id=\"c%1\" transform=\"translate(3 1)\" d=\"%2\"/>").arg(i).arg(d);
        else if (i % 5 == 2)
            curves += QStringLiteral("<g id=\"g%1\"><path id=\"c%1\" d=\"%2\"/></g>").arg(i).arg(d);
        else
            curves += QStringLiteral("<path id=\"c%1\" d=\"%2\"/>").arg(i).arg(d);
    }
    std::vector<std::pair<QString, QString>> all = drawings();
    all.emplace_back(QStringLiteral("curves"), curves + QStringLiteral("</svg>"));
    for (const auto &drawing : all) {
        for (const bool ahead : {false, true}) {
            CSVGDocument doc;
            doc.loadFromText(drawing.second, false);
            if (!doc.rootElement())
                continue;
            SCOPED_TRACE(drawing.first.toStdString() + (ahead ? " built ahead" : " built in order"));
            std::vector<CSVGElementPath *> paths = pathsOf(doc);
            if (ahead)
                OutlineBuildAhead::build(paths, workers);
            else
                doc.prepareForPainting();
            check(doc.rootElement());
        }
    }
    EXPECT_GT(compared, 2300);
}

// A whole drawing readied for painting with its outlines built ahead on the workers
// holds the same shapes in the same squares of the shape index as one whose paths
// were built in order first.
TEST(OutlineBuildAhead, ReadiedDrawingEqualsOneBuiltInOrder)
{
    const QString text = mixedDrawing(int(OutlineBuildAhead::kLeastPaths) * 2);
    SliceWorkers workers(4);
    CSVGDocument inOrder, ahead;
    ASSERT_TRUE(inOrder.loadFromText(text, false));
    ASSERT_TRUE(ahead.loadFromText(text, false));
    ahead.shapeIndex().setWorkers(&workers);
    std::vector<CSVGElementPath *> first = pathsOf(inOrder);
    ASSERT_GE(first.size(), OutlineBuildAhead::kLeastPaths);
    for (CSVGElementPath *path : first)
        path->buildPath();
    inOrder.prepareForPainting();
    // Nothing left for the pass but what the workers built.
    const std::vector<CSVGElementPath *> second = pathsOf(ahead);
    ASSERT_EQ(second.size(), first.size());
    ahead.prepareForPainting();
    EXPECT_TRUE(pathsOf(ahead).empty());
    for (std::size_t i = 0; i < first.size(); ++i)
        expectSame(builtOf(first[i]), builtOf(second[i]), QStringLiteral("path %1").arg(i));

    auto squares = [](CSVGDocument &doc) {
        std::map<qint64, QStringList> ids;
        for (const DocumentShapeIndex::Cell *cell : doc.shapeIndex().cells()) {
            for (const CSVGElement *e : cell->entries)
                ids[cell->key].append(e->getId());
        }
        return ids;
    };
    const auto expected = squares(inOrder);
    EXPECT_GT(expected.size(), 10u);
    EXPECT_EQ(squares(ahead), expected);
}

// A path's sampled bounds, kept at its build without the points, are exactly the box
// of the points it is sampled at for hit tests.
TEST(OutlineBuildAhead, SampledBoundsAreTheBoxOfTheSampledPoints)
{
    int curved = 0;
    for (const auto &drawing : drawings()) {
        CSVGDocument doc;
        doc.loadFromText(drawing.second, false);
        if (!doc.rootElement())
            continue;
        const std::vector<CSVGElementPath *> paths = pathsOf(doc);
        for (CSVGElementPath *path : paths) {
            // Built first: a build lets go of the points sampled before it.
            const bool hasBounds = path->hasBounds();
            const CSVGRect box = path->localBounds();
            const QVector<CSVGPoint> points = path->flattenedPoints();
            SCOPED_TRACE(drawing.first.toStdString() + " " + path->getAttribute(QStringLiteral("d")).toStdString());
            ASSERT_EQ(hasBounds, !points.isEmpty());
            if (points.isEmpty())
                continue;
            double x0 = points.first().x, x1 = x0, y0 = points.first().y, y1 = y0;
            for (const CSVGPoint &p : points) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            EXPECT_TRUE(same(box, CSVGRect(x0, y0, x1 - x0, y1 - y0)))
                << box.x << " " << box.y << " " << box.width << " " << box.height << " against " << x0 << " " << y0
                << " " << x1 - x0 << " " << y1 - y0;
            curved += path->path().elementCount() > 8;
        }
    }
    EXPECT_GT(curved, 100);
}

// Long path data of 7-bit text, which the model keeps as bytes and reads as they are,
// builds exactly the outline its text read as wide text builds: numbers with signs,
// exponents and many digits, commands cut short, on every drawing.
TEST(OutlineBuildAhead, PathDataKeptAsBytesReadsAsItsText)
{
    int compared = 0, long7Bit = 0;
    for (const auto &drawing : drawings()) {
        CSVGDocument asKept, asText;
        asKept.loadFromText(drawing.second, false);
        asText.loadFromText(drawing.second, false);
        if (!asKept.rootElement())
            continue;
        std::vector<CSVGElementPath *> kept = pathsOf(asKept), text = pathsOf(asText);
        ASSERT_EQ(kept.size(), text.size()) << drawing.first.toStdString();
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const QString d = text[i]->getAttribute(QStringLiteral("d"));
            // References in the text are taken out first, on the wide text alone.
            if (d.contains(QLatin1Char('&')))
                continue;
            kept[i]->buildPath();
            text[i]->parsePathData(d);
            text[i]->buildPath();
            expectSame(builtOf(text[i]), builtOf(kept[i]), drawing.first + QStringLiteral(" path %1").arg(i));
            EXPECT_EQ(kept[i]->pathDataText(), text[i]->pathDataText());
            ++compared;
            long7Bit += d.size() >= 24 && std::all_of(d.cbegin(), d.cend(), [](QChar c) { return c.unicode() < 128; });
        }
    }
    EXPECT_GT(compared, 650);
    EXPECT_GT(long7Bit, 300);
}

namespace {

// The drawing written to a file of the folder, as UTF-8.
QString fileOf(const QTemporaryDir &folder, const QString &name, const QString &text)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    return path;
}

// Every path of the drawing down through its shapes, built or not.
std::vector<CSVGElementPath *> everyPathOf(CSVGDocument &doc)
{
    std::vector<CSVGElementPath *> paths;
    std::function<void(CSVGElement *)> walk = [&](CSVGElement *e) {
        if (e->typeId() == CSVGElementType::Path)
            paths.push_back(static_cast<CSVGElementPath *>(e));
        for (CSVGElement *child : e->children()) {
            if (child->isShape())
                walk(child);
        }
    };
    for (CSVGElement *child : doc.rootElement()->children()) {
        if (child->isShape())
            walk(child);
    }
    return paths;
}

} // namespace

// Stands for the canvas that follows a drawing: only then are outlines built behind
// the reading.
struct FollowingCanvas : PaintChangeListener {
    void notePaintedShape(const CSVGElement *) override {}
    void notePaintEverything() override {}
    void forgetPaintedShape(const CSVGElement *) override {}
};

// A drawing opened from its file, its paths built on the workers while the reading goes
// on, holds exactly the outlines, bounds and sampled points of the same text read and
// built one by one in order afterwards; with no worker the paths are left to be built
// as before. The file of 7-bit text is read in place; the other one is widened first.
TEST(OutlineBuildWhileReading, OutlinesBuiltBehindTheReadingEqualThoseBuiltAfter)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::vector<std::pair<QString, QString>> all = drawings();
    const QString mixed = mixedDrawing(1500);
    all.emplace_back(QStringLiteral("7-bit, many batches"), mixed);
    QString wide = mixed;
    wide.replace(QLatin1String("<title>t</title>"), QStringLiteral("<title>\u4e2d\u6587 \u00e9</title>"));
    all.emplace_back(QStringLiteral("wide, many batches"), wide);
    for (const int slices : {1, 2, 4}) {
        SliceWorkers workers(slices);
        int compared = 0;
        for (const auto &drawing : all) {
            SCOPED_TRACE(drawing.first.toStdString() + " on " + std::to_string(slices) + " threads");
            const QString path = fileOf(folder, QStringLiteral("drawing.svg"), drawing.second);
            CSVGDocument opened, inOrder;
            FollowingCanvas canvas;
            opened.setPaintChangeListener(&canvas);
            opened.shapeIndex().setWorkers(&workers);
            const bool read = opened.openFile(path);
            inOrder.loadFromText(drawing.second, false);
            if (!read || !inOrder.rootElement())
                continue;
            std::vector<CSVGElementPath *> expected = pathsOf(inOrder);
            for (CSVGElementPath *p : expected)
                p->buildPath();
            // The paths still to be built after the reading: none when workers helped.
            const std::size_t left = pathsOf(opened).size();
            if (drawing.first.contains(QLatin1String("batches")))
                EXPECT_EQ(left, slices > 1 ? 0u : expected.size());
            // Whatever neither built (paths with shapes below them) is built the same way on both.
            opened.prepareForPainting();
            inOrder.prepareForPainting();
            const std::vector<CSVGElementPath *> built = everyPathOf(opened), inOrderAll = everyPathOf(inOrder);
            ASSERT_EQ(built.size(), inOrderAll.size());
            for (std::size_t i = 0; i < built.size(); ++i)
                expectSame(builtOf(inOrderAll[i]), builtOf(built[i]), QStringLiteral("path %1").arg(i));
            compared += int(built.size());
        }
        EXPECT_GT(compared, 2900);
    }
}

// The drawing's origin moves every top-level shape once the reading is done, after the
// workers built their outlines: the bounds they kept for the place they were built at
// are not taken for the new one. Each shape's bounds and outline in place are those of
// the same drawing built in order after the move.
TEST(OutlineBuildWhileReading, ShapesMovedAfterTheReadingKeepNoBoundsOfTheirOldPlace)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SliceWorkers workers(3);
    QString text = mixedDrawing(1200);
    text.replace(QLatin1String("viewBox=\"0 0 200 200\""),
                 QLatin1String("viewBox=\"0 0 200 200\" originx=\"13.5\" originy=\"-7\""));
    CSVGDocument opened, inOrder;
    FollowingCanvas canvas;
    opened.setPaintChangeListener(&canvas);
    opened.shapeIndex().setWorkers(&workers);
    ASSERT_TRUE(opened.openFile(fileOf(folder, QStringLiteral("moved.svg"), text)));
    ASSERT_TRUE(inOrder.loadFromText(text, false));
    for (CSVGElementPath *p : pathsOf(inOrder))
        p->buildPath();
    // The same shapes where they stand without the origin.
    CSVGDocument unmoved;
    ASSERT_TRUE(unmoved.loadFromText(mixedDrawing(1200), false));
    const std::vector<CSVGElementPath *> built = everyPathOf(opened), expected = everyPathOf(inOrder),
                                         before = everyPathOf(unmoved);
    ASSERT_EQ(built.size(), expected.size());
    ASSERT_EQ(built.size(), before.size());
    int moved = 0;
    for (std::size_t i = 0; i < built.size(); ++i) {
        SCOPED_TRACE(i);
        const CSVGRect box = built[i]->bounds();
        EXPECT_TRUE(same(box, expected[i]->bounds()));
        EXPECT_EQ(built[i]->transformedPath(), expected[i]->transformedPath());
        moved += std::fabs(box.x - before[i]->bounds().x - (0.1 - 13.5)) < 1e-6;
    }
    EXPECT_GT(moved, 900);
}

// A drawing no canvas follows (opened to be saved, cut or sent) builds no outline while
// it is read, on workers or not: every path is left to be built when asked for.
TEST(OutlineBuildWhileReading, ADrawingNoCanvasFollowsBuildsNothingWhileRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SliceWorkers workers(4);
    const QString text = mixedDrawing(600);
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "7-bit");
        QString drawing = text;
        if (wide)
            drawing.replace(QLatin1String("<title>t</title>"), QStringLiteral("<title>\u00e9</title>"));
        CSVGDocument opened, inOrder;
        opened.shapeIndex().setWorkers(&workers);
        ASSERT_TRUE(opened.openFile(fileOf(folder, QStringLiteral("unseen.svg"), drawing)));
        ASSERT_TRUE(inOrder.loadFromText(drawing, false));
        EXPECT_EQ(pathsOf(opened).size(), pathsOf(inOrder).size());
        EXPECT_GT(pathsOf(opened).size(), 500u);
    }
}
