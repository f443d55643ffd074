/*
 * Holds an INI file in memory as ordered sections of normalized lines, loads it from a work file
 * in the encoding its byte-order mark shows, and writes it back through UpdateFile. Sections live
 * in sections_ as unique pointers, so the Section pointers kept in index_ under each case-folded
 * name stay valid while sections are added; EraseSection rebuilds the index. Keys are matched
 * case-insensitively through WantedKey and Line::HasKey. Each keyed line is stored as "key=value"
 * with key_size marking the '=', so values are read and replaced by offset. Reads give the
 * fallback when the section, the key or a parseable value is missing.
 */
#include "core/ini_file.h"

#include "core/file_bytes.h"
#include "core/text_utils.h"
#include "core/work_file_text.h"
#include "platform/file_system.h"
#include "platform/locale_info.h"
#include "platform/text.h"

namespace tav {

namespace {

// Text of a work file in its own encoding: a UTF-16LE or UTF-8 byte-order mark
// says so, anything else is the ANSI code page.
std::string DecodeFileText(const std::string& bytes) {
  // FF FE is stripped and the rest decoded from UTF-16LE; EF BB BF is stripped and the rest kept
  // as UTF-8.
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
      static_cast<uint8_t>(bytes[1]) == 0xFE) {
    return Utf16leBytesToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()) + 2, bytes.size() - 2);
  }
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    return bytes.substr(3);
  return platform::AnsiToUtf8(bytes);
}

}  // namespace

TMemIniFile::WantedKey::WantedKey(std::string_view key) : text(key), ascii(IsAscii(key)) {}

void TMemIniFile::Line::SetKeySize(size_t size) {
  // The ASCII flag is recomputed with the size because HasKey's length shortcut depends on it.
  key_size = size;
  ascii_key = IsAscii(key());
}

bool TMemIniFile::Line::HasKey(const WantedKey& wanted) const {
  // Keyless lines never match. When both keys are ASCII, a different length rules out a match at
  // once; with non-ASCII text, folding can change lengths, so the full comparison runs.
  if (key_size == 0 || (key_size != wanted.text.size() && ascii_key && wanted.ascii))
    return false;
  return EqualsFolded(key(), wanted.text);
}

bool TMemIniFile::Line::Make(std::string_view raw, Line* l) {
  const std::string_view line = TrimView(raw);
  // Blank lines and ';' comments yield no line; false tells callers to drop them.
  if (line.empty() || line[0] == ';')
    return false;
  const size_t eq = line.find('=');
  // A line without '=' is kept as text with key size 0, so it is listed but never matched as a
  // key.
  if (eq == std::string_view::npos) {
    l->text = line;
    l->SetKeySize(0);
    return true;
  }
  const std::string_view key = TrimView(line.substr(0, eq));
  const std::string_view value = TrimView(line.substr(eq + 1));
  l->text.clear();
  l->text.reserve(key.size() + 1 + value.size());
  // Blanks around key and value are removed, so " Name = x " is stored as "Name=x" with key size
  // 4, and the value always starts at key_size + 1.
  l->text.append(key).append(1, '=').append(value);
  l->SetKeySize(key.size());
  return true;
}

void TMemIniFile::AppendLines(std::string_view section, const std::vector<std::string>& lines) {
  // The section is created when missing, and the lines get the same normalization as loaded text.
  Section& s = AddSection(section);
  s.lines.reserve(s.lines.size() + lines.size());
  for (const std::string& raw : lines) {
    Line l;
    if (Line::Make(raw, &l))
      s.lines.push_back(std::move(l));
  }
}

TMemIniFile::TMemIniFile(std::string file_name) : file_name_(std::move(file_name)) {
  // An empty name gives an empty file; an unreadable file leaves it empty too.
  if (file_name_.empty())
    return;
  std::string bytes;
  if (ReadFileBytes(file_name_, &bytes))
    SetText(DecodeFileText(bytes));
}

TMemIniFile::~TMemIniFile() = default;
TMemIniFile::TMemIniFile(TMemIniFile&&) noexcept = default;
TMemIniFile& TMemIniFile::operator=(TMemIniFile&&) noexcept = default;

void TMemIniFile::Reindex() {
  index_.clear();
  // Names are unique because AddSection returns the existing section for a name that is already
  // present.
  for (auto& s : sections_)
    index_.emplace(FoldCase(s->name), s.get());
}

TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) {
  const auto it = index_.find(FoldCase(name));
  return it == index_.end() ? nullptr : it->second;
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const {
  const auto it = index_.find(FoldCase(name));
  return it == index_.end() ? nullptr : it->second;
}

TMemIniFile::Section& TMemIniFile::AddSection(std::string_view name) {
  // A name that folds to an existing one returns that section, so "[Main]" and "[MAIN]" share
  // lines.
  if (Section* existing = FindSection(name))
    return *existing;
  sections_.push_back(std::make_unique<Section>());
  sections_.back()->name = name;
  index_.emplace(FoldCase(name), sections_.back().get());
  return *sections_.back();
}

void TMemIniFile::SetText(std::string_view text) {
  Clear();
  Section* current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view line = TrimView(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';')
      continue;
    if (line.front() == '[' && line.back() == ']') {
      // A repeated header continues the existing section.
      current = &AddSection(TrimView(line.substr(1, line.size() - 2)));
      continue;
    }
    // Lines before the first header are dropped.
    if (!current)
      continue;
    Line l;
    if (Line::Make(line, &l))
      current->lines.push_back(std::move(l));
  }
}

std::string TMemIniFile::GetText() const {
  size_t size = 0;
  for (const auto& s : sections_) {
    // 6 covers "[", "]" and two CR LF pairs, one after the header and one for the blank line after
    // the section; each line adds its own CR LF.
    size += s->name.size() + 6;
    for (const Line& l : s->lines)
      size += l.text.size() + 2;
  }
  std::string out;
  out.reserve(size);
  for (const auto& s : sections_) {
    out.append(1, '[').append(s->name).append("]\r\n");
    for (const Line& l : s->lines)
      out.append(l.text).append("\r\n");
    out.append("\r\n");
  }
  return out;
}

std::string TMemIniFile::ReadString(std::string_view section,
                                    std::string_view key,
                                    std::string_view fallback) const {
  if (const Section* s = FindSection(section)) {
    const WantedKey wanted(key);
    for (const Line& l : s->lines) {
      if (l.HasKey(wanted))
        return l.text.substr(l.key_size + 1);
    }
  }
  return std::string(fallback);
}

int64_t TMemIniFile::ReadInteger(std::string_view section,
                                 std::string_view key,
                                 int64_t fallback) const {
  return StrToIntDef(ReadString(section, key, ""), fallback);
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  // Any nonzero number is true.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

DateTime TMemIniFile::ReadDate(std::string_view section,
                               std::string_view key,
                               DateTime fallback,
                               const TFormatSettings& fs) const {
  DateTime value = 0;
  const std::string text = ReadString(section, key, "");
  // An empty or unparseable value gives the fallback; fs must match the settings WriteDate used.
  return (!text.empty() && TryStrToDate(text, fs, &value)) ? value : fallback;
}

double TMemIniFile::ReadFloat(std::string_view section,
                              std::string_view key,
                              double fallback,
                              const TFormatSettings& fs) const {
  double value = 0;
  const std::string text = ReadString(section, key, "");
  return (!text.empty() && TryStrToFloat(text, fs, &value)) ? value : fallback;
}

void TMemIniFile::WriteString(std::string_view section,
                              std::string_view key,
                              std::string_view value) {
  Section& s = AddSection(section);
  const WantedKey wanted(key);
  for (Line& l : s.lines) {
    if (l.HasKey(wanted)) {
      // An existing key keeps its stored spelling and position; only the text after '=' is
      // replaced.
      l.text.resize(l.key_size + 1);
      l.text.append(value);
      return;
    }
  }
  // A new key is appended as given, without trimming.
  Line l;
  l.text.reserve(key.size() + 1 + value.size());
  l.text.append(key).append(1, '=').append(value);
  l.SetKeySize(key.size());
  s.lines.push_back(std::move(l));
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void TMemIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TMemIniFile::WriteDate(std::string_view section,
                            std::string_view key,
                            DateTime value,
                            const TFormatSettings& fs) {
  WriteString(section, key, DateToStr(value, fs));
}

void TMemIniFile::WriteFloat(std::string_view section,
                             std::string_view key,
                             double value,
                             const TFormatSettings& fs) {
  WriteString(section, key, FloatToStr(value, fs));
}

std::vector<std::string> TMemIniFile::ReadSections() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const auto& s : sections_)
    names.push_back(s->name);
  return names;
}

std::vector<std::string> TMemIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section)) {
    for (const Line& l : s->lines) {
      // Lines without '=' are skipped.
      if (l.key_size > 0)
        keys.emplace_back(l.key());
    }
  }
  return keys;
}

std::vector<std::string> TMemIniFile::ReadSectionValues(std::string_view section) const {
  std::vector<std::string> lines;
  if (const Section* s = FindSection(section)) {
    // Whole lines, keyless ones included.
    for (const Line& l : s->lines)
      lines.push_back(l.text);
  }
  return lines;
}

// The views point into the section's lines and become invalid after any change to that section or
// to the file.
std::vector<std::string_view> TMemIniFile::SectionLineViews(std::string_view section) const {
  std::vector<std::string_view> lines;
  if (const Section* s = FindSection(section)) {
    lines.reserve(s->lines.size());
    for (const Line& l : s->lines)
      lines.push_back(l.text);
  }
  return lines;
}

bool TMemIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(std::string_view section, std::string_view key) const {
  if (const Section* s = FindSection(section)) {
    const WantedKey wanted(key);
    for (const Line& l : s->lines) {
      if (l.HasKey(wanted))
        return true;
    }
  }
  return false;
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
  if (Section* s = FindSection(section)) {
    const WantedKey wanted(key);
    // Only the first matching line is removed.
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
      if (it->HasKey(wanted)) {
        s->lines.erase(it);
        return;
      }
    }
  }
}

void TMemIniFile::EraseSection(std::string_view section) {
  const std::string folded = FoldCase(section);
  for (auto it = sections_.begin(); it != sections_.end(); ++it) {
    // The sections are searched one by one by folded name, and the index then drops the erased
    // pointer.
    if (FoldCase((*it)->name) == folded) {
      sections_.erase(it);
      Reindex();
      return;
    }
  }
}

void TMemIniFile::ClearSection(std::string_view section) {
  // The section stays, empty, and is still written as a header.
  if (Section* s = FindSection(section))
    s->lines.clear();
}

void TMemIniFile::Clear() {
  sections_.clear();
  index_.clear();
}

bool TMemIniFile::UpdateFile(int32_t* error) const {
  return SaveWorkFileText(file_name_, GetText(), error);
}

}  // namespace tav
