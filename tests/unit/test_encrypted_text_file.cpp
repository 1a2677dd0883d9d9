/*
 * Checks EncryptedTextFile's container, as AES-256-ECB blocks. The first block holds the decimal
 * length L, which is the text bytes plus one, padded with NULs. The text follows, NUL-padded to a
 * multiple of 16 bytes that covers L; empty text gives an empty file. sealBlocks and lengthBlock
 * build containers by hand, so the reader is checked against the layout and not only against the
 * writer. Damaged, mismatched and missing files read as failure, and texts over kMaxTextBytes are
 * refused.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "client/foundation/encrypted_text_file.h"
#include "platform/crypto.h"
#include "tests/support/temp_dir.h"

using velmora::shell::EncryptedTextFile;
using velmora::testing::TempDir;
namespace crypto = velmora::platform::crypto;

namespace {

// Dereferences the parse result, so the shared test key text has to parse.
crypto::Aes256Key testKey() {
  return *crypto::parseKeyHex(velmora::testing::kTestKeyHex);
}

// Builds container bytes by hand from plain blocks, to check the layout
// independently of the writer.
std::string sealBlocks(const std::string& plain) {
  return crypto::aes256EcbEncrypt(testKey(), plain);
}

// Pads the digits with NULs to one block; resize would cut anything past 16 digits.
std::string lengthBlock(const std::string& digits) {
  std::string b = digits;
  b.resize(16, '\0');
  return b;
}

}  // namespace

struct SizeCase {
  std::size_t textLength;
  std::size_t fileSize;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.textLength << " characters";
}

class ContainerSizes : public ::testing::TestWithParam<SizeCase> {};

// Example: 31 characters give L = 32, which is two payload blocks; with the length block that
// makes 48 bytes. 32 characters give L = 33, three payload blocks, 64 bytes.
TEST_P(ContainerSizes, FileSizeFollowsTheLayoutAndRoundTrips) {
  TempDir dir;
  EncryptedTextFile file(testKey());
  std::string text(GetParam().textLength, 'a');
  ASSERT_TRUE(file.writeEncryptedText(dir.file("c"), text));
  EXPECT_EQ(dir.read("c").size(), GetParam().fileSize);
  // Starting from "junk" shows that a read replaces the string rather than appending to it.
  std::string back = "junk";
  ASSERT_TRUE(file.readEncryptedText(dir.file("c"), back));
  EXPECT_EQ(back, text);
}

INSTANTIATE_TEST_SUITE_P(Table, ContainerSizes,
                         ::testing::Values(SizeCase{0, 0}, SizeCase{1, 32}, SizeCase{15, 32}, SizeCase{16, 48},
                                           SizeCase{31, 48}, SizeCase{32, 64}));

TEST(EncryptedTextFile, LayoutIsByteExact) {
  TempDir dir;
  EncryptedTextFile file(testKey());
  ASSERT_TRUE(file.writeEncryptedText(dir.file("c"), "用户名:alice\n"));
  // "用户名:alice\n" is 16 UTF-8 bytes: L = 17, two payload blocks.
  std::string payload = "用户名:alice\n";
  payload.resize(32, '\0');
  // Exact equality pins the length block, the NUL padding and the block order all at once.
  EXPECT_EQ(dir.read("c"), sealBlocks(lengthBlock("17") + payload));
}

TEST(EncryptedTextFile, ReadsAContainerWrittenElsewhereUpToTheFirstNul) {
  TempDir dir;
  // Length "8" covers the seven bytes and their end, but the text stops at the embedded NUL.
  std::string payload = std::string("abc\0def", 7);
  payload.resize(16, '\0');
  dir.write("c", sealBlocks(lengthBlock("8") + payload));
  std::string text;
  ASSERT_TRUE(EncryptedTextFile(testKey()).readEncryptedText(dir.file("c"), text));
  EXPECT_EQ(text, "abc");
}

TEST(EncryptedTextFile, DamagedFilesReadAsNoFile) {
  TempDir dir;
  EncryptedTextFile file(testKey());
  std::string block(16, 'x');
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not a multiple of 16", std::string(20, 'z')},
      {"length larger than the file", sealBlocks(lengthBlock("100") + block)},
      {"length zero", sealBlocks(lengthBlock("0") + block)},
      {"length not a number", sealBlocks(lengthBlock("x5") + block)},
      {"length block only", sealBlocks(lengthBlock("5"))},
      {"huge length", sealBlocks(lengthBlock("999999999999999") + block)},
  };
  for (const auto& c : cases) {
    dir.write("c", c.bytes);
    std::string text = "untouched";
    // Each damaged case fails alike: a size not a multiple of 16, a length beyond the payload,
    // zero, non-digits, no payload block, or a length far beyond any file.
    EXPECT_FALSE(file.readEncryptedText(dir.file("c"), text)) << c.name;
  }
  std::string text;
  EXPECT_FALSE(file.readEncryptedText(dir.file("missing"), text));
}

TEST(EncryptedTextFile, EmptyFileReadsAsEmptyTextAndEmptyPathFails) {
  TempDir dir;
  dir.write("c", "");
  std::string text = "x";
  EncryptedTextFile file(testKey());
  // An empty file is the valid container of empty text, unlike the missing file above.
  ASSERT_TRUE(file.readEncryptedText(dir.file("c"), text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(file.writeEncryptedText("", "abc"));
}

TEST(EncryptedTextFile, AnotherKeyDoesNotReadTheText) {
  TempDir dir;
  ASSERT_TRUE(EncryptedTextFile(testKey()).writeEncryptedText(dir.file("c"), "secret text"));
  auto other = testKey();
  // Flipping one key byte is enough to make the length block decrypt to other bytes.
  other[0] ^= 0xFF;
  std::string text;
  // With the wrong key the length block is noise: refused, or at least not the text.
  bool ok = EncryptedTextFile(other).readEncryptedText(dir.file("c"), text);
  EXPECT_TRUE(!ok || text != "secret text");
}

TEST(EncryptedTextFile, ATextPastTheCapIsRefusedNotWrittenUnreadable) {
  TempDir dir;
  EncryptedTextFile file(testKey());
  // A refused write leaves no file behind, so a later read does not see a half-written container.
  EXPECT_FALSE(file.writeEncryptedText(dir.file("c"), std::string(EncryptedTextFile::kMaxTextBytes + 1, 'a')));
  EXPECT_FALSE(std::filesystem::exists(dir.file("c")));
}
