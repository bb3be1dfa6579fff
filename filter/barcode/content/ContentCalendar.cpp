/*
 * Converts dates to day counts from 1970-01-01 and back, and derives the day and week of the year
 * from them. Moving a date goes through the day count, so month ends and leap years need no
 * special handling. The functions at the end adapt the stored element time to this 64-bit date.
 */
#include "ContentCalendar.h"

#include "ContentElement.h"

namespace contentcal {
namespace {
bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int32_t ClampMonth(int32_t m) { return m < 1 ? 1 : m > 12 ? 12 : m; }
// Rounds down for negative a too: -1 by 400 gives -1, where plain division gives 0. b must be
// positive.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
} // namespace

// Counts years from March, so a leap day falls at the year's end. For 1970-01-01, y is 1969, era
// 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 gives 0.
int64_t DaysFromCivil(const Date& date)
{
    int64_t y = date.year;
    const int64_t m = ClampMonth(date.month), d = date.day;
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date CivilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int32_t d = int32_t(doy - (153 * mp + 2) / 5 + 1);
    const int32_t m = int32_t(mp < 10 ? mp + 3 : mp - 9);
    return Date{yoe + era * 400 + (m <= 2), m, d};
}

int32_t DayOfYear(const Date& d)
{
    static const int32_t before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int32_t m = ClampMonth(d.month);
    return before[m - 1] + ((m > 2 && IsLeap(d.year)) ? 1 : 0) + d.day;
}

int32_t WeekOfYear(const Date& d)
{
    // Weekday of 1 January, Sunday 0; 1970-01-01 was a Thursday.
    const int64_t jan1 = DaysFromCivil(Date{d.year, 1, 1});
    // The second remainder step keeps the weekday in 0 to 6 for day counts before 1970.
    const int64_t weekday = ((jan1 + 4) % 7 + 7) % 7;
    // With 1 January on a Saturday (6), day 1 gives 13 / 7 = 1 and day 2 gives 14 / 7 = 2.
    return int32_t((DayOfYear(d) + weekday + 6) / 7);
}

Date AddDays(const Date& d, int64_t days)
{
    // A zero offset returns the date as it came, even with a month or day out of range.
    if (days == 0) return d;
    return CivilFromDays(DaysFromCivil(d) + days);
}
} // namespace contentcal

int32_t DaysInMonth(int64_t year, int32_t month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 2: return contentcal::IsLeap(year) ? 29 : 28;
    default: return 30;
    }
}

int32_t ContentDayOfYear(const ElementTime& date)
{
    return contentcal::DayOfYear(contentcal::Date{date.year, date.month, date.day});
}

int32_t ContentWeekOfYear(const ElementTime& date)
{
    return contentcal::WeekOfYear(contentcal::Date{date.year, date.month, date.day});
}
