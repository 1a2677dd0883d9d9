#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "client/desk/desk_context.h"
#include "client/records/records.h"

namespace velmora::desk {

inline constexpr int kHistoryErrorColour = 255;
inline constexpr int kHistoryClearColour = 0xff0000;

// The first date check that fails, with its text; nothing when both dates
// pass. Dates "yyyymmdd" (blanks and tabs already removed), today likewise.
std::optional<std::string> historyDateRefusal(const std::string& from, const std::string& to, const std::string& today);
// One line of the history report, and its header.
std::string historyReportLine(const gateway::SubmittedOrdersResult& item, int precision);
std::string historyReportHeader();

// The panel's "交易历史" view: the date checks, the paged "querydateorders@"
// walk over kinds 2, 1 and 3, and the fixed-width report. GUI thread.
class HistoryQuery {
 public:
  explicit HistoryQuery(DeskContext& context) : m_c(context) {}

  // 11098 while the history view is selected: slot 2 start, slot 3 end.
  void onQuery(const std::string& from, const std::string& to);
  void onPage(const gateway::SubmittedOrdersPage* page);  // 11101

 private:
  void sendPage();
  void finish();

  struct Line {
    std::int64_t time = 0;
    std::string text;
  };

  DeskContext& m_c;
  int m_kind = 2;
  int m_page = 1;
  std::string m_from;
  std::string m_to;
  std::unordered_set<std::string> m_seen;
  std::vector<Line> m_lines;
};

}  // namespace velmora::desk
