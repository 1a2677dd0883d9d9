#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "client/gateway/server_record.h"

namespace velmora::gateway {

// The profile fields other than the password, as one copyable record.
struct ProfileFields {
  static constexpr int kServerTypes = 6;

  std::string userName;
  std::string code;
  std::string mark;       // login mark for the re-login at assigned servers
  std::string rangeCode;  // third field of the server address, may be empty
  std::string nickname;
  std::string markServers;
  std::string trademark;
  std::string loginRange;
  int liveTrading = 0;  // 1 live trading, 0 simulated or quote-only
  // Index type - 1: market data, depth, trade, query, proxy trade, proxy query.
  std::array<std::vector<ServerRecord>, kServerTypes> serverLists;

  // Records of server type 1..6; empty for any other type.
  const std::vector<ServerRecord>& servers(int type) const;
  int count(int type) const { return static_cast<int>(servers(type).size()); }
};

// The login profile: one per process, created on first use, alive until exit.
// Every field is read and written under the profile's mutex; any thread.
// The password stays in memory only: nothing here writes or prints it.
class UserProfile {
 public:
  static UserProfile& instance();

  ProfileFields fields() const;
  template <class F>
  void update(F&& change) {
    std::lock_guard lock(m_mutex);
    change(m_fields);
  }

  std::string password() const;
  void setPassword(std::string password);

  // What login() stores at each attempt.
  void beginLogin(const std::string& userName, const std::string& password, const std::string& rangeCode);

 private:
  UserProfile() = default;
  mutable std::mutex m_mutex;
  ProfileFields m_fields;
  std::string m_password;
};

}  // namespace velmora::gateway
