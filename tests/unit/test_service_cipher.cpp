// The services' token and cipher against the openssl command line, so that
// the client and the sandbox cannot share one mistake; the padding rule.
#include <gtest/gtest.h>

#include "client/market/service_cipher.h"
#include "platform/process.h"
#include "tests/support/temp_dir.h"

namespace velmora::market {
namespace {

using testing::TempDir;

constexpr const char* kPassphrase = "kfd~toqu~zet";

// openssl's own work: the key as `openssl dgst -sha256` computes it, the
// cipher as `openssl enc -aes-256-cbc` writes it (base64 on one line).
class OpensslFixture : public ::testing::Test {
 protected:
  std::string openssl(const std::vector<std::string>& args) {
    auto rc = platform::process::run("/usr/bin/openssl", args);
    EXPECT_EQ(rc, std::optional<int>(0));
    std::string out = dir.read("out");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  std::string keyHex() {
    dir.write("pass", kPassphrase);
    std::string line = openssl({"dgst", "-sha256", "-r", "-out", dir.file("out"), dir.file("pass")});
    return line.substr(0, 64);
  }
  std::string encrypt(const std::string& plain) {
    dir.write("plain", plain);
    return openssl({"enc", "-aes-256-cbc", "-K", keyHex(), "-iv", std::string(32, '0'), "-a", "-A", "-in",
                    dir.file("plain"), "-out", dir.file("out")});
  }
  std::string decrypt(const std::string& base64) {
    dir.write("cipher", base64 + "\n");
    return openssl({"enc", "-d", "-aes-256-cbc", "-K", keyHex(), "-iv", std::string(32, '0'), "-a", "-A", "-in",
                    dir.file("cipher"), "-out", dir.file("out")});
  }
  static std::string percentEscaped(const std::string& base64) {
    std::string out;
    for (char c : base64) {
      if (c == '+') {
        out += "%2B";
      } else if (c == '/') {
        out += "%2F";
      } else if (c == '=') {
        out += "%3D";
      } else {
        out += c;
      }
    }
    return out;
  }

  TempDir dir;
  ServiceCipher cipher{kPassphrase};
};

TEST_F(OpensslFixture, TokenIsOpensslsCipherOfTheTypeObjectUrlEscaped) {
  std::string plain = tokenPlainText("velmora");
  EXPECT_EQ(plain, R"({"type": "velmora"})");
  std::string expected = encrypt(plain);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(cipher.encrypt(plain), expected);
  EXPECT_EQ(cipher.token("velmora"), percentEscaped(expected));
}

TEST_F(OpensslFixture, CipherRoundTripsWithOpensslBothWays) {
  // A list fixture with Chinese names, longer than one block and a whole
  // number of blocks once padded (16 bytes of padding).
  std::string list =
      R"([{"index":"2","code":"600000","name":"浦发银行","type":"SH"},{"index":"1","code":"000001","name":"平安银行","type":"SZ"}])";
  list += std::string(16 - list.size() % 16, ' ');
  std::string sealed = encrypt(list);
  EXPECT_EQ(cipher.decryptField(percentEscaped(sealed)), list);
  EXPECT_EQ(cipher.decryptField(sealed), list);
  EXPECT_EQ(decrypt(cipher.encrypt("short text")), "short text");
  EXPECT_EQ(cipher.decryptField("not base64!"), std::nullopt);
}

TEST_F(OpensslFixture, OnlyWholeBlocksAreDecrypted) {
  std::string sealed = encrypt("0123456789abcdefXYZ");  // two blocks
  auto bytes = *platform::crypto::base64Decode(sealed);
  // A stray tail byte is dropped, not decrypted.
  auto text = cipher.decryptField(platform::crypto::base64Encode(bytes + "!"));
  EXPECT_EQ(text, "0123456789abcdefXYZ");
}

struct PaddingCase {
  const char* name;
  std::string plain;
  std::string kept;
};

// The case by its name, in the test list and in failure messages.
void PrintTo(const PaddingCase& c, std::ostream* os) {
  *os << c.name;
}

class ServicePadding : public ::testing::TestWithParam<PaddingCase> {};

TEST_P(ServicePadding, RemovesOnlyAValidTrailingRun) {
  EXPECT_EQ(stripServicePadding(GetParam().plain), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServicePadding,
    ::testing::Values(PaddingCase{"FourBytesOfFour", "abc\x04\x04\x04\x04", "abc"},
                      PaddingCase{"EndsInBrace", "[1]}", "[1]}"},
                      PaddingCase{"RunBrokenInside", "abc\x04\x03\x04\x04", "abc\x04\x03\x04\x04"},
                      PaddingCase{"TwentyTwoAllowed", "x" + std::string(22, '\x16'), "x"},
                      PaddingCase{"TwentyThreeKept", "x" + std::string(23, '\x17'), "x" + std::string(23, '\x17')},
                      PaddingCase{"LongerThanText", std::string(3, '\x05'), std::string(3, '\x05')},
                      PaddingCase{"WholeTextIsPadding", std::string(2, '\x02'), ""},
                      PaddingCase{"ZeroByteKept", std::string("ab\0", 3), std::string("ab\0", 3)},
                      PaddingCase{"Empty", "", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(UrlEscaping, EscapesTheBase64AlphabetAndComesBack) {
  EXPECT_EQ(urlEscape("a+b/c=="), "a%2Bb%2Fc%3D%3D");
  EXPECT_EQ(urlUnescape("a%2Bb%2Fc%3D%3D"), "a+b/c==");
  EXPECT_EQ(urlUnescape("a+b"), "a+b");  // a plus stays a plus
  EXPECT_EQ(urlUnescape("%E6%B5%8B"), "测");
}

}  // namespace
}  // namespace velmora::market
