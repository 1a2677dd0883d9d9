// The alerts of the copy engine: a failed or guarded copy is told once, a
// drift only once it has stayed longer than the limit, and again only after
// it was settled in between.
#include <gtest/gtest.h>

#include "client/replenish/copy_alerts.h"

using namespace velmora;
using namespace std::chrono_literals;

namespace {

store::CopyRecord copy(const std::string& oid, const std::string& state, const std::string& note = {}) {
  store::CopyRecord r;
  r.customer = "李四";
  r.customerOid = oid;
  r.fnum = "2";
  r.code = "CLN6";
  r.state = state;
  r.note = note;
  return r;
}

}  // namespace

TEST(CopyAlerts, AFailedOrGuardedCopyIsToldOnce) {
  replenish::CopyAlerts alerts;
  EXPECT_FALSE(alerts.onCopy(copy("1", "planned")));
  EXPECT_FALSE(alerts.onCopy(copy("1", "done")));
  auto guarded = alerts.onCopy(copy("2", "guarded", "超过单笔最大数量限制：CL 每笔最多 1 ！"));
  ASSERT_TRUE(guarded);
  EXPECT_EQ(guarded->kind, "copy");
  EXPECT_EQ(guarded->state, "guarded");
  EXPECT_EQ(guarded->text, "复制被拦截：客户 李四 委托 2 成交 2 手（CLN6），超过单笔最大数量限制：CL 每笔最多 1 ！");
  EXPECT_FALSE(alerts.onCopy(copy("2", "guarded", "again")));
  auto failed = alerts.onCopy(copy("3", "failed"));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->text, "复制失败：客户 李四 委托 3 成交 2 手（CLN6）");
}

TEST(CopyAlerts, ADriftIsToldOnceItStaysLongerThanTheLimit) {
  replenish::CopyAlerts alerts(60s);
  auto t0 = std::chrono::steady_clock::time_point{} + 1000s;
  std::vector<replenish::DriftRow> drifting{{"李四", "CLN6", 3, 1, 2}, {"王五", "GCQ6", 1, 1, 0}};
  EXPECT_TRUE(alerts.onDrift(drifting, t0).empty());
  EXPECT_TRUE(alerts.onDrift(drifting, t0 + 60s).empty());  // exactly the limit is not yet longer
  auto told = alerts.onDrift(drifting, t0 + 61s);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].kind, "drift");
  EXPECT_EQ(told[0].difference, 2);
  EXPECT_EQ(told[0].text, "持仓偏差：客户 李四 合约 CLN6 相差 2 手已超过 60 秒");
  EXPECT_TRUE(alerts.onDrift(drifting, t0 + 200s).empty());
  // Settled, then drifting again: a new alert after another minute.
  drifting[0].difference = 0;
  EXPECT_TRUE(alerts.onDrift(drifting, t0 + 201s).empty());
  drifting[0].difference = -1;
  EXPECT_TRUE(alerts.onDrift(drifting, t0 + 202s).empty());
  EXPECT_EQ(alerts.onDrift(drifting, t0 + 263s).size(), 1u);
  // 0 seconds turns the drift alert off.
  replenish::CopyAlerts off(0s);
  off.onDrift(drifting, t0);
  EXPECT_TRUE(off.onDrift(drifting, t0 + 10000s).empty());
}
