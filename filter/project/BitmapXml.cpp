// The project-file element "bitmap" (members of ProjectXml).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "filter/core/FlatGraphRecord.h"
#include "filter/core/GraphType.h"
#include "filter/core/SString.h"
#include "filter/raster/DibHeader.h"
#include "filter/raster/FlatBitmapRecord.h"
#include "filter/raster/GBitmap.h"
#include "GraphXmlAttrs.h"
#include "ProjectXml.h"
#include "RecordXml.h"

using namespace recordxml;

namespace {
using A = GraphXmlAttrs;
using Rec = FlatBitmapRecord;
// Start of the DIB header blob within the record. The reader decodes "bmpinfo" to this offset and
// the writer encodes it from here, so both sides rely on this one constant.
constexpr uint32_t kHeader = offsetof(Rec, header);
constexpr uint32_t kFixed = kHeader + kFlatBitmapTableGap;   // pixels follow the header, its table and the gap

// The 32-bit fields of the element, in the reader's order, with their record offsets.
struct Field {
    const char* name;
    uint32_t offset;
    // Selects A::Bool instead of A::Int when reading; in both cases the value is stored in a
    // 32-bit slot.
    bool boolean;
};
// Fields whose attribute is absent keep what the record already holds. That is zero, except for
// start_corner, which the reader presets.
const Field kFields[] = {
    {"start_corner", offsetof(Rec, start_corner), false},
    {"gray_level", offsetof(Rec, gray_level), false},
    {"sweep_dir", offsetof(Rec, sweep_dir), false},
    {"sweep_start_pos", offsetof(Rec, sweep_start_pos), false},
    {"lattice", offsetof(Rec, lattice), true},
    {"DotAlgorithm", offsetof(Rec, DotAlgorithm), false},
    {"nThreshold", offsetof(Rec, nThreshold), false},
    {"invert", offsetof(Rec, invert), true},
    {"Specific_DPI", offsetof(Rec, Specific_DPI), true},
    {"bLightContrast", offsetof(Rec, bLightContrast), true},
    {"bGamma", offsetof(Rec, bGamma), true},
    {"bSmooth", offsetof(Rec, bSmooth), true},
    {"bSharpen", offsetof(Rec, bSharpen), true},
    {"nContrast", offsetof(Rec, nContrast), false},
    {"transparent", offsetof(Rec, transparent), true},
    {"vision", offsetof(Rec, vision), true},
    {"bShowSrcColor", offsetof(Rec, bShowSrcColor), true},
};

// Whether the blobs hold the header, its colour table and the rows it describes.
bool BlobsFit(const uint8_t* info, uint64_t infoBytes, uint64_t pixelBytes)
{
    // The header may be copied out only when the blob is long enough to hold one.
    if (infoBytes < sizeof(DibHeader))
        return false;
    DibHeader h;
    // Copied rather than cast, because the blob is a plain byte range with no promised alignment.
    std::memcpy(&h, info, sizeof h);
    // The sum is formed in 64 bits so that a huge biSize cannot wrap. With a 40-byte header and
    // 256 table entries the blob must hold at least 40 + 4 * 256 = 1064 bytes.
    if (h.biSize < 40 || uint64_t(h.biSize) + 4ull * DibTableEntries(h.biBitCount) > infoBytes)
        return false;
    // A negative height is accepted, since DIBs use it for top-down rows. Only the height with no
    // positive 32-bit counterpart is refused, along with negative widths.
    if (h.biWidth < 0 || h.biHeight == INT32_MIN)
        return false;
    const uint64_t rows = uint64_t(h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight));
    // Both factors are below 2^31, so the product fits 64 bits. Testing it first also bounds the
    // row count before the byte size is computed.
    if (uint64_t(h.biWidth) * rows > GBitmap::kMaxRasterPixels)
        return false;
    // Surplus pixel bytes are accepted; only too few make the check fail.
    return DibRowBytes(h.biBitCount, h.biWidth) * rows <= pixelBytes;
}
} // namespace

// Assembles a complete flat record in memory from the attributes and the two hex blobs, then loads
// the bitmap from it in one step through AssignFromRecord. The record layout is the fixed part up
// to kHeader, the "bmpinfo" bytes, the gap, then the pixels. Common attributes are read last, onto
// a bitmap that already has its contents.
void ProjectXml::ReadBitmapElement(const SXmlElem* element, const GGraph* parent, GBitmap* bitmap)
{
    if (!element || !bitmap)
        return;
    const SXmlElem& e = *element;
    // Two hex digits make one byte, so 2128 digits give 1064 bytes and an odd last digit is not
    // counted.
    const uint64_t infoBytes = A::Has(e, "bmpinfo") ? e.PickupAttr("bmpinfo").Length() / 2 : 0;
    // Only the first child is consulted for pixels. Without one the bitmap stays untouched and no
    // refusal is counted.
    const SXmlElem* text = e.FirstChild();
    if (!text)
        return;
    // The pixel digits: a CDATA node's bytes, else the node's value.
    const char* digits = text->Kind() == SXmlElem::CData ? text->CDataBytes() : text->Value().CStr();
    const uint64_t digitCount = text->Kind() == SXmlElem::CData ? text->CDataLength() : text->Value().Length();
    const uint64_t pixelBytes = digitCount / 2;
    // Added up in 64 bits, then compared with the 32-bit limit, because the record stores its size
    // and pixel offset as 32-bit values.
    const uint64_t size = infoBytes + pixelBytes + kFixed;
    if (size > UINT32_MAX) {
        ++m_projectTally.refused;
        return;
    }
    // Zero filling matters: attributes that are missing, and the gap between table and pixels,
    // read as zero afterwards.
    std::vector<uint8_t> rec(size_t(size), 0);
    uint8_t* r = rec.data();
    FlatGraphRecord& c = *reinterpret_cast<FlatGraphRecord*>(r);
    std::memcpy(c.tag, "FLAT", 4);
    c.type = GT_BITMAP;
    c.size = uint32_t(size);
    c.explodeMask = 0xF0;
    c.movable = 1;
    PutU32(r, offsetof(Rec, imageSize), uint32_t(pixelBytes));
    // With 1064 info bytes the pixels start at kFixed + 1064, which leaves kFlatBitmapTableGap
    // bytes after the blob.
    PutU32(r, offsetof(Rec, pixel_offset), uint32_t(infoBytes + kFixed));
    // Must precede the loop, which replaces this default only when the attribute is present.
    PutU32(r, offsetof(Rec, start_corner), 2);
    for (const Field& f : kFields) {
        if (!A::Has(e, f.name))
            continue;
        PutU32(r, f.offset, f.boolean ? A::Bool(e, f.name, 0) : uint32_t(A::Int(e, f.name, 0)));
    }
    // One sweep_prec value also seeds both intervals. With sweep_prec 50 and interval_y 80 the
    // record ends up with 50, 50 and 80.
    if (A::Has(e, "sweep_prec")) {
        const uint32_t prec = uint32_t(A::Int(e, "sweep_prec", 0));
        PutU32(r, offsetof(Rec, sweep_prec), prec);
        PutU32(r, offsetof(Rec, interval_x), prec);
        PutU32(r, offsetof(Rec, interval_y), prec);
    } else {
        PutU32(r, offsetof(Rec, sweep_prec), U32(r, offsetof(Rec, interval_x)));
    }
    // Read after the seeding above so that explicit intervals win over it.
    if (A::Has(e, "interval_x"))
        PutU32(r, offsetof(Rec, interval_x), uint32_t(A::Int(e, "interval_x", 0)));
    if (A::Has(e, "interval_y"))
        PutU32(r, offsetof(Rec, interval_y), uint32_t(A::Int(e, "interval_y", 0)));
    PutF64(r, offsetof(Rec, ascent), A::Int(e, "ascent", 0));
    PutF64(r, offsetof(Rec, fLight), A::Real(e, "fLight", 0.0));
    PutF64(r, offsetof(Rec, fGamma), A::Real(e, "fGamma", 0.0));
    if (A::Has(e, "center")) {
        int32_t xyz[3];
        A::CommaInts(e.PickupAttr("center").CStr(), xyz, 3);
        PutPoint(r, offsetof(Rec, center), GPoint(xyz[0], xyz[1], xyz[2], kFullStrength));
    }
    if (A::Has(e, "bmpinfo")) {
        const SString& hex = e.PickupAttr("bmpinfo");
        A::HexBytes(hex.CStr(), hex.Length(), r + kHeader, size_t(infoBytes));
    }
    if (A::Has(e, "adjust")) {
        // The numbers are used as x,y pairs for up to four points. An incomplete last pair is
        // ignored, so five numbers fill two points.
        const std::vector<int32_t> v = A::IntList(e.PickupAttr("adjust").CStr(), 8);
        for (uint32_t i = 0; 2 * i + 1 < v.size(); ++i)
            PutPoint(r, offsetof(Rec, adjust) + sizeof(FlatPoint) * i, GPoint(v[2 * i], v[2 * i + 1], 0.0, kFullStrength));
    }
    // Writes to the same place that pixel_offset names; the two expressions have to stay equal.
    A::HexBytes(digits, size_t(digitCount), r + infoBytes + kFixed, size_t(pixelBytes));
    // The blobs are checked against the header they carry.
    if (!BlobsFit(r + kHeader, infoBytes, pixelBytes) || !AssignFromRecord(r, uint32_t(size), *bitmap)) {
        // A header mismatch and a failed load are both counted as one refusal, and the common
        // attributes are then not read.
        ++m_projectTally.refused;
        return;
    }
    A::ReadRules rules;
    rules.colour = false;
    A::ReadCommon(*this, e, parent, *bitmap, rules);
}

// Takes the values from the bitmap's flat record, not from the object's accessors. The common
// attributes go out first, even when the record turns out too short for the rest. The reader looks
// attributes up by name, so the order here need not match kFields.
void ProjectXml::WriteBitmapElement(const GGraph* parent, GBitmap* bitmap, SXmlElem* element)
{
    if (!bitmap || !element)
        return;
    SXmlElem& e = *element;
    const std::vector<uint8_t> rec = RecordOf(*bitmap);
    A::WriteCommon(parent, *bitmap, e, A::Order::FlagsLast);
    // A bitmap without a record writes no image element values.
    if (rec.size() < kFixed)
        return;
    const uint8_t* r = rec.data();
    // The bits are reinterpreted as signed, so a stored 0xFFFFFFFF is written as -1 and the
    // reader's cast back to unsigned restores it.
    auto i32 = [&](const char* name, uint32_t off) { A::WriteInt(e, name, int32_t(U32(r, off))); };
    auto flag = [&](const char* name, uint32_t off) { A::WriteBool(e, name, U32(r, off)); };
    i32("start_corner", offsetof(Rec, start_corner));
    flag("lattice", offsetof(Rec, lattice));
    i32("DotAlgorithm", offsetof(Rec, DotAlgorithm));
    i32("nThreshold", offsetof(Rec, nThreshold));
    flag("invert", offsetof(Rec, invert));
    flag("bLightContrast", offsetof(Rec, bLightContrast));
    flag("bGamma", offsetof(Rec, bGamma));
    flag("bSmooth", offsetof(Rec, bSmooth));
    flag("bSharpen", offsetof(Rec, bSharpen));
    // Written as a whole number because the reader takes "ascent" with A::Int.
    A::WriteInt(e, "ascent", A::Truncate(F64(r, offsetof(Rec, ascent))));
    flag("transparent", offsetof(Rec, transparent));
    flag("vision", offsetof(Rec, vision));
    flag("Specific_DPI", offsetof(Rec, Specific_DPI));
    flag("bShowSrcColor", offsetof(Rec, bShowSrcColor));
    i32("gray_level", offsetof(Rec, gray_level));
    i32("nContrast", offsetof(Rec, nContrast));
    A::WriteReal(e, "fLight", "%f", F64(r, offsetof(Rec, fLight)));
    A::WriteReal(e, "fGamma", "%f", F64(r, offsetof(Rec, fGamma)));
    i32("sweep_dir", offsetof(Rec, sweep_dir));
    i32("sweep_start_pos", offsetof(Rec, sweep_start_pos));
    i32("sweep_prec", offsetof(Rec, sweep_prec));
    i32("interval_x", offsetof(Rec, interval_x));
    i32("interval_y", offsetof(Rec, interval_y));
    e.SetAttr("center", PointText(Point(r, offsetof(Rec, center))).CStr());
    DibHeader h;
    std::memcpy(&h, r + kHeader, sizeof h);
    // The blob length is derived from the header itself: its own size plus four bytes for each
    // colour table entry.
    const uint64_t infoLen = uint64_t(h.biSize) + 4ull * DibTableEntries(h.biBitCount);
    const uint64_t pixelBytes = U32(r, offsetof(Rec, imageSize)), pixelAt = U32(r, offsetof(Rec, pixel_offset));
    // The attribute is left out when the header describes more bytes than the record contains.
    if (kHeader + infoLen <= rec.size())
        e.SetAttr("bmpinfo", A::Hex(r + kHeader, size_t(infoLen)).c_str());
    // Four points give the eight numbers that the reader asks for.
    GPoint corners[4];
    for (uint32_t i = 0; i < 4; ++i)
        corners[i] = Point(r, offsetof(Rec, adjust) + sizeof(FlatPoint) * i);
    e.SetAttr("adjust", A::PairsText(corners, 4).CStr());
    // The 64-bit sum cannot wrap, so a stored offset or size that leads past the record's end just
    // omits the pixel text.
    if (pixelAt + pixelBytes <= rec.size()) {
        const std::string digits = A::Hex(r + pixelAt, size_t(pixelBytes));
        e.AddText(digits.data(), uint32_t(digits.size()));
    }
}
