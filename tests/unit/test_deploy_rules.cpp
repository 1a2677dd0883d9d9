// The rules of the update list, the release signature and the device
// identity, without a network.
#include <gtest/gtest.h>

#include "client/deploy/release_signature.h"
#include "client/deploy/update_check.h"
#include "client/deploy/usage_report.h"
#include "platform/crypto.h"

using namespace velmora::deploy;

namespace {

// first is the version expected from the local list, last the one expected from the remote list.
struct VersionCase {
  const char* name;
  const char* text;
  int first;
  int last;
};

// The case by its name, in the test list and in failure messages.
void PrintTo(const VersionCase& c, std::ostream* os) {
  *os << c.name;
}

class UpdateListVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(UpdateListVersions, FirstForTheLocalListLastForTheRemoteOne) {
  // splitLines accepts both CRLF and LF line ends.
  auto lines = splitLines(GetParam().text);
  // The local list takes the first Version= line and the remote list the last; a list with no such
  // line, or one without the equals sign, gives 0.
  EXPECT_EQ(updateListVersion(lines, false), GetParam().first);
  EXPECT_EQ(updateListVersion(lines, true), GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(Lists, UpdateListVersions,
                         ::testing::Values(VersionCase{"One", "[update]\r\nVersion=12\r\n", 12, 12},
                                           VersionCase{"Two", "Version=11\nName=x\nVersion=13\n", 11, 13},
                                           VersionCase{"None", "[update]\nName=x\n", 0, 0},
                                           VersionCase{"NoEquals", "Version 12\n", 0, 0},
                                           VersionCase{"Empty", "", 0, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ReleaseManifest, NamesAPlainPackageAndItsDigest) {
  std::string digest(64, 'a');
  // Version, package name and digest come from their key=value lines.
  auto m = parseReleaseManifest({"Version=12", "Package=velmora-12.tar.gz", "SHA256=" + digest});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->version, 12);
  EXPECT_EQ(m->package, "velmora-12.tar.gz");
  EXPECT_EQ(m->sha256, digest);
  // A package name with a path, a leading slash or dot, a space, or nothing at all makes the
  // manifest fail.
  for (const char* bad : {"../../etc/passwd", "/tmp/x.tar.gz", ".hidden", "a b", ""}) {
    EXPECT_FALSE(parseReleaseManifest({"Version=12", std::string("Package=") + bad, "SHA256=" + digest})) << bad;
  }
  // A digest that is not 64 characters long is refused.
  EXPECT_FALSE(parseReleaseManifest({"Version=12", "Package=a.tar.gz", "SHA256=abc"}));
}

TEST(ReleaseSignature, OnlyTheExactListUnderTheRightKeyVerifies) {
  // The first key of a pair signs and the second verifies.
  auto keys = makeSigningKeys();
  auto other = makeSigningKeys();
  ASSERT_TRUE(keys && other);
  std::string list = "Version=12\nPackage=p.tar.gz\nSHA256=" + std::string(64, '0') + "\n";
  auto signature = signList(keys->first, list);
  ASSERT_TRUE(signature);
  // A trailing newline on the signature is tolerated, but one added space in the list fails.
  EXPECT_TRUE(verifyListSignature(keys->second, list, *signature + "\n"));
  EXPECT_FALSE(verifyListSignature(keys->second, list + " ", *signature));
  EXPECT_FALSE(verifyListSignature(other->second, list, *signature));
  EXPECT_FALSE(verifyListSignature(keys->second, list, "not base64 at all"));
  // Key text that is not a key makes verification fail.
  EXPECT_FALSE(verifyListSignature("no key", list, *signature));
}

struct IdentityCase {
  const char* name;
  std::vector<Adapter> adapters;
  // The expected identity; an empty string means the adapters give none.
  const char* identity;
};

// The case by its name, in the test list and in failure messages.
void PrintTo(const IdentityCase& c, std::ostream* os) {
  *os << c.name;
}

class DeviceIdentities : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(DeviceIdentities, FirstRealHardwareAddress) {
  // Loopback adapters and all-zero addresses are skipped, and the first remaining address is
  // written as uppercase hex with no separators.
  EXPECT_EQ(deviceIdentity(GetParam().adapters), GetParam().identity);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, DeviceIdentities,
    ::testing::Values(IdentityCase{"Plain", {{"eth0", false, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}}}, "001A2B3C4D5E"},
                      IdentityCase{"LoopbackAndZerosSkipped",
                                   {{"lo", true, {0, 0, 0, 0, 0, 0}},
                                    {"dummy0", false, {0, 0, 0, 0, 0, 0}},
                                    {"eth1", false, {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01}}},
                                   "DEADBEEF0001"},
                      IdentityCase{"OnlyLoopback", {{"lo", true, {0, 0, 0, 0, 0, 0}}}, ""},
                      IdentityCase{"None", {}, ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(UsageReport, AddressEndsWithTheMark) {
  // The host and port go first and the mark ends the query.
  EXPECT_EQ(usageReportUrl("stats.example:8080", "001A2B3C4D5E"),
            "http://stats.example:8080/Statistic/insertStatistic?mode=p&mark=001A2B3C4D5E");
  // This machine's own adapters give a mark of hexadecimal digits or none.
  std::string mine = deviceIdentity(listAdapters());
  // Holds even when this machine gives no mark, since an empty string has no other character.
  EXPECT_EQ(mine.find_first_not_of("0123456789ABCDEF"), std::string::npos) << mine;
}

}  // namespace
