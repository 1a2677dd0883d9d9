#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace velmora::deploy {

// One network adapter as the device identity sees it.
struct Adapter {
  std::string name;
  bool loopback = false;
  std::vector<std::uint8_t> hardwareAddress;
};

// The adapters with a hardware address, in the system's order (getifaddrs,
// AF_PACKET entries).
std::vector<Adapter> listAdapters();

// The device identity: the hardware address of the first adapter that is not
// the loopback and not all zeros (those identify nothing), upper-case
// hexadecimal without separators. Empty when there is none.
std::string deviceIdentity(const std::vector<Adapter>& adapters);

// "http://<host>/Statistic/insertStatistic?mode=p&mark=<identity>".
std::string usageReportUrl(const std::string& host, const std::string& identity);

// The start report: one GET from a worker thread, answer not read, every
// failure silent. An empty StatisticsHost sends nothing (the way to switch
// it off); so does a computer without an adapter.
class UsageReport {
 public:
  using AdapterSource = std::function<std::vector<Adapter>()>;

  UsageReport(std::string statisticsHost, AdapterSource adapters = listAdapters)
      : m_host(std::move(statisticsHost)), m_adapters(std::move(adapters)) {}
  ~UsageReport() { join(); }
  UsageReport(const UsageReport&) = delete;
  UsageReport& operator=(const UsageReport&) = delete;

  void start();
  void join();

 private:
  std::string m_host;
  AdapterSource m_adapters;
  std::thread m_thread;
};

}  // namespace velmora::deploy
