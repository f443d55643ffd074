// "Backups.ini", the catalogue of every backup in a backup folder: one
// section per saved driver, named backup name + "-" + driver name, in
// UTF-8. Pages read it whole when they need it; a backup run adds or
// overwrites its sections and a deletion erases sections, each saving the
// whole file at the end; sections of other backups are kept.
//
// A catalogue that is not UTF-8 text is read leniently (its bytes that are
// not UTF-8 in the ANSI code page) but never saved: saving would rewrite
// what could not be read. One cut short (its last line unfinished) is read
// up to the cut and keeps the unfinished line when saved.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/ini_file.h"

namespace tav {

inline constexpr std::string_view kCatalogueFileName = "Backups.ini";

// One driver's section, keys in this order.
struct CatalogueEntry {
  std::string driver_name;      // DriverName
  std::string backup_name;      // BackupName
  std::string backup_path;      // BackupPath: the backup folder
  int icon_number = 17;         // IconNumber
  std::string driver_date;      // DriverDate
  std::string driver_version;   // DriverVersion
  std::string driver_producer;  // DriverProducer
  int win_version = 0;          // WinVersion
  std::string hardware_id;      // HardwareID
  std::string class_name;       // ClassName
  std::string backup_date;      // BackupDate
  int backup_type = 0;          // BackupType: 0 folder, 1 zip archive
};

class BackupCatalogue {
 public:
  enum class State { kMissing, kText, kCutShort, kNotText };

  // Reads backup_folder + "Backups.ini" when it exists.
  explicit BackupCatalogue(std::string_view backup_folder);

  const std::string& path() const { return path_; }
  State state() const { return state_; }
  bool CanSave() const { return state_ != State::kNotText; }

  TMemIniFile& ini() { return ini_; }
  const TMemIniFile& ini() const { return ini_; }

  // The driver lookup of the restore pages: the key of section N-D, else of
  // section D, else the default.
  std::string LookupString(std::string_view backup_name,
                           std::string_view driver_name,
                           std::string_view key,
                           std::string_view fallback) const;
  int64_t LookupInteger(std::string_view backup_name,
                        std::string_view driver_name,
                        std::string_view key,
                        int64_t fallback) const;

  static std::string SectionName(std::string_view backup_name, std::string_view driver_name);
  void WriteEntry(const CatalogueEntry& entry);
  // Erases every section whose BackupName is exactly name.
  void EraseBackup(std::string_view name);

  // Saves the whole file (UTF-8 with a byte-order mark) through a new file
  // renamed over the old one. When the rename fails (the old file held
  // open), waits 1000 ms through pause, moves the old file out of the way
  // (XFile::DeleteFile) and renames once more; when the new text cannot be
  // written at all, the old file stays as it is. False, with the system's
  // error code, when the file was not saved; never for a catalogue that is
  // not text (CanSave), which is not saved.
  bool Save(const std::function<void(uint32_t)>& pause, int32_t* error = nullptr);

 private:
  std::string path_;
  State state_ = State::kMissing;
  TMemIniFile ini_;
};

// The text of a file that should be UTF-8: the text and whether it was
// (kText), ended inside its last line or character (kCutShort), or held
// bytes that are not UTF-8 or NUL bytes (kNotText, the bytes that are not
// UTF-8 read in the ANSI code page). A byte-order mark is dropped.
BackupCatalogue::State DecodeCatalogueText(std::string_view bytes, std::string* text);

}  // namespace tav
