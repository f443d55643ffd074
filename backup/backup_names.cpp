/*
 * Builds and checks the names a backup uses. These are the dated default backup name, the check of
 * a typed name, the folder name made from a device caption and its unique form inside one backup,
 * and the check of names read back from a catalogue. The platform's file-name checks give the
 * final answer in each case.
 */
#include "backup/backup_names.h"

#include <algorithm>
#include <cstdio>

#include "core/text_utils.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace tav {

namespace {

// Not valid in a Windows file name.
bool IsForbiddenInFileName(unsigned char c) {
  return c < 0x20 ||
         std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
}

// The characters the name check has always refused besides.
constexpr std::string_view kRefusedSinceFirstVersion = "%;+{}";

}  // namespace

std::string BackupDateText(DateTime date) {
  const DateParts p = DecodeDateTime(date);
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", p.month, p.day, p.year);
  return text;
}

std::string DefaultBackupName(std::string_view backup_folder, DateTime today) {
  const std::string base = "Backup " + BackupDateText(today);
  std::string name = base;
  // backup_folder is joined with no separator, so it must already end with "\"; when "Backup D"
  // and "Backup D (1)" exist, the loop returns "Backup D (2)".
  for (int k = 1; platform::DirectoryExists(std::string(backup_folder) + name); ++k)
    name = base + " (" + std::to_string(k) + ")";
  return name;
}

bool IsValidBackupName(std::string_view name) {
  for (char c : name) {
    // These characters are refused before the platform check, even where Windows would allow them.
    if (kRefusedSinceFirstVersion.find(c) != std::string_view::npos)
      return false;
  }
  return platform::IsSafeFileName(name);
}

std::string DriverFolderName(std::string_view caption) {
  std::string name = Trim(caption);
  for (char& c : name) {
    // Control characters and separators become "_", so "PS/2 Mouse" gives "PS_2 Mouse".
    if (IsForbiddenInFileName(static_cast<unsigned char>(c)))
      c = '_';
  }
  // Runs after the replacement, so a caption such as "Device. ." ends as "Device".
  while (!name.empty() && (name.back() == '.' || name.back() == ' '))
    name.pop_back();
  // "CON" and "nul.txt" name devices: "CON_", "nul_.txt" do not.
  if (platform::FileNameFault(name) == platform::NameFault::kDeviceName)
    name.insert(std::min(name.find('.'), name.size()), "_");
  // A name that is still unsafe, for example an empty caption or one made only of dots, becomes
  // "_".
  return platform::IsSafeFileName(name) ? name : "_";
}

std::string UniqueDriverName(std::string_view backup_dir, std::string_view name) {
  const std::string dir = IncludeTrailingBackslash(backup_dir);
  // A name counts as taken when a folder or a .zip of that name exists, because a zip backup keeps
  // only the archive.
  const auto taken = [&](const std::string& candidate) {
    return platform::DirectoryExists(dir + candidate) ||
           platform::FileExists(dir + candidate + ".zip");
  };
  std::string unique(name);
  for (int k = 1; taken(unique); ++k)
    unique = std::string(name) + "_" + std::to_string(k);
  return unique;
}

bool IsSafeStoredName(std::string_view name) {
  return platform::IsSafeRelativePath(name);
}

}  // namespace tav
