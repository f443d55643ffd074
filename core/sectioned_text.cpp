/*
 * Builds the whole file in one string, while spans record where each section's name and lines lie
 * in it. BeginSection closes the open section by appending its empty line, and Text closes the
 * last one. Lookups resolve a name through an index of views into the text. The index is built on
 * demand: rebuilt when the buffer has moved, otherwise extended with new spans. ReadValue scans
 * one section's lines in order.
 */
#include "core/sectioned_text.h"

#include <charconv>
#include <cstring>

#include "core/text_utils.h"
#include "core/work_file_text.h"
#include "platform/text.h"

namespace tav {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

void SectionedText::EndSection() {
  // Only an open last section is closed, so a second call (Text, then UpdateFile) adds no second
  // empty line.
  if (spans_.empty() || spans_.back().end != kOpen)
    return;
  spans_.back().end = text_.size();
  text_.append(kLineEnd);
}

void SectionedText::BeginSection(std::string_view name) {
  EndSection();
  Span span;
  // The +1 skips "["; on an empty text, name "A" gives name 1, size 1 and begin 5, after
  // "[A]\r\n".
  span.name = text_.size() + 1;
  span.name_size = name.size();
  text_.append(1, '[').append(name).append("]").append(kLineEnd);
  span.begin = text_.size();
  spans_.push_back(span);
}

void SectionedText::Append(std::string_view key, std::string_view value) {
  // One resize and two copies per line: the scan writes about a hundred
  // thousand of them.
  const size_t at = text_.size();
  // Three extra bytes hold "=" and CR LF: key "k" with value "vv" takes 6 bytes.
  text_.resize(at + key.size() + value.size() + 3);
  char* out = text_.data() + at;
  std::memcpy(out, key.data(), key.size());
  out += key.size();
  *out++ = '=';
  std::memcpy(out, value.data(), value.size());
  out += value.size();
  *out++ = '\r';
  *out = '\n';
}

void SectionedText::AddValue(std::string_view key, std::string_view value) {
  Append(TrimView(key), TrimView(value));
}

void SectionedText::AddValue(std::string_view key, int64_t value) {
  char digits[24];
  // 24 chars hold the longest int64 (20 with its sign), so to_chars has room for any value.
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  Append(TrimView(key), std::string_view(digits, static_cast<size_t>(end - digits)));
}

void SectionedText::AddLine(std::string_view raw) {
  const std::string_view line = TrimView(raw);
  if (line.empty() || line[0] == ';')
    return;
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    text_.append(line).append(kLineEnd);
    return;
  }
  AddValue(line.substr(0, eq), line.substr(eq + 1));
}

const SectionedText::Span* SectionedText::Find(std::string_view name) const {
  // The index's views point into the buffer; after a reallocation they would dangle, so the index
  // starts over.
  if (indexed_text_ != text_.data()) {
    index_.clear();
    indexed_ = 0;
    indexed_text_ = text_.data();
  }
  index_.reserve(spans_.size());
  for (; indexed_ < spans_.size(); ++indexed_) {
    const Span& span = spans_[indexed_];
    index_.emplace(std::string_view(text_).substr(span.name, span.name_size), indexed_);
  }
  const auto it = index_.find(name);
  return it == index_.end() ? nullptr : &spans_[it->second];
}

void SectionedText::AddKeptLine(std::string_view line) {
  text_.append(line).append(kLineEnd);
}

bool SectionedText::SectionExists(std::string_view name) const {
  return Find(name) != nullptr;
}

std::string_view SectionedText::SectionLines(std::string_view name) const {
  const Span* span = Find(name);
  if (!span)
    return {};
  const size_t end = span->end == kOpen ? text_.size() : span->end;
  return std::string_view(text_).substr(span->begin, end - span->begin);
}

std::string SectionedText::ReadValue(std::string_view section, std::string_view key) const {
  std::string_view lines = SectionLines(section);
  while (!lines.empty()) {
    const size_t end = lines.find(kLineEnd);
    const std::string_view line = lines.substr(0, end);
    // The key must be followed directly by "=", so a key that prefixes a longer one ("ab" against
    // "abc=1") does not match.
    if (line.size() > key.size() && line[key.size()] == '=' &&
        EqualsFolded(line.substr(0, key.size()), key))
      return std::string(line.substr(key.size() + 1));
    if (end == std::string_view::npos)
      break;
    lines.remove_prefix(end + kLineEnd.size());
  }
  return {};
}

std::string_view SectionedText::Text() {
  EndSection();
  return text_;
}

bool SectionedText::UpdateFile(int32_t* error) {
  return SaveWorkFileText(file_name_, Text(), error);
}

}  // namespace tav
