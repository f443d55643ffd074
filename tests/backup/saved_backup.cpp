/*
 * Builds backups on a test machine in the layout a backup run leaves. WriteSavedDriver writes each
 * saved file into a driver folder with a Log.txt whose [Files] section lists every file's target
 * path, and for type 1 it swaps that folder for a zip beside it. CatalogueSection returns the text
 * of one Backups.ini section with CRLF line ends, for the caller to join and write.
 */
#include "tests/backup/saved_backup.h"

#include <gtest/gtest.h>

#include "core/archive.h"
#include "core/file_utils.h"

namespace tav::testing {

// backup_folder must end with a separator, since the backup name is appended to it directly.
void WriteSavedDriver(const TempMachine& pc,
                      const std::string& backup_folder,
                      const SavedDriver& saved) {
  const std::string folder = backup_folder + saved.backup + "\\" + saved.driver;
  std::string log = "[General Info]\r\nDriverName=" + saved.driver +
                    "\r\nDriverDate=06-21-2006\r\nDriverVersion=1.0\r\nDriverProducer=ACME\r\n"
                    "WinVersion=" +
                    saved.win_version + "\r\nBackupDate=03-14-2024\r\n[Files]\r\n";
  for (const SavedFile& file : saved.files) {
    pc.WriteFile(folder + "\\" + file.name, file.content);
    log += file.target + "\r\n";
  }
  pc.WriteFile(folder + "\\Log.txt", log);
  // The folder is deleted only after zipping succeeded; a failed ASSERT here ends only this
  // helper, not the calling test.
  if (saved.type == 1) {
    ASSERT_TRUE(ZipDirectory(folder, folder + ".zip"));
    DeleteFolderRecursive(folder);
  }
}

// Its fixed version 1.0, producer ACME and WinVersion 7 match what WriteSavedDriver puts in
// Log.txt by default; the trailing blank line lets sections be joined by plain concatenation.
std::string CatalogueSection(const std::string& section,
                             const std::string& backup_name,
                             const std::string& driver_name,
                             int type,
                             const std::string& date) {
  return "[" + section + "]\r\nDriverName=" + driver_name + "\r\nBackupName=" + backup_name +
         "\r\nIconNumber=8\r\nDriverDate=06-21-2006\r\nDriverVersion=1.0\r\n"
         "DriverProducer=ACME\r\nWinVersion=7\r\nHardwareID=\r\nClassName=System\r\n"
         "BackupDate=" +
         date + "\r\nBackupType=" + std::to_string(type) + "\r\n\r\n";
}

}  // namespace tav::testing
