#include "backup/backup_names.h"

#include <cstdio>

#include "core/text_utils.h"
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

bool IsDeviceName(std::string_view name) {
  // "CON", "con.txt": Windows opens the device, not a file.
  const std::string base = ToUpperAscii(name.substr(0, name.find('.')));
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  for (std::string_view device : kDevices) {
    if (base == device)
      return true;
  }
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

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
  for (int k = 1; platform::DirectoryExists(std::string(backup_folder) + name); ++k)
    name = base + " (" + std::to_string(k) + ")";
  return name;
}

bool IsValidBackupName(std::string_view name) {
  for (char c : name) {
    if (IsForbiddenInFileName(static_cast<unsigned char>(c)) ||
        kRefusedSinceFirstVersion.find(c) != std::string_view::npos) {
      return false;
    }
  }
  if (name == "." || name == ".." || IsDeviceName(name))
    return false;
  return !name.empty() && name.front() != ' ' && name.back() != ' ' && name.back() != '.';
}

std::string DriverFolderName(std::string_view caption) {
  std::string name = Trim(caption);
  for (char& c : name) {
    if (IsForbiddenInFileName(static_cast<unsigned char>(c)))
      c = '_';
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' '))
    name.pop_back();
  if (name.empty() || name == "." || name == "..")
    return "_";
  if (IsDeviceName(name))
    name += "_";
  return name;
}

std::string UniqueDriverName(std::string_view backup_dir, std::string_view name) {
  const std::string dir = IncludeTrailingBackslash(backup_dir);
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
  if (name.empty() || name.find(':') != std::string_view::npos || name.front() == '\\' ||
      name.front() == '/') {
    return false;
  }
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos)
      end = name.size();
    // Windows drops trailing dots and blanks: ". ." and "..." are ".." too.
    const std::string_view part = name.substr(start, end - start);
    if (!part.empty() && part.find_first_not_of(". ") == std::string_view::npos &&
        part.find('.') != std::string_view::npos) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace tav
