#pragma once

#include <cstddef>

#include "client/records/quote.h"

// A quote as one run of bytes: pending, whether depth levels follow, the
// change flags, then each of its texts (18 named, then the 20 levels when
// written) as a length and the bytes. A length below 255 takes one byte; a
// longer one is 255 and four bytes. Keeping quotes this way costs a few
// small copies instead of forty string copies.
namespace velmora::market {

std::size_t packedSize(const Quote& q);
// Writes packedSize(q) bytes at out; returns the end.
char* packQuote(const Quote& q, char* out);
// The same into room of packedSize(q) + kPackSlack bytes, quicker: short
// texts are copied a fixed width at a time, which may write past the end.
inline constexpr std::size_t kPackSlack = 16;
char* packQuoteInRoom(const Quote& q, char* out);
// Reads one packed quote at in into q; returns its end.
const char* unpackQuote(const char* in, Quote& q);

}  // namespace velmora::market
