// What the canvas scene holds per shape, and the table that finds a shape's item.
#include "CanvasTestSupport.h"

#include "app/CanvasShapeRecord.h"
#include "app/ShapeRecordTable.h"
#include "svg/context/SmallBlockPool.h"
#include "tests/support/SmallPathRows.h"

#include <malloc.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

QString gridOfPaths(int count)
{
    return QStringLiteral("<svg width=\"400mm\" height=\"400mm\" viewBox=\"0 0 4000 4000\">") +
        smallPathRows(count, 200, QStringLiteral(" fill=\"#FFFFFF\"")) + QStringLiteral("</svg>");
}

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

// The scene's share of a drawing read and readied for painting, per shape: a record in
// the model's pool, the entries of the scene's index of records and the entry of the
// table from shape to record. An item of Qt's per shape took a block of 352 bytes of
// the C heap besides (427 bytes a shape here, and our item's 144 in the pool); the
// records take 49 bytes of the heap and 128 in the pool.
TEST(CanvasItemMemory, SceneHoldsARecordAndLittleElsePerShape)
{
    constexpr int kPaths = 4000;
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(gridOfPaths(kPaths), false));
    doc.ensureIds();
    doc.prepareForPainting();
    std::size_t before = 0, after = 0;
    {
        CSVGScene scene(nullptr, nullptr);
        before = heapInUse();
        scene.setDocument(&doc);
        ASSERT_EQ(scene.itemMap().size(), kPaths);
        EXPECT_EQ(scene.detachedItems(), 0);
        // Qt's list of items still to polish goes with the first turn of the event loop.
        QApplication::processEvents();
        after = heapInUse();
        scene.setDocument(nullptr);
    }
    const double heapPerShape = double(after - before) / kPaths;
    const std::size_t record = SmallBlockPool::blockSize(sizeof(CanvasShapeRecord));
    RecordProperty("scene_heap_bytes_per_shape", int(heapPerShape));
    RecordProperty("record_pool_bytes", int(record));
    EXPECT_LT(heapPerShape, 80.0);
    EXPECT_LE(record, std::size_t(128));
    EXPECT_LT(heapPerShape + double(record), 200.0);
}

// Items entered (one by one, replacing, or a pass's new ones at once), replaced and
// taken out in several orders: every shape finds its item or none, the count and a
// walk over the table agree, across growth and removals that close gaps over the
// table's end.
TEST(ShapeRecordTable, FindsEveryItemAcrossInsertsAndRemovals)
{
    constexpr int kShapes = 3000;
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(gridOfPaths(kShapes), false));
    doc.ensureIds();
    std::vector<CSVGElementShape *> shapes;
    for (CSVGElement *e : doc.rootElement()->children())
        shapes.push_back(e->toShape());
    ASSERT_EQ(int(shapes.size()), kShapes);
    std::vector<std::unique_ptr<CanvasShapeRecord>> items;
    for (CSVGElementShape *shape : shapes)
        items.emplace_back(new CanvasShapeRecord(shape, nullptr, true));

    // Enter: one by one, replacing; EnterNew: at once, the ones the table lacks.
    enum Kind { Enter, EnterNew, Take };
    struct Step
    {
        const char *what;
        bool (*touches)(int);
        Kind kind;
    };
    const Step steps[] = {
        {"enter all at once", [](int) { return true; }, EnterNew},
        {"take every third", [](int i) { return i % 3 == 0; }, Take},
        {"take every seventh", [](int i) { return i % 7 == 2; }, Take},
        {"enter every third again at once", [](int i) { return i % 3 == 0; }, EnterNew},
        {"take all but every fifth", [](int i) { return i % 5 != 4; }, Take},
        {"enter every fifth", [](int i) { return i % 5 == 4; }, Enter},
        {"take every fifth", [](int i) { return i % 5 == 4; }, Take},
        {"enter all", [](int) { return true; }, Enter},
        {"enter all again", [](int) { return true; }, Enter},
    };
    ShapeRecordTable table;
    std::set<int> held;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.kind == EnterNew) {
            QVector<CanvasShapeRecord *> fresh;
            for (int i = 0; i < kShapes; ++i) {
                if (step.touches(i) && !held.count(i)) {
                    fresh.append(items[size_t(i)].get());
                    held.insert(i);
                }
            }
            table.insertNew(fresh);
        }
        for (int i = 0; i < kShapes && step.kind != EnterNew; ++i) {
            if (!step.touches(i))
                continue;
            if (step.kind == Enter) {
                CanvasShapeRecord *replaced = table.insert(items[size_t(i)].get());
                EXPECT_EQ(replaced != nullptr, held.count(i) == 1);
                held.insert(i);
            } else {
                CanvasShapeRecord *taken = table.take(shapes[size_t(i)]);
                EXPECT_EQ(taken, held.count(i) ? items[size_t(i)].get() : nullptr);
                held.erase(i);
            }
        }
        ASSERT_EQ(table.size(), int(held.size()));
        for (int i = 0; i < kShapes; ++i)
            ASSERT_EQ(table.value(shapes[size_t(i)]), held.count(i) ? items[size_t(i)].get() : nullptr) << i;
        int walked = 0;
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            EXPECT_EQ(it.key(), it.value()->madeFor());
            ++walked;
        }
        EXPECT_EQ(walked, table.size());
    }

    std::map<const CanvasShapeRecord *, int> indexOf;
    for (int i = 0; i < kShapes; ++i)
        indexOf[items[size_t(i)].get()] = i;
    const QVector<CanvasShapeRecord *> odd =
        table.takeIf([&](const CanvasShapeRecord *item) { return indexOf.at(item) % 2 != 0; });
    EXPECT_EQ(odd.size(), kShapes / 2);
    for (int i = 0; i < kShapes; ++i)
        ASSERT_EQ(table.value(shapes[size_t(i)]), i % 2 ? nullptr : items[size_t(i)].get()) << i;
    EXPECT_EQ(table.takeAll().size(), kShapes / 2);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(table.value(shapes[0]), nullptr);
}
