/*
 * Stands in for the main window where a test needs the shell but no display. showMessage keeps
 * each text in messages and askOkCancel always returns true. Every other call does nothing or
 * returns a fixed value.
 */
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/shell/i_main_view.h"

namespace velmora::testing {

// A main window that draws nothing: it keeps the messages it was asked to
// show and answers every question with OK.
class QuietMainView final : public shell::IMainView {
 public:
  void showMessage(const std::string& text) override { messages.push_back(text); }
  void setWindowText(const std::string&) override {}
  void createMenuBar() override {}
  void createButtonBar(std::span<const platform::Msg>) override {}
  void setButtonChecked(int, bool) override {}
  // No login window exists here: callers always get nullptr, and showLoginWindow never runs its
  // callback.
  std::shared_ptr<gateway::ILogin> createLoginWindow(const std::string&, bool) override { return nullptr; }
  void showLoginWindow(gateway::ILogin&, const std::string&, std::function<void()>) override {}
  void buildFrame(bool) override {}
  void createStatusBar(int) override {}
  void setStatusText(int, const std::string&) override {}
  void showWindowMaximized() override {}
  // Always 800, whatever layout was asked for.
  int clientHeight() const override { return 800; }
  void layoutAreas(int) override {}
  void setSystemCursor(int) override {}
  bool askOkCancel(const std::string&) override { return true; }
  // Returns 0 at once without waiting, so endModal has nothing to end.
  int runModal() override { return 0; }
  void endModal(int) override {}

  std::vector<std::string> messages;
};

}  // namespace velmora::testing
