/*
 * Holds the process-wide login profile: the copyable fields and the password, both behind one
 * mutex. Readers get copies, taken under the lock, and writers change the stored values under the
 * same lock, scrubbing the old password before it is replaced.
 */
#include "client/gateway/user_profile.h"

#include <openssl/crypto.h>

namespace velmora::gateway {

const std::vector<ServerRecord>& ProfileFields::servers(int type) const {
  static const std::vector<ServerRecord> kNone;
  // Types 1..6 map to array slots 0..5. Any other type gets a shared empty list that lives for the
  // whole process.
  if (type < 1 || type > kServerTypes) return kNone;
  return serverLists[static_cast<std::size_t>(type - 1)];
}

UserProfile& UserProfile::instance() {
  static UserProfile profile;
  return profile;
}

ProfileFields UserProfile::fields() const {
  std::lock_guard lock(m_mutex);
  // Returns a snapshot. Later changes made through update() do not reach the copy.
  return m_fields;
}

std::string UserProfile::password() const {
  std::lock_guard lock(m_mutex);
  return m_password;
}

void UserProfile::setPassword(std::string password) {
  std::lock_guard lock(m_mutex);
  // Do not leave the old one lying in freed memory.
  OPENSSL_cleanse(m_password.data(), m_password.size());
  m_password = std::move(password);
}

void UserProfile::beginLogin(const std::string& userName, const std::string& password, const std::string& rangeCode) {
  std::lock_guard lock(m_mutex);
  m_fields.userName = userName;
  m_fields.rangeCode = rangeCode;
  OPENSSL_cleanse(m_password.data(), m_password.size());
  // Unlike setPassword, this copies the caller's string, so the caller's own copy stays where it
  // is.
  m_password = password;
}

}  // namespace velmora::gateway
