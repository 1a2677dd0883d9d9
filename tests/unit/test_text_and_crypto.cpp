/*
 * Tests the platform text codec and crypto helpers against fixed expected bytes and hex, plus the
 * gateway login digest built from them. The codec converts between UTF-8 and GBK and reports where
 * conversion fails, or replaces bad bytes in lossy mode. The crypto helpers give lowercase hex
 * digests, AES-256 in ECB and CBC mode, base64, and hex key parsing.
 */
#include <gtest/gtest.h>

#include "client/gateway/login_digest.h"
#include "platform/crypto.h"
#include "platform/text_codec.h"

namespace text = velmora::platform::text;
namespace crypto = velmora::platform::crypto;

// ASCII bytes pass through unchanged and each Chinese character becomes two GBK bytes. The round
// trip returns the exact UTF-8 input.
TEST(TextCodec, GbkRoundTripsChineseAndAscii) {
  const std::string utf8 = "原油(主力) CL";
  auto gbk = text::utf8ToGbk(utf8);
  ASSERT_TRUE(gbk);
  EXPECT_EQ(*gbk, "\xD4\xAD\xD3\xCD(\xD6\xF7\xC1\xA6) CL");
  EXPECT_EQ(text::gbkToUtf8(*gbk), utf8);
}

// error.offset is the byte index of the first bad byte: "ab" takes bytes 0 and 1, so the failure
// is at 2, and the message names that index. A lead byte with nothing after it also fails.
TEST(TextCodec, BytesThatDoNotConvertAreReportedOrReplaced) {
  text::ConversionError error;
  EXPECT_FALSE(text::gbkToUtf8("ab\xFF\xFF", &error));
  EXPECT_EQ(error.offset, 2u);
  EXPECT_NE(error.message.find("byte 2"), std::string::npos);
  EXPECT_FALSE(text::gbkToUtf8("ab\xD4", &error));  // cut inside a character
  // The lossy form does not fail: it replaces the bad byte with the replacement character and
  // keeps the bytes around it.
  EXPECT_EQ(text::gbkToUtf8Lossy("a\xFF"
                                 "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_FALSE(text::utf8ToGbk("\xF0\x9F\x98\x80"));  // an emoji has no GBK form
}

// Digests come back as lowercase hex, and the empty input still has a fixed digest.
TEST(Crypto, Md5AndSha256AreLowerCaseHex) {
  EXPECT_EQ(crypto::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(crypto::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(crypto::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// parseKeyHex turns 64 hex characters into a 32-byte key and returns nothing for "zz". One 16-byte
// block is encrypted and decrypted back.
TEST(Crypto, AesEcbMatchesTheFips197Vector) {
  auto key = crypto::parseKeyHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  ASSERT_TRUE(key);
  std::string plain("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16);
  std::string cipher = crypto::aes256EcbEncrypt(*key, plain);
  EXPECT_EQ(cipher, "\x8e\xa2\xb7\xca\x51\x67\x45\xbf\xea\xfc\x49\x90\x4b\x49\x60\x89");
  EXPECT_EQ(crypto::aes256EcbDecrypt(*key, cipher), plain);
  EXPECT_FALSE(crypto::parseKeyHex("zz"));
}

// The key is the SHA-256 hex of a passphrase parsed back to bytes, and the IV is all zeros. The
// 12-byte plaintext is padded to one 16-byte block. The base64 round trips cover inputs of 0 to 4
// bytes, so every padding length is hit; "ab" gives one '='.
TEST(Crypto, CbcAndBase64RoundTrip) {
  auto key = *crypto::parseKeyHex(crypto::sha256Hex("kfd~toqu~zet"));
  std::array<std::uint8_t, 16> iv{};
  std::string cipher = crypto::aes256CbcEncrypt(key, iv, "{\"type\":\"x\"}");
  EXPECT_EQ(cipher.size(), 16u);
  EXPECT_EQ(crypto::aes256CbcDecrypt(key, iv, cipher), "{\"type\":\"x\"}");
  for (std::string s : {"", "a", "ab", "abc", "abcd"}) EXPECT_EQ(crypto::base64Decode(crypto::base64Encode(s)), s);
  EXPECT_EQ(crypto::base64Encode("ab"), "YWI=");
}

TEST(LoginDigest, IsOverTheGbkBytesOfUserAndPasswordDigest) {
  // user "alice", password "secret": md5("alice" + md5("secret"))
  EXPECT_EQ(velmora::gateway::passwordDigest("alice", "secret"), crypto::md5Hex("alice" + crypto::md5Hex("secret")));
  // A Chinese name is hashed as GBK bytes, not UTF-8.
  EXPECT_EQ(velmora::gateway::passwordDigest("张三", "pw"), crypto::md5Hex("\xD5\xC5\xC8\xFD" + crypto::md5Hex("pw")));
  // Changing one character of the password changes the digest.
  EXPECT_NE(velmora::gateway::passwordDigest("张三", "pw"), velmora::gateway::passwordDigest("张三", "pX"));
}
