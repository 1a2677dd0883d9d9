// The sandbox's request cutter: literal client bytes in, requests out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sandbox/request_cutter.h"

using velmora::sandbox::RequestCutter;

namespace {

using Requests = std::vector<std::string>;

// Feeds `bytes` in pieces of `piece` bytes (0: all at once), then flushes.
Requests cutAll(const std::string& bytes, std::size_t piece) {
  RequestCutter cutter;
  Requests out;
  // A piece of 0 becomes one byte longer than the input, so the loop feeds everything in a single
  // call, or feeds nothing when bytes is empty.
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    cutter.append(std::string_view(bytes).substr(at, piece), out);
  // flush emits a request still open at the end, such as a trailing cancel that has no end mark.
  cutter.flush(out);
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  Requests requests;
};

const std::string kLogin = "login@uName:demo#uPwd:0123abcd#@";
const std::string kOrder = "neworder@CLN6|40.00|1|B|L|8001|";

std::vector<Case> cases() {
  // "neworder@" is 9 bytes and "||||||" is 6, so the longest-request case is exactly kMaxRequest
  // bytes long and the case after it is one byte over.
  std::string longestCode(RequestCutter::kMaxRequest - 9 - 6, 'C');
  return {
      {"every kind",
       kLogin + kOrder + "cancleorder@77" + "querystateorders@2#1#" + "querydateorders@1#2026-03-01#2026-03-05#0#" +
           "queryposition@querysummary@queryallclient@editpwd@aa#bb#",
       {kLogin, kOrder, "cancleorder@77", "querystateorders@2#1#", "querydateorders@1#2026-03-01#2026-03-05#0#",
        "queryposition@", "querysummary@", "queryallclient@", "editpwd@aa#bb#"}},
      {"bytes outside requests are dropped",
       "\xff\xfe@@##^^99~~xqueryposition@junk#@|querysummary@",
       {"queryposition@", "querysummary@"}},
      {"a later word cuts a request short", "neworder@CLN6|1|login@" + kLogin.substr(6), {kLogin}},
      {"a cancel ends where the next request starts",
       "cancleorder@12cancleorder@34",
       {"cancleorder@12", "cancleorder@34"}},
      {"a cancel id past 64 bytes is dropped",
       "cancleorder@" + std::string(65, '9') + "queryposition@",
       {"queryposition@"}},
      {"the longest request", "neworder@" + longestCode + "||||||", {"neworder@" + longestCode + "||||||"}},
      {"one byte longer is dropped", "neworder@" + longestCode + "C||||||queryposition@", {"queryposition@"}},
      {"a request that never ends is dropped", "neworder@" + std::string(100000, 'x') + kOrder, {kOrder}},
      {"a login without its end", "login@" + std::string(5000, '#') + "queryposition@", {"queryposition@"}},
  };
}

}  // namespace

// The parameter is the piece size: 0 feeds the bytes whole, 1 feeds one byte at a time, and 7 and
// 8192 split them elsewhere.
class RequestCutting : public ::testing::TestWithParam<std::size_t> {};

// However the bytes arrive, the same requests come out.
TEST_P(RequestCutting, CutsTheSameRequestsInAnyPieces) {
  for (const auto& c : cases()) {
    EXPECT_EQ(cutAll(c.bytes, GetParam()), c.requests) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Pieces, RequestCutting, ::testing::Values(0, 1, 7, 8192),
                         [](const auto& p) { return "of_" + std::to_string(p.param); });

TEST(RequestCutter, ACancelAtTheEndWaitsForTheFlush) {
  RequestCutter cutter;
  Requests out;
  // "querysum" alone is held back. querysummary@ comes out only once cancleorder@ begins, and the
  // cancel stays open, still taking "34", until the flush.
  cutter.append("querysum", out);
  cutter.append("mary@cancleorder@12", out);
  EXPECT_EQ(out, Requests{"querysummary@"});
  EXPECT_TRUE(cutter.hasOpenTail());
  cutter.append("34", out);
  EXPECT_EQ(out.size(), 1u);
  cutter.flush(out);
  EXPECT_EQ(out, (Requests{"querysummary@", "cancleorder@1234"}));
  EXPECT_FALSE(cutter.hasOpenTail());
}

TEST(RequestCutter, HoldsNoMoreThanOneUnfinishedRequest) {
  RequestCutter cutter;
  Requests out;
  std::string garbage(65536, 'x');
  for (int i = 0; i < 16; ++i) cutter.append(garbage, out);
  // With no command word in sight, only a short tail is kept, under the 18 bytes of the longest
  // word.
  EXPECT_LT(cutter.buffered(), 18u);  // what may begin a command word ("queryclientorders@" is the longest)
  cutter.append("neworder@", out);
  for (int i = 0; i < 16; ++i) cutter.append(garbage, out);
  // An open neworder@ that never ends keeps at most kMaxRequest bytes, and nothing is emitted.
  EXPECT_LE(cutter.buffered(), RequestCutter::kMaxRequest);
  EXPECT_TRUE(out.empty());
}
