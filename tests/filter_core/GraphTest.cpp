/*
 * Builds small drawings from layers, groups and test dots and checks member order, ownership,
 * geometry, copying and the binary stream that a domain writes and reads. Most stream tests
 * serialize a known drawing, patch 32-bit fields at computed offsets and read the result into a
 * fresh domain. The offsets rest on a 16-byte header, 1088-byte layer records and a 2432-byte
 * group head, with a group's members following the head inside the group's own size. Where a
 * single object is written, a first call without a buffer gives the size and a second one fills
 * it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/core/GLayer.h"
#include "filter/platform/NumberCast.h"
#include "TestDot.h"

namespace {

// Registers the dot class during static initialization, so that streams holding dots can be
// rebuilt. Without it the reader would skip the dots by size, as it does with other unregistered
// types, and the member counts would fall short.
struct Registered {
    Registered() { TestDot::Register(); }
} g_registered;

// Returns a raw pointer that the tests hand straight to AddLayer and do not delete. The name takes
// only the last digit of the id, so 2 and 12 would both be called P2.
GLayer* MakeLayer(uint32_t id, uint32_t prior, uint32_t color = 0)
{
    FlatLayerRecord r;
    InitFlatLayerRecord(&r);
    r.id = id;
    r.prior = prior;
    r.color = color;
    std::u16string name = std::u16string(u"P") + char16_t(u'0' + id % 10);
    // Copies the characters without a terminator; whatever follows them in the record is what
    // InitFlatLayerRecord put there.
    for (size_t i = 0; i < name.size(); ++i) r.name[i] = name[i];
    return new GLayer(r);
}

std::vector<uint32_t> LayersInOrder(GGroup& g)
{
    std::vector<uint32_t> out;
    // A position points at the slot holding the member, hence the double indirection, and a null
    // position ends the walk.
    for (GGraph** p = g.FirstMember(); p; p = g.NextMember(p)) out.push_back((*p)->LayerId());
    return out;
}

// WriteFlat returns a status, not a length, so the length is taken from totalSize in the header.
// The buffer belongs to the caller and is released with free, which is why the bytes are copied
// out first.
std::vector<uint8_t> Write(GDomain& d)
{
    uint8_t* buf = nullptr;
    EXPECT_EQ(d.WriteFlat(&buf), FLAT_OK);
    FlatHeader h;
    std::memcpy(&h, buf, sizeof h);
    std::vector<uint8_t> out(buf, buf + h.totalSize);
    std::free(buf);
    return out;
}

uint32_t Read(GDomain& d, const std::vector<uint8_t>& bytes)
{
    // ReadFlat takes the address of a pointer, so it gets a local one and the vector's own pointer
    // stays out of reach.
    const uint8_t* p = bytes.data();
    return d.ReadFlat(&p, uint32_t(bytes.size()));
}

// Copies through memcpy because an offset in a byte vector need not be aligned for a 32-bit
// access.
void PutU32(std::vector<uint8_t>& b, size_t off, uint32_t v) { std::memcpy(&b[off], &v, 4); }

// Three layers; root: dots on layers 2 and 1, a nested group holding a dot and a deeper group.
void BuildDrawing(GDomain& d)
{
    // The priorities 20, 10 and 30 give the layer order 2, 1, 3. It differs from the order of the
    // ids, so a mix-up of id and priority shows in the tests.
    d.AddLayer(MakeLayer(1, 20, 0x0000FF));
    d.AddLayer(MakeLayer(2, 10, 0x00FF00));
    d.AddLayer(MakeLayer(3, 30, 0xFF0000));
    GGroup* root = new GGroup();
    root->SetLayerId(1);
    // The root joins the domain before it gets members, so they are filed by layer priority from
    // the start.
    d.SetRootGroup(root);
    // The arguments are x, y and layer id: this dot lies at (1, 2) on layer 1.
    TestDot* a = new TestDot(1, 2, 1);
    a->SetName(u"a");
    root->AddTail(a);
    root->AddTail(new TestDot(3, 4, 2));
    GGroup* inner = new GGroup();
    inner->SetLayerId(3);
    inner->SetName(u"inner");
    inner->AddTail(new TestDot(5, 6, 3));
    GGroup* deeper = new GGroup();
    deeper->SetLayerId(3);
    deeper->AddTail(new TestDot(7, 8, 1));
    deeper->AddTail(new TestDot(9, 10, 2));
    inner->AddTail(deeper);
    root->AddTail(inner);
}

} // namespace

TEST(GGroup, LayerOrderFollowsPriorityStably)
{
    GDomain d;
    d.AddLayer(MakeLayer(3, 20));
    d.AddLayer(MakeLayer(1, 10));
    d.AddLayer(MakeLayer(2, 10));
    d.AddLayer(MakeLayer(5, 2));
    d.AddLayer(MakeLayer(6, 2));
    d.AddLayer(MakeLayer(7, 1));
    GGroup* g = new GGroup();
    d.SetRootGroup(g);
    // Added as 3, 1, 2 and read back as 1, 2, 3: the smaller priority number comes first, so the
    // two layers with 10 precede the one with 20.
    for (uint32_t l : {3u, 1u, 2u}) g->AddTail(new TestDot(0, 0, l));
    EXPECT_EQ(LayersInOrder(*g), (std::vector<uint32_t>{1, 2, 3}));

    GGroup* h = new GGroup();
    // Gives the group access to the layer priorities without making it the root, so the test still
    // owns it and deletes it below.
    h->SetDomain(&d);
    for (uint32_t l : {5u, 6u, 7u}) h->AddTail(new TestDot(0, 0, l));
    // equal priorities keep their order of registration
    EXPECT_EQ(LayersInOrder(*h), (std::vector<uint32_t>{7, 5, 6}));
    delete h;
}

TEST(GGroup, InsertRemoveAndCount)
{
    GGroup g;
    TestDot* a = new TestDot(0, 0, 1);
    TestDot* b = new TestDot(0, 0, 1);
    TestDot* c = new TestDot(0, 0, 2);
    g.AddTail(a);
    g.AddTail(b);
    g.AddTail(c);
    TestDot* bad = new TestDot(0, 0, 256);
    // A null result means the group did not take the object, so it stays with the caller, who must
    // delete it.
    EXPECT_EQ(g.AddTail(bad), nullptr);  // layer 256: filed nowhere
    delete bad;
    TestDot* invalid = new TestDot(0, 0, 1);
    invalid->SetValid(0);
    EXPECT_EQ(g.AddTail(invalid), nullptr);
    delete invalid;
    // removing the last member of a layer returns the first of the next layer
    EXPECT_EQ(g.Remove(b->GetPosition(), true), c->GetPosition());
    // No layer after this one has members, so there is no next position to return.
    EXPECT_EQ(g.Remove(c->GetPosition(), true), nullptr);
    EXPECT_EQ(g.MemberCount(), 1u);

    GGroup* nested = new GGroup();
    nested->SetLayerId(1);
    nested->AddTail(new TestDot(0, 0, 1));
    nested->AddTail(new TestDot(0, 0, 1));
    g.AddTail(nested);
    EXPECT_EQ(g.CountMembers(false), 2u);
    // Counting into nested groups gives the dot a plus the two inner dots; the nested group itself
    // is not counted. The flat count of 2 is a and the group.
    EXPECT_EQ(g.CountMembers(true), 3u);
    EXPECT_EQ(g.NextGraph(nullptr), a);
    EXPECT_EQ(g.DrillList().GetCount(), 2u);  // the dot, and the group holding dots

    a->SetSelected(1);
    a->SetLock(1);
    EXPECT_EQ(g.SelectedCount(), 1u);
    EXPECT_EQ(g.SelectedLockedCount(), 1u);
    // Removes the selected dot although it is also locked. The drill list must shrink along with
    // the members, from 2 to 1, or it would keep an entry for a dot that is no longer in the
    // group.
    g.DeleteSelected(true);
    EXPECT_EQ(g.SelectedCount(), 0u);
    EXPECT_EQ(g.MemberCount(), 1u);
    EXPECT_EQ(g.DrillList().GetCount(), 1u);
}

TEST(GGroup, ExplodeModeSharingABitExplodesOtherwiseCopies)
{
    // A group answers the modes its explode mask 0xFA shares a bit with; values
    // outside the named bits are carried as they came.
    struct Case { ExplodeMode mode; uint32_t members; } cases[] = {
        {ExplodeMode::Flatten, 1u},
        {ExplodeMode::Generate | ExplodeMode::Flatten, 1u},
        {ExplodeMode::Lines, 1u},
        {ExplodeMode::Generate, 2u},
        {ExplodeMode::Expand, 2u},
        {ExplodeModeFrom(0x100), 2u},
    };
    // The member count tells which path was taken. An explode drops the speck and leaves 1, while
    // a copy keeps both. For example, 0x100 & 0xFA is 0, so that mode copies, but Generate with
    // Flatten shares a bit through Flatten and explodes.
    for (const Case& c : cases) {
        GGroup g;
        g.SetLayerId(1);
        g.AddTail(new TestDot(0, 0, 1));
        // not a drill: left out of an explode as no larger than its unit
        struct Speck : TestDot { Speck() : TestDot(5, 5, 1) { StoreType(GT_LINE); } };
        g.AddTail(new Speck);
        GGroup target;
        g.Explode(&target, nullptr, c.mode);
        // Stops the test if the target is empty, since the next line dereferences the first
        // position. The type check after it likewise guards the cast to GGroup.
        ASSERT_EQ(target.MemberCount(), 1u) << BitsOf(c.mode);
        GGraph* out = *target.FirstMember();
        ASSERT_EQ(out->Type(), uint32_t(GT_GROUP));
        EXPECT_EQ(static_cast<GGroup*>(out)->MemberCount(), c.members) << BitsOf(c.mode);
    }
    // The unnamed bit 0x100 survives next to the named ones; masking it off would give 5.
    EXPECT_EQ(BitsOf(ExplodeModeFrom(0x105)), 0x105u);
    EXPECT_EQ(ExplodeMode::Lines | ExplodeMode::Exact | ExplodeMode::Grey | ExplodeMode::Machine, ExplodeMode::Output);
}

TEST(GGroup, AdoptFilesAMemberOrDestroysOneItRefuses)
{
    // A refused member must not leak: the sanitizer build reports it if it did.
    GGroup g;
    EXPECT_TRUE(g.Adopt(std::make_unique<TestDot>(0, 0, 2)));
    EXPECT_FALSE(g.Adopt(std::make_unique<TestDot>(1, 1, 300)));   // no layer list above 255
    auto invalid = std::make_unique<TestDot>(2, 2, 2);
    invalid->SetValid(0);
    // Ownership moves into the call, so the caller has nothing left to delete even when the answer
    // is a refusal.
    EXPECT_FALSE(g.Adopt(std::move(invalid)));
    EXPECT_FALSE(g.Adopt(nullptr));
    // Beside a member, or at the tail without one.
    GGraph::Position first = g.FirstMember();
    GGraph::Position second = g.Adopt(std::make_unique<TestDot>(3, 3, 2), first);
    ASSERT_TRUE(second);
    // Goes directly behind first and pushes the earlier neighbour back: 0, 3 becomes 0, 4, 3.
    g.Adopt(std::make_unique<TestDot>(4, 4, 2), first);
    std::vector<double> xs;
    for (GGraph::Position p = g.FirstMember(); p; p = g.NextMember(p))
        xs.push_back(static_cast<TestDot*>(*p)->pt.x);
    EXPECT_EQ(xs, (std::vector<double>{0, 4, 3}));
    EXPECT_EQ(g.CountMembers(false), 3u);
}

TEST(GGroup, AdoptHeadFilesAtTheLayersHeadOrDestroysOneItRefuses)
{
    GGroup g;
    g.Adopt(std::make_unique<TestDot>(0, 0, 2));
    g.Adopt(std::make_unique<TestDot>(1, 1, 3));
    // The head meant here is that of layer 3, not of the group: the new dot comes before 1 but
    // still after 0, which is on layer 2.
    EXPECT_TRUE(g.AdoptHead(std::make_unique<TestDot>(2, 2, 3)));
    EXPECT_FALSE(g.AdoptHead(std::make_unique<TestDot>(3, 3, 300)));
    EXPECT_FALSE(g.AdoptHead(nullptr));
    std::vector<double> xs;
    for (GGraph::Position p = g.FirstMember(); p; p = g.NextMember(p))
        xs.push_back(static_cast<TestDot*>(*p)->pt.x);
    EXPECT_EQ(xs, (std::vector<double>{0, 2, 1}));
}

TEST(GGroup, InvalidMemberIsNotWritten)
{
    GGroup g;
    TestDot* d = new TestDot(0, 0, 0);
    g.AddTail(d);
    // Without a buffer the call only reports the size, here the group head plus one dot record.
    // After SetValid(0) the dot is still in the group but adds nothing to it.
    EXPECT_EQ(g.WriteFlat(0, nullptr), 2432u + TestDot::kSize);
    d->SetValid(0);
    EXPECT_EQ(g.WriteFlat(0, nullptr), 2432u);
}

TEST(GGraph, ShowTextAfterMirror)
{
    // L and R swap, and other texts gain or lose the suffix (M). A mark found inside the text cuts
    // off what follows, so A(M)B becomes A, while one at the very start leaves the text alone.
    struct { const char16_t* before; const char16_t* after; } cases[] = {
        {u"L", u"R"}, {u"R", u"L"}, {u"ABC", u"ABC(M)"}, {u"ABC(M)", u"ABC"}, {u"A(M)B", u"A"}, {u"(M)X", u"(M)X"}};
    for (const auto& c : cases) {
        TestDot d(0, 0, 0);
        d.SetShowText(c.before);
        d.UpdateShowText();
        EXPECT_EQ(std::u16string(d.ShowText()), c.after);
    }
}

TEST(GGraph, TextGettersRespectBufferSize)
{
    TestDot d(0, 0, 0);
    d.SetName(u"abcdef");
    // Filled with nonzero values so that a missing terminator would show. Of the six letters three
    // fit, because the fourth unit holds the zero.
    char16_t buf[4] = {9, 9, 9, 9};
    EXPECT_EQ(d.GetName(buf, 4), 3u);
    EXPECT_EQ(std::u16string(buf), u"abc");
    d.SetShopId(u"xyz");
    char16_t two[2];
    // Reports 2 for a buffer of 2, where GetName reports 3 for a buffer of 4, so the two getters
    // count differently at the limit. Only the count is checked here, not the text.
    EXPECT_EQ(d.GetShopId(two, 2), 2u);
    d.SetName(u"");
    // An empty name reads back as null rather than as an empty string, so users of Name must test
    // for null.
    EXPECT_EQ(d.Name(), nullptr);
}

TEST(GGraph, LabelPointOnlyWithShowTextFlag)
{
    GGroup g;
    TestDot* d = new TestDot(0, 0, 0);
    d->SetLabelPoint(GPoint(5, 5));
    g.AddTail(d);
    std::vector<uint8_t> buf(g.WriteFlat(0, nullptr));
    g.WriteFlat(uint32_t(buf.size()), buf.data());
    // The member's record starts right after the group head, and its bytes 136 to 175 stay zero
    // while the flag is off. The point was set before, so the flag governs only what is written,
    // not what the object keeps.
    for (size_t i = 2432 + 136; i < 2432 + 176; ++i) ASSERT_EQ(buf[i], 0) << i;
    d->SetShowTextFlag(1);
    g.WriteFlat(uint32_t(buf.size()), buf.data());
    double x;
    // The label's x sits at byte 144 of the dot's record, inside the range that was zero a moment
    // ago. The same buffer is reused, as the flag does not change the size.
    std::memcpy(&x, &buf[2432 + 144], 8);
    EXPECT_EQ(x, 5.0);
}

TEST(GGraph, MoveOnlyWhenMovableValidUnlocked)
{
    TestDot d(1, 1, 0);
    GBox b;
    // Asks for the box before the move, so that it is valid by then. A refused move must leave
    // both the point and that box as they were.
    d.GetBoundRect(b);
    d.SetLock(1);
    d.Move(5, 0, 0);
    EXPECT_EQ(d.pt.x, 1.0);
    EXPECT_TRUE(d.IsBoxValid());
}

TEST(GGraph, SegmentHelpers)
{
    GPoint a(0, 0), b(10, 10), c(0, 10), e(10, 0);
    // The result is a code, not a yes or no: 1 for the two diagonals that cross inside, 2 for
    // segments that share the end point b, 0 for parallel ones.
    EXPECT_EQ(SegmentsCrossTest(a, b, c, e), 1);
    EXPECT_EQ(SegmentsCrossTest(a, b, b, e), 2);
    EXPECT_EQ(SegmentsCrossTest(a, GPoint(10, 0), GPoint(0, 5), GPoint(10, 5)), 0);
    double x = 0, y = 0;
    EXPECT_EQ(SegmentIntersect(a, b, c, e, &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 5.0);
    EXPECT_DOUBLE_EQ(y, 5.0);
    // Parallel segments have no single crossing point, so the answer is 0, and the output pointers
    // may be null.
    EXPECT_EQ(SegmentIntersect(a, GPoint(10, 0), GPoint(0, 5), GPoint(10, 5), nullptr, nullptr), 0);
    GBox box(GPoint(0, 0), GPoint(10, 10));
    // A segment wholly inside the box gives 3, while one that enters through the left side and
    // ends inside gives 1.
    EXPECT_EQ(SegmentRectTest(GPoint(2, 2), GPoint(3, 3), box), 3);
    EXPECT_EQ(SegmentRectTest(GPoint(-5, 5), GPoint(5, 5), box), 1);
}

TEST(GLayer, EnableWordsAndPowers)
{
    FlatLayerRecord r;
    InitFlatLayerRecord(&r);
    r.en_l1 = 1; r.en_l2 = 0; r.en_l3 = 7; r.en_l4 = 0; r.en_l5 = 1;
    r.begin_power = 1234;
    r.laser_3_maxpower = 99;
    GLayer l(r);
    // Words one to five become bits 0 to 4, and a nonzero word counts as on: 1, 0, 7, 0, 1 gives
    // 10101 in binary.
    EXPECT_EQ(l.EnLaser(), 0b10101);
    // The index counts from 0, so 2 is the third laser. While one power is shared it gets
    // begin_power, 1234; once sharing is off it gets its own maximum, 99.
    EXPECT_EQ(l.GetMaxPower(2), 1234u);
    l.SetSamePower(0);
    EXPECT_EQ(l.GetMaxPower(2), 99u);
    uint8_t out[1088];
    l.WriteFlat(sizeof out, out);
    uint32_t w;
    std::memcpy(&w, out + 132, 4);
    EXPECT_EQ(w, 1u);  // written back as 0 or 1
}

TEST(GDomain, SwapPriorityClamps)
{
    GDomain d;
    d.AddLayer(MakeLayer(1, 5));
    d.AddLayer(MakeLayer(2, 1));
    d.AddLayer(MakeLayer(3, 256));
    d.SwapPriority(1, 0);  // acts as 1
    EXPECT_EQ((*d.LayerById(1))->Prior(), 1u);
    // The layer that held the wanted priority receives the old one in exchange, so 5 moves to
    // layer 2 and no two layers end up with the same number.
    EXPECT_EQ((*d.LayerById(2))->Prior(), 5u);
    d.SwapPriority(2, 300);  // acts as 256
    EXPECT_EQ((*d.LayerById(2))->Prior(), 256u);
    EXPECT_EQ((*d.LayerById(3))->Prior(), 5u);
    d.SwapPriority(2, 77);  // nobody has 77: nothing changes
    EXPECT_EQ((*d.LayerById(2))->Prior(), 256u);
}

TEST(FlatStream, EmptyDrawingIsSixteenBytes)
{
    GDomain d;
    std::vector<uint8_t> bytes = Write(d);
    ASSERT_EQ(bytes.size(), 16u);
    // Compared as raw bytes because the header contains zeros, which would end a string
    // comparison. Its total size field holds 0x10, the 16 bytes of the header itself.
    EXPECT_EQ(std::memcmp(bytes.data(), "FLAT\0\0\0\0\x10\0\0\0\0\0\0\0", 16), 0);
    EXPECT_EQ(Read(d, bytes), FLAT_OK);
    EXPECT_EQ(d.LayerCount(), 0u);
}

TEST(FlatStream, RoundTripIsByteIdentical)
{
    GDomain d;
    BuildDrawing(d);
    std::vector<uint8_t> first = Write(d);
    // Three groups (root, inner, deeper) and five dots. Each group contributes only its head here,
    // as its members are counted separately.
    const size_t groups = 3 * 2432, dots = 5 * TestDot::kSize;
    EXPECT_EQ(first.size(), 16 + 3 * 1088 + groups + dots);

    GDomain back;
    ASSERT_EQ(Read(back, first), FLAT_OK);
    EXPECT_EQ(back.LayerCount(), 3u);
    ASSERT_NE(back.GetRootGroup(), nullptr);
    EXPECT_EQ(back.GetRootGroup()->CountMembers(true), 5u);
    // Writing the drawing that was read and comparing the bytes catches any stored field that
    // reading or writing drops, without listing the fields.
    std::vector<uint8_t> second = Write(back);
    EXPECT_EQ(first, second);

    // a second stream with a known layer id keeps the existing layer; the root group is replaced
    (*back.LayerById(2))->SetColor(0x123456);
    // Kept for comparing addresses only; after the second read it must not be dereferenced.
    GGroup* oldRoot = back.GetRootGroup();
    ASSERT_EQ(Read(back, first), FLAT_OK);
    EXPECT_EQ((*back.LayerById(2))->Color(), 0x123456u);
    EXPECT_EQ(back.LayerCount(), 3u);
    EXPECT_NE(back.GetRootGroup(), oldRoot);
}

TEST(FlatStream, LayoutCheckedByPython)
{
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
    GDomain d;
    BuildDrawing(d);
    std::vector<uint8_t> bytes = Write(d);
    char dir[] = "/tmp/flatcheck_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string bin = std::string(dir) + "/stream.flat", exp = std::string(dir) + "/want.json";
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before the script opens it.
    std::ofstream(bin, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // root members in layer-priority order: layer 2 (10), layer 1 (20), layer 3 (30); the deepest
    // group was filled before it reached the drawing, so it keeps its layers in order of first use
    std::ofstream(exp) << R"({"layers": [[1, 20, 255, "P1"], [2, 10, 65280, "P2"], [3, 30, 16711680, "P3"]],
      "tree": [10, 1, "", [
        [7, 2, "", [3.0, 4.0]],
        [7, 1, "a", [1.0, 2.0]],
        [10, 3, "inner", [
          [7, 3, "", [5.0, 6.0]],
          [10, 3, "", [[7, 1, "", [7.0, 8.0]], [7, 2, "", [9.0, 10.0]]]]]]]]})";
    std::string cmd = std::string("python3 ") + DRAVO_SOURCE_DIR + "/tests/filter_core/flat_layout_check.py " + bin + " " + exp;
    // The result is kept and checked after the files and the directory are removed, so a failed
    // layout check leaves nothing behind.
    int rc = std::system(cmd.c_str());
    std::remove(bin.c_str());
    std::remove(exp.c_str());
    rmdir(dir);
    EXPECT_EQ(rc, 0);
}

TEST(FlatStream, BrokenStreamsAreRefused)
{
    GDomain src;
    BuildDrawing(src);
    const std::vector<uint8_t> good = Write(src);
    // The three layer records end at 16 + 3 * 1088 = 3280, where the root group starts; its first
    // member follows the head at 5712.
    const size_t root = 16 + 3 * 1088;
    const size_t firstMember = root + 2432;

    // The length is kept apart from the bytes so that a case can announce fewer bytes than its
    // buffer holds, as the last two do.
    struct Case { const char* name; std::vector<uint8_t> bytes; size_t length; };
    std::vector<Case> cases;
    // Each case starts from a fresh copy of the good stream and breaks it in its own way, so one
    // case cannot affect another.
    auto with = [&](const char* name, auto edit) {
        std::vector<uint8_t> b = good;
        edit(b);
        cases.push_back({name, b, b.size()});
    };
    // Byte 8 of a record holds its size. A size of 0 must be refused, because a reader that
    // advances by it would stay on the same record.
    with("layer size 0", [&](auto& b) { PutU32(b, 16 + 8, 0); });
    with("layer record too short", [&](auto& b) { PutU32(b, 16 + 8, 100); });
    with("root size past buffer", [&](auto& b) { PutU32(b, root + 8, uint32_t(good.size())); });
    with("member size 0", [&](auto& b) { PutU32(b, firstMember + 8, 0); });
    with("member past its group", [&](auto& b) { PutU32(b, firstMember + 8, uint32_t(good.size() - firstMember)); });
    with("header total past length", [&](auto& b) { PutU32(b, 8, uint32_t(good.size() + 1)); });
    // The stream total and the buffer shrink together with the group, so the only thing left wrong
    // is a group of 100 bytes that cannot hold its 2432-byte head.
    with("group smaller than its head", [&](auto& b) { PutU32(b, root + 8, 100); PutU32(b, 8, uint32_t(root + 100)); b.resize(root + 100); });
    with("dot with a wrong size", [&](auto& b) { PutU32(b, firstMember + 8, 2424); });
    cases.push_back({"truncated buffer", good, good.size() - 1});
    cases.push_back({"shorter than a header", good, 10});

    for (const auto& c : cases) {
        GDomain d;
        // The domain has content before the read, to show that failure changes nothing: when the
        // root is broken, the three good layers ahead of it must not be added either.
        d.AddLayer(MakeLayer(9, 1));
        GGroup* root0 = new GGroup();
        d.SetRootGroup(root0);
        const uint8_t* p = c.bytes.data();
        EXPECT_EQ(d.ReadFlat(&p, uint32_t(c.length)), FLAT_FAILED) << c.name;
        EXPECT_EQ(d.LayerCount(), 1u) << c.name;
        EXPECT_EQ(d.GetRootGroup(), root0) << c.name;
    }
    GDomain d;
    EXPECT_EQ(d.ReadFlat(nullptr, 100), FLAT_FAILED);
}

TEST(FlatStream, TheLastRootGroupOfAStreamIsKept)
{
    GDomain src;
    BuildDrawing(src);
    std::vector<uint8_t> bytes = Write(src);
    const size_t root = 16 + 3 * 1088;
    // a second root record follows the first, whose members end at once
    std::vector<uint8_t> first(bytes.begin() + long(root), bytes.end());
    // Byte 4 of a record holds its type, and 99 is outside the range of member types, so this root
    // reads as empty. Its size is unchanged, so the reader still finds the next root behind it.
    PutU32(first, 2432 + 4, 99);
    bytes.insert(bytes.begin() + long(root), first.begin(), first.end());
    PutU32(bytes, 8, uint32_t(bytes.size()));
    GDomain d;
    ASSERT_EQ(Read(d, bytes), FLAT_OK);
    EXPECT_EQ(d.LayerCount(), 3u);
    // The full count shows that the second root was kept; the first would have given 0.
    EXPECT_EQ(d.GetRootGroup()->CountMembers(true), src.GetRootGroup()->CountMembers(true));
}

TEST(FlatStream, UnbuiltTypesAreSkippedBySize)
{
    GDomain src;
    BuildDrawing(src);
    std::vector<uint8_t> bytes = Write(src);
    const size_t firstMember = 16 + 3 * 1088 + 2432;
    // the first member becomes a polyline record, a class this library has not registered
    PutU32(bytes, firstMember + 4, GT_LINE);
    GDomain d;
    ASSERT_EQ(Read(d, bytes), FLAT_OK);
    // One of the five dots is lost, and the others still load because the skipped record's size
    // leads to the next one.
    EXPECT_EQ(d.GetRootGroup()->CountMembers(true), 4u);

    // a member type outside 3..20 ends that group's members
    PutU32(bytes, firstMember + 4, 99);
    GDomain e;
    ASSERT_EQ(Read(e, bytes), FLAT_OK);
    // The four dots behind the changed one are intact but no longer reached, and the read still
    // succeeds.
    EXPECT_EQ(e.GetRootGroup()->CountMembers(true), 0u);

    // unknown top-level records are skipped
    std::vector<uint8_t> s(16 + 24, 0);
    std::memcpy(s.data(), "FLAT", 4);
    PutU32(s, 8, 40);
    // The record takes up the 24 bytes after the header, which makes the total of 40 written
    // above; its size is enough to step over the unknown type.
    PutU32(s, 16 + 4, 77);
    PutU32(s, 16 + 8, 24);
    GDomain f;
    EXPECT_EQ(Read(f, s), FLAT_OK);
}

TEST(FlatStream, DeepNestingIsRefused)
{
    // groups nested far deeper than any drawing: refused without exhausting the stack
    const uint32_t levels = kMaxFlatDepth + 50;
    std::vector<uint8_t> s(16 + size_t(levels) * 2432, 0);
    std::memcpy(s.data(), "FLAT", 4);
    PutU32(s, 8, uint32_t(s.size()));
    for (uint32_t i = 0; i < levels; ++i) {
        size_t off = 16 + size_t(i) * 2432;
        std::memcpy(&s[off], "FLAT", 4);
        PutU32(s, off + 4, GT_GROUP);
        // Each group reaches to the end of the buffer, so the next record lies inside it. The
        // sizes shrink by 2432 per level, down to an innermost group that is just a head.
        PutU32(s, off + 8, uint32_t(s.size() - off));
        PutU32(s, off + 16, 0);
    }
    GDomain d;
    EXPECT_EQ(Read(d, s), FLAT_FAILED);
}

TEST(GGraph, ArrayPositionIsCopiedAndNotStored)
{
    GGroup g;
    EXPECT_EQ(g.ArrayRow(), 0xFFFFFFFFu);
    EXPECT_EQ(g.ArrayColumn(), 0xFFFFFFFFu);
    EXPECT_EQ(g.DefaultName(), 1u);
    g.SetArrayPosition(2, 3);
    g.SetDefaultName(0);
    GGroup copy(g);
    EXPECT_EQ(copy.ArrayRow(), 2u);
    EXPECT_EQ(copy.ArrayColumn(), 3u);
    // Unlike the array position, the default-name flag is not carried over: it was set to 0, yet
    // the copy has 1 again.
    EXPECT_EQ(copy.DefaultName(), 1u);
    std::vector<uint8_t> rec(g.WriteFlat(0, nullptr));
    g.WriteFlat(uint32_t(rec.size()), rec.data());
    // FromFlat hands over a raw pointer, which the smart pointer takes at once so that a failed
    // assertion does not leak it.
    std::unique_ptr<GGroup> read(GGroup::FromFlat(rec.data(), uint32_t(rec.size()), 0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ArrayRow(), 0xFFFFFFFFu);
    EXPECT_EQ(read->ArrayColumn(), 0xFFFFFFFFu);
}

// Nesting values kept aside: the defaults are written without them, set values
// come back from a record and with a copy, a cleared manual nest is default again.
TEST(GGraph, NestValuesSurviveRecordAndCopy)
{
    GGroup plain;
    std::vector<uint8_t> defaults(plain.WriteFlat(0, nullptr));
    plain.WriteFlat(uint32_t(defaults.size()), defaults.data());
    double angles[4];
    plain.GetNestAngles(angles);
    EXPECT_EQ(angles[0], 0.0);
    EXPECT_EQ(angles[3], 999999.0);

    GGroup g;
    const double set[4] = {0, 90, 180, 270};
    g.SetNestAngles(set);
    g.SetManualDot(4, GPoint(1.5, -2, 3, 700));
    g.SetManualAngle(2, 45.0);
    std::vector<uint8_t> rec(g.WriteFlat(0, nullptr));
    g.WriteFlat(uint32_t(rec.size()), rec.data());
    // The record has to differ from the default one, otherwise the set values never reached it.
    EXPECT_NE(rec, defaults);
    std::unique_ptr<GGroup> read(GGroup::FromFlat(rec.data(), uint32_t(rec.size()), 0));
    ASSERT_NE(read, nullptr);
    GGroup copy(*read);
    // Runs the same checks on the object read back and on a copy of it, so a value lost on either
    // path is caught. Writing each again must reproduce the record byte for byte.
    for (GGraph* o : {static_cast<GGraph*>(read.get()), static_cast<GGraph*>(&copy)}) {
        o->GetNestAngles(angles);
        EXPECT_EQ(angles[1], 90.0);
        GPoint dot;
        ASSERT_EQ(o->GetManualDot(4, dot), 1);
        EXPECT_EQ(dot.x, 1.5);
        EXPECT_EQ(dot.strength, 700u);
        double a = 0;
        ASSERT_EQ(o->GetManualAngle(2, a), 1);
        EXPECT_EQ(a, 45.0);
        std::vector<uint8_t> again(o->WriteFlat(0, nullptr));
        o->WriteFlat(uint32_t(again.size()), again.data());
        EXPECT_EQ(again, rec);
    }
    // Resets the manual dot, whose strength goes from 700 back to the default 10000, but leaves
    // the nest angles alone: the third is still 180.
    copy.ClearManualNest();
    GPoint dot;
    copy.GetManualDot(4, dot);
    EXPECT_EQ(dot.x, 0.0);
    EXPECT_EQ(dot.strength, 10000u);
    copy.GetNestAngles(angles);
    EXPECT_EQ(angles[2], 180.0);
}

// Conversions to integers pin what does not fit instead of converting it (undefined).
TEST(NumberCast, PinsToTheLimits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Values are cut toward zero first and pinned after, so -0.9 gives 0, and -12.7 gives -12
    // signed but 0 unsigned. NaN has no nearest limit and becomes 0.
    const struct { double v; int32_t i32; uint32_t u32; int64_t i64; uint64_t u64; } cases[] = {
        {0.0, 0, 0, 0, 0},
        {-0.9, 0, 0, 0, 0},
        {12.7, 12, 12, 12, 12},
        {-12.7, -12, 0, -12, 0},
        {2147483647.9, INT32_MAX, 2147483647u, 2147483647, 2147483647u},
        {-2147483648.5, INT32_MIN, 0, -2147483648LL, 0},
        {4294967296.0, INT32_MAX, UINT32_MAX, 4294967296LL, 4294967296u},
        {1e100, INT32_MAX, UINT32_MAX, INT64_MAX, UINT64_MAX},
        {-1e100, INT32_MIN, 0, INT64_MIN, 0},
        {inf, INT32_MAX, UINT32_MAX, INT64_MAX, UINT64_MAX},
        {-inf, INT32_MIN, 0, INT64_MIN, 0},
        {nan, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClampedCast<int32_t>(c.v), c.i32) << c.v;
        EXPECT_EQ(ClampedCast<uint32_t>(c.v), c.u32) << c.v;
        EXPECT_EQ(ClampedCast<int64_t>(c.v), c.i64) << c.v;
        EXPECT_EQ(ClampedCast<uint64_t>(c.v), c.u64) << c.v;
    }
}

// Model points far off the device land on its edge.
TEST(NumberCast, DevicePointsOfFarPoints)
{
    const GDevicePoint far = ToDevicePoint(GPoint(1e300, -1e300, 0, 0), 1.0, 10, 10);
    EXPECT_EQ(far.x, INT32_MAX);
    // Device y runs against model y, so the far negative y lands on the upper limit. Likewise the
    // model y of 2500 below gives 8, less than the 10 passed in.
    EXPECT_EQ(far.y, INT32_MAX);
    const GDevicePoint near = ToDevicePoint(GPoint(-500, 2500, 0, 0), 1.0, 10, 10);
    EXPECT_EQ(near.x, 10);
    EXPECT_EQ(near.y, 8);
}

namespace {
// A dot that claims a 3 GiB record: two of them make more than a record's size field holds.
class ClaimsHugeRecord : public TestDot {
public:
    ClaimsHugeRecord() : TestDot(0, 0, 1) {}
    GGraph* Clone() const override { return new ClaimsHugeRecord(*this); }
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override
    {
        // Two such records make 6442450944 bytes, which a 32-bit sum would wrap to 2147483648, a
        // size that looks plausible. The limit therefore has to be checked before adding.
        constexpr uint32_t kClaimed = 3u << 30;
        // Answers a size query with the claim and writes nothing, so no memory of that size is
        // needed. Getting past this line means the writer went ahead in spite of the limit.
        if (!buffer || capacity < kClaimed) return kClaimed;
        ADD_FAILURE() << "a record beyond the stream's limit was written";
        return 0;
    }
};
} // namespace

// A drawing whose stream would exceed the 32-bit record size fails, wherever the excess
// lies; it never arrives as an empty or partial drawing with success.
TEST(GDomain, StreamsBeyondTheRecordSizeFailInsteadOfArrivingEmpty)
{
    enum Where { InTheRoot, InANestedGroup, InTwoNestedGroups };
    for (Where where : {InTheRoot, InANestedGroup, InTwoNestedGroups}) {
        SCOPED_TRACE(where);
        GDomain d;
        d.AddLayer(MakeLayer(1, 20, 0x0000FF));
        GGroup* root = new GGroup();
        d.SetRootGroup(root);
        root->AddTail(new TestDot(1, 2, 1));
        if (where == InTheRoot) {
            root->AddTail(new ClaimsHugeRecord());
            root->AddTail(new ClaimsHugeRecord());
        } else if (where == InANestedGroup) {
            GGroup* inner = new GGroup();
            inner->SetLayerId(1);
            inner->AddTail(new ClaimsHugeRecord());
            inner->AddTail(new ClaimsHugeRecord());
            ASSERT_TRUE(root->AddTail(inner));
        } else {
            // Each inner group fits into 32 bits by itself, and the excess appears only when the
            // root adds the two. In the case above it arises inside the inner group and has to be
            // passed up.
            for (int i = 0; i < 2; ++i) {
                GGroup* inner = new GGroup();
                inner->SetLayerId(1);
                inner->AddTail(new ClaimsHugeRecord());
                ASSERT_TRUE(root->AddTail(inner));
            }
        }
        uint8_t* buf = nullptr;
        EXPECT_EQ(d.WriteFlat(&buf), FLAT_FAILED);
        // A failed write leaves the pointer null, and free accepts null, so the cleanup needs no
        // condition.
        EXPECT_EQ(buf, nullptr);
        std::free(buf);
    }
    // The same drawing without the excess is written, and a failure before leaves no trace.
    GDomain d;
    d.AddLayer(MakeLayer(1, 20, 0x0000FF));
    GGroup* root = new GGroup();
    d.SetRootGroup(root);
    root->AddTail(new TestDot(1, 2, 1));
    uint8_t* buf = nullptr;
    ASSERT_EQ(d.WriteFlat(&buf), FLAT_OK);
    ASSERT_NE(buf, nullptr);
    FlatHeader h;
    std::memcpy(&h, buf, sizeof h);
    // Strictly greater, because the root group's own head comes on top of the header, the layer
    // and the dot.
    EXPECT_GT(h.totalSize, sizeof(FlatHeader) + sizeof(FlatLayerRecord) + TestDot::kSize);
    std::free(buf);
}
