// The project-file element "bitmap" (members of ProjectXml).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "filter/core/FlatGraphRecord.h"
#include "filter/core/GraphType.h"
#include "filter/core/SString.h"
#include "filter/raster/DibHeader.h"
#include "filter/raster/GBitmap.h"
#include "GraphXmlAttrs.h"
#include "ProjectXml.h"
#include "RecordXml.h"

using namespace recordxml;

namespace {
using A = GraphXmlAttrs;
constexpr uint32_t kHeader = GBitmap::kHeaderOffset;   // 2712
constexpr uint32_t kFixed = kHeader + 4;               // pixels follow the header and four bytes

// The 32-bit fields of the element, in the reader's order, with their record offsets.
struct Field {
    const char* name;
    uint32_t offset;
    bool boolean;
};
const Field kFields[] = {
    {"start_corner", 2584, false}, {"gray_level", 2596, false}, {"sweep_dir", 2600, false},
    {"sweep_start_pos", 2604, false}, {"lattice", 2632, true}, {"DotAlgorithm", 2636, false},
    {"nThreshold", 2640, false}, {"invert", 2644, true}, {"Specific_DPI", 2704, true},
    {"bLightContrast", 2656, true}, {"bGamma", 2660, true}, {"bSmooth", 2664, true},
    {"bSharpen", 2668, true}, {"nContrast", 2672, false}, {"transparent", 2648, true},
    {"vision", 2652, true}, {"bShowSrcColor", 2708, true},
};

// Whether the blobs hold the header, its colour table and the rows it describes.
bool BlobsFit(const uint8_t* info, uint64_t infoBytes, uint64_t pixelBytes)
{
    if (infoBytes < sizeof(DibHeader))
        return false;
    DibHeader h;
    std::memcpy(&h, info, sizeof h);
    if (h.biSize < 40 || uint64_t(h.biSize) + 4ull * DibTableEntries(h.biBitCount) > infoBytes)
        return false;
    if (h.biWidth < 0 || h.biHeight == INT32_MIN)
        return false;
    const uint64_t rows = uint64_t(h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight));
    if (uint64_t(h.biWidth) * rows > GBitmap::kMaxRasterPixels)
        return false;
    return DibRowBytes(h.biBitCount, h.biWidth) * rows <= pixelBytes;
}
} // namespace

void ProjectXml::ReadBitmapElement(const SXmlElem* element, const GGraph* parent, GBitmap* bitmap)
{
    if (!element || !bitmap)
        return;
    const SXmlElem& e = *element;
    const uint64_t infoBytes = A::Has(e, "bmpinfo") ? e.PickupAttr("bmpinfo").Length() / 2 : 0;
    const SXmlElem* text = e.FirstChild();
    if (!text)
        return;
    // The pixel digits: a CDATA node's bytes, else the node's value.
    const char* digits = text->Kind() == SXmlElem::CData ? text->CDataBytes() : text->Value().CStr();
    const uint64_t digitCount = text->Kind() == SXmlElem::CData ? text->CDataLength() : text->Value().Length();
    const uint64_t pixelBytes = digitCount / 2;
    const uint64_t size = infoBytes + pixelBytes + kFixed;
    if (size > UINT32_MAX) {
        ++m_projectTally.refused;
        return;
    }
    std::vector<uint8_t> rec(size_t(size), 0);
    uint8_t* r = rec.data();
    FlatGraphRecord& c = *reinterpret_cast<FlatGraphRecord*>(r);
    std::memcpy(c.tag, "FLAT", 4);
    c.type = GT_BITMAP;
    c.size = uint32_t(size);
    c.explodeMask = 0xF0;
    c.movable = 1;
    PutU32(r, 2588, uint32_t(pixelBytes));
    PutU32(r, 2592, uint32_t(infoBytes + kFixed));
    PutU32(r, 2584, 2);
    for (const Field& f : kFields) {
        if (!A::Has(e, f.name))
            continue;
        PutU32(r, f.offset, f.boolean ? A::Bool(e, f.name, 0) : uint32_t(A::Int(e, f.name, 0)));
    }
    if (A::Has(e, "sweep_prec")) {
        const uint32_t prec = uint32_t(A::Int(e, "sweep_prec", 0));
        PutU32(r, 2608, prec);
        PutU32(r, 2612, prec);
        PutU32(r, 2616, prec);
    } else {
        PutU32(r, 2608, U32(r, 2612));
    }
    if (A::Has(e, "interval_x"))
        PutU32(r, 2612, uint32_t(A::Int(e, "interval_x", 0)));
    if (A::Has(e, "interval_y"))
        PutU32(r, 2616, uint32_t(A::Int(e, "interval_y", 0)));
    PutF64(r, 2624, A::Int(e, "ascent", 0));
    PutF64(r, 2680, A::Real(e, "fLight", 0.0));
    PutF64(r, 2688, A::Real(e, "fGamma", 0.0));
    if (A::Has(e, "center")) {
        int32_t xyz[3];
        A::CommaInts(e.PickupAttr("center").CStr(), xyz, 3);
        PutPoint(r, 2552, GPoint(xyz[0], xyz[1], xyz[2], 10000));
    }
    if (A::Has(e, "bmpinfo")) {
        const SString& hex = e.PickupAttr("bmpinfo");
        A::HexBytes(hex.CStr(), hex.Length(), r + kHeader, size_t(infoBytes));
    }
    if (A::Has(e, "adjust")) {
        const std::vector<int32_t> v = A::IntList(e.PickupAttr("adjust").CStr(), 8);
        for (uint32_t i = 0; 2 * i + 1 < v.size(); ++i)
            PutPoint(r, 2424 + 32 * i, GPoint(v[2 * i], v[2 * i + 1], 0.0, 10000));
    }
    A::HexBytes(digits, size_t(digitCount), r + infoBytes + kFixed, size_t(pixelBytes));
    // The blobs are checked against the header they carry.
    if (!BlobsFit(r + kHeader, infoBytes, pixelBytes) || !AssignFromRecord(r, uint32_t(size), *bitmap)) {
        ++m_projectTally.refused;
        return;
    }
    A::ReadRules rules;
    rules.colour = false;
    A::ReadCommon(*this, e, parent, *bitmap, rules);
}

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
    auto i32 = [&](const char* name, uint32_t off) { A::WriteInt(e, name, int32_t(U32(r, off))); };
    auto flag = [&](const char* name, uint32_t off) { A::WriteBool(e, name, U32(r, off)); };
    i32("start_corner", 2584);
    flag("lattice", 2632);
    i32("DotAlgorithm", 2636);
    i32("nThreshold", 2640);
    flag("invert", 2644);
    flag("bLightContrast", 2656);
    flag("bGamma", 2660);
    flag("bSmooth", 2664);
    flag("bSharpen", 2668);
    A::WriteInt(e, "ascent", A::Truncate(F64(r, 2624)));
    flag("transparent", 2648);
    flag("vision", 2652);
    flag("Specific_DPI", 2704);
    flag("bShowSrcColor", 2708);
    i32("gray_level", 2596);
    i32("nContrast", 2672);
    A::WriteReal(e, "fLight", "%f", F64(r, 2680));
    A::WriteReal(e, "fGamma", "%f", F64(r, 2688));
    i32("sweep_dir", 2600);
    i32("sweep_start_pos", 2604);
    i32("sweep_prec", 2608);
    i32("interval_x", 2612);
    i32("interval_y", 2616);
    e.SetAttr("center", PointText(Point(r, 2552)).CStr());
    DibHeader h;
    std::memcpy(&h, r + kHeader, sizeof h);
    const uint64_t infoLen = uint64_t(h.biSize) + 4ull * DibTableEntries(h.biBitCount);
    const uint64_t pixelBytes = U32(r, 2588), pixelAt = U32(r, 2592);
    if (kHeader + infoLen <= rec.size())
        e.SetAttr("bmpinfo", A::Hex(r + kHeader, size_t(infoLen)).c_str());
    GPoint corners[4];
    for (uint32_t i = 0; i < 4; ++i)
        corners[i] = Point(r, 2424 + 32 * i);
    e.SetAttr("adjust", A::PairsText(corners, 4).CStr());
    if (pixelAt + pixelBytes <= rec.size()) {
        const std::string digits = A::Hex(r + pixelAt, size_t(pixelBytes));
        e.AddText(digits.data(), uint32_t(digits.size()));
    }
}
