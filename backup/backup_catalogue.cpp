/*
 * Reads, edits and saves the backup catalogue kept as ini text in a backup folder. The constructor
 * reads the file's bytes and classifies them through DecodeCatalogueText, which checks each
 * character with Utf8SequenceAt; the resulting state decides whether Save may write later. Between
 * reading and saving, callers change the in-memory ini through WriteEntry and EraseBackup and read
 * it through the Lookup methods.
 */
#include "backup/backup_catalogue.h"

#include "core/file_bytes.h"
#include "core/file_utils.h"
#include "core/log_engine.h"
#include "core/text_utils.h"
#include "platform/file_system.h"
#include "platform/locale_info.h"

namespace tav {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// The pause before the second attempt to replace a catalogue that could not be renamed over.
constexpr uint32_t kSaveRetryMs = 1000;

// The length of the UTF-8 sequence at text[i]: 0 when it is not one, or
// when it is cut by the end of the text (*cut set).
size_t Utf8SequenceAt(std::string_view text, size_t i, bool* cut) {
  const auto b = static_cast<unsigned char>(text[i]);
  size_t length = 0;
  uint32_t code = 0, minimum = 0;
  // A NUL byte returns 0 so that it counts as not text; any other byte below 0x80 is a one-byte
  // sequence.
  if (b < 0x80)
    return b == 0 ? 0 : 1;
  if ((b & 0xE0) == 0xC0) {
    length = 2, code = b & 0x1F, minimum = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    length = 3, code = b & 0x0F, minimum = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    length = 4, code = b & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // Collects six bits from each continuation byte: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, a
  // two-byte sequence.
  for (size_t k = 1; k < length; ++k) {
    if (i + k >= text.size()) {
      *cut = true;
      return 0;
    }
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (c & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, under the two-byte minimum 0x80), values past the
  // last code point, and surrogates.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

}  // namespace

BackupCatalogue::State DecodeCatalogueText(std::string_view bytes, std::string* text) {
  text->clear();
  if (bytes.starts_with(kUtf8Mark))
    bytes.remove_prefix(kUtf8Mark.size());
  bool not_text = false;
  bool cut = false;
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = Utf8SequenceAt(bytes, i, &cut);
    if (cut)
      break;  // the file ends inside a character: nothing of it is kept
    // A byte that starts no valid sequence is converted on its own through the ANSI code page; a
    // NUL is dropped.
    if (length == 0) {
      not_text = true;
      if (bytes[i] != '\0')
        *text += platform::AnsiToUtf8(bytes.substr(i, 1));
      ++i;
      continue;
    }
    text->append(bytes.substr(i, length));
    i += length;
  }
  if (not_text)
    return BackupCatalogue::State::kNotText;
  // Not-text takes precedence over cut; a file whose last byte is not a line break is also cut
  // short, while an empty file, or one holding only the mark, is text.
  if (cut || (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r'))
    return BackupCatalogue::State::kCutShort;
  return BackupCatalogue::State::kText;
}

BackupCatalogue::BackupCatalogue(std::string_view backup_folder)
    : path_(IncludeTrailingBackslash(backup_folder) + std::string(kCatalogueFileName)) {
  ini_.SetFileName(path_);
  std::string bytes;
  if (!platform::FileExists(path_))
    return;
  if (!ReadFileBytes(path_, &bytes)) {
    // Present but unreadable: saving over it would lose it.
    XLog::Error("BackupCatalogue", "Cannot read file", 0, path_);
    state_ = State::kNotText;
    return;
  }
  std::string text;
  state_ = DecodeCatalogueText(bytes, &text);
  if (state_ == State::kNotText)
    XLog::Error("BackupCatalogue", "Not UTF-8 text", 0, path_);
  if (state_ == State::kCutShort)
    XLog::Error("BackupCatalogue", "Ends inside its last line", 0, path_);
  // Even a cut-short or not-text file is loaded, so the pages can still read what was decoded.
  ini_.SetText(text);
}

std::string BackupCatalogue::SectionName(std::string_view backup_name,
                                         std::string_view driver_name) {
  return std::string(backup_name) + "-" + std::string(driver_name);
}

std::string BackupCatalogue::LookupString(std::string_view backup_name,
                                          std::string_view driver_name,
                                          std::string_view key,
                                          std::string_view fallback) const {
  const std::string section = SectionName(backup_name, driver_name);
  // The combined section answers only when it holds the key; otherwise the section named by the
  // driver alone is read, and then the fallback.
  if (ini_.ValueExists(section, key))
    return ini_.ReadString(section, key, fallback);
  return ini_.ReadString(driver_name, key, fallback);
}

int64_t BackupCatalogue::LookupInteger(std::string_view backup_name,
                                       std::string_view driver_name,
                                       std::string_view key,
                                       int64_t fallback) const {
  const std::string section = SectionName(backup_name, driver_name);
  if (ini_.ValueExists(section, key))
    return ini_.ReadInteger(section, key, fallback);
  return ini_.ReadInteger(driver_name, key, fallback);
}

void BackupCatalogue::WriteEntry(const CatalogueEntry& e) {
  const std::string s = SectionName(e.backup_name, e.driver_name);
  ini_.WriteString(s, "DriverName", e.driver_name);
  ini_.WriteString(s, "BackupName", e.backup_name);
  ini_.WriteString(s, "BackupPath", e.backup_path);
  ini_.WriteInteger(s, "IconNumber", e.icon_number);
  ini_.WriteString(s, "DriverDate", e.driver_date);
  ini_.WriteString(s, "DriverVersion", e.driver_version);
  ini_.WriteString(s, "DriverProducer", e.driver_producer);
  ini_.WriteInteger(s, "WinVersion", e.win_version);
  ini_.WriteString(s, "HardwareID", e.hardware_id);
  ini_.WriteString(s, "ClassName", e.class_name);
  ini_.WriteString(s, "BackupDate", e.backup_date);
  ini_.WriteInteger(s, "BackupType", e.backup_type);
}

void BackupCatalogue::EraseBackup(std::string_view name) {
  // Matches on the BackupName value, with letter case significant, not on the section name.
  for (const std::string& section : ini_.ReadSections()) {
    if (ini_.ValueExists(section, "BackupName") &&
        ini_.ReadString(section, "BackupName", "") == name) {
      ini_.EraseSection(section);
    }
  }
}

bool BackupCatalogue::Save(const std::function<void(uint32_t)>& pause, int32_t* error) {
  int32_t ignored = 0;
  // Either the caller's error variable or a local one, so the code below can set it without
  // checking for null.
  int32_t& code = error ? *error : ignored;
  code = 0;
  if (!CanSave())
    return false;
  // The mark goes in front so the file reads back as UTF-8; DecodeCatalogueText drops it again.
  const std::string text = std::string(kUtf8Mark) + ini_.GetText();
  const std::string temp = path_ + ".saving";
  platform::File file;
  bool written = file.Open(temp, platform::File::kWrite, platform::File::kShareRead,
                           platform::File::kCreateAlways, &code) &&
                 file.Write(text.data(), text.size(), &code);
  // Closed before the rename, whether or not the write worked.
  file.Close();
  if (!written) {
    XLog::Error("BackupCatalogue.Save", "Cannot write file", code, temp);
    platform::DeleteFile(temp);
    return false;
  }
  // The rename replaces the old catalogue in one step when nothing holds it open.
  if (platform::MoveFile(temp, path_, true, &code))
    return true;
  XLog::Error("BackupCatalogue.Save", "Cannot replace file", code, path_);
  if (pause)
    pause(kSaveRetryMs);
  XFile::DeleteFile(path_);
  if (platform::MoveFile(temp, path_, true, &code))
    return true;
  XLog::Error("BackupCatalogue.Save", "Cannot replace file 2", code, path_);
  // With the old file gone, the new text is the only copy left.
  if (platform::FileExists(path_))
    platform::DeleteFile(temp);
  return false;
}

}  // namespace tav
