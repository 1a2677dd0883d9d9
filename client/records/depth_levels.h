#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace velmora::market {

// Five-level depth in the HTTP order as twenty texts. Gateway quotes never
// carry any, so the texts are only allocated when one is written: copying a
// quote without depth then copies one pointer instead of twenty strings.
// Reads of unwritten levels give empty texts.
class DepthLevels {
 public:
  using Texts = std::array<std::string, 20>;

  DepthLevels() = default;
  DepthLevels(const DepthLevels& other) : m_texts(other.m_texts ? std::make_unique<Texts>(*other.m_texts) : nullptr) {}
  DepthLevels(DepthLevels&&) noexcept = default;
  DepthLevels& operator=(const DepthLevels& other) {
    if (this == &other) return *this;
    if (!other.m_texts) {
      m_texts.reset();
    } else if (m_texts) {
      *m_texts = *other.m_texts;
    } else {
      m_texts = std::make_unique<Texts>(*other.m_texts);
    }
    return *this;
  }
  DepthLevels& operator=(DepthLevels&&) noexcept = default;

  static constexpr std::size_t size() { return 20; }
  // True when no level has been written (all read empty).
  bool unset() const { return !m_texts; }

  const std::string& operator[](std::size_t i) const { return m_texts ? (*m_texts)[i] : empty()[i]; }
  std::string& operator[](std::size_t i) { return texts()[i]; }

  const std::string* begin() const { return m_texts ? m_texts->data() : empty().data(); }
  const std::string* end() const { return begin() + size(); }
  std::string* begin() { return texts().data(); }
  std::string* end() { return texts().data() + size(); }

  bool operator==(const DepthLevels& other) const {
    if (m_texts && other.m_texts) return *m_texts == *other.m_texts;
    const DepthLevels& set = m_texts ? *this : other;
    for (const auto& text : set) {
      if (!text.empty()) return false;
    }
    return true;
  }

 private:
  static const Texts& empty() {
    static const Texts kEmpty{};
    return kEmpty;
  }
  Texts& texts() {
    if (!m_texts) m_texts = std::make_unique<Texts>();
    return *m_texts;
  }

  std::unique_ptr<Texts> m_texts;
};

}  // namespace velmora::market
