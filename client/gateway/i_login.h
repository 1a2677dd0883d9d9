#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmora::gateway {

// The login window, as the login thread, the server lists and the update
// check drive it. The Qt dialog implements it; tests fake it. Every method
// may be called from any thread; implementations marshal to the GUI thread.
// The numbers are the window's slots, kept so that a reader can match them.
class ILogin {
 public:
  // user, password, server index (-100 for a quote-only login) -> accepted
  using LoginHandler = std::function<bool(ILogin&, const std::string&, const std::string&, int)>;
  // mode (1 live, 0 simulated), server index selected at the moment of the switch
  using TradingModeHandler = std::function<void(ILogin&, int, int)>;
  using RefreshHandler = std::function<void(ILogin&)>;
  using EmptyHandler = std::function<void()>;

  static constexpr int kQuoteOnlyIndex = -100;

  virtual ~ILogin() = default;

  virtual void selectServer(int index) = 0;                                      // slot 0
  virtual void bindTradingModeHandler(TradingModeHandler handler) = 0;           // slot 1
  virtual void enableInput(bool enabled) = 0;                                    // slot 2
  virtual void setProgress(int position) = 0;                                    // slot 8
  virtual void showStatus(const std::string& text) = 0;                          // slot 9
  virtual void fillServerList(const std::vector<std::string>& labels) = 0;       // slot 10
  virtual void bindLoginHandler(LoginHandler handler) = 0;                       // slot 11
  virtual void bindRefreshHandler(RefreshHandler handler) = 0;                   // slot 12
  virtual void bindEmptyHandler(EmptyHandler handler) = 0;                       // slot 13
  virtual void returnToInput() = 0;                                              // slot 14
  virtual void endAfterSuccess() = 0;                                            // slot 15
};

}  // namespace velmora::gateway
