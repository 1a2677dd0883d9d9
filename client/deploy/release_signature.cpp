/*
 * Parses an update list into a manifest, and signs or checks that list with Ed25519 keys held as
 * PEM text, using OpenSSL through unique_ptr wrappers that free each key, BIO and digest context
 * on every return path. Signing and verifying each read the PEM into a key, reject any key that is
 * not Ed25519, and run a one-shot digest sign or verify over the list's bytes with no digest type
 * given, so the signature covers the list exactly as passed. makeSigningKeys produces the matching
 * PEM pair that the other two functions read.
 */
#include "client/deploy/release_signature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "platform/crypto.h"

namespace velmora::deploy {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using MdContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// The BIO reads straight from the string's buffer, so `text` must outlive the returned BIO; each
// caller keeps both in the same scope.
Bio memoryBio(const std::string& text) {
  return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), &BIO_free);
}

// Copies out whatever the memory BIO holds; an empty BIO yields an empty string rather than an
// error.
std::string bioText(BIO* bio) {
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

// Accepts only letters, digits, '.', '-' and '_', at most 128 characters and not starting with
// '.', so names such as '..' or 'a/b' never pass and the package can only name a file beside the
// list.
bool isPlainFileName(const std::string& name) {
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Takes everything after the first '=' and trims spaces and tabs at both ends; a line without '='
// gives an empty value, e.g. 'Package = a.tar ' gives 'a.tar'.
std::string valueOf(const std::string& line) {
  auto eq = line.find('=');
  std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
  return value;
}

}  // namespace

std::optional<ReleaseManifest> parseReleaseManifest(const std::vector<std::string>& lines) {
  ReleaseManifest manifest;
  for (const auto& line : lines) {
    // Any line containing 'Version' anywhere, not only at its start, sets the version, and a later
    // match overwrites it; atoi yields 0 for a non-numeric value.
    if (line.find("Version") != std::string::npos) manifest.version = std::atoi(valueOf(line).c_str());
    if (line.starts_with("Package")) manifest.package = valueOf(line);
    if (line.starts_with("SHA256")) manifest.sha256 = valueOf(line);
  }
  // The digest is checked only for length 64, the size of SHA-256 in hexadecimal; a missing
  // Version line is not rejected and leaves version 0.
  if (!isPlainFileName(manifest.package) || manifest.sha256.size() != 64) return std::nullopt;
  return manifest;
}

bool verifyListSignature(const std::string& publicKeyPem, const std::string& list, const std::string& signatureBase64) {
  // Trailing newlines, carriage returns and spaces are dropped, so a .sig file saved with a line
  // ending still decodes.
  std::string trimmed = signatureBase64;
  while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r' || trimmed.back() == ' ')) {
    trimmed.pop_back();
  }
  auto signature = platform::crypto::base64Decode(trimmed);
  // An Ed25519 signature is 64 bytes, so any other decoded size fails before the key is even
  // parsed.
  if (!signature || signature->size() != 64) return false;
  auto bio = memoryBio(publicKeyPem);
  Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) return false;
  MdContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // No digest type is passed because Ed25519 hashes internally and is used here only through the
  // one-shot EVP_DigestVerify call.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                          reinterpret_cast<const unsigned char*>(list.data()), list.size()) == 1;
}

std::optional<std::string> signList(const std::string& privateKeyPem, const std::string& list) {
  auto bio = memoryBio(privateKeyPem);
  Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) return std::nullopt;
  MdContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return std::nullopt;
  // Sized for Ed25519's 64-byte signature; EVP_DigestSign sets `size` to the number of bytes
  // written.
  unsigned char signature[64];
  std::size_t size = sizeof signature;
  if (EVP_DigestSign(context.get(), signature, &size, reinterpret_cast<const unsigned char*>(list.data()),
                     list.size()) != 1) {
    return std::nullopt;
  }
  return platform::crypto::base64Encode(std::string_view(reinterpret_cast<const char*>(signature), size));
}

std::optional<std::pair<std::string, std::string>> makeSigningKeys() {
  EVP_PKEY* raw = nullptr;
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                      &EVP_PKEY_CTX_free);
  if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &raw) != 1) {
    return std::nullopt;
  }
  Key key(raw, &EVP_PKEY_free);
  Bio privateBio(BIO_new(BIO_s_mem()), &BIO_free);
  Bio publicBio(BIO_new(BIO_s_mem()), &BIO_free);
  // The private key is written without a cipher or passphrase.
  if (PEM_write_bio_PrivateKey(privateBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
      PEM_write_bio_PUBKEY(publicBio.get(), key.get()) != 1) {
    return std::nullopt;
  }
  return std::make_pair(bioText(privateBio.get()), bioText(publicBio.get()));
}

}  // namespace velmora::deploy
