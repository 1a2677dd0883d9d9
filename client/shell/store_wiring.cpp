#include "client/shell/store_wiring.h"

namespace velmora::shell {

void wireStore(CKavendoDlg& dialog, market::StoreHandlers& handlers) {
  auto& hooks = dialog.hooks();
  hooks.createBoards = [&handlers, views = hooks.createBoards] {
    handlers.createWatchlistBoard();
    if (views) views();
  };
}

}  // namespace velmora::shell
