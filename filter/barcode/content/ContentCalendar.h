#pragma once
#include <cstdint>

// Proleptic Gregorian calendar arithmetic of the date elements, on 64-bit years
// so that any day offset stays defined.
namespace contentcal {
struct Date {
    int64_t year;
    int32_t month;   // 1 to 12
    int32_t day;     // 1 to 31
};
int64_t DaysFromCivil(const Date& d);
Date CivilFromDays(int64_t days);
int32_t DayOfYear(const Date& d);
// Sunday-to-Saturday weeks, week 1 holding 1 January.
int32_t WeekOfYear(const Date& d);
// The date moved by a number of days.
Date AddDays(const Date& d, int64_t days);
} // namespace contentcal
