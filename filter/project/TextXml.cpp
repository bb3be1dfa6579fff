// The project-file element "text" (members of ProjectXml).
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filter/core/SString.h"
#include "filter/shapes/FlatTextRecord.h"
#include "filter/shapes/GText.h"
#include "filter/shapes/TextParams.h"
#include "GraphXmlAttrs.h"
#include "ProjectXml.h"
#include "RecordXml.h"

namespace {
using A = GraphXmlAttrs;

// The folder of the running program, as UTF-16 (fonts are looked up in its "Font" folder).
std::u16string ProgramFolder()
{
    char path[4096];
    // readlink does not terminate the path, so one byte is held back and the string is built from
    // the returned length. A failure returns -1 and leads to an empty folder.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string folder = n > 0 ? std::string(path, size_t(n)) : std::string();
    const size_t slash = folder.rfind('/');
    // The last slash is dropped as well, since RebuildFontPath adds its own: "/opt/app/prog" gives
    // "/opt/app".
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    SString s(folder.c_str());
    // The first ToWide call measures and the second fills. The resize then cuts at the first zero,
    // so that no terminator stays inside the string, in front of the "/Font/" appended later.
    std::u16string w(s.ToWide(nullptr, 0), u'\0');
    s.ToWide(&w[0], uint32_t(w.size()));
    w.resize(std::char_traits<char16_t>::length(w.c_str()));
    return w;
}

// The file name of a path: after the last "/" or backslash, blanks and tabs trimmed.
std::u16string FileNameOf(const std::u16string& path)
{
    // Both separators count, so a path saved on Windows also yields its bare file name.
    const size_t cut = path.find_last_of(u"/\\");
    std::u16string name = cut == std::u16string::npos ? path : path.substr(cut + 1);
    const size_t first = name.find_first_not_of(u" \t");
    if (first == std::u16string::npos)
        return std::u16string();
    // The count runs from the first to the last character that is not blank: in "  a.ttf " these
    // are at 2 and 6, which gives 5 characters.
    return name.substr(first, name.find_last_not_of(u" \t") - first + 1);
}

// The font path re-rooted in the program's "Font" folder; empty when it would not fit.
void RebuildFontPath(const SXmlElem& e, const char* name, const std::u16string& folder, char16_t (&field)[260])
{
    if (!A::Has(e, name))
        return;
    const std::u16string path = folder + u"/Font/" + FileNameOf(A::Text(e, name, 259));
    // Clearing the field first removes the default path and supplies the terminator; 259
    // characters are the most that leave room for it in the 260.
    std::memset(field, 0, sizeof field);
    if (path.size() <= 259)
        std::memcpy(field, path.data(), path.size() * sizeof(char16_t));
}

// Sets four members of the point and leaves its fifth as the initialiser set it; a missing
// attribute changes nothing.
void ReadCentre(const SXmlElem& e, const char* name, FlatPoint& out)
{
    if (!A::Has(e, name))
        return;
    int32_t xy[2];
    A::CommaInts(e.PickupAttr(name).CStr(), xy, 2);
    out.x = xy[0];
    out.y = xy[1];
    out.z = 0.0;
    out.strength = kFullStrength;
}

SString PointText(const GPoint& p) { return recordxml::PointText(p); }
} // namespace

// Fills a default text record from the attributes, passing the record's own values as fallbacks,
// then builds the text from it and adds the common attributes.
void ProjectXml::ReadTextElement(const SXmlElem* element, const GGraph* parent, GText* text)
{
    if (!element || !text)
        return;
    const SXmlElem& e = *element;
    std::vector<uint8_t> rec(sizeof(FlatTextRecord));
    FlatTextRecord& r = *InitFlatTextRecord(reinterpret_cast<FlatTextRecord*>(rec.data()));
    const std::u16string folder = ProgramFolder();
    r.Font_Type = uint32_t(A::Int(e, "Font_Type", int32_t(r.Font_Type)));
    RebuildFontPath(e, "Font_path", folder, r.Font_path);
    RebuildFontPath(e, "BigFont_path", folder, r.BigFont_path);
    if (A::Has(e, "content")) {
        const std::u16string content = A::Text(e, "content", 1023);
        // Without the clearing, a text shorter than the default content would keep the end of that
        // default.
        std::memset(r.content, 0, sizeof r.content);
        std::memcpy(r.content, content.data(), content.size() * sizeof(char16_t));
    }
    r.Text_Height = A::Real(e, "Text_Height", r.Text_Height);
    // char_dist and line_interval are read as whole numbers, as they are saved; the text height
    // and the arc radius keep fractions.
    r.char_dist = A::Int(e, "char_dist", A::Truncate(r.char_dist));
    r.array_way = uint32_t(A::Int(e, "array_way", int32_t(r.array_way)));
    r.arc_radius = A::Real(e, "arc_radius", r.arc_radius);
    r.line_interval = A::Int(e, "line_interval", A::Truncate(r.line_interval));
    r.align = uint32_t(A::Int(e, "align", int32_t(r.align)));
    r.Text_ShowCircle = A::Bool(e, "Text_ShowCircle", r.Text_ShowCircle);
    ReadCentre(e, "Text_OrgCenter", r.Text_OrgCenter);
    ReadCentre(e, "Text_ArcCenter", r.Text_ArcCenter);
    // Set first, because the hex digits below replace the description just when there are enough
    // of them for the whole structure.
    InitTextLogFont(&r.font, -96);
    // Fewer than 184 digits keep the default description.
    if (A::Has(e, "font") && e.PickupAttr("font").Length() >= 2 * sizeof(LOGFONTW)) {
        const SString& hex = e.PickupAttr("font");
        // Two digits make one byte of the 92-byte LOGFONTW, so the structure's memory layout is
        // part of the file format.
        A::HexBytes(hex.CStr(), hex.Length(), reinterpret_cast<uint8_t*>(&r.font), sizeof(LOGFONTW));
    }
    ReadCentre(e, "center", r.center);
    if (A::Has(e, "adjust")) {
        GPoint corners[4];
        // Corners that the attribute does not supply keep the record's values; two points would
        // replace r.adjust[0] and r.adjust[1].
        const uint32_t n = A::SemicolonPoints(e.PickupAttr("adjust").CStr(), corners, 4);
        for (uint32_t i = 0; i < n; ++i)
            r.adjust[i] = FlatPoint{corners[i].x, corners[i].y, 0.0, kFullStrength, 0};
    }
    // A refused record leaves text untouched and is counted in the tally.
    if (!recordxml::AssignFromRecord(rec.data(), uint32_t(rec.size()), *text)) {
        ++m_projectTally.refused;
        return;
    }
    A::ReadCommon(*this, e, parent, *text, A::ReadRules{});
}

void ProjectXml::WriteTextElement(const GGraph* parent, GText* text, SXmlElem* element)
{
    if (!text || !element)
        return;
    SXmlElem& e = *element;
    std::unique_ptr<TextParams> p(new TextParams);
    // Initialised before GetTextParams runs, so that the block holds defined values from the
    // start.
    InitHpglTextAttr(p.get());
    text->GetTextParams(*p);
    // The full path is saved, but the reader uses just its file name, below the "Font" folder of
    // the program that loads the project.
    A::WriteText(e, "Font_path", p->Font_path, 260);
    A::WriteText(e, "BigFont_path", p->BigFont_path, 260);
    A::WriteInt(e, "Font_Type", int32_t(p->Font_Type));
    A::WriteText(e, "content", p->content, 256);
    A::WriteReal(e, "Text_Height", "%.3f", p->Text_Height);
    A::WriteCommon(parent, *text, e, A::Order::FlagsLast, 256);
    e.SetAttr("center", PointText(p->center).CStr());
    A::WriteInt(e, "char_dist", A::Truncate(p->char_dist));
    A::WriteInt(e, "array_way", int32_t(p->array_way));
    A::WriteReal(e, "arc_radius", "%.3f", p->arc_radius);
    A::WriteInt(e, "line_interval", A::Truncate(p->line_interval));
    A::WriteInt(e, "align", int32_t(p->align));
    A::WriteInt(e, "Text_ShowCircle", p->Text_ShowCircle ? 1 : 0);
    e.SetAttr("Text_OrgCenter", PointText(p->Text_OrgCenter).CStr());
    e.SetAttr("Text_ArcCenter", PointText(p->Text_ArcCenter).CStr());
    // The 92 bytes give 184 digits, exactly the least that ReadTextElement accepts.
    e.SetAttr("font", A::Hex(reinterpret_cast<const uint8_t*>(&p->font), sizeof(LOGFONTW)).c_str());
    e.SetAttr("adjust", A::PairsText(p->adjust, 4).CStr());
}
