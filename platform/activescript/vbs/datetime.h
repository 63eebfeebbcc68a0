// Dates as VBScript keeps them: days since 30 December 1899, the time as the fraction.
#pragma once
#include <string>

namespace vbs {

struct DateParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    int weekday = 7;  // 1 Sunday .. 7 Saturday
};

// Day number of a calendar date; months and days out of range roll over as DateSerial does.
double daySerial(int year, int month, int day);
double timeSerial(int hour, int minute, int second);
DateParts splitDate(double date);
double nowAsDate();
// Seconds since local midnight with their fraction (what Timer answers).
double secondsSinceMidnight();
// "1/15/2024 10:30:00 AM", date only or time only where the other part is zero.
std::u16string formatDate(double date);
bool validDateRange(double date);

}  // namespace vbs
