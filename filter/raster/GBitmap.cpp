/*
 * Keeps a picture as two owned buffers, the DIB header with its colour table and the raw pixel
 * rows, and places it on the drawing by four corner points and a centre. LoadBmp and FromFlat
 * bring an image in and check that the rows its header names fit the bytes at hand; SaveBmp and
 * WriteFlat rely on header, table and m_imageSize agreeing, so new code that replaces one must
 * keep the others in step. Transforms move the points and leave the pixels alone. The bounding box
 * is cached, so a change of corners must invalidate it before GetBoundRect is asked again.
 */
#include "GBitmap.h"
#include "SweepCode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "filter/core/GGroup.h"
#include "filter/platform/PolygonRegion.h"
#include "filter/shapes/ShapeRecordIO.h"
#include "FlatBitmapRecord.h"

using namespace shaperec;

namespace {
using Rec = FlatBitmapRecord;
// The class has its own constants for these two places; the asserts tie them to the record, since
// FromFlat takes kTableOffset as the least record size and copies the header from kHeaderOffset.
static_assert(GBitmap::kHeaderOffset == offsetof(Rec, header), "header place");
static_assert(GBitmap::kTableOffset == sizeof(Rec), "table place");
} // namespace

namespace {
// Rounds up to a power of two between 2 and 256: 0 gives 2, 5 gives 8, 300 gives 256.
uint32_t Pow2Level(uint32_t v)
{
    uint32_t l = 2;
    while (l < v && l < 256)
        l <<= 1;
    return l;
}

// Copies the bytes instead of casting the pointer, because the offset need not be aligned.
uint16_t U16(const uint8_t* r, uint32_t off)
{
    uint16_t v;
    std::memcpy(&v, r + off, 2);
    return v;
}
int32_t I32(const uint8_t* r, uint32_t off) { return int32_t(U32(r, off)); }

// Brings a start position into 1 to 4; any other value becomes 1, the corner of least x and
// greatest y in GetEndPoints.
uint32_t StartPos(uint32_t v) { return (v == 0 || v > 4) ? 1 : v; }

// Rows of the header's image, in 64 bits; false for a width below 0 or the one height
// whose magnitude does not exist.
bool RowsFit(const DibHeader& h, uint64_t imageBytes)
{
    if (h.biWidth < 0 || h.biHeight == INT_MIN)
        return false;
    // Widened before the sign is changed. A height of 0 gives no rows and passes with no pixel
    // bytes, as in a record written without an image.
    const uint64_t rows = uint64_t(h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight));
    return DibRowBytes(h.biBitCount, h.biWidth) * rows <= imageBytes;
}

// Copies n bytes and zero-fills up to padTo. Null comes back for a total length of 0 as well as
// for failed memory, so a caller that allows empty input must test the length too, as FromFlat
// does for the pixels.
std::unique_ptr<uint8_t[]> Duplicate(const uint8_t* src, uint64_t n, uint64_t padTo = 0)
{
    const uint64_t len = std::max(n, padTo);
    if (len == 0 || len > SIZE_MAX)
        return nullptr;
    std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[size_t(len)]);
    if (!p)
        return nullptr;
    if (n)
        std::memcpy(p.get(), src, size_t(n));
    if (len > n)
        std::memset(p.get() + n, 0, size_t(len - n));
    return p;
}
} // namespace

GBitmap::GBitmap()
{
    StoreType(GT_BITMAP);
    StoreExplodeMask(kExplodeMask);
    StoreClosed(0);
    StoreMovable(1);
    for (GPoint& p : adjust)
        p = GPoint(0, 0, 0, 0);
    center = GPoint(0, 0, 0, 0);
    // These limits are applied to the initial values of a new object. The record constructor and
    // SetBitmapParams store the same fields as given, apart from sweep_start_pos.
    gray_level = Pow2Level(gray_level);
    if (sweep_dir == 0 || sweep_dir > kSweepColumns) sweep_dir = kSweepRowsAlternating;
    sweep_start_pos = StartPos(sweep_start_pos);
    sweep_prec = std::min(sweep_prec, 2540u);
    interval_x = std::min(interval_x, 10000u);
    interval_y = std::min(interval_y, 10000u);
    ascent = std::clamp(ascent, 0.0, 3000.0);
}

// Runs the default constructor first, so that CopyFrom works on a complete object that holds no
// image yet.
GBitmap::GBitmap(const GBitmap& other) : GBitmap()
{
    CopyFrom(other);
}

// Reads the settings alone. The buffers stay empty although m_imageSize is already set, until
// FromFlat fills them.
GBitmap::GBitmap(const uint8_t* r) : GGraph(r)
{
    StoreType(GT_BITMAP);
    for (int i = 0; i < 4; ++i)
        adjust[i] = Point(r, offsetof(Rec, adjust) + sizeof(FlatPoint) * i);
    center = Point(r, offsetof(Rec, center));
    start_corner = U32(r, offsetof(Rec, start_corner));
    m_imageSize = U32(r, offsetof(Rec, imageSize));
    gray_level = U32(r, offsetof(Rec, gray_level));
    sweep_dir = U32(r, offsetof(Rec, sweep_dir));
    sweep_start_pos = StartPos(U32(r, offsetof(Rec, sweep_start_pos)));
    sweep_prec = U32(r, offsetof(Rec, sweep_prec));
    interval_x = U32(r, offsetof(Rec, interval_x));
    interval_y = U32(r, offsetof(Rec, interval_y));
    ascent = F64(r, offsetof(Rec, ascent));
    lattice = U32(r, offsetof(Rec, lattice));
    DotAlgorithm = U32(r, offsetof(Rec, DotAlgorithm));
    nThreshold = U32(r, offsetof(Rec, nThreshold));
    // A threshold out of range is replaced, not clamped: 5 and 250 both become 127.
    if (nThreshold < 10 || nThreshold > 245)
        nThreshold = 127;
    invert = U32(r, offsetof(Rec, invert));
    transparent = U32(r, offsetof(Rec, transparent));
    vision = U32(r, offsetof(Rec, vision));
    bLightContrast = U32(r, offsetof(Rec, bLightContrast));
    bGamma = U32(r, offsetof(Rec, bGamma));
    bSmooth = U32(r, offsetof(Rec, bSmooth));
    bSharpen = U32(r, offsetof(Rec, bSharpen));
    nContrast = I32(r, offsetof(Rec, nContrast));
    fLight = F64(r, offsetof(Rec, fLight));
    fGamma = F64(r, offsetof(Rec, fGamma));
    Specific_DPI = U32(r, offsetof(Rec, Specific_DPI));
    bShowSrcColor = U32(r, offsetof(Rec, bShowSrcColor));
    if (!ShowTextFlag())
        StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBox();
}

GBitmap* GBitmap::FromFlat(const uint8_t* r, uint32_t size, int)
{
    // The size is tested before the type is read, so a short buffer is not read past its end.
    if (!r || size < kTableOffset || U32(r, offsetof(FlatGraphRecord, type)) != GT_BITMAP)
        return nullptr;
    DibHeader h;
    std::memcpy(&h, r + kHeaderOffset, sizeof h);
    if (h.biSize < 40)
        return nullptr;
    // Header and table together, 40 + 4 * 256 = 1064 bytes for a plain 8-bit image.
    const uint64_t infoLen = uint64_t(h.biSize) + 4ull * DibTableEntries(h.biBitCount);
    const uint64_t imgSize = U32(r, offsetof(Rec, imageSize)), offset = U32(r, offsetof(Rec, pixel_offset));
    // The sums are in 64 bits; in 32 bits an offset near 4 GiB plus a size could wrap round and
    // pass.
    if (kHeaderOffset + infoLen > size || offset + imgSize > size || !RowsFit(h, imgSize))
        return nullptr;
    std::unique_ptr<GBitmap> b(new (std::nothrow) GBitmap(r));
    if (!b)
        return nullptr;
    b->m_bmpinfo = Duplicate(r + kHeaderOffset, infoLen);
    b->m_infoLength = uint32_t(infoLen);
    b->m_pixels = imgSize ? Duplicate(r + offset, imgSize) : nullptr;
    // A null pixel buffer is a failure only if the record names pixel bytes. On this return the
    // unique_ptr frees the half-built bitmap; on success the caller becomes its owner.
    if (!b->m_bmpinfo || (imgSize && !b->m_pixels))
        return nullptr;
    return b.release();
}

GBitmap::~GBitmap()
{
    InvalidateBoxes();
}

void GBitmap::ReleaseImage()
{
    // m_imageSize keeps its old value here, so a test for an image has to look at the buffers as
    // well, as HasImage and WriteFlat do.
    m_bmpinfo.reset();
    m_pixels.reset();
    m_infoLength = 0;
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
}

void GBitmap::CopyFrom(const GBitmap& o)
{
    if (this == &o)
        return;
    // Both buffers are duplicated before the old ones are let go, so whether the copy is whole is
    // known before the fields are set.
    std::unique_ptr<uint8_t[]> info = o.m_bmpinfo ? Duplicate(o.m_bmpinfo.get(), o.m_infoLength) : nullptr;
    std::unique_ptr<uint8_t[]> px =
        (o.m_pixels && o.m_imageSize) ? Duplicate(o.m_pixels.get(), o.m_imageSize) : nullptr;
    m_bmpinfo.reset();
    m_pixels.reset();
    InvalidateBoxes();
    CopyBase(o);
    InvalidateBox();
    // A copy whose buffers could not be had keeps its parameters but no image.
    const bool whole = (info || !o.m_bmpinfo) && (px || !o.m_pixels || !o.m_imageSize);
    // If one of the two could not be had the other is dropped too, so that no header stays without
    // its rows, and m_imageSize becomes 0 below.
    if (!whole) {
        info.reset();
        px.reset();
    }
    m_infoLength = info ? o.m_infoLength : 0;
    m_bmpinfo = std::move(info);
    m_pixels = std::move(px);
    for (int i = 0; i < 4; ++i)
        adjust[i] = o.adjust[i];
    center = o.center;
    start_corner = o.start_corner;
    m_imageSize = whole ? o.m_imageSize : 0;
    gray_level = o.gray_level;
    sweep_dir = o.sweep_dir;
    sweep_start_pos = StartPos(o.sweep_start_pos);
    sweep_prec = o.sweep_prec;
    interval_x = o.interval_x;
    interval_y = o.interval_y;
    ascent = o.ascent;
    lattice = o.lattice;
    invert = o.invert;
    transparent = o.transparent;
    vision = o.vision;
    bLightContrast = o.bLightContrast;
    bGamma = o.bGamma;
    bSmooth = o.bSmooth;
    bSharpen = o.bSharpen;
    Specific_DPI = o.Specific_DPI;
    bShowSrcColor = o.bShowSrcColor;
    nContrast = o.nContrast;
    fLight = o.fLight;
    fGamma = o.fGamma;
    DotAlgorithm = o.DotAlgorithm;
    nThreshold = o.nThreshold;
}

GGraph* GBitmap::Clone() const { return new GBitmap(*this); }

// ---------------------------------------------------------------- image header

bool GBitmap::HasImage() const
{
    // m_bmpinfo is tested before Header() is used. A negative height counts as an image, since in
    // a DIB it means rows stored from the top down.
    return m_bmpinfo && m_pixels && m_imageSize && Header()->biWidth > 0 && Header()->biHeight != 0;
}

int32_t GBitmap::ImageWidth() const { return m_bmpinfo ? std::max(Header()->biWidth, 0) : 0; }

int32_t GBitmap::ImageHeight() const
{
    // INT_MIN has no positive counterpart in 32 bits and negating it would overflow, so it reads
    // as no rows.
    if (!m_bmpinfo || Header()->biHeight == INT_MIN)
        return 0;
    return Header()->biHeight < 0 ? -Header()->biHeight : Header()->biHeight;
}

uint32_t GBitmap::BitCount() const { return m_bmpinfo ? Header()->biBitCount : 0; }

// ---------------------------------------------------------------- parameters

void GBitmap::GetBitmapParams(BitmapParams& p) const
{
    p.center = center;
    p.gray_level = gray_level;
    p.sweep_dir = sweep_dir;
    p.sweep_start_pos = sweep_start_pos;
    p.sweep_prec = sweep_prec;
    p.interval_x = interval_x;
    p.interval_y = interval_y;
    p.ascent = ascent;
    p.lattice = lattice;
    p.DotAlgorithm = DotAlgorithm;
    p.nThreshold = nThreshold;
    p.invert = invert;
    p.transparent = transparent;
    p.vision = vision;
    p.bLightContrast = bLightContrast;
    p.bGamma = bGamma;
    p.bSmooth = bSmooth;
    p.bSharpen = bSharpen;
    p.nContrast = nContrast;
    p.fLight = fLight;
    p.fGamma = fGamma;
    p.Specific_DPI = Specific_DPI;
    p.bShowSrcColor = bShowSrcColor;
    // Cleared first, so that without an image, or with a short header, the caller finds zeros and
    // not leftovers.
    std::memset(p.bmpinfo, 0, sizeof p.bmpinfo);
    if (m_bmpinfo)
        std::memcpy(p.bmpinfo, m_bmpinfo.get(), std::min<uint32_t>(m_infoLength, sizeof p.bmpinfo));
}

bool GBitmap::SetBitmapParams(const BitmapParams& p)
{
    // The new header block is built and checked in full before the first field is written; a
    // refused call leaves the object as it was.
    std::unique_ptr<uint8_t[]> info;
    uint32_t infoLen = 0;
    // Without a held header p.bmpinfo is ignored and the other parameters are still taken.
    if (m_bmpinfo) {
        DibHeader h;
        std::memcpy(&h, p.bmpinfo, sizeof h);
        // The block holds at most the 40-byte header; a header the rows held do not fit is refused.
        if (h.biSize < 40 || h.biSize > 4096 || !RowsFit(h, m_pixels ? m_imageSize : 0))
            return false;
        const uint64_t need = uint64_t(h.biSize) + 4ull * DibTableEntries(h.biBitCount);
        // The block may grow but does not shrink: a 40-byte block whose new header names 8 bits
        // becomes 1064 bytes, with the added table entries zero.
        infoLen = uint32_t(std::max<uint64_t>(need, m_infoLength));
        info = Duplicate(m_bmpinfo.get(), m_infoLength, infoLen);
        if (!info)
            return false;
        // Overwrites just the 40-byte header, so the colour table and the rest of a longer header
        // survive from the old block.
        std::memcpy(info.get(), p.bmpinfo, 40);
    }
    center = p.center;
    gray_level = p.gray_level;
    sweep_dir = p.sweep_dir;
    sweep_start_pos = StartPos(p.sweep_start_pos);
    sweep_prec = p.sweep_prec;
    interval_x = p.interval_x;
    interval_y = p.interval_y;
    ascent = p.ascent;
    lattice = p.lattice;
    DotAlgorithm = p.DotAlgorithm;
    nThreshold = p.nThreshold;
    invert = p.invert;
    transparent = p.transparent;
    vision = p.vision;
    bLightContrast = p.bLightContrast;
    bGamma = p.bGamma;
    bSmooth = p.bSmooth;
    bSharpen = p.bSharpen;
    nContrast = p.nContrast;
    fLight = p.fLight;
    fGamma = p.fGamma;
    Specific_DPI = p.Specific_DPI;
    bShowSrcColor = p.bShowSrcColor;
    if (info) {
        m_bmpinfo = std::move(info);
        m_infoLength = infoLen;
    }
    InvalidateBoxes();
    return true;
}

// ---------------------------------------------------------------- BMP files

int GBitmap::LoadBmp(const uint8_t* data, size_t length)
{
    // A BMP opens with a 14-byte file header and at least 40 bytes of image header, hence 54.
    // 19778 is the letters BM read as a little-endian word, 77 * 256 + 66.
    if (!data || length < 54 || U16(data, 0) != 19778)
        return 0;
    const uint32_t fileSize = U32(data, 2), offset = U32(data, 10);
    // The size stated in the file may be less than the data handed in; bytes beyond it are not
    // read.
    if (fileSize > length || fileSize < 54)
        return 0;
    DibHeader h;
    std::memcpy(&h, data + 14, sizeof h);
    // Only plain rows: RLE, JPEG and PNG images would be read as rows of raw bytes.
    if (h.biSize < 40 || uint64_t(14) + h.biSize > offset || offset > fileSize)
        return 0;
    if (h.biCompression != kDibRgb && h.biCompression != kDibBitfields && h.biCompression != 6)
        return 0;
    // All bytes from the offset to the stated end are kept, even if the rows need fewer; SaveBmp
    // trims the excess.
    const uint32_t size = fileSize - offset;
    if (!RowsFit(h, size))
        return 0;
    // The table is kept at its full 2^bits entries, whatever the file used.
    const uint64_t infoLen = std::max<uint64_t>(offset - 14, uint64_t(h.biSize) + 4ull * DibTableEntries(h.biBitCount));
    std::unique_ptr<uint8_t[]> info = Duplicate(data + 14, offset - 14, infoLen);
    std::unique_ptr<uint8_t[]> px = size ? Duplicate(data + offset, size) : nullptr;
    if (!info || (size && !px))
        return 0;
    // Nothing can fail from here on, so a file that is refused leaves the previous image in place.
    m_bmpinfo = std::move(info);
    m_infoLength = uint32_t(infoLen);
    m_pixels = std::move(px);
    m_imageSize = size;
    return 1;
}

int GBitmap::SaveBmp(uint8_t* data, size_t& length)
{
    if (!m_bmpinfo)
        return 0;
    DibHeader* h = reinterpret_cast<DibHeader*>(m_bmpinfo.get());
    // Changes the held header itself, not a copy: after a save, an 8-bit image states its 256
    // colours outright.
    if (h->biBitCount == 8 && h->biClrUsed == 0)
        h->biClrUsed = 256;
    uint64_t tableBytes;
    if (h->biBitCount <= 8) {
        const uint32_t full = DibTableEntries(h->biBitCount);
        // A count of 0 means the full table, and one above the full table is cut to it: a 4-bit
        // image with count 0 saves 40 + 4 * 16 = 104 bytes ahead of its pixels.
        const uint32_t n = (h->biClrUsed == 0 || h->biClrUsed > full) ? full : h->biClrUsed;
        tableBytes = uint64_t(h->biSize) + 4ull * n;
    } else {
        tableBytes = m_infoLength;   // the header with the masks a file may carry behind it
    }
    tableBytes = std::min<uint64_t>(tableBytes, m_infoLength);
    const uint64_t rows = uint64_t(ImageHeight());
    // Takes what the rows need, but no more than is held, so the copy below stays inside m_pixels.
    const uint64_t pixelBytes = std::min<uint64_t>(DibRowBytes(h->biBitCount, ImageWidth()) * rows, m_pixels ? m_imageSize : 0);
    const uint64_t total = 14 + tableBytes + pixelBytes;
    if (total > UINT32_MAX)
        return 0;
    // A call without a buffer reports the length needed; the caller allocates that much and calls
    // again. A buffer that is too small returns 0 and leaves length unchanged.
    if (!data) {
        length = size_t(total);
        return 1;
    }
    if (length < total)
        return 0;
    length = size_t(total);
    std::memset(data, 0, 14);
    data[0] = 'B';
    data[1] = 'M';
    PutU32(data, 2, uint32_t(total));
    // The pixels follow the table directly, so their offset is the file header plus the table
    // bytes; LoadBmp finds them by this word.
    PutU32(data, 10, uint32_t(14 + tableBytes));
    std::memcpy(data + 14, m_bmpinfo.get(), size_t(tableBytes));
    if (pixelBytes)
        std::memcpy(data + 14 + tableBytes, m_pixels.get(), size_t(pixelBytes));
    return 1;
}

// ---------------------------------------------------------------- records

namespace {
// Counterpart of the record constructor: a setting added here must be read there at the same
// offset, and carried by CopyFrom and the two parameter methods. imageSize and pixel_offset are
// left to the callers, which store different values.
void WriteFields(const GBitmap& b, uint8_t* r)
{
    for (int i = 0; i < 4; ++i)
        PutPoint(r, offsetof(Rec, adjust) + sizeof(FlatPoint) * i, b.adjust[i]);
    PutPoint(r, offsetof(Rec, center), b.center);
    PutU32(r, offsetof(Rec, start_corner), b.start_corner);
    PutU32(r, offsetof(Rec, gray_level), b.gray_level);
    PutU32(r, offsetof(Rec, sweep_dir), b.sweep_dir);
    PutU32(r, offsetof(Rec, sweep_start_pos), b.sweep_start_pos);
    PutU32(r, offsetof(Rec, sweep_prec), b.sweep_prec);
    PutU32(r, offsetof(Rec, interval_x), b.interval_x);
    PutU32(r, offsetof(Rec, interval_y), b.interval_y);
    PutF64(r, offsetof(Rec, ascent), b.ascent);
    PutU32(r, offsetof(Rec, lattice), b.lattice);
    PutU32(r, offsetof(Rec, DotAlgorithm), b.DotAlgorithm);
    PutU32(r, offsetof(Rec, nThreshold), b.nThreshold);
    PutU32(r, offsetof(Rec, invert), b.invert);
    PutU32(r, offsetof(Rec, transparent), b.transparent);
    PutU32(r, offsetof(Rec, vision), b.vision);
    PutU32(r, offsetof(Rec, bLightContrast), b.bLightContrast);
    PutU32(r, offsetof(Rec, bGamma), b.bGamma);
    PutU32(r, offsetof(Rec, bSmooth), b.bSmooth);
    PutU32(r, offsetof(Rec, bSharpen), b.bSharpen);
    // The cast keeps the bits, so a negative contrast comes back unchanged through I32.
    PutU32(r, offsetof(Rec, nContrast), uint32_t(b.nContrast));
    PutF64(r, offsetof(Rec, fLight), b.fLight);
    PutF64(r, offsetof(Rec, fGamma), b.fGamma);
    PutU32(r, offsetof(Rec, Specific_DPI), b.Specific_DPI);
    PutU32(r, offsetof(Rec, bShowSrcColor), b.bShowSrcColor);
}

// The header and table bytes a record carries; an empty 40-byte header without an image.
struct InfoBlock {
    // Sets the first byte and leaves the rest zero, which read as a little-endian header is biSize
    // 40 with no width, height or bit count.
    uint8_t empty[44] = {40};
    const uint8_t* bytes;
    uint32_t length;   // header + table
    uint32_t offset;   // H, where the pixels start
};

InfoBlock RecordInfo(const uint8_t* bmpinfo)
{
    InfoBlock b;
    b.bytes = bmpinfo ? bmpinfo : b.empty;
    DibHeader h;
    std::memcpy(&h, b.bytes, sizeof h);
    const uint32_t entries = DibTableEntries(h.biBitCount);
    // For a 40-byte header at 8 bits the length is 40 + 1024 = 1064 and the offset 2752 + 1024 + 4
    // = 3780, which is four bytes past the end of the table at 2712 + 1064 = 3776.
    b.length = h.biSize + 4 * entries;
    // A header longer than 40 bytes pushes table and pixels back by the excess, 84 bytes for a
    // 124-byte one.
    b.offset = FlatBitmapPixelOffset(entries) + (h.biSize > 40 ? h.biSize - 40 : 0);
    if (!bmpinfo)
        b.bytes = b.empty;
    return b;
}
} // namespace

uint32_t GBitmap::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid())
        return 0;
    InfoBlock info = RecordInfo(m_bmpinfo.get());
    const uint32_t pixelBytes = m_pixels ? m_imageSize : 0;
    const uint64_t size = uint64_t(info.offset) + pixelBytes;
    if (size > UINT32_MAX)
        return 0;   // no record over 4 GiB
    // Returns the size needed without writing, so the caller must compare the result with its
    // capacity to know whether a record was written.
    if (!buffer || capacity < size)
        return uint32_t(size);
    // Clears up to the pixels, so that reserved words and the gap after the table are zero; the
    // pixel copy covers the rest.
    std::memset(buffer, 0, size_t(info.offset));
    WriteFlatCommon(buffer, uint32_t(size));
    WriteFields(*this, buffer);
    PutU32(buffer, offsetof(Rec, imageSize), pixelBytes);
    PutU32(buffer, offsetof(Rec, pixel_offset), info.offset);
    // Starts at the record's own header field and runs on past the fixed part into the table.
    std::memcpy(buffer + kHeaderOffset, info.bytes, info.length);
    if (pixelBytes)
        std::memcpy(buffer + info.offset, m_pixels.get(), pixelBytes);
    return uint32_t(size);
}

// Writes the record as far as the pixels would start, with an image size of 0. The header still
// names its rows, so FromFlat refuses the result for a bitmap that has an image, as RowsFit finds
// no bytes for them.
uint32_t GBitmap::WriteFlatHeader(uint32_t capacity, uint8_t* buffer)
{
    if (!IsValid())
        return 0;
    InfoBlock info = RecordInfo(m_bmpinfo.get());
    const uint32_t size = info.offset;
    if (!buffer || capacity < size)
        return size;
    std::memset(buffer, 0, size);
    std::memcpy(buffer, "FLAT", 4);
    PutU32(buffer, offsetof(FlatGraphRecord, type), Type());
    PutU32(buffer, offsetof(FlatGraphRecord, size), size);
    PutU32(buffer, offsetof(FlatGraphRecord, layer_id), LayerId());
    PutU32(buffer, offsetof(FlatGraphRecord, explodeMask), ExplodeMask());
    PutU32(buffer, offsetof(FlatGraphRecord, color), Color());
    PutU32(buffer, offsetof(FlatGraphRecord, process), Process());
    PutU32(buffer, offsetof(FlatGraphRecord, closed), IsClosed());
    PutU32(buffer, offsetof(FlatGraphRecord, CombinationFlag), CombinationFlag());
    PutU32(buffer, offsetof(FlatGraphRecord, movable), IsMovable());
    WriteFields(*this, buffer);
    PutU32(buffer, offsetof(Rec, imageSize), 0);
    PutU32(buffer, offsetof(Rec, pixel_offset), size);
    std::memcpy(buffer + kHeaderOffset, info.bytes, info.length);
    return size;
}

// ---------------------------------------------------------------- transforms

void GBitmap::TransformPoints(void (*fn)(GPoint&, const void*), const void* ctx)
{
    // Label point, corners and centre all pass through the same function, so they keep their
    // places relative to each other. The functions are plain pointers and cannot capture, which is
    // why their values travel through ctx.
    fn(LabelPointRef(), ctx);
    for (GPoint& p : adjust)
        fn(p, ctx);
    fn(center, ctx);
    InvalidateBoxes();
}

namespace {
bool Near0(double v) { return std::fabs(v) <= 1e-5; }
}

void GBitmap::Move(double dx, double dy, double dz)
{
    // The same gate stands before each transform: a bitmap that is locked, invalid or not movable
    // ignores the call without a report.
    if (!IsMovable() || !IsValid() || IsLocked())
        return;
    const double d[3] = {dx, dy, dz};
    TransformPoints([](GPoint& p, const void* c) {
        const double* o = static_cast<const double*>(c);
        p.x += o[0];
        p.y += o[1];
        p.z += o[2];
    }, d);
}

void GBitmap::Rotate(const GPoint& centre, const double& angle)
{
    if (!IsMovable() || !IsValid() || IsLocked())
        return;
    const double a[4] = {centre.x, centre.y, std::cos(angle), std::sin(angle)};
    TransformPoints([](GPoint& p, const void* c) {
        const double* k = static_cast<const double*>(c);
        // Both offsets are taken before p.x is overwritten, because the new y needs the old x. A
        // quarter turn about the origin takes (1, 0) to (0, 1).
        const double x = p.x - k[0], y = p.y - k[1];
        p.x = k[0] + k[2] * x - k[3] * y;
        p.y = k[1] + k[3] * x + k[2] * y;
    }, a);
}

void GBitmap::Shear(const GPoint& centre, double kx, double ky)
{
    if (!IsMovable() || !IsValid() || IsLocked() || (Near0(kx) && Near0(ky)))
        return;
    const double a[4] = {centre.x, centre.y, kx, ky};
    TransformPoints([](GPoint& p, const void* c) {
        const double* k = static_cast<const double*>(c);
        if (!Near0(k[2]))
            p.x += (p.y - k[1]) * k[2];
        // Works on the x already sheared above, so the order counts: about the origin with both
        // factors 1, (1, 1) becomes x = 2, then y = 1 + 2 = 3.
        if (!Near0(k[3]))
            p.y += (p.x - k[0]) * k[3];
    }, a);
}

void GBitmap::Mirror(const GPoint& p1, const GPoint& p2)
{
    if (!IsMovable() || !IsValid() || IsLocked() || PointsEqual(p1, p2))
        return;
    // A vertical axis has no finite slope and is handled apart: an axis at x = 3 sends 5 to 1.
    if (Near0(p1.x - p2.x)) {
        const double px = p1.x;
        TransformPoints([](GPoint& p, const void* c) { p.x = 2 * *static_cast<const double*>(c) - p.x; }, &px);
    } else {
        const double k = (p2.y - p1.y) / (p2.x - p1.x);
        const double a[2] = {k, p1.y - k * p1.x};
        TransformPoints([](GPoint& p, const void* c) {
            const double k = static_cast<const double*>(c)[0], b = static_cast<const double*>(c)[1];
            // Reflection in y = k x + b, with the old x and y saved because both results need
            // them. For k = 1, b = 0 the point (2, 0) has d = 2 and lands on (0, 2).
            const double d = 1 + k * k, x = p.x, y = p.y;
            p.x = ((1 - k * k) * x + 2 * k * y - 2 * k * b) / d;
            p.y = (2 * k * x - (1 - k * k) * y + 2 * b) / d;
        }, a);
    }
    UpdateShowText();
}

void GBitmap::Scale(const GPoint& centre, double sx, double sy)
{
    if (!IsMovable() || !IsValid() || IsLocked() || (Near0(sx) && Near0(sy)))
        return;
    const double a[4] = {centre.x, centre.y, sx, sy};
    TransformPoints([](GPoint& p, const void* c) {
        const double* k = static_cast<const double*>(c);
        // Distances from the centre are multiplied: centre 10, factor 2 takes 13 to 16.
        p.x = k[0] + (p.x - k[0]) * k[2];
        p.y = k[1] + (p.y - k[1]) * k[3];
    }, a);
}

// ---------------------------------------------------------------- queries

void GBitmap::GetBoundRect(GBox& box) const
{
    // Rebuilt from the four corners only after an invalidation. Code that writes to adjust
    // directly must invalidate the box, or the old one is returned here.
    if (!IsBoxValid()) {
        GBox b = CachedBox();
        b.min.x = b.max.x = adjust[0].x;
        b.min.y = b.max.y = adjust[0].y;
        for (int i = 1; i < 4; ++i) {
            b.min.x = std::min(b.min.x, adjust[i].x);
            b.min.y = std::min(b.min.y, adjust[i].y);
            b.max.x = std::max(b.max.x, adjust[i].x);
            b.max.y = std::max(b.max.y, adjust[i].y);
        }
        StoreBox(b);
    }
    box = CachedBox();
}

int GBitmap::HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const
{
    using namespace drawfilter::platform;
    if (!IsValid())
        return 0;
    // On entry flags choose the tests, on return they tell which one hit. The area test ends the
    // call either way, so with both bits set the centre is not tried.
    if (flags & 1) {
        DevPoint q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = DevPoint{int32_t(std::clamp(adjust[i].x, -2147483648.0, 2147483647.0)),
                            int32_t(std::clamp(adjust[i].y, -2147483648.0, 2147483647.0))};
        PolygonRegion region(q, 4, FillMode::Winding);
        // The point is truncated as the corners were, so both lie on the same integer grid.
        const double x = std::trunc(pt.x), y = std::trunc(pt.y);
        const bool in = region.contains(x, y);
        flags = in ? 1 : 0;
        return in ? 1 : 0;
    }
    if (flags & 2) {
        const double d = std::hypot(pt.x - center.x, pt.y - center.y);
        if (d < tolerance) {
            // Narrows the tolerance to the distance found, so a caller that passes it on to
            // further shapes gets hits only from nearer ones.
            tolerance = d;
            if (nearest)
                *nearest = center;
            flags = 2;
            return 1;
        }
    }
    flags = 0;
    return 0;
}

void GBitmap::GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const
{
    GBox box;
    GetBoundRect(box);
    const GPoint A = box.min, B = box.max;
    const GPoint LT(box.min.x, box.max.y, 0, kFullStrength), RB(box.max.x, box.min.y, 0, kFullStrength);
    if (mode != 2 && EnablePathOpt()) {
        auto d = [&](const GPoint& p) { return std::hypot(p.x - ref.x, p.y - ref.y); };
        // The corners are listed in order round the box, so two places on is the opposite one:
        // best = 1 ends at 3, from LT to RB.
        const GPoint* corners[4] = {&A, &LT, &B, &RB};
        int best = 0;
        for (int i = 1; i < 4; ++i)
            if (d(*corners[i]) < d(*corners[best]))
                best = i;
        start = *corners[best];
        end = *corners[(best + 2) % 4];
        return;
    }
    // Without path optimisation, or in mode 2, the stored position decides and ref plays no part.
    // Position 2 falls under default and runs from the least corner to the greatest.
    switch (sweep_start_pos) {
    case 1: start = LT; end = RB; break;
    case 3: start = B; end = A; break;
    case 4: start = RB; end = LT; break;
    default: start = A; end = B; break;
    }
}

void GBitmap::OrientFrom(uint32_t mode, const GPoint& pt, double, GPoint& start, GPoint& end, double&, int)
{
    // Mode 2 makes GetEndPoints use the stored start position. The unnamed arguments are neither
    // read nor changed.
    GetEndPoints(EnablePathOpt() ? mode : 2, pt, start, end);
}

void GBitmap::SetStartNear(const GPoint& pt)
{
    GBox box;
    GetBoundRect(box);
    const double cx[4] = {box.min.x, box.min.x, box.max.x, box.max.x};
    const double cy[4] = {box.min.y, box.max.y, box.max.y, box.min.y};
    // Translates the corners listed above into the numbers GetEndPoints switches on, so that a
    // later call there by stored position starts at the corner picked here.
    const uint32_t pos[4] = {2, 1, 3, 4};
    int best = 0;
    double bestD = std::hypot(pt.x - cx[0], pt.y - cy[0]);
    for (int i = 1; i < 4; ++i) {
        const double d = std::hypot(pt.x - cx[i], pt.y - cy[i]);
        // A tie keeps the earlier corner: a point at the centre of the box gives position 2.
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    sweep_start_pos = pos[best];
}

bool GBitmap::Contains(const GPoint& pt) const
{
    if (!IsValid())
        return false;
    GBox box;
    GetBoundRect(box);
    // Tests the upright box and not the corners' outline, so for a rotated picture it accepts
    // points that the area test of HitTest rejects. Points on the border are outside.
    return pt.x > box.min.x && pt.x < box.max.x && pt.y > box.min.y && pt.y < box.max.y;
}

void GBitmap::GetMarkPoint(GPoint& pt) const
{
    GBox box;
    GetBoundRect(box);
    pt = GPoint(box.min.x, box.min.y, 0, kFullStrength);
}

// Tests the other shape against the bounding box, not the outline, and leaves crossing as the
// caller set it.
int GBitmap::Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const
{
    (void)crossing;
    if (!other)
        return 0;
    GBox box;
    GetBoundRect(box);
    return IntersectSegment(other, box, useOffset, offset);
}
