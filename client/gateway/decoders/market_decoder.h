#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/gateway/decoders/decoder_steps.h"
#include "client/gateway/decoders/huge_page_allocator.h"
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

// readNumber / readInteger of a quote's texts of the same names, kept so
// pushes do not read them again every time.
struct QuoteNumbers {
  double last = 0;
  double high = 0;
  double low = 0;
  double prevClose = 0;
  std::int64_t volume = 0;
};

// The decoder of one market data connection, with the state it keeps for
// the life of its reader: the contract list and header, one quote message
// per listed contract (the contract's quote and the ticks of the current
// cycle) and the stale flag. Used by that reader thread only.
//
// The steps a call returns are the decoder's own and so are the quote
// messages its 11108 batch points to, with their ticks (kept together for
// the cycle): all hold still until the next call, so a cycle allocates
// nothing once the decoder has grown to its feed.
class MarketDecoder {
 public:
  explicit MarketDecoder(std::int32_t connectionId) : m_connectionId(connectionId) {}
  MarketDecoder(const MarketDecoder&) = delete;
  MarketDecoder& operator=(const MarketDecoder&) = delete;
  MarketDecoder(MarketDecoder&&) = default;
  MarketDecoder& operator=(MarketDecoder&&) = default;

  // One reader cycle. Contract lists give 11109 (Msg::ContractList) with
  // the header and every listed contract, "status:-2" gives 11120, in
  // message order; then one 11108 (Msg::Quote) with a QuoteBatch holding
  // the message of every contract whose quote changed in the cycle (its
  // latest quote and the cycle's ticks), in the order the contracts were
  // first pushed in this cycle.
  const DecoderSteps& decodeCycle(std::span<const StampedText> messages);

  // The reader found its connection down. Once per outage (until the next
  // re-login): one 11108 batch with every listed contract's quote again,
  // marked stale, in list order.
  const DecoderSteps& connectionDown();

  bool stale() const { return m_stale; }
  const market::MarketInfo& header() const { return m_header; }
  std::size_t contractCount() const { return m_contracts.size(); }
  // The current quote of a listed code, or null. A quote announced by the
  // last call still reads pending until the next call.
  const market::Quote* quote(std::string_view code) const;

 private:
  // What pushes touch. The list entries live apart: every line a row
  // spans is one more miss on a push's first touch.
  struct alignas(64) Listed {
    market::QuoteMessage message;  // latest is the contract's quote; ticks are this cycle's
    QuoteNumbers numbers;          // what its texts read as
    std::int32_t cycleFlags = 0;   // what moved this cycle (the message's change flags)
    bool queued = false;           // in m_changed
  };

  void settlePreviousCall();
  void decodeMessage(std::string_view stamp, std::string_view text);
  void contractList(std::string_view text);
  void push(std::string_view stamp, std::string_view piece);
  std::uint32_t find(std::string_view code) const;
  void sendBatch();
  void fetchAhead();
  static std::uint32_t linesTouched(std::string_view rest);

  std::int32_t m_connectionId;
  bool m_stale = false;
  market::MarketInfo m_header;
  std::vector<Listed, HugePageAllocator<Listed>> m_contracts;  // in the order first listed
  std::vector<market::ContractListEntry> m_entries;            // the same rows' list entries
  market::CodeIndex m_index;                                   // code -> position in m_contracts
  std::vector<std::size_t> m_changed;                          // contracts pushed this cycle, in first-push order
  std::vector<const market::QuoteMessage*> m_batch;            // what the last 11108 carries
  DecoderSteps m_steps;                                        // what the last call returned
  // The ticks of the last call's messages, in one place however the
  // decoder moves: the messages point to it.
  std::unique_ptr<market::TickArena> m_ticks = std::make_unique<market::TickArena>();

  // How far the current cycle has come: the pushes decoded, and three
  // cursors running ahead of them over the pushes still to come (see
  // fetchAhead), with what the farther ones found for the nearer ones.
  struct Ahead {
    static constexpr std::size_t kRing = 32;  // more than the farthest cursor runs ahead
    struct Found {
      const char* code = nullptr;  // where the piece's code starts
      std::uint64_t hash = 0;
      std::uint32_t row = market::CodeIndex::kNone;
      std::uint32_t lines = 0;  // of the row, to fetch
      bool named = false;       // the piece names a code
    };
    std::span<const StampedText> messages;
    std::size_t message = 0;
    std::size_t pos = 0;
    std::size_t hashed = 0;
    std::size_t guessed = 0;
    std::size_t opened = 0;
    std::size_t decoded = 0;
    std::array<Found, kRing> found{};
  };
  Ahead m_ahead;
};

// The push item rules for one item ("lP=45.12", "volume=130" ...) applied to
// a quote: the first key the item contains decides; then change and change
// percent follow last and previous close. Sets change-flag bits 0 (volume
// moved) and 1 (last changed).
void applyPushItem(market::Quote& quote, std::string_view item);

}  // namespace velmora::gateway
