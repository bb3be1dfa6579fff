#pragma once
#include <cstdint>
#include <memory>

#include "GGraph.h"
#include "SHashMap.h"
#include "SList.h"
#include "SOwnedList.h"

// Container of the model: owns its members, files them in one list per layer and
// iterates them layer by layer in ascending order of layer priority (stable for equal ones).
class GGroup : public GGraph {
public:
    using MemberList = SList<GGraph*>;
    // A layer's members, owned by the group; the category lists only refer to them.
    using LayerList = SOwnedList<GGraph>;

    GGroup();
    GGroup(const GGroup& other);
    ~GGroup() override;
    // Builds a group and its members from a record of the given size; null refuses it.
    static GGroup* FromFlat(const uint8_t* record, uint32_t size, int depth);
    void CopyFrom(const GGroup& other);

    // ---- insertion (a valid member with a layer id below 256; returns its position or none) ----
    Position AddHead(GGraph* g);
    Position AddTail(GGraph* g);
    Position AddMember(GGraph* g);
    Position InsertAfter(Position pos, GGraph* g);
    Position InsertBefore(Position pos, GGraph* g);
    Position InsertAfterMember(GGraph* after, GGraph* g);
    Position InsertBeforeMember(GGraph* before, GGraph* g);
    // Takes g over: after `after`, or at the tail for none; a member the group refuses is destroyed.
    Position Adopt(std::unique_ptr<GGraph> g, Position after = nullptr);
    // Takes g over at the head of its layer; a member the group refuses is destroyed.
    Position AdoptHead(std::unique_ptr<GGraph> g);

    // ---- removal ----
    Position Remove(Position pos, bool destroy);
    void Clear(bool destroy);
    void DeleteSelected(bool destroy);

    // ---- iteration ----
    Position FirstMember(bool validOnly = false) const;
    Position LastMember(bool validOnly = false) const;
    Position NextMember(Position pos, bool validOnly = false) const;
    Position PrevMember(Position pos, bool validOnly = false) const;
    GGraph* NextGraph(GGraph* g);
    GGraph* PrevGraph(GGraph* g, bool validOnly = false);
    LayerList* GetLayerBucket(uint32_t layerId);

    // ---- counting and queries ----
    uint32_t CountMembers(bool recursive);
    int IsEmpty() const { return m_memberCount == 0; }
    uint32_t SelectedCount() const { return m_selected.GetCount(); }
    uint32_t LayerCount() const { return m_layerCount; }
    uint32_t IndexOfLayer(uint32_t id) const;
    uint32_t LayerIdAt(uint32_t index) const;
    uint32_t LayerMemberCount(uint32_t id) const { return id < 256 ? m_layerMembers[id] : 0; }
    void IncLayerMemberCount(uint32_t id) { if (id < 256) ++m_layerMembers[id]; }
    void DecLayerMemberCount(uint32_t id) { if (id < 256 && m_layerMembers[id]) --m_layerMembers[id]; }
    void GetProcessBoundRect(GBox& box);
    int HasExplodable();
    uint32_t ArrayCount(bool selectedOnly);
    int HasArrays(uint32_t mode);
    bool AddLayerId(uint32_t id);
    void SortLayers();
    void ExplodeAll(GGroup* target);
    // Moves every member of other to the end of this group as if each had been
    // added here in other's order: per-layer order, category lists and counts
    // come over as they stand. other is left empty.
    void TakeMembers(GGroup& other);
    void WriteMembersFlat(uint8_t* out, uint32_t capacity) const;
    int IntersectsMembers(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing);
    // Vertex handles of the polyline members of a combined group: forget them, or
    // draw the segments beside each selected vertex as if it were moved by offset.
    void ClearNodeSelection();
    void DrawNodeDrag(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                      int32_t viewHeight, uint32_t background, const GVector& offset);

    uint32_t GroupCombinationFlag() const { return m_groupCombination; }
    void SetCombinationFlag(uint32_t v) { m_groupCombination = v; SetCombinationFlagBase(v); }

    // ---- statistics, kept by insertion, removal and the members' state setters ----
    void OnMemberAdded(GGraph* m);
    void OnMemberRemoved(GGraph* m);
    void AddSelected(GGraph* m);
    void RemoveSelected(GGraph* m);
    void AddToOpenList(GGraph* m);
    void RemoveFromOpenList(GGraph* m) { RemoveFrom(m_open, m); }
    void AdjustLockCounts(bool selected, int delta);
    void AdjustSelectedClosed(int delta) { Adjust(m_selectedClosedCount, delta); }
    void AdjustSecondSelectedLine(int delta) { Adjust(m_selectedLine2, delta); }
    static void RemoveFrom(MemberList& list, GGraph* m);

    uint32_t MemberCount() const { return m_memberCount; }
    uint32_t LockedCount() const { return m_lockedCount; }
    uint32_t SelectedLockedCount() const { return m_selectedLockedCount; }
    uint32_t SelectedClosedCount() const { return m_selectedClosedCount; }
    uint32_t OpenSolidCount() const { return m_openSolidCount; }
    uint32_t SelectedOpenSolidCount() const { return m_selectedOpenSolidCount; }
    uint32_t PolygonCount() const { return m_polygonCount; }
    uint32_t SelectedPolygonCount() const { return m_selectedPolygonCount; }
    uint32_t SelectedGroupCount() const { return m_selectedGroupCount; }
    uint32_t SelectedArrayCount() const { return m_selectedArrayCount; }
    uint32_t SelectedDrillCount() const { return m_selectedDrillCount; }
    uint32_t SelectedLineCount1() const { return m_selectedLine1; }
    uint32_t SelectedLineCount2() const { return m_selectedLine2; }
    MemberList& DrillList() { return m_drills; }
    MemberList& OpenList() { return m_open; }
    MemberList& LineList() { return m_lines; }
    MemberList& SolidList() { return m_solids; }
    MemberList& SelectedList() { return m_selected; }
    MemberList& ClosedList() { return m_closedList; }
    MemberList& ArrayList() { return m_arrays; }
    MemberList& GroupList() { return m_groups; }

    // ---- virtual operations ----
    GGraph* Clone() const override;
    void Move(double dx, double dy, double dz) override;
    void Rotate(const GPoint& centre, const double& angle) override;
    void Shear(const GPoint& centre, double kx, double ky) override;
    void Mirror(const GPoint& p1, const GPoint& p2) override;
    void Scale(const GPoint& centre, double sx, double sy) override;
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override;
    void Explode(GGroup* target, Position after, ExplodeMode mode) override;
    void BuildContour(GGroup* target, Position after, const void* params32) override;
    int HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const override;
    void DrawPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth, int32_t viewHeight) override;
    void Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
              int32_t pass1, int32_t pass2, int32_t pass3, int32_t pass4, int32_t fill) override;
    void DrawHandles(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth, int32_t viewHeight,
                     int32_t mode, uint32_t background, const double query[4]) override;
    void SetDomain(GDomain* domain) override;
    void GetBoundRect(GBox& box) const override;
    void SetUnit(double unit) override;
    void SetColor(uint32_t color) override;
    void SetLayerId(uint32_t layerId) override;
    void GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const override;
    void OrientFrom(uint32_t mode, const GPoint& pt, double angle, GPoint& start, GPoint& end, double& outAngle, int allowReverse) override;
    void SetStartNear(const GPoint& pt) override;
    bool Contains(const GPoint& pt) const override;
    void GetMarkPoint(GPoint& pt) const override;
    int Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const override;
    GGroup* GetGeometry() const override;

    static constexpr uint32_t kFlatSize = 2432;

private:
    explicit GGroup(const uint8_t* record);
    static void Adjust(uint32_t& count, int delta);
    Position FinishInsert(GGraph* g, Position pos);
    // InsertAfter and InsertBefore: beside pos when it is on g's layer, else at that layer's tail or head.
    Position InsertBeside(Position pos, GGraph* g, bool after);
    LayerList* BucketOf(GGraph* g);
    bool Transformable() const { return IsMovable() && IsValid() && !IsLocked(); }
    template <typename F> void ForEachMember(bool validOnly, F f) const;
    // A layer's list as it stands, without making it; null for none.
    const LayerList* FindLayerBucket(uint32_t layerId) const;

    uint32_t m_groupCombination = 0;
    uint32_t m_selectedDrillCount = 0;
    uint32_t m_openSolidCount = 0;
    uint32_t m_selectedOpenSolidCount = 0;
    uint32_t m_selectedPolygonCount = 0;
    uint32_t m_polygonCount = 0;
    uint32_t m_selectedLine1 = 0;
    uint32_t m_selectedLine2 = 0;
    uint32_t m_selectedGroupCount = 0;
    uint32_t m_selectedArrayCount = 0;
    uint32_t m_lockedCount = 0;
    uint32_t m_selectedLockedCount = 0;
    uint32_t m_selectedClosedCount = 0;
    uint32_t m_layerMembers[256] = {};
    MemberList m_drills;
    MemberList m_open;
    MemberList m_lines;
    MemberList m_solids;
    MemberList m_selected;
    MemberList m_closedList;
    MemberList m_arrays;
    MemberList m_groups;
    uint32_t m_memberCount = 0;
    uint32_t m_layerCount = 0;
    uint32_t m_layerOrder[256] = {};
    uint32_t m_firstUse[256] = {};
    SHashMap<LayerList> m_buckets;
};
