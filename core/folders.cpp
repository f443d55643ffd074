/*
 * Keeps the process's single Folders instance behind GetFolders and WritableFolders and fills in
 * the folders that follow from the system and the executable.
 */
#include "core/folders.h"

#include "core/core_params.h"
#include "core/file_utils.h"
#include "core/shell_folder.h"
#include "core/text_utils.h"
#include "platform/file_system.h"
#include "platform/shell_folders.h"

namespace tav {

namespace {

// Never destroyed: workers read the folders while the process ends.
Folders& State() {
  static Folders* folders = new Folders;
  return *folders;
}

}  // namespace

const Folders& GetFolders() {
  return State();
}

Folders& WritableFolders() {
  return State();
}

void ResetFolders() {
  // Assigns a fresh Folders to the same object, so references from GetFolders stay valid.
  State() = Folders();
}

void ResolveFixedFolders() {
  Folders& f = State();
  f.program = ExtractFilePath(platform::GetModuleFileName());
  f.windows = IncludeTrailingBackslash(platform::GetWindowsDirectory());
  f.system = IncludeTrailingBackslash(platform::GetSystemDirectory());
  f.program_files = ShellFolder(platform::csidl::kProgramFiles);
  f.documents = ShellFolder(platform::csidl::kPersonal);
  f.work = ShellFolder(platform::csidl::kAppData) + std::string(kProductName) + "\\";
  // The work folder is created with its parents; the result is not checked.
  XFile::ForceDirectories(f.work);
  f.default_backup = f.documents + std::string(kProductName) + "\\Backup\\";
  f.download = f.documents + std::string(kProductName) + "\\Drivers\\";
  // A backup folder that is already set, such as the user's choice, is kept.
  if (f.backup.empty())
    f.backup = f.default_backup;
}

}  // namespace tav
