/*
 * Makes one blocking gSOAP call to the time service. It builds a namespace table whose ns1 entry
 * is the endpoint string itself, so the table must live as long as `endpoint` and the context. The
 * same timeout in seconds is applied to connect, send and receive. The result text is returned
 * only when the call returns SOAP_OK with a non-empty result.
 */
#include "servertime/time_service_client.h"

#include "timeServiceH.h"

namespace velmora::servertime {

std::optional<std::string> queryCurrentTime(const std::string& endpoint, int timeoutSeconds) {
  // The service's namespace is its own address, so the table is made per call.
  const Namespace namespaces[] = {
      {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
      {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
      {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
      {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
      {"ns1", endpoint.c_str(), nullptr, nullptr},
      {nullptr, nullptr, nullptr, nullptr}};

  soap* ctx = soap_new1(SOAP_C_UTFSTRING);
  if (ctx == nullptr) return std::nullopt;
  soap_set_namespaces(ctx, namespaces);
  ctx->connect_timeout = timeoutSeconds;
  ctx->send_timeout = timeoutSeconds;
  ctx->recv_timeout = timeoutSeconds;

  std::string result;
  std::optional<std::string> answer;
  // An empty result counts as a failure, so callers never receive an empty string.
  if (soap_call_ns1__current(ctx, endpoint.c_str(), "", result) == SOAP_OK && !result.empty()) answer = result;
  // The answer was copied out above, so the context's data can now be released: managed objects
  // first, then temporary data, then the context itself.
  soap_destroy(ctx);
  soap_end(ctx);
  soap_free(ctx);
  return answer;
}

}  // namespace velmora::servertime
