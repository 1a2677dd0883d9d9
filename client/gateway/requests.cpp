/*
 * Builds the text of each gateway request and hands it to the connection of its route. Each send
 * function builds its text first, looks up its route only when the build succeeded, and passes
 * both to handOver. handOver checks the text, then its GBK length, then the connection, in that
 * order, and maps the outcome to a RequestResult. makeClientReference keeps process-wide state
 * under one mutex, so references drawn in the same millisecond differ.
 */
#include "client/gateway/requests.h"

#include <time.h>
#include <bitset>
#include <chrono>
#include <mutex>
#include <random>

#include "platform/crypto.h"
#include "platform/text_codec.h"

namespace velmora::gateway {

namespace {

// A field holding a separator would change the fields of the request; one
// holding "^" or "~" could, echoed back in a reply, pass for a frame header.
bool clean(const std::string& field) {
  return field.find_first_of("#|@^~") == std::string::npos;
}

bool validKind(int kind) {
  // Kinds outside 1..3 make both order queries return nothing.
  return kind >= 1 && kind <= 3;
}

// Milliseconds since boot, as the tick count of the reference.
long tickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Whole milliseconds: tv_sec 12 and tv_nsec 345678901 give 12345.
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Because the text is checked before the connection, an invalid request reports kRequestInvalid
// even when its route has no connection. The GBK form is used here only to test that it exists and
// to measure it against kMaxRequestBytes. A send that returns false is reported like a missing
// connection.
int handOver(const std::shared_ptr<IMessageSender>& connection, const std::optional<std::string>& text) {
  if (!text) return kRequestInvalid;
  auto wire = platform::text::utf8ToGbk(*text);
  if (!wire || wire->size() > kMaxRequestBytes) return kRequestInvalid;
  if (!connection) return kRequestNoConnection;
  return connection->send(*text) ? kRequestSent : kRequestNoConnection;
}

}  // namespace

// Each thread has its own generator, but the drawn set and the last tick are shared by all threads
// and are touched only under the lock.
std::string makeClientReference() {
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> below10000(0, 9999);
  // Replies find their order by this text: two orders of one millisecond
  // (the copy workers, a burst of tickets) must not draw the same number.
  static std::mutex lock;
  static long lastTick = -1;
  // A bit for each number already given out during the millisecond held in lastTick.
  static std::bitset<10000> drawn;
  std::lock_guard guard(lock);
  long tick = tickCount();
  // A new millisecond frees all ten thousand numbers again.
  if (tick != lastTick) {
    drawn.reset();
    lastTick = tick;
  }
  // All 10000 numbers are used up, so spin until the clock moves and start a fresh set; the lock
  // is held meanwhile, so other callers wait too.
  if (drawn.all()) {
    // Ten thousand in one millisecond: wait for the next one.
    while ((tick = tickCount()) == lastTick) {
    }
    drawn.reset();
    lastTick = tick;
  }
  // A collision moves on to the next free number, wrapping from 9999 to 0. The loop ends because
  // at least one bit is clear here.
  int number = below10000(generator);
  while (drawn.test(number)) number = (number + 1) % 10000;
  drawn.set(number);
  // Neither part is padded: number 42 at tick 123456 gives "42123456".
  return std::to_string(number) + std::to_string(tick);
}

// The six fields go in wire order, each followed by '|', so the text ends with '|'. Example: X,
// 1.5, 2, B, L, 7123 gives "neworder@X|1.5|2|B|L|7123|". Empty fields pass here; replicated is not
// written.
std::optional<std::string> buildNewOrder(const NewOrderRequest& order) {
  const std::string* fields[] = {&order.code, &order.price,     &order.quantity,
                                 &order.side, &order.priceType, &order.clientReference};
  std::string text = "neworder@";
  for (const std::string* field : fields) {
    if (!clean(*field)) return std::nullopt;
    text += *field;
    text += '|';
  }
  return text;
}

std::optional<std::string> buildCancelOrder(const std::string& orderId) {
  if (orderId.empty() || !clean(orderId)) return std::nullopt;
  return "cancleorder@" + orderId;
}

std::optional<std::string> buildOrdersByState(int kind, int page) {
  if (!validKind(kind)) return std::nullopt;
  return "querystateorders@" + std::to_string(kind) + "#" + std::to_string(page) + "#";
}

// Kind 2, page 0 gives "querydateorders@2#<from>#<to>#0#". Unlike the state query, a negative page
// is refused.
std::optional<std::string> buildOrdersByDate(int kind, const std::string& from, const std::string& to, int page) {
  if (!validKind(kind) || page < 0 || !clean(from) || !clean(to)) return std::nullopt;
  return "querydateorders@" + std::to_string(kind) + "#" + from + "#" + to + "#" + std::to_string(page) + "#";
}

std::string buildPositions() {
  return "queryposition@";
}

std::string buildSummary() {
  return "querysummary@";
}

// Only the two digests go into the text, never the passwords themselves; a password that cannot be
// converted to GBK fails the whole request.
std::optional<std::string> buildChangePassword(const std::string& currentPassword, const std::string& newPassword) {
  auto current = platform::text::utf8ToGbk(currentPassword);
  auto next = platform::text::utf8ToGbk(newPassword);
  if (!current || !next) return std::nullopt;
  return "editpwd@" + platform::crypto::md5Hex(*current) + "#" + platform::crypto::md5Hex(*next) + "#";
}

std::string buildCustomerList() {
  return "queryallclient@";
}

std::string buildCustomerOrders() {
  return "queryclientorders@";
}

// When the build fails, a null connection is passed in, and handOver's first check turns the empty
// text into kRequestInvalid.
int sendNewOrder(const IConnectionLookup& lookup, const NewOrderRequest& order) {
  auto text = buildNewOrder(order);
  return handOver(text ? tradeRoute(lookup) : nullptr, text);
}

int sendCancelOrder(const IConnectionLookup& lookup, const std::string& orderId) {
  auto text = buildCancelOrder(orderId);
  return handOver(text ? tradeRoute(lookup) : nullptr, text);
}

int sendOrdersByState(const IConnectionLookup& lookup, int kind, int page) {
  auto text = buildOrdersByState(kind, page);
  return handOver(text ? queryRoute(lookup) : nullptr, text);
}

int sendOrdersByDate(const IConnectionLookup& lookup, int kind, const std::string& from, const std::string& to,
                     int page) {
  auto text = buildOrdersByDate(kind, from, to, page);
  return handOver(text ? queryRoute(lookup) : nullptr, text);
}

int sendPositions(const IConnectionLookup& lookup) {
  // These texts always build, so the only possible failures are the route and the send.
  return handOver(queryRoute(lookup), buildPositions());
}

int sendSummary(const IConnectionLookup& lookup) {
  return handOver(queryRoute(lookup), buildSummary());
}

int sendChangePassword(const IConnectionLookup& lookup, const std::string& currentPassword,
                       const std::string& newPassword) {
  auto text = buildChangePassword(currentPassword, newPassword);
  return handOver(text ? queryRoute(lookup) : nullptr, text);
}

// The login state is checked before the route is looked up, so a proxy query route that is not
// logged in never sees the request.
int sendCustomerList(const IConnectionLookup& lookup, int proxyQueryState) {
  if (proxyQueryState != 1) return kRequestInvalid;
  return handOver(proxyQueryRoute(lookup), buildCustomerList());
}

int sendCustomerOrders(const IConnectionLookup& lookup) {
  return handOver(proxyQueryRoute(lookup), buildCustomerOrders());
}

}  // namespace velmora::gateway
