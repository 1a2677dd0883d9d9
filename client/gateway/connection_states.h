#pragma once

#include <atomic>

namespace velmora::gateway {

// Connection states shown to the user and read by the desk. Each is one word
// written by one thread at a time and polled by others.
enum ConnectionState : int {
  kConnecting = 0,
  kLoggedIn = 1,
  kLost = -1,
  kForcedOut = 2,
  kNoAccount = -2,
};

// Roles as the status display numbers them.
enum StatusRole : int { kRoleTrade = 3, kRoleQuery = 4, kRoleProxyTrade = 5, kRoleProxyQuery = 6 };

struct ConnectionStates {
  std::atomic<int> trade{kConnecting};
  std::atomic<int> query{kConnecting};
  std::atomic<int> proxyTrade{kConnecting};
  std::atomic<int> proxyQuery{kConnecting};

  void setAll(int state) {
    trade = state;
    query = state;
    proxyTrade = state;
    proxyQuery = state;
  }
};

}  // namespace velmora::gateway
