#include <array>
#include <cstring>
#include <memory>

#include "ContentCalendar.h"
#include "ContentEnvironment.h"
#include "ContentFormat.h"
#include "ContentPass.h"
#include "filter/barcode/GBarcode.h"

int32_t GBarcode::UpdateVariableContent(int32_t advance, uint32_t steps, int32_t gate)
{
    if (!ContentEnabled) return -1;
    // The cache goes with its flag, so a pass that commits nothing leaves no stale flag.
    DropGeometry();
    std::unique_ptr<BarcodeParams> record(new BarcodeParams());
    GetBarcodeParams(*record);
    ContentPass pass(Text, advance, steps, gate, CurrentContentEnvironment());
    bool stopped = false;
    for (auto pos = record->Elements.GetHeadPosition(); pos && !stopped; pos = record->Elements.GetNext(pos))
        stopped = pass.Run(*pos);
    if (!stopped && pass.Length() == 0) return 0;   // nothing committed; the record frees its elements
    CopyField(record->Text, kTextUnits, Text, kTextUnits);
    SetBarcodeParams(*record);
    return stopped ? 1 : 0;
}

ContentPass::ContentPass(char16_t* text, int32_t advance, uint32_t steps, int32_t gate, ContentEnvironment& env)
    : m_text(text), m_advance(advance), m_steps(steps), m_gate(gate), m_env(env)
{
    std::memset(m_text, 0, (kMaxText + 1) * sizeof(char16_t));
}

// ---------------------------------------------------------------- text

void ContentPass::Append(const char16_t* s, size_t n)
{
    const size_t room = kMaxText - m_len;
    if (n > room) {
        n = room;
        if (n && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;   // keep pairs whole
    }
    std::memcpy(m_text + m_len, s, n * sizeof(char16_t));
    m_len += n;
    m_text[m_len] = 0;
}

void ContentPass::AppendField(const char16_t* field, size_t units) { Append(field, FieldLength(field, units)); }

void ContentPass::AppendNumber(const char16_t* format, int64_t value)
{
    char16_t buf[256];
    const int32_t v = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
    FormatText256(buf, format, v);
    AppendField(buf, 256);
}

void ContentPass::AppendSlice(const char16_t* s, size_t len, int64_t first, int64_t last)
{
    if (first < 1) first = 1;   // positions before the text do not exist
    if (last < first || first > int64_t(len)) return;
    if (last > int64_t(len)) last = int64_t(len);
    Append(s + (first - 1), size_t(last - first + 1));
}

bool ContentPass::HasCharAboveSpace() const
{
    for (size_t i = 0; i < m_len; ++i)
        if (m_text[i] > u' ') return true;
    return false;
}

// ---------------------------------------------------------------- dispatch

bool ContentPass::Run(ContentElement* e)
{
    if (!e) return false;
    const uint32_t t = e->type;
    switch (e->category) {
    case CC_DATE:
        if (t == CT_TEXT || (t >= CT_YEAR && t <= CT_WEEKDAY) || t == CT_WEEK || t == CT_DAY_OF_YEAR) DateElement(e);
        return false;
    case CC_TIME:
        if (t == CT_TEXT || (t >= CT_SHIFT && t <= CT_SECOND)) TimeElement(e);
        return false;
    case CC_SEQUENCE:
        return (t == CT_TEXT || t == CT_COUNTER || t == CT_LETTER) && SequenceElement(e);
    case CC_TEXT_OR_FILE:
        return t == CT_TEXT_SOURCE && TextOrFile(*reinterpret_cast<TextSourceElement*>(e));
    case CC_PORT:
        if (t == CT_PORT) Port(*reinterpret_cast<PortElement*>(e));
        return false;
    case CC_EXTRACT:
        if (t == CT_EXTRACT) Extract(*reinterpret_cast<ExtractElement*>(e));
        return false;
    case CC_RANDOM:
        if (t == CT_RANDOM) Random(*reinterpret_cast<RandomElement*>(e));
        return false;
    case CC_SLICE:
        if (t == CT_SLICE) Slice(*reinterpret_cast<SliceElement*>(e));
        return false;
    case CC_PLACEHOLDER:
        if (t == CT_PLACEHOLDER) Placeholder(*reinterpret_cast<PlaceholderElement*>(e));
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- date and time

void ContentPass::DateElement(ContentElement* e)
{
    if (e->type == CT_TEXT) {
        AppendField(reinterpret_cast<TextElement*>(e)->text, 256);
        return;
    }
    int32_t offset = 0;
    switch (e->type) {
    case CT_YEAR: offset = reinterpret_cast<YearElement*>(e)->dayOffset; break;
    case CT_MONTH: offset = reinterpret_cast<MonthElement*>(e)->dayOffset; break;
    case CT_DAY: offset = reinterpret_cast<DayElement*>(e)->dayOffset; break;
    case CT_WEEKDAY: offset = reinterpret_cast<WeekdayElement*>(e)->dayOffset; break;
    case CT_WEEK: offset = reinterpret_cast<WeekElement*>(e)->dayOffset; break;
    default: offset = reinterpret_cast<DayOfYearElement*>(e)->dayOffset; break;
    }
    const ElementTime now = m_env.LocalTime();
    const contentcal::Date date = contentcal::AddDays(contentcal::Date{now.year, now.month, now.day}, offset);
    const int64_t weekday = ((int64_t(now.dayOfWeek) + offset) % 7 + 7) % 7;
    // A date beyond a code table shows its number as the table's defaults write it.
    auto code = [&](const char16_t (*codes)[kCodeUnits], int64_t index, int64_t count, const char16_t* format,
                    int64_t number) {
        if (index >= 0 && index < count)
            AppendField(codes[index], kCodeUnits);
        else
            AppendNumber(format, number);
    };
    switch (e->type) {
    case CT_YEAR:
        code(reinterpret_cast<YearElement*>(e)->codes, date.year - 2001, 50, u"%02d", date.year);
        break;
    case CT_MONTH:
        code(reinterpret_cast<MonthElement*>(e)->codes, date.month - 1, 12, u"%02d", date.month);
        break;
    case CT_DAY: {
        DayElement& d = *reinterpret_cast<DayElement*>(e);
        const size_t before = m_len;
        code(d.codes, date.day - 1, 31, u"%02d", date.day);
        char16_t shown[kCodeUnits];
        CopyField(shown, kCodeUnits, m_text + before, m_len - before);
        char16_t* last = d.codes[DayElement::kLastCode];
        const size_t n = FieldLength(shown, kCodeUnits);
        if (n != FieldLength(last, kCodeUnits) || std::memcmp(shown, last, n * sizeof(char16_t)) != 0) {
            CopyField(last, kCodeUnits, shown, kCodeUnits);
            m_dayChanged = true;
        }
        break;
    }
    case CT_WEEKDAY:
        code(reinterpret_cast<WeekdayElement*>(e)->codes, weekday, 7, u"%d", weekday);
        break;
    case CT_WEEK: {
        const int32_t week = contentcal::WeekOfYear(date);
        code(reinterpret_cast<WeekElement*>(e)->codes, week - 1, 53, u"%d", week);
        break;
    }
    default: {
        const DayOfYearElement& d = *reinterpret_cast<DayOfYearElement*>(e);
        AppendNumber(d.leadingZeros ? u"%03d" : u"%d", contentcal::DayOfYear(date));
        break;
    }
    }
}

namespace {
std::array<int64_t, 3> TimeKey(int64_t h, int64_t m, int64_t s) { return {h, m, s}; }
} // namespace

void ContentPass::TimeElement(ContentElement* e)
{
    if (e->type == CT_TEXT) {
        AppendField(reinterpret_cast<TextElement*>(e)->text, 256);
        return;
    }
    const ElementTime now = m_env.LocalTime();
    if (e->type == CT_SHIFT) {
        const ShiftElement& s = *reinterpret_cast<ShiftElement*>(e);
        const auto at = TimeKey(now.hour, now.minute, now.second);
        for (int slot = 0; slot < 24; ++slot) {
            int32_t h1 = 0, m1 = 0, s1 = 0, h2 = 0, m2 = 0, s2 = 0;
            char16_t range[256];
            CopyField(range, 256, s.ranges[slot], 256);
            ParseTimeRange(range, &h1, &m1, &s1, &h2, &m2, &s2);
            if (TimeKey(h1, m1, s1) <= at && at < TimeKey(h2, m2, s2)) {
                AppendField(s.codes[slot], kCodeUnits);
                return;
            }
        }
        return;
    }
    const ClockElement& c = *reinterpret_cast<ClockElement*>(e);
    int32_t v = 0;
    switch (e->type) {
    case CT_HOUR: v = now.hour; break;
    case CT_HOUR12: v = now.hour == 12 ? 12 : now.hour % 12; break;
    case CT_MINUTE: v = now.minute; break;
    default: v = now.second; break;
    }
    AppendNumber(c.leadingZero ? u"%02d" : u"%d", v);
}

// ---------------------------------------------------------------- sequences

bool ContentPass::SequenceElement(ContentElement* e)
{
    switch (e->type) {
    case CT_TEXT: AppendField(reinterpret_cast<TextElement*>(e)->text, 256); return false;
    case CT_LETTER: Letter(*reinterpret_cast<LetterElement*>(e)); return false;
    default: return Counter(*reinterpret_cast<CounterElement*>(e));
    }
}

void ContentPass::Letter(LetterElement& e)
{
    const int64_t range = int64_t(e.last) - int64_t(e.first) + 1;
    // A run whose last letter lies before its first does not move.
    if (m_advance && range >= 1) {
        const uint64_t n = (uint64_t(e.step) * m_steps) % uint64_t(range);
        for (uint64_t i = 0; i < n; ++i) e.current = e.current >= e.last ? e.first : char16_t(e.current + 1);
    }
    Append(&e.current, 1);
}

namespace {
int32_t LetterIndex(int32_t i) { return ((i % 36) + 36) % 36; }

using TimeKey7 = std::array<int64_t, 7>;

TimeKey7 TimeOrder(const ElementTime& t)
{
    return {t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds};
}

// That time of the day's date, millisecond 0; the weekday plays no part.
TimeKey7 TimeOrder(const ElementTime& day, int32_t h, int32_t m, int32_t s)
{
    return {day.year, day.month, day.day, h, m, s, 0};
}
} // namespace

bool ContentPass::Counter(CounterElement& c)
{
    bool mayMove = true;
    if (c.advanceMode == 1) {
        mayMove = m_gate != 0 && m_steps > 1;
        if (mayMove) m_steps = 1;
    } else if (c.advanceMode == 2) {
        mayMove = m_gate == 0;
    }
    const int64_t start = c.start, end = c.end;
    if (m_advance && mayMove) {
        if (m_dayChanged && m_gate) {
            c.value = c.start;
            c.repeatPosition = 0;
            c.prefixIndex = 0;
        } else {
            const int64_t repeat = c.repeat < 1 ? 1 : c.repeat;
            int64_t progress = int64_t(c.repeatPosition) + m_steps;
            if (progress < 0) progress = 0;
            if (progress >= repeat) {
                const int64_t q = progress / repeat;
                progress %= repeat;
                // Wide enough for any value + q * step; the range is walked by whole cycles.
                __int128 v = __int128(c.value) + __int128(q) * c.step;
                __int128 wraps = 0;
                bool takeBack = false;
                const __int128 width = start <= end ? end - start + 1 : start - end + 1;
                if (start <= end) {
                    if (v < start) v += ((start - v + width - 1) / width) * width;
                    if (v > end) {
                        if (c.wrap) {
                            wraps = (v - end + width - 1) / width;
                            v -= wraps * width;
                        } else {
                            takeBack = true;
                        }
                    }
                } else {
                    // A downward range wraps like an upward one, the overshoot carried.
                    if (v > start) v -= ((v - start + width - 1) / width) * width;
                    if (v < end) {
                        if (c.wrap) {
                            wraps = (end - v + width - 1) / width;
                            v += wraps * width;
                        } else {
                            takeBack = true;
                        }
                    }
                }
                if (!takeBack) {
                    c.value = int32_t(v);
                    c.repeatPosition = int32_t(progress);
                    if (c.prefixOn && wraps > 0) c.prefixIndex = int32_t((LetterIndex(c.prefixIndex) + wraps % 36) % 36);
                }
            } else {
                c.repeatPosition = int32_t(progress);
            }
        }
    }
    // Daily resets between the previous pass and this one.
    const ElementTime now = m_env.LocalTime();
    for (int i = 0; i < 3; ++i) {
        if (!c.resetOn[i]) continue;
        int32_t h = 0, m = 0, s = 0;
        char16_t text[256];
        CopyField(text, 256, c.resetTimes[i], 256);
        ParseTimeOfDay(text, &h, &m, &s);
        const TimeKey7 reset = TimeOrder(now, h, m, s);
        if (TimeOrder(c.previousTime) < reset && reset < TimeOrder(now)) {
            c.value = c.start;
            c.repeatPosition = 0;
            c.prefixIndex = 0;
        }
    }
    c.previousTime = now;
    c.currentTime = now;
    // The number, written over the shown text from its right end.
    char16_t number[256] = {};
    const uint32_t format = c.numberSystem;
    switch (format) {
    case 0: FormatText256(number, u"%016d", c.value); break;
    case 1: FormatText256(number, u"%016x", uint32_t(c.value)); break;
    case 2: FormatText256(number, u"%016X", uint32_t(c.value)); break;
    case 3: FormatBase34(number, c.value); break;
    case 4: FormatBase32(number, c.value); break;
    case 5: FormatBase36(number, c.value); break;
    case 6: FormatDigitTable(number, c.value, c.base, c.digits, c.digitTable); break;
    default: break;
    }
    if (format <= 5) {
        const size_t textLen = FieldLength(c.text, 256), numLen = FieldLength(number, 256);
        for (size_t i = 0; i < textLen && i < numLen; ++i) c.text[textLen - 1 - i] = number[numLen - 1 - i];
    } else if (format == 6) {
        CopyField(c.text, 256, number, 256);
    }
    if (c.prefixOn) {
        const int32_t idx = LetterIndex(c.prefixIndex);
        const char16_t letter = idx < 10 ? char16_t(u'0' + idx) : char16_t(u'A' + idx - 10);
        Append(&letter, 1);
    }
    AppendField(c.text, 256);
    const bool atEnd = start <= end ? c.value >= end : c.value <= end;
    return !c.wrap && c.stopAtEnd && m_advance && atEnd;
}
