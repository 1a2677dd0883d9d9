#pragma once

#include <string>
#include <string_view>
#include <vector>

// The brokerage's accounts. The file keeps, per account, the lower-case hex
// MD5 of the GBK password: the one value from which the server can check both
// the login digest and the re-login digest of the wire protocol. It is still
// a password equivalent for this protocol, so the file is written owner-only.
// Not thread-safe: the sandbox's I/O thread owns it.
//
// File format, one account a line ("#" starts a comment), UTF-8:
//   kind|name|nickname|digest
// kind is customer, operator or simulated (a simulated customer trades by
// itself and cannot log in; its digest is "-").
namespace velmora::sandbox {

enum class AccountKind { Customer, Operator, Simulated };

struct Account {
  AccountKind kind = AccountKind::Customer;
  std::string name;
  std::string nickname;
  std::string passwordDigest;  // md5hex of the GBK password; empty: cannot log in
  std::string code;            // "#code:" of the login reply
  bool transient = false;      // never written to the accounts file
};

class AccountBook {
 public:
  // The demo accounts (in memory only).
  void useDefaults();

  // Reads `path`; when it does not exist, writes it with the demo accounts
  // first. False with a reason when the file cannot be read or written or
  // holds no usable account. Bad lines are skipped and reported in `warnings`.
  bool load(const std::string& path, std::string* error, std::vector<std::string>* warnings = nullptr);

  // `count` more simulated customers "sim001"..., skipping names in use;
  // they live in memory only.
  void addSimulated(int count);

  const Account* find(std::string_view name) const;
  const std::vector<Account>& all() const { return m_accounts; }

  // Login digest: md5hex(GBK name + md5hex(password)).
  bool checkLoginDigest(const Account& account, std::string_view digest) const;
  // Re-login digest: md5hex(md5hex(password) + mark + range).
  bool checkMarkDigest(const Account& account, std::string_view mark, std::string_view range,
                       std::string_view digest) const;

  // "1" changed (and saved when the book has a file), "-1" the new digest is
  // not 32 hexadecimal digits, "-2" the current digest does not match, "-3"
  // the file could not be written (the old password stays).
  std::string changePassword(std::string_view name, std::string_view currentDigest, std::string_view newDigest);

  // Names may not carry wire separators, blanks or ":".
  static bool validName(std::string_view name);
  static std::string digestOf(std::string_view passwordUtf8);

 private:
  bool save(std::string* error) const;
  void assignCodes();

  std::vector<Account> m_accounts;
  std::string m_path;
};

}  // namespace velmora::sandbox
