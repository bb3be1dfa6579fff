#pragma once
#include <cstdint>
#include <memory>

#include "BarcodeSymbology.h"
#include "filter/barcode/content/ContentElement.h"
#include "FlatBarcodeRecord.h"
#include "ModuleFillMode.h"
#include "filter/core/BarcodeParams.h"
#include "filter/core/CharTable.h"
#include "filter/core/ContentElementList.h"
#include "filter/core/FillAttr.h"
#include "filter/core/FontAttr.h"
#include "filter/core/GGraph.h"
#include "filter/core/SList.h"
#include "filter/barcode/qr/QrOptions.h"

class GGroup;
class GLine;

// A barcode or 2-D code on the drawing (type 4): the symbology, its text (typed
// or assembled from content elements), the options of every symbology, the
// placement frame, the readable text's font and a cache of generated geometry.
//
// Some callers name fields differently; they are these:
//   VariableContent = ContentEnabled, SymbolWidth = EncodedWidth,
//   SymbolHeight = BarHeight, AztecOption1/2 = AztecFlag1/2,
//   CustomColumns = CustomCols, the generated group = Geometry with its flag
//   GeometryValid, the symbol group = PlainGeometry.
class GBarcode : public GGraph {
public:
    using ElementList = ContentElementList;
    static constexpr uint32_t kTextUnits = 3072;
    static constexpr uint32_t kFlagsWord = 0x72;

    GBarcode();
    GBarcode(const GBarcode& other);
    GBarcode& operator=(const GBarcode&) = delete;
    ~GBarcode() override;
    // Null for a record shorter than its fixed part or not of type 4.
    static GBarcode* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GBarcode& other);

    void GetBarcodeParams(BarcodeParams& p);
    void SetBarcodeParams(const BarcodeParams& p);
    static bool RectMaskIsEmpty(const double mask[4]);

    // The content engine: rebuilds Text from the elements. -1 when the content is
    // not variable, 1 when an element with a stop setting reached its end, else 0.
    int32_t UpdateVariableContent(int32_t advance, uint32_t steps, int32_t gate);
    void ClearContentElements();

    // ---- helpers of generation and output ----
    // A new copy of a graph by its type code (a polygon as its first line), or null.
    GGraph* CopyGraph(const GGraph* source) const;
    static bool PointInRect(double x, double y, double left, double top, double right, double bottom);
    static void ExplodeClosedMembers(GGroup* group, GGroup* target);
    static void RemoveClosedMembers(GGroup* group);

    // ---- encoders (each appends to the working group and returns the symbol width) ----
    uint32_t EncodePdf417(GGroup* g);
    uint32_t EncodeQrCode(GGroup* g);
    int32_t BuildQrGeometry(GGroup* out);
    // The spiral of the cell around the centre (Data Matrix, Aztec and custom
    // fields, or the QR Code ones); the number of points made.
    long AddModuleSpiral(GGroup* group, const GPoint& centre);
    long AddQrModuleSpiral(GGroup* group, const GPoint& centre);
    // A new polyline with the barcode's layer, colour, process flag, domain and unit.
    std::unique_ptr<GLine> NewLine() const;
    uint32_t EncodeDataMatrix(GGroup* g, const char16_t* text);
    uint32_t EncodeGs1DataMatrix(GGroup* g);
    bool BuildAztec(GGroup* g, uint32_t* width);
    uint32_t BuildCustomMatrix(GGroup* g);
    // 1 when the text may be encoded in the symbology, 0 (with LastError) when not.
    int ValidateContent(const char16_t* text, uint32_t type);
    // Output stage.
    void CutByMask(GGroup* group, int topLevel);
    void BuildHatchFill(GGroup* group, uint32_t layerId, uint32_t color, const FillAttr& attr);
    void ClipHatchByMask(GGroup* group);
    int IntersectMaskBorder(const GPoint& p, const GPoint& q, GPoint& out) const;

    // QR Code module grid the encoder leaves for the geometry builder: [column][row].
    static constexpr int kQrMax = 177;
    int32_t QrModuleCount = 21;
    uint8_t QrModules[kQrMax * kQrMax] = {};

    // ---- accessors ----
    void GetText(char16_t* buffer) const;   // all 3072 units
    void SetVariableContent(uint32_t v) { ContentEnabled = v; }
    uint32_t IsVariableContent() const { return ContentEnabled; }
    uint32_t IsFilled() const { return Fill; }
    GGroup* GetSymbolGroup() const { return PlainGeometry.get(); }

    // ---- virtual operations ----
    GGraph* Clone() const override;
    void Move(double dx, double dy, double dz) override;
    void Rotate(const GPoint& centre, const double& angle) override;
    void Shear(const GPoint& centre, double kx, double ky) override;
    void Mirror(const GPoint& p1, const GPoint& p2) override;
    void Scale(const GPoint& centre, double sx, double sy) override;
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override;
    void Explode(GGroup* target, Position after, ExplodeMode mask) override;
    void BuildContour(GGroup* target, Position after, const void* params32) override;
    int HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const override;
    void DrawPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                     int32_t viewHeight) override;
    void Draw(double, DrawContext*, DrawContext*, DrawContext*, const GVector&, int32_t, int32_t, int32_t, int32_t,
              int32_t) override {}
    void DrawHandles(int32_t, DrawContext*, double, double, int32_t, int32_t, int32_t, uint32_t,
                     const double*) override {}
    void SetDomain(GDomain* domain) override;
    void GetBoundRect(GBox& box) const override;
    void SetUnit(double unit) override { StoreUnit(unit); }
    void SetColor(uint32_t color) override;
    void SetLayerId(uint32_t layerId) override;
    void GetEndPoints(uint32_t, const GPoint&, GPoint&, GPoint&) const override {}
    void OrientFrom(uint32_t, const GPoint&, double, GPoint&, GPoint&, double&, int) override {}
    void SetStartNear(const GPoint&) override {}
    bool Contains(const GPoint&) const override { return false; }
    void GetMarkPoint(GPoint& pt) const override;
    int Intersects(GGraph*, int, const GVector&, GPoint*) const override { return 0; }
    GGroup* GetGeometry() const override { return nullptr; }

    // ---- fields ----
    char16_t Text[kTextUnits];
    GPoint adjust[4];
    GPoint center;
    uint32_t Type = 0;
    uint32_t Height = 24500;
    double BarHeight = 0.0;
    uint32_t NarrowWidth = 330;
    uint32_t EncodedWidth = 0;
    uint32_t Code39Checksum = 0;
    uint32_t Reverse = 0;
    uint32_t BWReverse = 0;
    uint32_t ShortPDF417 = 0;
    double Top_Space = 10.0;
    double Left_Space = 10.0;
    double Middle_Space = 10.0;
    double Right_Space = 10.0;
    double Bottom_Space = 10.0;
    char16_t ResultText[kTextUnits];
    uint32_t Pdf_ErrorLevel = 0;
    uint32_t Pdf_Row = 3;
    uint32_t Pdf_Col = 3;
    QrLevel QRCode_Level = QrLevel::L;
    uint32_t QRCode_Version = 0;
    uint32_t QRCode_AutoExtent = 1;
    int32_t QRCode_MaskNo = -1;
    uint32_t DM_Row = 10;
    uint32_t DM_Col = 10;
    uint32_t DM_AutoSize = 1;
    ModuleFillMode DM_FillMode = ModuleFillMode::Outline;
    uint32_t DM_FillInterval = 50;
    uint32_t DM_Radius = 200;
    uint32_t DM_PointDelay = 10000;
    uint32_t DM_RectSize = 330;
    uint32_t DM_DotBegin = 0;
    uint32_t QRCode_DotBegin = 0;
    ModuleFillMode QRCode_FollMode = ModuleFillMode::Outline;
    uint32_t QRCode_PointDelay = 10000;
    uint32_t QRCode_Radius = 200;
    uint32_t QRCode_Size = 330;
    uint32_t FixedSize = 0;
    uint32_t QRCode_Interval = 50;
    QrMode QRCode_ContentIdx = QrMode::Automatic;
    FillAttr Fill_Attr = FillAttr{1, 0, 100.0, 0.0, 3, 0};
    uint32_t Fill = 0;
    uint32_t IgnoreLB = 1;
    uint32_t IgnoreSpace = 0;
    uint32_t SaveInDB = 0;
    uint32_t CheckMarked = 0;
    uint32_t DefaultTableName = 1;
    char16_t TableName[256];
    uint32_t QRCode_MultipleDotN = 1;
    uint32_t QRcode_DelBlock = 0;
    uint32_t QRcode_DelBlock_Num = 5;
    struct CharTable CharTable;
    uint32_t ContentEnabled = 0;
    struct EmbeddedRecord EmbeddedRecord;
    uint32_t ContentReserved1 = 0;
    uint32_t ContentReserved2 = 0;
    ElementList Elements;
    FontAttr TextFont;
    double Barcode_RectMask[4] = {0, 0, 0, 0};   // left, top, right, bottom
    uint32_t AztecFlag1 = 0;
    uint32_t AztecFlag2 = 0;
    uint32_t CustomRows = 5;
    uint32_t CustomCols = 5;
    std::unique_ptr<GGroup> Geometry;
    uint32_t GeometryValid = 0;
    std::unique_ptr<GGroup> PlainGeometry;
    mutable uint32_t LastError = 0;   // of the last call, a const one too

private:
    explicit GBarcode(const uint8_t* record);
    void SetBaseDefaults();
    void SetDefaults();
    // Every attribute but the elements.
    void CopyParamsTo(BarcodeParams& p) const;
    // Destroys the generated group and clears its flag.
    void DropGeometry();
    bool CanTransform();
    // Generates when the cache is stale; false (LastError 6) when no group exists after.
    bool EnsureGeometry() const;
    // Explode without a target, for the queries that need the generated group.
    void ExplodeForQuery(ExplodeMode mask) const;
    // Applies a point transform to the label point, the frame and the centre, then
    // the same transform to the cached groups.
    template <typename PointFn, typename GroupFn> void TransformAll(PointFn onPoint, GroupFn onGroup);
    void AppendElementCopies(const ElementList& from);
    void ReadFlatFields(const uint8_t* record);
    // The generation steps after the cache check.
    void Generate(GGroup* target, Position after);
    bool FrameIsUsable() const;
    bool OptionsInRange();
    uint32_t RunEncoder(GGroup* work);
    void PlaceSymbol(GGroup* work);
    std::unique_ptr<GGroup> PlainOutput(GGroup* work);
    std::unique_ptr<GGroup> HatchOutput(GGroup* work);
    std::unique_ptr<GGroup> NewOutputGroup() const;
    // Sets a code unless one is already set.
    void Fail(uint32_t code) { if (!LastError) LastError = code; }
    friend class ModuleCells;
};
