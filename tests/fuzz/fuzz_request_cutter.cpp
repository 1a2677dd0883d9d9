// The sandbox's request cutter on arbitrary bytes: never a crash, never a
// request or a held buffer past the limit, and the same requests whether the
// bytes come at once or in reads of varying size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/request_cutter.h"

using velmora::sandbox::RequestCutter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> whole;
  RequestCutter once;
  once.append(input, whole);
  once.flush(whole);

  std::vector<std::string> pieces;
  RequestCutter cutter;
  std::size_t pos = 0;
  unsigned step = 0;
  while (pos < input.size()) {
    std::size_t n = 1 + (static_cast<unsigned char>(input[pos]) + step * 31u) % 97u;
    if (n > input.size() - pos) n = input.size() - pos;
    cutter.append(input.substr(pos, n), pieces);
    if (cutter.buffered() > RequestCutter::kMaxRequest) std::abort();
    pos += n;
    ++step;
  }
  cutter.flush(pieces);
  if (pieces != whole) std::abort();
  for (const auto& request : whole) {
    if (request.size() > RequestCutter::kMaxRequest) std::abort();
  }
  return 0;
}
