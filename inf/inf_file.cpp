/*
 * Parses INF text into sections of lines whose keys and comma-separated fields have their %string%
 * references resolved, and answers queries on them. FromText runs Parse, CollectStrings and
 * ResolveLines in that order: strings can only be collected once the sections exist, and lines can
 * only be resolved once the strings are known. Parse also keeps a second, INI-style view of the
 * raw lines for ReadIniValue. Sections are indexed by folded name, so repeated headers, or headers
 * differing only in case, fill one section.
 */
#include "inf/inf_file.h"

#include <cstdio>

#include "inf/inf_encoding.h"
#include "inf/inf_text.h"
#include "platform/text.h"

namespace tav {

namespace {

using inf_text::Split;
using inf_text::Trim;
using inf_text::TrimRight;

// CR, LF and CR LF each end a line; empty lines are kept, and a final terminator adds no empty
// last line.
std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n')
      continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  if (start < text.size())
    lines.emplace_back(text.substr(start));
  return lines;
}

std::string StripComment(std::string_view line) {
  bool quoted = false;
  // A semicolon between double quotes is text, not the start of a comment.
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"')
      quoted = !quoted;
    if (line[i] == ';' && !quoted)
      return std::string(line.substr(0, i));
  }
  return std::string(line);
}

// Physical lines to logical ones: comments gone, continuations joined.
std::vector<std::string> LogicalLines(const std::vector<std::string>& physical) {
  std::vector<std::string> logical;
  std::string pending;
  bool continuing = false;
  for (const std::string& line : physical) {
    std::string text = TrimRight(StripComment(line));
    // A trailing backslash, once the comment is gone, joins the line with the next; only the ends
    // of the joined text are trimmed, so blanks at the join remain.
    const bool continues = !text.empty() && text.back() == '\\';
    if (continues)
      text.pop_back();
    pending = continuing ? pending + text : text;
    continuing = continues;
    if (!continuing)
      logical.push_back(Trim(pending));
  }
  // A continuation on the last line is still kept. Empty logical lines are kept too; Parse skips
  // them.
  if (continuing)
    logical.push_back(Trim(pending));
  return logical;
}

// Positions of a separator outside double quotes.
std::vector<std::string> SplitOutsideQuotes(std::string_view text, char separator) {
  std::vector<std::string> parts;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"')
      quoted = !quoted;
    if (text[i] == separator && !quoted) {
      parts.push_back(Trim(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  // There is always at least one part: "a,,b" gives "a", "" and "b", and empty text gives one
  // empty part.
  parts.push_back(Trim(text.substr(start)));
  return parts;
}

size_t FindOutsideQuotes(std::string_view text, char c) {
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"')
      quoted = !quoted;
    if (text[i] == c && !quoted)
      return i;
  }
  return std::string_view::npos;
}

// Quotes removed ("" inside quotes is one quote), nothing replaced.
std::string Unquote(std::string_view text) {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') {
      out += text[i];
    } else if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
      out += '"';
      ++i;
    } else {
      quoted = !quoted;
    }
  }
  return out;
}

bool ParseDate(std::string_view text, std::string* date) {
  // Month, day and year are split at "/", or else at "-". The year must have four digits and be at
  // least 1980, and any day up to 31 passes in any month. The result is written as year-month-day
  // with zero padding.
  std::vector<std::string> parts = Split(Trim(text), '/');
  if (parts.size() != 3)
    parts = Split(Trim(text), '-');
  int64_t month = 0, day = 0, year = 0;
  if (parts.size() != 3 || !inf_text::TryParseInt(parts[0], &month) ||
      !inf_text::TryParseInt(parts[1], &day) || !inf_text::TryParseInt(parts[2], &year) ||
      parts[2].size() != 4) {
    return false;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1980)
    return false;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", static_cast<int>(year),
                static_cast<int>(month), static_cast<int>(day));
  *date = buffer;
  return true;
}

// Lines returns a reference, so an unknown section needs an empty list that lives for the whole
// program.
const std::vector<InfLine>& NoLines() {
  static const std::vector<InfLine> none;
  return none;
}

}  // namespace

InfFile::InfFile() = default;
InfFile::~InfFile() = default;
// A move leaves the section objects in place, as they are owned through unique_ptr, so the raw
// pointers in index_ stay valid.
InfFile::InfFile(InfFile&&) noexcept = default;
InfFile& InfFile::operator=(InfFile&&) noexcept = default;

InfFile InfFile::FromText(std::string_view text, std::string_view locale) {
  InfFile inf;
  inf.Parse(text);
  inf.CollectStrings(locale);
  inf.ResolveLines();
  return inf;
}

InfFile InfFile::FromBytes(std::string_view bytes, uint32_t code_page, std::string_view locale) {
  return FromText(DecodeInfBytes(bytes, code_page), locale);
}

InfSection* InfFile::Section(std::string_view name) {
  // Creates the section on first use; its name keeps the case of its first header.
  const auto it = index_.find(FoldCase(name));
  if (it != index_.end())
    return it->second;
  sections_.push_back(std::make_unique<InfSection>());
  sections_.back()->name = name;
  index_.emplace(FoldCase(name), sections_.back().get());
  return sections_.back().get();
}

void InfFile::Parse(std::string_view text) {
  text_lines_ = SplitTextLines(text);
  // The INI view is built from the physical lines, before comments and continuations are handled.
  ParseIniView();
  InfSection* current = nullptr;
  for (const std::string& line : LogicalLines(text_lines_)) {
    if (line.empty())
      continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // Without a closing bracket, the rest of the line is the name.
      current = Section(Trim(line.substr(1, close == std::string::npos ? close : close - 1)));
      continue;
    }
    // Lines before the first section header are dropped.
    if (!current)
      continue;
    InfLine l;
    // The key ends at the first "=" outside quotes; a line without one keeps all its text as the
    // value and has no key.
    const size_t eq = FindOutsideQuotes(line, '=');
    l.has_key = eq != std::string::npos;
    l.raw_key = l.has_key ? Trim(line.substr(0, eq)) : std::string();
    l.raw_value = l.has_key ? Trim(line.substr(eq + 1)) : line;
    current->lines.push_back(std::move(l));
  }
}

void InfFile::CollectStrings(std::string_view locale) {
  auto collect = [this](std::string_view section) {
    const auto it = index_.find(FoldCase(section));
    if (it == index_.end())
      return;
    for (const InfLine& l : it->second->lines) {
      // Keys are unquoted and folded, and values unquoted but not resolved. A later key, including
      // one of the locale section, overwrites an earlier one.
      if (l.has_key)
        strings_[FoldCase(Unquote(l.raw_key))] = Unquote(l.raw_value);
    }
  };
  collect("Strings");
  if (!locale.empty())
    collect("Strings." + std::string(locale));
}

void InfFile::ResolveLines() {
  for (auto& section : sections_) {
    for (InfLine& l : section->lines) {
      if (l.has_key)
        l.key = Resolve(l.raw_key);
      // A keyed line with an empty value gets no fields; a line without a key always gets at least
      // one.
      if (!l.has_key || !l.raw_value.empty()) {
        for (const std::string& field : SplitOutsideQuotes(l.raw_value, ',')) {
          l.fields.push_back(Resolve(field));
        }
      }
    }
  }
}

std::string InfFile::Resolve(std::string_view raw) const {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '"') {
      if (quoted && i + 1 < raw.size() && raw[i + 1] == '"') {
        out += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
      continue;
    }
    // A "%" without a closing "%" is copied as it stands. References are replaced between quotes
    // too.
    const size_t close = c == '%' ? raw.find('%', i + 1) : std::string_view::npos;
    if (close == std::string_view::npos) {
      out += c;
      continue;
    }
    const std::string_view key = raw.substr(i + 1, close - i - 1);
    const auto it = key.empty() ? strings_.end() : strings_.find(FoldCase(key));
    // "%%" gives one "%", a known key its string, and an unknown key stays with its percent signs:
    // with Mfg defined as X, "%Mfg% %Other%" gives "X %Other%".
    if (key.empty()) {
      out += '%';
    } else if (it != strings_.end()) {
      out += it->second;
    } else {
      out += raw.substr(i, close - i + 1);
    }
    i = close;
  }
  return out;
}

std::vector<std::string> InfFile::SectionNames() const {
  std::vector<std::string> names;
  for (const auto& s : sections_)
    names.push_back(s->name);
  return names;
}

bool InfFile::HasSection(std::string_view name) const {
  return index_.count(FoldCase(name)) != 0;
}

const std::vector<InfLine>& InfFile::Lines(std::string_view section) const {
  const auto it = index_.find(FoldCase(section));
  return it == index_.end() ? NoLines() : it->second->lines;
}

const InfLine* InfFile::FindLine(std::string_view section, std::string_view key) const {
  const std::string folded = FoldCase(key);
  for (const InfLine& l : Lines(section)) {
    // Lines are compared by their resolved key; the first match wins.
    if (l.has_key && FoldCase(l.key) == folded)
      return &l;
  }
  return nullptr;
}

std::string InfFile::Value(std::string_view section, std::string_view key) const {
  const InfLine* line = FindLine(section, key);
  return line && !line->fields.empty() ? line->fields[0] : std::string();
}

std::string InfFile::String(std::string_view key) const {
  const auto it = strings_.find(FoldCase(key));
  return it == strings_.end() ? std::string() : it->second;
}

bool InfFile::HasString(std::string_view key) const {
  return strings_.count(FoldCase(key)) != 0;
}

// As an INI file reads the text: "[name]" lines open sections, a line with
// "=" is a key and its value (both trimmed), nothing else is interpreted.
void InfFile::ParseIniView() {
  std::vector<std::pair<std::string, std::string>>* current = nullptr;
  for (const std::string& raw : text_lines_) {
    const std::string line = Trim(raw);
    // Here a comment is only a line starting with ";", and a "[" line that does not end in "]" is
    // read like any other line.
    if (line.empty() || line[0] == ';')
      continue;
    if (line.front() == '[' && line.back() == ']') {
      // Repeated headers append to the same section's pairs.
      current = &ini_[FoldCase(Trim(std::string_view(line).substr(1, line.size() - 2)))];
      continue;
    }
    const size_t eq = line.find('=');
    if (current && eq != std::string::npos)
      current->emplace_back(FoldCase(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)));
  }
}

std::string InfFile::ReadIniValue(std::string_view section, std::string_view key) const {
  std::string value;
  const auto it = ini_.find(FoldCase(section));
  if (it != ini_.end()) {
    const std::string folded = FoldCase(key);
    for (const auto& [k, v] : it->second) {
      // The first pair with the key wins.
      if (k == folded) {
        value = v;
        break;
      }
    }
  }
  // The INI view ignores quotes, so the value is cut at its first semicolon, even one between
  // quotes.
  const size_t semicolon = value.find(';');
  return semicolon == std::string::npos ? value : Trim(value.substr(0, semicolon));
}

bool InfFile::IniSectionExists(std::string_view section) const {
  return ini_.count(FoldCase(section)) != 0;
}

InfDriverVer InfFile::DriverVer() const {
  InfDriverVer result;
  const InfLine* line = FindLine("Version", "DriverVer");
  if (!line || line->fields.empty())
    return result;
  std::string date;
  // An unparsable date leaves the date unset, while the version is still taken.
  if (ParseDate(line->fields[0], &date))
    result.date = date;
  if (line->fields.size() > 1)
    result.version = line->fields[1];
  return result;
}

std::vector<InfManufacturer> InfFile::Manufacturers() const {
  std::vector<InfManufacturer> list;
  for (const InfLine& l : Lines("Manufacturer")) {
    if (l.fields.empty() || l.fields[0].empty())
      continue;
    InfManufacturer m;
    m.models = l.fields[0];
    // A line without a key uses its models section as its name; empty decorations are dropped.
    m.name = l.has_key ? l.key : m.models;
    for (size_t i = 1; i < l.fields.size(); ++i) {
      if (!l.fields[i].empty())
        m.decorations.push_back(l.fields[i]);
    }
    list.push_back(std::move(m));
  }
  return list;
}

std::string InfFile::ModelsSection(const InfManufacturer& m, const InfTarget& target) const {
  const int chosen = ChooseInfDecoration(m.decorations, target);
  std::string name;
  // A chosen decoration gives "models.decoration". Without one, the plain models section is used
  // only when the target allows it. Either name is returned only when that section exists.
  if (chosen >= 0) {
    name = m.models + "." + m.decorations[static_cast<size_t>(chosen)];
  } else if (InfTargetUsesUndecoratedModels(target)) {
    name = m.models;
  }
  return !name.empty() && HasSection(name) ? name : std::string();
}

std::vector<InfModel> InfFile::Models(const InfManufacturer& m, const InfTarget& target) const {
  std::vector<InfModel> models;
  const std::string section = ModelsSection(m, target);
  if (section.empty())
    return models;
  for (const InfLine& l : Lines(section)) {
    // Each keyed line is one model: its key is the description, its first field the install
    // section and its remaining non-empty fields the IDs.
    if (!l.has_key || l.fields.empty())
      continue;
    InfModel model;
    model.description = l.key;
    model.install_section = l.fields[0];
    for (size_t i = 1; i < l.fields.size(); ++i) {
      if (!l.fields[i].empty())
        model.ids.push_back(l.fields[i]);
    }
    models.push_back(std::move(model));
  }
  return models;
}

}  // namespace tav
