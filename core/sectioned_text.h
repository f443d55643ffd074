// A large work file written as whole sections, one after the other, and
// kept as the file's own text: the scan writes tens of thousands of lines
// into "DevicesPlus.ini" and "Snapshot.ini" and copies some of its sections
// on into the packages' ".pre" files. A line is stored the way TMemIniFile
// keeps it (trimmed, a value trimmed on both sides of "="), so the saved
// file reads back line for line through TMemIniFile.
//
// Every section name is used once; section names are compared exactly. Lookups
// (SectionExists, SectionLines, ReadValue) may run beside one thread that
// reads the text or saves it, not beside another lookup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tav {

class SectionedText {
 public:
  explicit SectionedText(std::string file_name = {}) : file_name_(std::move(file_name)) {}
  SectionedText(SectionedText&&) noexcept = default;
  SectionedText& operator=(SectionedText&&) noexcept = default;
  SectionedText(const SectionedText&) = delete;
  SectionedText& operator=(const SectionedText&) = delete;

  const std::string& FileName() const { return file_name_; }

  // Starts "[name]"; the section before it ends with its empty line.
  void BeginSection(std::string_view name);
  // "key=value" in the current section.
  void AddValue(std::string_view key, std::string_view value);
  void AddValue(std::string_view key, int64_t value);
  // A line as a file's reader keeps it: empty and ";" lines are skipped.
  void AddLine(std::string_view line);
  // A line that already is so (one of TMemIniFile's lines), as it is.
  void AddKeptLine(std::string_view line);

  bool HasSections() const { return !spans_.empty(); }
  bool SectionExists(std::string_view name) const;
  // The section's lines, each ending in CR LF, without its "[name]" line and
  // the empty line after it; empty for a missing section.
  std::string_view SectionLines(std::string_view name) const;
  // The value of the first line of the section with this key (without
  // regard to case, as TMemIniFile reads keys).
  std::string ReadValue(std::string_view section, std::string_view key) const;

  // The whole file: every section as "[name]", its lines and an empty line,
  // lines ending in CR LF. The last section ends here; add no lines after it.
  std::string_view Text();
  // Saved as work files are (SaveWorkFileText).
  bool UpdateFile(int32_t* error = nullptr);

 private:
  static constexpr size_t kOpen = static_cast<size_t>(-1);
  struct Span {
    size_t name = 0;  // where the name starts, after "["
    size_t name_size = 0;
    size_t begin = 0;    // first line
    size_t end = kOpen;  // after the last line; kOpen while lines are added
  };
  void EndSection();
  void Append(std::string_view key, std::string_view value);
  // The section of that name, through an index of the names made on the
  // first lookup after the text has grown (writing keeps no index).
  const Span* Find(std::string_view name) const;

  std::string file_name_;
  std::string text_;
  std::vector<Span> spans_;
  mutable std::unordered_map<std::string_view, size_t> index_;  // views into text_
  mutable const char* indexed_text_ = nullptr;  // text_.data() the index was made on
  mutable size_t indexed_ = 0;                  // the spans in the index
};

}  // namespace tav
