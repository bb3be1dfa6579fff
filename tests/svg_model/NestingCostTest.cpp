// Nesting costs: every outline and bounds is built once and kept until something below it
// changes, so asking for bounds or painting is linear in the elements drawn, however deep.
#include "app/ShapePainter.h"
#include "ModelTestSupport.h"
#include "tests/support/NestingDrawings.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace {
// A paint device that only counts the outlines drawn on it.
class CountingEngine : public QPaintEngine
{
public:
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { ++stateChanges; }
    void drawPath(const QPainterPath &path) override
    {
        ++draws;
        if (!path.isEmpty())
            ++paths;
    }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    Type type() const override { return QPaintEngine::User; }
    int draws = 0;
    int paths = 0;
    int stateChanges = 0; // the painter's state given anew: a pen, a clip, a state put back
};

class CountingDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1000;
        }
    }
    mutable CountingEngine engine;
};

struct Work {
    quint64 builds = 0;
    int pathsDrawn = 0; // outlines with something in them
    int draws = 0;      // every path the painter was given
    int stateChanges = 0;
};

// Outline builds while the bounds of every shape are taken, and the paths a paint draws.
Work boundsOfAllShapes(CSVGDocument &doc)
{
    const quint64 before = CSVGElementShape::outlineBuilds();
    doc.contentBounds();
    for (CSVGElement *e : doc.collectElements()) {
        if (CSVGElementShape *shape = e->toShape())
            shape->bounds();
    }
    return {CSVGElementShape::outlineBuilds() - before, 0, 0, 0};
}

Work paintAll(CSVGDocument &doc)
{
    const quint64 before = CSVGElementShape::outlineBuilds();
    CountingDevice device;
    QPainter painter(&device);
    ShapePainter().paint(&painter, doc.rootElement()->toShape(), CSVGMatrix(), false, false, false, false);
    painter.end();
    return {CSVGElementShape::outlineBuilds() - before, device.engine.paths, device.engine.draws,
            device.engine.stateChanges};
}

// Reads the drawing and takes the bounds of all shapes twice: the first time builds each
// outline at most once, the second builds nothing. Returns the element count.
quint64 loadAndTakeBoundsTwice(CSVGDocument &doc, const QString &svg)
{
    doc.loadFromText(svg, false);
    const quint64 elements = static_cast<quint64>(doc.collectElements().size());
    EXPECT_LE(boundsOfAllShapes(doc).builds, elements);
    EXPECT_EQ(boundsOfAllShapes(doc).builds, 0u) << "kept bounds are built again";
    return elements;
}
} // namespace

class NestedGroups : public ::testing::TestWithParam<int>
{
};

TEST_P(NestedGroups, BoundsAndPaintingBuildEachOutlineOnce)
{
    const int depth = GetParam();
    CSVGDocument doc;
    loadAndTakeBoundsTwice(doc, NestingDrawings::nestedGroups(depth));
    const QRectF content = doc.contentBounds();
    EXPECT_DOUBLE_EQ(content.left(), depth);
    EXPECT_DOUBLE_EQ(content.width(), 10.0);
    EXPECT_DOUBLE_EQ(content.height(), 5.0);

    const Work painted = paintAll(doc);
    EXPECT_EQ(painted.builds, 0u);
    EXPECT_EQ(painted.pathsDrawn, 1);

    // A change deep inside reaches every enclosing group, and only those are built again.
    doc.getElementById("p")->setAttribute("d", "M0 0 L20 0 L20 5 Z", true);
    const Work afterEdit = boundsOfAllShapes(doc);
    EXPECT_LE(afterEdit.builds, static_cast<quint64>(depth) + 2);
    EXPECT_DOUBLE_EQ(doc.contentBounds().width(), 20.0);
    if (depth >= 2) {
        CSVGElement *middle = doc.getElementById(QStringLiteral("g%1").arg(depth / 2));
        middle->setAttribute("transform", "translate(3,0)", true);
        middle->updateMatrix(nullptr, true);
        EXPECT_DOUBLE_EQ(doc.contentBounds().left(), depth + 2.0);
        // Moving the top group moves nothing inside it: its own bounds stay as they were.
        CSVGElementShape *top = doc.getElementById("g0")->toShape();
        const CSVGRect inside = top->localBounds();
        const quint64 before = CSVGElementShape::outlineBuilds();
        top->setAttribute("transform", "translate(100,0)", true);
        top->updateMatrix(nullptr, true);
        EXPECT_EQ(top->localBounds().x, inside.x);
        EXPECT_LE(CSVGElementShape::outlineBuilds() - before, 1u);
        EXPECT_DOUBLE_EQ(doc.contentBounds().left(), depth + 101.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, NestedGroups, ::testing::Values(1, 10, 20, 30));

class UsePairs : public ::testing::TestWithParam<int>
{
};

TEST_P(UsePairs, BoundsAreLinearInElementsAndPaintingInElementsDrawn)
{
    const int levels = GetParam();
    CSVGDocument doc;
    const quint64 elements = loadAndTakeBoundsTwice(doc, NestingDrawings::usePairs(levels));
    CSVGElementShape *top = doc.getElementById("top")->toShape();
    const CSVGRect b = top->bounds();
    EXPECT_DOUBLE_EQ(b.width, double(1 << levels));
    EXPECT_DOUBLE_EQ(b.height, 1.0);

    // Every copy is drawn, each with the work of one element.
    const Work painted = paintAll(doc);
    EXPECT_EQ(painted.pathsDrawn, 1 << levels);
    // One draw for each copy of the square: the uses that place them have an empty outline
    // of their own, which is not drawn.
    EXPECT_EQ(painted.draws, 1 << levels);
    // The painter's state changes for each copy drawn (its pen), not for every element
    // passed on the way: saving and restoring it around each use and square tripled that.
    EXPECT_LE(painted.stateChanges, painted.pathsDrawn);
    EXPECT_EQ(painted.builds, 0u);

    // A use follows a change of what it shows, however far away.
    doc.getElementById("p")->setAttribute("d", "M0 0 L1 0 L1 3 Z", true);
    const Work afterEdit = boundsOfAllShapes(doc);
    EXPECT_LE(afterEdit.builds, elements);
    EXPECT_DOUBLE_EQ(top->bounds().height, 3.0);
    // So does a use whose target is taken away.
    doc.getElementById(QStringLiteral("L%1").arg(levels))->setAttribute("id", "gone", true);
    EXPECT_DOUBLE_EQ(top->bounds().width, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Levels, UsePairs, ::testing::Values(1, 4, 8, 12));
