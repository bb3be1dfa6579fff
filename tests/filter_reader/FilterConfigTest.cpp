/*
 * Drives FilterConfig with XML configurations, a language table and a scripted host window, and
 * checks the import dialog's value rules and LimitSets on their own. The Configure helper passes
 * the XML in, and Describe reads the configuration text back. FakeHost plays the host: its dialog
 * callback records what it was shown and plays back the next answer, and its message box callback
 * counts calls and keeps the last text. Answers have to be queued before Configure, since the
 * dialog runs inside that call.
 */
#include "filter/reader/FilterConfig.h"
#include "filter/platform/FltHostWindow.h"
#include "filter/reader/ImportDialog.h"
#include "filter/reader/LimitSets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The window's context points at this object, so a FakeHost must stay where it was built; a copy
// would still report to the first one.
struct FakeHost {
    FltHostWindow window{};
    int dialogs = 0;
    int boxes = 0;
    std::vector<FltImportDialogData> shown;
    // Answers, one per showing: -1 cancel, else OK with this choice and text.
    struct Answer {
        // Zero cancels, and any other value accepts with the choice and text below.
        int ok;
        int choice;
        std::u16string text;
    };
    std::vector<Answer> answers;
    std::u16string lastBox;
    std::vector<std::u16string> titles;
    std::vector<std::u16string> titles2;

    FakeHost()
    {
        window.structSize = sizeof window;
        window.context = this;
        window.importDialog = [](void* ctx, FltImportDialogData* d) -> int32_t {
            auto* self = static_cast<FakeHost*>(ctx);
            self->shown.push_back(*d);
            self->titles.push_back(d->title ? reinterpret_cast<const char16_t*>(d->title) : u"(none)");
            self->titles2.push_back(d->resolutionLabel ? reinterpret_cast<const char16_t*>(d->resolutionLabel) : u"(none)");
            // With the answers used up the showing is cancelled and dialogs is not advanced,
            // though shown and the titles have already recorded it.
            if (self->dialogs >= static_cast<int>(self->answers.size())) return 0;
            const Answer& a = self->answers[self->dialogs++];
            if (!a.ok) return 0;
            d->choice = a.choice;
            // Clearing the buffer first leaves the terminator after the copied text, which
            // therefore has to be shorter than the array.
            std::memset(d->precisionText, 0, sizeof d->precisionText);
            for (size_t i = 0; i < a.text.size(); ++i) d->precisionText[i] = a.text[i];
            return 1;
        };
        window.messageBox = [](void* ctx, const uint16_t* text, const uint16_t*, uint32_t) -> int32_t {
            auto* self = static_cast<FakeHost*>(ctx);
            ++self->boxes;
            self->lastBox = reinterpret_cast<const char16_t*>(text);
            return FLT_IDOK;
        };
    }
};

std::string Config(const char* precision, const char* move = "0", const char* show = "0", const char* path = "a.plt")
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<drawfilter>\r\n\t<FilePath value=\"") + path +
           "\" />\r\n\t<Precision value=\"" + precision + "\" />\r\n\t<showDialog value=\"" + show +
           "\" />\r\n\t<bMoveToOrigin value=\"" + move + "\" />\r\n\t<bUnit value=\"0\" />\r\n</drawfilter>\r\n";
}

// The texts stand at the top level without a common root. Id 3 sits inside a group, where the
// lookup must not find it.
const char kLanguage[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                         "<text id=\"2\" name=\"Import\"/>\r\n<text id=\"7\" name=\"Error\"/>\r\n"
                         "<text id=\"8\" name=\"Bad resolution\"/>\r\n<text id=\"9\" name=\"Cannot open\"/>\r\n"
                         "<text name=\"no id\"/>\r\n<group><text id=\"3\" name=\"nested\"/></group>\r\n";

uint32_t Configure(FilterConfig& c, const FltHostWindow* host, const std::string& xml, const char* lang = nullptr)
{
    return c.Configure(host, 77, reinterpret_cast<const uint8_t*>(xml.data()), static_cast<uint32_t>(xml.size()),
                       reinterpret_cast<const uint8_t*>(lang), lang ? static_cast<uint32_t>(std::strlen(lang)) : 0);
}

std::string Describe(const FilterConfig& c)
{
    uint32_t size = 0;
    // Asking with no buffer reports failure and still stores the needed size, which the second
    // call then uses.
    EXPECT_EQ(FilterConfig::kFailure, c.Describe(nullptr, &size));
    std::string out(size, '\0');
    EXPECT_EQ(FilterConfig::kOk, c.Describe(reinterpret_cast<uint8_t*>(out.data()), &size));
    EXPECT_EQ(out.size(), size);
    return out;
}

} // namespace

TEST(FilterConfig, TemplateIs202Bytes)
{
    EXPECT_EQ(202u, FilterConfig::TemplateLength());
}

TEST(FilterConfig, DescribeSizes)
{
    FilterConfig c;
    uint32_t size = 0;
    EXPECT_EQ(FilterConfig::kFailure, c.Describe(nullptr, &size));
    EXPECT_GT(size, 3u);
    std::string buf(size, '\0');
    // One byte too few also fails, and the call puts the needed size back into small.
    uint32_t small = size - 1;
    EXPECT_EQ(FilterConfig::kFailure, c.Describe(reinterpret_cast<uint8_t*>(buf.data()), &small));
    EXPECT_EQ(size, small);
    EXPECT_EQ(FilterConfig::kFailure, c.Describe(reinterpret_cast<uint8_t*>(buf.data()), nullptr));
    std::string text = Describe(c);
    EXPECT_EQ("\xEF\xBB\xBF", text.substr(0, 3));
    EXPECT_NE(std::string::npos, text.find("<drawfilter>"));
    EXPECT_NE(std::string::npos, text.find("\r\n"));
}

TEST(FilterConfig, PrecisionRange)
{
    FilterConfig c;
    FakeHost host;
    ASSERT_EQ(0u, Configure(c, &host.window, Config("500", "1")));
    EXPECT_EQ(500.0, c.Precision());
    EXPECT_EQ(1, c.MoveToOrigin());
    // Out of range: 0, nothing read, nothing written back.
    EXPECT_EQ(0u, Configure(c, &host.window, Config("20000.5", "0", "1", "other.plt")));
    EXPECT_EQ(500.0, c.Precision());
    EXPECT_EQ(1, c.MoveToOrigin());
    EXPECT_EQ(0, c.ShowDialog());
    EXPECT_EQ(u"a.plt", c.FilePath());
    EXPECT_EQ(0, host.dialogs);
    EXPECT_EQ(0u, Configure(c, &host.window, Config("20000")));
    EXPECT_EQ(20000.0, c.Precision());
    EXPECT_EQ(0u, Configure(c, &host.window, Config("0.5")));
    EXPECT_EQ(20000.0, c.Precision());
}

TEST(FilterConfig, WriteBackAfterConfigure)
{
    FilterConfig c;
    ASSERT_EQ(0u, Configure(c, nullptr, Config("1016", "1")));
    std::string text = Describe(c);
    EXPECT_NE(std::string::npos, text.find("\"1016.00\"")) << text;
    EXPECT_NE(std::string::npos, text.find("<bMoveToOrigin value = \"1\"")) << text;
}

TEST(FilterConfig, OtherRootRefusedButHostAndLanguageTaken)
{
    FilterConfig c;
    FakeHost host;
    std::string xml = "<?xml version=\"1.0\"?>\r\n<other><Precision value=\"10\"/></other>\r\n";
    // Host, user value and language table are taken even though the root is refused, while
    // Precision keeps 1016 instead of the 10 in the XML.
    EXPECT_EQ(FilterConfig::kFailure, Configure(c, &host.window, xml, kLanguage));
    EXPECT_EQ(&host.window, c.Host());
    EXPECT_EQ(77u, c.UserValue());
    EXPECT_TRUE(c.Texts().Has(2));
    EXPECT_FALSE(c.Texts().Has(3)); // not at the top level
    EXPECT_EQ(1016.0, c.Precision());
    EXPECT_EQ(FilterConfig::kFailure, Configure(c, &host.window, "not xml at all"));
}

TEST(FilterConfig, LongFilePathRefused)
{
    FilterConfig c;
    // A path of 259 UTF-16 units is still taken, and one of 260 is refused with the earlier path
    // kept.
    std::string ok(259, 'a');
    EXPECT_EQ(0u, Configure(c, nullptr, Config("1016", "0", "0", ok.c_str())));
    EXPECT_EQ(259u, c.FilePath().size());
    std::string tooLong(260, 'b');
    EXPECT_EQ(FilterConfig::kFailure, Configure(c, nullptr, Config("1016", "0", "0", tooLong.c_str())));
    EXPECT_EQ(259u, c.FilePath().size());
    EXPECT_EQ(u'a', c.FilePath()[0]);
    // Multi-byte UTF-8 counts in UTF-16 units.
    std::string wide;
    // Each character is three bytes but one unit: 600 bytes count as 200 and pass.
    for (int i = 0; i < 200; ++i) wide += "\xE4\xB8\xAD";
    EXPECT_EQ(0u, Configure(c, nullptr, Config("1016", "0", "0", wide.c_str())));
    EXPECT_EQ(200u, c.FilePath().size());
}

TEST(FilterConfig, NoConfigurationReadsTemplateAndShowsDialog)
{
    FilterConfig c;
    FakeHost host;
    // Without XML the built-in template applies, which asks for the dialog and holds 1016, shown
    // as choice 1.
    host.answers.push_back({1, 1, u""});
    EXPECT_EQ(0u, c.Configure(&host.window, 0, nullptr, 0, nullptr, 0));
    EXPECT_EQ(1, host.dialogs);
    EXPECT_EQ(1, c.ShowDialog());
    ASSERT_EQ(1u, host.shown.size());
    EXPECT_EQ(1, host.shown[0].choice);
    EXPECT_EQ(u"1016.00", std::u16string(reinterpret_cast<const char16_t*>(host.shown[0].precisionText)));
}

TEST(FilterConfig, NoHostWindowShowsNoDialog)
{
    FilterConfig c;
    EXPECT_EQ(0u, c.Configure(nullptr, 0, nullptr, 0, nullptr, 0));
    // The show flag is still 1 from the template; with no window to ask, the call goes on with the
    // default values.
    EXPECT_EQ(1, c.ShowDialog());
    EXPECT_NE(std::string::npos, Describe(c).find("\"1016.00\""));
}

TEST(FilterConfig, DialogCancelKeepsValuesWithoutWriteBack)
{
    FilterConfig c;
    FakeHost host;
    host.answers.push_back({0, 0, u""});
    EXPECT_EQ(FilterConfig::kFailure, Configure(c, &host.window, Config("1000", "0", "1")));
    // The values from the XML are already in place when the dialog opens, so cancelling keeps 1000
    // in memory while the written text lacks it.
    EXPECT_EQ(1000.0, c.Precision());
    EXPECT_EQ(std::string::npos, Describe(c).find("1000.00"));
}

TEST(FilterConfig, DialogOtherValidatesAndStaysOpen)
{
    FilterConfig c;
    FakeHost host;
    // Choice 2 takes the typed text. 0.5 is out of range, so a box with text 8 appears and the
    // dialog opens again for the second answer.
    host.answers.push_back({1, 2, u"0.5"});
    host.answers.push_back({1, 2, u"1234.5"});
    EXPECT_EQ(0u, Configure(c, &host.window, Config("1016", "0", "1"), kLanguage));
    EXPECT_EQ(2, host.dialogs);
    EXPECT_EQ(1, host.boxes);
    EXPECT_EQ(u"Bad resolution", host.lastBox);
    EXPECT_NEAR(1234.5, c.Precision(), 1e-6);
    // The dialog is shown again with what the user typed.
    ASSERT_EQ(2u, host.shown.size());
    EXPECT_EQ(u"0.5", std::u16string(reinterpret_cast<const char16_t*>(host.shown[1].precisionText)));
    EXPECT_EQ(u"Import", host.titles[0]);
    EXPECT_EQ(u"Resolution", host.titles2[0]); // not in the language table: the dialog's own text
    EXPECT_NE(std::string::npos, Describe(c).find("1234.50"));
}

TEST(ImportDialog, InitialAndAccept)
{
    ImportDialogValues v = ImportDialog::Initial(1016.0, 1);
    EXPECT_EQ(1u, v.choice);
    EXPECT_EQ(0, v.editEnabled);
    EXPECT_EQ(u"1016.00", v.editText);
    // Choice 0 stands for 1000 and choice 1 for 1016, matched with a small tolerance; a value such
    // as 123.456 selects 2, enables the edit field and appears there with two decimals.
    EXPECT_EQ(0u, ImportDialog::Initial(1000.000001, 0).choice);
    ImportDialogValues o = ImportDialog::Initial(123.456, 0);
    EXPECT_EQ(2u, o.choice);
    EXPECT_EQ(1, o.editEnabled);
    EXPECT_EQ(u"123.46", o.editText); // rounded

    // Choices 0 and 1 ignore the text, so junk passes. With choice 2 empty text means 1, while
    // 0.5, 20001 and text that is no number are refused.
    struct Case {
        uint32_t choice;
        const char16_t* text;
        int accepted;
        double precision;
    } cases[] = {
        {0, u"", 1, 1000.0},     {1, u"junk", 1, 1016.0}, {2, u"", 1, 1.0},       {2, u"0.5", 0, 0},
        {2, u"20000", 1, 20000}, {2, u"20001", 0, 0},     {2, u"abc", 0, 0},      {2, u"2E3", 1, 2000},
    };
    for (const Case& k : cases) {
        ImportDialogValues in;
        in.choice = k.choice;
        in.editText = k.text;
        in.moveToOrigin = 1;
        double p = -1;
        int move = -1;
        EXPECT_EQ(k.accepted, ImportDialog::Accept(in, &p, &move)) << k.choice;
        if (k.accepted) {
            EXPECT_NEAR(k.precision, p, 1e-9);
            EXPECT_EQ(1, move);
        } else {
            EXPECT_EQ(-1, p);
        }
    }
    ImportDialogValues s = ImportDialog::Initial(1016.0, 0);
    ImportDialog::SelectChoice(&s, 2, 1016.0);
    EXPECT_EQ(1, s.editEnabled);
    ImportDialog::SelectChoice(&s, 0, 1016.0);
    EXPECT_EQ(0, s.editEnabled);
}

TEST(LimitSets, HighestIndexDecides)
{
    LimitSets sets;
    LimitSets::Snapshot snap;
    sets.Refresh(&snap);
    EXPECT_EQ(-1, snap.highest);
    // Index 3 leaves highest at -1, the same as with nothing set.
    sets.Set(3, 1, 2, 3);
    sets.Refresh(&snap);
    EXPECT_EQ(-1, snap.highest);
    sets.Set(2, 1, 2, 3);
    sets.Set(1, 4, 5, 6);
    sets.Refresh(&snap);
    // With 2 and then 1 set, highest is 1 and both entries keep their values; the last argument of
    // Set is the layerId.
    EXPECT_EQ(1, snap.highest);
    EXPECT_EQ(6u, snap.entries[1].layerId);
    EXPECT_EQ(3u, snap.entries[2].layerId);
}
