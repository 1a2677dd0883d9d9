/*
 * Turns the answers of the three quote services into records. Each decoder parses the JSON text,
 * requires returnCodeIs200 on the root and then reads "list". The share list's "list" is a string
 * that is decrypted with the cipher and parsed again as an array. Real-time elements are read
 * field by field, using the names in kRealtimeMemberNames. K-data elements become bars, which are
 * then reordered by a date-and-time key.
 */
#include "client/market/quote_service_answers.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "client/market/json_text.h"

namespace velmora::market {

// Field f of a RealtimeItem is read from the member named at position f of this array, so
// inserting or moving a name shifts every field after it.
const std::array<const char*, kRealtimeFieldCount> kRealtimeMemberNames = {
    "name", "open", "pre_close", "price", "high", "low",  "bid",  "ask",  "volume", "amount", "date",  "time",
    "a1_p", "a1_v", "a2_p",      "a2_v",  "a3_p", "a3_v", "a4_p", "a4_v", "a5_p",   "a5_v",   "b1_p",  "b1_v",
    "b2_p", "b2_v", "b3_p",      "b3_v",  "b4_p", "b4_v", "b5_p", "b5_v", "code",   "utime",  "status"};

namespace {

// A member of the list that must be present but whose value may be any type.
std::string stringMember(const json_t* object, const char* key) {
  const json_t* value = json_object_get(object, key);
  // Uses the stored length rather than a terminator scan, so a string that holds a NUL keeps its
  // whole text.
  return json_is_string(value) ? std::string(json_string_value(value), json_string_length(value)) : std::string();
}

std::optional<ShareListItem> shareItem(const json_t* element) {
  // All four keys are checked before any is read. A missing key drops the element; a present
  // member that is not a string still yields "".
  for (const char* key : {"index", "code", "name", "type"}) {
    if (json_object_get(element, key) == nullptr) return std::nullopt;
  }
  // Texts stay UTF-8 inside the program.
  return ShareListItem{stringMember(element, "index"), stringMember(element, "code"), stringMember(element, "name"),
                       stringMember(element, "type")};
}

// The code comes from the request, not from the element, so every bar of one answer carries the
// same code.
KBar kBar(const json_t* element, const std::string& code) {
  KBar bar;
  bar.closePrice = memberText(element, "closePrice");
  bar.time = memberText(element, "time");
  bar.price = memberText(element, "price");
  bar.maxVolume = memberText(element, "maxVolume");
  bar.volume = memberText(element, "volume");
  bar.preClose = memberText(element, "pre_close");
  bar.openPrice = memberText(element, "openPrice");
  bar.high = memberText(element, "high");
  bar.maxPrice = memberText(element, "maxPrice");
  bar.low = memberText(element, "low");
  bar.minPrice = memberText(element, "minPrice");
  bar.date = memberText(element, "date");
  bar.code = code;
  return bar;
}

// Leading decimal digits of text[pos, pos + len), as atoi reads them.
int digitsAt(const std::string& text, std::size_t pos, std::size_t len) {
  int value = 0;
  // Stops at the first non-digit or at the end of the text, whichever comes first. For example,
  // digitsAt("12:07", 3, 2) reads '0' and '7' and gives 7.
  for (std::size_t i = pos; i < pos + len && i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') break;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Year, month, day from characters 1-4, 6-7, 9-10 of the date; hours and
// minutes from a five-character time ("00:00" for any other length).
std::tuple<int, int, int, int, int> barTime(const KBar& bar) {
  // Only a time of exactly five characters is read. "9:30" is four characters, so it gives hour 0
  // and minute 0, and such a bar sorts as the start of its day.
  bool hasTime = bar.time.size() == 5;
  return {digitsAt(bar.date, 0, 4), digitsAt(bar.date, 5, 2), digitsAt(bar.date, 8, 2),
          hasTime ? digitsAt(bar.time, 0, 2) : 0, hasTime ? digitsAt(bar.time, 3, 2) : 0};
}

}  // namespace

std::optional<ShareList> decodeShareListAnswer(std::string_view answer, const ServiceCipher& cipher) {
  auto root = parseJson(answer);
  if (!root || !returnCodeIs200(root.get())) return std::nullopt;
  const json_t* list = json_object_get(root.get(), "list");
  ShareList items;
  if (!json_is_string(list)) return items;
  auto plain = cipher.decryptField(std::string_view(json_string_value(list), json_string_length(list)));
  // A string that cannot be decrypted fails the whole answer, rather than giving an empty list.
  if (!plain) return std::nullopt;
  auto array = parseJson(*plain);
  if (!array) return std::nullopt;
  if (!json_is_array(array.get())) return items;
  // Reserves room for every element, even though elements lacking a key are skipped.
  items.reserve(json_array_size(array.get()));
  std::size_t i = 0;
  const json_t* element = nullptr;
  json_array_foreach(array.get(), i, element) {
    if (auto item = shareItem(element)) items.push_back(std::move(*item));
  }
  return items;
}

std::optional<std::vector<RealtimeItem>> decodeRealtimeAnswer(std::string_view answer) {
  auto root = parseJson(answer);
  if (!root || !returnCodeIs200(root.get())) return std::nullopt;
  const json_t* list = json_object_get(root.get(), "list");
  if (!json_is_array(list)) return std::nullopt;
  std::vector<RealtimeItem> items;
  items.reserve(json_array_size(list));
  std::size_t i = 0;
  const json_t* element = nullptr;
  json_array_foreach(list, i, element) {
    RealtimeItem item;
    for (std::size_t f = 0; f < kRealtimeFieldCount; ++f) item.values[f] = memberText(element, kRealtimeMemberNames[f]);
    // Only the name is unescaped; every other field stays as read.
    item[RealtimeField::name] = urlUnescape(item[RealtimeField::name]);
    items.push_back(std::move(item));
  }
  return items;
}

std::optional<std::vector<KBar>> decodeKDataAnswer(std::string_view answer, const std::string& code) {
  auto root = parseJson(answer);
  if (!root || !returnCodeIs200(root.get())) return std::nullopt;
  const json_t* list = json_object_get(root.get(), "list");
  if (!json_is_array(list)) return std::nullopt;
  std::vector<KBar> bars;
  bars.reserve(json_array_size(list));
  std::size_t i = 0;
  const json_t* element = nullptr;
  json_array_foreach(list, i, element) {
    if (json_is_string(element)) {
      // A string element is itself JSON text and is parsed a second time.
      auto inner = parseJson(std::string_view(json_string_value(element), json_string_length(element)));
      bars.push_back(kBar(inner.get(), code));  // text that is not JSON gives a bar of empty texts
    } else {
      bars.push_back(kBar(element, code));
    }
  }
  // Keys computed once: the comparison runs n log n times.
  std::vector<std::pair<std::tuple<int, int, int, int, int>, std::size_t>> order;
  order.reserve(bars.size());
  for (std::size_t b = 0; b < bars.size(); ++b) order.emplace_back(barTime(bars[b]), b);
  // Stable, so bars with equal keys keep the service's order. An example is several bars of one
  // day that all lack a five-character time.
  std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<KBar> sorted;
  sorted.reserve(bars.size());
  // Moves each bar into its sorted position; the bars left behind in `bars` are not used
  // afterwards.
  for (const auto& [key, b] : order) sorted.push_back(std::move(bars[b]));
  return sorted;
}

}  // namespace velmora::market
