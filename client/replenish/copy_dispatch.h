#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/store/db_records.h"

namespace velmora::replenish {

// What the replenishment console hands to the copy engine. GUI thread.
class ICopyDispatch {
 public:
  virtual ~ICopyDispatch() = default;

  // A customer order whose status became "已成交" while the console runs,
  // with the console's current bindings and strategies (copied by the callee
  // if kept).
  virtual void dispatch(const store::UserOrderRow& filled, const std::vector<store::CustomerBinding>& bindings,
                        const std::vector<store::StrategyRow>& strategies) = 0;

  // The console is going away: end every copy job and worker.
  virtual void stopWorkers() = 0;

  // Why copying cannot start now (the text for the operator), or nothing.
  // "开始运行" refuses while there is a reason.
  virtual std::optional<std::string> startRefusal() const = 0;
};

}  // namespace velmora::replenish
