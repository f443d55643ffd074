/*
 * Runs step 3, the backup. Run walks every list row in order and hands each checked row to
 * SaveDriver. SaveDriver reads the row's section from the device list, writes a catalogue entry,
 * collects INF files, exports the Enum and Class registry keys, writes the driver log and zips the
 * folder when archives are chosen. The busy flag of BackupPages carries cancellation: Cancel
 * clears it, and Run sees this after processing messages. The first drive failure in failure_ ends
 * the run through Fail, which deletes the partial backup; otherwise the catalogue is saved and End
 * clears the run state.
 */
#include "backup/backup_run.h"

#include <cmath>
#include <cstdio>

#include "backup/backup_catalogue.h"
#include "backup/backup_devices_page.h"
#include "backup/backup_names.h"
#include "backup/backup_options_page.h"
#include "backup/backup_pages.h"
#include "backup/backup_texts.h"
#include "backup/collect_inf_files.h"
#include "backup/driver_log.h"
#include "backup/driver_reg_files.h"
#include "backup/regedit.h"
#include "core/archive.h"
#include "core/file_utils.h"
#include "core/log_engine.h"
#include "core/program_stop.h"
#include "core/text_utils.h"
#include "platform/file_system.h"

namespace tav {

namespace {

// The registry editor's files settle before the next step reads the folder.
constexpr uint32_t kAfterRegeditMs = 800;
// The wait at the end of a finished run, before the result page.
constexpr uint32_t kBeforeResultMs = 500;
// A driver log with only its header names no file and is not written.
constexpr size_t kLinesOfEmptyLog = kDriverLogHeaderLines;
// "Files copied" grows by the file lines plus two.
constexpr int kLogLinesNotCounted = 6;

}  // namespace

std::string BackupClockText(int elapsed_seconds) {
  char text[32];
  // Minutes are not capped: 125 gives "02:05" and 3725 gives "62:05".
  std::snprintf(text, sizeof text, "%02d:%02d", elapsed_seconds / 60, elapsed_seconds % 60);
  return text;
}

int ProgressPercent(int row, int rows) {
  // No rows gives 0 instead of dividing by zero; row 1 of 3 gives 33.33, rounded to 33.
  return rows <= 0 ? 0 : static_cast<int>(std::nearbyint(row * 100.0 / rows));
}

int ProgressBarWidth(int percent) {
  // 100 gives 498 and 50 gives 249.
  return static_cast<int>(std::nearbyint(percent * 4.98));
}

std::string BackupRun::ClockText() const {
  return BackupClockText(elapsed_);
}

BackupRun::Outcome BackupRun::Run() {
  const std::string name = options_.name();
  const std::string& backup_folder = pages_.backup_folder();
  int32_t error = 0;
  // The result is ignored: CreateBackup already made the folder, and a drive failure shows up in
  // the later writes.
  ForceBackupFolder(backup_folder, &error);
  running_ = true;
  rows_.clear();
  files_copied_ = 0;
  elapsed_ = 0;
  bar_width_ = 0;
  failure_ = {};
  // While this is set, each OnTimer call adds one to elapsed_.
  timer_running_ = true;
  pages_.SetBusy(true);
  bool cancelled = false;
  int last_progress = 0;
  BackupCatalogue catalogue(backup_folder);
  // Checked again at run time; End clears busy before the message is shown.
  if (!catalogue.CanSave()) {
    End();
    pages_.dialogs().ShowInformation(
        FormatText(pages_.Text(backup_text::kCatalogueNotText), {catalogue.path()}));
    return Outcome::kFailed;
  }
  const std::vector<RowPosition> rows = devices_.Rows();
  checked_total_ = devices_.CheckedCount();
  checked_reached_ = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Handles pending messages so that a Cancel click can clear busy between rows.
    pages_.ProcessMessages();
    if (!pages_.busy()) {
      // Continues instead of breaking, so the remaining rows are skipped, the catalogue with the
      // entries written so far is still saved, and the outcome is kCancelled.
      cancelled = true;
      continue;
    }
    // The percent counts all rows, checked or not, and uses the index before the row: row 5 of 10
    // gives 50. The bar only grows.
    const int percent = ProgressPercent(static_cast<int>(i), static_cast<int>(rows.size()));
    if (percent > last_progress) {
      last_progress = percent;
      bar_width_ = ProgressBarWidth(percent);
    }
    if (!devices_.row(rows[i]).checked)
      continue;
    ++checked_reached_;
    // false means the row had no section and is skipped; failure_ is checked only after a true
    // result.
    if (!SaveDriver(rows[i], name, &catalogue))
      continue;
    if (failure_.happened()) {
      return Fail(name, FormatText(pages_.Text(backup_text::kBackupNotWritten),
                                   {failure_.path, DriveErrorText(failure_.error)}));
    }
  }
  // The catalogue is saved once, at the end; if saving fails, Fail deletes the whole backup.
  if (!catalogue.Save(pages_.pause_hook(), &error)) {
    return Fail(name, FormatText(pages_.Text(backup_text::kCatalogueNotSaved),
                                 {catalogue.path(), DriveErrorText(error)}));
  }
  bar_width_ = kProgressBarFullWidth;
  End();
  // Runs after End, so busy is already clear during the wait.
  pages_.Pause(kBeforeResultMs);
  return cancelled ? Outcome::kCancelled : Outcome::kCompleted;
}

// One checked row; false when its device section is not found.
bool BackupRun::SaveDriver(RowPosition position,
                           const std::string& name,
                           BackupCatalogue* catalogue) {
  const std::string backup_dir = pages_.backup_folder() + name;
  // The folder name is made unique against the folders and archives already in this backup's
  // folder.
  const std::string driver =
      UniqueDriverName(backup_dir, DriverFolderName(devices_.row(position).caption));
  // Set before the section lookup, so it names the row even when the row is then skipped.
  current_driver_ = driver;
  const std::string section = devices_.RowSection(position);
  if (section.empty())
    return false;
  const TMemIniFile& list = pages_.DeviceList();
  SelectedDevice& device = pages_.selected_device();
  device.name = driver;
  device.driver_date = list.ReadString(section, "DriverDate", "");
  device.driver_version = list.ReadString(section, "DriverVersion", "");
  device.vendor = list.ReadString(section, "Vendor", "");
  device.inf_path = list.ReadString(section, "InfPath", "");
  device.enum_key_path = std::string(kEnumKeyPrefix) + list.ReadString(section, "EnumKey", "");
  const std::string class_key = list.ReadString(section, "ClassKey", "");
  const int os = pages_.environment().os_number;
  const std::string today = BackupDateText(Today());

  std::vector<std::string> log = DriverLogHeaderLines(
      {driver, device.driver_date, device.driver_version, device.vendor, os, today});
  // Written before any file is copied; if a drive failure follows, Fail leaves the catalogue
  // unsaved. The type is stored as 0 or 1.
  catalogue->WriteEntry(
      {driver, name, pages_.backup_folder(), devices_.row(position).image_index, device.driver_date,
       device.driver_version, device.vendor, os, list.ReadString(section, "HardwareID", ""),
       list.ReadString(section, "ClassName", ""), today, static_cast<int>(options_.type())});

  const std::string folder = backup_dir + "\\" + driver;
  const std::string inf_source = pages_.environment().windows_folder + "inf\\" + device.inf_path;
  // The INF is logged and its files collected only when it exists in the Windows inf folder.
  if (platform::FileExists(inf_source)) {
    log.push_back(inf_source);
    CollectInfFiles(pages_, name, driver, device.inf_path, &log, &failure_);
  }
  Export(folder, kEnumRegFileName, device.enum_key_path);
  if (!class_key.empty()) {
    device.class_key_path = std::string(kClassKeyPrefix) + class_key;
    Export(folder, kClassesRegFileName, device.class_key_path);
  }
  std::vector<platform::FindData> infs;
  // Every .inf found in the driver folder other than inf_path has its files collected too.
  platform::FindFiles(folder + "\\*.inf", &infs);
  for (const platform::FindData& inf : infs) {
    if (inf.name != device.inf_path)
      CollectInfFiles(pages_, name, driver, inf.name, &log, &failure_);
  }
  // The log is written only when it holds more than its header and the driver folder exists.
  if (log.size() > kLinesOfEmptyLog && platform::DirectoryExists(folder)) {
    int32_t error = 0;
    const std::string path = folder + "\\" + std::string(kDriverLogFileName);
    // Only a drive-level error is recorded, and only when no failure has been recorded yet.
    if (!SaveDriverLog(path, log, &error) && !failure_.happened() &&
        IsBackupDriveError(folder, error)) {
      failure_ = {error, path};
    }
  }
  // Returns true so that Run checks failure_ and fails the whole backup.
  if (failure_.happened())
    return true;
  // Ten log lines, for example, add 10 − 6 = 4 to the count.
  files_copied_ += static_cast<int>(log.size()) - kLogLinesNotCounted;
  rows_.push_back({driver, device.driver_date, pages_.Text(backup_text::kComplete)});
  if (options_.type() == BackupType::kZipArchives)
    Archive(folder, name, driver, catalogue);
  return true;
}

void BackupRun::Export(const std::string& folder, std::string_view file, const std::string& key) {
  int32_t error = 0;
  // The folder is made before each export; a drive-level error is recorded against the folder, and
  // any other error just skips this export.
  if (!ForceBackupFolder(folder, &error)) {
    if (!failure_.happened() && IsBackupDriveError(pages_.backup_folder(), error))
      failure_ = {error, folder};
    return;
  }
  const std::string path = folder + "\\" + std::string(file);
  RunRegedit(pages_.environment().windows_folder, RegeditExportCommand(path, key));
  pages_.ProcessMessages();
  pages_.Pause(kAfterRegeditMs);
  // The editor's exit code is not read: a missing export on a drive that
  // takes no file is the drive's failure.
  if (!platform::FileExists(path) && !failure_.happened() && !FolderTakesFiles(folder, &error))
    failure_ = {error, path};
}

// A folder whose archive could not be written stays, and its section says
// so: the restore then offers the folder instead of a missing archive.
void BackupRun::Archive(const std::string& folder,
                        const std::string& name,
                        const std::string& driver,
                        BackupCatalogue* catalogue) {
  // On success only the archive remains, and UniqueDriverName later finds the name taken through
  // the .zip.
  if (ZipDirectory(folder, folder + ".zip")) {
    DeleteFolderRecursive(folder, pages_.process_messages_hook());
    return;
  }
  XLog::Error("TForm1a.Panel3CEnter", "ZipDirectory fail", 0, folder);
  // Overwrites the BackupType that WriteEntry stored for this driver.
  catalogue->ini().WriteInteger(BackupCatalogue::SectionName(name, driver), "BackupType",
                                static_cast<int>(BackupType::kFolders));
}

void BackupRun::End() {
  timer_running_ = false;
  running_ = false;
  current_driver_.clear();
  // Clearing busy lets the window accept tab clicks and Close again.
  pages_.SetBusy(false);
}

// The unfinished backup goes; the backup list is not saved.
BackupRun::Outcome BackupRun::Fail(const std::string& name, const std::string& message) {
  XLog::Error("TForm1a.Panel3CEnter", message);
  DeleteFolderRecursive(pages_.backup_folder() + name, pages_.process_messages_hook());
  End();
  pages_.dialogs().ShowInformation(message);
  return Outcome::kFailed;
}

void BackupRun::Cancel() {
  if (!running_)
    return;
  // Only clears busy; Run stops at its next row, after processing messages.
  if (pages_.dialogs().AskYesNo(pages_.Text(backup_text::kStopBackup)))
    pages_.SetBusy(false);
}

void BackupRun::OnTimer() {
  if (!timer_running_)
    return;
  // Once the program is stopping, the clock stops for the rest of this run; only the next Run
  // starts it again.
  if (IsApplicationTerminated() || IsStopping()) {
    timer_running_ = false;
    return;
  }
  pages_.ProcessMessages();
  ++elapsed_;
}

BackupResultPage MakeBackupResultPage(const BackupPages& pages,
                                      bool cancelled,
                                      const BackupOptionsPage& options) {
  // The result page shows the cancelled or the completed text, together with the backup's name,
  // folder and type.
  return {pages.Text(cancelled ? backup_text::kBackupResult5 : backup_text::kBackupResult1),
          options.name(), options.folder(), options.TypeText()};
}

}  // namespace tav
