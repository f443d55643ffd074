/*
 * Trimming, splitting and integer parsing on raw bytes, with no locale involved.
 */
#include "inf/inf_text.h"

#include <charconv>

namespace tav::inf_text {

namespace {

// The unsigned cast keeps bytes 0x80 and up (UTF-8 sequences) from counting as blank; every byte
// up to space, NUL and tab included, does.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin]))
    ++begin;
  while (end > begin && IsBlank(text[end - 1]))
    --end;
  return std::string(text.substr(begin, end - begin));
}

std::string TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1]))
    --end;
  return std::string(text.substr(0, end));
}

// Always returns at least one part and keeps empty ones: "a,,b" gives three parts, an empty text
// one empty part.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

bool TryParseInt(std::string_view text, int64_t* value) {
  // std::from_chars rejects a leading '+', so it is removed first; a lone sign then leaves nothing
  // and fails, as do overflow and trailing characters.
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  if (text.empty())
    return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace tav::inf_text
