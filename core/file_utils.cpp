/*
 * Deletes files and folder trees with a rename-aside fallback, writes UTF-16LE text files, maps
 * native device paths to drive-letter paths, switches WOW64 file-system redirection, and reads
 * file times, multi-string registry values and floats in either decimal separator. Deletion runs
 * from DeleteFile through DeleteFolderRecursive for real folders down to DeleteOne for each entry.
 * RenameAside moves a path out of the way only when it still exists after that. Path expansion
 * shares the DriveMap table: ExpandRawPath builds it through LogicalDriveStringsInit when its
 * count is negative, and invalidates it whenever a path cannot be mapped. DisableWow64Redirection
 * must be paired with RevertWow64Redirection, which takes back the value it returned.
 */
#include "core/file_utils.h"

#include <mutex>
#include <stdexcept>

#include "core/drive_map.h"
#include "core/format_settings.h"
#include "core/log_engine.h"
#include "core/text_utils.h"
#include "platform/clock.h"
#include "platform/shell_folders.h"
#include "platform/system_info.h"
#include "platform/win_errors.h"
#include "platform/wow64.h"

namespace tav {

namespace {

// A failed deletion of a folder link is tried again as a folder removal.
bool DeleteOne(const std::string& path, int32_t* error) {
  if (platform::DeleteFile(path, error))
    return true;
  // The attributes are read only after the plain deletion failed; a folder carrying a reparse
  // point is removed as an empty folder, which takes away the link itself.
  const uint32_t attrs = platform::GetFileAttributes(path);
  if (attrs != platform::file_attr::kInvalid && (attrs & platform::file_attr::kDirectory) &&
      (attrs & platform::file_attr::kReparsePoint)) {
    return platform::RemoveDirectory(path, error);
  }
  return false;
}

bool RenameAside(const std::string& path) {
  // Waits 500 ms before renaming; the tick count in the new name lets repeated calls for one path
  // produce distinct names, e.g. "log.txt" becomes "log.txt.123456.safetodelete".
  platform::Sleep(500);
  const std::string aside = path + "." + std::to_string(platform::GetTickCount()) + ".safetodelete";
  return platform::MoveFile(path, aside, false);
}

bool Exists(const std::string& path) {
  return platform::GetFileAttributes(path) != platform::file_attr::kInvalid;
}

}  // namespace

void DeleteFolderRecursive(std::string_view folder, const std::function<void()>& before_each_file) {
  // base ends in a backslash, so "*.*" and each entry name can be appended directly.
  const std::string base = IncludeTrailingBackslash(folder);
  std::vector<platform::FindData> entries;
  // All entries are collected before anything is deleted, so deletions do not disturb the listing.
  platform::FindFiles(base + "*.*", &entries);
  for (const platform::FindData& e : entries) {
    if (e.name == "." || e.name == "..")
      continue;
    const std::string path = base + e.name;
    // Only real folders are descended into; a reparse-point folder falls through to DeleteOne like
    // a file, so the tree it points to is never entered.
    if ((e.attributes & platform::file_attr::kDirectory) &&
        !(e.attributes & platform::file_attr::kReparsePoint)) {
      DeleteFolderRecursive(path, before_each_file);
      continue;
    }
    // Runs before every file but not before folders; an empty function is not called.
    if (before_each_file)
      before_each_file();
    // Setting only the archive flag clears read-only, which otherwise makes the deletion fail.
    platform::SetFileAttributes(path, platform::file_attr::kArchive);
    int32_t error = 0;
    // The result is ignored; a file that stays makes the final folder removal fail, which is
    // ignored too.
    DeleteOne(path, &error);
  }
  platform::RemoveDirectory(ExcludeTrailingBackslash(folder));
}

bool XFile::DeleteFile(std::string_view path_view) {
  const std::string path(path_view);
  // A missing path counts as deleted.
  const uint32_t attrs = platform::GetFileAttributes(path);
  if (attrs == platform::file_attr::kInvalid)
    return true;
  // Real folders go through the recursive delete; if any part survives, the folder is renamed
  // aside without its trailing backslash, so the suffix lands on the name.
  if ((attrs & platform::file_attr::kDirectory) && !(attrs & platform::file_attr::kReparsePoint)) {
    DeleteFolderRecursive(path);
    if (!Exists(path))
      return true;
    return RenameAside(ExcludeTrailingBackslash(path));
  }
  int32_t error = 0;
  // Success is judged by existence as well, so a deletion that reports failure but removed the
  // file still counts.
  if (DeleteOne(path, &error) || !Exists(path))
    return true;
  return RenameAside(path);
}

bool XFile::DeleteFolder(std::string_view folder) {
  // Unlike DeleteFile, a missing folder is an error here.
  if (!platform::DirectoryExists(folder)) {
    XLog::Error("XFile.DeleteFolder", "Path not exists", win_error::kPathNotFound,
                "Dir=" + std::string(folder));
    return false;
  }
  const int32_t result = platform::ShellDeleteTree(ExcludeTrailingBackslash(folder));
  // Results 5 and 32 are not logged but still make the call return false; only 0 is success.
  if (result != 0 && result != 5 && result != 32) {
    XLog::Error("XFile.DeleteFolder",
                "SHFileOperation fail: " + IntToHex(static_cast<uint32_t>(result), 6), 0,
                "Path=" + std::string(folder));
  }
  return result == 0;
}

bool XFile::ForceDirectories(std::string_view folder) {
  const std::string path = ExcludeTrailingBackslash(platform::GetFullPathName(folder));
  // Fewer than three characters is a bare drive such as "C:"; a drive is never created, only
  // checked through its root "C:\".
  if (path.size() < 3)
    return platform::DirectoryExists(path + "\\");
  if (platform::DirectoryExists(path))
    return true;
  const std::string parent = ExcludeTrailingBackslash(ExtractFilePath(path));
  // Parents come first by recursion, e.g. "C:\a\b" first makes sure "C:\a" exists; parent != path
  // stops the recursion when the path cannot be shortened.
  if (parent.size() >= 2 && parent != path && !ForceDirectories(parent))
    return false;
  // A failed creation still counts when the folder exists afterwards, for instance when another
  // caller created it meanwhile.
  return platform::CreateDirectory(path) || platform::DirectoryExists(path);
}

platform::File XFile::AssignFileW(std::string_view path, bool rewrite, bool for_write) {
  const std::string p(path);
  // With rewrite, an existing file is deleted first; if that fails, the error is logged and the
  // old file is opened anyway.
  if (rewrite && platform::FileExists(p) && !XFile::DeleteFile(p)) {
    XLog::Error("XFile.AssignFileW", "DeleteFile fail", 0, p);
  }
  // Taken before opening, because opening for write with kOpenAlways creates the file.
  const bool existed = platform::FileExists(p);
  platform::File file;
  int32_t error = 0;
  const bool opened =
      for_write ? file.Open(p, platform::File::kWrite | platform::File::kRead,
                            platform::File::kShareRead, platform::File::kOpenAlways, &error)
                : file.Open(p, platform::File::kRead, platform::File::kShareRead,
                            platform::File::kOpenExisting, &error);
  if (!opened) {
    XLog::Error("XFile.AssignFileW", "CreateFileW fail", error, p);
    // The returned File is not open; WriteLnW checks IsOpen before writing.
    return file;
  }
  // Seeking to 0 and truncating after the two mark bytes leaves a file holding only the byte-order
  // mark.
  if (!existed || rewrite) {
    static constexpr uint8_t kBom[2] = {0xFF, 0xFE};
    if (!file.Seek(0, platform::File::kBegin) || !file.Write(kBom, 2, &error)) {
      XLog::Error("XFile.AssignFileW", "WriteFile fail", error, p);
    } else if (!file.SetEndOfFile(&error)) {
      XLog::Error("XFile.AssignFileW", "SetEndOfFile fail", error, p);
    }
  }
  // Writers append after the existing lines; readers keep the position at the start.
  if (for_write && !file.Seek(0, platform::File::kEnd, nullptr, &error)) {
    XLog::Error("XFile.AssignFileW", "SetFilePointer fail", error, p);
  }
  return file;
}

bool XFile::WriteLnW(platform::File& file, std::string_view text) {
  if (!file.IsOpen()) {
    XLog::Error("XFile.WriteLnW", "Invalid handle", win_error::kInvalidHandle, "");
    return false;
  }
  int32_t error = 0;
  // Empty text skips this write, so the line is just CR LF.
  const std::vector<uint8_t> bytes = Utf8ToUtf16leBytes(text, false);
  if (!bytes.empty() && !file.Write(bytes.data(), bytes.size(), &error)) {
    XLog::Error("XFile.WriteLnW", "WriteFile fail", error, "Text");
    return false;
  }
  // CR and LF as UTF-16LE code units, each followed by a zero byte.
  static constexpr uint8_t kEol[4] = {0x0D, 0x00, 0x0A, 0x00};
  if (!file.Write(kEol, 4, &error)) {
    XLog::Error("XFile.WriteLnW", "WriteFile fail", error, "Eof");
    return false;
  }
  return true;
}

void XFile::LogicalDriveStringsInit() {
  // length rebuilds the size of a NUL-separated drive string: each root plus one separator, e.g.
  // "C:\" and "D:\" give 8.
  const std::vector<std::string> drives = platform::GetLogicalDrives();
  size_t length = 0;
  for (const std::string& d : drives)
    length += d.size() + 1;
  // Fewer than 4 means not even one drive; 260 or more exceeds the size this check allows. Either
  // way the existing table is left as it was.
  if (length < 4 || length >= 260) {
    XLog::Error("XFile.LogicalDriveStringsInit", "GetLogicalDriveStrings fail", 0,
                std::to_string(length));
    return;
  }
  // An unchanged drive list keeps the existing table.
  if (DriveMap::IsBuiltFrom(drives))
    return;
  std::vector<DriveMapEntry> entries;
  for (const std::string& d : drives) {
    const std::string drive = d.substr(0, 2);
    std::string device;
    int32_t error = 0;
    if (!platform::QueryDosDevice(drive, &device, &error)) {
      XLog::Error("XFile.LogicalDriveStringsInit", "QueryDosDevice fail", error, drive);
      continue;
    }
    // At most 34 entries are kept. Each device path is lowercased and given a trailing backslash,
    // so ExpandRawPath's prefix match cannot take "...volume1\" for the start of "...volume10\".
    if (entries.size() < 34)
      entries.push_back({drive, ToLowerAscii(device) + "\\"});
  }
  DriveMap::Store(drives, std::move(entries));
}

std::string XFile::ExpandRawPath(std::string_view native_path) {
  // A negative count means no table has been built yet, or it was invalidated.
  if (DriveMap::Count() < 0)
    LogicalDriveStringsInit();
  const std::string input(native_path);
  const std::string lower = ToLowerAscii(input);
  std::string result;
  std::string entries_text;
  const int count = DriveMap::Count();
  for (const DriveMapEntry& e : DriveMap::Entries()) {
    // The match is a prefix match on the lowercased input, but the rest is taken from the original
    // input so its case is kept, e.g. "\Device\HarddiskVolume2\Windows\a.dll" with C: mapped to
    // "\device\harddiskvolume2\" gives "C:\Windows\a.dll".
    if (lower.rfind(e.device_path, 0) == 0) {
      result = e.drive + "\\" + input.substr(e.device_path.size());
      break;
    }
    // Entries that did not match are collected only for the failure log.
    entries_text += " " + e.drive + " " + e.device_path;
  }
  if (result.empty()) {
    static constexpr std::string_view kVolume = "\\Device\\HarddiskVolume";
    // For unmapped volumes, the part after the volume number is tried on drive C and used only
    // when such a file exists there.
    if (StartsWithIgnoreCase(input, kVolume)) {
      const size_t slash = input.find('\\', kVolume.size());
      if (slash != std::string::npos) {
        const std::string candidate = "c:\\" + input.substr(slash + 1);
        if (platform::FileExists(candidate))
          result = candidate;
      }
    }
  }
  if (result.empty()) {
    XLog::Error("XFile.ExpandRawPath", "Path not expanded", 0,
                input + " " + std::to_string(count) + entries_text);
    DriveMap::Invalidate();  // the drives may have changed: rebuild at the next call
    return input;
  }
  // A mapped path that does not exist is logged but still returned.
  if (!platform::FileExists(result) && !platform::DirectoryExists(result)) {
    XLog::Error("XFile.ExpandRawPath", "Result not exists", 0, result);
  }
  return result;
}

bool XFile::FileExistsNoRedirect(std::string_view path) {
  // Redirection is off only for the existence check and restored at once, so later file calls keep
  // the 32-bit view.
  void* saved = DisableWow64Redirection();
  const bool exists = platform::FileExists(path);
  RevertWow64Redirection(saved);
  return exists;
}

void* XFile::DisableWow64Redirection() {
  void* saved = nullptr;
  bool wow64 = false;
  // Outside WOW64 nothing is disabled and null is returned; RevertWow64Redirection repeats the
  // same check, so passing that null back does nothing.
  if (platform::IsWow64Process(&wow64) && wow64)
    platform::DisableWow64FsRedirection(&saved);
  return saved;
}

void XFile::RevertWow64Redirection(void* saved) {
  bool wow64 = false;
  if (platform::IsWow64Process(&wow64) && wow64)
    platform::RevertWow64FsRedirection(saved);
}

bool XFile::GetFileModifiedTime(std::string_view path, DateTime* time) {
  uint64_t created = 0, written = 0;
  // Only the last-write time is used; the creation time is dropped, and *time is untouched on
  // failure.
  if (!platform::GetFileTimes(path, &created, &written))
    return false;
  *time = FileTimeToDateTime(written);
  return true;
}

DateTime XFile::ExeFileTime() {
  DateTime time = 0;
  return GetFileModifiedTime(platform::GetModuleFileName(), &time) ? time : 0;
}

void ReadMultiString(platform::RegRoot root,
                     std::string_view key,
                     std::string_view name,
                     std::vector<std::string>* list) {
  // The list is emptied first, so every failure leaves it empty.
  list->clear();
  platform::RegistryKey k;
  if (k.Open(root, key, platform::RegAccess::kRead) != 0)
    return;
  platform::RegValue value;
  if (k.QueryValue(name, &value) != 0)
    return;
  // At most 2048 bytes, 1024 UTF-16 units, are read; a longer value is cut.
  if (value.data.size() > 2048)
    value.data.resize(2048);
  std::u16string current;
  // Bytes are read as little-endian pairs; an odd last byte is ignored.
  for (size_t i = 0; i + 1 < value.data.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
    if (c == 0) {
      // An empty string ends the list, e.g. "a\0b\0\0" gives {"a", "b"}.
      if (current.empty())
        return;
      list->push_back(Utf16ToUtf8(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  // A last string without its NUL, as from a cut value, is still kept.
  if (!current.empty())
    list->push_back(Utf16ToUtf8(current));
}

double StrToFloatAny(std::string_view text) {
  TFormatSettings fs = UserFormatSettings();
  double value = 0;
  if (TryStrToFloat(text, fs, &value))
    return value;
  // The second try uses a comma only when the text has one, e.g. "3,5" under a point-decimal
  // locale first fails, then reads as 3.5.
  fs.decimal_separator = text.find(',') == std::string_view::npos ? '.' : ',';
  if (TryStrToFloat(text, fs, &value))
    return value;
  throw std::invalid_argument("'" + std::string(text) + "' is not a valid floating point value");
}

}  // namespace tav
