#pragma once
#include <cstddef>
#include <cstdint>

// Variable-data records of a barcode. Each is a plain block of fixed size that
// starts with the common head; blocks travel raw through copies and FLAT records,
// so the layouts below are the stored ones byte for byte. Blocks come from
// NewContentElement (zeroed heap memory, std::free releases them).

#pragma pack(push, 4)

// Date and time as the elements store it: eight 16-bit fields, 16 bytes.
struct ElementTime {
    uint16_t year;
    uint16_t month;
    uint16_t dayOfWeek;   // Sunday 0
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
};
static_assert(sizeof(ElementTime) == 16, "element time is 16 bytes");

enum ContentType : uint32_t {
    CT_TEXT = 1, CT_YEAR = 2, CT_MONTH = 3, CT_DAY = 4, CT_WEEKDAY = 5, CT_SHIFT = 6, CT_HOUR = 7, CT_HOUR12 = 8,
    CT_MINUTE = 9, CT_SECOND = 10, CT_COUNTER = 11, CT_TEXT_SOURCE = 12, CT_PORT = 13, CT_LETTER = 14,
    CT_EXTRACT = 15, CT_WEEK = 16, CT_DAY_OF_YEAR = 17, CT_RANDOM = 18, CT_SLICE = 19, CT_PLACEHOLDER = 20
};

// How the content engine evaluates an element; any other value contributes nothing.
enum ContentCategory : int32_t {
    CC_DATE = 0, CC_TIME = 1, CC_SEQUENCE = 2, CC_TEXT_OR_FILE = 3, CC_PORT = 4, CC_EXTRACT = 5, CC_RANDOM = 6,
    CC_SLICE = 7, CC_PLACEHOLDER = 8
};

struct ContentElement {
    uint32_t type;
    int32_t category;   // -1 when made: contributes nothing
    ContentElement() : type(0), category(-1) {}
    explicit ContentElement(uint32_t t) : type(t), category(-1) {}
};

constexpr uint32_t kCodeUnits = 32;   // one code text of the date and shift tables

struct TextElement {
    ContentElement head;
    char16_t text[256];
    TextElement();
};

struct YearElement {
    ContentElement head;
    char16_t codes[50][kCodeUnits];   // 2001 to 2050
    int32_t dayOffset;
    YearElement();
};

struct MonthElement {
    ContentElement head;
    char16_t codes[12][kCodeUnits];
    int32_t dayOffset;
    MonthElement();
};

struct DayElement {
    ContentElement head;
    char16_t codes[33][kCodeUnits];   // days 1 to 31, then the code used last, then one unused
    int32_t dayOffset;
    DayElement();
    static constexpr uint32_t kLastCode = 31;
};

struct WeekdayElement {
    ContentElement head;
    char16_t codes[7][kCodeUnits];    // Sunday first
    int32_t dayOffset;
    WeekdayElement();
};

struct ShiftElement {
    ContentElement head;
    char16_t codes[24][kCodeUnits];
    char16_t ranges[24][256];         // "hh:mm:ss-hh:mm:ss"
    ShiftElement();
};

// Hour, hour of 12, minute and second share one layout.
struct ClockElement {
    ContentElement head;
    uint32_t leadingZero;
    explicit ClockElement(uint32_t type);
};
struct HourElement : ClockElement { HourElement() : ClockElement(CT_HOUR) {} };
struct Hour12Element : ClockElement { Hour12Element() : ClockElement(CT_HOUR12) {} };
struct MinuteElement : ClockElement { MinuteElement() : ClockElement(CT_MINUTE) {} };
struct SecondElement : ClockElement { SecondElement() : ClockElement(CT_SECOND) {} };

struct CounterElement {
    ContentElement head;
    char16_t text[256];        // the shown digits; its length is the number shown
    int32_t value;             // 520
    int32_t start;
    int32_t end;
    int32_t step;
    int32_t repeat;
    int32_t repeatPosition;    // 540
    uint32_t numberSystem;     // 544: formats 0 to 6
    uint32_t advanceMode;
    int32_t digits;            // 552
    uint32_t wrap;
    uint32_t prefixOn;         // 560
    int32_t prefixIndex;
    uint32_t reserved568;
    int32_t base;              // 572
    char16_t digitTable[64][17];   // 576: 16 units and a terminator each
    uint32_t resetOn[3];       // 2752
    uint32_t resetB[3];
    uint32_t resetC[3];
    char16_t resetTimes[3][256];   // 2788
    ElementTime previousTime;  // 4324
    ElementTime currentTime;   // 4340
    uint32_t stopAtEnd;        // 4356
    uint32_t option4360;
    uint32_t option4364;
    uint32_t fillCharacter;    // 4368
    CounterElement();
};

struct TextSourceElement {
    ContentElement head;
    uint32_t source;           // non-zero: the typed text; 0: a line of the file
    char16_t text[1024];       // 12
    char16_t path[512];        // 2060
    uint32_t reserved3084;
    uint64_t firstLine;        // 3088
    uint64_t line;             // 3096: the line to use, from 1
    uint64_t option3104;
    uint64_t lineStep;         // 3112
    uint32_t wrap;             // 3120
    uint32_t wholeFile;
    uint32_t stopAtEnd;        // 3128
    uint32_t sliceOn;
    int32_t sliceFirst;        // 3136, from 1
    int32_t sliceLast;
    TextSourceElement();
};

struct PortElement {
    ContentElement head;
    char16_t received[1024];
    char16_t fallback[1024];   // 2056
    uint32_t port;             // 4104
    uint32_t baudRate;
    uint32_t dataBits;
    uint32_t word4116;
    uint32_t stopBits;         // 4120
    uint32_t word4124;
    PortElement();
};

struct LetterElement {
    ContentElement head;
    char16_t current;          // 8
    char16_t first;
    char16_t last;
    uint16_t reserved14;
    uint32_t reserved16;
    uint32_t step;             // 20
    LetterElement();
};

struct ExtractElement {
    ContentElement head;
    char16_t text[1024];
    uint32_t byPosition;       // 2056
    int32_t start;
    int32_t count;
    int32_t lengthLimit;       // 2068
    uint32_t limitOn;
    uint32_t byDelimiter;      // 2076
    uint32_t takeBefore;
    char16_t delimiter[256];   // 2084
    ExtractElement();
};

struct WeekElement {
    ContentElement head;
    char16_t codes[53][kCodeUnits];
    int32_t dayOffset;         // 3400
    WeekElement();
};

struct DayOfYearElement {
    ContentElement head;
    uint32_t leadingZeros;
    int32_t dayOffset;
    DayOfYearElement();
};

struct RandomElement {
    ContentElement head;
    uint32_t upper;
    uint32_t lower;
    uint32_t digits;
    int32_t minLength;         // 20
    int32_t maxLength;
    char16_t text[1024];       // 28: the text made last
    RandomElement();
};

struct SliceElement {
    ContentElement head;
    char16_t text[3584];
    uint32_t word7176;
    uint32_t word7180;
    uint64_t value7184;
    uint64_t value7192;
    uint32_t sliceOn;          // 7200
    uint32_t sliceFirst;       // from 1
    uint32_t sliceLast;
    SliceElement();
};

struct PlaceholderElement {
    ContentElement head;
    char16_t text[1024];
    int32_t first;             // 2056
    int32_t last;
    int32_t position;          // 2064: where the zeros start in the text
    PlaceholderElement();
};

#pragma pack(pop)

static_assert(sizeof(TextElement) == 520, "type 1 size");
static_assert(sizeof(YearElement) == 3212, "type 2 size");
static_assert(sizeof(MonthElement) == 780, "type 3 size");
static_assert(sizeof(DayElement) == 2124, "type 4 size");
static_assert(sizeof(WeekdayElement) == 460, "type 5 size");
static_assert(sizeof(ShiftElement) == 13832, "type 6 size");
static_assert(sizeof(HourElement) == 12 && sizeof(Hour12Element) == 12, "types 7, 8 size");
static_assert(sizeof(MinuteElement) == 12 && sizeof(SecondElement) == 12, "types 9, 10 size");
static_assert(sizeof(CounterElement) == 4372, "type 11 size");
static_assert(sizeof(TextSourceElement) == 3144, "type 12 size");
static_assert(sizeof(PortElement) == 4128, "type 13 size");
static_assert(sizeof(LetterElement) == 24, "type 14 size");
static_assert(sizeof(ExtractElement) == 2596, "type 15 size");
static_assert(sizeof(WeekElement) == 3404, "type 16 size");
static_assert(sizeof(DayOfYearElement) == 16, "type 17 size");
static_assert(sizeof(RandomElement) == 2076, "type 18 size");
static_assert(sizeof(SliceElement) == 7212, "type 19 size");
static_assert(sizeof(PlaceholderElement) == 2068, "type 20 size");
static_assert(offsetof(YearElement, dayOffset) == 3208, "year offset at 3208");
static_assert(offsetof(DayElement, dayOffset) == 2120, "day offset at 2120");
static_assert(offsetof(ShiftElement, ranges) == 1544, "shift ranges at 1544");
static_assert(offsetof(CounterElement, value) == 520, "counter value at 520");
static_assert(offsetof(CounterElement, numberSystem) == 544, "counter format at 544");
static_assert(offsetof(CounterElement, base) == 572, "counter base at 572");
static_assert(offsetof(CounterElement, digitTable) == 576, "digit table at 576");
static_assert(offsetof(CounterElement, resetOn) == 2752, "reset flags at 2752");
static_assert(offsetof(CounterElement, resetTimes) == 2788, "reset times at 2788");
static_assert(offsetof(CounterElement, previousTime) == 4324, "previous time at 4324");
static_assert(offsetof(CounterElement, stopAtEnd) == 4356, "stop at 4356");
static_assert(offsetof(TextSourceElement, path) == 2060, "path at 2060");
static_assert(offsetof(TextSourceElement, firstLine) == 3088, "first line at 3088");
static_assert(offsetof(TextSourceElement, lineStep) == 3112, "line step at 3112");
static_assert(offsetof(TextSourceElement, sliceOn) == 3132, "slice at 3132");
static_assert(offsetof(PortElement, port) == 4104, "port at 4104");
static_assert(offsetof(LetterElement, step) == 20, "letter step at 20");
static_assert(offsetof(ExtractElement, byPosition) == 2056, "extract mode at 2056");
static_assert(offsetof(ExtractElement, delimiter) == 2084, "delimiter at 2084");
static_assert(offsetof(WeekElement, dayOffset) == 3400, "week offset at 3400");
static_assert(offsetof(RandomElement, text) == 28, "random text at 28");
static_assert(offsetof(SliceElement, word7176) == 7176, "slice words at 7176");
static_assert(offsetof(SliceElement, value7184) == 7184, "slice values at 7184");
static_assert(offsetof(SliceElement, sliceOn) == 7200, "slice range at 7200");
static_assert(offsetof(PlaceholderElement, first) == 2056, "placeholder range at 2056");

// Record size of a type 1 to 20; 0 for any other type.
uint32_t ContentElementSize(uint32_t type);
// A new element of the type with its defaults, on zeroed memory; null for an
// unknown type or when memory runs out.
ContentElement* NewContentElement(uint32_t type);
// A whole copy of the element (its type's size, head included); null for an unknown type.
ContentElement* CopyContentElement(const ContentElement* source);

// Calendar helpers of the date elements. Weeks run Sunday to Saturday; week 1
// holds 1 January (1 to 54). Day of year 1 to 366.
int32_t ContentWeekOfYear(const ElementTime& date);
int32_t ContentDayOfYear(const ElementTime& date);
// 31, 30, 28 or 29; 30 for a month outside 1 to 12.
int32_t DaysInMonth(int64_t year, int32_t month);
