#pragma once

#include <string>
#include <string_view>

namespace velmora::sandbox {

// What the sandbox echoes of a customer's text (order code, price, client
// reference): at most 64 bytes of whole characters, without control bytes,
// without the separators of its replies ("#|@&[]:") and without the frame
// marks "^" and "~", so that no echo can change how a reply is cut or framed.
std::string cleanEcho(std::string_view text);

// The characters no echoed or listed text may hold.
inline constexpr std::string_view kWireMarks = "#|@&[]:^~";

}  // namespace velmora::sandbox
