/*
 * Checks the wrapper around the host's callback struct: notifications, the import dialog with its
 * retry loop, and message boxes. FakeHost plays the host; the wrapper calls its static callbacks,
 * which find the object again through the context pointer and record what they receive. Scripted
 * answers stand for the user's typing, so a test can follow several showings of one dialog. Absent
 * hosts, null callbacks and shorter structs must all give a harmless "not shown" or zero result.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "filter/platform/HostWindow.h"

using namespace drawfilter::platform;

// Defined in HostWindowCApi.c and compiled as C, so it needs C linkage to be found by the linker.
extern "C" int flt_c_host_sends_progress(void);

namespace {

struct FakeHost {
    struct Message {
        uint32_t message;
        uint64_t wParam;
        int64_t lParam;
    };
    std::vector<Message> messages;
    std::vector<std::u16string> boxes;
    std::vector<std::u16string> dialogTexts;  // edit box text on each showing
    std::vector<std::u16string> answers;       // what the "user" types, one per showing
    int32_t dialogResult = 1;

    static std::u16string str(const uint16_t* s)
    {
        std::u16string r;
        // A null pointer gives an empty string.
        while (s && *s)
            r.push_back(char16_t(*s++));
        return r;
    }
    static intptr_t notify(void* c, uint32_t m, uint64_t w, int64_t l)
    {
        static_cast<FakeHost*>(c)->messages.push_back({m, w, l});
        return 0;
    }
    static int32_t dialog(void* c, FltImportDialogData* d)
    {
        auto* self = static_cast<FakeHost*>(c);
        self->dialogTexts.push_back(HostWindow::dialogText(*d));
        // The text was pushed just before, so k is the zero-based number of this showing. Once the
        // answers run out, the dialog data is left as it came.
        const std::size_t k = self->dialogTexts.size() - 1;
        if (k < self->answers.size()) {
            d->choice = FLT_RESOLUTION_OTHER;
            HostWindow::setDialogText(*d, self->answers[k]);
        }
        return self->dialogResult;
    }
    static int32_t box(void* c, const uint16_t* text, const uint16_t* caption, uint32_t)
    {
        static_cast<FakeHost*>(c)->boxes.push_back(str(caption) + u":" + str(text));
        return FLT_IDOK;
    }
    // The struct carries a pointer to this object, so the FakeHost must outlive it. The
    // initializers follow the field order of FltHostWindow.
    FltHostWindow window() { return FltHostWindow{sizeof(FltHostWindow), this, &notify, &dialog, &box}; }
};

}  // namespace

TEST(HostWindow, NullHostDoesNothing)
{
    HostWindow none;
    EXPECT_FALSE(none.present());
    EXPECT_FALSE(none.notify(FLT_NOTIFY_STARTED, 7));
    FltImportDialogData data{};
    EXPECT_EQ(none.importDialog(data), HostWindow::DialogResult::NotShown);
    EXPECT_EQ(none.messageBox(u"text", u"caption", FLT_MB_ICONERROR), 0);
}

TEST(HostWindow, NotificationCarriesWParamAndTheUserValue)
{
    FakeHost fake;
    FltHostWindow w = fake.window();
    HostWindow host(&w);
    EXPECT_TRUE(host.notify(FLT_NOTIFY_STARTED, -5));
    EXPECT_TRUE(host.notify(FLT_NOTIFY_PROGRESS_BASE + 10000, -5));
    EXPECT_TRUE(host.notify(FLT_NOTIFY_FINISHED, -5));
    ASSERT_EQ(fake.messages.size(), 3u);
    EXPECT_EQ(fake.messages[0].message, 0x469u);
    EXPECT_EQ(fake.messages[1].wParam, 0x10000u + 10000u);
    EXPECT_EQ(fake.messages[2].wParam, 0x80000u);
    EXPECT_EQ(fake.messages[2].lParam, -5);
    // The C host sends the progress base 0x10000 plus 5; countNotify shifts that right by 16 bits
    // and so adds exactly 1.
    EXPECT_EQ(flt_c_host_sends_progress(), 1);
}

TEST(HostWindow, MissingCallbacksAndShortStructsAreNotCalled)
{
    FakeHost fake;
    FltHostWindow w = fake.window();
    w.messageBox = nullptr;
    HostWindow host(&w);
    EXPECT_EQ(host.messageBox(u"t", u"c", 0), 0);
    // A host built against a struct that ended before importDialog.
    w.structSize = offsetof(FltHostWindow, importDialog);
    FltImportDialogData data{};
    EXPECT_EQ(host.importDialog(data), HostWindow::DialogResult::NotShown);
    // The notify field lies before the cut, so it is still called.
    EXPECT_TRUE(host.notify(0, 0));
    EXPECT_TRUE(fake.dialogTexts.empty());
}

TEST(HostWindow, DialogIsShownAgainUntilTheValuesAreAccepted)
{
    FakeHost fake;
    // The first showing starts with 1016.00 and receives 0.5, which is below the minimum of 1. The
    // second starts with 0.5 and receives 300, which is accepted.
    fake.answers = {u"0.5", u"300"};
    FltHostWindow w = fake.window();
    HostWindow host(&w);
    FltImportDialogData data{};
    data.choice = FLT_RESOLUTION_1016;
    HostWindow::setDialogText(data, u"1016.00");
    // Runs after the user confirms. It reports the problem itself before returning false, so the
    // message box comes up between two showings. std::stod throws on text that does not start with
    // a number, so the scripted answers must be numeric.
    const auto accept = [&](const FltImportDialogData& d) {
        const std::u16string text = HostWindow::dialogText(d);
        const double v = std::stod(std::string(text.begin(), text.end()));
        if (v >= 1.0 && v <= 20000.0)
            return true;
        host.messageBox(u"bad resolution", u"Error", FLT_MB_ICONERROR);
        return false;
    };
    EXPECT_EQ(host.importDialog(data, accept), HostWindow::DialogResult::Ok);
    ASSERT_EQ(fake.dialogTexts.size(), 2u);
    EXPECT_EQ(fake.dialogTexts[0], u"1016.00");
    EXPECT_EQ(fake.dialogTexts[1], u"0.5");  // shown again with what was typed
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0], u"Error:bad resolution");
    EXPECT_EQ(data.choice, FLT_RESOLUTION_OTHER);
    EXPECT_EQ(HostWindow::dialogText(data), u"300");

    // Result 0 means cancel, even though the text is still 300 and would pass the check.
    fake.dialogResult = 0;
    EXPECT_EQ(host.importDialog(data, accept), HostWindow::DialogResult::Cancel);
}

TEST(HostWindow, DialogTextIsCutToItsCapacity)
{
    FltImportDialogData data{};
    HostWindow::setDialogText(data, std::u16string(2000, u'9'));
    // The last slot is kept for the terminator.
    EXPECT_EQ(HostWindow::dialogText(data).size(), FLT_DIALOG_TEXT_CAPACITY - 1);
    EXPECT_EQ(data.precisionText[FLT_DIALOG_TEXT_CAPACITY - 1], 0);
}
