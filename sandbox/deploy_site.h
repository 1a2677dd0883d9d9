#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "sandbox/soap_service.h"

// The deployment pages of the sandbox: the files of a release folder under
// /update/ (update list, its signature, release archives) and the usage
// statistics endpoint, which records every mark it receives for the tests.
namespace velmora::sandbox {

class DeploySite {
 public:
  explicit DeploySite(std::string releaseDir) : m_releaseDir(std::move(releaseDir)) {}

  // Any thread.
  WebAnswer get(const std::string& target);
  std::vector<std::string> statisticsMarks() const;
  void clearStatistics();

 private:
  std::string m_releaseDir;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_marks;
};

inline constexpr const char* kStatisticsPath = "/Statistic/insertStatistic";

}  // namespace velmora::sandbox
