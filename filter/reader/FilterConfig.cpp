/*
 * Holds the import settings, taking them from a configuration document and optionally from a
 * dialog. The constructor parses the built-in template, and Configure replaces the documents it is
 * given, reads the values into members, runs the dialog if asked and writes precision and origin
 * choice back into the document. Describe then serializes that document, so it reports the
 * accepted values. Configure and Describe share one mutex. The language document must be loaded
 * before the dialog, because RunDialog and ShowError take their texts from the table built from
 * it.
 */
#include "FilterConfig.h"

#include "filter/platform/FltHostWindow.h"
#include "filter/platform/HostWindow.h"
#include "filter/core/SString.h"
#include "filter/core/SWString.h"

#include <cstring>

using drawfilter::platform::HostWindow;

namespace {

// The configuration template (resource "CONFIG", 105): one element per key.
const char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
    "<drawfilter>\r\n"
    "\t<FilePath value=\"\" />\r\n"
    "\t<Precision value=\"1016\" />\r\n"
    "\t<showDialog value=\"1\" />\r\n"
    "\t<bMoveToOrigin value=\"0\" />\r\n"
    "\t<bUnit value=\"0\" />\r\n"
    "</drawfilter>\r\n";

// A top-level element of a document by name.
SXmlElem* TopElement(const SXmlElem& doc, const char* name)
{
    // Only direct children of the document are compared, and the first match wins.
    for (SXmlElem* e = doc.FirstChild(); e; e = doc.NextChild(e))
        if (e->Kind() == SXmlElem::Element && e->Name().Compare(name) == 0) return e;
    return nullptr;
}

std::u16string Utf8ToUtf16(const SString& s)
{
    // The first call only measures, terminator included; the second fills the string, and the
    // resize drops the terminator.
    uint32_t n = s.ToWide(nullptr, 0);
    std::u16string out(n, u'\0');
    s.ToWide(out.data(), n);
    out.resize(n > 0 ? n - 1 : 0);
    return out;
}

} // namespace

FilterConfig::FilterConfig()
{
    // Only the document is filled here. The members keep their own defaults until Configure reads
    // the document, so ShowDialog() is 0 although the template says 1.
    m_config.Parse(kTemplate, TemplateLength());
}

const char* FilterConfig::Template() { return kTemplate; }
uint32_t FilterConfig::TemplateLength() { return static_cast<uint32_t>(sizeof kTemplate - 1); }

uint32_t FilterConfig::Describe(uint8_t* buffer, uint32_t* size) const
{
    if (!size) return kFailure;
    std::lock_guard<std::recursive_mutex> lock(m_describeMutex);
    // A null buffer or one too small gets the needed size in *size together with kFailure, so a
    // caller can ask once for the size and again for the text.
    uint32_t needed = m_config.Serialize(nullptr, 0);
    if (!buffer || *size < needed) {
        *size = needed;
        return kFailure;
    }
    *size = m_config.Serialize(reinterpret_cast<char*>(buffer), *size);
    return kOk;
}

void FilterConfig::LoadTextTable()
{
    if (!m_texts.IsEmpty()) m_texts.Clear();
    // Entries are the document's top-level text elements; one without an id or a name is skipped.
    for (SXmlElem* e = m_language.FirstChild(); e; e = m_language.NextChild(e)) {
        if (e->Kind() != SXmlElem::Element || e->Name().Compare("text") != 0) continue;
        if (!e->HasAttr("id") || !e->HasAttr("name")) continue;
        m_texts.Set(static_cast<uint32_t>(e->PickupAttr("id").ToInt()), e->PickupAttr("name").CStr());
    }
}

std::u16string FilterConfig::Text(uint32_t id) const
{
    return m_texts.Has(id) ? Utf8ToUtf16(m_texts.Get(id)) : std::u16string();
}

bool FilterConfig::ErrorTexts(uint32_t textId, uint32_t captionId, std::u16string* text, std::u16string* caption) const
{
    // Both texts are looked up before either output is written, so on false the caller's strings
    // are untouched.
    if (!m_texts.Has(textId) || !m_texts.Has(captionId)) return false;
    *text = Text(textId);
    *caption = Text(captionId);
    return true;
}

void FilterConfig::ShowError(uint32_t textId, uint32_t captionId) const
{
    std::u16string text, caption;
    if (ErrorTexts(textId, captionId, &text, &caption))
        HostWindow(m_host).messageBox(text, caption, FLT_MB_OK | FLT_MB_ICONERROR);
}

uint32_t FilterConfig::Configure(const FltHostWindow* host, uint64_t userValue, const uint8_t* configXml,
                                 uint32_t configLength, const uint8_t* languageXml, uint32_t languageLength)
{
    // Held while the dialog is open too, so a Describe from another thread waits until Configure
    // returns.
    std::lock_guard<std::recursive_mutex> lock(m_describeMutex);
    // Only the pointer is kept, and ShowError uses it later, so the host window structure must
    // outlive this call.
    m_host = host;
    m_userValue = userValue;
    // Without new XML the current document stays, including values written back by an earlier
    // call.
    if (configXml && configLength) {
        m_config.Clear();
        m_config.Parse(reinterpret_cast<const char*>(configXml), configLength);
    }
    if (languageXml && languageLength) {
        m_language.Clear();
        m_language.Parse(reinterpret_cast<const char*>(languageXml), languageLength);
        LoadTextTable();
    }
    SXmlElem* root = TopElement(m_config, "drawfilter");
    // The host, user value and documents have already been replaced when this fails; the options
    // keep their former values.
    if (!root) return kFailure;

    SXmlElem* precision = root->FindChild("Precision");
    if (precision && precision->HasAttr("value")) {
        double v = precision->PickupAttr("value").ToDouble();
        // Written as a negated range so that NaN is refused as well.
        if (!(v >= 1.0 && v <= 20000.0)) return kOk; // refused, and nothing else is read
        m_precision = v;
    }
    SXmlElem* path = root->FindChild("FilePath");
    if (path && path->HasAttr("value")) {
        const SString& text = path->PickupAttr("value");
        uint32_t units = text.ToWide(nullptr, 0); // code units plus the terminator
        // The count includes the terminator, so a path of 259 code units fits and one of 260
        // fails. The precision read above stays set.
        if (units > kPathCapacity) return kFailure; // never copied past the buffer
        text.ToWide(m_filePath, kPathCapacity);
    }
    const char* flags[] = {"showDialog", "bMoveToOrigin", "bUnit"};
    int* targets[] = {&m_showDialog, &m_moveToOrigin, &m_unit};
    for (int i = 0; i < 3; ++i) {
        SXmlElem* e = root->FindChild(flags[i]);
        // A missing element or value leaves the member as an earlier call set it.
        if (e && e->HasAttr("value")) *targets[i] = e->PickupAttr("value").ToBool();
    }

    // Cancelling returns before the write-back, so the document keeps the values it came with.
    if (m_showDialog == 1 && !RunDialog()) return kFailure;

    // Only attributes that already exist are updated; a precision of 1016 is written as 1016.00.
    if (precision && precision->HasAttr("value")) {
        SString v;
        v.Format("%.2f", m_precision);
        precision->SetAttr("value", v.CStr());
    }
    SXmlElem* move = root->FindChild("bMoveToOrigin");
    if (move && move->HasAttr("value")) {
        SString v;
        v.Format("%d", m_moveToOrigin);
        move->SetAttr("value", v.CStr());
    }
    return kOk;
}

int FilterConfig::RunDialog()
{
    HostWindow window(m_host);
    if (!window.present()) return 1; // no host window: no dialog, the values stand

    ImportDialogValues initial = ImportDialog::Initial(m_precision, m_moveToOrigin);
    m_choice = initial.choice;
    std::u16string texts[6] = {Text(kTextTitle), Text(kTextResolution), Text(kTextOther),
                               Text(kTextOk),    Text(kTextCancel),     Text(kTextMoveToOrigin)};
    // The structure points into the strings in texts, which must therefore stay alive and
    // unchanged until importDialog returns.
    FltImportDialogData data;
    std::memset(&data, 0, sizeof data);
    const uint16_t** slots[6] = {&data.title, &data.resolutionLabel, &data.otherLabel,
                                 &data.okLabel, &data.cancelLabel, &data.moveToOriginLabel};
    const uint32_t ids[6] = {kTextTitle, kTextResolution, kTextOther, kTextOk, kTextCancel, kTextMoveToOrigin};
    // Texts of dialog 106 as the library carries it; the language table replaces them.
    static const char16_t* const kResource[6] = {u"Plt file import", u"Resolution", u"Other(dpi)",
                                                 u"OK",              u"Cancel",     u"Move to origin"};
    for (int i = 0; i < 6; ++i) {
        // The built-in text stands in only for an id the table lacks; an id present with an empty
        // text stays empty.
        if (!m_texts.Has(ids[i])) texts[i] = kResource[i];
        *slots[i] = reinterpret_cast<const uint16_t*>(texts[i].c_str());
    }
    data.choice = static_cast<int32_t>(initial.choice);
    data.moveToOrigin = initial.moveToOrigin;
    HostWindow::setDialogText(data, initial.editText);

    // The dialog works on copies, so a cancelled dialog leaves m_precision and m_moveToOrigin
    // alone.
    double precision = m_precision;
    int move = m_moveToOrigin;
    auto accept = [&](const FltImportDialogData& d) {
        ImportDialogValues v;
        // A choice outside 0 to 2 is treated as 2.
        v.choice = d.choice >= 0 && d.choice <= 2 ? static_cast<uint32_t>(d.choice) : 2;
        v.editText = HostWindow::dialogText(d);
        v.moveToOrigin = d.moveToOrigin != 0;
        if (ImportDialog::Accept(v, &precision, &move)) {
            m_choice = v.choice;
            return true;
        }
        // Refused values bring up the error message, and false reports the refusal to the caller;
        // the copies reach the members only after an Ok result.
        ShowError(kTextBadResolution, kTextCaption);
        return false;
    };
    HostWindow::DialogResult result = window.importDialog(data, accept);
    if (result == HostWindow::DialogResult::NotShown) return 1; // the host shows no dialog
    if (result != HostWindow::DialogResult::Ok) return 0;
    m_precision = precision;
    m_moveToOrigin = move;
    return 1;
}

FilterConfig::ReadOptions FilterConfig::Options() const
{
    // The path is copied into a string of its own, so a later Configure doesn't alter options
    // already handed out.
    ReadOptions o;
    o.path = m_filePath;
    o.precision = m_precision;
    o.moveToOrigin = m_moveToOrigin;
    o.unit = m_unit;
    return o;
}
