#include "nesting/LeadFollowing.h"

#include <gtest/gtest.h>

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
