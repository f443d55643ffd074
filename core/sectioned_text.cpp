#include "core/sectioned_text.h"

#include <charconv>
#include <cstring>

#include "core/text_utils.h"
#include "core/work_file_text.h"

namespace tav {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

// The open section's place moves with the map's nodes; the moved-from text
// has none.
SectionedText::SectionedText(SectionedText&& other) noexcept
    : file_name_(std::move(other.file_name_)),
      text_(std::move(other.text_)),
      sections_(std::move(other.sections_)),
      open_(std::exchange(other.open_, nullptr)) {}

SectionedText& SectionedText::operator=(SectionedText&& other) noexcept {
  file_name_ = std::move(other.file_name_);
  text_ = std::move(other.text_);
  sections_ = std::move(other.sections_);
  open_ = std::exchange(other.open_, nullptr);
  return *this;
}

void SectionedText::EndSection() {
  if (!open_)
    return;
  open_->end = text_.size();
  text_.append(kLineEnd);
  open_ = nullptr;
}

void SectionedText::BeginSection(std::string_view name) {
  EndSection();
  text_.append(1, '[').append(name).append("]").append(kLineEnd);
  Span& span = sections_[std::string(name)];
  span.begin = span.end = text_.size();
  open_ = &span;
}

void SectionedText::Append(std::string_view key, std::string_view value) {
  // One resize and two copies per line: the scan writes about a hundred
  // thousand of them.
  const size_t at = text_.size();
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

bool SectionedText::SectionExists(std::string_view name) const {
  return sections_.count(std::string(name)) > 0;
}

std::string_view SectionedText::SectionLines(std::string_view name) const {
  const auto it = sections_.find(std::string(name));
  if (it == sections_.end())
    return {};
  const Span& span = it->second;
  const size_t end = &span == open_ ? text_.size() : span.end;
  return std::string_view(text_).substr(span.begin, end - span.begin);
}

std::string SectionedText::ReadValue(std::string_view section, std::string_view key) const {
  std::string_view lines = SectionLines(section);
  while (!lines.empty()) {
    const size_t end = lines.find(kLineEnd);
    const std::string_view line = lines.substr(0, end);
    if (line.size() > key.size() && line[key.size()] == '=' && line.substr(0, key.size()) == key)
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
