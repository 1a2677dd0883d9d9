#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "client/gateway/connection_lookup.h"

namespace velmora::gateway {

// Results of the request builders.
enum RequestResult : int {
  kRequestSent = 0,          // handed to the connection
  kRequestInvalid = -3,      // an argument is invalid; nothing sent
  kRequestNoConnection = -4  // the route has no connection, or it refused the bytes
};

// The longest request a gateway takes, in wire (GBK) bytes: a longer one is
// refused with kRequestInvalid before anything is sent, since no server would
// answer it.
constexpr std::size_t kMaxRequestBytes = 4096;

// A new order as order entry and the copy engine fill it. Only the six texts
// go on the wire; the flag stays with the local order row.
struct NewOrderRequest {
  std::string code;             // contract code as the contract store holds it
  std::string price;            // decimal text; ignored by market orders
  std::string quantity;         // positive decimal integer
  std::string side;             // "B" buy, "S" sell
  std::string priceType;        // "M" market, "L" limit, "S" stop
  std::string clientReference;  // makeClientReference(), fresh per order
  std::uint8_t replicated = 0;  // 1 for orders of the copy engine
};

// A random number below 10000 followed by the millisecond tick count, both
// decimal ("%d%ld"). Any thread.
std::string makeClientReference();

// The texts, UTF-8, exactly as they go on the wire (after conversion to GBK).
// Nothing when a check fails: every field is refused when it holds "#", "|",
// "@", "^" or "~"; the other checks are listed per request.
std::optional<std::string> buildNewOrder(const NewOrderRequest& order);   // neworder@c|p|q|s|t|r|
std::optional<std::string> buildCancelOrder(const std::string& orderId);  // cancleorder@id; id not empty
// kind 1, 2 or 3
std::optional<std::string> buildOrdersByState(int kind, int page);  // querystateorders@kind#page#
// kind 1, 2 or 3; page 0 or more
std::optional<std::string> buildOrdersByDate(int kind, const std::string& from, const std::string& to,
                                             int page);  // querydateorders@kind#from#to#page#
std::string buildPositions();                            // queryposition@
std::string buildSummary();                              // querysummary@
// editpwd@<md5 hex of current>#<md5 hex of new>#, digests over the GBK bytes;
// nothing when a password has no GBK form.
std::optional<std::string> buildChangePassword(const std::string& currentPassword, const std::string& newPassword);
std::string buildCustomerList();  // queryallclient@
// queryclientorders@: the gateway reports the day's customer orders again,
// on the operator's trade connection, as it reported them first.
std::string buildCustomerOrders();

// Build, take the route's connection, send. Any thread; each call works on
// its own text. Results: RequestResult; kRequestInvalid also for a text
// without a GBK form or longer than kMaxRequestBytes.
int sendNewOrder(const IConnectionLookup& lookup, const NewOrderRequest& order);   // trade route
int sendCancelOrder(const IConnectionLookup& lookup, const std::string& orderId);  // trade route
int sendOrdersByState(const IConnectionLookup& lookup, int kind, int page);        // query route
int sendOrdersByDate(const IConnectionLookup& lookup, int kind, const std::string& from, const std::string& to,
                     int page);                      // query route
int sendPositions(const IConnectionLookup& lookup);  // query route
int sendSummary(const IConnectionLookup& lookup);    // query route
int sendChangePassword(const IConnectionLookup& lookup, const std::string& currentPassword,
                       const std::string& newPassword);  // query route
// Proxy query route; only while that connection is logged in (state 1),
// else kRequestInvalid.
int sendCustomerList(const IConnectionLookup& lookup, int proxyQueryState);
// Proxy query route.
int sendCustomerOrders(const IConnectionLookup& lookup);

}  // namespace velmora::gateway
