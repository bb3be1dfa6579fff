/*
 * Checks how line segments with rounded ends are joined into chains. Each segment carries a tag in
 * its outline, so a test can read the order of a finished chain and then verify that neighbours
 * meet. Rounding comes first, since makeRepairSegment scales the ends by the precision and
 * chainSegments joins those scaled points.
 */
#include "geometry/RepairSegment.h"

#include <gtest/gtest.h>

namespace {

// The ends are stored scaled: 10 becomes 10000 at the default precision, so expected points must
// be written in that scale.
RepairSegment seg(int tag, QPointF a, QPointF b, double precision = 1000)
{
    OutlineRecord r;
    r.positionId = QString::number(tag);
    return CSVGUtils::makeRepairSegment(r, a, b, precision);
}

QString tags(const QList<RepairSegment> &chain)
{
    QString s;
    for (const RepairSegment &r : chain)
        s += r.outline.positionId;
    return s;
}

// An empty or one-segment chain passes as connected, so the tests check the size as well.
bool isConnected(const QList<RepairSegment> &chain)
{
    for (int i = 1; i < chain.size(); ++i)
        if (chain[i - 1].end() != chain[i].start())
            return false;
    return true;
}

} // namespace

TEST(RepairChain, ScalingRoundsHalvesUpward)
{
    EXPECT_EQ(CSVGUtils::scaleAndRound(10.0004, 1000), 10000.0);
    EXPECT_EQ(CSVGUtils::scaleAndRound(10.0004, 10000), 100004.0);
    EXPECT_EQ(CSVGUtils::scaleAndRound(0.0005, 1000), 1.0);
    // A half goes towards plus infinity, not away from zero: 0.5 gives 1 and -0.5 gives 0.
    EXPECT_EQ(CSVGUtils::scaleAndRound(-0.0005, 1000), 0.0);
    // Beyond 32 bits the points still match exactly.
    EXPECT_EQ(CSVGUtils::scaleAndRound(5e6, 1000000), 5e12);
}

TEST(RepairChain, EndsMeetingAtThePrecisionJoin)
{
    const auto joined = chainSegments({seg(1, {0, 0}, {10, 0}), seg(2, {10.0004, 0}, {10, 10})});
    ASSERT_EQ(joined.size(), 1u);
    const auto apart = chainSegments({seg(1, {0, 0}, {10, 0}, 10000), seg(2, {10.0004, 0}, {10, 10}, 10000)});
    EXPECT_EQ(apart.size(), 2u);
}

TEST(RepairChain, HeadToHeadSegmentsAreReversed)
{
    // Both start at (0,0): the second is reversed and put in front.
    const auto chains = chainSegments({seg(1, {0, 0}, {10, 0}), seg(2, {0, 0}, {0, 10})});
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(tags(chains[0]), "21");
    EXPECT_TRUE(isConnected(chains[0]));
    // Segment 2 ran from (0,0) to (0,10); reversed, it starts at its old end, scaled by 1000.
    EXPECT_EQ(chains[0].first().start(), QPointF(0, 10000));
}

TEST(RepairChain, SquareGivenOutOfOrderMergesIntoOneChain)
{
    // Sides 1, 3, 2, 4 of a square: 1 and 3 do not touch, so two chains
    // form first and the merge phase joins them.
    const auto chains = chainSegments({seg(1, {0, 0}, {10, 0}), seg(3, {10, 10}, {0, 10}),
                                       seg(2, {10, 0}, {10, 10}), seg(4, {0, 10}, {0, 0})});
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].size(), 4);
    EXPECT_TRUE(isConnected(chains[0]));
    // In a closed ring the last end meets the first start; isConnected does not look at that pair.
    EXPECT_EQ(chains[0].first().start(), chains[0].last().end());
}

TEST(RepairChain, ChainsMergeInEveryOrientation)
{
    // Each case covers an unbroken run on the x axis, 0 to 6 and 0 to 9, in mixed order and
    // direction. Any missed merge therefore leaves more than one chain.
    struct Case
    {
        const char *name;
        QVector<RepairSegment> segments;
    } cases[] = {
        {"start-start", {seg(1, {0, 0}, {1, 0}), seg(2, {5, 0}, {6, 0}), seg(3, {1, 0}, {2, 0}),
                         seg(4, {5, 0}, {4, 0}), seg(5, {2, 0}, {3, 0}), seg(6, {4, 0}, {3, 0})}},
        {"reversed pieces", {seg(1, {1, 0}, {0, 0}), seg(2, {9, 0}, {8, 0}), seg(3, {2, 0}, {1, 0}),
                             seg(4, {7, 0}, {8, 0}), seg(5, {2, 0}, {7, 0})}},
    };
    for (const Case &c : cases) {
        const auto chains = chainSegments(c.segments);
        ASSERT_EQ(chains.size(), 1u) << c.name;
        EXPECT_EQ(chains[0].size(), c.segments.size()) << c.name;
        EXPECT_TRUE(isConnected(chains[0])) << c.name;
    }
}

TEST(RepairChain, SeparateChainsStaySeparate)
{
    const auto chains = chainSegments({seg(1, {0, 0}, {1, 0}), seg(2, {5, 5}, {6, 6})});
    EXPECT_EQ(chains.size(), 2u);
    EXPECT_TRUE(chainSegments({}).empty());
}
