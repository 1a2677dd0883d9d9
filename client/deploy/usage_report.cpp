/*
 * Sends one usage report per UsageReport object. It lists the link-layer adapters and turns the
 * hardware address of the first non-loopback adapter with a nonzero address into uppercase hex. On
 * a background thread it then issues a single GET to the statistics path on m_host and discards
 * the answer. Nothing is sent when no host is set or when no adapter qualifies.
 */
#include "client/deploy/usage_report.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>

#include "client/deploy/web_get.h"

namespace velmora::deploy {

std::vector<Adapter> listAdapters() {
  std::vector<Adapter> adapters;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return adapters;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    // Only AF_PACKET entries carry a hardware address, so entries of every other address family
    // are skipped.
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    Adapter adapter;
    adapter.name = a->ifa_name != nullptr ? a->ifa_name : "";
    adapter.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    // The length is capped at the size of sll_addr, so a larger sll_halen cannot read past the
    // array.
    std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
    adapter.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
    adapters.push_back(std::move(adapter));
  }
  ::freeifaddrs(list);
  return adapters;
}

std::string deviceIdentity(const std::vector<Adapter>& adapters) {
  for (const auto& adapter : adapters) {
    const auto& bytes = adapter.hardwareAddress;
    bool allZero = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
    // The first qualifying adapter in getifaddrs order wins.
    if (adapter.loopback || bytes.empty() || allZero) continue;
    std::string identity;
    for (std::uint8_t b : bytes) {
      char hex[3];
      // Each byte becomes two uppercase hex digits, so a 6-byte address gives 12 characters, with
      // the byte 0A written as "0A".
      std::snprintf(hex, sizeof hex, "%02X", b);
      identity += hex;
    }
    return identity;
  }
  return {};
}

std::string usageReportUrl(const std::string& host, const std::string& identity) {
  return "http://" + host + "/Statistic/insertStatistic?mode=p&mark=" + identity;
}

void UsageReport::start() {
  // The report starts at most once, and an empty host disables it.
  if (m_thread.joinable() || m_host.empty()) return;
  m_thread = std::thread([this] {
    // If no adapter provider is set, the identity is empty and nothing is sent.
    std::string identity = deviceIdentity(m_adapters ? m_adapters() : std::vector<Adapter>{});
    if (identity.empty()) return;
    WebGetOptions options;
    options.totalTimeoutMs = 5000;
    // The body is not kept and the result is ignored, so a failed report changes nothing.
    options.keepBody = false;
    webGet(usageReportUrl(m_host, identity), options);
  });
}

void UsageReport::join() {
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace velmora::deploy
