#include "ContentElement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ContentFormat.h"

namespace {
void PutCode(char16_t* field, const char16_t* format, int32_t value)
{
    char16_t buf[256];
    FormatText256(buf, format, value);
    CopyField(field, kCodeUnits, buf, 256);
}

void PutText(char16_t* field, size_t units, const char16_t* text)
{
    CopyField(field, units, text, units);
}
} // namespace

TextElement::TextElement() : head(CT_TEXT) { text[0] = 0; }

YearElement::YearElement() : head(CT_YEAR), dayOffset(0)
{
    for (int32_t i = 0; i < 50; ++i) PutCode(codes[i], u"%02d", 2001 + i);
}

MonthElement::MonthElement() : head(CT_MONTH), dayOffset(0)
{
    for (int32_t i = 0; i < 12; ++i) PutCode(codes[i], u"%02d", i + 1);
}

DayElement::DayElement() : head(CT_DAY), dayOffset(0)
{
    for (int32_t i = 0; i < 33; ++i) PutCode(codes[i], u"%02d", i + 1);
}

WeekdayElement::WeekdayElement() : head(CT_WEEKDAY), dayOffset(0)
{
    PutText(codes[0], kCodeUnits, u"7");
    for (int32_t i = 1; i < 7; ++i) PutCode(codes[i], u"%d", i);
}

ShiftElement::ShiftElement() : head(CT_SHIFT)
{
    for (int32_t i = 0; i < 24; ++i) {
        PutText(codes[i], kCodeUnits, i < 12 ? u"AM" : u"PM");
        if (i < 23)
            FormatText256(ranges[i], u"%02d:00:00-%02d:00:00", i, i + 1);
        else
            FormatText256(ranges[i], u"%02d:00:00-23:59:59", i);
    }
}

ClockElement::ClockElement(uint32_t type) : head(type), leadingZero(1) {}

CounterElement::CounterElement() : head(CT_COUNTER)
{
    std::fill_n(text, 128, u'\0');
    value = 0;
    start = 0;
    end = 1000;
    step = 1;
    repeat = 1;
    repeatPosition = 0;
    numberSystem = 0;
    advanceMode = 0;
    digits = 4;
    wrap = 1;
    prefixOn = 0;
    prefixIndex = 0;
    reserved568 = 0;
    base = 16;
    for (int i = 0; i < 64; ++i) {
        digitTable[i][0] = i < 10 ? char16_t(u'0' + i) : i < 36 ? char16_t(u'A' + i - 10) : u'?';
        digitTable[i][1] = 0;
        digitTable[i][16] = 0;
    }
    for (int i = 0; i < 3; ++i) {
        resetOn[i] = resetB[i] = resetC[i] = 0;
        PutText(resetTimes[i], 256, u"00:00:00");
    }
    previousTime = ElementTime{};
    currentTime = ElementTime{};
    stopAtEnd = 0;
    option4360 = 0;
    option4364 = 4;
    fillCharacter = u'0';
}

TextSourceElement::TextSourceElement() : head(CT_TEXT_SOURCE)
{
    source = 0;
    text[0] = 0;
    path[0] = 0;
    firstLine = line = option3104 = lineStep = 1;
    wrap = wholeFile = stopAtEnd = sliceOn = 0;
    sliceFirst = sliceLast = 1;
}

PortElement::PortElement() : head(CT_PORT)
{
    std::fill_n(received, 512, u'\0');
    std::fill_n(fallback, 512, u'\0');
    port = 0;
    baudRate = 115200;
    dataBits = 8;
    word4116 = 0;
    stopBits = 1;
    word4124 = 0;
}

LetterElement::LetterElement() : head(CT_LETTER), current(u'A'), first(u'A'), last(u'Z'), reserved16(0), step(1) {}

ExtractElement::ExtractElement() : head(CT_EXTRACT)
{
    text[0] = 0;
    byPosition = 0;
    start = count = 0;
    lengthLimit = 10;
    limitOn = byDelimiter = 0;
    takeBefore = 1;
    delimiter[0] = 0;
}

WeekElement::WeekElement() : head(CT_WEEK), dayOffset(0)
{
    for (int32_t i = 0; i < 53; ++i) PutCode(codes[i], u"%d", i + 1);
}

DayOfYearElement::DayOfYearElement() : head(CT_DAY_OF_YEAR), leadingZeros(0), dayOffset(0) {}

RandomElement::RandomElement() : head(CT_RANDOM), upper(1), lower(0), digits(0), minLength(5), maxLength(8)
{
    text[0] = 0;
}

SliceElement::SliceElement() : head(CT_SLICE)
{
    text[0] = 0;
    word7176 = 0;
    word7180 = 1;
    value7184 = value7192 = 1;
    sliceOn = 0;
    sliceFirst = 1;
    sliceLast = 10;
}

PlaceholderElement::PlaceholderElement() : head(CT_PLACEHOLDER), first(1), last(1), position(0) { text[0] = 0; }

uint32_t ContentElementSize(uint32_t type)
{
    static const uint32_t sizes[21] = {0,    520,  3212, 780,  2124, 460,  13832, 12,   12,   12,  12,
                                       4372, 3144, 4128, 24,   2596, 3404, 16,    2076, 7212, 2068};
    return type <= 20 ? sizes[type] : 0;
}

namespace {
template <typename T> ContentElement* Make(void* mem) { return &(new (mem) T)->head; }
} // namespace

ContentElement* NewContentElement(uint32_t type)
{
    const uint32_t size = ContentElementSize(type);
    if (!size) return nullptr;
    void* mem = std::calloc(1, size);
    if (!mem) return nullptr;
    switch (type) {
    case CT_TEXT: return Make<TextElement>(mem);
    case CT_YEAR: return Make<YearElement>(mem);
    case CT_MONTH: return Make<MonthElement>(mem);
    case CT_DAY: return Make<DayElement>(mem);
    case CT_WEEKDAY: return Make<WeekdayElement>(mem);
    case CT_SHIFT: return Make<ShiftElement>(mem);
    case CT_HOUR: return Make<HourElement>(mem);
    case CT_HOUR12: return Make<Hour12Element>(mem);
    case CT_MINUTE: return Make<MinuteElement>(mem);
    case CT_SECOND: return Make<SecondElement>(mem);
    case CT_COUNTER: return Make<CounterElement>(mem);
    case CT_TEXT_SOURCE: return Make<TextSourceElement>(mem);
    case CT_PORT: return Make<PortElement>(mem);
    case CT_LETTER: return Make<LetterElement>(mem);
    case CT_EXTRACT: return Make<ExtractElement>(mem);
    case CT_WEEK: return Make<WeekElement>(mem);
    case CT_DAY_OF_YEAR: return Make<DayOfYearElement>(mem);
    case CT_RANDOM: return Make<RandomElement>(mem);
    case CT_SLICE: return Make<SliceElement>(mem);
    default: return Make<PlaceholderElement>(mem);
    }
}

ContentElement* CopyContentElement(const ContentElement* source)
{
    if (!source) return nullptr;
    ContentElement* e = NewContentElement(source->type);
    if (e) std::memcpy(static_cast<void*>(e), source, ContentElementSize(source->type));
    return e;
}

