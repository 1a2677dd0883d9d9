#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/market/bar_list.h"
#include "client/market/quote_service_records.h"

// The K-data request texts and the bars the charts take.
namespace velmora::market {

// Chart periods of the K-data call, in minutes (0 is the day).
inline constexpr int kPeriodDay = 0;
inline constexpr int kPeriodWeek = 5040;
inline constexpr int kPeriodMonth = 43200;

// "minute1" (1 and -100), "minute5", "minute15", "minute30", "hour1" (60),
// "week" (5040), "month" (43200), anything else "day".
std::string kDataTypeForPeriod(int period);
// "all" when count <= 0, else the count in decimal.
std::string kDataSize(int count);

// The form body of a K-data request: week and month ask by requestDate (the
// end date), every other type by startDate and endDate.
std::string kDataRequestBody(const KDataRequest& request, const std::string& token);

// The A-share sessions 09:30-11:30 and 13:00-15:00, ends included. Reads
// "H:M:S" (8 characters), "H:M" (5) or the last 8 characters of a longer
// text; 6 or 7 characters and texts shorter than 5 are false.
bool isAShareTradingTime(std::string_view time);

// The bars in answer order as the charts take them (header[2] the period):
// day, week and month keep every bar keyed "YYYYMMDD"; other periods keep
// the bars within the sessions, keyed "YYYYMMDD HH:MM:SS".
BarList buildBarList(const std::vector<KBar>& bars, int period);

}  // namespace velmora::market
