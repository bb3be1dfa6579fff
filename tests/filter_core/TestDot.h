/*
 * Gives the tests a minimal graph that can be moved, cloned, written to a flat record and built
 * again from one. WriteFlat lets the base class write the common part and adds the point and the
 * time; FromFlat reverses this, with the base constructor reading the common part. Register has to
 * run before the factory can turn a type 7 record into a TestDot. Operations such as Rotate, Scale
 * and Draw do nothing.
 */
#pragma once
// A small concrete graph for the tests: one point with a time value, written as a
// 2464-byte record of type 7 (the drill layout: point at 2424, u32 at 2456).
#include <cstring>

#include "filter/core/FlatGraphRecord.h"
#include "filter/core/GGroup.h"
#include "filter/core/GraphFactory.h"

class TestDot : public GGraph {
public:
    static constexpr uint32_t kSize = 2464;

    TestDot(double x, double y, uint32_t layer)
    {
        // Type, mask and movable flag equal the defaults that InitFlatDrillRecord is expected to
        // write.
        StoreType(GT_DRILL);
        StoreExplodeMask(0xF0);
        StoreMovable(1);
        StoreLayerId(layer);
        pt = GPoint(x, y);
    }
    TestDot(const TestDot& o) : GGraph(o), pt(o.pt), time(o.time) {}

    static GGraph* FromFlat(const uint8_t* rec, uint32_t size, int)
    {
        // Only the exact size is accepted, which keeps the fixed offsets read below inside the
        // record. Nothing has been allocated yet, so returning null leaks nothing.
        if (size != kSize) return nullptr;
        TestDot* d = new TestDot(rec);
        FlatPoint fp;
        // The point takes 32 bytes, so it ends at 2456, where the time begins.
        std::memcpy(&fp, rec + 2424, sizeof fp);
        d->pt = GPoint(fp.x, fp.y, fp.z, fp.strength);
        std::memcpy(&d->time, rec + 2456, 4);
        return d;
    }
    static void Register() { RegisterGraphFromFlat(GT_DRILL, &TestDot::FromFlat); }

    GGraph* Clone() const override { return new TestDot(*this); }
    void Move(double dx, double dy, double) override
    {
        if (!IsMovable() || !IsValid() || IsLocked()) return;
        pt.x += dx; pt.y += dy;
        // Without this, GetBoundRect would go on returning the box cached for the old position.
        InvalidateBoxes();
    }
    void Rotate(const GPoint&, const double&) override {}
    void Shear(const GPoint&, double, double) override {}
    void Mirror(const GPoint&, const GPoint&) override { UpdateShowText(); }
    void Scale(const GPoint&, double, double) override {}
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override
    {
        if (!IsValid()) return 0;
        // The size is returned both when nothing is written and after a full write, so the result
        // alone does not tell them apart. The caller must pass a buffer of at least 2464 bytes to
        // get data; 0 means that the graph is invalid.
        if (!buffer || capacity < kSize) return kSize;
        WriteFlatCommon(buffer, kSize);
        FlatPoint fp{pt.x, pt.y, pt.z, pt.strength, 0};
        std::memcpy(buffer + 2424, &fp, sizeof fp);
        std::memcpy(buffer + 2456, &time, 4);
        return kSize;
    }
    void Explode(GGroup* target, Position after, ExplodeMode) override
    {
        if (!target) return;
        GGraph* c = Clone();
        // A null position means append at the tail. If the group refuses the clone, it still
        // belongs to this method and is deleted.
        if (!(after ? target->InsertAfter(after, c) : target->AddTail(c))) delete c;
    }
    void BuildContour(GGroup*, Position, const void*) override {}
    int HitTest(const GPoint&, double&, uint32_t&, GPoint*) const override { return 0; }
    void DrawPreview(int32_t, DrawContext*, double, double, int32_t, int32_t) override {}
    void Draw(double, DrawContext*, DrawContext*, DrawContext*, const GVector&, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void DrawHandles(int32_t, DrawContext*, double, double, int32_t, int32_t, int32_t, uint32_t, const double*) override {}
    void SetDomain(GDomain* d) override { StoreDomain(d); }
    void GetBoundRect(GBox& box) const override
    {
        // The box is built on first request from the point used as both corners, then reused until
        // it is invalidated.
        if (!IsBoxValid()) StoreBox(GBox(pt, pt));
        box = CachedBox();
    }
    void SetUnit(double u) override { StoreUnit(u); }
    void SetColor(uint32_t c) override { StoreColor(c); }
    void SetLayerId(uint32_t l) override { StoreLayerId(l); }
    void GetEndPoints(uint32_t, const GPoint&, GPoint& s, GPoint& e) const override { s = pt; e = pt; }
    void OrientFrom(uint32_t, const GPoint&, double, GPoint& s, GPoint& e, double&, int) override { s = pt; e = pt; }
    void SetStartNear(const GPoint&) override {}
    bool Contains(const GPoint&) const override { return false; }
    void GetMarkPoint(GPoint& p) const override { p = pt; }
    int Intersects(GGraph*, int, const GVector&, GPoint*) const override { return 0; }
    GGroup* GetGeometry() const override { return nullptr; }

    // Writing pt directly leaves the cached box as it was; Move also invalidates it.
    GPoint pt;
    uint32_t time = 0;

private:
    // Fills the base part only. It is private because pt and time still have to be set, which
    // FromFlat does.
    explicit TestDot(const uint8_t* rec) : GGraph(rec) {}
};
