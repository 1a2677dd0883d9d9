#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::platform::crypto {

using Aes256Key = std::array<std::uint8_t, 32>;

// 32 lower-case hexadecimal digits of the MD5 digest of the bytes.
std::string md5Hex(std::string_view bytes);

// 64 lower-case hexadecimal digits of the SHA-256 digest of the bytes.
std::string sha256Hex(std::string_view bytes);

// Parses exactly 64 hexadecimal digits (either case).
std::optional<Aes256Key> parseKeyHex(std::string_view hex);

// AES-256 in ECB mode without padding: `blocks` must be a multiple of 16
// bytes. Each block is encrypted on its own.
std::string aes256EcbEncrypt(const Aes256Key& key, std::string_view blocks);
std::string aes256EcbDecrypt(const Aes256Key& key, std::string_view blocks);

// AES-256-CBC with PKCS#7 padding; nothing when the input does not decrypt.
std::string aes256CbcEncrypt(const Aes256Key& key, const std::array<std::uint8_t, 16>& iv, std::string_view plain);
std::optional<std::string> aes256CbcDecrypt(const Aes256Key& key, const std::array<std::uint8_t, 16>& iv,
                                            std::string_view cipher);

// AES-256-CBC without padding over whole blocks: `blocks` must be a multiple
// of 16 bytes; the caller decides what padding to remove.
std::string aes256CbcDecryptBlocks(const Aes256Key& key, const std::array<std::uint8_t, 16>& iv,
                                   std::string_view blocks);

// SHA-256 digest of the bytes, as an AES-256 key.
Aes256Key sha256Key(std::string_view bytes);

std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace velmora::platform::crypto
