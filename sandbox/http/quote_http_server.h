#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The sandbox's HTTP web services on 127.0.0.1: the A-share list, real-time
// quotes and K-data (/services/sharesListAll, sharesTimely, sharesKData) and
// the trading calendar (/services/validateMarketDay, marketCalendar). Every
// quote request must carry a token that decrypts, with the passphrase, to
// {"type": tokenType}; a wrong one gets HTTP 403 and "returnCode" 403.
// Runs on its own threads; start() binds, stop() (or the destructor) ends.
namespace velmora::sandbox::http {

struct ServiceSettings {
  int port = 17080;  // 0: ephemeral
  std::string passphrase;
  std::string tokenType = "velmora";
  std::uint64_t seed = 0;
};

class QuoteHttpServer {
 public:
  QuoteHttpServer();
  ~QuoteHttpServer();
  QuoteHttpServer(const QuoteHttpServer&) = delete;
  QuoteHttpServer& operator=(const QuoteHttpServer&) = delete;

  // False with a reason when the port cannot be bound.
  bool start(const ServiceSettings& settings, std::string* error);
  int port() const;
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace velmora::sandbox::http
