/*
 * Tests the list's sort by comparing it with an independent array quicksort that makes the same
 * swaps, so even the order of equal keys must agree. Other cases check that points stay at their
 * addresses, that both link directions hold after sorting, and that sorting runs on a thread with
 * a small stack. A last case covers detaching, relinking and clearing nodes in a list of pointers.
 */
#include <pthread.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "filter/core/SPointList.h"

namespace {

std::vector<GPoint> Points(const SPointList& l)
{
    std::vector<GPoint> v;
    for (auto pos = l.GetHeadPosition(); pos; pos = l.GetNext(pos)) v.push_back(*pos);
    return v;
}

SPointList ListOf(const std::vector<GPoint>& pts)
{
    SPointList l;
    for (const GPoint& p : pts) l.AddTail(p);
    return l;
}

// The sort written out step by step: recursion on the left part, loop on the right.
void ReferenceQuickSort(std::vector<const GPoint*>& a, uint32_t lo, uint32_t hi, PointCompareFn cmp)
{
    if (lo >= hi) return;
    for (;;) {
        // The middle element is moved to the front and held there as pivot. This choice fixes
        // where equal keys end up, so changing it would break the match with the list's sort.
        const uint32_t mid = (lo + hi) / 2;
        std::swap(a[mid], a[lo]);
        const GPoint* pivot = a[lo];
        // Signed 64-bit indexes let i run to hi + 1 and j start there without wrapping.
        int64_t i = lo, j = int64_t(hi) + 1;
        for (;;) {
            do { ++i; } while (i <= hi && cmp(pivot, a[size_t(i)]));
            do { --j; } while (j >= lo && cmp(a[size_t(j)], pivot));
            if (i >= j) break;
            std::swap(a[size_t(i)], a[size_t(j)]);
        }
        // Slot lo still holds the pivot, so overwriting it loses nothing; j is the pivot's final
        // place.
        a[lo] = a[size_t(j)];
        a[size_t(j)] = pivot;
        if (lo < j) ReferenceQuickSort(a, lo, uint32_t(j - 1), cmp);
        if (j >= hi) return;
        lo = uint32_t(j + 1);
        if (lo >= hi) return;
    }
}

std::vector<GPoint> ReferenceSort(const std::vector<GPoint>& pts, int ascending, PointCompareFn cmp)
{
    // Slots 1 to n are used, so an empty input gives lo 1 and hi 0 and returns at once.
    std::vector<const GPoint*> a(pts.size() + 2, nullptr);
    for (size_t i = 0; i < pts.size(); ++i) a[i + 1] = &pts[i];
    ReferenceQuickSort(a, 1, uint32_t(pts.size()), cmp);
    std::vector<GPoint> out;
    // With a comparator that is true when its first key is smaller, partitioning puts larger keys
    // first: 3, 1, 2 becomes 3, 2, 1. Ascending output therefore reads the array from the back.
    for (size_t k = 1; k <= pts.size(); ++k) out.push_back(*a[ascending ? pts.size() + 1 - k : k]);
    return out;
}

TEST(PointSort, SmallCases)
{
    SPointList empty;
    empty.Sort(1, ComparePointX);
    EXPECT_EQ(empty.GetCount(), 0u);
    EXPECT_EQ(empty.sortArray, nullptr);

    SPointList one = ListOf({GPoint(4, 5)});
    one.Sort(0, ComparePointX);
    ASSERT_EQ(one.GetCount(), 1u);
    EXPECT_EQ(one.GetHeadPosition()->x, 4);
    EXPECT_EQ(one.sortArray, nullptr);

    for (int asc : {0, 1}) {
        SPointList l = ListOf({GPoint(3, 0), GPoint(1, 0), GPoint(2, 0)});
        l.Sort(asc, ComparePointX);
        const std::vector<GPoint> v = Points(l);
        ASSERT_EQ(v.size(), 3u);
        // The row is picked by the flag itself: 0 is descending, 1 ascending.
        const double want[2][3] = {{3, 2, 1}, {1, 2, 3}};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(v[size_t(i)].x, want[asc][i]);
    }

    SPointList ys = ListOf({GPoint(5, 2), GPoint(1, 9), GPoint(7, 4)});
    ys.Sort(1, ComparePointY);
    const std::vector<GPoint> v = Points(ys);
    // Sorting by y gives 2, 4, 9, and the x values show that whole points moved along: 5, 7, 1.
    EXPECT_EQ(v[0].x, 5);
    EXPECT_EQ(v[1].x, 7);
    EXPECT_EQ(v[2].x, 1);
    EXPECT_EQ(ys.GetTailPosition()->y, 9);
}

TEST(PointSort, PositionsSurviveSorting)
{
    SPointList l;
    GPoint* kept = nullptr;
    for (int i = 0; i < 50; ++i) {
        // 37 and 50 share no factor, so the keys are 0 to 49 once each, shuffled. Point 17 gets
        // 629 % 50 = 29.
        GPoint* p = l.AddTail(GPoint((i * 37) % 50, 0, 0, uint32_t(i)));
        if (i == 17) kept = p;
    }
    const GPoint before = *kept;
    l.Sort(1, ComparePointX);
    EXPECT_EQ(kept->x, before.x);
    EXPECT_EQ(kept->strength, before.strength);
    EXPECT_EQ(l.GetCount(), 50u);
    uint32_t n = 0;
    // Walking backwards checks the prev links, which a forward walk would not notice.
    for (auto pos = l.GetTailPosition(); pos; pos = l.GetPrev(pos)) ++n;
    EXPECT_EQ(n, 50u);
}

// Equal keys are ordered as the written-out steps order them.
TEST(PointSort, MatchesReferenceWithEqualKeys)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const size_t n = size_t(rng() % 200);
        std::vector<GPoint> pts;
        // Six x values and four y values force many ties; strength holds the insertion index and
        // tells tied points apart.
        for (size_t i = 0; i < n; ++i) pts.emplace_back(double(rng() % 6), double(rng() % 4), 0, uint32_t(i));
        for (int asc : {0, 1}) {
            for (PointCompareFn cmp : {ComparePointX, ComparePointY}) {
                SPointList l = ListOf(pts);
                l.Sort(asc, cmp);
                const std::vector<GPoint> got = Points(l);
                const std::vector<GPoint> want = ReferenceSort(pts, asc, cmp);
                ASSERT_EQ(got.size(), want.size());
                for (size_t i = 0; i < n; ++i) ASSERT_EQ(got[i].strength, want[i].strength) << round << " " << i;
            }
        }
    }
}

// Keys that make every middle pivot the least key: the left part is all the rest.
std::vector<double> WorstCaseKeys(uint32_t n)
{
    // Runs the partition backwards: slot tracks which original position sits where, and each
    // round's pivot gets the next smallest key. For n = 3 the keys at positions 1 to 3 become 2,
    // 0, 1.
    std::vector<uint32_t> slot(n + 2);
    for (uint32_t i = 0; i < n + 2; ++i) slot[i] = i;
    std::vector<double> key(n + 2, 0);
    double next = 0;
    for (uint32_t hi = n; hi > 1; --hi) {
        const uint32_t lo = 1, mid = (lo + hi) / 2;
        std::swap(slot[mid], slot[lo]);
        const uint32_t pivot = slot[lo];
        key[pivot] = next++;
        slot[lo] = slot[hi];
        slot[hi] = pivot;
    }
    key[slot[1]] = next;
    return key;
}

struct BigSort {
    SPointList list;
    bool sorted = false;
};

void* RunBigSort(void* arg)
{
    auto* job = static_cast<BigSort*>(arg);
    job->list.Sort(1, ComparePointX);
    job->sorted = true;
    return nullptr;
}

void SortInSmallStack(const std::vector<double>& keys, size_t stackBytes)
{
    BigSort job;
    // The list is filled on the calling thread, so only the sort uses the small stack.
    for (double k : keys) job.list.AddTail(GPoint(k, 0));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, &attr, RunBigSort, &job), 0);
    // The job lives in this frame, so the thread must end before it is read or goes away.
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    ASSERT_TRUE(job.sorted);
    // Works as a lower bound because both callers pass keys of zero or more.
    double last = -1;
    size_t count = 0;
    for (auto pos = job.list.GetHeadPosition(); pos; pos = job.list.GetNext(pos), ++count) {
        ASSERT_GE(pos->x, last);
        last = pos->x;
    }
    EXPECT_EQ(count, keys.size());
}

// The worst order costs quadratic time whatever the recursion, so its row is
// shorter; left-first recursion would nest 30,000 calls deep here.
TEST(PointSort, AdversarialOrderInSmallStack)
{
    const uint32_t n = 30000;
    const std::vector<double> key = WorstCaseKeys(n);
    // Slot 0 is unused and skipped. At 30,000 nested calls, 64 KiB would leave about 2 bytes per
    // call.
    SortInSmallStack(std::vector<double>(key.begin() + 1, key.begin() + 1 + n), 64 * 1024);
}

TEST(PointSort, MillionPointsInSmallStack)
{
    std::mt19937 rng(3);
    std::vector<double> keys(1000000);
    // About 200 points share each key, so long runs of ties are covered too.
    for (double& k : keys) k = double(rng() % 5000);
    SortInSmallStack(keys, 256 * 1024);
}

TEST(PointerList, RemoveAllLeavesItemsAndDetachRelinks)
{
    int items[3] = {1, 2, 3};
    SList<int*> l;
    for (int& i : items) l.AddTail(&i);
    SList<int*>::Node* head = nullptr;
    l.GetHeadNode(head);
    // The detached node must stay allocated, since it is linked back in below.
    l.Detach(head);
    EXPECT_EQ(l.GetCount(), 2u);
    EXPECT_EQ(*l.GetHeadPosition(), &items[1]);
    EXPECT_EQ(SList<int*>::NodeAt(l.GetHeadPosition())->prev, nullptr);
    l.LinkAfter(nullptr, head);
    EXPECT_EQ(*l.GetHeadPosition(), &items[0]);
    l.RemoveAll();
    EXPECT_EQ(items[0] + items[1] + items[2], 6);
    EXPECT_TRUE(l.IsEmpty());
}

} // namespace
