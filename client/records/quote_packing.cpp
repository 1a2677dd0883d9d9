/*
 * Packs a Quote into a flat byte buffer and reads it back: a pending byte, a levels-present byte,
 * the 4-byte change flags, the 18 named texts, then the 20 depth texts only when written.
 * packedSize gives the bytes packQuote writes; packQuoteInRoom writes the same layout with
 * fixed-size copies that spill past each text, and unpackQuote reads either.
 */
#include "client/records/quote_packing.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "client/records/short_copy.h"

namespace velmora::market {

namespace {

// This order is the layout: pack and unpack both walk it, so changing it changes every packed
// quote.
constexpr std::array<std::string Quote::*, 18> kNamed{
    &Quote::stamp,     &Quote::code,      &Quote::name,   &Quote::last,          &Quote::bidVolume, &Quote::bidPrice,
    &Quote::askVolume, &Quote::askPrice,  &Quote::volume, &Quote::currentHand,   &Quote::high,      &Quote::low,
    &Quote::open,      &Quote::prevClose, &Quote::change, &Quote::changePercent, &Quote::startTime, &Quote::stopTime};

// Lengths 0..254 fit in the byte; 255 says a 4-byte length follows.
constexpr unsigned char kLongText = 255;
constexpr std::size_t kFixedPart = 2 + sizeof(std::int32_t);  // pending, levels present, change flags

// E.g. 10 bytes take 11, and 300 take 305.
std::size_t textSize(const std::string& text) {
  return (text.size() < kLongText ? 1 : 1 + sizeof(std::uint32_t)) + text.size();
}

char* writeText(const std::string& text, char* out) {
  const std::size_t size = text.size();
  if (size < kLongText) {
    *out++ = static_cast<char>(size);
  } else {
    *out++ = static_cast<char>(kLongText);
    const auto wide = static_cast<std::uint32_t>(size);
    std::memcpy(out, &wide, sizeof wide);
    out += sizeof wide;
  }
  copyShort(out, text.data(), size);
  return out + size;
}

const char* readText(const char* in, std::string& text) {
  std::size_t size = static_cast<unsigned char>(*in++);
  if (size == kLongText) {
    std::uint32_t wide = 0;
    std::memcpy(&wide, in, sizeof wide);
    in += sizeof wide;
    size = wide;
  }
  text.assign(in, size);
  return in + size;
}

}  // namespace

// kNamed.size() counts each named text's length byte; an empty quote without depth packs to 6 + 18
// = 24 bytes.
std::size_t packedSize(const Quote& q) {
  std::size_t size = kFixedPart + kNamed.size();
  for (auto field : kNamed) {
    const std::size_t text = (q.*field).size();
    size += text + (text < kLongText ? 0 : sizeof(std::uint32_t));
  }
  if (!q.levels.unset()) {
    for (const auto& level : q.levels) size += textSize(level);
  }
  return size;
}

char* packQuote(const Quote& q, char* out) {
  *out++ = static_cast<char>(q.pending);
  *out++ = q.levels.unset() ? 0 : 1;
  // Host byte order, read back by unpackQuote with the same memcpy.
  std::memcpy(out, &q.changeFlags, sizeof q.changeFlags);
  out += sizeof q.changeFlags;
  for (auto field : kNamed) out = writeText(q.*field, out);
  if (!q.levels.unset()) {
    for (const auto& level : q.levels) out = writeText(level, out);
  }
  return out;
}

char* packQuoteInRoom(const Quote& q, char* out) {
  *out++ = static_cast<char>(q.pending);
  *out++ = q.levels.unset() ? 0 : 1;
  std::memcpy(out, &q.changeFlags, sizeof q.changeFlags);
  out += sizeof q.changeFlags;
  for (auto field : kNamed) {
    const std::string& text = q.*field;
    const std::size_t size = text.size();
    // kPackSlack bytes are copied whatever the length, so the output needs that room past the
    // packed size; the next field overwrites the excess.
    if (size < kPackSlack) {
      // A string's bytes are readable up to its room, at least 16 bytes.
      *out = static_cast<char>(size);
      std::memcpy(out + 1, text.data(), kPackSlack);
      out += 1 + size;
    } else if (size <= 2 * kPackSlack) {
      *out = static_cast<char>(size);
      std::memcpy(out + 1, text.data(), kPackSlack);
      std::memcpy(out + 1 + size - kPackSlack, text.data() + size - kPackSlack, kPackSlack);
      out += 1 + size;
    } else {
      out = writeText(text, out);
    }
  }
  if (!q.levels.unset()) {
    for (const auto& level : q.levels) out = writeText(level, out);
  }
  return out;
}

const char* unpackQuote(const char* in, Quote& q) {
  q.pending = static_cast<std::uint8_t>(*in++);
  const bool levels = *in++ != 0;
  std::memcpy(&q.changeFlags, in, sizeof q.changeFlags);
  in += sizeof q.changeFlags;
  for (auto field : kNamed) in = readText(in, q.*field);
  if (levels) {
    for (auto& level : q.levels) in = readText(in, level);
  } else {
    // Clears depth left over from an earlier unpack into the same quote.
    q.levels = DepthLevels{};
  }
  return in;
}

}  // namespace velmora::market
