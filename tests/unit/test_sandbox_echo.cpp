/*
 * Checks that cleanEcho drops separator and frame-mark characters and caps the echo at 64 bytes
 * without cutting a UTF-8 character.
 */
#include <gtest/gtest.h>

#include <string>

#include "sandbox/echo_text.h"

using velmora::sandbox::cleanEcho;

TEST(SandboxEcho, KeepsNoSeparatorNorFrameMarkAndNoHalfCharacter) {
  EXPECT_EQ(cleanEcho("Q^^1500~~R"), "Q1500R");
  EXPECT_EQ(cleanEcho("a#b|c@d&e[f]g:h\x01i"), "abcdefghi");
  EXPECT_EQ(cleanEcho("SameLogin"), "SameLogin");
  std::string gold;
  for (int i = 0; i < 22; ++i) gold += "黄";  // 66 bytes
  std::string kept = cleanEcho(gold);
  // 22 × 3 UTF-8 bytes = 66; a cut at 64 would land inside the 22nd character, so the text is cut
  // back to 63.
  EXPECT_EQ(kept.size(), 63u);  // 21 whole characters
  EXPECT_EQ(kept, gold.substr(0, 63));
  EXPECT_EQ(cleanEcho(std::string(100, 'C')), std::string(64, 'C'));
}
