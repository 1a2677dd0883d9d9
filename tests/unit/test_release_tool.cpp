// velmora-tool release: the key pair and a signed update list that the
// updater's checks accept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "client/deploy/release_signature.h"
#include "client/deploy/update_check.h"
#include "platform/crypto.h"
#include "platform/process.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

using namespace velmora;

namespace {

TEST(ReleaseTool, KeysThenSignMakeAListTheUpdaterAccepts) {
  velmora::testing::TempDir dir;
  std::string out;
  std::string err;
  ASSERT_EQ(
      velmora::testing::runTool({"release", "keys", dir.file("private.pem"), dir.file("public.pem")}, "", out, err), 0)
      << err;
  struct stat info {};
  ASSERT_EQ(::stat(dir.file("private.pem").c_str(), &info), 0);
  // Masking st_mode with 0777 keeps only the permission bits, so 0600 means the owner alone may
  // read and write the private key, and group and others get nothing.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A package whose own list still names an older version.
  std::filesystem::create_directories(dir.file("tree/bin"));
  std::filesystem::create_directories(dir.file("tree/update"));
  dir.write("tree/bin/velmora", "program");
  // The package's own list says Version=2, so reading 12 from the unpacked copy further down shows
  // that signing rewrote the version inside the package.
  dir.write("tree/update/UpdateList.ini", "[update]\nVersion=2\n");
  // tar -C tree stores bin and update as top-level entries, which is where the extraction below
  // looks for them.
  ASSERT_EQ(platform::process::run("/bin/tar",
                                   {"-czf", dir.file("velmora-12.tar.gz"), "-C", dir.file("tree"), "bin", "update"}),
            0);
  ASSERT_EQ(velmora::testing::runTool({"release", "sign", "--key", dir.file("private.pem"), "--version", "12",
                                       dir.file("velmora-12.tar.gz"), dir.file("site")},
                                      "", out, err),
            0)
      << err;
  std::string list = dir.read("site/UpdateList.ini");
  // The signature is checked over the list's exact bytes as read from site, using the public key
  // written by the keys step.
  EXPECT_TRUE(deploy::verifyListSignature(dir.read("public.pem"), list, dir.read("site/UpdateList.ini.sig")));
  auto manifest = deploy::parseReleaseManifest(deploy::splitLines(list));
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->version, 12);
  EXPECT_EQ(manifest->package, "velmora-12.tar.gz");
  // The hash is taken of the package copy in site, not of the input tarball, because signing put
  // the signed version into that copy.
  EXPECT_EQ(manifest->sha256, platform::crypto::sha256Hex(dir.read("site/velmora-12.tar.gz")));
  // The signed package carries the signed version, and the rest unchanged.
  std::filesystem::create_directories(dir.file("unpacked"));
  ASSERT_EQ(
      platform::process::run("/bin/tar", {"-xzf", dir.file("site/velmora-12.tar.gz"), "-C", dir.file("unpacked")}), 0);
  EXPECT_EQ(deploy::localUpdateVersion(dir.file("unpacked/update/UpdateList.ini")), 12);
  // Only the update list changed: the program file comes back byte for byte.
  EXPECT_EQ(dir.read("unpacked/bin/velmora"), "program");

  // A bad version or a public key in place of the private one signs nothing.
  EXPECT_EQ(velmora::testing::runTool({"release", "sign", "--key", dir.file("private.pem"), "--version", "x",
                                       dir.file("velmora-12.tar.gz"), dir.file("other")},
                                      "", out, err),
            64);
  // The run above, with version "x", must exit with 64. This one passes the public key file as
  // --key and must exit with 1. Both name "other" as the output directory, which the test never
  // reads.
  EXPECT_EQ(velmora::testing::runTool({"release", "sign", "--key", dir.file("public.pem"), "--version", "13",
                                       dir.file("velmora-12.tar.gz"), dir.file("other")},
                                      "", out, err),
            1);
}

}  // namespace
