/*
 * Test doubles for the login window and message box used by the server-list tests. Each one
 * records what it is told under its own mutex, so background threads can call it while a test
 * reads. RecordingLogin::read takes the same lock as its setters, and texts() returns a copy.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "client/foundation/i_message_box.h"
#include "client/gateway/i_login.h"

namespace velmora::testing {

// A login window that records what it was told; any thread.
class RecordingLogin final : public gateway::ILogin {
 public:
  // Each setter writes under the lock, so a read from the test thread sees either all or none of
  // one call's changes.
  void selectServer(int index) override {
    set([&] { selected = index; });
  }
  // Handler binders store without the lock; they are bound before the window is shown, as noted
  // below.
  void bindTradingModeHandler(TradingModeHandler h) override { modeHandler = std::move(h); }
  void enableInput(bool e) override {
    set([&] {
      enabled = e;
      calls.push_back(e ? "enable" : "disable");
    });
  }
  void setProgress(int p) override {
    set([&] { progress = p; });
  }
  void showStatus(const std::string& text) override {
    set([&] { status = text; });
  }
  void fillServerList(const std::vector<std::string>& l) override {
    set([&] {
      labels = l;
      ++fills;
    });
  }
  void bindLoginHandler(LoginHandler h) override { loginHandler = std::move(h); }
  void bindRefreshHandler(RefreshHandler h) override { refreshHandler = std::move(h); }
  void bindEmptyHandler(EmptyHandler h) override { emptyHandler = std::move(h); }
  void returnToInput() override {}
  void endAfterSuccess() override {}

  // Runs f under the setters' lock; waitForFills reads fills through it while setters run on other
  // threads.
  template <class F>
  auto read(F f) {
    std::lock_guard lock(m_mutex);
    return f();
  }

  // Initial values no code path sets, so a test can tell an untouched field from one that was set.
  int selected = -2;
  bool enabled = true;
  int progress = -1;
  int fills = 0;
  std::string status;
  std::vector<std::string> labels;
  // One entry per enableInput call, in call order, so tests can check both the sequence and the
  // count.
  std::vector<std::string> calls;
  // Bound before the window is shown, on the GUI thread.
  LoginHandler loginHandler;
  TradingModeHandler modeHandler;
  RefreshHandler refreshHandler;
  EmptyHandler emptyHandler;

 private:
  template <class F>
  void set(F f) {
    std::lock_guard lock(m_mutex);
    f();
  }
  std::mutex m_mutex;
};

class RecordingMessageBox final : public shell::IMessageBox {
 public:
  void showMessage(const std::string& text) override {
    std::lock_guard lock(m_mutex);
    m_texts.push_back(text);
  }
  // Returns a copy taken under the lock, so callers can index it after the lock is released.
  std::vector<std::string> texts() {
    std::lock_guard lock(m_mutex);
    return m_texts;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_texts;
};

}  // namespace velmora::testing
