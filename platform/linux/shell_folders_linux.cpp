/*
 * Answers shell-folder, environment and drive queries from the current virtual PC's machine facts
 * and process environment, not from the host. Folder paths are picked from the facts by CSIDL id,
 * with the Program Files choices depending on whether the process runs under WOW64, and the create
 * flag builds each missing ancestor in turn. Environment lookups fold the name's case before
 * searching the block, and expansion replaces %name% pairs in one left-to-right pass.
 */
#include "platform/shell_folders.h"

#include <cstdlib>

#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "vpc/current_pc.h"
#include "vpc/files/path_map.h"
#include "vpc/processes/environment_block.h"
#include "vpc/processes/wow64_view.h"
#include "vpc/virtual_pc.h"

namespace tav::platform {

namespace {

const vpc::MachineFacts& Facts() {
  return vpc::CurrentPc::Get().facts();
}

}  // namespace

std::string GetWindowsDirectory() {
  return Facts().windows_dir;
}

std::string GetSystemDirectory() {
  return Facts().windows_dir + "\\system32";
}

bool GetShellFolder(int csidl_and_flags, std::string* path) {
  const vpc::MachineFacts& f = Facts();
  const bool wow64 = vpc::ProcessUnderWow64();
  // The low byte is the folder id; the higher bits carry flags such as kFlagCreate and
  // kFlagDontVerify.
  const int id = csidl_and_flags & 0xFF;
  std::string folder;
  switch (id) {
    case csidl::kPersonal:
      folder = f.documents_dir;
      break;
    case csidl::kAppData:
      folder = f.app_data_dir;
      break;
    case csidl::kLocalAppData:
      folder = f.local_app_data_dir;
      break;
    case csidl::kCommonAppData:
      folder = f.common_app_data_dir;
      break;
    case csidl::kWindows:
      folder = f.windows_dir;
      break;
    case csidl::kSystem:
      folder = f.windows_dir + "\\system32";
      break;
    case csidl::kProgramFiles:
      folder = wow64 ? f.program_files_x86_dir : f.program_files_dir;
      break;
    case csidl::kProgramFilesX86:
      // The x86 folder is named only on a 64-bit machine; a 32-bit one reports plain Program
      // Files.
      folder = f.is_64bit ? f.program_files_x86_dir : f.program_files_dir;
      break;
    case csidl::kProgramFilesCommon:
      folder = (wow64 ? f.program_files_x86_dir : f.program_files_dir) + "\\Common Files";
      break;
    default:
      return false;
  }
  if (csidl_and_flags & csidl::kFlagCreate) {
    // SHGetFolderPath with CSIDL_FLAG_CREATE makes the folder and its parents.
    std::string partial;
    // Walks each backslash: for "C:\A\B" the prefixes are "C:", "C:\A" and "C:\A\B", and the size
    // check skips the bare drive.
    for (size_t pos = folder.find('\\');; pos = folder.find('\\', pos + 1)) {
      partial = folder.substr(0, pos == std::string::npos ? folder.size() : pos);
      if (partial.size() > 2 && !DirectoryExists(partial))
        CreateDirectory(partial);
      if (pos == std::string::npos)
        break;
    }
  } else if (!(csidl_and_flags & csidl::kFlagDontVerify) && !DirectoryExists(folder)) {
    return false;
  }
  *path = folder;
  return true;
}

std::string GetModuleFileName() {
  // A non-empty TAVROLIN_MODULE variable on the host takes precedence over the profile's program
  // path.
  if (const char* env = std::getenv("TAVROLIN_MODULE"); env && *env)
    return env;
  return Facts().program_path;
}

bool GetEnvironmentVariable(std::string_view name, std::string* value) {
  const vpc::EnvironmentBlock env = vpc::ProcessEnvironment(vpc::CurrentPc::Get());
  const auto it = env.find(FoldCase(name));
  if (it == env.end())
    return false;
  *value = it->second.second;
  return true;
}

std::string ExpandEnvironmentStrings(std::string_view text) {
  const vpc::EnvironmentBlock env = vpc::ProcessEnvironment(vpc::CurrentPc::Get());
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('%', i);
    if (open == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    const size_t close = text.find('%', open + 1);
    // Without a closing percent, the rest of the text is copied unchanged.
    if (close == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const auto it = env.find(FoldCase(name));
    // Example: with X unset and Y=1, "%X%Y%" keeps "%X", then reads "%Y%" as a name and gives
    // "%X1"; an empty name, as in "%%", also stays as written.
    if (it != env.end() && !name.empty()) {
      out += it->second.second;
      i = close + 1;
    } else {
      // An unknown name stays, and its closing "%" may open the next name.
      out.append(text.substr(open, close - open));
      i = close;
    }
  }
  return out;
}

std::vector<std::string> GetLogicalDrives() {
  std::vector<std::string> drives;
  for (const vpc::Drive& d : Facts().drives)
    drives.push_back(std::string(1, d.letter) + ":\\");
  return drives;
}

bool QueryDosDevice(std::string_view drive, std::string* device_path, int32_t* error) {
  // Only the bare drive ("C:"): Windows finds no device named "C:\\".
  if (drive.size() == 2 && drive[1] == ':') {
    const char letter = AsciiUpper(drive[0]);
    for (const vpc::Drive& d : Facts().drives) {
      if (d.letter == letter && !d.device.empty()) {
        *device_path = d.device;
        return true;
      }
    }
  }
  if (error)
    *error = win_error::kFileNotFound;
  return false;
}

}  // namespace tav::platform
