/*
 * Answers GET targets. The statistics path appends "mode:mark" to a mutex-guarded list, and
 * /update/<name> returns the file's bytes from the release folder. Any other target, an empty
 * release folder setting, a non-plain name or an unreadable file yields a default WebAnswer.
 */
#include "sandbox/deploy_site.h"

#include <fstream>
#include <sstream>

namespace velmora::sandbox {

namespace {

// A plain file name: no folders, nothing hidden, nothing odd.
bool isPlainFileName(const std::string& name) {
  // A leading dot rules out "." and "..". Slashes are outside the allowed set, so no other folder
  // is reachable.
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Returns the first match, not percent-decoded. A missing key gives an empty string.
std::string queryValue(const std::string& query, const std::string& key) {
  std::size_t at = 0;
  while (at <= query.size()) {
    std::size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    std::string pair = query.substr(at, end - at);
    if (pair.starts_with(key + "=")) return pair.substr(key.size() + 1);
    at = end + 1;
  }
  return {};
}

}  // namespace

WebAnswer DeploySite::get(const std::string& target) {
  std::string path = target.substr(0, target.find('?'));
  std::string query = path.size() < target.size() ? target.substr(path.size() + 1) : std::string();
  if (path == kStatisticsPath) {
    std::lock_guard lock(m_mutex);
    // A missing key records as empty: "?mark=ab" records ":ab".
    m_marks.push_back(queryValue(query, "mode") + ":" + queryValue(query, "mark"));
    return {200, "text/plain", "ok"};
  }
  const std::string prefix = "/update/";
  if (m_releaseDir.empty() || !path.starts_with(prefix)) return {};
  std::string name = path.substr(prefix.size());
  if (!isPlainFileName(name)) return {};
  std::ifstream file(m_releaseDir + "/" + name, std::ios::binary);
  if (!file) return {};
  std::ostringstream body;
  body << file.rdbuf();
  return {200, "application/octet-stream", body.str()};
}

std::vector<std::string> DeploySite::statisticsMarks() const {
  std::lock_guard lock(m_mutex);
  return m_marks;
}

void DeploySite::clearStatistics() {
  std::lock_guard lock(m_mutex);
  m_marks.clear();
}

}  // namespace velmora::sandbox
