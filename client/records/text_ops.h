#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text operations every decoder cuts replies with. Views returned here
// point into the text passed in: keep that text alive while using them.
// All work is linear in the text; nothing here throws on odd input.
namespace velmora::gateway::wire {

// Pieces between occurrences of the separator, left to right. Empty pieces
// between adjacent separators and before a leading separator count; a final
// separator adds no trailing empty piece. An empty text gives one empty
// piece; a text not longer than the separator gives one piece, the text.
std::vector<std::string_view> split(std::string_view text, std::string_view separator);

// The replies one message holds: the text cut behind every "#@", each reply
// keeping its "#@"; text behind the last "#@" is one more reply. An empty
// text holds none.
std::vector<std::string_view> replies(std::string_view text);

// The n-th piece (from 0) of the text cut at "@"; empty when there are fewer.
std::string_view field(std::string_view text, std::size_t n);

// The text behind the last "@"; the whole text when it has none.
std::string_view tail(std::string_view text);

// Repeatedly the text between the first "[" and the first "]" behind the
// previous item, while both exist and the "]" is not before the "[". Stops
// after `limit` items.
std::vector<std::string_view> bracketItems(std::string_view text, std::size_t limit = SIZE_MAX);

inline bool contains(std::string_view text, std::string_view tag) {
  return text.find(tag) != std::string_view::npos;
}

// The text with every occurrence of the tag taken out (one left-to-right pass).
std::string removeAll(std::string_view text, std::string_view tag);
// The text with every occurrence of one character taken out.
std::string removeChar(std::string_view text, char c);

// Leading and trailing white space removed.
std::string_view trim(std::string_view text);

// Numbers as the C library reads them: leading white space, a sign, then as
// many digits as there are; a text without a number reads 0. Results
// saturate instead of overflowing. Independent of the process locale.
std::int64_t readInteger(std::string_view text);
std::int32_t readInt32(std::string_view text);
double readNumber(std::string_view text);

// "%f" of the value (six decimals, "." as the point) whatever the locale.
std::string formatFixed(double value);
// The same text written into an existing string, reusing its room.
void assignFixed(std::string& target, double value);

// The wire counts in GBK bytes: ASCII characters take one, every other
// character two. These cut a UTF-8 text to at most `bytes` GBK bytes from the
// front or the back, never inside a character.
std::string_view gbkHead(std::string_view utf8, std::size_t bytes);
std::string_view gbkTail(std::string_view utf8, std::size_t bytes);

}  // namespace velmora::gateway::wire
