/*
 * Reads and writes 'name,label:connection' server lines and the two list files built from them.
 * splitLines breaks a text at '\n' and strips trailing '\r'; splitServerLine cuts a line without
 * judging it, while parseValidServerLine adds the checks an installed list needs, using
 * splitConnection and parsePort for the host:port[:key] part. The arranged list keeps every
 * non-empty line after its header unchecked; the installed list keeps only lines that pass
 * validation.
 */
#include "client/deploy/server_entry.h"

#include <charconv>

namespace velmora::deploy {

namespace {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Using '<=' makes a text ending in '\n' yield a final empty line, and an empty text yield one
  // empty line; callers skip empty lines.
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // "\r\r\n" endings happen (a list saved twice through a CRLF editor);
    // a "\r" left in the port would make the entry unusable.
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::optional<int> parsePort(const std::string& text) {
  int port = 0;
  // from_chars rejects leading spaces, signs other than '-' and overflow, and the whole text must
  // be consumed, so ' 80', '80x' and '70000' all fail.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) return std::nullopt;
  return port;
}

}  // namespace

ServerEntry splitServerLine(const std::string& line) {
  ServerEntry entry;
  auto comma = line.find(',');
  if (comma == std::string::npos) {
    entry.name = line;
    return entry;
  }
  entry.name = line.substr(0, comma);
  // The colon is searched only after the comma, so a ':' in the name stays in the name, and the
  // label ends at the first colon so the connection keeps its own; e.g. 'a,B:h:80:k' gives name
  // 'a', label 'B', connection 'h:80:k'.
  auto colon = line.find(':', comma + 1);
  if (colon == std::string::npos) {
    entry.label = line.substr(comma + 1);
    return entry;
  }
  entry.label = line.substr(comma + 1, colon - comma - 1);
  entry.connection = line.substr(colon + 1);
  return entry;
}

std::string formatServerLine(const ServerEntry& entry) {
  // A line parsed without ',' or ':' comes back with those separators added, so formatting does
  // not always reproduce the original text.
  return entry.name + "," + entry.label + ":" + entry.connection;
}

std::optional<HostPort> splitConnection(const std::string& connection) {
  auto first = connection.find(':');
  // An empty host (a leading ':') fails, and so does a host with no port.
  if (first == std::string::npos || first == 0) return std::nullopt;
  auto second = connection.find(':', first + 1);
  HostPort hp;
  hp.host = connection.substr(0, first);
  auto port =
      parsePort(connection.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
  if (!port) return std::nullopt;
  hp.port = *port;
  // The key is everything after the second colon, colons included; a trailing ':' leaves it empty.
  if (second != std::string::npos) hp.key = connection.substr(second + 1);
  return hp;
}

std::optional<ServerEntry> parseValidServerLine(const std::string& line, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ServerEntry> {
    if (error) *error = "\"" + line + "\": " + why;
    return std::nullopt;
  };
  if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) {
    return fail("one line only");
  }
  auto comma = line.find(',');
  // A line starting with ',' would split into an empty name, so it is rejected here before
  // splitServerLine runs.
  if (comma == std::string::npos || comma == 0) return fail("expected name,label:host:port[:key]");
  ServerEntry entry = splitServerLine(line);
  if (entry.label.empty()) return fail("the label is empty");
  if (entry.name.starts_with('#') || entry.name.starts_with('[')) return fail("a name may not start with # or [");
  if (!splitConnection(entry.connection)) return fail("expected host:port[:key] with a port 1..65535");
  return entry;
}

std::vector<std::string> ArrangedList::labels() const {
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back(e.label);
  return out;
}

std::optional<ArrangedList> parseArrangedList(const std::string& text) {
  auto lines = splitLines(text);
  // Only the first line is compared, after splitLines removed its '\r'; a blank line before the
  // header makes the whole text fail.
  if (lines.empty() || lines.front() != kArrangedHeader) return std::nullopt;
  ArrangedList list;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    list.entries.push_back(splitServerLine(lines[i]));
  }
  return list;
}

std::string formatArrangedList(const std::vector<ServerEntry>& entries) {
  std::string text = std::string(kArrangedHeader) + "\n";
  for (const auto& e : entries) text += formatServerLine(e) + "\n";
  return text;
}

std::vector<ServerEntry> parseInstalledList(const std::string& text) {
  std::vector<ServerEntry> entries;
  for (const auto& line : splitLines(text)) {
    // The '[ServerList]' header is skipped here by its leading '['; lines that fail validation
    // drop silently since no error string is passed.
    if (line.empty() || line.starts_with('#') || line.starts_with('[')) continue;
    if (auto entry = parseValidServerLine(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

std::string formatInstalledList(const std::vector<ServerEntry>& entries) {
  std::string text = std::string(kInstalledHeader) + "\n";
  for (const auto& e : entries) text += formatServerLine(e) + "\n";
  return text;
}

}  // namespace velmora::deploy
