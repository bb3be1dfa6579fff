#pragma once
#include <cstdint>
#include <memory>

#include "ExplodeMode.h"
#include "GBox.h"
#include "GPoint.h"
#include "GVector.h"
#include "GraphType.h"
#include "SList.h"

class GGroup;
class GDomain;
namespace drawfilter::platform { class DrawContext; }
using drawfilter::platform::DrawContext;  // the drawing context of the platform layer
struct FlatGraphRecord;

// Abstract base of every object of the filter's model.
class GGraph {
public:
    using Position = GGraph**;   // a member's handle in its group's layer list

    GGraph();
    GGraph(const GGraph& other);
    GGraph& operator=(const GGraph&) = delete;

    // ---- virtual operations, in slot order ----
    virtual ~GGraph();
    virtual GGraph* Clone() const = 0;
    virtual void Move(double dx, double dy, double dz) = 0;
    virtual void Rotate(const GPoint& centre, const double& angle) = 0;
    virtual void Shear(const GPoint& centre, double kx, double ky) = 0;
    virtual void Mirror(const GPoint& p1, const GPoint& p2) = 0;
    virtual void Scale(const GPoint& centre, double sx, double sy) = 0;
    // Record size; writes only when buffer is not null and capacity >= size. 0 when not valid.
    virtual uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const = 0;
    virtual void Explode(GGroup* target, Position after, ExplodeMode mode) = 0;
    virtual void BuildContour(GGroup* target, Position after, const void* params32) = 0;
    virtual int HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const = 0;
    virtual void DrawPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth, int32_t viewHeight) = 0;
    virtual void Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
                      int32_t pass1, int32_t pass2, int32_t pass3, int32_t pass4, int32_t fill) = 0;
    virtual void DrawHandles(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth, int32_t viewHeight,
                             int32_t mode, uint32_t background, const double query[4]) = 0;
    virtual void SetDomain(GDomain* domain) = 0;
    virtual void GetBoundRect(GBox& box) const = 0;
    virtual void SetUnit(double unit) = 0;
    virtual void SetColor(uint32_t color) = 0;
    virtual void SetLayerId(uint32_t layerId) = 0;
    virtual void GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const = 0;
    virtual void OrientFrom(uint32_t mode, const GPoint& pt, double angle, GPoint& start, GPoint& end, double& outAngle, int allowReverse) = 0;
    virtual void SetStartNear(const GPoint& pt) = 0;
    virtual bool Contains(const GPoint& pt) const = 0;
    virtual void GetMarkPoint(GPoint& pt) const = 0;
    virtual int Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const = 0;
    virtual GGroup* GetGeometry() const = 0;

    // ---- copying ----
    void CopyBase(const GGraph& other);

    // ---- state setters that keep the owner group's bookkeeping ----
    void SetSelected(uint32_t v);
    void SetLock(uint32_t v);
    void SetValid(uint32_t v);
    void SetClosed(uint32_t v);

    // ---- texts; every buffer argument comes with its size in code units ----
    void SetName(const char16_t* text);
    void SetPathName(const char16_t* text);
    void SetShopId(const char16_t* text);
    void SetShowText(const char16_t* text);
    // Name with terminator, cut to fit; returns the units written (without terminator).
    uint32_t GetName(char16_t* buffer, uint32_t size) const;
    // At most min(256, size) units, no terminator added (as the record fields).
    uint32_t GetPathName(char16_t* buffer, uint32_t size) const;
    uint32_t GetShopId(char16_t* buffer, uint32_t size) const;
    int GetShowText(char16_t* buffer, uint32_t size) const;
    const char16_t* Name() const { return m_name; }
    const char16_t* PathName() const { return m_pathName; }
    const char16_t* ShopId() const { return m_shopId; }
    const char16_t* ShowText() const { return m_showText; }
    void UpdateShowText();

    // ---- label point and nesting values ----
    GPoint GetLabelPoint();
    void SetLabelPoint(const GPoint& p);
    bool IsLabelPointSet() const { return m_labelPointSet != 0; }
    void ClearManualNest();
    int GetManualDot(uint32_t i, GPoint& p) const;
    int SetManualDot(uint32_t i, const GPoint& p);
    int GetManualAngle(uint32_t i, double& a) const;
    int SetManualAngle(uint32_t i, double a);
    void GetNestAngles(double out[4]) const;
    void SetNestAngles(const double in[4]);

    // ---- plain fields ----
    int32_t ObjectId() const { return m_objectId; }
    void SetObjectId(int32_t v) { m_objectId = v; }
    uint32_t LayerId() const { return m_layerId; }
    uint32_t Type() const { return m_type; }
    uint32_t ExplodeMask() const { return m_explodeMask; }
    // True when the stored explode mask shares a bit with the mode.
    bool Answers(ExplodeMode mode) const { return (m_explodeMask & BitsOf(mode)) != 0; }
    uint32_t Color() const { return m_color; }
    uint32_t Process() const { return m_process; }
    void SetProcess(uint32_t v) { m_process = v; }
    uint32_t IsSelected() const { return m_selected; }
    uint32_t IsLocked() const { return m_locked; }
    uint32_t IsValid() const { return m_valid; }
    uint32_t IsClosed() const { return m_closed; }
    uint32_t CombinationFlag() const { return m_combinationFlag; }
    void SetCombinationFlagBase(uint32_t v) { m_combinationFlag = v; }
    uint32_t IsMovable() const { return m_movable; }
    void SetMovable() { m_movable = 1; }
    bool IsBoxValid() const { return m_boxValid != 0; }
    void InvalidateBox() const { m_boxValid = 0; }
    double Unit() const { return m_unit; }
    uint32_t NumberLmt() const { return m_numberLmt; }
    void SetNumberLmt(uint32_t v) { m_numberLmt = v; }
    uint32_t CopyNumber() const { return m_copyNumber; }
    void SetCopyNumber(uint32_t v) { m_copyNumber = v; }
    GGraph* Master() const { return m_master; }
    void SetMaster(GGraph* m) { m_master = m; }
    uint32_t TotalNumber() const { return m_totalNumber; }
    void SetTotalNumber(uint32_t v) { m_totalNumber = v; }
    uint32_t NestFlag() const { return m_nestFlag; }
    void SetNestFlag(uint32_t v) { m_nestFlag = v; }
    uint32_t NestAngleIdx() const { return m_nestAngleIdx; }
    void SetNestAngleIdx(uint32_t v) { m_nestAngleIdx = v; }
    uint32_t NestPriority() const { return m_nestPriority; }
    void SetNestPriority(uint32_t v) { m_nestPriority = v; }
    uint32_t NestType() const { return m_nestType; }
    void SetNestType(uint32_t v) { m_nestType = v; }
    uint32_t NestColor() const { return m_nestColor; }
    void SetNestColor(uint32_t v) { m_nestColor = v; }
    uint32_t NestLayerNum() const { return m_nestLayerNum; }
    void SetNestLayerNum(uint32_t v) { m_nestLayerNum = v; }
    uint32_t ManualNestFlag() const { return m_manualNestFlag; }
    void SetManualNestFlag(uint32_t v) { m_manualNestFlag = v; }
    uint32_t EnablePathOpt() const { return m_enablePathOpt; }
    void SetEnablePathOpt(uint32_t v) { m_enablePathOpt = v; }
    uint32_t ShowTextFlag() const { return m_showTextFlag; }
    void SetShowTextFlag(uint32_t v) { m_showTextFlag = v; }
    uint32_t SizeLabelSwitch() const { return m_sizeLabelSwitch; }
    // Flag that the name is still the default one (1 when made and after every copy).
    uint32_t DefaultName() const { return m_defaultName; }
    void SetDefaultName(uint32_t v) { m_defaultName = v; }
    // Row and column of a copy that an array generated; 0xFFFFFFFF otherwise.
    uint32_t ArrayRow() const { return m_arrayRow; }
    uint32_t ArrayColumn() const { return m_arrayColumn; }
    void SetArrayPosition(uint32_t row, uint32_t column) { m_arrayRow = row; m_arrayColumn = column; }
    void SetSizeLabelSwitch(uint32_t v) { m_sizeLabelSwitch = v; }
    GGroup* Owner() const { return m_owner; }
    GDomain* Domain() const { return m_domain; }
    Position GetPosition() const { return m_position; }

    // Bookkeeping links, set by the group that takes the object.
    void SetOwner(GGroup* g) { m_owner = g; }
    void SetPosition(Position p) { m_position = p; }

    // ---- geometry helpers ----
    void GetSize(GVector& out);
    int IsInsideBox(const GBox& box);
    // Whether a polyline runs through a box (moved by the offset when useOffset is
    // set): the first non-zero SegmentRectTest of its segments, else 0.
    static int IntersectSegment(GGraph* polyline, const GBox& box, int useOffset, const GVector& offset);

    // ---- label ----
    // Draws ShowText at the label point (or the box centre). previewFlag is set by
    // Draw: no view culling, and with both mapDc and memDc the text is rendered on
    // memDc and stretched onto dc at the mapped anchor.
    void DrawShowText(double scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                      int32_t viewHeight, int32_t maxTextHeight, int32_t previewFlag, DrawContext* mapDc,
                      DrawContext* memDc);

protected:
    // From the common part of a record; the caller has checked that 2424 bytes are there.
    explicit GGraph(const uint8_t* record);
    // Writes "FLAT", type, size and the common part; the buffer holds at least 2424 bytes.
    void WriteFlatCommon(uint8_t* buffer, uint32_t size) const;
    // CopyBase for an object that stays where it is: owner, domain and list handle
    // are kept; closure, the label point flag and a valid box come from other.
    void CopyBaseInPlace(const GGraph& other);
    // Marks this box and the owner's box invalid.
    void InvalidateBoxes();
    // The plain field setters without bookkeeping, for the classes themselves.
    void StoreLayerId(uint32_t v) { m_layerId = v; }
    void StoreColor(uint32_t v) { m_color = v; }
    void StoreUnit(double v) { m_unit = v; }
    void StoreDomain(GDomain* d) { m_domain = d; }
    void StoreClosed(uint32_t v) { m_closed = v; }
    void StoreType(uint32_t v) { m_type = v; }
    void StoreExplodeMask(uint32_t v) { m_explodeMask = v; }
    void StoreMovable(uint32_t v) { m_movable = v; }
    void StoreBox(const GBox& b) const { m_box = b; m_boxValid = 1; }
    void StoreLabelPoint(const GPoint& p, uint32_t set) { m_labelPoint = p; m_labelPointSet = set; }
    const GBox& CachedBox() const { return m_box; }
    GPoint& LabelPointRef() { return m_labelPoint; }
    // The stored label point as it is, without measuring one.
    const GPoint& StoredLabelPoint() const { return m_labelPoint; }

private:
    // Nesting angles and manual nest points: most objects keep the defaults,
    // so they are kept aside, made when one is set or read.
    struct NestValues {
        double nestAngle[4] = {0.0, 999999.0, 999999.0, 999999.0};
        GPoint manualDot[5];
        double manualAngle[3] = {0.0, 0.0, 0.0};
    };
    const NestValues& Nest() const;
    NestValues& NestForWrite();

    static void FreeText(char16_t*& t);
    static void StoreText(char16_t*& t, const char16_t* text);

    char16_t* m_name = nullptr;
    [[maybe_unused]] uint32_t m_reserved0 = 0;
    int32_t m_objectId = -1;
    uint32_t m_layerId = 0xFFFFFFFF;
    uint32_t m_type = GT_BASE;
    uint32_t m_explodeMask = 0;
    uint32_t m_color = 0;
    uint32_t m_process = 1;
    uint32_t m_selected = 0;
    uint32_t m_locked = 0;
    uint32_t m_valid = 1;
    uint32_t m_closed = 0;
    uint32_t m_combinationFlag = 0;
    uint32_t m_movable = 0;
    uint32_t m_labelPointSet = 0;
    mutable uint32_t m_boxValid = 0;   // the box is a cache the queries fill
    GPoint m_labelPoint;
    mutable GBox m_box;
    double m_unit = 50.0;
    uint32_t m_defaultName = 1;
    uint32_t m_numberLmt = 9999;
    uint32_t m_copyNumber = 0;
    GGraph* m_master = nullptr;
    uint32_t m_totalNumber = 9999;
    uint32_t m_nestFlag = 1;
    uint32_t m_nestAngleIdx = 3;
    [[maybe_unused]] uint32_t m_reserved1 = 0;
    uint32_t m_nestPriority = 30;
    uint32_t m_nestType = 0;
    char16_t* m_shopId = nullptr;
    uint32_t m_nestColor = 0;
    uint32_t m_nestLayerNum = 1;
    int32_t m_reserved2 = -1;
    int32_t m_reserved3 = -1;
    uint32_t m_manualNestFlag = 0;
    std::unique_ptr<NestValues> m_nest;
    uint32_t m_enablePathOpt = 1;
    char16_t* m_pathName = nullptr;
    uint32_t m_showTextFlag = 0;
    char16_t* m_showText = nullptr;
    double m_reservedValue = 0.0;
    GGroup* m_owner = nullptr;
    GDomain* m_domain = nullptr;
    Position m_position = nullptr;
    uint32_t m_sizeLabelSwitch = 0;
    uint32_t m_arrayRow = 0xFFFFFFFF;
    uint32_t m_arrayColumn = 0xFFFFFFFF;
};

// Segment helpers on x and y.
int SegmentsCrossTest(const GPoint& a, const GPoint& b, const GPoint& c, const GPoint& d);
int SegmentRectTest(const GPoint& a, const GPoint& b, const GBox& box);
int SegmentIntersect(const GPoint& a, const GPoint& b, const GPoint& c, const GPoint& d, double* x, double* y);
int SegmentsCross(const GPoint& a, const GPoint& b, const GPoint& c, const GPoint& d, GPoint& out);
