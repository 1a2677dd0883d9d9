/*
 * Wraps the platform INI helpers around one file path: every accessor reads or writes that file on
 * each call, naming its own section, key and default. fileProblem turns the file state into a text
 * for the user. containerKey and servicePassphrase check their values and return nothing, with an
 * optional reason, when the check fails.
 */
#include "client/foundation/app_config.h"

#include "platform/ini_file.h"

namespace velmora::shell {

namespace ini = platform::ini;

// These three calls pass straight to the INI helpers, which give def for a missing file or key.
std::string AppConfig::readString(const std::string& section, const std::string& key, const std::string& def) const {
  return ini::readString(m_path, section, key, def);
}

int AppConfig::readInt(const std::string& section, const std::string& key, int def) const {
  return ini::readInt(m_path, section, key, def);
}

bool AppConfig::writeString(const std::string& section, const std::string& key, const std::string& value) const {
  return ini::writeString(m_path, section, key, value);
}

// Only a too-large, unreadable or damaged file produces a text; every other state gives an empty
// one. The size limit is quoted in whole KiB using integer division.
std::string AppConfig::fileProblem() const {
  switch (ini::fileState(m_path)) {
    case ini::FileState::TooLarge:
      return "Config.ini (" + m_path + ") is larger than " + std::to_string(ini::kMaxFileBytes / 1024) +
             " KiB, which no settings file is: it is not read, nothing is written into it, and every setting "
             "takes its default";
    case ini::FileState::Unreadable:
      return "Config.ini (" + m_path +
             ") cannot be read (check its permissions): every setting takes its default and nothing is written "
             "into it";
    case ini::FileState::Damaged:
      return "Config.ini (" + m_path +
             ") is damaged (it holds bytes no text file has): what can be read is used, nothing is written into "
             "it";
    default:
      return {};
  }
}

// A missing key reads as "analog", so a file without it means simulated trading.
bool AppConfig::isSimulated() const {
  return readString("trade", "market", "analog") == "analog";
}

// Only 1 selects "real".
bool AppConfig::writeTradingMode(int live) const {
  return writeString("trade", "market", live == 1 ? "real" : "analog");
}

// A missing key reads as 1.
int AppConfig::needTest(bool live) const {
  return readInt("testnet", live ? "true_needtest" : "analog_needtest", 1);
}

// Writes "0"; needTest then returns 0 for that mode.
bool AppConfig::clearNeedTest(bool live) const {
  return writeString("testnet", live ? "true_needtest" : "analog_needtest", "0");
}

std::string AppConfig::updateListUrl() const {
  return readString("Update", "UpdateListUrl", "");
}

// The defaults for these three keys are kDefaultServiceBase followed by each service's own path.
std::string AppConfig::aMarketListUrl() const {
  return readString("system", "AMarketListUrl", std::string(kDefaultServiceBase) + "/services/sharesListAll");
}

std::string AppConfig::aMarketRealtimeUrl() const {
  return readString("system", "AmarketRealtimeUrl", std::string(kDefaultServiceBase) + "/services/sharesTimely");
}

std::string AppConfig::aMarketHistoryUrl() const {
  return readString("system", "AmarketHistoryUrl", std::string(kDefaultServiceBase) + "/services/sharesKData");
}

std::string AppConfig::calendarServiceUrl() const {
  return readString("system", "CalendarServiceUrl", kDefaultServiceBase);
}

// live picks the key for the real market, otherwise the simulated one; both share the same
// default.
std::string AppConfig::kLineSoapUrl(bool live) const {
  return readString("system", live ? "KLineSoapUrlReal" : "KLineSoapUrlAnalog", "http://127.0.0.1:17082/server.cgi");
}

std::string AppConfig::timeServiceUrl() const {
  return readString("system", "TimeServiceUrl", "http://127.0.0.1:17081/time.wsdl");
}

std::string AppConfig::statisticsHost() const {
  return readString("system", "StatisticsHost", "");
}

std::string AppConfig::serviceTokenType() const {
  return readString("security", "ServiceTokenType", "velmora");
}

std::string AppConfig::quoteOnlyServer() const {
  return readString("login", "QuoteOnlyServer", "127.0.0.1:17000:QX27PLWNTA4K");
}

std::optional<platform::crypto::Aes256Key> AppConfig::containerKey(std::string* error) const {
  std::string hex = readString("security", "ContainerKey", "");
  // An empty value, which is also what a missing key reads as, is reported separately from a
  // malformed one.
  if (hex.empty()) {
    if (error) *error = "Config.ini (" + m_path + ") has no [security] ContainerKey";
    return std::nullopt;
  }
  auto key = platform::crypto::parseKeyHex(hex);
  // The parse result is returned as it is; the reason is written only when parsing failed and
  // error is not null.
  if (!key && error) *error = "[security] ContainerKey in " + m_path + " must be 64 hexadecimal digits";
  return key;
}

std::optional<std::string> AppConfig::servicePassphrase(std::string* error) const {
  std::string value = readString("security", "ServicePassphrase", "");
  // size() counts bytes, so a UTF-8 character of more than one byte uses up several of the twelve.
  if (value.size() != 12) {
    if (error) *error = "[security] ServicePassphrase in " + m_path + " must be twelve characters";
    return std::nullopt;
  }
  return value;
}

}  // namespace velmora::shell
