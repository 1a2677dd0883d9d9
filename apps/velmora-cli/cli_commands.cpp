#include "apps/velmora-cli/cli_commands.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "apps/velmora-cli/json_lines.h"
#include "client/gateway/requests.h"
#include "platform/utf8.h"

namespace velmora::cli {

namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> result;
  for (std::string w; in >> w;) result.push_back(w);
  return result;
}

bool toInt(const std::string& text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

void setSlot(std::atomic<int>& slot, platform::Msg message) {
  slot = platform::toInt(message);
}

// What an error repeats of the input: enough to recognise it, never a whole
// megabyte line.
constexpr std::size_t kMaxEcho = 64;

std::string echo(const std::string& input) {
  if (input.size() <= kMaxEcho) return input;
  return std::string(platform::utf8::prefix(input, kMaxEcho)) + "…";
}

}  // namespace

CommandOutcome runCommand(const std::string& line, CommandTarget& t) {
  using namespace gateway;
  auto w = words(line);
  if (w.empty()) return {errorJson("empty command"), false};
  const std::string& cmd = w[0];
  auto usage = [&](const char* form) { return CommandOutcome{errorJson(std::string("usage: ") + form), false}; };

  if (cmd == "quit") {
    if (w.size() != 1) return usage("quit");
    return {commandJson(cmd, 0), true};
  }
  if (cmd == "order") {
    if (w.size() != 6) return usage("order CODE PRICE QTY SIDE TYPE");
    int quantity = 0;
    if (!toInt(w[3], quantity) || quantity <= 0)
      return usage("order CODE PRICE QTY SIDE TYPE (QTY a positive integer)");
    if (w[4] != "B" && w[4] != "S") return usage("order CODE PRICE QTY SIDE TYPE (SIDE B or S)");
    if (w[5] != "M" && w[5] != "L" && w[5] != "S") return usage("order CODE PRICE QTY SIDE TYPE (TYPE M, L or S)");
    NewOrderRequest request{w[1], w[2], w[3], w[4], w[5], makeClientReference(), 0};
    int result = t.hub.send(platform::Msg::PlaceOrder, request);
    return {commandJson(cmd, result, {{"cid", request.clientReference}}), false};
  }
  if (cmd == "cancel") {
    if (w.size() != 2) return usage("cancel OID");
    setSlot(t.replySlots.orderReplyMessage, platform::Msg::CancelOrderReply);
    return {commandJson(cmd, sendCancelOrder(t.lookup, w[1])), false};
  }
  if (cmd == "positions") {
    if (w.size() != 1) return usage("positions");
    setSlot(t.replySlots.positionReplyMessage, platform::Msg::PositionReply);
    return {commandJson(cmd, sendPositions(t.lookup)), false};
  }
  if (cmd == "summary") {
    if (w.size() != 1) return usage("summary");
    setSlot(t.replySlots.summaryReplyMessage, platform::Msg::SummaryReply);
    return {commandJson(cmd, sendSummary(t.lookup)), false};
  }
  if (cmd == "orders") {
    int kind = 0;
    int page = 0;
    if (w.size() != 3 || !toInt(w[1], kind) || !toInt(w[2], page)) return usage("orders KIND PAGE");
    setSlot(t.replySlots.orderListReplyMessage, platform::Msg::AllOrdersReply);
    return {commandJson(cmd, sendOrdersByState(t.lookup, kind, page)), false};
  }
  if (cmd == "dateorders") {
    int kind = 0;
    int page = 0;
    if (w.size() != 5 || !toInt(w[1], kind) || !toInt(w[4], page)) return usage("dateorders KIND FROM TO PAGE");
    setSlot(t.replySlots.orderListReplyMessage, platform::Msg::HistoryReply);
    return {commandJson(cmd, sendOrdersByDate(t.lookup, kind, w[2], w[3], page)), false};
  }
  if (cmd == "clients") {
    if (w.size() != 1) return usage("clients");
    return {commandJson(cmd, sendCustomerList(t.lookup, t.states.proxyQuery.load())), false};
  }
  if (cmd == "password") {
    if (w.size() != 3) return usage("password OLD NEW");
    return {commandJson(cmd, sendChangePassword(t.lookup, w[1], w[2])), false};
  }
  return {errorJson("unknown command " + echo(cmd)), false};
}

}  // namespace velmora::cli
