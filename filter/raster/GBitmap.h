#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "BitmapParams.h"
#include "DibHeader.h"
#include "filter/core/GGraph.h"

class GLine;

// Raster image of the model: a DIB placed as a quadrilateral, with the parameters
// that turn it into scan lines, one-bit or grey bitmaps, traced outlines and previews.
class GBitmap : public GGraph {
public:
    static constexpr uint32_t kExplodeMask = 0xF0;
    static constexpr uint32_t kHeaderOffset = 2712;   // image header in the record
    static constexpr uint32_t kTableOffset = 2752;    // colour table in the record
    // Largest working raster, in pixels (each a byte); bigger ones give nothing.
    static constexpr uint64_t kMaxRasterPixels = uint64_t(1) << 31;

    GBitmap();
    GBitmap(const GBitmap& other);
    GBitmap& operator=(const GBitmap& other) { CopyFrom(other); return *this; }
    ~GBitmap() override;
    // A bitmap from a type-6 record of the given size; null when the header, the
    // colour table or the pixel rows do not lie inside the record.
    static GBitmap* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GBitmap& other);
    void ReleaseImage();

    // ---- parameters and image ----
    void GetBitmapParams(BitmapParams& p) const;
    // False (nothing changed) when the block's header is shorter than 40 bytes or its
    // rows would not fit the image bytes held.
    bool SetBitmapParams(const BitmapParams& p);
    // A whole BMP file in memory; 0 and no change when it is not a sound BMP.
    int LoadBmp(const uint8_t* data, size_t length);
    // Without data, length receives the file size; with data, 0 when length is too small.
    int SaveBmp(uint8_t* data, size_t& length);
    uint32_t WriteFlatHeader(uint32_t capacity, uint8_t* buffer);

    // ---- virtual operations ----
    GGraph* Clone() const override;
    void Move(double dx, double dy, double dz) override;
    void Rotate(const GPoint& centre, const double& angle) override;
    void Shear(const GPoint& centre, double kx, double ky) override;
    void Mirror(const GPoint& p1, const GPoint& p2) override;
    void Scale(const GPoint& centre, double sx, double sy) override;
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override;
    void Explode(GGroup* target, Position after, ExplodeMode mask) override;
    void BuildContour(GGroup*, Position, const void*) override {}
    int HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const override;
    void DrawPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                     int32_t viewHeight) override;
    // referenceDc, targetDc, the label value (passed as a context), the view origin
    // and the view's extent as xFrom, xTo, yFrom, yTo.
    void Draw(double unused, DrawContext* referenceDc, DrawContext* targetDc, DrawContext* labelValue,
              const GVector& origin, int32_t xFrom, int32_t xTo, int32_t yFrom, int32_t yTo, int32_t) override;
    void DrawHandles(int32_t, DrawContext*, double, double, int32_t, int32_t, int32_t, uint32_t,
                     const double*) override {}
    void SetDomain(GDomain* domain) override { StoreDomain(domain); }
    void GetBoundRect(GBox& box) const override;
    void SetUnit(double unit) override { StoreUnit(unit); }
    void SetColor(uint32_t color) override { StoreColor(color); }
    void SetLayerId(uint32_t layerId) override { StoreLayerId(layerId); }
    void GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const override;
    void OrientFrom(uint32_t mode, const GPoint& pt, double angle, GPoint& start, GPoint& end, double& outAngle,
                    int allowReverse) override;
    void SetStartNear(const GPoint& pt) override;
    bool Contains(const GPoint& pt) const override;
    void GetMarkPoint(GPoint& pt) const override;
    int Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const override;
    GGroup* GetGeometry() const override { return nullptr; }

    // ---- image reading and rendering ----
    uint8_t ReadGrey(int32_t x, int32_t y) const;
    void ReadColour(int32_t x, int32_t y, uint8_t& blue, uint8_t& green, uint8_t& red) const;
    // Crossings of raster row y with the placed quadrilateral (raster corners given).
    int QuadScanline(double y, GPoint hits[2], GPoint imagePoints[2], const GPoint corners[4]) const;
    void RenderGrey(uint8_t* raw, uint8_t* raster, int32_t width, int32_t height, int32_t x0, int32_t y0, double sx,
                    double sy);
    void RenderGreyPlain(uint8_t* raster, int32_t width, int32_t height, int32_t x0, int32_t y0, double sx,
                         double sy);
    void RenderColour(uint8_t* raster24, int32_t width, int32_t height, int32_t x0, int32_t y0, double sx, double sy);
    void RenderColourPlanes(uint8_t* red, uint8_t* green, uint8_t* blue, int32_t width, int32_t height, int32_t x0,
                            int32_t y0, double sx, double sy);
    void CopyColourPlanes(uint8_t* red, uint8_t* green, uint8_t* blue, int32_t xFrom, int32_t xTo, int32_t yFrom,
                          int32_t yTo) const;
    static void Smooth(const uint8_t* source, uint8_t* target, int32_t width, int32_t height);
    static void SharpenCopy(const uint8_t* source, uint8_t* target, int32_t width, int32_t height);
    static uint8_t InvertValue(uint8_t v) { return uint8_t(255 - v); }
    uint8_t ApplyLight(uint8_t v) const;
    uint8_t ApplyContrast(uint8_t v) const;
    static uint8_t LookupValue(const uint8_t table[256], uint8_t v) { return table[v]; }
    // The adjustment chain over a whole raster (inversion, light and contrast, gamma).
    void ApplyChain(uint8_t* raster, int32_t width, int32_t height) const;

    // ---- tone stage ----
    void Halftone(const uint8_t* source, uint8_t* target, int32_t width, int32_t height) const;
    void DiffuseTwoLevel(uint8_t* raster, int32_t width, int32_t height) const;
    void ReduceLevels(uint8_t* raster, int32_t width, int32_t height) const;
    void GrowRamp(uint8_t* raster, int32_t width, int32_t height) const;

    // ---- explode outputs ----
    // The processed raster as an 8-bit BMP file in a new buffer (delete[]); null for none.
    std::unique_ptr<uint8_t[]> ExportBmp(size_t& size);
    uint32_t RenderThumbnail(uint8_t* raster, int32_t& width, int32_t& height);
    bool CheckRasterSize();

    // ---- tracing ----
    void TraceOutlines(GGroup* target, double highRatio, double lowRatio, uint32_t minSteps, double tolerance,
                       const int32_t rect[4]);
    void TraceEdges(GGroup* target, uint8_t* marks, const int32_t* m, int32_t w, int32_t h, double highRatio,
                    double lowRatio, uint32_t minSteps, double tolerance);
    bool TraceStep(GLine* line, uint8_t* marks, const int32_t* m, int32_t w, int32_t& y, int32_t& x,
                   int32_t& direction, uint32_t& steps, int32_t low, bool forward);

    // ---- drawing ----
    void RenderPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                       int32_t viewHeight);

    // ---- fields ----
    bool HasImage() const;
    int32_t ImageWidth() const;
    int32_t ImageHeight() const;   // |header height|
    uint32_t BitCount() const;
    const uint8_t* Info() const { return m_bmpinfo.get(); }
    uint32_t InfoLength() const { return m_infoLength; }
    const uint8_t* Pixels() const { return m_pixels.get(); }
    uint32_t ImageSize() const { return m_imageSize; }

    int32_t scanStride = 0, scanWidth = 0, scanHeight = 0;
    const uint8_t* scanRaster = nullptr;
    GPoint scanOrigin;
    GPoint adjust[4];
    GPoint center;
    uint32_t start_corner = 2;
    uint32_t gray_level = 256;
    uint32_t sweep_dir = 1;
    uint32_t sweep_start_pos = 1;
    uint32_t sweep_prec = 508;
    uint32_t interval_x = 300;
    uint32_t interval_y = 300;
    double ascent = 0.0;
    uint32_t lattice = 0;
    uint32_t invert = 0;
    uint32_t transparent = 0;
    uint32_t vision = 0;
    uint32_t bLightContrast = 0;
    uint32_t bGamma = 0;
    uint32_t bSmooth = 0;
    uint32_t bSharpen = 0;
    uint32_t Specific_DPI = 0;
    uint32_t bShowSrcColor = 0;
    int32_t nContrast = 0;
    double fLight = 1.0;
    double fGamma = 1.0;
    uint32_t DotAlgorithm = 0;
    uint32_t nThreshold = 127;

private:
    explicit GBitmap(const uint8_t* record);
    const DibHeader* Header() const { return reinterpret_cast<const DibHeader*>(m_bmpinfo.get()); }
    // The explode raster: size, stride and the rendered and toned bytes; null when
    // the bitmap has no image or the raster would be empty or too big.
    std::unique_ptr<uint8_t[]> BuildToneRaster(int32_t& W, int32_t& H, int32_t& stride);
    void ToneStage(uint8_t* raster, int32_t W, int32_t H, int32_t stride);
    void ScanLines(GGroup* target, Position after, ExplodeMode mask, const uint8_t* raster, int32_t W, int32_t H,
                   int32_t stride);
    std::unique_ptr<GBitmap> OutputBitmap(const uint8_t* raster, int32_t W, int32_t H, int32_t stride, bool oneBit);
    void TransformPoints(void (*fn)(GPoint&, const void*), const void* ctx);
    void DrawImage(DrawContext* targetDc, const GBox& box, int32_t viewWidth, int32_t viewHeight, const GVector& origin);
    void DrawRaster(DrawContext* target, int32_t dstX, int32_t dstY, int32_t cw, int32_t ch, const uint8_t* bits,
                    int32_t rw, int32_t rh, uint16_t bitCount);

    // The image: header with its table, and imageSize bytes of rows that the header's
    // rows always fit (every way in checks it).
    std::unique_ptr<uint8_t[]> m_bmpinfo;
    uint32_t m_infoLength = 0;
    std::unique_ptr<uint8_t[]> m_pixels;
    uint32_t m_imageSize = 0;
};

// Sets the bit of every source pixel above 127 in a target cleared by the caller;
// target rows have ((width + 31) / 32) x 4 bytes.
void PackToOneBit(const uint8_t* source, uint8_t* target, int32_t width, int32_t height);

// Bytes of one row of an 8-bit raster.
inline int64_t RasterStride(int64_t width) { return ((width * 8 + 31) / 32) * 4; }
