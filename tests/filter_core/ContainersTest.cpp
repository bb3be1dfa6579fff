/*
 * Checks the core containers through their public calls: linked lists, a slot allocator, a chained
 * hash map, a growing point array and a packed point store. The list cases work with positions,
 * which are pointers to elements, and null stands for the place beyond either end. Much of the
 * code is about ownership: who destroys an element, which nodes outlive a list they have left, and
 * when two packed stores stop sharing their points. Each case builds its own containers, so no
 * case depends on another having run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "filter/core/SHashMap.h"
#include "filter/core/SList.h"
#include "filter/core/SOwnedList.h"
#include "filter/core/SPackedPoints.h"
#include "filter/core/SPointArray.h"
#include "filter/core/SPointList.h"
#include "filter/core/SSlab.h"

namespace {
// Returns the elements in order after walking the links both ways. The backward walk inserts at
// the front, so back comes out in forward order and differs from v if a link is wrong. Callers
// thus check links, count and content with one comparison.
std::vector<int> Items(const SList<int>& l)
{
    std::vector<int> v;
    for (int* p = l.GetHeadPosition(); p; p = l.GetNext(p)) v.push_back(*p);
    std::vector<int> back;
    for (int* p = l.GetTailPosition(); p; p = l.GetPrev(p)) back.insert(back.begin(), *p);
    EXPECT_EQ(v, back);
    EXPECT_EQ(v.size(), l.GetCount());
    return v;
}
} // namespace

TEST(SList, InsertAndRemoveKeepLinks)
{
    SList<int> l;
    int* a = l.InsertAfter(nullptr, 1);  // empty list: head and tail
    EXPECT_EQ(l.GetHeadPosition(), a);
    EXPECT_EQ(l.GetTailPosition(), a);
    l.AddTail(3);
    l.InsertBefore(nullptr, 0);          // null position: at the head
    l.InsertAfter(a, 2);
    EXPECT_EQ(Items(l), (std::vector<int>{0, 1, 2, 3}));
    int* tail = l.GetTailPosition();
    EXPECT_EQ(l.RemoveAt(tail), nullptr);  // removing the tail returns none
    EXPECT_EQ(*l.GetTailPosition(), 2);
    // Null acts as the position outside the list, so stepping from it leads to an end again. A
    // loop must test for null before it steps on, or it would start over.
    EXPECT_EQ(l.GetNext(nullptr), l.GetHeadPosition());
    EXPECT_EQ(l.GetPrev(nullptr), l.GetTailPosition());

    SList<int>::Node* n = nullptr;
    l.GetHeadNode(n);
    l.RemoveNode(n);                     // variable moves to the next node
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->elem, 1);
    EXPECT_EQ(Items(l), (std::vector<int>{1, 2}));

    SList<int>::Node* head = nullptr;
    l.GetHeadNode(head);
    // Detach unlinks the node but keeps it alive for LinkAfter: 1 2 becomes 2, then 2 1.
    l.Detach(head);
    SList<int>::Node* t = nullptr;
    l.GetTailNode(t);
    l.LinkAfter(t, head);
    EXPECT_EQ(Items(l), (std::vector<int>{2, 1}));

    SList<int> copy;
    copy.AddTail(9);
    copy.Assign(l);
    EXPECT_EQ(Items(copy), (std::vector<int>{2, 1}));
    l.RemoveAll();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
}

TEST(SHashMap, ChainsByKeyModulo257)
{
    SHashMap<SList<int>> m;
    SList<int> v;
    v.AddTail(7);
    m.FindOrInsert(3, v);
    // 260 modulo 257 is 3, so both keys share a chain, in the order they were inserted.
    m.FindOrInsert(260, SList<int>());
    std::vector<uint32_t> keys;
    m.ForEachInChain(3, [&](uint32_t k, const SList<int>&) { keys.push_back(k); });
    EXPECT_EQ(keys, (std::vector<uint32_t>{3, 260}));
    EXPECT_EQ(m.GetCount(), 2u);
    EXPECT_EQ(m.Lookup(3).GetCount(), 1u);
    // Looking up a missing key gives an empty value and adds no entry: the count checked further
    // down is still 2.
    EXPECT_TRUE(m.Lookup(99).IsEmpty());
    EXPECT_EQ(m.Contains(99), 0);
    m.FindOrInsert(3, SList<int>());  // replaces with a copy
    EXPECT_EQ(m.Lookup(3).GetCount(), 0u);
    EXPECT_EQ(m.GetCount(), 2u);
    m.RemoveAll();
    EXPECT_EQ(m.Contains(3), 0);
}

TEST(SPointArray, SetCapacityKeepsAndPads)
{
    SPointArray a;
    EXPECT_EQ(a.GetCapacity(), 1024u);
    a.Push(GPoint(1, 2));
    a.Push(GPoint(3, 4));
    // Four places are enough for the two points, so both stay; the next two pushes fill the array
    // exactly.
    a.SetCapacity(4);
    ASSERT_EQ(a.GetCount(), 2u);
    EXPECT_EQ(a.At(1).x, 3.0);
    a.Push(GPoint());
    a.Push(GPoint());
    EXPECT_TRUE(a.IsFull());
    a.Push(GPoint(5, 5));  // doubles
    EXPECT_EQ(a.GetCapacity(), 8u);
    EXPECT_EQ(a.Pop().x, 5.0);
    // Shrinking below the count cuts points from the end: of four, only the first remains.
    a.SetCapacity(1);
    EXPECT_EQ(a.GetCount(), 1u);
    EXPECT_EQ(a.At(0).y, 2.0);
}

TEST(SPointList, NodesHoldPointsByValue)
{
    SPointList l;
    GPoint* p = l.AddTail(GPoint(1, 2, 3, 5));
    l.AddHead(GPoint());
    // The fourth argument of GPoint is the strength; a default point has 10000.
    EXPECT_EQ(p->strength, 5u);
    EXPECT_EQ(l.GetHeadPosition()->strength, 10000u);
    EXPECT_EQ(l.GetCount(), 2u);
}

TEST(SList, NodesAreReusedAndSurviveGrowth)
{
    // Many nodes across several chunks, removed in a scattered order and
    // added again: positions of the survivors stay valid, the order holds.
    SList<int> l;
    std::vector<int*> pos;
    for (int i = 0; i < 3000; ++i) pos.push_back(l.AddTail(i));
    // Every third node goes, 1000 in all, leaving 2000. The 1000 AddHead calls below bring the
    // count back to 3000, so freed nodes can serve again.
    for (int i = 0; i < 3000; i += 3) l.RemoveAt(pos[i]);
    std::vector<int> want;
    for (int i = 0; i < 3000; ++i)
        if (i % 3) want.push_back(i);
    EXPECT_EQ(Items(l), want);
    for (int i = 1; i < 3000; i += 3) EXPECT_EQ(*pos[i], i);
    for (int i = 0; i < 1000; ++i) l.AddHead(-i);
    EXPECT_EQ(l.GetCount(), 3000u);
    EXPECT_EQ(*l.GetHeadPosition(), -999);
    EXPECT_EQ(*l.GetTailPosition(), 2999);

    // The copy has nodes of its own, so emptying l must not change it.
    SList<int> copy(l);
    l.RemoveAll();
    EXPECT_EQ(copy.GetCount(), 3000u);
    EXPECT_EQ(*copy.GetTailPosition(), 2999);
    l.Reserve(10);
    for (int i = 0; i < 20; ++i) l.AddTail(i);  // past the reserved room too
    EXPECT_EQ(l.GetCount(), 20u);
    EXPECT_EQ(*l.GetTailPosition(), 19);
}

TEST(SSlab, ReserveKeepsTheRestAndOwnsWhatItGave)
{
    SSlab<GPoint> slab;
    std::vector<void*> got;
    got.push_back(slab.Allocate());
    slab.Reserve(50);  // the first chunk's rest goes to the free list
    for (int i = 0; i < 52; ++i) got.push_back(slab.Allocate());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()); // no slot twice
    for (void* p : got) EXPECT_TRUE(slab.Owns(p));
    GPoint outside;
    EXPECT_FALSE(slab.Owns(&outside));
    // The slot freed last is handed out first.
    slab.Free(got[7]);
    EXPECT_EQ(slab.Allocate(), got[7]);
    // Release also takes back slots that were never freed; the old pointers are only compared from
    // here on, not read through.
    slab.Release();
    EXPECT_TRUE(slab.IsEmpty());
    EXPECT_FALSE(slab.Owns(got[0]));
}

// Nodes moved between lists stay valid whichever list goes first; ASan sees a
// node used after its storage went back.
TEST(SList, DetachedNodesMoveToAnotherList)
{
    // order picks the list that is destroyed first: 0 for a, 1 for b, 2 for c.
    for (int order = 0; order < 3; ++order) {
        auto a = std::make_unique<SList<int>>();
        auto b = std::make_unique<SList<int>>();
        auto c = std::make_unique<SList<int>>();
        for (int i = 0; i < 40; ++i) a->AddTail(i);
        c->AddTail(-1);
        // Move every even element of a to b, and one of them on to c.
        using Node = SList<int>::Node;
        Node* n = nullptr;
        a->GetHeadNode(n);
        while (n) {
            // Must be read before the move: afterwards n is the tail of b, and its next no longer
            // leads through a.
            Node* next = n->next;
            if (n->elem % 2 == 0) {
                a->Detach(n);
                Node* tail = nullptr;
                b->GetTailNode(tail);
                b->LinkAfter(tail, n, *a);
            }
            n = next;
        }
        Node* moved = nullptr;
        b->GetHeadNode(moved);
        b->Detach(moved);
        // This node was made in a, yet the source named here is b, the list it has just left. A
        // null position links at the head, so c reads 0, -1.
        c->LinkAfter(nullptr, moved, *b);
        EXPECT_EQ(a->GetCount(), 20u);
        EXPECT_EQ(b->GetCount(), 19u);
        EXPECT_EQ(c->GetCount(), 2u);
        EXPECT_EQ(*c->GetHeadPosition(), 0);

        std::vector<std::unique_ptr<SList<int>>*> lists = {&a, &b, &c};
        std::rotate(lists.begin(), lists.begin() + order, lists.end());
        lists[0]->reset();
        // The others still read, grow and shrink.
        for (size_t k = 1; k < lists.size(); ++k) {
            SList<int>& l = **lists[k];
            int sum = 0;
            for (auto p = l.GetHeadPosition(); p; p = l.GetNext(p)) sum += *p;
            // The walk matters more than the sum, as it touches each node still held. The right
            // sums are 400 for a, 380 for b and -1 for c, so this comparison merely uses the
            // value.
            EXPECT_NE(sum, 12345);
            for (int i = 0; i < 100; ++i) l.AddTail(i);
            // RemoveAt already returns the next position, so p advances exactly once either way;
            // calling GetNext on a removed position would read a node that is gone.
            for (auto p = l.GetHeadPosition(); p;) p = (*p % 3 == 0) ? l.RemoveAt(p) : l.GetNext(p);
        }
        lists[1]->reset();
        SList<int>& last = **lists[2];
        for (int i = 0; i < 1000; ++i) last.AddTail(i);
        EXPECT_GE(last.GetCount(), 1000u);
        last.RemoveAll();
        last.AddTail(7);
        EXPECT_EQ(*last.GetHeadPosition(), 7);
    }
}

// Only plain points fit (z +0.0 bit for bit, any strength); growth, copy and shrinking keep the values.
TEST(SPackedPoints, PlainPointsOnlyAndValuesKept)
{
    EXPECT_TRUE(SPackedPoints::Fits(GPoint(1, 2)));
    // -0.0 compares equal to 0.0, so only a comparison of bits turns it away; At gives z back as
    // 0.0, and the sign would be lost.
    EXPECT_FALSE(SPackedPoints::Fits(GPoint(1, 2, -0.0)));
    EXPECT_FALSE(SPackedPoints::Fits(GPoint(1, 2, 1e-300)));
    EXPECT_TRUE(SPackedPoints::Fits(GPoint(1, 2, 0, 9999)));
    GPoint reserved(1, 2);
    reserved.reserved = 1;
    EXPECT_FALSE(SPackedPoints::Fits(reserved));

    SPackedPoints a;
    a.Reserve(3);
    // Runs far past the three points reserved, so the store grows while it holds points. Halves
    // are exact in a double, which allows EXPECT_EQ below.
    for (int i = 0; i < 1000; ++i) a.Append(GPoint(i * 0.5, -i));
    a.Shrink();
    SPackedPoints b(a);
    a.Release();
    EXPECT_TRUE(a.IsEmpty());
    ASSERT_EQ(b.Count(), 1000u);
    for (uint32_t i = 0; i < b.Count(); i += 37) {
        GPoint p = b.At(i);
        EXPECT_EQ(p.x, i * 0.5);
        EXPECT_EQ(p.y, -double(i));
        EXPECT_TRUE(SPackedPoints::Fits(p));
    }
}

// Strengths other than full are kept beside x and y, from whichever point
// brings the first one; growth, copies, shrinking and reuse keep them.
TEST(SPackedPoints, StrengthsKeptFromTheFirstWeakPoint)
{
    for (uint32_t firstWeak : {0u, 1u, 7u, 500u}) {
        SPackedPoints a;
        // Full before firstWeak, then 0, 2500 or 5000 by i modulo 3: with firstWeak 7, point 6 is
        // full, 7 has 2500, 8 has 5000 and 9 has 0.
        auto strengthOf = [&](uint32_t i) { return i < firstWeak ? kFullStrength : (i % 3 == 0 ? 0u : i % 3 * 2500u); };
        for (uint32_t i = 0; i < 1000; ++i) a.Append(GPoint(i, -double(i), 0, strengthOf(i)));
        a.Shrink();
        SPackedPoints b(a);
        SPackedPoints c;
        // c already holds weak points, so the assignment must replace strengths as well as
        // coordinates.
        for (int i = 0; i < 3; ++i) c.Append(GPoint(9, 9, 0, 1));
        c = a;
        a.Release();
        for (const SPackedPoints* s : {&b, &c}) {
            ASSERT_EQ(s->Count(), 1000u);
            for (uint32_t i = 0; i < s->Count(); ++i) {
                GPoint p = s->At(i);
                ASSERT_EQ(p.strength, strengthOf(i)) << firstWeak << " " << i;
                ASSERT_EQ(s->Strength(i), strengthOf(i));
                ASSERT_EQ(p.x, double(i));
                ASSERT_EQ(p.y, -double(i));
                ASSERT_EQ(p.z, 0.0);
            }
        }
    }
    // A full-strength copy over one with strengths leaves none behind.
    SPackedPoints weak, full;
    weak.Append(GPoint(1, 1, 0, 0));
    full.Append(GPoint(2, 2));
    weak = full;
    EXPECT_EQ(weak.At(0).strength, kFullStrength);
    // A point appended now would show a stale strength if the old ones had survived the
    // assignment.
    weak.Append(GPoint(3, 3));
    EXPECT_EQ(weak.Strength(1), kFullStrength);
}

// A copy shares the points until one of the two is written; whichever is
// written then, the other keeps exactly the points it had.
TEST(SPackedPoints, CopiesShareUntilOneIsWritten)
{
    // Writes the points (i, 2i), the odd ones with strength 0 when weak is set. holds below checks
    // the same pattern, so the two must change together.
    auto fill = [](SPackedPoints& s, bool weak) {
        for (uint32_t i = 0; i < 100; ++i) s.Append(GPoint(i, 2.0 * i, 0, weak && i % 2 ? 0 : kFullStrength));
        s.Shrink();
    };
    auto holds = [](const SPackedPoints& s, uint32_t count, bool weak) {
        if (s.Count() != count) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const GPoint p = s.At(i);
            if (p.x != i || p.y != 2.0 * i || p.strength != (weak && i % 2 ? 0u : kFullStrength)) return false;
        }
        return true;
    };
    // Each row is one kind of write to a store of 100 points. Reserve(50) asks for less than is
    // already there and must not drop points, hence 101 after its append.
    const struct {
        const char* name;
        void (*write)(SPackedPoints&);
        uint32_t count;       // points of the written store afterwards
    } writes[] = {
        {"append", [](SPackedPoints& s) { s.Append(GPoint(-1, -1)); }, 101},
        {"append weak", [](SPackedPoints& s) { s.Append(GPoint(-1, -1, 0, 7)); }, 101},
        {"data", [](SPackedPoints& s) { s.Data()[0] = -5; }, 100},
        {"reserve and append", [](SPackedPoints& s) { s.Reserve(50); s.Append(GPoint(-1, -1)); }, 101},
        {"append a run", [](SPackedPoints& s) {
             const GPoint run[2] = {GPoint(-1, -1), GPoint(-2, -2, 0, 0)};
             s.Append(run, 2);
         }, 102},
        {"release", [](SPackedPoints& s) { s.Release(); }, 0},
        {"assign empty", [](SPackedPoints& s) { s = SPackedPoints(); }, 0},
    };
    for (bool weak : {false, true})
        for (const auto& w : writes)
            for (bool writeCopy : {false, true}) {
                SCOPED_TRACE(std::string(w.name) + (weak ? " weak" : "") + (writeCopy ? " copy written" : " first written"));
                SPackedPoints first;
                fill(first, weak);
                SPackedPoints copy(first), assigned;
                // Starts with a point of its own, so that the assignment has something to replace.
                assigned.Append(GPoint(9, 9));
                assigned = first;
                EXPECT_TRUE(copy.SharesWith(first));
                EXPECT_TRUE(assigned.SharesWith(first));
                SPackedPoints& written = writeCopy ? copy : first;
                w.write(written);
                EXPECT_FALSE(written.SharesWith(writeCopy ? first : copy));
                EXPECT_EQ(written.Count(), w.count);
                EXPECT_TRUE(holds(writeCopy ? first : copy, 100, weak));
                EXPECT_TRUE(holds(assigned, 100, weak));
                // Index 100 is the first point past the original 100, and the writes that append
                // all begin with x = -1.
                if (w.count >= 101) {
                    EXPECT_EQ(written.At(100).x, -1);
                }
                if (std::string(w.name) == "data") {
                    EXPECT_EQ(written.X(0), -5);
                }
                // The store written holds its own points: released copies leave it whole.
                copy.Release();
                assigned.Release();
                // first is compared only when the copy was written; otherwise first itself has
                // changed and no longer fits the pattern.
                if (writeCopy) {
                    EXPECT_TRUE(holds(first, 100, weak));
                }
            }
}

// A run appended at once gives the store that its points appended one by one
// give: the same values and strengths, whichever point brings the first weak one,
// onto an empty store, one with room, one full and one with strengths already.
TEST(SPackedPoints, RunEqualsItsPointsOneByOne)
{
    // firstWeak 10 lies past the run of ten, so that run has no weak point, while 9 makes just the
    // last one weak. before is the number of points already in the store.
    for (uint32_t firstWeak : {0u, 1u, 5u, 9u, 10u})
        for (uint32_t before : {0u, 3u, 8u})
            for (bool weakBefore : {false, true}) {
                SCOPED_TRACE(std::to_string(firstWeak) + " " + std::to_string(before) + (weakBefore ? " weak" : ""));
                std::vector<GPoint> run;
                for (uint32_t i = 0; i < 10; ++i)
                    run.emplace_back(i + 0.25, -double(i), 0, i < firstWeak ? kFullStrength : i % 2 * 7u);
                SPackedPoints byRun, byPoint;
                for (SPackedPoints* s : {&byRun, &byPoint}) {
                    // Makes the three states: 0 starts empty, 3 has room for 20 and so takes ten
                    // more without growing, and 8 uses up what was reserved.
                    s->Reserve(before == 3 ? 20 : before);
                    for (uint32_t i = 0; i < before; ++i)
                        s->Append(GPoint(-double(i), 1, 0, weakBefore && i == 1 ? 0 : kFullStrength));
                }
                byRun.Append(run.data(), uint32_t(run.size()));
                for (const GPoint& p : run) byPoint.Append(p);
                ASSERT_EQ(byRun.Count(), before + 10);
                ASSERT_EQ(byPoint.Count(), before + 10);
                for (uint32_t i = 0; i < byRun.Count(); ++i) {
                    ASSERT_EQ(byRun.X(i), byPoint.X(i)) << i;
                    ASSERT_EQ(byRun.Y(i), byPoint.Y(i)) << i;
                    ASSERT_EQ(byRun.Strength(i), byPoint.Strength(i)) << i;
                }
            }
}

namespace {
// Counts its own destructions, so that a test sees who destroyed what.
struct Counted {
    explicit Counted(int v, int* gone) : value(v), destroyed(gone) {}
    ~Counted() { ++*destroyed; }
    int value;
    // Not owned: the counter must outlive every Counted that points to it, so the cases below
    // declare gone ahead of the container's block.
    int* destroyed;
};
} // namespace

// Five objects are made and gone ends at 5, so none is destroyed twice or left over. DeleteAt
// destroys the element and returns the next position, while RemoveAt only unlinks.
TEST(SOwnedList, DestroysWhatItHoldsAndUnlinksWithoutDestroyingOnRequest)
{
    int gone = 0;
    Counted* kept = nullptr;
    {
        SOwnedList<Counted> list;
        for (int i = 0; i < 4; ++i)
            list.Adopt(std::make_unique<Counted>(i, &gone));
        auto second = list.GetNext(list.GetHeadPosition());
        auto third = list.DeleteAt(second);
        EXPECT_EQ(gone, 1);
        ASSERT_TRUE(third);
        EXPECT_EQ((*third)->value, 2);
        // RemoveAt hands the element on: the list no longer destroys it.
        kept = *third;
        // The pointer is copied out first, because the position is no longer valid after this.
        list.RemoveAt(third);
        EXPECT_EQ(gone, 1);
        std::vector<int> left;
        for (auto p = list.GetHeadPosition(); p; p = list.GetNext(p))
            left.push_back((*p)->value);
        EXPECT_EQ(left, (std::vector<int>{0, 3}));
        list.DeleteAll();
        EXPECT_EQ(gone, 3);
        EXPECT_TRUE(list.IsEmpty());
        list.Adopt(std::make_unique<Counted>(9, &gone));
    }
    EXPECT_EQ(gone, 4);   // the last one went with the list
    // Whoever takes an element out with RemoveAt owns it from then on and has to delete it.
    delete kept;
    EXPECT_EQ(gone, 5);
}

TEST(SHashMap, OwningValuesAreMadeInPlaceAndGoWithTheMap)
{
    int gone = 0;
    {
        SHashMap<SOwnedList<Counted>> m;
        m.FindOrAdd(5).Adopt(std::make_unique<Counted>(1, &gone));
        m.FindOrAdd(262).Adopt(std::make_unique<Counted>(2, &gone));  // same chain as 5
        // Key 5 exists, so this returns the same entry rather than a new one; the addresses are
        // compared below.
        SOwnedList<Counted>& again = m.FindOrAdd(5);
        again.Adopt(std::make_unique<Counted>(3, &gone));
        EXPECT_EQ(&again, &m.Lookup(5));
        EXPECT_EQ(m.GetCount(), 2u);
        EXPECT_EQ(m.Lookup(5).GetCount(), 2u);
        EXPECT_EQ(gone, 0);
        // Empties one entry of a shared chain: only object 2 goes here, while 1 and 3 go with the
        // map, which brings gone to 3.
        m.Lookup(262).DeleteAll();
        EXPECT_EQ(gone, 1);
    }
    EXPECT_EQ(gone, 3);
}
