#pragma once

#include <string>
#include <string_view>

// The socket boundary of the sandbox: texts are UTF-8 inside and GBK on the
// wire; each outgoing message is framed either by its own "#@" end or by a
// "^^<length>~~" header (length in bytes of the GBK payload).
namespace velmora::sandbox::wire {

enum class Framing { Hash, Caret };

// GBK bytes of a UTF-8 text; a character GBK lacks becomes "?".
std::string toWire(std::string_view utf8);
// UTF-8 of received GBK bytes; a byte that does not convert becomes U+FFFD.
std::string fromWire(std::string_view gbk);

// The bytes to write for one message. Hash framing appends "#@" when the
// text does not already end with it.
std::string frame(std::string_view utf8Text, Framing framing);

}  // namespace velmora::sandbox::wire
