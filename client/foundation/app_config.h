#pragma once

#include <optional>
#include <string>

#include "platform/crypto.h"

namespace velmora::shell {

// Config.ini beside the program: installation-wide settings. Every read goes
// to the file (other threads and programs may write it); a missing file or
// key gives the default. Texts are UTF-8.
class AppConfig {
 public:
  explicit AppConfig(std::string path) : m_path(std::move(path)) {}

  const std::string& path() const { return m_path; }

  // Simulated trading exactly when [trade] market reads "analog" (case-sensitive).
  bool isSimulated() const;
  // 1 writes "real", anything else "analog".
  bool writeTradingMode(int live) const;

  // [testnet] true_needtest / analog_needtest, default 1.
  int needTest(bool live) const;
  bool clearNeedTest(bool live) const;

  std::string updateListUrl() const;          // [Update] UpdateListUrl
  std::string aMarketListUrl() const;         // [system] AMarketListUrl
  std::string aMarketRealtimeUrl() const;     // [system] AmarketRealtimeUrl
  std::string aMarketHistoryUrl() const;      // [system] AmarketHistoryUrl
  std::string calendarServiceUrl() const;     // [system] CalendarServiceUrl (base, no path)
  std::string kLineSoapUrl(bool live) const;  // [system] KLineSoapUrlReal / KLineSoapUrlAnalog
  std::string timeServiceUrl() const;         // [system] TimeServiceUrl
  std::string statisticsHost() const;         // [system] StatisticsHost; empty: no usage report
  std::string serviceTokenType() const;       // [security] ServiceTokenType
  std::string quoteOnlyServer() const;        // [login] QuoteOnlyServer, "host:port:rangecode"

  // [security] ContainerKey: 64 hexadecimal digits. Nothing, and a readable
  // reason in *error, when it is missing or malformed.
  std::optional<platform::crypto::Aes256Key> containerKey(std::string* error = nullptr) const;
  // [security] ServicePassphrase: twelve characters shared with the web services.
  std::optional<std::string> servicePassphrase(std::string* error = nullptr) const;

  // Empty when the file is missing or reads as a settings file; otherwise
  // what is wrong with it and what the program does about it (the text to
  // show the user once at start).
  std::string fileProblem() const;

  std::string readString(const std::string& section, const std::string& key, const std::string& def) const;
  int readInt(const std::string& section, const std::string& key, int def) const;
  bool writeString(const std::string& section, const std::string& key, const std::string& value) const;

 private:
  std::string m_path;
};

// Where the shipped Config.ini points every service by default: the sandbox
// on this machine.
constexpr const char* kDefaultServiceBase = "http://127.0.0.1:17080";

}  // namespace velmora::shell
