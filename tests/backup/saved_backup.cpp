#include "tests/backup/saved_backup.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include "core/archive.h"
#include "core/file_utils.h"

namespace tav::testing {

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
  if (saved.type == 1) {
    ASSERT_TRUE(ZipDirectory(folder, folder + ".zip"));
    DeleteFolderRecursive(folder);
  }
}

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

void WriteZipItems(const std::string& host_path,
                   const std::vector<std::pair<std::string, std::string>>& items) {
  archive* a = archive_write_new();
  ASSERT_EQ(archive_write_set_format_zip(a), ARCHIVE_OK);
  ASSERT_EQ(archive_write_open_filename(a, host_path.c_str()), ARCHIVE_OK);
  for (const auto& [name, content] : items) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(content.size()));
    ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK);
    archive_write_data(a, content.data(), content.size());
    archive_entry_free(e);
  }
  ASSERT_EQ(archive_write_close(a), ARCHIVE_OK);
  archive_write_free(a);
}

}  // namespace tav::testing
