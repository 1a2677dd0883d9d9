/*
 * Splits one cut request into its fields. commandWord takes the prefix up to and including the
 * first "@", and requestFields cuts what follows it at a separator. loginFields strips the closing
 * "#@" and reuses requestFields with "#" to build a key-to-value map.
 */
#include "sandbox/request_fields.h"

namespace velmora::sandbox {

std::string_view commandWord(std::string_view request) {
  std::size_t at = request.find('@');
  return at == std::string_view::npos ? std::string_view{} : request.substr(0, at + 1);
}

std::vector<std::string> requestFields(std::string_view request, char separator) {
  std::vector<std::string> out;
  std::string_view body = request.substr(commandWord(request).size());
  std::size_t start = 0;
  // A final separator leaves start equal to body.size(), so no empty last piece is added, but an
  // empty piece between two separators is kept: "a||b" gives a, "", b.
  while (start < body.size()) {
    std::size_t at = body.find(separator, start);
    if (at == std::string_view::npos) {
      out.emplace_back(body.substr(start));
      break;
    }
    out.emplace_back(body.substr(start, at - start));
    start = at + 1;
  }
  return out;
}

std::map<std::string, std::string> loginFields(std::string_view request) {
  std::string_view body = request;
  if (body.ends_with("#@")) body.remove_suffix(2);
  std::map<std::string, std::string> out;
  std::string text(body);
  for (const auto& piece : requestFields(text, '#')) {
    if (piece.empty()) continue;
    std::size_t colon = piece.find(':');
    if (colon == std::string::npos) continue;
    // try_emplace keeps the first value of a repeated key.
    out.try_emplace(piece.substr(0, colon), piece.substr(colon + 1));
  }
  return out;
}

}  // namespace velmora::sandbox
