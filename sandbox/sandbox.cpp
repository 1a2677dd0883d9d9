/*
 * Runs the simulated brokerage together with its K-line, SOAP, deploy-site and optional quote HTTP
 * servers. start builds an Impl in steps; if any step fails it shuts the brokerage down, drains
 * its io_context and returns false. Only when every step succeeds does it take a work guard and
 * run that io_context on one thread. admin and stop reach the brokerage by posting to that thread.
 * stop then joins the thread before stopping the K-line and SOAP servers.
 */
#include "sandbox/sandbox.h"

#include <future>
#include <optional>
#include <random>
#include <thread>

#include <asio.hpp>

#include "sandbox/brokerage.h"
#include "sandbox/deploy_site.h"
#include "sandbox/http/quote_http_server.h"
#include "sandbox/kline_soap_server.h"
#include "sandbox/soap_service.h"

namespace velmora::sandbox {

struct Sandbox::Impl {
  asio::io_context io;
  // The guard is optional so that stop can reset it; while it is held, io.run() does not return
  // when no handler is pending.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::unique_ptr<Brokerage> brokerage;
  std::thread thread;
  http::QuoteHttpServer http;
  Ports ports;
  KLineSoapServer kline;
  std::unique_ptr<DeploySite> site;
  std::unique_ptr<SoapService> soap;

  // Handles control commands that are not the brokerage's own and returns an empty string when
  // none matches; w[0] is read without a check, so w must hold at least one word.
  std::string deployAdmin(const std::vector<std::string>& w);
};

std::string Sandbox::Impl::deployAdmin(const std::vector<std::string>& w) {
  const std::string& command = w[0];
  // The brokerage knows its own ports only; the list includes the SOAP port.
  if (command == "ports" && w.size() == 1) return "ok " + ports.toJson();
  // stoi throws on text that is not a number or is out of int range, and that becomes the error
  // reply; the answer echoes the skew as the service stores it.
  if (command == "clock-skew" && w.size() == 2) {
    try {
      soap->setClockSkew(std::stoi(w[1]));
    } catch (const std::exception&) {
      return "error clock-skew needs seconds";
    }
    return "ok clock-skew " + std::to_string(soap->clockSkew());
  }
  if (command == "time-service" && w.size() == 2 && (w[1] == "ok" || w[1] == "fail")) {
    soap->setFailing(w[1] == "fail");
    return "ok time-service " + w[1];
  }
  if (command == "statistics") {
    std::string answer = "ok";
    for (const auto& mark : site->statisticsMarks()) answer += " " + mark;
    return answer;
  }
  if (command == "statistics-clear") {
    site->clearStatistics();
    return "ok";
  }
  return {};
}

Sandbox::Sandbox() = default;

Sandbox::~Sandbox() {
  stop();
}

bool Sandbox::start(const Options& options, std::string* error, std::vector<std::string>* warnings) {
  if (m_impl) {
    if (error) *error = "already running";
    return false;
  }
  auto impl = std::make_unique<Impl>();
  impl->brokerage = std::make_unique<Brokerage>(impl->io, options);
  if (!impl->brokerage->open(error, warnings)) {
    impl->brokerage->shutdown();
    // There is no work guard yet, so run() returns as soon as the handlers of the closed acceptors
    // have finished.
    impl->io.run();  // let the closed acceptors finish their handlers
    return false;
  }
  // A run with every assigned server ephemeral (the tests) takes an
  // ephemeral K-line port too.
  int klinePort = options.basePort == 0 ? 0 : options.klinePort;
  if (!impl->kline.start(klinePort, options.seed, error)) {
    impl->brokerage->shutdown();
    impl->io.run();
    return false;
  }
  impl->site = std::make_unique<DeploySite>(options.releaseDir);
  // soap is declared after site, so it is destroyed first and the site pointer in this lambda
  // never outlives the site.
  impl->soap = std::make_unique<SoapService>([site = impl->site.get()](const std::string& t) { return site->get(t); });
  impl->soap->setClockSkew(options.clockSkewSeconds);
  // A negative soapPort means unset: it becomes 17081, or 0 (a free port) when gatewayPort is 0.
  int soapPort = options.soapPort >= 0 ? options.soapPort : (options.gatewayPort == 0 ? 0 : 17081);
  if (!impl->soap->start(soapPort, error)) {
    impl->kline.stop();
    impl->brokerage->shutdown();
    impl->io.run();
    return false;
  }
  impl->brokerage->setKLinePort(impl->kline.port());
  impl->brokerage->setAdminExtension(
      [impl = impl.get()](const std::vector<std::string>& w) { return impl->deployAdmin(w); });
  impl->ports = impl->brokerage->ports();
  if (!options.servicePassphrase.empty()) {
    http::ServiceSettings settings{options.httpPort, options.servicePassphrase, options.serviceTokenType,
                                   options.seeded ? options.seed : std::random_device{}()};
    if (!impl->http.start(settings, error)) {
      impl->brokerage->shutdown();
      impl->io.run();
      return false;
    }
    impl->ports.http = impl->http.port();
  }
  impl->ports.soap = impl->soap->port();
  // The guard is taken only here, so the failure paths above can still run io to completion.
  impl->work.emplace(impl->io.get_executor());
  impl->thread = std::thread([io = &impl->io] { io->run(); });
  m_impl = std::move(impl);
  return true;
}

bool Sandbox::running() const {
  return m_impl != nullptr;
}

Ports Sandbox::ports() const {
  return m_impl ? m_impl->ports : Ports{};
}

std::string Sandbox::admin(const std::string& line) {
  if (!m_impl) return "error stopped";
  std::promise<std::string> answer;
  auto future = answer.get_future();
  // Capturing answer and line by reference works because future.get() blocks until set_value.
  // Called from the I/O thread itself, it would wait for a post that thread can never run.
  asio::post(m_impl->io, [this, &answer, &line] { answer.set_value(m_impl->brokerage->admin(line)); });
  return future.get();
}

void Sandbox::stop() {
  if (!m_impl) return;
  m_impl->http.stop();
  // Shutdown runs on the I/O thread; after the guard is reset, run() returns once the remaining
  // handlers finish, so join can complete.
  asio::post(m_impl->io, [b = m_impl->brokerage.get()] { b->shutdown(); });
  m_impl->work.reset();
  m_impl->thread.join();
  m_impl->kline.stop();
  m_impl->soap->stop();
  m_impl.reset();
}

}  // namespace velmora::sandbox
