#pragma once
#include <array>
#include <cstdint>

#include "GOutlineShape.h"
#include "RectParams.h"

// The corner mask's bits: which corners are rounded (the others stay square).
enum RoundCorner : uint8_t {
    kCornerLowerLeft = 1,
    kCornerLowerRight = 2,
    kCornerUpperRight = 4,
    kCornerUpperLeft = 8,
    kAllCorners = 15,
};

// Rectangle given by centre, width, height and an optional corner radius. Its
// corners keep the orientation that rotation, shear and mirroring gave them; the
// outline is one closed polyline built on demand.
class GRectangle : public GOutlineShape {
public:
    static constexpr uint32_t kFlatSize = 2880;
    // Radii up to this stay sharp corners in the outline.
    static constexpr double kMinRoundRadius = 50.0;

    GRectangle();
    GRectangle(const GRectangle& other);
    GRectangle& operator=(const GRectangle& other) { CopyFrom(other); return *this; }
    ~GRectangle() override;
    // Null for a record of another size or with a start node outside 0..7.
    static GRectangle* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GRectangle& other);

    static RectParams* InitRectParams(RectParams* p);
    void GetRectParams(RectParams& p) const;
    void SetRectParams(const RectParams& p);
    void DragCornerNode(const GPoint& node, const GPoint& target);

    GGraph* Clone() const override;
    void Move(double dx, double dy, double dz) override;
    void Rotate(const GPoint& centre, const double& angle) override;
    void Shear(const GPoint& centre, double kx, double ky) override;
    void Mirror(const GPoint& p1, const GPoint& p2) override;
    void Scale(const GPoint& centre, double sx, double sy) override;
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override;
    std::unique_ptr<GLine> MakeOutline() const override;
    int HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const override;
    void DrawHandles(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                     int32_t viewHeight, int32_t mode, uint32_t background, const double query[4]) override;
    void SetUnit(double unit) override;
    void GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const override;
    void OrientFrom(uint32_t mode, const GPoint& pt, double angle, GPoint& start, GPoint& end, double& outAngle,
                    int allowReverse) override;
    void SetStartNear(const GPoint& pt) override;

    const GPoint& Center() const { return m_center; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    double Radius() const { return m_radius; }
    const GPoint& Corner(int i) const { return m_adjust[i & 3]; }
    const GPoint& Node(int i) const { return m_node[i & 7]; }
    uint32_t StartNode() const { return m_startNode; }

private:
    // How the corners lie: rotation a of the width side, a mirror flag and the
    // shear k of the height side.
    struct Orientation {
        double angle = 0.0;
        bool mirrored = false;
        double shear = 0.0;
    };

    explicit GRectangle(const uint8_t* record);
    Orientation CurrentOrientation() const;
    // Puts a polyline built about the centre into the current orientation.
    void Orient(GLine& line, const Orientation& o) const;
    // The label point, the centre, the corners and the nodes: what the transforms move.
    std::array<GPoint*, 14> MovingPoints();
    void RebuildFromCorners();
    void ParamsChanged();

    uint32_t m_cornerGeometry = 0;
    GPoint m_adjust[4];
    GPoint m_node[8];
    uint32_t m_startNode = 0;
    GPoint m_center;
    double m_height = 0.0;
    double m_width = 0.0;
    double m_radius = 0.0;
    uint32_t m_circleToLine = 0;
    uint8_t m_enableCorner = kAllCorners;   // RoundCorner bits
};
