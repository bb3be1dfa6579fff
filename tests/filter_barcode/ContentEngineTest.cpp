// The content engine with a fixed clock and seed: counters, letter runs, date and
// time codes, number formats, daily resets, and the limits of every input.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "BarcodeTestSupport.h"
#include "filter/barcode/content/ContentFormat.h"
#include "filter/barcode/GBarcode.h"

using namespace barcodetest;

namespace {
// Holds the environment and a barcode with variable content switched on. The scope is declared
// before the barcode, so it is constructed first and destroyed last; keep that order, since the
// tests set the clock through scope.env.
struct Engine {
    EnvironmentScope scope;
    GBarcode b;
    Engine() { b.ContentEnabled = 1; }
    // Makes one pass and returns a copy of b.Text up to its first zero unit. Text and result come
    // from the same call, so a test that checks both must not call twice: the second call would
    // move the elements again.
    std::u16string Run(int32_t advance = 1, uint32_t steps = 1, int32_t gate = 0, int32_t* result = nullptr)
    {
        const int32_t r = b.UpdateVariableContent(advance, steps, gate);
        if (result) *result = r;
        return std::u16string(b.Text);
    }
};


// Adds a counter in category 2. Step, repeat and prefix stay at the element's own defaults, and
// the returned pointer lets a test change them before the first pass. The length of text sets the
// digits shown: with 000 the value 1 shows as 001.
CounterElement* Counter(GBarcode& b, int32_t value, int32_t start, int32_t end, uint32_t wrap, const char16_t* text)
{
    CounterElement* c = Add<CounterElement>(b, CT_COUNTER, 2);
    c->value = value;
    c->start = start;
    c->end = end;
    c->wrap = wrap;
    SetText(c->text, text);
    return c;
}
} // namespace

// The texts are those after the move, so a counter standing at 1 first shows 2. Result 1 comes
// with the pass that reaches the end, not with the first one that can go no further.
TEST(ContentEngine, CounterSequences)
{
    struct Case {
        const char* what;
        // Runs after the shared setup of value 1 in the range 1 to 3, so a row states just what
        // differs.
        void (*setup)(CounterElement&);
        uint32_t steps;
        std::vector<std::string> shown;
        std::vector<int32_t> results;
    };
    // Five steps from 1 make 6, offset 5 in a range of 3 values: one wrap with remainder 2, so the
    // prefix is 1 and the value 3. With repeat 2, three steps make one move and leave one step;
    // three more make four, so two moves take 2 past 3 to 1.
    const Case cases[] = {
        {"wrap", [](CounterElement&) {}, 1, {"2", "3", "1", "2"}, {0, 0, 0, 0}},
        {"letter prefix counts the wraps", [](CounterElement& c) { c.prefixOn = 1; }, 1, {"02", "03", "11", "12"},
         {0, 0, 0, 0}},
        {"no wrap stays at the end", [](CounterElement& c) { c.wrap = 0; }, 1, {"2", "3", "3", "3"}, {0, 0, 0, 0}},
        {"stop at the end", [](CounterElement& c) { c.wrap = 0; c.stopAtEnd = 1; }, 1, {"2", "3", "3"}, {0, 1, 1}},
        {"five steps carry the overshoot", [](CounterElement& c) { c.prefixOn = 1; }, 5, {"13"}, {0}},
        {"repeat 2 with 3 steps moves once, then twice", [](CounterElement& c) { c.repeat = 2; }, 3, {"2", "1"}, {0, 0}},
        {"repeat below 1 counts as 1", [](CounterElement& c) { c.repeat = 0; }, 1, {"2", "3"}, {0, 0}},
        {"downward range wraps carrying the overshoot",
         [](CounterElement& c) { c.start = 3; c.end = 1; c.value = 2; c.step = -1; }, 1, {"1", "3", "2"}, {0, 0, 0}},
        {"downward stop at its end",
         [](CounterElement& c) { c.start = 3; c.end = 1; c.value = 3; c.step = -1; c.wrap = 0; c.stopAtEnd = 1; }, 1,
         {"2", "1", "1"}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        Engine e;
        CounterElement* counter = Counter(e.b, 1, 1, 3, 1, u"0");
        c.setup(*counter);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            // No row expects -9, so a pass that left r unwritten would fail the second check.
            int32_t r = -9;
            EXPECT_EQ(Narrow(e.Run(1, c.steps, 0, &r)), c.shown[i]) << c.what << " pass " << i;
            EXPECT_EQ(r, c.results[i]) << c.what << " pass " << i;
        }
    }
    Engine e;
    Counter(e.b, 1, 1, 3, 1, u"0")->repeat = 2;
    e.Run(1, 3);
    // The step left over from three steps at repeat 2 is kept in the element for the next pass.
    EXPECT_EQ(Element<CounterElement>(e.b, 0).repeatPosition, 1);
}

TEST(ContentEngine, AdvanceModesAndGate)
{
    Engine e;
    CounterElement* gated = Counter(e.b, 1, 1, 100, 1, u"000");
    gated->advanceMode = 1;
    Counter(e.b, 1, 1, 100, 1, u"000");
    EXPECT_EQ(Narrow(e.Run(1, 1, 1)), "001002");   // mode 1 needs more than one step
    EXPECT_EQ(Narrow(e.Run(1, 4, 1)), "002003");   // one step each, the later counter too
    // With the gate at 0 the first counter holds at 2, and the second takes all four steps: 3 + 4
    // = 7.
    EXPECT_EQ(Narrow(e.Run(1, 4, 0)), "002007");
    EXPECT_EQ(Narrow(e.Run(0, 4, 1)), "002007");   // no advance

    // Mode 2 answers the gate the other way round: it holds at 1 while the gate is set and moves
    // once it is 0.
    Engine m2;
    Counter(m2.b, 1, 1, 100, 1, u"00")->advanceMode = 2;
    EXPECT_EQ(Narrow(m2.Run(1, 1, 1)), "01");
    EXPECT_EQ(Narrow(m2.Run(1, 1, 0)), "02");
}

// Elements are worked through in order, so a day change reaches a counter behind the day element
// but not one ahead of it.
TEST(ContentEngine, DayCodeBeforeAndAfterACounter)
{
    Engine ahead;
    Add<DayElement>(ahead.b, CT_DAY, 0);
    // Starting at 5 makes the reset visible: a plain move would show 06, as in the second half of
    // the test.
    Counter(ahead.b, 5, 1, 100, 1, u"00");
    EXPECT_EQ(Narrow(ahead.Run(1, 1, 1)), "1401");   // a new day resets the counter with the gate
    EXPECT_EQ(Narrow(ahead.Run(1, 1, 1)), "1402");
    ahead.scope.env.Set(2024, 3, 15, 8, 0, 0);
    EXPECT_EQ(Narrow(ahead.Run(1, 1, 1)), "1501");
    // After the pass this slot holds the code just shown, not that of the day before.
    EXPECT_EQ(std::u16string(Element<DayElement>(ahead.b, 0).codes[DayElement::kLastCode]), u"15");

    Engine behind;
    Counter(behind.b, 5, 1, 100, 1, u"00");
    Add<DayElement>(behind.b, CT_DAY, 0);
    // The counter has already moved from 5 to 6 when the day element comes to the new day.
    EXPECT_EQ(Narrow(behind.Run(1, 1, 1)), "0614");
}

// A reset fires when the clock passes the set time between two passes, so the order of the clock
// settings matters: 5:59 to 6:01 crosses 06:00, while 6:01 to 6:02 does not.
TEST(ContentEngine, DailyResetTimes)
{
    Engine e;
    CounterElement* c = Counter(e.b, 10, 1, 100, 1, u"00");
    // The switch and its time share index 1. Slot 0 keeps its default, so the test also shows that
    // a later slot works by itself.
    c->resetOn[1] = 1;
    SetText(c->resetTimes[1], u"06:00:00");
    e.scope.env.Set(2024, 3, 14, 5, 59, 0);
    EXPECT_EQ(Narrow(e.Run(0)), "10");   // 06:00 is not yet past
    EXPECT_EQ(Narrow(e.Run(1)), "11");
    e.scope.env.Set(2024, 3, 14, 6, 1, 0);
    // The reset to the start value happens even though this pass does not advance.
    EXPECT_EQ(Narrow(e.Run(0)), "01");
    e.scope.env.Set(2024, 3, 14, 6, 2, 0);
    EXPECT_EQ(Narrow(e.Run(1)), "02");
    // The pass stores its own time in the element. Were 5:59 still there, the pass at 6:02 would
    // cross 06:00 a second time.
    EXPECT_EQ(Element<CounterElement>(e.b, 0).previousTime.minute, 2);
}

TEST(ContentEngine, DateCodesWithDayOffsets)
{
    struct Case {
        int y, m, d;
        int32_t offset;
        const char* expected;   // year, month, day, weekday, week, day of year
    };
    // The expected weeks begin on Sunday, although a Sunday shows as weekday 7, and January 1 is
    // in week 1. In 2028 that day is a Saturday, so January 2 opens week 2, and December 31, 52
    // weeks later, opens week 54.
    const Case cases[] = {
        {2024, 3, 14, 0, "2024|03|14|4|11|074"},
        {2024, 12, 31, 1, "2025|01|01|3|1|001"},
        {2024, 3, 1, -1, "2024|02|29|4|9|060"},
        {2024, 1, 15, 30, "2024|02|14|3|7|045"},
        {2023, 1, 1, -366, "2021|12|31|5|53|365"},
        {2028, 12, 30, 1, "2028|12|31|7|54|366"},    // week 54 has no code text
        {2050, 12, 31, 1, "2051|01|01|7|1|001"},     // years beyond the table show their digits
        {2001, 1, 1, -1, "2000|12|31|7|54|366"},
    };
    for (const Case& c : cases) {
        Engine e;
        e.scope.env.Set(c.y, c.m, c.d, 12, 0, 0);
        Add<YearElement>(e.b, CT_YEAR, 0)->dayOffset = c.offset;
        // A mark between two codes keeps their digits apart in the one text that is compared.
        Add<TextElement>(e.b, CT_TEXT, 0)->text[0] = u'|';
        Add<MonthElement>(e.b, CT_MONTH, 0)->dayOffset = c.offset;
        Add<TextElement>(e.b, CT_TEXT, 0)->text[0] = u'|';
        Add<DayElement>(e.b, CT_DAY, 0)->dayOffset = c.offset;
        Add<TextElement>(e.b, CT_TEXT, 0)->text[0] = u'|';
        Add<WeekdayElement>(e.b, CT_WEEKDAY, 0)->dayOffset = c.offset;
        Add<TextElement>(e.b, CT_TEXT, 0)->text[0] = u'|';
        Add<WeekElement>(e.b, CT_WEEK, 0)->dayOffset = c.offset;
        Add<TextElement>(e.b, CT_TEXT, 0)->text[0] = u'|';
        DayOfYearElement* doy = Add<DayOfYearElement>(e.b, CT_DAY_OF_YEAR, 0);
        doy->dayOffset = c.offset;
        // Pads to three digits, so day 74 shows as 074.
        doy->leadingZeros = 1;
        EXPECT_EQ(Narrow(e.Run()), c.expected) << c.y << "-" << c.m << "-" << c.d << " " << c.offset;
    }
    // The most negative offset is a defined date far back, not an overflow.
    Engine far;
    Add<YearElement>(far.b, CT_YEAR, 0)->dayOffset = INT32_MIN;
    Add<WeekdayElement>(far.b, CT_WEEKDAY, 0)->dayOffset = INT32_MIN;
    // 2^31 days are about 5.88 million years, so the year is a minus sign and seven digits, 8
    // units, with the weekday after them.
    const std::string s = Narrow(far.Run());
    EXPECT_EQ(s.substr(0, 2), "-5");
    EXPECT_GE(s.size(), 8u);
}

TEST(ContentEngine, TimeCodes)
{
    struct Case {
        int h, m, s;
        const char* expected;   // hour, hour of 12 (no leading zero), minute, second, shift
    };
    // Noon and midnight differ in the hour of 12: it shows 12 at noon but 0 at midnight, and 13
    // becomes 1. The shift is empty at 23:59:59, while 13:30:59 still shows PM.
    const Case cases[] = {
        {0, 30, 5, "00|0|30|05|AM"},   {12, 30, 0, "12|12|30|00|PM"}, {13, 30, 59, "13|1|30|59|PM"},
        {23, 59, 59, "23|11|59|59|"},  {11, 59, 59, "11|11|59|59|AM"},
    };
    for (const Case& c : cases) {
        Engine e;
        e.scope.env.Set(2024, 3, 14, c.h, c.m, c.s);
        // One element type serves all four clock codes; the constant given to Add decides which
        // part of the time is shown.
        Add<ClockElement>(e.b, CT_HOUR, 1);
        Add<TextElement>(e.b, CT_TEXT, 1)->text[0] = u'|';
        Add<ClockElement>(e.b, CT_HOUR12, 1)->leadingZero = 0;
        Add<TextElement>(e.b, CT_TEXT, 1)->text[0] = u'|';
        Add<ClockElement>(e.b, CT_MINUTE, 1);
        Add<TextElement>(e.b, CT_TEXT, 1)->text[0] = u'|';
        Add<ClockElement>(e.b, CT_SECOND, 1);
        Add<TextElement>(e.b, CT_TEXT, 1)->text[0] = u'|';
        Add<ShiftElement>(e.b, CT_SHIFT, 1);
        EXPECT_EQ(Narrow(e.Run()), c.expected) << c.h << ":" << c.m << ":" << c.s;
    }
}

TEST(ContentEngine, LetterRuns)
{
    Engine e;
    LetterElement* l = Add<LetterElement>(e.b, CT_LETTER, 2);
    // The default run is A to Z with both ends included, 26 letters, so Y moves to Z and the next
    // step starts again at A.
    l->current = u'Y';
    EXPECT_EQ(Narrow(e.Run()), "Z");
    EXPECT_EQ(Narrow(e.Run()), "A");
    EXPECT_EQ(Narrow(e.Run(1, 27)), "B");   // 27 mod 26 = 1
    EXPECT_EQ(Narrow(e.Run(0)), "B");

    Engine backwards;
    LetterElement* bad = Add<LetterElement>(backwards.b, CT_LETTER, 2);
    // Z to A gives a length of 65 - 90 + 1 = -24, so there is no range by which the million steps
    // could be reduced.
    bad->first = u'Z';
    bad->last = u'A';
    bad->current = u'Q';
    EXPECT_EQ(Narrow(backwards.Run(1, 1000000)), "Q");   // last before first: the letter stays
}

TEST(ContentEngine, NumberFormats)
{
    // Room for sixteen digits and a terminator. The results are padded with zeros to the full
    // width, and -1 gives zeros alone.
    char16_t out[17] = {};
    FormatBase34(out, 34);
    EXPECT_EQ(std::u16string(out, 16), u"0000000000000010");
    FormatBase32(out, 32);
    EXPECT_EQ(std::u16string(out, 16), u"0000000000000010");
    FormatBase36(out, 35);
    EXPECT_EQ(std::u16string(out, 16), u"000000000000000Z");
    FormatBase34(out, -1);
    EXPECT_EQ(std::u16string(out, 16), u"0000000000000000");
    FormatBase36(out, INT32_MAX);
    EXPECT_EQ(std::u16string(out, 16), u"0000000000ZIK0ZJ");

    struct Case {
        uint32_t format;
        int32_t value;
        const char16_t* text;
        const char* shown;
    };
    // The text's length sets the width: four zeros cut 12345 to its last four digits. A text of 20
    // letters keeps its first four, since the number fills 16 places. Format 6 shows four digits
    // though its text is empty, format 7 leaves the text as it is, and -5 shows without its sign.
    const Case cases[] = {
        {0, 12345, u"0000", "2345"}, {0, 7, u"ABCDEFGHIJKLMNOPQRST", "ABCD0000000000000007"},
        {1, 255, u"000", "0ff"},     {2, 255, u"000", "0FF"},
        {3, 34, u"00", "10"},        {6, 255, u"", "00FF"},
        {7, 255, u"kept", "kept"},   {0, -5, u"00000", "00005"},
    };
    for (const Case& c : cases) {
        Engine e;
        // The full 32-bit range holds whatever value a row gives, and Run(0) shows it without a
        // move.
        CounterElement* counter = Counter(e.b, c.value, INT32_MIN, INT32_MAX, 1, c.text);
        counter->numberSystem = c.format;
        EXPECT_EQ(Narrow(e.Run(0)), c.shown) << c.format << " " << c.value;
    }
}

TEST(ContentEngine, DigitTableBounds)
{
    char16_t table[64][17] = {};
    // A table row is the text of one digit: 0 to 9, then a to z, with the letters starting again
    // at row 36.
    for (int i = 0; i < 64; ++i) table[i][0] = char16_t(i < 10 ? u'0' + i : u'a' + (i - 10) % 26);
    struct Case {
        int32_t value, base, digits;
        const char* expected;
    };
    // Bases 1 and 65, zero digits and a negative value give an empty text. Base 64, the size of
    // the table, is still accepted.
    const Case cases[] = {
        {255, 16, 4, "00ff"}, {65536 + 255, 16, 4, "00ff"}, {5, 2, 1, ""}, {1, 2, 1, "1"},
        {7, 1, 3, ""},        {7, 65, 3, ""},               {-7, 10, 3, ""}, {7, 10, 0, ""},
        {INT32_MAX, 64, 2, ""},   // the quotient is beyond the table: no digit text for it
        {INT32_MAX, 2, 40, "000000000"}, // leading zeros, then the 31 ones
    };
    for (const Case& c : cases) {
        char16_t out[256] = {};
        FormatDigitTable(out, c.value, c.base, c.digits, table);
        const std::string s = Narrow(out);
        // The two INT32_MAX rows are checked apart: the 40 binary digits are nine zeros and 31
        // ones, and the row holds just the zeros.
        if (c.value == INT32_MAX && c.base == 2) {
            EXPECT_EQ(s, std::string(9, '0') + std::string(31, '1'));
        } else if (c.value == INT32_MAX) {
            // 2147483647 mod 64 is 63, which has a text in the table; the quotient 33554431 has
            // none.
            EXPECT_EQ(s.size(), 1u);   // only the last digit text
        } else {
            EXPECT_EQ(s, c.expected) << c.value << " " << c.base << " " << c.digits;
        }
    }
    char16_t out[256] = {};
    FormatDigitTable(out, 3, 10, INT32_MAX, table);   // two billion digits: cut at the text's end
    EXPECT_EQ(FieldLength(out, 256), 255u);
}

TEST(ContentEngine, CounterArithmeticStaysDefined)
{
    struct Case {
        const char* what;
        int32_t value, start, end, step, repeat;
        uint32_t steps;
        int32_t expected;
    };
    // The full range has 2^32 values, a size no 32-bit type can hold. 2147483647 x 4294967295 ends
    // in 5 and still fits in 64 bits, so 5 + 5 wraps to 0. With INT32_MIN the product ends in 0
    // and the value stays 5. 4294967295 steps at repeat 2147483647 are two moves with one step
    // left, so 0 becomes 2.
    const Case cases[] = {
        {"full 32-bit range wraps", INT32_MAX, INT32_MIN, INT32_MAX, 1, 1, 1, INT32_MIN},
        {"huge step, huge count", 5, 0, 9, INT32_MAX, 1, 0xFFFFFFFFu, int32_t((5 + (int64_t(INT32_MAX) * 0xFFFFFFFFll) % 10) % 10)},
        {"negative huge step", 5, 0, 9, INT32_MIN, 1, 0xFFFFFFFFu, 5},
        {"value below the range", -100, 0, 9, 1, 1, 1, 1},
        {"repeat progress near the limit", 0, 0, 9, 1, INT32_MAX, 0xFFFFFFFFu, 2},
    };
    for (const Case& c : cases) {
        Engine e;
        CounterElement* counter = Counter(e.b, c.value, c.start, c.end, 1, u"0");
        counter->step = c.step;
        counter->repeat = c.repeat;
        e.Run(1, c.steps);
        EXPECT_EQ(Element<CounterElement>(e.b, 0).value, c.expected) << c.what;
    }
}

TEST(ContentEngine, TextLimitKeepsSurrogatePairsWhole)
{
    Engine e;
    for (int i = 0; i < 12; ++i) {
        TextElement* t = Add<TextElement>(e.b, CT_TEXT, 0);
        for (int k = 0; k < 255; ++k) t->text[k] = u'a';
    }
    // 12 x 255 = 3060 units; 10 more fit, then a pair that would straddle the end.
    TextElement* t = Add<TextElement>(e.b, CT_TEXT, 0);
    SetText(t->text, u"0123456789\U0001F600tail");
    const std::u16string s = e.Run();
    // One unit is still free, but half a pair must not fill it, and neither does the t of the
    // tail: the text ends where the pair was refused.
    EXPECT_EQ(s.size(), 3070u);
    EXPECT_EQ(s.substr(3060), u"0123456789");
    EXPECT_EQ(e.b.Text[3071], 0);

    // A text element whose field has no terminator is read within its field.
    Engine full;
    TextElement* wide = Add<TextElement>(full.b, CT_TEXT, 0);
    for (int k = 0; k < 256; ++k) wide->text[k] = u'w';
    Add<TextElement>(full.b, CT_TEXT, 0)->text[0] = u'!';
    // 256 units of the full field and the mark. Reading past the field would give more, stopping
    // one short would give 256.
    EXPECT_EQ(full.Run().size(), 257u);
}

TEST(ContentEngine, CategoriesAndEmptyPasses)
{
    Engine e;
    Add<TextElement>(e.b, CT_TEXT, 3);       // category 3 belongs to the file-line type
    Add<TextElement>(e.b, CT_TEXT, -1);      // a new element contributes nothing
    Add<CounterElement>(e.b, CT_COUNTER, 0);  // a counter in the date category
    Add<TextElement>(e.b, CT_TEXT, 9);
    // Without the rule that an empty pass is not kept, this counter, at index 4, would stand at 2
    // afterwards.
    CounterElement* c = Counter(e.b, 1, 1, 10, 1, u"");   // moves, but shows nothing
    (void)c;
    int32_t r = -9;
    EXPECT_EQ(e.Run(1, 1, 0, &r), u"");
    EXPECT_EQ(r, 0);
    // Nothing was committed: the counter stands where it stood.
    EXPECT_EQ(Element<CounterElement>(e.b, 4).value, 1);
    EXPECT_EQ(e.b.Elements.GetCount(), 5u);
}

TEST(ContentEngine, TimeParsing)
{
    struct Case {
        const char16_t* text;
        int32_t h, m, s;
    };
    // The last piece is the seconds, the first of several the hours, and the second of three or
    // more the minutes. So 42 sets the seconds alone, 7:45 leaves the minutes untouched, and
    // 1:2:3:4 takes 4 as its seconds. Numbers beyond 32 bits stop at the limits of the type.
    const Case cases[] = {
        {u"06:30:15", 6, 30, 15}, {u"", -1, -1, 0},        {u"42", -1, -1, 42},
        {u"7:45", 7, -1, 45},     {u"1:2:3:4", 1, 2, 4},   {u"99999999999:0:-99999999999", INT32_MAX, 0, INT32_MIN},
    };
    for (const Case& c : cases) {
        char16_t text[256] = {};
        SetText(text, c.text);
        // -1 shows which parts were not written. The return value does not tell, as it is 1 even
        // for an empty text.
        int32_t h = -1, m = -1, s = -1;
        EXPECT_EQ(ParseTimeOfDay(text, &h, &m, &s), 1);
        EXPECT_EQ(h, c.h) << Narrow(c.text);
        EXPECT_EQ(m, c.m) << Narrow(c.text);
        EXPECT_EQ(s, c.s) << Narrow(c.text);
    }
    char16_t range[256] = {};
    SetText(range, u"08:15:00-16:45:30");
    int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    ParseTimeRange(range, &a, &b, &c, &d, &e, &f);
    // Packed as hhmmss, three numbers need one comparison: 8 x 10000 + 15 x 100 + 0 = 81500.
    EXPECT_EQ(a * 10000 + b * 100 + c, 81500);
    EXPECT_EQ(d * 10000 + e * 100 + f, 164530);

    char16_t buf[256];
    EXPECT_EQ(FormatText256(buf, u"%02d:00:00-%02d:00:00", 5, 6), 17);
    EXPECT_EQ(std::u16string(buf), u"05:00:00-06:00:00");
    std::u16string longText(300, u'x');
    // A text that does not fit returns -1, yet the buffer still holds its first 255 units and a
    // terminator.
    EXPECT_EQ(FormatText256(buf, u"%s", longText.c_str()), -1);
    EXPECT_EQ(FieldLength(buf, 256), 255u);
}
