/*
 * Keeps the sandbox's accounts in memory and in a bar-separated text file of kind, name, nickname
 * and password digest. A stored digest is the hex MD5 of the GBK form of the password. Login and
 * mark checks hash that stored digest together with other GBK text and compare the result in fixed
 * time. load replaces the whole list only when at least one line is usable; a missing file is
 * replaced by built-in defaults, which are written out at once. Codes follow list order and are
 * reassigned after every change to the list; transient simulated accounts are never saved.
 */
#include "sandbox/account_book.h"

#include <openssl/crypto.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/crypto.h"
#include "platform/text_codec.h"
#include "sandbox/private_file.h"

namespace velmora::sandbox {

namespace {

std::vector<std::string> splitBar(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = line.find('|', start);
    // Each bar starts a new part: "a||b" gives "a", "" and "b", and a line without a bar gives one
    // part.
    parts.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts;
}

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool isDigest(std::string_view text) {
  // Exactly 32 lower-case hex digits; callers lower the text first.
  if (text.size() != 32) return false;
  for (char ch : text) {
    bool hex = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
    if (!hex) return false;
  }
  return true;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    // Only A to F are lowered, so a stray letter such as G still fails isDigest.
    if (ch >= 'A' && ch <= 'F') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

bool sameDigest(std::string_view a, std::string_view b) {
  // Empty digests never match, so an account without a password cannot pass. CRYPTO_memcmp takes
  // the same time wherever the bytes differ.
  return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

const char* kindName(AccountKind kind) {
  switch (kind) {
    case AccountKind::Operator:
      return "operator";
    case AccountKind::Simulated:
      return "simulated";
    case AccountKind::Customer:
      // Customer falls out of the switch, so it and any value not listed are written as
      // "customer".
      break;
  }
  return "customer";
}

bool validNickname(std::string_view nickname) {
  if (nickname.empty() || nickname.size() > 64) return false;
  for (char ch : nickname) {
    // Bars are refused because they would split a saved line into extra fields.
    if (static_cast<unsigned char>(ch) < 0x20 || std::string_view("#|@&[]^~").find(ch) != std::string_view::npos) {
      return false;
    }
  }
  // Strict conversion: a nickname with a character GBK lacks is refused rather than changed.
  return platform::text::utf8ToGbk(nickname).has_value();
}

}  // namespace

std::string AccountBook::digestOf(std::string_view passwordUtf8) {
  // The lossy conversion turns characters GBK lacks into "?" before hashing, so such passwords
  // share a digest with their "?" form.
  return platform::crypto::md5Hex(platform::text::utf8ToGbkLossy(passwordUtf8));
}

bool AccountBook::validName(std::string_view name) {
  if (name.empty() || name.size() > 48) return false;
  for (char ch : name) {
    auto byte = static_cast<unsigned char>(ch);
    // Names also refuse space, DEL and ':', which nicknames allow; the limit is 48 bytes against
    // 64.
    if (byte <= 0x20 || byte == 0x7f || std::string_view("#|@&[]:^~").find(ch) != std::string_view::npos) {
      return false;
    }
  }
  return platform::text::utf8ToGbk(name).has_value();
}

void AccountBook::useDefaults() {
  // An empty path makes save a no-op, so defaults stay in memory only unless load sets the path
  // afterwards.
  m_path.clear();
  m_accounts = {
      {AccountKind::Customer, "demo", "演示客户", digestOf("demo123"), {}},
      {AccountKind::Customer, "张三", "张三", digestOf("demo123"), {}},
      {AccountKind::Operator, "operator", "操作员", digestOf("operator123"), {}},
      {AccountKind::Simulated, "李四", "李四", {}, {}},
      {AccountKind::Simulated, "王五", "王五", {}, {}},
  };
  assignCodes();
}

void AccountBook::assignCodes() {
  for (std::size_t i = 0; i < m_accounts.size(); ++i) {
    char code[32];
    // The first account gets VS0001 and the fifth VS0005; removing or reordering accounts shifts
    // every later code.
    std::snprintf(code, sizeof code, "VS%04zu", i + 1);
    m_accounts[i].code = code;
  }
}

void AccountBook::addSimulated(int count) {
  // Tries sim001 up to sim9999 and skips names already taken: with sim001 present, a count of 2
  // adds sim002 and sim003.
  for (int i = 1, added = 0; added < count && i <= 9999; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "sim%03d", i);
    if (find(name) != nullptr) continue;
    Account a{AccountKind::Simulated, name, std::string("模拟") + name, {}, {}};
    // Transient accounts are skipped by save, so they last only as long as this object.
    a.transient = true;
    m_accounts.push_back(std::move(a));
    ++added;
  }
  assignCodes();
}

bool AccountBook::load(const std::string& path, std::string* error, std::vector<std::string>* warnings) {
  std::ifstream in(path);
  if (!in) {
    // Only a missing file falls back to defaults; any other open failure leaves the book
    // unchanged.
    if (errno != ENOENT) {
      if (error) *error = "cannot read " + path + ": " + std::strerror(errno);
      return false;
    }
    useDefaults();
    // Set after useDefaults, which clears the path, so that save writes the new file.
    m_path = path;
    return save(error);
  }
  std::vector<Account> loaded;
  std::string line;
  int number = 0;
  auto warn = [&](const std::string& why) {
    if (warnings) warnings->push_back(path + ":" + std::to_string(number) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++number;
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    auto parts = splitBar(line);
    if (parts.size() != 4) {
      warn("expected kind|name|nickname|digest");
      continue;
    }
    Account a;
    if (parts[0] == "customer") {
      a.kind = AccountKind::Customer;
    } else if (parts[0] == "operator") {
      a.kind = AccountKind::Operator;
    } else if (parts[0] == "simulated") {
      a.kind = AccountKind::Simulated;
    } else {
      warn("unknown kind");
      continue;
    }
    a.name = trim(parts[1]);
    a.nickname = trim(parts[2]);
    std::string digest = lower(trim(parts[3]));
    if (!validName(a.name) || find(a.name) != nullptr) {
      warn("bad or repeated name");
      continue;
    }
    // A bad nickname does not drop the line; the name stands in for it.
    if (!validNickname(a.nickname)) a.nickname = a.name;
    bool knowsPassword = isDigest(digest);
    if (a.kind != AccountKind::Simulated && !knowsPassword) {
      warn("digest is not 32 hexadecimal digits");
      continue;
    }
    // Simulated accounts keep no digest whatever the file says, so they can never log in. save
    // writes "-" for them.
    a.passwordDigest = a.kind == AccountKind::Simulated ? std::string() : digest;
    bool repeated = false;
    // Catches names repeated within the file itself.
    for (const auto& b : loaded) repeated = repeated || b.name == a.name;
    if (repeated) {
      warn("repeated name");
      continue;
    }
    loaded.push_back(std::move(a));
  }
  // An unusable file leaves the current accounts and path untouched.
  if (loaded.empty()) {
    if (error) *error = path + " holds no usable account";
    return false;
  }
  m_accounts = std::move(loaded);
  m_path = path;
  assignCodes();
  return true;
}

bool AccountBook::save(std::string* error) const {
  if (m_path.empty()) return true;
  std::ostringstream text;
  text << "# velmora-sandbox accounts, one a line: kind|name|nickname|digest\n"
       << "# kind: customer, operator or simulated; digest: lower-case hex MD5 of the GBK password\n";
  for (const auto& a : m_accounts) {
    if (a.transient) continue;
    text << kindName(a.kind) << '|' << a.name << '|' << a.nickname << '|'
         << (a.passwordDigest.empty() ? "-" : a.passwordDigest) << '\n';
  }
  std::string bytes = text.str();
  return writePrivateFile(m_path, bytes, error);
}

const Account* AccountBook::find(std::string_view name) const {
  for (const auto& a : m_accounts) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

bool AccountBook::checkLoginDigest(const Account& account, std::string_view digest) const {
  if (account.passwordDigest.empty()) return false;
  std::string expected =
      platform::crypto::md5Hex(platform::text::utf8ToGbkLossy(account.name) + account.passwordDigest);
  return sameDigest(expected, lower(digest));
}

bool AccountBook::checkMarkDigest(const Account& account, std::string_view mark, std::string_view range,
                                  std::string_view digest) const {
  if (account.passwordDigest.empty()) return false;
  std::string expected =
      platform::crypto::md5Hex(account.passwordDigest + std::string(mark) + platform::text::utf8ToGbkLossy(range));
  return sameDigest(expected, lower(digest));
}

std::string AccountBook::changePassword(std::string_view name, std::string_view currentDigest,
                                        std::string_view newDigest) {
  Account* account = nullptr;
  for (auto& a : m_accounts) {
    // Without a break the last account of that name wins.
    if (a.name == name) account = &a;
  }
  // An unknown account and a wrong current digest both give "-2", so the answer does not tell them
  // apart.
  if (account == nullptr || account->passwordDigest.empty()) return "-2";
  if (!sameDigest(account->passwordDigest, lower(currentDigest))) return "-2";
  std::string next = lower(newDigest);
  if (!isDigest(next)) return "-1";
  std::string previous = account->passwordDigest;
  account->passwordDigest = next;
  // A failed save rolls the digest back, so memory and file stay in step; the caller gets "-3".
  if (!save(nullptr)) {
    account->passwordDigest = previous;
    return "-3";
  }
  return "1";
}

}  // namespace velmora::sandbox
