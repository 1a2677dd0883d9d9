#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/gateway/decoders/decoder_steps.h"
#include "client/records/code_index.h"
#include "client/records/contract_list.h"
#include "client/records/market_info.h"
#include "client/records/quote.h"

namespace velmora::gateway {

// One received market message: its arrival stamp ("yyyymmdd HH:MM:SS") and text.
struct StampedText {
  std::string_view stamp;
  std::string_view text;
};

// The decoder of one market data connection, with the state it keeps for
// the life of its reader: the contract list and header, one quote per
// listed contract, the ticks of the current cycle and the stale flag.
// Used by that reader thread only.
class MarketDecoder {
 public:
  explicit MarketDecoder(std::int32_t connectionId) : m_connectionId(connectionId) {}

  // One reader cycle. Contract lists give 11109 (Msg::ContractList) with
  // the header and every listed contract, "status:-2" gives 11120, in
  // message order; then every contract whose quote changed in the cycle
  // gets one 11108 (Msg::Quote) with its latest quote and the cycle's
  // ticks, in the order the contracts were first pushed in this cycle.
  DecoderSteps decodeCycle(std::span<const StampedText> messages);

  // The reader found its connection down. Once per outage (until the next
  // re-login): every listed contract's quote is sent again marked stale,
  // in list order.
  DecoderSteps connectionDown();

  bool stale() const { return m_stale; }
  const market::MarketInfo& header() const { return m_header; }
  std::size_t contractCount() const { return m_contracts.size(); }
  // The current quote of a listed code, or null.
  const market::Quote* quote(std::string_view code) const;

 private:
  struct Listed {
    market::ContractListEntry entry;
    market::Quote quote;
    market::TickList ticks;       // this cycle's; its room is kept from cycle to cycle
    bool queued = false;          // in m_changed for this cycle
    std::int32_t cycleFlags = 0;  // what moved this cycle (the message's change flags)
  };

  void decodeMessage(std::string_view stamp, std::string_view text, DecoderSteps& steps);
  void contractList(std::string_view text, DecoderSteps& steps);
  void push(std::string_view stamp, std::string_view piece);
  std::uint32_t find(std::string_view code) const;
  void appendQuoteMessage(DecoderSteps& steps, const Listed& listed, bool withTicks) const;

  std::int32_t m_connectionId;
  bool m_stale = false;
  market::MarketInfo m_header;
  std::vector<Listed> m_contracts;     // in the order first listed
  market::CodeIndex m_index;           // code -> position in m_contracts
  std::vector<std::size_t> m_changed;  // contracts pushed this cycle, in first-push order
};

// The push item rules for one item ("lP=45.12", "volume=130" ...) applied to
// a quote: the first key the item contains decides; then change and change
// percent follow last and previous close. Sets change-flag bits 0 (volume
// moved) and 1 (last changed).
void applyPushItem(market::Quote& quote, std::string_view item);

}  // namespace velmora::gateway
