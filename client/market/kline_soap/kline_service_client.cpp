/*
 * Calls the SOAP K-line service through gSOAP and parses its text answers into bars. call picks
 * the generated operation for a period, builds a fresh context, applies the time-outs, runs the
 * operation and frees the context. The fetch methods repeat call while the text is empty, then
 * pass the result to the kline_bar_text parsers.
 */
#include "client/market/kline_soap/kline_service_client.h"

#include "klineServiceH.h"

namespace velmora::market {

namespace {

// This is gSOAP's namespace table for the context; the row of nulls ends it. The ns1 entry must
// match the service namespace the operations are declared in.
const Namespace kNamespaces[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"ns1", "urn:velmora:kline", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

using Operation = int (*)(soap*, const char*, const char*, int, int, const std::string&, std::string&);

Operation operationFor(int period) {
  switch (period) {
    case 1:
    case -100:
      return klineService::soap_call_ns1__onemin;
    case 3:
      return klineService::soap_call_ns1__threemin;
    case 5:
      return klineService::soap_call_ns1__fivemin;
    case 15:
      return klineService::soap_call_ns1__fifteenmin;
    case 30:
      return klineService::soap_call_ns1__thirtymin;
    case 60:
      return klineService::soap_call_ns1__sixtymin;
    case 0:
      return klineService::soap_call_ns1__oneday;
    // Period 10, the week period and the month period have no operation, so call returns empty
    // text for them.
    default:
      return nullptr;
  }
}

}  // namespace

std::string kLineContractKey(const std::string& text2, const std::string& text7, const std::string& text8) {
  return text2 + "@" + text7 + "@" + text8;
}

std::string KLineServiceClient::call(int period, int firstDate, int lastDate, const std::string& contractKey) const {
  Operation operation = operationFor(period);
  if (operation == nullptr || m_endpoint.empty()) return {};
  // SOAP_C_UTFSTRING keeps strings as UTF-8 bytes, so the result text is passed on without
  // conversion.
  soap* ctx = soap_new1(SOAP_C_UTFSTRING);
  if (ctx == nullptr) return {};
  soap_set_namespaces(ctx, kNamespaces);
  if (m_settings.timeoutsOn) {
    ctx->connect_timeout = m_settings.connectSeconds;
    ctx->send_timeout = m_settings.sendSeconds;
    ctx->recv_timeout = m_settings.receiveSeconds;
  }
  std::string result;
  // The empty string is the SOAP action. On any non-OK status, whatever partial result was read is
  // cleared, which the fetch loops treat as no data.
  if (operation(ctx, m_endpoint.c_str(), "", firstDate, lastDate, contractKey, result) != SOAP_OK) result.clear();
  // This is gSOAP's release order: soap_destroy frees deserialized C++ objects, soap_end frees the
  // remaining temporary data, and soap_free frees the context itself.
  soap_destroy(ctx);
  soap_end(ctx);
  soap_free(ctx);
  return result;
}

BarList KLineServiceClient::fetchMinuteBars(int period, const KLineRange& range, const std::string& contractKey,
                                            KLineLoadState& state) const {
  std::string text;
  // Makes at most kAttempts calls and stops at the first non-empty text.
  for (int attempt = 0; attempt < kAttempts && text.empty(); ++attempt) {
    text = call(period, range.firstDate, range.lastDate, contractKey);
  }
  state = text.empty() ? KLineLoadState::NoData : KLineLoadState::Loaded;
  // The text is parsed even when it is empty, which gives an empty list whose header[2] is still
  // the period.
  return parseMinuteBars(text, range, period);
}

BarList KLineServiceClient::fetchDayBars(const std::string& contractKey, int firstDate, int lastDate,
                                         const std::string& today, KLineLoadState& state) const {
  std::string text;
  for (int attempt = 0; attempt < kAttempts && text.empty(); ++attempt) {
    text = call(0, firstDate, lastDate, contractKey);
  }
  state = text.empty() ? KLineLoadState::NoData : KLineLoadState::Loaded;
  return parseDayBars(text, KLineRange{firstDate, lastDate}, today);
}

}  // namespace velmora::market
