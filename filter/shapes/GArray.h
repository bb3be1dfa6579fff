#pragma once
#include <cstdint>
#include <memory>

#include "ArrayCorner.h"
#include "filter/core/ArrayParamBlock.h"
#include "filter/core/GGraph.h"
#include "filter/core/SList.h"

// Step-and-repeat object: a unit of member graphs (the main group) repeated in a
// grid of rows (along y) and columns (along x), plus leftover graphs output once.
// The copies are generated on demand into a cached result.
class GArray : public GGraph {
public:
    static constexpr uint32_t kFlatHeadSize = 2744;

    GArray();
    GArray(const GArray& other);
    GArray& operator=(const GArray& other) { CopyFrom(other); return *this; }
    ~GArray() override;
    // Reads the array and its members; null for a record that breaks the size rules.
    static GArray* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GArray& other);
    void ClearGroups();

    // ---- members ----
    void AddMember(GGraph* g);
    void AddLeftover(GGraph* g);
    Position GetFirstMember() const;
    Position GetFirstLeftover() const;
    uint32_t CountMembers() const;
    // A copy of a graph by its class; a polygon becomes the polyline of its outline.
    static std::unique_ptr<GGraph> CloneMember(GGraph* g);

    // ---- parameters ----
    void GetArrayParams(ArrayParamBlock& p) const;
    void SetArrayParams(const ArrayParamBlock& p);
    uint32_t GetCoordType() const { return uint32_t(m_coordType); }
    GGroup* GetMainGroup() const { return m_main.get(); }
    GGroup* GetLeftoverGroup() const { return m_leftover.get(); }
    void SetMainGroup(std::unique_ptr<GGroup> g);
    void RemoveLeftoverGroup();
    void RemoveLeftover(GGraph* g);
    GGroup* GetCache() const;
    void CollectCopiesAt(SList<GGraph*>* out, uint32_t row, uint32_t column);
    void HighlightCopiesAt(uint32_t row, uint32_t column, uint32_t colour);
    static void HighlightGraph(GGraph* g, uint32_t colour);
    static void MirrorGroupInBox(GGroup* g, bool flipX, bool flipY);
    // A new start corner, keeping the drawing in its place.
    void ChangeCoordType(uint32_t corner);

    // ---- boxes ----
    GBox UnitBox() const;
    GBox LeftoverBox() const;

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
    void DrawHandles(int32_t, DrawContext*, double, double, int32_t, int32_t, int32_t, uint32_t,
                     const double*) override {}
    void SetDomain(GDomain* domain) override;
    void GetBoundRect(GBox& box) const override;
    void SetUnit(double unit) override;
    void SetColor(uint32_t color) override { StoreColor(color); }
    void SetLayerId(uint32_t layerId) override { StoreLayerId(layerId); }
    void GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const override;
    void OrientFrom(uint32_t mode, const GPoint& pt, double angle, GPoint& start, GPoint& end, double& outAngle,
                    int allowReverse) override;
    void SetStartNear(const GPoint&) override {}
    bool Contains(const GPoint&) const override { return false; }
    void GetMarkPoint(GPoint& pt) const override;
    int Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const override;
    GGroup* GetGeometry() const override { return GetCache(); }
    void IntersectsMembers(GGraph*, int, const GVector&) {}

    const GPoint& Center() const { return m_center; }
    uint32_t Rows() const { return m_row; }
    uint32_t Columns() const { return m_column; }
    // Rows x columns above this make no copies (the values stay): a small file
    // could otherwise ask for billions of them.
    static constexpr uint64_t kMaxCopies = 1000000;
    bool CopiesWithinLimit() const { return uint64_t(m_row) * m_column <= kMaxCopies; }

private:
    // One copy of the grid: its row, grid column and offset.
    struct GridCopy {
        uint32_t r;
        uint32_t p;
        double dx;
        double dy;
    };

    GArray(const uint8_t* record);
    bool Transformable() const { return IsMovable() && IsValid() && !IsLocked(); }
    bool ColumnsTowardsPlusX() const { return ColumnsGrowTowardsPlusX(m_coordType); }
    bool RowsTowardsPlusY() const { return RowsGrowTowardsPlusY(m_coordType); }
    // Centre of the unit box, z the mean of its two z values.
    GPoint UnitCentre(uint32_t strength = kFullStrength);
    GridCopy CopyAt(uint32_t r, uint32_t step, const GBox& unit) const;
    void ApplyMirrors(GGraph& g, const GridCopy& c, const GPoint& centre) const;
    void UndoMirrors(GGraph& g, const GridCopy& c, const GPoint& centre) const;
    void StoreParams(const ArrayParamBlock& p);
    void DropCache();
    void Edited();
    void AfterGroupTransform();
    std::unique_ptr<GGroup> NewMemberGroup();
    // Files a member of the main group or a leftover; one the group refuses is destroyed.
    void AdoptMember(std::unique_ptr<GGraph> g, bool main);
    static GBox GroupBox(GGroup* g);
    static void InsertInto(GGroup* target, Position after, std::unique_ptr<GGraph> g);
    // Builds every copy of the main group and the leftovers into r; positions mark the copies.
    void BuildCopies(GGroup& r, bool markPositions) const;
    // The copies with their positions marked, kept as the cache.
    void BuildCache() const;
    bool SheetMode() const { return !IsMovable() && m_copyLeftOver; }
    uint32_t FeedSections(const GBox& unit) const;

    GPoint m_adjust[4];
    GPoint m_center{0, 0, 0, 0};
    uint32_t m_row = 1;
    uint32_t m_column = 1;
    double m_rowInterval = 0;
    double m_columnInterval = 0;
    double m_rowMismatch = 0;
    double m_columnMismatch = 0;
    uint32_t m_rowXMirror = 0;
    uint32_t m_rowYMirror = 0;
    uint32_t m_columnXMirror = 0;
    uint32_t m_columnYMirror = 0;
    double m_feedHeight = 0;
    ArrayCorner m_coordType = ArrayCorner::PlusXPlusY;
    std::unique_ptr<GGroup> m_main;
    std::unique_ptr<GGroup> m_leftover;
    double m_arrayOffset[3] = {0, 0, 0};
    uint32_t m_firstCut = 1;
    uint32_t m_copyLeftOver = 0;
    mutable GBox m_unitBox;       // the last measured boxes
    mutable GBox m_leftoverBox;
    mutable std::unique_ptr<GGroup> m_cache;
};
