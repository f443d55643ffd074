// Backups written the way a backup run leaves them, for the restore and
// deletion tests: driver folders with their files and "Log.txt", zip
// archives, and "Backups.ini" sections, each part chosen by the test.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_machine.h"

namespace tav::testing {

// A saved file: its name in the driver folder, its content, and the path
// its log line names (where the restore puts it back).
struct SavedFile {
  std::string name;
  std::string content;
  std::string target;
};

struct SavedDriver {
  std::string backup;  // the backup's folder name
  std::string driver;  // the driver folder's name
  std::vector<SavedFile> files;
  std::string win_version = "7";
  int type = 0;  // 1: only the zip archive is kept
};

// Writes the driver folder (its files and Log.txt), zipped for type 1.
void WriteSavedDriver(const TempMachine& pc,
                      const std::string& backup_folder,
                      const SavedDriver& driver);

// A catalogue section, keys as a backup run writes them.
std::string CatalogueSection(const std::string& section,
                             const std::string& backup_name,
                             const std::string& driver_name,
                             int type,
                             const std::string& date = "03-14-2024");

}  // namespace tav::testing
