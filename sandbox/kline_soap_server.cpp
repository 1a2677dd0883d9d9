/*
 * Serves the K-line SOAP operations through gSOAP on a single thread. start() configures and binds
 * a master context, records the bound port and launches run(). run() accepts one connection at a
 * time, copies the context for it, points its user field at the seed and lets the generated
 * dispatcher call the ns1__ functions. All of these go through answer() to klineText() and differ
 * only in the period. stop() sets the flag, joins the thread and frees the master context.
 */
#include "sandbox/kline_soap_server.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include "klineServiceH.h"
#include "sandbox/kline_bars.h"

// The runtime's global table (soap_env): named here so that the linker takes
// it from its archive.
extern SOAP_NMAC struct Namespace namespaces[];

namespace velmora::sandbox {

namespace {

// Prefix table for the envelope, ended by the all-null entry; ns1 binds the K-line namespace.
const Namespace kNamespaces[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"ns1", "urn:velmora:kline", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

struct ServerState {
  std::uint64_t seed;
};

int answer(soap* ctx, int period, int sdate, int edate, const std::string& type, std::string& result) {
  // A null user field falls back to seed 0.
  const auto* state = static_cast<const ServerState*>(ctx->user);
  result = klineText(state ? state->seed : 0, period, sdate, edate, type);
  return SOAP_OK;
}

}  // namespace

KLineSoapServer::~KLineSoapServer() {
  stop();
}

bool KLineSoapServer::start(int port, std::uint64_t seed, std::string* error) {
  m_seed = seed;
  // UTF-8 strings pass through unchanged, and a connection may stay open for further requests.
  m_soap = soap_new1(SOAP_C_UTFSTRING | SOAP_IO_KEEPALIVE);
  if (m_soap == nullptr || ::namespaces[0].id == nullptr) return false;
  soap_set_namespaces(m_soap, kNamespaces);
  // Lets a restart bind the port again while old connections linger.
  m_soap->bind_flags = SO_REUSEADDR;
  // Accept wakes up every 200 ms to see the stop flag.
  m_soap->accept_timeout = -200000;
  // Receive and send give up after five seconds, so a stalled client holds the single serving
  // thread for a bounded time.
  m_soap->recv_timeout = 5;
  m_soap->send_timeout = 5;
  // Allows a backlog of 16 pending connections.
  if (!soap_valid_socket(soap_bind(m_soap, "127.0.0.1", port, 16))) {
    if (error) *error = "K-line service: cannot bind port " + std::to_string(port);
    soap_free(m_soap);
    m_soap = nullptr;
    return false;
  }
  sockaddr_in address{};
  socklen_t length = sizeof address;
  // With port 0 the system picks the port, and getsockname reads back which one.
  getsockname(m_soap->master, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  m_thread = std::thread([this] { run(); });
  return true;
}

void KLineSoapServer::run() {
  // Lives on this thread's stack for as long as the loop runs, which outlasts every request that
  // points at it.
  ServerState state{m_seed};
  while (!m_stop) {
    if (!soap_valid_socket(soap_accept(m_soap))) continue;  // time-out or a failed accept
    // Each request gets its own copy, so its temporary data can be freed without touching the
    // master context.
    soap* request = soap_copy(m_soap);
    if (request == nullptr) continue;
    request->user = &state;
    klineService::soap_serve(request);
    ++m_served;
    // Frees in order: the deserialized C++ objects, then the temporary data, then the copy itself.
    soap_destroy(request);
    soap_end(request);
    soap_free(request);
  }
}

void KLineSoapServer::stop() {
  if (m_soap == nullptr) return;
  m_stop = true;
  // The thread is joined before the master context is freed, because run() keeps using that
  // context until it finishes its current accept or request and sees the flag.
  if (m_thread.joinable()) m_thread.join();
  soap_destroy(m_soap);
  soap_end(m_soap);
  soap_free(m_soap);
  m_soap = nullptr;
}

}  // namespace velmora::sandbox

// The operations, as the generated dispatcher calls them.
namespace klineService {

int ns1__onemin(soap* ctx, int sdate, int edate, std::string type, std::string& result) {
  return velmora::sandbox::answer(ctx, 1, sdate, edate, type, result);
}
int ns1__threemin(soap* ctx, int sdate, int edate, std::string type, std::string& result) {
  return velmora::sandbox::answer(ctx, 3, sdate, edate, type, result);
}
int ns1__fivemin(soap* ctx, int sdate, int edate, std::string type, std::string& result) {
  return velmora::sandbox::answer(ctx, 5, sdate, edate, type, result);
}
int ns1__tenmin(soap* ctx, int sdate, int edate, std::string type, std::string& result) {
  return velmora::sandbox::answer(ctx, 10, sdate, edate, type, result);
}
int ns1__fifteenmin(soap* ctx, int sdate, int edate, std::string type, std::string& result) {
  return velmora::sandbox::answer(ctx, 15, sdate, edate, type, result);
}
int ns1__thirtymin(soap* ctx, int sdate, int edate, std::string type, std::string& result) {
  return velmora::sandbox::answer(ctx, 30, sdate, edate, type, result);
}
int ns1__sixtymin(soap* ctx, int sdate, int edate, std::string type, std::string& result) {
  return velmora::sandbox::answer(ctx, 60, sdate, edate, type, result);
}
// Period 0 selects day bars in klineText().
int ns1__oneday(soap* ctx, int sdate, int edate, std::string type, std::string& result) {
  return velmora::sandbox::answer(ctx, 0, sdate, edate, type, result);
}

}  // namespace klineService
