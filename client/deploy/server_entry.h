#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmora::deploy {

// One server of a list: "name,label:connection", where the connection text is
// "host:port" or "host:port:key" and is handed to the login as it is. The
// installed lists and the arranged lists share this line format; the host is
// a name or an IPv4 address (no colons).
struct ServerEntry {
  std::string name;
  std::string label;       // what the login window shows
  std::string connection;  // host:port[:key]

  bool operator==(const ServerEntry&) const = default;
};

// Splits one line: name up to the first ",", label up to the first ":" after
// it, the rest is the connection text. Never fails; missing parts are empty.
ServerEntry splitServerLine(const std::string& line);
std::string formatServerLine(const ServerEntry& entry);

// A line the tools accept for an installed list: a name without ",", a label
// without ":", a non-empty host and a port 1..65535. Nothing, and the reason
// in *error, otherwise.
std::optional<ServerEntry> parseValidServerLine(const std::string& line, std::string* error = nullptr);

struct HostPort {
  std::string host;
  int port = 0;
  std::string key;  // empty when absent
};
// host:port[:key] with a port 1..65535.
std::optional<HostPort> splitConnection(const std::string& connection);

// The arranged list written by the speed test: the header line, then one
// entry per non-empty line, in the file's order (the order is the server
// index of the login window and usrcfg.ini).
constexpr const char* kArrangedHeader = "[ArrangeNetwork]";

struct ArrangedList {
  std::vector<ServerEntry> entries;
  std::vector<std::string> labels() const;
};

// Nothing when the first line is not exactly the header (a trailing "\r" is
// tolerated). Empty lines are dropped and take no index.
std::optional<ArrangedList> parseArrangedList(const std::string& text);
std::string formatArrangedList(const std::vector<ServerEntry>& entries);

// The installed list, as the administrator makes it: the header line
// "[ServerList]", then one entry per line; empty lines and lines starting
// with "#" are skipped, lines that do not parse are skipped.
constexpr const char* kInstalledHeader = "[ServerList]";
std::vector<ServerEntry> parseInstalledList(const std::string& text);
std::string formatInstalledList(const std::vector<ServerEntry>& entries);

}  // namespace velmora::deploy
