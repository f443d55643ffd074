// The program's folders, each ending in "\". Written on the main thread
// before any worker starts: by the fixed-folder step, by InitParams (the core
// work and drivers folders, the system and Windows folders) and by the
// start-up settings step (the download and backup folders the user chose),
// and by the backup page when the user chooses another backup folder; read
// by every part after CoreInit.
#pragma once

#include <string>

namespace tav {

struct Folders {
  std::string program;         // folder of the running executable
  std::string windows;         // Windows directory
  std::string system;          // system directory
  std::string windows_device;  // Windows folder with its drive as a device path
  std::string program_files;   // program-files shell folder
  std::string documents;       // the user's documents
  std::string work;            // application data + "Tavrolin\"
  std::string default_backup;  // documents + "Tavrolin\Backup\"
  std::string download;        // documents + "Tavrolin\Drivers\", or DownloadPath
  std::string backup;          // BackupPath, or the default backup folder
  std::string core_work;       // set by InitParams
  std::string core_drivers;    // set by InitParams
};

const Folders& GetFolders();
// For the writers named above only.
Folders& WritableFolders();

// The fixed-folder step: program, Windows, system, program-files and
// documents folders, the work folder (created with its parents), the
// default backup folder and the download folder.
void ResolveFixedFolders();

// No folder known: the state of a new process, for tests that run several
// programs in one process.
void ResetFolders();

}  // namespace tav
