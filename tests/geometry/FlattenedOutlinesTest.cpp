// The overlap check's store of flattened outlines.
#include "geometry/FlattenedOutlines.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

QPolygonF star(int points, double x, double y)
{
    QPolygonF polygon;
    for (int i = 0; i < points; ++i) {
        const double r = (i % 2 ? 3.0 : 7.0) + i * 1e-3;
        polygon << QPointF(x + r * (i % 7), y + r * (i % 5) - 0.125 * i);
    }
    return polygon;
}

// The process's resident memory, in kilobytes.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

// Each piece's path is the one addPolygon makes of its polygon, point for point;
// a piece set again keeps the last polygon, one never set or set empty is empty.
TEST(FlattenedOutlines, PathsAreThePolygonsAsGiven)
{
    FlattenedOutlines store(4);
    EXPECT_EQ(store.count(), 4);
    const QPolygonF a = star(41, 10, 20), b = star(3, -5.5, 1e9), c = star(1000, 0.1, 0.2);
    store.set(0, a);
    store.set(1, c);
    store.set(1, b);
    store.set(3, QPolygonF());
    struct Case
    {
        int piece;
        QPolygonF polygon;
    };
    for (const Case &k : {Case{0, a}, Case{1, b}, Case{2, {}}, Case{3, {}}}) {
        QPainterPath expected;
        expected.addPolygon(k.polygon);
        const QPainterPath got = store.path(k.piece);
        ASSERT_EQ(got.elementCount(), expected.elementCount()) << k.piece;
        for (int e = 0; e < got.elementCount(); ++e) {
            EXPECT_EQ(got.elementAt(e).type, expected.elementAt(e).type) << k.piece << " " << e;
            EXPECT_EQ(got.elementAt(e).x, expected.elementAt(e).x) << k.piece << " " << e;
            EXPECT_EQ(got.elementAt(e).y, expected.elementAt(e).y) << k.piece << " " << e;
        }
        EXPECT_EQ(got.boundingRect(), expected.boundingRect()) << k.piece;
    }
}

// The outlines of a large check take their memory from the system and give all of
// it back when the store goes, whatever the heap holds meanwhile.
TEST(FlattenedOutlines, MemoryGoesBackToTheSystemWithTheStore)
{
    constexpr int kPieces = 20000;
    const QPolygonF polygon = star(200, 1, 2); // 3.2 kB a piece, 64 MB in all
    const long start = residentKb();
    ASSERT_GT(start, 0);
    auto store = std::make_unique<FlattenedOutlines>(kPieces);
    // Long-lived blocks of the ordinary heap among the store's.
    std::vector<std::unique_ptr<char[]>> kept;
    for (int i = 0; i < kPieces; ++i) {
        store->set(i, polygon);
        if (i % 64 == 0)
            kept.emplace_back(new char[48]());
    }
    const long full = residentKb();
    store.reset();
    const long after = residentKb();
    // What the heap left by earlier tests does meanwhile moves the start: the
    // store's own share is what leaves with it.
    const long storeKb = long(kPieces) * polygon.size() * long(sizeof(QPointF)) / 1024;
    EXPECT_GT(full - after, storeKb * 9 / 10) << "start " << start << " kB, full " << full << " kB, after " << after
                                              << " kB";
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps the shadow of memory it saw mapped (an eighth of it) resident.
    const long shadowKb = storeKb / 8;
#else
    const long shadowKb = 0;
#endif
    EXPECT_LT(after - start, storeKb / 10 + shadowKb);
}
