#pragma once

#include <functional>
#include <optional>
#include <string>

namespace velmora::desk {

// What 平仓 asks before it closes a position: the position as the panel
// shows it, and the contract's last price and grid for a limit price.
struct ClosePrompt {
  std::string code;
  std::string name;
  std::string side;      // "买" long, "卖" short
  std::string quantity;  // the whole position
  std::string last;
  int precision = 0;
  std::string tick;
};

// The user's answer: how many to close, and at market (price empty) or at a limit price.
struct CloseChoice {
  std::string quantity;
  std::string price;
};

// Asks on the GUI thread; nothing when the user cancelled.
using AskClose = std::function<std::optional<CloseChoice>(const ClosePrompt&)>;

}  // namespace velmora::desk
