#include "nesting/LeadFollowing.h"

#include <gtest/gtest.h>

#include <limits>

using nesting::LeadFollowing;

// A thread follows a shorter layout only beyond the margin, never a longer
// or equal one, and a stuck thread follows any shorter one.
TEST(LeadFollowingTest, FollowsOnlyALeadBeyondTheMarginOrWhenStuck)
{
    struct Case
    {
        long long own, best;
        int leastStepFailures;
        bool follows;
    };
    const Case cases[] = {
        {1000, 1000, 0, false}, // level
        {1000, 1001, 0, false}, // its own is shorter
        {1000, 995, 0, false},  // within 1 %
        {1010, 1000, 0, false}, // exactly 1 % behind
        {1011, 1000, 0, true},  // beyond
        {1000, 999, 1, false},  // one failure is within its patience
        {1000, 999, 2, true},   // stuck
        {1000, 1000, 2, false}, // stuck, but nothing shorter
        {1000, 1005, 3, false}, // stuck, and the other longer
    };
    for (const Case &c : cases) {
        LeadFollowing lead(0.01, 2);
        for (int i = 0; i < c.leastStepFailures; ++i)
            lead.stuck();
        EXPECT_EQ(lead.follows(c.own, c.best), c.follows)
            << c.own << " against " << c.best << " after " << c.leastStepFailures << " failures";
    }
}

// Moving on (a shorter layout of its own, or one taken up) ends being stuck.
TEST(LeadFollowingTest, MovingOnEndsBeingStuck)
{
    LeadFollowing lead(0.01, 2);
    lead.stuck();
    lead.stuck();
    EXPECT_TRUE(lead.follows(1000, 999));
    lead.moved();
    EXPECT_FALSE(lead.follows(1000, 999));
    lead.stuck();
    EXPECT_FALSE(lead.follows(1000, 999));
    lead.stuck();
    EXPECT_TRUE(lead.follows(1000, 999));
}

// Following closely: any shorter layout at once, nothing else, stuck or not.
TEST(LeadFollowingTest, FollowingCloselyTakesUpAnyShorterLayoutAtOnce)
{
    LeadFollowing lead = LeadFollowing::closely();
    EXPECT_TRUE(lead.follows(1000, 999));
    EXPECT_FALSE(lead.follows(1000, 1000));
    EXPECT_FALSE(lead.follows(1000, 1001));
    lead.stuck();
    lead.moved();
    EXPECT_TRUE(lead.follows(1000, 999));
    EXPECT_FALSE(lead.follows(1000, 1000));
}

// A search is given up exactly where its success would be followed by taking
// up the best all the same, in either way of following and however stuck the
// thread was before (a success ends being stuck).
TEST(LeadFollowingTest, ASearchIsMootWhereItsSuccessWouldBeLeftForTheBest)
{
    struct Way
    {
        const char *name;
        LeadFollowing lead;
    };
    const Way ways[] = {{"closely", LeadFollowing::closely()}, {"1 % apart", LeadFollowing(0.01, 2)}};
    for (const Way &way : ways) {
        for (int stuck = 0; stuck < 3; ++stuck) {
            LeadFollowing before = way.lead;
            for (int i = 0; i < stuck; ++i)
                before.stuck();
            for (long long target = 980; target <= 1030; ++target) {
                for (long long best = 990; best <= 1010; ++best) {
                    LeadFollowing succeeded = before;
                    succeeded.moved();
                    EXPECT_EQ(before.overtaken(target, best), succeeded.follows(target, best))
                        << way.name << ", stuck " << stuck << ": " << target << " against " << best;
                }
            }
        }
    }
    // The cases that matter, spelled out.
    EXPECT_TRUE(LeadFollowing::closely().overtaken(1000, 999));
    EXPECT_FALSE(LeadFollowing::closely().overtaken(1000, 1000));
    EXPECT_TRUE(LeadFollowing(0.01, 2).overtaken(1011, 1000));
    EXPECT_FALSE(LeadFollowing(0.01, 2).overtaken(1010, 1000));
    // Nothing offered yet.
    EXPECT_FALSE(LeadFollowing::closely().overtaken(1000, std::numeric_limits<ClipperLib::cInt>::max()));
}
