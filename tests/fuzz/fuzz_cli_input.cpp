// velmora-cli's outside input: its arguments (the input cut at NUL bytes)
// and its stdin command lines (the input cut at newlines), run against a
// client that has connections but no desk, board or services, as after a
// quote-only login. Never a crash; every answer is one JSON line of bounded
// length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/velmora-cli/cli_commands.h"
#include "apps/velmora-cli/cli_options.h"
#include "client/gateway/connection_lookup.h"
#include "client/gateway/connection_states.h"
#include "client/gateway/reply_slots.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"

namespace {

using namespace velmora;

// Takes every request the commands send.
class Sink final : public gateway::IMessageSender {
 public:
  bool send(const std::string& text) override { return text.size() <= 4096; }
};

class Connections final : public gateway::IConnectionLookup {
 public:
  std::shared_ptr<gateway::IMessageSender> lookup(int type, const std::string& role) const override {
    if ((type == gateway::kTypeTrade && role == gateway::kRoleNameTrade) ||
        (type == gateway::kTypeQuery && role == gateway::kRoleNameQuery))
      return m_sink;
    return nullptr;
  }

 private:
  std::shared_ptr<Sink> m_sink = std::make_shared<Sink>();
};

std::vector<std::string> cut(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(separator, pos);
    if (end == std::string_view::npos) end = text.size();
    out.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // This thread is the GUI thread: commands run on it, as the client's do.
  static platform::PlainLoopDispatcher dispatcher;
  static platform::Hub hub(dispatcher);
  static Connections connections;
  static desk::ReplySlots slots;
  static gateway::ConnectionStates states;

  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!input.empty() && input[0] == '-') {
    std::string error;
    auto options = cli::parseCliOptions(cut(input, '\0'), &error);
    if (!options && error.empty()) std::abort();
    if (options && !options->help && options->root.empty()) std::abort();
    return 0;
  }
  // No desk, board or services, as after a quote-only login.
  cli::CommandTarget target{.hub = hub, .lookup = connections, .replySlots = slots, .states = states};
  for (const std::string& line : cut(input, '\n')) {
    cli::CommandOutcome outcome = cli::runCommand(line, target);
    if (outcome.line.empty() || outcome.line.front() != '{' || outcome.line.find('\n') != std::string::npos)
      std::abort();
    // Echoes are cut: a long line never comes back whole.
    if (line.size() > 4096 && outcome.line.size() > 2048) std::abort();
  }
  return 0;
}
