// Generation of a barcode: check, encode, frame, fixed size, placement, output
// stage and cache.
#include <cmath>
#include <cstring>
#include <memory>

#include "AnsiText.h"
#include "GBarcode.h"
#include "filter/barcode/output/BarRows.h"
#include "filter/barcode/output/ModuleCells.h"
#include "filter/barcode/qr/QrEncoder.h"
#include "filter/platform/FilterAngles.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"

namespace {

bool Finite(double v) { return std::isfinite(v); }

// Cells drawn as timed dots or spirals leave the symbol open.
bool OpenCells(ModuleFillMode mode) { return mode == ModuleFillMode::TimedDots || mode == ModuleFillMode::Spiral; }

// Width and height a symbol is scaled to under FixedSize; 0 for no entry.
void FixedSizeOf(uint32_t type, double& w, double& h)
{
    // Types without a case, such as EAN-13, EAN-8 and GS1-128, stay at 0, and Generate then leaves
    // their size alone.
    w = h = 0;
    switch (type) {
    case BARCODE_CODE39: w = 25410; h = 24500; break;
    case BARCODE_CODE93: w = 24090; h = 24500; break;
    case BARCODE_CODE128A: case BARCODE_CODE128B: case BARCODE_CODE128C: case BARCODE_CODE128Auto:
        w = 26070; h = 24500; break;
    case BARCODE_EAN128A: case BARCODE_EAN128B: case BARCODE_EAN128C: w = 29700; h = 24500; break;
    case BARCODE_UPC_A: case BARCODE_UPC_E: case BARCODE_CODE25: w = 8910; h = 24500; break;
    case BARCODE_ITF25: w = 7260; h = 24500; break;
    case BARCODE_CODABAR: w = 3300; h = 24500; break;
    case BARCODE_PDF417: w = 39600; h = 24498; break;
    case BARCODE_DATAMATRIX: case BARCODE_GS1_DATAMATRIX: w = 3960; h = 3960; break;
    case BARCODE_QRCODE: case BARCODE_CUSTOMIZE: w = 6930; h = 6930; break;
    case BARCODE_AZTEC: w = 4950; h = 4950; break;
    default: break;
    }
}

// What PlaceSymbol applies to a symbol: angle in radians, shear as x offset per unit of height,
// and scales where 1 stands for a frame side of 10000.
struct Frame {
    double angle, shear, sx, sy;
    bool mirrored;
};

// Turns the corners about c[0] until the edge to c[1] lies on the positive x axis, then reads the
// rest off directly. Corners (0,0), (20000,0), (25000,10000), (5000,10000) give angle 0, shear
// 5000 / 10000 = 0.5, sx 2 and sy 1. When c[2] ends up below the axis the frame is mirrored, and
// the height is negated to come out positive.
bool AnalyseFrame(const GPoint c[4], Frame& f)
{
    f.angle = std::atan2(c[1].y - c[0].y, c[1].x - c[0].x);
    const double ca = std::cos(2 * kPi - f.angle), sa = std::sin(2 * kPi - f.angle);
    GPoint r[4];
    for (int i = 1; i < 4; ++i) {
        const double dx = c[i].x - c[0].x, dy = c[i].y - c[0].y;
        r[i] = GPoint(dx * ca - dy * sa, dx * sa + dy * ca);
    }
    f.mirrored = r[2].y < 0;
    const double h = f.mirrored ? -r[3].y : r[3].y;
    // Has to precede the division by h. On this return shear, sx and sy are left unset, so f must
    // not be used after false.
    if (!Finite(h) || !Finite(r[1].x) || std::fabs(h) < 1e-5 || std::fabs(r[1].x) < 1e-5) return false;
    f.shear = r[3].x / h;
    f.sx = r[1].x / 10000.0;
    f.sy = h / 10000.0;
    return Finite(f.shear) && Finite(f.angle);
}
}  // namespace

bool GBarcode::FrameIsUsable() const
{
    Frame f;
    return AnalyseFrame(adjust, f);
}

bool GBarcode::OptionsInRange()
{
    // Drawing lengths are whole u32 positions: a margin must keep them below 2^31.
    const double spaces[5] = {Top_Space, Left_Space, Middle_Space, Right_Space, Bottom_Space};
    // NaN makes every comparison below false and would pass as in range, so it is caught first.
    for (double s : spaces)
        if (!Finite(s)) return false;
    if (NarrowWidth == 0 || Left_Space < 0 || NarrowWidth * Left_Space >= 2147483648.0) return false;
    // The bottom margin may be negative, hence the absolute value; a negative left margin is
    // refused above.
    if (std::fabs(NarrowWidth * Bottom_Space) >= 2147483648.0) return false;
    if (Type == BARCODE_QRCODE) {
        // Version 0 and mask -1 are valid: they ask for an automatic choice.
        if (QRCode_Level > QrLevel::H || QRCode_Version > 40 || QRCode_MaskNo < -1 || QRCode_MaskNo > 7 ||
            QRCode_ContentIdx > QrMode::Automatic)
            return false;
        // An interval of 0 is refused for spirals alone; the other fill modes accept it.
        if (QRCode_FollMode == ModuleFillMode::Spiral && QRCode_Interval == 0) return false;
    }
    if ((Type == BARCODE_DATAMATRIX || Type == BARCODE_GS1_DATAMATRIX || Type == BARCODE_AZTEC ||
         Type == BARCODE_CUSTOMIZE) &&
        DM_FillMode == ModuleFillMode::Spiral && DM_FillInterval == 0)
        return false;
    if (Type == BARCODE_PDF417) {
        if (Pdf_ErrorLevel > 8) return false;
        if (Pdf_Row < 3) Pdf_Row = 3;   // the standard's least row count, written back
    }
    return true;
}

uint32_t GBarcode::EncodeQrCode(GGroup* g)
{
    // Noted before the members are written back below, so that an automatic setting stays
    // automatic for the next generation.
    const bool autoVersion = QRCode_Version == 0;
    const bool autoMask = QRCode_MaskNo == -1;
    const std::u16string text = TextOf(Text, kTextUnits);
    if (text.empty()) return 0;
    QrEncoder enc(QRCode_Level, QRCode_ContentIdx);
    if (!enc.SetText(text)) {
        Fail(kBarcodeBadCharacter);
        return 0;
    }
    int needed = enc.FindQrVersion(static_cast<int>(QRCode_Version));
    // Symbols that fit keep their segments; a text about to be refused gets the
    // fewest-bits segmentation first.
    const bool refused = !needed || (QRCode_Version && uint32_t(needed) > QRCode_Version && !QRCode_AutoExtent);
    if (refused && enc.UseShortestSegmentation()) needed = enc.FindQrVersion(static_cast<int>(QRCode_Version));
    if (!needed) {
        Fail(kBarcodeNothingEncoded);
        return 0;
    }
    int version = static_cast<int>(QRCode_Version);
    // With QRCode_AutoExtent a fixed version grows to the one needed, and the larger one is
    // stored: version 2 with a text that needs 5 leaves QRCode_Version at 5.
    if (version && needed > version) {
        if (!QRCode_AutoExtent) {
            Fail(kBarcodeNothingEncoded);
            return 0;
        }
        version = needed;
    }
    if (!version) version = needed;
    int mask = QRCode_MaskNo;
    const std::vector<uint8_t> dark = enc.FormatQrMatrix(version, mask);
    // Version 1 gives 21 modules a side and version 40 gives 177, which is kQrMax, so each version
    // fits the grid.
    const int n = 4 * version + 17;
    QrModuleCount = n;
    // Cleared first, so a smaller symbol keeps no modules of a larger one. The encoder packs n
    // modules per column while the grid has a fixed stride of kQrMax: in a version 1 symbol module
    // (2,3) moves from index 45 to 357.
    std::memset(QrModules, 0, sizeof QrModules);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) QrModules[x * kQrMax + y] = dark[x * n + y];
    QRCode_Version = autoVersion ? 0 : static_cast<uint32_t>(version);
    QRCode_MaskNo = autoMask ? -1 : mask;
    return static_cast<uint32_t>(BuildQrGeometry(g));
}

// Returns the symbol width, where 0 means that nothing was encoded. Aztec has no case here because
// Generate calls BuildAztec itself.
uint32_t GBarcode::RunEncoder(GGroup* work)
{
    switch (Type) {
    case BARCODE_CODE39: case BARCODE_CODE93:
    case BARCODE_CODE128A: case BARCODE_CODE128B: case BARCODE_CODE128C: case BARCODE_CODE128Auto:
    case BARCODE_EAN128A: case BARCODE_EAN128B: case BARCODE_EAN128C:
    case BARCODE_EAN_13: case BARCODE_EAN_8: case BARCODE_UPC_A: case BARCODE_UPC_E:
    case BARCODE_CODE25: case BARCODE_ITF25: case BARCODE_CODABAR: case BARCODE_GS1_128:
        return EncodeLinearSymbol(*this, work);
    case BARCODE_PDF417: return EncodePdf417(work);
    case BARCODE_DATAMATRIX: return EncodeDataMatrix(work, Text);
    case BARCODE_QRCODE: return EncodeQrCode(work);
    case BARCODE_GS1_DATAMATRIX: return EncodeGs1DataMatrix(work);
    case BARCODE_CUSTOMIZE: return BuildCustomMatrix(work);
    default: return 0;
    }
}

std::unique_ptr<GGroup> GBarcode::NewOutputGroup() const
{
    auto g = std::make_unique<GGroup>();
    g->SetDomain(Domain());
    g->SetLayerId(LayerId());
    g->SetColor(Color());
    g->SetUnit(Unit());
    return g;
}

// Applies what AnalyseFrame measured. Shear and mirroring were read with the rotation taken out,
// so they must be applied before Rotate. The result of AnalyseFrame is not tested, as Generate has
// already refused an unusable frame.
void GBarcode::PlaceSymbol(GGroup* work)
{
    Frame f;
    AnalyseFrame(adjust, f);
    const GPoint origin(0, 0, 0, 0);
    work->Scale(origin, f.sx, f.sy);
    if (std::fabs(f.shear) > 1e-12) work->Shear(origin, f.shear, 0);
    // The mirror axis runs along x from the origin to the encoded width; with a width of 0 both
    // points would coincide and give no direction.
    if (f.mirrored && EncodedWidth) work->Mirror(origin, GPoint(EncodedWidth, 0, 0, 0));
    work->Rotate(origin, f.angle);
    GBox box;
    work->GetBoundRect(box);
    // Centres the bounding box on center, so where the encoder put the symbol does not matter: a
    // box from 0 to 6000 and a center.x of 10000 give a shift of 7000.
    work->Move(center.x - (box.min.x + box.max.x) / 2, center.y - (box.min.y + box.max.y) / 2, center.z);
}

// Text is filtered in place for the encoders, so each exit after that point has to restore it from
// work. The early returns leave GeometryValid and both cached groups untouched.
void GBarcode::Generate(GGroup* target, Position after)
{
    const bool open = Fill ||
                      ((Type == BARCODE_DATAMATRIX || Type == BARCODE_AZTEC || Type == BARCODE_GS1_DATAMATRIX) &&
                       OpenCells(DM_FillMode)) ||
                      ((Type == BARCODE_QRCODE || Type == BARCODE_CUSTOMIZE) && OpenCells(QRCode_FollMode));
    SetClosed(open ? 0 : 1);
    if (!FrameIsUsable()) {
        LastError = kBarcodeBadFrame;
        return;
    }
    BarHeight = Height;
    auto work = std::make_unique<char16_t[]>(kTextUnits);
    std::memcpy(work.get(), Text, sizeof Text);
    if (IgnoreLB || IgnoreSpace) {
        std::memset(Text, 0, sizeof Text);
        uint32_t k = 0;
        // Stops at the first zero unit; k never passes i, so Text cannot overflow, and the
        // clearing above supplies the terminator. With IgnoreLB, "AB", CR, LF, "C" is encoded as
        // "ABC".
        for (uint32_t i = 0; i < kTextUnits && work[i]; ++i) {
            const char16_t c = work[i];
            if (IgnoreLB && (c == 13 || c == 10)) continue;
            if (IgnoreSpace && c == 32) continue;
            Text[k++] = c;
        }
    }
    if (!OptionsInRange()) {
        std::memcpy(Text, work.get(), sizeof Text);
        LastError = kBarcodeBadOption;
        return;
    }
    auto group = std::make_unique<GGroup>();
    group->SetDomain(Domain());
    group->SetUnit(Unit());
    group->SetLayerId(LayerId());
    group->SetSelected(IsSelected());
    if (!ValidateContent(Text, Type)) {
        // A refused text keeps its line breaks.
        std::memcpy(Text, work.get(), sizeof Text);
        return;
    }
    if (Type == BARCODE_AZTEC) {
        BuildAztec(group.get(), &EncodedWidth);
    } else {
        const uint32_t width = RunEncoder(group.get());
        EncodedWidth = width;
        // Fail keeps a more specific code the encoder may have set. Generation still goes on, so
        // an empty result is cached as well.
        if (!width) Fail(kBarcodeNothingEncoded);
    }
    switch (Type) {
    // For these types ResultText is not replaced by the typed text; the others show that text
    // unfiltered, line breaks and spaces included.
    case BARCODE_CODE39: case BARCODE_EAN_13: case BARCODE_EAN_8: case BARCODE_UPC_A: case BARCODE_UPC_E: break;
    default: std::memcpy(ResultText, work.get(), sizeof ResultText);
    }
    std::memcpy(Text, work.get(), sizeof Text);

    // The outline joins the group before scaling and placement, so it follows the symbol through
    // both. With a NarrowWidth of 330, margins of 10, an EncodedWidth of 6930 and a BarHeight of
    // 24500 it measures 10230 by 31100.
    if (Reverse) {
        const double W = NarrowWidth * Right_Space + EncodedWidth;
        const double H = NarrowWidth * Bottom_Space + BarHeight + NarrowWidth * Top_Space;
        std::unique_ptr<GLine> frame = NewLine();
        const GPoint pts[5] = {{0, 0}, {W, 0}, {W, H}, {0, H}, {0, 0}};
        for (const GPoint& p : pts) frame->AddPointValue(p);
        frame->SetClosed(1);
        group->Adopt(std::move(frame));
    }
    // Comes before PlaceSymbol, so the frame's own scale still applies on top. The box includes
    // the Reverse outline. A QR Code 3465 wide is widened by 6930 / 3465 = 2.
    if (FixedSize) {
        double tw, th;
        FixedSizeOf(Type, tw, th);
        GBox box;
        group->GetBoundRect(box);
        const double bw = std::fabs(box.max.x - box.min.x), bh = std::fabs(box.max.y - box.min.y);
        // An empty symbol has no size to scale.
        if (tw > 0 && bw > 1e-9 && bh > 1e-9 && group->CountMembers(true) > 0) group->Scale(box.Centre(), tw / bw, th / bh);
    }
    PlaceSymbol(group.get());
    for (Position pos = group->FirstMember(false); pos; pos = group->NextMember(pos, false)) {
        if (GGraph* m = *pos) {
            m->SetSelected(IsSelected());
            m->SetUnit(Unit());
        }
    }
    if (!PlainGeometry) {
        PlainGeometry = std::make_unique<GGroup>();
        PlainGeometry->SetDomain(Domain());
        PlainGeometry->SetLayerId(LayerId());
        PlainGeometry->SetUnit(Unit());
    }
    // Holds the placed symbol as it is before the output stage, so the copy must be made before
    // PlainOutput or HatchOutput gets the group to work on.
    PlainGeometry->Clear(true);
    PlainGeometry->Adopt(std::unique_ptr<GGraph>(CopyGraph(group.get())));
    if (!Geometry) {
        Geometry = std::make_unique<GGroup>();
        Geometry->SetUnit(Unit());
        Geometry->SetDomain(Domain());
        Geometry->SetLayerId(LayerId());
        Geometry->SetColor(Color());
    }
    // Hatching is for filled symbols with solid cells; timed dots and spirals take the plain path
    // even when Fill is set.
    const bool plainPath = !Fill ||
                           ((Type == BARCODE_DATAMATRIX || Type == BARCODE_AZTEC || Type == BARCODE_GS1_DATAMATRIX) &&
                            OpenCells(DM_FillMode)) ||
                           (Type == BARCODE_QRCODE && OpenCells(QRCode_FollMode));
    // The output stage may reset LastError, so an earlier code is put back unless that stage
    // reports one of its own.
    const uint32_t keep = LastError;
    std::unique_ptr<GGroup> out = plainPath ? PlainOutput(group.get()) : HatchOutput(group.get());
    if (!LastError) LastError = keep;
    // Adopt adds to what Geometry holds, and unlike PlainGeometry it is not emptied here, so a
    // stale group has to be dropped before this method runs. The cache takes a copy because out
    // itself moves to the target on the next line.
    Geometry->Adopt(std::unique_ptr<GGraph>(CopyGraph(out.get())));
    if (target) target->Adopt(std::move(out), after);
    GeometryValid = 1;
}
