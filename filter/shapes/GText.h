#pragma once
#include <cstdint>
#include <memory>

#include "filter/core/GGraph.h"
#include "LOGFONTW.h"
#include "TextParams.h"

// Text object: parameters of a string set in a TrueType or SHX font, fitted
// into a four-corner frame. Its drawable form, the outline group of polylines,
// is generated on demand by the installed outline generator and cached.
class GText : public GGraph {
public:
    static constexpr uint32_t kFlatSize = 5888;
    static constexpr double kReference = 25400.0;  // side of the square the frame maps

    // Fills `out` (an empty group carrying the text's domain and layer id) with
    // the text's polylines. trueTypeFactor is the height factor kept between
    // generations (0 for a new text). Returns false when generation is abandoned;
    // the text then has no outline and whatever was put into `out` is dropped.
    using OutlineGenerator = bool (*)(const GText& text, double* trueTypeFactor, GGroup* out);
    static void SetOutlineGenerator(OutlineGenerator generator);
    static OutlineGenerator GetOutlineGenerator();

    // The frame taken apart: rotation, mirroring, shear and scale of the unit square.
    struct FrameParts {
        double angle = 0.0;
        bool mirrored = false;
        double shear = 0.0;
        double sx = 1.0;
        double sy = 1.0;
    };
    static FrameParts DecomposeFrame(const GPoint frame[4]);

    GText();
    GText(const GText& other);
    GText& operator=(const GText& other) { CopyFrom(other); return *this; }
    ~GText() override;
    // Null for a record that is not a well-formed text record of `size` bytes.
    static GText* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GText& other);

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
    void SetStartNear(const GPoint& pt) override;
    bool Contains(const GPoint& pt) const override;
    void GetMarkPoint(GPoint& pt) const override;
    int Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const override;
    GGroup* GetGeometry() const override;

    void GetTextParams(TextParams& out) const;
    void SetTextParams(const TextParams& in);

    const char16_t* Content() const { return m_content; }
    const char16_t* FontPath() const { return m_fontPath; }
    const char16_t* BigFontPath() const { return m_bigFontPath; }
    const GPoint& Frame(int i) const { return m_adjust[i & 3]; }
    const GPoint& Center() const { return m_center; }
    const LOGFONTW& Font() const { return m_font; }
    uint32_t ArrayWay() const { return m_arrayWay; }
    double CharDist() const { return m_charDist; }
    double ArcRadius() const { return m_arcRadius; }
    uint32_t FontType() const { return m_fontType; }
    double LineInterval() const { return m_lineInterval; }
    uint32_t Align() const { return m_align; }
    double TextHeight() const { return m_textHeight; }
    uint32_t ShowCircle() const { return m_showCircle; }
    const GPoint& OrgCenter() const { return m_orgCenter; }
    const GPoint& ArcCenter() const { return m_arcCenter; }
    double ReferenceSize() const { return m_reference; }
    double TrueTypeFactor() const { return m_trueTypeFactor; }
    bool HasOutline() const { return m_outline != nullptr; }

private:
    explicit GText(const uint8_t* record);
    bool Transformable() const { return IsMovable() && IsValid() && !IsLocked(); }
    // The points that every transform moves: label point, frame, center and,
    // along an arc, the arc centre.
    template <typename F> void ForEachPlacedPoint(F f);
    GGroup* Outline() const;  // generates when needed; null when none could be made
    // A new group with the generated outline, not yet filed; null when none could be made.
    std::unique_ptr<GGroup> GenerateOutline() const;
    // Keeps a generated outline as the cache, filed under the layer and with the text's attributes.
    void KeepOutline(std::unique_ptr<GGroup> outline) const;
    bool HasOutlineMembers() const;
    void DropOutline();
    GPoint CrossingWith(GGraph* other, const GVector& offset) const;
    // Takes members out of the outline and files them again under newId: those
    // valid ones under oldId when onlyFrom is set, else every one not under newId.
    void RefileOutline(bool onlyFrom, uint32_t oldId, uint32_t newId) const;

    char16_t m_content[1024];
    char16_t m_fontPath[260];
    char16_t m_bigFontPath[260];
    GPoint m_adjust[4];
    GPoint m_center;
    LOGFONTW m_font;
    uint32_t m_arrayWay = 0;
    double m_charDist = 0.0;
    double m_arcRadius = 0.0;
    uint32_t m_fontType = 0;
    double m_lineInterval = 0.0;
    uint32_t m_align = 0;
    double m_textHeight = 10000.0;
    uint32_t m_showCircle = 0;
    GPoint m_orgCenter;
    GPoint m_arcCenter;

    double m_reference = kReference;
    // the generated outline and the factor its generation measured
    mutable std::unique_ptr<GGroup> m_outline;
    mutable double m_trueTypeFactor = 0.0;
};
