#pragma once

#include <streambuf>

namespace velmora::cli {

// SIGINT and SIGTERM end the headless client the way the end of its input
// does: the commands stop, the console and the connections shut down in
// order and what they keep is saved. One instance per process, in main().
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable once a signal came; stays readable.
  int fd() const;
};

// Standard input that ends (end of file) once `stopFd` is readable, so that a
// thread blocked reading commands wakes for a signal.
class StopAwareInput : public std::streambuf {
 public:
  StopAwareInput(int inputFd, int stopFd) : m_input(inputFd), m_stop(stopFd) {}

 protected:
  int_type underflow() override;

 private:
  int m_input;
  int m_stop;
  char m_buffer[4096];
};

}  // namespace velmora::cli
