#include "svg/CSVGDocument.h"
#include "svg/CSVGElementPath.h"
#include "ModelTestSupport.h"
#include "tests/support/SmallPathRows.h"

#include <gtest/gtest.h>

#include <malloc.h>

// A drawing readied for painting keeps, per path, its outline and its place in the
// shape index, nothing more: the segments read from the path data only to build the
// outline go with their lists, and a path in one square of the index takes no list of
// its own. A million paths held both: about 130 MB.
TEST(PathMemory, ABuiltPathKeepsItsOutlineAndLittleElse)
{
    constexpr int kPaths = 2000;
    const QString body = smallPathRows(kPaths, 100);
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(svgText(body), false));
    doc.ensureIds();
    const std::size_t before = mallinfo2().uordblks;
    doc.prepareForPainting();
    const std::size_t after = mallinfo2().uordblks;
    ASSERT_EQ(doc.rootElement()->children().size(), kPaths);
    for (CSVGElement *e : doc.rootElement()->children())
        ASSERT_EQ(e->toShape()->path().elementCount(), 7);
    // Qt's outline of 7 elements is two blocks of the C heap, 320 bytes with the heap's
    // own words; the segments' list took 80 more, the squares' list 48.
    const double perPath = double(after - before) / kPaths;
    EXPECT_LT(perPath, 370.0);
    RecordProperty("heap_bytes_per_path", int(perPath));
}
