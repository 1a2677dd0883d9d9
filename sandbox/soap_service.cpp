#include "sandbox/soap_service.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <ctime>
#include <thread>

#include "timeServerH.h"

namespace velmora::sandbox {

namespace {

// ns1 is the address the client called: any text is taken, and the answer
// repeats the one the request used.
const Namespace kNamespaces[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"ns1", "urn:velmora:time", "*", nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

constexpr int kIoTimeoutSeconds = 5;
constexpr int kAcceptPollMicros = 200000;

// start sets ctx->user to the owning SoapService; the GET callback and ns1__current reach the
// service through it.
SoapService* serviceOf(soap* ctx) {
  return static_cast<SoapService*>(ctx->user);
}

}  // namespace

struct SoapService::Impl {
  soap* ctx = nullptr;
  std::thread thread;
  std::atomic<bool> stopping{false};
  GetHandler* get = nullptr;

  static int onGet(soap* ctx) {
    auto* impl = static_cast<Impl*>(serviceOf(ctx)->m_impl.get());
    WebAnswer answer = (*impl->get)(ctx->path);
    // A status other than 200 is sent with an empty body.
    if (answer.status != 200) return soap_send_empty_response(ctx, answer.status);
    ctx->http_content = answer.contentType.c_str();
    // Stored whole so that the answer carries its length.
    ctx->omode = (ctx->omode & ~SOAP_IO) | SOAP_IO_STORE;
    if (soap_response(ctx, SOAP_FILE) != SOAP_OK || soap_send_raw(ctx, answer.body.data(), answer.body.size()) ||
        soap_end_send(ctx) != SOAP_OK) {
      // On any send failure the socket is closed and that call's result is returned.
      return soap_closesock(ctx);
    }
    return SOAP_OK;
  }

  void serve() {
    while (!stopping) {
      SOAP_SOCKET s = soap_accept(ctx);
      if (!soap_valid_socket(s)) continue;  // the poll interval passed, or a failed accept
      // Serves one request per accepted connection; soap_destroy and soap_end release what it
      // allocated before the next accept.
      timeServer::soap_serve(ctx);
      soap_destroy(ctx);
      soap_end(ctx);
    }
  }
};

SoapService::SoapService(GetHandler getHandler) : m_getHandler(std::move(getHandler)) {}

SoapService::~SoapService() {
  stop();
}

bool SoapService::start(int port, std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->ctx = soap_new1(SOAP_C_UTFSTRING);
  soap* ctx = impl->ctx;
  soap_set_namespaces(ctx, kNamespaces);
  ctx->user = this;
  ctx->fget = &Impl::onGet;
  ctx->bind_flags = SO_REUSEADDR;
  // In gSOAP a negative accept_timeout counts microseconds, so soap_accept returns every 0.2 s
  // when no client connects.
  ctx->accept_timeout = -kAcceptPollMicros;
  ctx->recv_timeout = kIoTimeoutSeconds;
  ctx->send_timeout = kIoTimeoutSeconds;
  impl->get = &m_getHandler;
  // Backlog 16. Port 0 takes a free port, and getsockname then reads which one was bound.
  if (!soap_valid_socket(soap_bind(ctx, "127.0.0.1", port, 16))) {
    if (error) *error = "cannot bind the SOAP port " + std::to_string(port);
    soap_free(ctx);
    return false;
  }
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  getsockname(ctx->master, reinterpret_cast<sockaddr*>(&bound), &length);
  m_port = ntohs(bound.sin_port);
  m_impl = std::move(impl);
  // m_impl is set before the thread starts, so onGet finds the Impl through m_impl.
  m_impl->thread = std::thread([impl = m_impl.get()] { impl->serve(); });
  return true;
}

void SoapService::stop() {
  if (!m_impl) return;
  m_impl->stopping = true;
  m_impl->thread.join();
  soap_destroy(m_impl->ctx);
  soap_end(m_impl->ctx);
  soap_free(m_impl->ctx);
  m_impl.reset();
}

std::string SoapService::currentTimeText() const {
  // The skew is in seconds on the wall clock: a skew of 3600 reports the time one hour ahead.
  std::time_t now = std::time(nullptr) + m_skew.load();
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace velmora::sandbox

namespace timeServer {

int ns1__current(struct soap* ctx, std::string& result) {
  auto* service = velmora::sandbox::serviceOf(ctx);
  // While failing, the call answers with a receiver fault instead of the time.
  if (service->failing()) return soap_receiver_fault(ctx, "time service unavailable", nullptr);
  result = service->currentTimeText();
  return SOAP_OK;
}

}  // namespace timeServer
