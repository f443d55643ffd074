// tavrolin-cli backups: the catalogue of the backup folder as a table, one
// row per saved driver: backup, driver, backup date, driver version, type,
// and whether its files (folder or archive) are there.
#include <cstdio>
#include <string>
#include <vector>

#include "app/tavrolin_cli/backup_cli.h"
#include "app/tavrolin_cli/cli_session.h"
#include "app/tavrolin_cli/commands.h"
#include "backup/backup_catalogue.h"
#include "backup/backup_names.h"
#include "backup/backup_texts.h"
#include "platform/file_system.h"

namespace tav::cli {

namespace {

// Builds one table row: backup, driver, date, version, type and whether the files are there. Files
// are looked for only when both stored names pass IsSafeStoredName; otherwise the column shows
// "-".
std::vector<std::string> DriverRow(const BackupPages& pages,
                                   const TMemIniFile& ini,
                                   const std::string& section) {
  const std::string backup = ini.ReadString(section, "BackupName", "");
  // The driver name falls back to the section name.
  const std::string driver = ini.ReadString(section, "DriverName", section);
  const int64_t type = ini.ReadInteger(section, "BackupType", 0);
  std::string there = "-";
  if (IsSafeStoredName(backup) && IsSafeStoredName(driver)) {
    const std::string folder = pages.backup_folder() + backup + "\\" + driver;
    // Type 1 is checked as a zip file, any other type as a directory. Backup "B1" with driver
    // "net" looks for "<backup folder>B1\net.zip".
    const bool present =
        type == 1 ? platform::FileExists(folder + ".zip") : platform::DirectoryExists(folder);
    there = present ? "yes" : "missing";
  }
  // Types other than 0 and 1 are shown as their number.
  const std::string type_text = type == 0   ? pages.Text(backup_text::kTypeFolder)
                                : type == 1 ? pages.Text(backup_text::kTypeZip)
                                            : std::to_string(type);
  return {backup,
          driver,
          ini.ReadString(section, "BackupDate", ""),
          ini.ReadString(section, "DriverVersion", ""),
          type_text,
          there};
}

}  // namespace

int RunBackupsCommand(const Arguments& args) {
  if (!args.empty()) {
    std::fputs("usage: tavrolin-cli backups\n", stderr);
    return 2;
  }
  CliSession session;
  // Default options: questions asked, pauses kept.
  BackupCli cli({});
  const BackupCatalogue catalogue(cli.pages().backup_folder());
  std::printf("%s\n", catalogue.path().c_str());
  // The catalogue's path is printed in every case; a missing list ends there with exit code 0.
  if (catalogue.state() == BackupCatalogue::State::kMissing) {
    std::printf("No backups yet.\n");
    return 0;
  }
  std::vector<std::vector<std::string>> rows = {
      {"Backup", "Driver", "Date", "Version", "Type", "Files"}};
  for (const std::string& section : catalogue.ini().ReadSections())
    rows.push_back(DriverRow(cli.pages(), catalogue.ini(), section));
  // Each width is the longest cell of its column, header included.
  std::vector<size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i)
      widths[i] = std::max(widths[i], row[i].size());
  }
  for (const auto& row : rows)
    std::printf("%s\n", TableRow(row, widths).c_str());
  // A list cut short or not UTF-8 still has its rows printed, followed by a note.
  if (catalogue.state() == BackupCatalogue::State::kCutShort)
    std::printf("The list ends inside its last line: its last entry may be incomplete.\n");
  if (catalogue.state() == BackupCatalogue::State::kNotText)
    std::printf(
        "The list is not UTF-8 text: the backups cannot be changed until it is repaired.\n");
  return 0;
}

}  // namespace tav::cli
