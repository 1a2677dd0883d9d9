#include <gtest/gtest.h>

#include "client/gateway/login_request.h"

using velmora::gateway::buildLoginRequest;

TEST(LoginRequest, WireBytes) {
  struct Case {
    const char* name;
    std::string user, password, range;
    std::string wire;
  } cases[] = {
      {"no range code", "alice", "secret", "", "login@uName:alice#uPwd:15cc5d7346e11cf15b78e4d71df66a8e#@"},
      {"with range code", "alice", "secret", "QX27PLWNTA4K",
       "login@uName:alice#uPwd:15cc5d7346e11cf15b78e4d71df66a8e##uRange:QX27PLWNTA4K#@"},
      {"other password, other digest", "alice", "secret2", "",
       "login@uName:alice#uPwd:356cef50507970ac46bbae87423e176d#@"},
      // The name goes out in GBK and the digest is over the GBK bytes.
      {"Chinese user name", "张三", "密码1", "",
       "login@uName:\xD5\xC5\xC8\xFD#uPwd:7317ad693c34f9c74f0667c871b05cfd#@"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto wire = buildLoginRequest(c.user, c.password, c.range);
    ASSERT_TRUE(wire.has_value());
    EXPECT_EQ(*wire, c.wire);
  }
}

TEST(LoginRequest, RefusesTextsThatWouldMoveTheFields) {
  EXPECT_FALSE(buildLoginRequest("al#ice", "secret", ""));
  EXPECT_FALSE(buildLoginRequest("alice@x", "secret", ""));
  EXPECT_FALSE(buildLoginRequest("alice", "secret", "QX#27"));
  // echoed back as "#name:", frame marks would pass for a frame header
  EXPECT_FALSE(buildLoginRequest("al^^5~~ice", "secret", ""));
  EXPECT_FALSE(buildLoginRequest("alice", "secret", "QX~27"));
  EXPECT_FALSE(buildLoginRequest("alice\U0001F600", "secret", ""));  // no GBK form
  // The password never goes out as text, so it may hold anything GBK has.
  EXPECT_TRUE(buildLoginRequest("alice", "p#|@ss", ""));
}
