#include "client/shell/store_wiring.h"

namespace velmora::shell {

void wireStore(CKavendoDlg& dialog, market::StoreHandlers& handlers) {
  // The readers do not wait for each quote: the GUI thread takes them per frame.
  dialog.hub().handPerFrame(platform::Msg::Quote);
  auto& hooks = dialog.hooks();
  hooks.createBoards = [&handlers, views = hooks.createBoards] {
    handlers.createWatchlistBoard();
    if (views) views();
  };
}

}  // namespace velmora::shell
