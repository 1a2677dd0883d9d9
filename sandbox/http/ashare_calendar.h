#pragma once

#include <string>
#include <vector>

// The sandbox's trading calendar: Monday to Friday, less its holidays
// (1 January, 1-3 May and 1-7 October of every year).
namespace velmora::sandbox::http {

// A day of the proleptic Gregorian calendar as days since 1970-01-01.
int daysFromCivil(int year, int month, int day);
void civilFromDays(int days, int& year, int& month, int& day);

// "YYYYMMDD" or "YYYY-MM-DD" to a day number; false when it is not a date.
bool parseDate(const std::string& text, int& day);
std::string dashedDate(int day);  // "YYYY-MM-DD"

bool isHoliday(int day);
bool isTradingDay(int day);
// Up to `count` trading days strictly before `day`, the latest first.
std::vector<int> tradingDaysBefore(int day, int count);

}  // namespace velmora::sandbox::http
