#pragma once
#include <cstdint>
#include <memory>

#include "filter/core/GGraph.h"
#include "filter/core/SList.h"
#include "filter/core/SOwnedList.h"
#include "LeadParams.h"

class GEllipse;
class GLine;

// A compound contour: polylines and arcs processed as one path, with a generated
// head lead and tail lead unless the mix is in group mode. Every geometric
// operation works on the processing list: head lead, members, tail lead.
class GMix : public GGraph {
public:
    using GraphList = SList<GGraph*>;
    using OwnedGraphs = SOwnedList<GGraph>;
    using ItemPos = GraphList::Position;

    static constexpr uint32_t kFlatHeadSize = 2520;

    GMix();
    GMix(const GMix& other);
    GMix& operator=(const GMix& other) { CopyFrom(other); return *this; }
    ~GMix() override;
    static GMix* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GMix& other);

    // ---- members (the mix takes them; null when refused) ----
    ItemPos AddMember(GGraph* g);
    ItemPos AddHead(GGraph* g);
    ItemPos InsertAfter(ItemPos pos, GGraph* g);
    ItemPos InsertBefore(ItemPos pos, GGraph* g);
    ItemPos InsertAfterMember(GGraph* existing, GGraph* g);
    ItemPos InsertBeforeMember(GGraph* existing, GGraph* g);
    ItemPos RemoveMember(ItemPos pos, bool destroy);
    void ClearMembers();
    uint32_t CountValidMembers() const;
    bool IsEmpty() const { return m_members.IsEmpty(); }
    const GraphList& Members() const { return m_members; }

    // ---- processing list ----
    ItemPos FirstItem() const;
    ItemPos LastItem(bool validOnly = false) const;
    ItemPos NextItem(ItemPos pos) const;
    ItemPos PrevItem(ItemPos pos, bool validOnly = false) const;
    const GraphList& ProcessList() const;
    uint32_t ProcessCount() const;
    void BuildLeads() const;
    // One lead, computed and handed over without being stored (the caller owns it).
    std::unique_ptr<GGraph> GetLead(bool head);

    void SetMixGroupMode(uint32_t v) { m_groupMode = v; }
    uint32_t GetMixGroupMode() const { return m_groupMode; }
    void SetMixParams(const LeadParams& p);
    void GetMixParams(LeadParams& p) const { p = m_lead; }
    void ExplodeMembers(GGroup* target);
    void DropBoundRect() { InvalidateBox(); }
    GBox ProcessedBoundRect();
    int IntersectsMembers(GGraph* other, int useOffset, const GVector& offset);

    // ---- virtual operations ----
    GGraph* Clone() const override;
    void Move(double dx, double dy, double dz) override;
    void Rotate(const GPoint& centre, const double& angle) override;
    void Shear(const GPoint& centre, double kx, double ky) override;
    void Mirror(const GPoint& p1, const GPoint& p2) override;
    void Scale(const GPoint& centre, double sx, double sy) override;
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override;
    void Explode(GGroup* target, Position after, ExplodeMode mode) override;
    void BuildContour(GGroup*, Position, const void*) override {}
    int HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const override;
    void DrawPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                     int32_t viewHeight) override;
    void Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
              int32_t pass1, int32_t pass2, int32_t pass3, int32_t pass4, int32_t fill) override;
    void DrawHandles(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                     int32_t viewHeight, int32_t mode, uint32_t background, const double query[4]) override;
    void SetDomain(GDomain* domain) override;
    void GetBoundRect(GBox& box) const override;
    void SetUnit(double unit) override;
    void SetColor(uint32_t color) override;
    void SetLayerId(uint32_t layerId) override;
    void GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const override;
    void OrientFrom(uint32_t mode, const GPoint& pt, double angle, GPoint& start, GPoint& end, double& outAngle,
                    int allowReverse) override;
    void SetStartNear(const GPoint&) override {}
    bool Contains(const GPoint& pt) const override;
    void GetMarkPoint(GPoint& pt) const override;
    int Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const override;
    GGroup* GetGeometry() const override;

private:
    GMix(const uint8_t* record);
    bool Transformable() const { return IsMovable() && IsValid() && !IsLocked(); }
    // The items every walk and transform uses: the processing list, else the members.
    const GraphList& Items() const;
    template <typename F> void ForEachItem(F f) const;
    void DropDerived();
    void DropLeads() const;
    // Explodes the items into a new cache group with the given mask.
    void BuildCache(ExplodeMode mode) const;
    ItemPos Adopt(GGraph* g, ItemPos at, bool after);
    // Checks and takes a new member; an inserted closed one may close an open mix.
    ItemPos Admit(GGraph* g, ItemPos at, bool after, bool mayClose);
    ItemPos PositionOf(GGraph* g) const;
    void AfterTransform();
    // Lead builders by the first member's kind; null when no lead results.
    std::unique_ptr<GGraph> CircleLead(GEllipse& e, bool head) const;
    std::unique_ptr<GGraph> LineLead(GLine& m, bool head) const;
    std::unique_ptr<GGraph> ArcLeadOnLine(GLine& m, bool head, const GPoint& S, const GPoint& N, bool ccw) const;
    std::unique_ptr<GGraph> NewArcLead(const GPoint& centre, double z, double radius, double start, double end, uint32_t dir) const;
    std::unique_ptr<GLine> NewLeadLine() const;

    // the exploded items and the leads, built on demand
    mutable std::unique_ptr<GGroup> m_cache;
    uint32_t m_groupMode = 0;
    mutable LeadParams m_lead;   // building a lead stores its corrected length and angle
    mutable bool m_built = false;
    mutable OwnedGraphs m_leads;
    mutable GraphList m_process;   // the leads and members, owned by those lists
    OwnedGraphs m_members;
};
