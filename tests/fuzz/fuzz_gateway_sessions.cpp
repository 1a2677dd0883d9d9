// Differential check of the client's wire side against the sandbox's: random
// sessions of one route (trade, customer orders, query, proxy trade, proxy
// query, depth, market) are encoded by the sandbox's own reply and framing
// code, with values that look like the protocol itself (kind words, status
// texts, frame marks) passed through the sandbox's echo cleaning, then cut
// into reads of 1 to 700 bytes and run through the client's cutter and the
// route's decoder. The messages out must be the payloads in, and the records
// must carry the values that went in.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/client_list_decoder.h"
#include "client/gateway/decoders/customer_order_decoder.h"
#include "client/gateway/decoders/depth_decoder.h"
#include "client/gateway/decoders/market_decoder.h"
#include "client/gateway/decoders/query_decoder.h"
#include "client/gateway/decoders/trade_decoder.h"
#include "client/gateway/message_cutter.h"
#include "client/records/text_ops.h"
#include "platform/text_codec.h"
#include "sandbox/echo_text.h"
#include "sandbox/replies.h"
#include "sandbox/wire_text.h"

namespace {

namespace gw = velmora::gateway;
namespace sb = velmora::sandbox;
namespace replies = velmora::sandbox::replies;
using velmora::platform::Msg;
using Lines = std::vector<std::string>;

// The routes a session can exercise. ProxyQuery is decoded as a client list, and Depth and Market
// have session builders of their own.
enum class Route { Trade, CustomerOrders, Query, ProxyTrade, ProxyQuery, Depth, Market };

// Both line lists are printed to stderr before the abort, so a crash report shows where the
// decoded lines diverged.
[[noreturn]] void fail(const char* what, const Lines& expected, const Lines& got) {
  std::fprintf(stderr, "%s\nexpected:\n", what);
  for (const auto& l : expected) std::fprintf(stderr, "  %s\n", l.c_str());
  std::fprintf(stderr, "got:\n");
  for (const auto& l : got) std::fprintf(stderr, "  %s\n", l.c_str());
  std::abort();
}

// Pieces of customer texts: the protocol's own words and marks, Chinese, and
// plain letters; the sandbox's echo cleaning decides what reaches the wire.
constexpr const char* kPieces[] = {
    "SameLogin",
    "PositionResult",
    "SummaryResult",
    "OrderInfo",
    "SubmittedOrdersResult",
    "ExecOrdersResult",
    "EditPwdResult",
    "ClientResult",
    "loginresult@status:1#name:x#@",
    "status:1",
    "status:-1",
    "status:-2",
    "#name:",
    "contractlist",
    "^^",
    "~~",
    "^^1500~~",
    "#@",
    "@",
    "#",
    "|",
    "[",
    "]",
    "&",
    "cid:",
    "st:",
    "SMART",
    " ",
    "黄金",
    "原油",
    "Q",
    "1",
    "CLN6",
    "-",
};

std::string drawText(FuzzedDataProvider& in) {
  std::string text;
  // Builds 0 to 4 pieces. Each is a protocol-looking piece from kPieces or one printable ASCII
  // char, so the pieces "status:1", 'a' and "#@" give "status:1a#@".
  const int pieces = in.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < pieces; ++i) {
    if (in.ConsumeBool()) {
      text += in.PickValueInArray(kPieces);
    } else {
      text += static_cast<char>(in.ConsumeIntegralInRange(0x20, 0x7e));
    }
  }
  return text;
}

// Whether this session's server echoes the frame marks "^" and "~" (as the
// sandbox once did, and another server may): the cutter must cope.
bool g_echoMarks = false;

// A customer's text as the server echoes it: the sandbox's cleaning, or
// only the reply separators taken out.
std::string drawEcho(FuzzedDataProvider& in) {
  std::string text = drawText(in);
  // In the default mode, the sandbox's cleanEcho alone decides what survives.
  if (!g_echoMarks) return sb::cleanEcho(text);
  // Strips # | @ & [ ] : but keeps the frame marks, so "^^1500~~#@" becomes "^^1500~~", and those
  // marks then reach the cutter inside a payload.
  std::erase_if(text, [](char ch) { return std::string_view("#|@&[]:").find(ch) != std::string_view::npos; });
  return text;
}

// A name the sandbox's account check lets through.
std::string drawName(FuzzedDataProvider& in) {
  std::string name;
  for (char ch : sb::cleanEcho(drawText(in))) {
    // Spaces are dropped after cleaning. A name with nothing left falls back to "demo", so the
    // account field is never empty.
    if (ch != ' ') name += ch;
  }
  return name.empty() ? "demo" : name;
}

// Two-decimal text, the form the expected summary lines use; 12.5 prints as "12.50".
std::string money(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

sb::Order drawOrder(FuzzedDataProvider& in) {
  static constexpr sb::OrderState kStates[] = {
      sb::OrderState::Received,  sb::OrderState::PreSubmitted, sb::OrderState::Submitted, sb::OrderState::PendingCancel,
      sb::OrderState::Cancelled, sb::OrderState::Filled,       sb::OrderState::Inactive};
  sb::Order o;
  o.id = in.ConsumeIntegralInRange<std::int64_t>(1, 1'000'000);
  o.account = drawName(in);
  o.cid = drawEcho(in);
  o.code = in.ConsumeBool() ? std::string(in.PickValueInArray({"CLN6", "GCQ6", "SIN6"})) : drawEcho(in);
  o.priceText = drawEcho(in);
  o.side = in.PickValueInArray({'B', 'S', '?'});
  o.type = in.PickValueInArray({'M', 'L', 'S', '?'});
  o.quantity = in.ConsumeIntegralInRange<std::int64_t>(0, 100'000);
  o.priceTicks = in.ConsumeIntegralInRange<std::int64_t>(0, 1'000'000);
  // filled is drawn up to quantity, so a fill never exceeds the order size. valueTicks follows as
  // price times filled: 250 ticks with 4 filled gives 1000.
  o.filled = in.ConsumeIntegralInRange<std::int64_t>(0, o.quantity);
  o.valueTicks = o.priceTicks * o.filled;
  // Drawn in hundredths, so 12345 becomes 123.45.
  o.fee = in.ConsumeIntegralInRange(0, 100'000) / 100.0;
  o.state = in.PickValueInArray(kStates);
  // Hours 10 to 23 always print as two digits, so std::to_string needs no padding.
  o.time = "2026-12-17 " + std::to_string(in.ConsumeIntegralInRange(10, 23)) + ":00:01";
  return o;
}

sb::Position drawPosition(FuzzedDataProvider& in) {
  // The first value may be negative; positionLine turns a negative one into direction "1" and its
  // absolute size.
  return sb::Position{in.ConsumeIntegralInRange<std::int64_t>(-50, 50), in.ConsumeIntegralInRange(0, 100'000) / 100.0};
}

sb::AccountSummary drawSummary(FuzzedDataProvider& in) {
  // Each amount is drawn in hundredths between -100000.00 and 100000.00, so it has at most two
  // decimals.
  auto amount = [&] { return in.ConsumeIntegralInRange(-10'000'000, 10'000'000) / 100.0; };
  return sb::AccountSummary{amount(), amount(), amount(), amount(), amount()};
}

// What the decoders must make of one reply, in the words of eventsOf().
std::string orderLine(const std::string& cid, const std::string& fnum, const std::string& oid, std::string_view st,
                      const std::string& ot) {
  // Both the expected and the decoded side use this layout, so a mismatch in any field shows up in
  // the line compare.
  return "order " + cid + "|" + fnum + "|" + oid + "|" + std::string(st) + "|" + ot;
}

std::string positionLine(const std::string& code, const sb::Position& p) {
  const sb::ContractSpec* c = sb::findContract(code);
  // Every "SMART " is dropped from the shown code, so "SMART CLN6" is expected as "CLN6".
  std::string shown = gw::wire::removeAll(code, "SMART ");
  // An unknown code uses the code itself as its name and 1 as its multiplier, and an empty
  // contract name falls back to the shown code.
  std::string name = c ? c->name : code;
  std::string mult = c ? std::to_string(static_cast<long long>(c->multiplier)) : "1";
  // Direction is "1" for a negative quantity and "0" otherwise, and the quantity is expected as
  // its absolute value, so -7 gives "1|7". The currency is always USD.
  return "position " + shown + "|" + (name.empty() ? shown : name) + "|" + (p.quantity < 0 ? "1" : "0") + "|" +
         std::to_string(p.quantity < 0 ? -p.quantity : p.quantity) + "|" + mult + "|USD";
}

std::string summaryLine(const sb::AccountSummary& s) {
  // The sixth field is expected as -1 for every summary.
  return "summary " + money(s.netLiquidation) + "|" + money(s.initialMargin) + "|" + money(s.maintenanceMargin) + "|" +
         money(s.availableFunds) + "|" + money(s.excessLiquidity) + "|-1";
}

void stateLines(int role, int& state, Lines& expected) {
  // Only a change into logged-in adds lines: a state action for the role and an 11102
  // connection-state delivery carrying the role and 1. Already being logged in adds nothing.
  if (state != gw::kLoggedIn) {
    expected.push_back("state " + std::to_string(role) + " 1");
    expected.push_back("11102 " + std::to_string(role) + " 1");
  }
  // Either way, the tracked state ends logged in, so repeated relogins add lines only once.
  state = gw::kLoggedIn;
}

// The decoder steps that carry what went in; bookkeeping steps (flags,
// tick resets, desk endings) are left out.
void eventsOf(const gw::DecoderSteps& steps, Lines& out) {
  for (const auto& step : steps) {
    // Of the actions, only forced logouts and connection-state changes are recorded.
    if (const auto* a = std::get_if<gw::DecoderAction>(&step)) {
      if (a->kind == gw::ActionKind::ForcedLogout) out.push_back("forcedLogout");
      if (a->kind == gw::ActionKind::SetConnectionState)
        out.push_back("state " + std::to_string(a->role) + " " + std::to_string(a->state));
      continue;
    }
    // Any step that is not an action is read as a Delivery; std::get throws if the step holds some
    // other alternative.
    const auto& d = std::get<gw::Delivery>(step);
    if (const auto* o = std::get_if<gw::OrderInfo>(&d.payload)) {
      out.push_back(orderLine(o->cid, o->fnum, o->oid, o->st, o->ot));
    } else if (const auto* r = std::get_if<gw::UserOrderRow>(&d.payload)) {
      out.push_back("row " + r->clientName + "|" + orderLine(r->cid, r->fnum, r->oid, r->st, r->ot) + "|" + r->ty +
                    "|" + r->an + "|" + r->cn + "|" + r->qy);
    } else if (const auto* p = std::get_if<gw::PositionResult>(&d.payload)) {
      out.push_back("position " + p->code + "|" + p->name + "|" + p->direction + "|" + p->quantity + "|" +
                    p->multiplier + "|" + p->currency);
    } else if (const auto* s = std::get_if<gw::SummaryResult>(&d.payload)) {
      out.push_back("summary " + s->netLiquidation + "|" + s->initialMargin + "|" + s->maintenanceMargin + "|" +
                    s->availableFunds + "|" + s->excessLiquidity + "|" + s->dayTradesCount);
    } else if (const auto* page = std::get_if<gw::SubmittedOrdersPage>(&d.payload)) {
      std::string line = "orders";
      // Each listed order contributes items s[0], s[3] and s[12], which queryReply's expectation
      // fills with the shown code, the id and the filled count.
      for (const auto& item : page->items) line += " " + item.s[0] + "|" + item.s[3] + "|" + item.s[12];
      out.push_back(line);
    } else if (const auto* pw = std::get_if<gw::PasswordChangeReply>(&d.payload)) {
      out.push_back("password " + pw->result);
    } else if (const auto* list = std::get_if<gw::CustomerListText>(&d.payload)) {
      out.push_back("clients " + list->text);
    } else if (d.slot == gw::ReplySlot::PositionReply) {
      out.push_back("positionsEnd");
    } else if (d.slot == gw::ReplySlot::OrderListReply) {
      out.push_back("orders");
    } else if (d.message == Msg::ConnectionState) {
      // The "11102 role 1" lines from stateLines are compared against wparam and lparam here.
      out.push_back("11102 " + std::to_string(d.wparam) + " " + std::to_string(d.lparam));
    } else if (d.message == Msg::OutdatedClient) {
      // The outdated-client delivery, which tradeReply expects only on the trade and proxy trade
      // routes.
      out.push_back("11120");
    }
  }
}

// One reply of a trade-like route (trade, proxy trade, customer orders,
// proxy query) and what its decoder must make of it.
std::string tradeReply(FuzzedDataProvider& in, Route route, int& state, Lines& expected) {
  // Role 5 for customer orders, 6 for proxy query, and 3 for trade and proxy trade: the roles
  // expected in state lines.
  const int role = route == Route::CustomerOrders ? 5 : route == Route::ProxyQuery ? 6 : 3;
  // Cases 0 to 3 are login-level replies; 4 to 6 fall through to data replies, which are therefore
  // drawn 3 times in 7.
  switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0: {
      std::string text = replies::reloginAccepted(drawName(in));
      // An accepted relogin on proxy query is expected to set state 6 to 1 every time, without the
      // 11102 line. The other routes go through stateLines.
      if (route == Route::ProxyQuery) {
        expected.push_back("state 6 1");
      } else {
        stateLines(role, state, expected);
      }
      return text;
    }
    case 1:
      // A refused login is expected to produce no line at all.
      return replies::loginRefused();
    case 2:
      if (route == Route::Trade || route == Route::ProxyTrade) expected.push_back("11120");
      return replies::versionOutdated();
    case 3:
      // A same-login reply forces a logout on every route but proxy query. The tracked state
      // follows, so a later relogin expects state lines again.
      if (route != Route::ProxyQuery) {
        expected.push_back("forcedLogout");
        state = gw::kForcedOut;
      }
      return replies::sameLogin();
    default:
      break;
  }
  if (route == Route::ProxyQuery) {
    // Sends 0 to 4 client rows. The expected text brackets each name and nickname around a '#', so
    // rows a/b and c/d give "[a#b][c#d]". Kind and funds are sent but not expected back.
    std::vector<replies::ClientRow> rows(in.ConsumeIntegralInRange(0, 4));
    std::string listed;
    for (auto& row : rows) {
      row.name = drawName(in);
      row.nickname = drawName(in);
      row.kind = "customer";
      row.funds = drawSummary(in);
      listed += "[" + row.name + "#" + row.nickname + "]";
    }
    expected.push_back("clients " + listed);
    return replies::clientList(rows);
  }
  sb::Order o = drawOrder(in);
  if (route == Route::CustomerOrders) {
    // Customer order rows spell type and side: M, L and S give MKT, LMT and STP, and B and S give
    // BUY and SELL. The '?' values drawn on purpose expect an empty field.
    const char* type = o.type == 'M' ? "MKT" : o.type == 'L' ? "LMT" : o.type == 'S' ? "STP" : "";
    const char* side = o.side == 'B' ? "BUY" : o.side == 'S' ? "SELL" : "";
    expected.push_back(
        "row " + o.account + "|" +
        orderLine(o.cid, std::to_string(o.filled), std::to_string(o.id), sb::stateName(o.state), o.time) + "|" + type +
        "|" + side + "|" + o.code + "|" + std::to_string(o.quantity));
    return replies::customerOrderInfo(o);
  }
  // Other routes send a position push, a summary or an order report with equal chance.
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: {
      sb::Position p = drawPosition(in);
      expected.push_back(positionLine(o.code, p));
      return replies::positionPush(o.code, p);
    }
    case 1: {
      sb::AccountSummary s = drawSummary(in);
      expected.push_back(summaryLine(s));
      return replies::summary(s);
    }
    default:
      expected.push_back(
          orderLine(o.cid, std::to_string(o.filled), std::to_string(o.id), sb::stateName(o.state), o.time));
      return replies::orderInfo(o);
  }
}

std::string queryReply(FuzzedDataProvider& in, int& state, Lines& expected) {
  // Draws 0 to 7; 6 and 7 both go to the order list.
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: {
      std::string text = replies::reloginAccepted(drawName(in));
      stateLines(4, state, expected);
      return text;
    }
    case 1:
      return replies::loginRefused();
    case 2:
      expected.push_back("11120");
      return replies::versionOutdated();
    case 3: {
      std::map<std::string, sb::Position> positions;
      const int n = in.ConsumeIntegralInRange(0, 4);
      // Positions are keyed by code, so a repeated code keeps only its last draw, and the expected
      // lines follow the map's sorted order.
      for (int i = 0; i < n; ++i) positions[drawOrder(in).code] = drawPosition(in);
      for (const auto& [code, p] : positions) {
        // Flat positions are expected to be left out, yet the list still ends with positionsEnd.
        if (p.quantity != 0) expected.push_back(positionLine(code, p));
      }
      expected.push_back("positionsEnd");
      return replies::positionList(positions);
    }
    case 4: {
      sb::AccountSummary s = drawSummary(in);
      expected.push_back(summaryLine(s));
      return replies::summary(s);
    }
    case 5: {
      // Each of the three result codes is expected back verbatim in the password line.
      const std::string code = in.PickValueInArray({"1", "-1", "-2"});
      expected.push_back("password " + code);
      return replies::editPwdResult(code);
    }
    default: {
      // The pointers into `orders` stay valid because the vector is sized before they are taken
      // and never grows.
      std::vector<sb::Order> orders(in.ConsumeIntegralInRange(0, 5));
      std::vector<const sb::Order*> listed;
      std::string line = "orders";
      for (auto& o : orders) {
        o = drawOrder(in);
        listed.push_back(&o);
        line +=
            " " + gw::wire::removeAll(o.code, "SMART ") + "|" + std::to_string(o.id) + "|" + std::to_string(o.filled);
      }
      expected.push_back(line);
      return replies::orderList(listed);
    }
  }
}

// A session's expected messages and its wire stream, built in step by add().
struct Session {
  std::vector<std::string> payloads;  // wire bytes of each message as framed
  // All framed messages back to back, as one connection receives them.
  std::string stream;
  std::vector<std::size_t> cuts;  // offsets where a read must end
};

void add(Session& s, const std::string& text, sb::wire::Framing framing) {
  std::string framed = sb::wire::frame(text, framing);
  // For caret framing, the expected message is the unframed wire text, because checkMessages
  // compares cutter output to it directly. For hash framing, the framed text is expected, since
  // replies split out of a message keep their "#@".
  s.payloads.push_back(framing == sb::wire::Framing::Caret ? sb::wire::toWire(text) : framed);
  s.stream += framed;
}

// The messages cut from the session's stream, read by read.
std::vector<std::vector<std::string>> cutReads(FuzzedDataProvider& in, const Session& s) {
  gw::MessageCutter cutter;
  std::vector<std::vector<std::string>> reads;
  std::size_t pos = 0;
  std::size_t nextCut = 0;
  while (pos < s.stream.size()) {
    std::size_t n = in.ConsumeIntegralInRange<std::size_t>(1, 700);
    while (nextCut < s.cuts.size() && s.cuts[nextCut] <= pos) ++nextCut;
    // Each read is 1 to 700 bytes, clipped to the next cut so that a marked boundary always ends a
    // read: at pos 100 with a cut at 150, a draw of 300 reads 50 bytes.
    if (nextCut < s.cuts.size()) n = std::min(n, s.cuts[nextCut] - pos);
    n = std::min(n, s.stream.size() - pos);
    reads.emplace_back();
    // Messages are grouped by the read that completed them, which is how the decoders later see
    // them as cycles.
    cutter.feed(std::string_view(s.stream).substr(pos, n), [&](std::string_view m) { reads.back().emplace_back(m); });
    pos += n;
  }
  // A session built by the sandbox must leave no partial message and nothing discarded.
  if (cutter.buffered() != 0 || cutter.discardedBytes() != 0) std::abort();
  return reads;
}

// Messages out against payloads in; "#@" messages may hold several replies.
void checkMessages(const Session& s, const std::vector<std::vector<std::string>>& reads, bool caret) {
  Lines got;
  for (const auto& read : reads) {
    for (const auto& m : read) {
      if (caret) {
        got.push_back(m);
      } else {
        // Hash messages are split into replies, since how many replies one message holds depends
        // on the reads.
        for (std::string_view reply : gw::wire::replies(m)) got.emplace_back(reply);
      }
    }
  }
  if (got != s.payloads) fail("messages differ from the payloads", s.payloads, got);
}

std::string utf8(std::string_view wire) {
  // Decoders get the wire bytes converted from GBK, lossily.
  return velmora::platform::text::gbkToUtf8Lossy(wire);
}

void marketSession(FuzzedDataProvider& in, bool caret) {
  const auto framing = caret ? sb::wire::Framing::Caret : sb::wire::Framing::Hash;
  const auto& markets = sb::markets();
  // One market is picked; its listed contracts are the only ones pushes may quote.
  const sb::MarketSpec& market = markets[in.ConsumeIntegralInRange<std::size_t>(0, markets.size() - 1)];
  const auto listed = sb::contractsOf(market.code);
  Session s;
  add(s, replies::reloginAccepted("demo"), framing);
  add(s, replies::contractList(market), framing);
  // The sandbox sends the list in a read of its own: a "#@" message holding
  // the list and pushes is all taken for the list.
  s.cuts.push_back(s.stream.size());
  std::map<std::string, sb::QuoteState> last;
  const int pushes = in.ConsumeIntegralInRange(0, 30);
  // A market with no listed contracts gets no pushes.
  for (int i = 0; i < pushes && !listed.empty(); ++i) {
    const sb::ContractSpec* c = listed[in.ConsumeIntegralInRange<std::size_t>(0, listed.size() - 1)];
    sb::QuoteState q;
    q.last = in.ConsumeIntegralInRange<std::int64_t>(1, 10'000'000);
    q.bid = in.ConsumeIntegralInRange<std::int64_t>(0, 10'000'000);
    q.ask = in.ConsumeIntegralInRange<std::int64_t>(0, 10'000'000);
    q.bidSize = in.ConsumeIntegralInRange<std::int64_t>(0, 1000);
    q.askSize = in.ConsumeIntegralInRange<std::int64_t>(0, 1000);
    q.volume = in.ConsumeIntegralInRange<std::int64_t>(0, 1'000'000);
    // High, low, open and previous close are pinned to last, so only the compared fields vary.
    q.high = q.low = q.open = q.prevClose = q.last;
    add(s, replies::quotePush(*c, q, in.ConsumeBool()), framing);
    // Only the last push per code is kept, because the decoder's quote must reflect the latest
    // one.
    last[c->code] = q;
  }
  auto reads = cutReads(in, s);
  checkMessages(s, reads, caret);

  gw::MarketDecoder decoder(1);
  bool gotList = false;
  for (const auto& read : reads) {
    std::vector<std::string> texts;
    for (const auto& m : read) texts.push_back(utf8(m));
    std::vector<gw::StampedText> cycle;
    // All messages of one read form one decode cycle, stamped with the same fixed time.
    for (const auto& t : texts) cycle.push_back({"20261217 10:00:00", t});
    for (const auto& step : decoder.decodeCycle(cycle)) {
      const auto* d = std::get_if<gw::Delivery>(&step);
      // A market session must yield deliveries only, and never the outdated-client message.
      if (d == nullptr || d->message == Msg::OutdatedClient) std::abort();
      if (const auto* list = std::get_if<velmora::market::ContractList>(&d->payload)) {
        // The list must name the picked market and carry every listed contract under its own name.
        if (list->header.marketCode != market.code || list->contracts.size() != listed.size()) std::abort();
        for (const auto* c : listed) {
          auto at = list->contracts.find(c->code);
          if (at == list->contracts.end() || at->second.name != c->name) std::abort();
        }
        gotList = true;
      }
    }
  }
  // Missing the list, or a decoder left stale after the pushes, aborts.
  if (!gotList || decoder.stale()) std::abort();
  for (const auto& [code, q] : last) {
    const sb::ContractSpec* c = sb::findContract(code);
    const velmora::market::Quote* got = decoder.quote(code);
    // A price of zero ticks is expected as empty text; positive ticks go through the sandbox's
    // formatting for that contract.
    auto price = [&](std::int64_t ticks) { return ticks > 0 ? sb::formatTicks(*c, ticks) : std::string(); };
    Lines want{
        price(q.last),           price(q.bid), price(q.ask), std::to_string(q.bidSize), std::to_string(q.askSize),
        std::to_string(q.volume)};
    if (got == nullptr) fail("quote missing", want, {});
    Lines have{got->last, got->bidPrice, got->askPrice, got->bidVolume, got->askVolume, got->volume};
    if (have != want) fail(("quote of " + code).c_str(), want, have);
  }
}

void depthSession(FuzzedDataProvider& in) {
  const auto& all = sb::contracts();
  const sb::ContractSpec& c = all[in.ConsumeIntegralInRange<std::size_t>(0, all.size() - 1)];
  Session s;
  add(s, replies::reloginAccepted("demo"), sb::wire::Framing::Caret);
  // q is reused across pushes, so afterwards it holds the last push, the book the decoder must end
  // with.
  sb::QuoteState q;
  const int pushes = in.ConsumeIntegralInRange(1, 20);
  for (int i = 0; i < pushes; ++i) {
    q.bid = in.ConsumeIntegralInRange<std::int64_t>(0, 1'000'000);
    // ask starts at 1 while bid may be 0.
    q.ask = in.ConsumeIntegralInRange<std::int64_t>(1, 1'000'000);
    for (auto& v : q.bidLevels) v = in.ConsumeIntegralInRange<std::int64_t>(0, 1000);
    for (auto& v : q.askLevels) v = in.ConsumeIntegralInRange<std::int64_t>(0, 1000);
    add(s, replies::depthPush(c, q), sb::wire::Framing::Caret);
  }
  auto reads = cutReads(in, s);
  checkMessages(s, reads, true);
  gw::DepthDecoder decoder;
  for (const auto& read : reads) {
    std::vector<std::string> texts;
    for (const auto& m : read) texts.push_back(utf8(m));
    std::vector<std::string_view> views(texts.begin(), texts.end());
    for (const auto& step : decoder.decodeCycle(views)) {
      const auto* d = std::get_if<gw::Delivery>(&step);
      // Every step of a depth cycle must be a DepthBookUpdate delivery.
      if (d == nullptr || d->message != Msg::DepthBookUpdate) std::abort();
    }
  }
  Lines want;
  Lines have;
  for (std::size_t level = 0; level < 5; ++level) {
    // Bid levels step down one tick per level, and a level under 1 tick is expected as "/". Bid 2
    // gives prices 2 and 1, then "/" for levels 2 to 4.
    std::int64_t bid = q.bid - static_cast<std::int64_t>(level);
    want.push_back(bid >= 1 ? sb::formatTicks(c, bid) + "/" + std::to_string(q.bidLevels[level]) : "/");
    // Ask levels step up one tick per level from ask.
    want.push_back(sb::formatTicks(c, q.ask + static_cast<std::int64_t>(level)) + "/" +
                   std::to_string(q.askLevels[level]));
    const auto& b = decoder.book().bids[level];
    // The book keeps asks in reverse order, so level 0 is compared with asks[4].
    const auto& a = decoder.book().asks[4 - level];
    have.push_back(b.price + "/" + b.volume);
    have.push_back(a.price + "/" + a.volume);
  }
  if (have != want) fail("depth book", want, have);
}

void replySession(FuzzedDataProvider& in, Route route) {
  // Only the query route uses caret framing; the other routes use hash framing.
  const bool caret = route == Route::Query;
  const auto framing = caret ? sb::wire::Framing::Caret : sb::wire::Framing::Hash;
  Session s;
  Lines expected;
  // Both sides start logged in, so a first relogin adds no state lines.
  int state = gw::kLoggedIn;
  const int count = in.ConsumeIntegralInRange(1, 40);
  for (int i = 0; i < count; ++i) {
    add(s, route == Route::Query ? queryReply(in, state, expected) : tradeReply(in, route, state, expected), framing);
  }
  auto reads = cutReads(in, s);
  checkMessages(s, reads, caret);

  Lines got;
  // Tracked apart from the builder's state, so a decoder that sets the wrong state shows up in
  // later lines.
  int decoderState = gw::kLoggedIn;
  for (const auto& read : reads) {
    for (const auto& m : read) {
      const std::string text = utf8(m);
      gw::DecoderSteps steps;
      switch (route) {
        case Route::Trade:
        case Route::ProxyTrade:
          steps = gw::decodeTradeMessage(text, decoderState);
          break;
        case Route::CustomerOrders:
          steps = gw::decodeCustomerOrderMessage(text, decoderState);
          break;
        case Route::Query:
          steps = gw::decodeQueryMessage(text, decoderState);
          break;
        default:
          // Reached only by ProxyQuery.
          steps = gw::decodeClientListMessage(text);
          break;
      }
      // The reader keeps the state the steps set, as the connection does.
      for (const auto& step : steps) {
        if (const auto* a = std::get_if<gw::DecoderAction>(&step)) {
          if (a->kind == gw::ActionKind::SetConnectionState) decoderState = a->state;
          if (a->kind == gw::ActionKind::ForcedLogout) decoderState = gw::kForcedOut;
        }
      }
      eventsOf(steps, got);
    }
  }
  if (got != expected) fail("decoded records differ from what went in", expected, got);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // The echo mode is drawn first and holds for the whole session.
  g_echoMarks = in.ConsumeBool();
  // Draws 0 to 7; 6 and 7 both run a market session, whose framing is drawn next.
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
      replySession(in, Route::Trade);
      break;
    case 1:
      replySession(in, Route::ProxyTrade);
      break;
    case 2:
      replySession(in, Route::CustomerOrders);
      break;
    case 3:
      replySession(in, Route::Query);
      break;
    case 4:
      replySession(in, Route::ProxyQuery);
      break;
    case 5:
      depthSession(in);
      break;
    default:
      marketSession(in, in.ConsumeBool());
      break;
  }
  return 0;
}
