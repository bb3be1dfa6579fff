/*
 * Builds the input of the barcode tests and makes their surroundings repeatable. FillEveryField
 * prepares a barcode whose values the record test compares with an outside reader's output, while
 * Add and Element append and fetch content elements as their concrete record types. An
 * EnvironmentScope replaces the clock and random source with fixed ones until it ends. TempPath
 * and RunCommand serve tests that exchange files with another program.
 */
#pragma once
// Small helpers of the barcode tests: texts, a barcode with every field set, a
// fixed clock and seed, temporary files and outside commands.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "filter/barcode/content/ContentCalendar.h"
#include "filter/barcode/content/ContentEnvironment.h"
#include "filter/barcode/GBarcode.h"

namespace barcodetest {

// The field must have room for text.size() + 1 units, as the length is not checked here. Units
// after the terminator keep what they held.
inline void SetText(char16_t* field, const std::u16string& text)
{
    std::memcpy(field, text.data(), text.size() * sizeof(char16_t));
    field[text.size()] = 0;
}

inline std::string TempPath(const std::string& name)
{
    // The process id keeps test programs running at the same time apart; within one process the
    // same name gives the same path.
    return "/tmp/dravo_barcode_" + std::to_string(::getpid()) + "_" + name;
}

inline int RunCommand(const std::string& command, std::string* out)
{
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    // Reads to the end even when out is null, so the command does not stall on a full pipe. Output
    // is appended to what out already holds, and only standard output is captured.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        if (out) out->append(buf, n);
    const int st = ::pclose(p);
    // A command ended by a signal gives -1, the same as one that could not be started.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Appends a new element of the type with the category; returns it as its record.
template <typename T> T* Add(GBarcode& b, uint32_t type, int32_t category)
{
    ContentElement* e = NewContentElement(type);
    e->category = category;
    b.Elements.AddTail(e);
    // The cast is not checked: T has to be the record type that belongs to the type number.
    return reinterpret_cast<T*>(e);
}

template <typename T> T& Element(GBarcode& b, uint32_t index)
{
    // Walks from the head, with 0 as the first element; index must be below the element count.
    auto pos = b.Elements.GetHeadPosition();
    while (index--) pos = b.Elements.GetNext(pos);
    return *reinterpret_cast<T*>(*pos);
}

// Keeps just the low byte of each unit, so it is meant for ASCII text.
inline std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// A clock that stands still where the test puts it, and a seeded generator.
class FixedEnvironment : public ContentEnvironment {
public:
    FixedEnvironment() { Set(2024, 3, 14, 10, 30, 0); }
    void Set(int year, int month, int day, int hour, int minute, int second)
    {
        const int64_t days = contentcal::DaysFromCivil(contentcal::Date{year, month, day});
        // The weekday, counted from Sunday as 0, goes before the day of the month. For 14 March
        // 2024, day 19796 since 1970, (19796 + 4) % 7 gives 4, a Thursday. Adding 7 and reducing
        // again keeps days before 1970 from giving a negative weekday.
        now = ElementTime{uint16_t(year), uint16_t(month), uint16_t(((days + 4) % 7 + 7) % 7), uint16_t(day),
                          uint16_t(hour), uint16_t(minute), uint16_t(second), 0};
    }
    ElementTime LocalTime() override { return now; }
    uint32_t NextRandom() override { return random.Next(); }

    ElementTime now{};
    // Each new environment starts the same sequence, and Set does not restart it, so results
    // depend on how many numbers were drawn before.
    ContentRandom random{12345};
};

// Installs a fixed environment for the life of the scope.
struct EnvironmentScope {
    EnvironmentScope() { SetContentEnvironment(&env); }
    // Puts back null rather than an earlier environment, so scopes must not be nested. This runs
    // before env is destroyed, so the installed pointer does not outlive it.
    ~EnvironmentScope() { SetContentEnvironment(nullptr); }
    FixedEnvironment env;
};

// Every field of the record a value other than its default.
inline void FillEveryField(GBarcode& b)
{
    b.SetLayerId(7);
    b.SetColor(255);
    b.SetName(u"bar one");
    b.SetShowTextFlag(1);
    SetText(b.ResultText, u"READABLE");
    b.adjust[0] = GPoint(1, 2, 3);
    b.adjust[1] = GPoint(11001, 2);
    b.adjust[2] = GPoint(11001, 9002);
    b.adjust[3] = GPoint(1, 9002);
    // The middle of the corners above: (1 + 11001) / 2 = 5001 and (2 + 9002) / 2 = 4502.
    b.center = GPoint(5001, 4502, 6, 7);
    b.Type = 18;
    b.Height = 12345;
    b.NarrowWidth = 250;
    SetText(b.Text, u"HELLO 123");
    b.Code39Checksum = b.Reverse = b.BWReverse = b.ShortPDF417 = 1;
    b.Top_Space = 1.5;
    b.Left_Space = 2.5;
    b.Middle_Space = 3.5;
    b.Right_Space = 4.5;
    b.Bottom_Space = 5.5;
    b.Pdf_ErrorLevel = 4;
    b.Pdf_Row = 9;
    b.Pdf_Col = 8;
    b.QRCode_Level = QrLevel::Q;
    b.QRCode_Version = 7;
    b.QRCode_AutoExtent = 0;
    b.QRCode_MaskNo = 3;
    b.DM_Row = 20;
    b.DM_Col = 22;
    b.DM_AutoSize = 0;
    b.DM_FillMode = ModuleFillMode::Spiral;
    b.DM_FillInterval = 60;
    b.DM_Radius = 170;
    b.DM_RectSize = 300;
    b.DM_PointDelay = 900;
    b.DM_DotBegin = 2;
    b.QRCode_DotBegin = 3;
    b.QRCode_FollMode = ModuleFillMode::SmallSquares;
    b.QRCode_PointDelay = 800;
    b.QRCode_Radius = 120;
    b.QRCode_Size = 340;
    b.QRCode_Interval = 40;
    b.FixedSize = 1;
    b.IgnoreLB = 0;
    b.IgnoreSpace = 1;
    b.QRCode_ContentIdx = QrMode(6);   // out of range, kept as it is
    b.QRCode_MultipleDotN = 3;
    b.QRcode_DelBlock = 1;
    b.QRcode_DelBlock_Num = 9;
    b.Fill_Attr = FillAttr{3, 0, 200.0, 5.0, 2, 0};
    b.Fill = 1;
    const double mask[4] = {10, 90, 80, 20};
    std::memcpy(b.Barcode_RectMask, mask, sizeof mask);
    b.ContentEnabled = 1;
    b.ContentReserved1 = 41;
    b.ContentReserved2 = 42;
    b.SaveInDB = b.CheckMarked = 1;
    b.DefaultTableName = 0;
    SetText(b.TableName, u"table");
    b.TextFont.mode = 1;
    SetText(b.TextFont.face, u"DejaVu Sans");
    b.TextFont.size1 = 4000;
    b.TextFont.size2 = 2500;
    b.TextFont.value2072 = 1.5;
    b.TextFont.value2080 = 2.5;
    b.TextFont.word2088 = 3;
    b.TextFont.layer_id = 7;
    b.TextFont.word2096 = 4;
    b.TextFont.fill = FillAttr{2, 0, 150.0, 1.0, 4, 0};
    b.TextFont.value2136 = 6.5;
    b.TextFont.value2144 = 11;
    b.TextFont.value2152 = 12;
    b.TextFont.word3200 = 5;
    SetText(b.TextFont.font_path, u"/fonts/a.ttf");
    SetText(b.TextFont.font_path2, u"/fonts/b.ttf");
    b.CharTable.words[0] = 3;
    b.CharTable.words[2] = 5;
    b.CharTable.flag1[127] = 0;
    b.CharTable.flag2[5] = 0;
    SetText(b.CharTable.texts[65], u"letter A");
    b.AztecFlag1 = 17;
    b.AztecFlag2 = 18;
    b.CustomRows = 6;
    b.CustomCols = 7;
}

} // namespace barcodetest
