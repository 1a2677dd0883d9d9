#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sandbox/options.h"

// The simulated brokerage as an object: the program velmora-sandbox and the
// integration tests run it the same way. start() binds every port and starts
// one I/O thread that serves them all; stop() (or the destructor) closes
// everything, saves the state and joins that thread.
namespace velmora::sandbox {

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // False with a reason when a port cannot be bound or a file cannot be read
  // or written. Warnings: skipped account lines, a created accounts file.
  bool start(const Options& options, std::string* error = nullptr, std::vector<std::string>* warnings = nullptr);
  bool running() const;
  // The ports in use (all 0 before start).
  Ports ports() const;
  // One control command, as on the control port. Waits for the I/O thread;
  // call it from any thread but that one.
  std::string admin(const std::string& line);
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace velmora::sandbox
