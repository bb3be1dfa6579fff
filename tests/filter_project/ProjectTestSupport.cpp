/*
 * Carries drawings between files, a GDomain and byte vectors for the project tests, and judges how
 * well a drawing survived being saved and read. Load fills a domain, Save and Body give the
 * project file and its plain text, and Flat turns a domain into the stream that CompareFlat takes.
 * CompareFlat walks two such streams in step, looks up each differing byte in kKeptFields and
 * marks the difference as allowed when it stays within what the table grants that field. Failures
 * come back as empty results, false or a load status, so callers have to check for them.
 */
#include "ProjectTestSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>

#include "filter/core/FlatGraphRecord.h"
#include "filter/core/FlatHeader.h"
#include "filter/core/FlatLayerRecord.h"
#include "filter/project/ProjectXml.h"
#include "filter/shapes/FlatTextRecord.h"
#include "filter/core/GraphType.h"

namespace projecttest {

Bytes ReadFixture(const std::string& name)
{
    // A file that cannot be opened gives an empty vector and no error, because the stream
    // iterators then start at the end.
    std::ifstream in(std::string(DRAVO_SOURCE_DIR) + "/tests/filter_project/fixtures/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProjectLoadStatus Load(GDomain& d, const Bytes& file)
{
    Bytes copy(file);
    // Empty input goes in as a null pointer with size 0, since data() of an empty vector has no
    // guaranteed value.
    return ProjectXml(d).LoadProject(copy.empty() ? nullptr : copy.data(), uint32_t(copy.size()));
}

ProjectLoadStatus Load(GDomain& d, const std::string& text) { return Load(d, Bytes(text.begin(), text.end())); }

Bytes Save(GDomain& d)
{
    const uint32_t size = ProjectXml(d).SaveProject();
    if (size == 0)
        return {};
    // The 0xCC fill makes bytes that FillProjectBuffer leaves unwritten differ from zero, so that
    // they stand out in the result.
    Bytes out(size, 0xCC);
    if (ProjectXml(d).FillProjectBuffer(out.data(), size) != size)
        return {};
    return out;
}

std::string Body(const Bytes& file)
{
    if (file.size() < 20)
        return std::string();
    // The key is chosen so that the first body byte always decodes to 0xEF, the first byte of a
    // UTF-8 byte order mark: a stored 0x9A gives key 0x75, and 0x9A ^ 0x75 is 0xEF. With exactly
    // 20 bytes there is no body, the key is unused and the result is empty.
    const uint8_t key = file.size() > 20 ? file[20] ^ 0xEF : 0;
    std::string body;
    for (size_t i = 20; i < file.size(); ++i)
        body.push_back(char(file[i] ^ key));
    return body;
}

Bytes Flat(GDomain& d)
{
    uint8_t* buf = nullptr;
    if (d.WriteFlat(&buf) != FLAT_OK || !buf)
        return {};
    FlatHeader h;
    std::memcpy(&h, buf, sizeof h);
    // WriteFlat returns only a status and a pointer, so the length has to come from the stream's
    // own header.
    Bytes out(buf, buf + h.totalSize);
    // The buffer belongs to the caller and is released with free, which must wait until the bytes
    // are copied.
    std::free(buf);
    return out;
}

namespace {
// What the project file keeps of a field: a real written with `decimals` digits (cut
// off) of the value times `scale`; a point strength the reader sets to 10000; a font
// path the reader rebuilds in the program's "Font" folder.
enum class Kept { Real, Strength, FontPath };
struct KeptField {
    uint32_t type;         // 0: the common part of every graph record
    uint32_t offset;
    uint32_t count;        // repeated count times, stride bytes apart
    uint32_t stride;
    const char* name;
    Kept kept;
    int decimals;
    double scale;
};
#define L(field) uint32_t(offsetof(FlatLayerRecord, field))
#define G(field) uint32_t(offsetof(FlatGraphRecord, field))
// Offsets count from the start of a record. The first matching entry wins. ManualDot shows the use
// of stride: x and y alternate within 32-byte steps, so x is found at +0, +32 up to +128 and y 8
// bytes after each.
const KeptField kKeptFields[] = {
    {GT_LAYER, L(FallPos), 1, 8, "FallPos", Kept::Real, 4, 1000},
    {GT_LAYER, L(UpliftPos), 1, 8, "UpliftPos", Kept::Real, 4, 1000},
    {GT_LAYER, L(fCutPrecision), 1, 8, "fCutPrecision", Kept::Real, 4, 1000},
    {GT_LAYER, L(fCutGasPressure), 1, 8, "fCutGasPressure", Kept::Real, 4, 1000},
    {GT_LAYER, L(dFaculaCompValue), 1, 8, "dFaculaCompValue", Kept::Real, 4, 1000},
    {GT_LAYER, L(doubleExtendValue), 10, 8, "doubleExtendValue", Kept::Real, 6, 1000},
    {GT_LAYER, L(_ReliefMargin), 1, 8, "_ReliefMargin", Kept::Real, 6, 1000},
    {GT_LAYER, L(_rAscent), 1, 8, "_rAscent", Kept::Real, 6, 1},
    {GT_LAYER, L(_rHeadLeadLen), 6, 8, "_rHeadLeadLen to _rTailLeadAngle", Kept::Real, 6, 1},
    {0, G(NestAngle), 4, 8, "NestAngle", Kept::Real, 2, 1},
    {0, G(ManualDot), 5, 32, "ManualDot x", Kept::Real, 2, 1},
    {0, G(ManualDot) + 8, 5, 32, "ManualDot y", Kept::Real, 2, 1},
    {0, G(ManualAngle), 3, 8, "ManualAngle", Kept::Real, 2, 1},
    {GT_LINE, 2464, 1, 8, "FitError", Kept::Real, 3, 1},
    {GT_LINE, 2472, 1, 8, "FitLenError", Kept::Real, 3, 1},
    {GT_LINE, 2536, 2, 8, "head/tail_lead_angle", Kept::Real, 6, 1},
    {GT_LINE, 2576, 2, 8, "head/tail_lead_redius", Kept::Real, 6, 1},
    {GT_ELLIPSE, 2472, 1, 8, "rotate", Kept::Real, 6, 1},
    {GT_ELLIPSE, 2480, 2, 8, "begin/end", Kept::Real, 6, 1},
    {GT_POLYGON, 2472, 1, 8, "rotate", Kept::Real, 6, 1},
    {GT_TEXT, uint32_t(offsetof(FlatTextRecord, Font_path)), 1, 0, "Font_path", Kept::FontPath, 0, 1},
    {GT_TEXT, uint32_t(offsetof(FlatTextRecord, BigFont_path)), 1, 0, "BigFont_path", Kept::FontPath, 0, 1},
    {GT_TEXT, uint32_t(offsetof(FlatTextRecord, arc_radius)), 1, 8, "arc_radius", Kept::Real, 3, 1},
    {GT_TEXT, uint32_t(offsetof(FlatTextRecord, Text_Height)), 1, 8, "Text_Height", Kept::Real, 3, 1},
    {GT_BARCODE, 4664, 5, 8, "Top/Left/Middle/Right/Bottom_Space", Kept::Real, 3, 1},
    {GT_LATTICE, 2440, 1, 8, "sweep_prec", Kept::Real, 3, 1},
    {GT_LATTICE, 2616, 1, 8, "rotate", Kept::Real, 6, 1},
    {GT_BITMAP, 2680, 2, 8, "fLight/fGamma", Kept::Real, 6, 1},
    // "pathData" holds each value times 1000 with six digits; the centre derives from them.
    {GT_GPATH, 2520, 2, 8, "path centre", Kept::Real, 6, 1000},
    {GT_GPATH, 2568, 7 * 65536, 0, "path element values", Kept::Real, 6, 1000},
    {GT_ARRAY, 2576, 1, 4, "centre strength", Kept::Strength, 0, 1},
    {GT_LIGHTGUIDE, 2456, 1, 4, "centre strength", Kept::Strength, 0, 1},
};
#undef L
#undef G

// The offset of the kept field (of repeated fields, the one) that holds byte `at`.
const KeptField* KeptFieldAt(uint32_t type, uint32_t at, uint32_t& fieldOffset, uint32_t& width)
{
    for (const KeptField& f : kKeptFields) {
        // Entries of type 0 match every record type except layers, whose records do not have the
        // common graph part.
        if (f.type != type && !(f.type == 0 && type != GT_LAYER))
            continue;
        // A font path takes 520 bytes, which is 260 UTF-16 units, the same limit that
        // CompareRecords passes to UnitsAt.
        width = f.kept == Kept::Real ? 8 : f.kept == Kept::Strength ? 4 : 520;
        // A stride of 0 with a count above 1 marks the path elements, which are matched by
        // arithmetic instead of trying every repetition.
        if (f.stride == 0 && f.count > 1) {
            // path elements: seven doubles at 8 to 63 of each 64-byte element
            if (at < f.offset - 8 || (at - (f.offset - 8)) % 64 < 8)
                continue;
            // Rounds down to the start of the double. For byte 2570 with the field at 2568, the
            // element starts at 2560, the byte lies 10 into it, and the result is 2568.
            fieldOffset = at - (at - f.offset) % 8;
            return &f;
        }
        for (uint32_t k = 0; k < f.count; ++k) {
            const uint32_t o = f.offset + k * f.stride;
            if (at >= o && at < o + width) {
                fieldOffset = o;
                return &f;
            }
        }
    }
    return nullptr;
}

std::u16string ProgramFontFolder()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink does not terminate the string, so its return value sets the length. If it fails,
    // the folder is empty and the result is "/Font/".
    std::string folder(path, n > 0 ? size_t(n) : 0);
    folder = folder.substr(0, folder.rfind('/'));
    return std::u16string(folder.begin(), folder.end()) + u"/Font/";
}

std::u16string UnitsAt(const Bytes& b, size_t at, size_t maxUnits)
{
    std::u16string s;
    for (size_t i = 0; i < maxUnits; ++i) {
        // Units are stored low byte first. Reading stops at a zero unit or after maxUnits, so a
        // full field needs no terminator.
        const char16_t u = char16_t(b[at + 2 * i] | (b[at + 2 * i + 1] << 8));
        if (!u)
            break;
        s.push_back(u);
    }
    return s;
}

double F64At(const Bytes& b, size_t at)
{
    double v;
    std::memcpy(&v, &b[at], 8);
    return v;
}

uint32_t U32At(const Bytes& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

// Where the member records of a container start, or 0.
uint32_t MembersAt(uint32_t type)
{
    // A result of 0 means the type holds no members, and its whole record is then compared as
    // plain bytes.
    return type == GT_GROUP ? sizeof(FlatGroupRecord) : type == GT_ARRAY ? 2744 : type == GT_MIX ? 2520 : 0;
}

// Compares the records between from and to, and calls itself for the members of containers. Both
// streams must be at least `to` bytes long, which CompareFlat ensures by comparing their sizes
// first.
void CompareRecords(const Bytes& a, const Bytes& b, uint32_t from, uint32_t to, std::vector<FlatFieldDifference>& out)
{
    for (uint32_t off = from; off + sizeof(FlatRecordHead) <= to;) {
        const uint32_t type = U32At(a, off + 4), size = U32At(a, off + 8);
        // The size is the step to the next record, so after a mismatch this level cannot go on. A
        // size below the head could stall the walk, and one above the remaining bytes would read
        // past the range. An enclosing level still continues with its next record.
        if (U32At(b, off + 4) != type || U32At(b, off + 8) != size || size < sizeof(FlatRecordHead) || size > to - off) {
            out.push_back({type, 0, "unexpected", false, "record type or size"});
            return;
        }
        const uint32_t members = MembersAt(type);
        // Only the container's own bytes are compared here; its members are records with their own
        // types and offsets and go through the recursive call.
        const uint32_t own = members && members < size ? members : size;
        for (uint32_t i = 0; i < own;) {
            if (a[off + i] == b[off + i]) {
                ++i;
                continue;
            }
            uint32_t at = 0, width = 0;
            const KeptField* f = KeptFieldAt(type, i, at, width);
            if (!f) {
                out.push_back({type, i, "unexpected", false, "byte differs"});
                ++i;
                continue;
            }
            FlatFieldDifference d{type, at, f->name, false, std::string()};
            if (f->kept == Kept::Real) {
                const double x = F64At(a, off + at), y = F64At(b, off + at);
                // The digits cut off, and the double's own rounding of the value.
                const double allowed = std::pow(10.0, -f->decimals) / f->scale + std::ldexp(std::fabs(x), -50);
                // For FallPos, with 4 decimals and scale 1000, the cut digits allow 0.0001 / 1000
                // = 1e-7, plus a share of the value itself of 2 to the power -50.
                d.allowed = std::fabs(y - x) <= allowed;
                std::ostringstream text;
                text << std::setprecision(17) << x << " became " << y;
                d.detail = text.str();
            } else if (f->kept == Kept::Strength) {
                d.allowed = U32At(b, off + at) == 10000;
                d.detail = "strength " + std::to_string(U32At(b, off + at));
            } else {
                const std::u16string was = UnitsAt(a, off + at, 260);
                // Either slash ends the folder part, so paths written in Windows or Unix style
                // both reduce to the file name.
                const size_t slash = was.find_last_of(u"/\\");
                const std::u16string name = slash == std::u16string::npos ? was : was.substr(slash + 1);
                d.allowed = UnitsAt(b, off + at, 260) == ProgramFontFolder() + name;
                d.detail = "rebuilt in the program's Font folder";
            }
            out.push_back(d);
            // Jumps past the whole field, so a double with several differing bytes is listed once.
            i = at + width;
        }
        if (members && members < size)
            CompareRecords(a, b, off + members, off + size, out);
        off += size;
    }
}
} // namespace

std::vector<FlatFieldDifference> CompareFlat(const Bytes& original, const Bytes& read)
{
    std::vector<FlatFieldDifference> out;
    // Streams of different sizes yield a single entry, as their offsets could not be compared. The
    // header's own bytes are not compared otherwise.
    if (original.size() != read.size() || original.size() < sizeof(FlatHeader)) {
        out.push_back({0, 0, "unexpected", false, "stream sizes differ"});
        return out;
    }
    CompareRecords(original, read, sizeof(FlatHeader), uint32_t(original.size()), out);
    return out;
}

bool WriteFileReplacing(const std::string& path, const Bytes& bytes)
{
    // The temporary file lies in the target's folder because rename replaces a file in one step
    // only within a file system.
    const std::string temp = path + ".saving";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // The data is flushed before the rename, so that the target's name does not come to stand for
    // content that never reached the disk.
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    // close comes first in the condition, so the descriptor is released even when writing failed.
    if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    // The process id keeps test processes that run at the same time from sharing files; an unset
    // or empty TMPDIR falls back to /tmp.
    return std::string(dir && *dir ? dir : "/tmp") + "/dravo_project_" + std::to_string(::getpid()) + "_" + name;
}

} // namespace projecttest
