/*
 * Turns calendar dates and clock times into serial doubles and back. Both directions pass through
 * a day count from 1970-01-01, shifted by kEpochOffset. splitDate checks its input with
 * validDateRange before casting to integers, and formatDate builds its text from the parts
 * splitDate returns. No state is kept between calls, and the two clock readers answer in local
 * time.
 */
#include "platform/activescript/vbs/datetime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace vbs {
namespace {

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years are counted from March so that the leap day comes last; January and February belong to
    // the year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    // Subtracting 146096 first makes the division round down for negative day counts too.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

const long long kEpochOffset = 25569;  // days from 1899-12-30 to 1970-01-01

}  // namespace

double daySerial(int year, int month, int day)
{
    if (year >= 0 && year < 30) year += 2000;
    else if (year >= 30 && year < 100) year += 1900;
    long long m0 = static_cast<long long>(month) - 1;
    // Month 14 gives m0 = 13, so February of the next year; month 0 gives m0 = -1, so December of
    // the year before.
    long long y = year + (m0 >= 0 ? m0 / 12 : (m0 - 11) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    return static_cast<double>(daysFromCivil(y, static_cast<unsigned>(m0 + 1), 1) + kEpochOffset + day - 1);
}

double timeSerial(int hour, int minute, int second)
{
    return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

DateParts splitDate(double date)
{
    DateParts p;
    // NaN fails the range test as well, so it also yields the default parts.
    if (!validDateRange(date)) return p;  // values from outside may be anything
    // The fraction is the time of day also for negative dates (-1.25 is 29 Dec 1899, 06:00).
    double whole = std::trunc(date);
    double frac = std::fabs(date - whole);
    long long secs = std::llround(frac * 86400.0);
    // Rounding to whole seconds can reach a full day: 1.999999 becomes day 2 at 00:00:00, not hour
    // 24.
    if (secs >= 86400) {
        secs -= 86400;
        whole += date < 0 ? -1 : 1;
    }
    long long days = static_cast<long long>(whole) - kEpochOffset;
    civilFromDays(days, p.year, p.month, p.day);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    long long wd = (static_cast<long long>(whole) + 6) % 7;  // day 0 was a Saturday
    if (wd < 0) wd += 7;
    p.weekday = static_cast<int>(wd) + 1;
    return p;
}

double nowAsDate()
{
    std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    return daySerial(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) +
           timeSerial(lt.tm_hour, lt.tm_min, lt.tm_sec);
}

double secondsSinceMidnight()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm lt{};
    localtime_r(&t, &lt);
    // The tm fields stop at whole seconds, so the fraction comes from the distance to t.
    const auto sinceWhole = now - std::chrono::system_clock::from_time_t(t);
    return lt.tm_hour * 3600.0 + lt.tm_min * 60.0 + lt.tm_sec + std::chrono::duration<double>(sinceWhole).count();
}

std::u16string formatDate(double date)
{
    DateParts p = splitDate(date);
    char buf[64];
    std::string out;
    // Day 0 counts as having no date, so 0.5 prints only "12:00:00 PM", while 0 itself prints
    // "12/30/1899".
    bool hasDate = std::trunc(date) != 0;
    bool hasTime = p.hour || p.minute || p.second;
    if (hasDate || !hasTime) {
        std::snprintf(buf, sizeof buf, "%d/%d/%d", p.month, p.day, p.year);
        out = buf;
    }
    if (hasTime) {
        int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, p.minute, p.second, p.hour < 12 ? "AM" : "PM");
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return std::u16string(out.begin(), out.end());
}

bool validDateRange(double date)
{
    return date >= -657434.0 && date < 2958466.0;  // 1 Jan 100 .. 31 Dec 9999
}

}  // namespace vbs
