#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/market/quote_service_records.h"
#include "client/market/service_cipher.h"

// The answers of the quote services turned into records. Pure functions;
// nothing means the attempt failed.
namespace velmora::market {

// sharesListAll: "returnCode" must be the integer 200. "list", when it is a
// string, is decrypted and parsed; text that does not parse fails, JSON that
// is not an array gives no items. Elements with all of index, code, name and
// type become items (a member that is not a string gives ""). A missing or
// non-string "list" gives an empty list.
std::optional<ShareList> decodeShareListAnswer(std::string_view answer, const ServiceCipher& cipher);

// sharesTimely: "returnCode" the integer 200 and "list" an array, else
// failure. Each element becomes an item; its name is URL-unescaped.
std::optional<std::vector<RealtimeItem>> decodeRealtimeAnswer(std::string_view answer);

// sharesKData: "returnCode" the integer 200 and "list" an array, else
// failure. Elements are objects or strings holding JSON objects; each
// becomes a bar with `code`. Sorted by date and time ascending.
std::optional<std::vector<KBar>> decodeKDataAnswer(std::string_view answer, const std::string& code);

}  // namespace velmora::market
