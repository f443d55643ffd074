/*
 * Runs the restore over the rows of the drivers page. Run walks the checked rows, and
 * RestoreDriver performs each stage in turn: name checks, unpacking, reading the log, a version
 * warning, registry file checks, copying files back, and the two imports. Any early stage can mark
 * the row skipped instead. Cancel only clears the shared busy flag, which Run and CopyBack test
 * between steps.
 */
#include "backup/restore_run.h"

#include "backup/backup_catalogue.h"
#include "backup/backup_names.h"
#include "backup/backup_pages.h"
#include "backup/backup_run.h"
#include "backup/backup_texts.h"
#include "backup/driver_archive.h"
#include "backup/driver_log.h"
#include "backup/driver_reg_files.h"
#include "backup/reboot_now.h"
#include "backup/regedit.h"
#include "backup/restore_drivers_page.h"
#include "core/archive.h"
#include "core/file_utils.h"
#include "core/log_engine.h"
#include "core/text_utils.h"
#include "platform/file_system.h"

namespace tav {

namespace {

constexpr uint32_t kAfterRegeditMs = 800;
constexpr size_t kCompareBlockBytes = 1u << 16;

bool OpenForReading(const std::string& path, platform::File* file) {
  return file->Open(path, platform::File::kRead,
                    platform::File::kShareRead | platform::File::kShareWrite,
                    platform::File::kOpenExisting);
}

}  // namespace

bool FilesHaveSameContents(const std::string& a, const std::string& b) {
  platform::File fa, fb;
  // Comparing sizes first settles most differences without reading any data.
  if (!OpenForReading(a, &fa) || !OpenForReading(b, &fb) || fa.Size() != fb.Size())
    return false;
  // Files are read in 64 KiB blocks through two buffers.
  std::string block_a(kCompareBlockBytes, '\0'), block_b(kCompareBlockBytes, '\0');
  for (;;) {
    size_t got_a = 0, got_b = 0;
    if (!fa.Read(block_a.data(), block_a.size(), &got_a) ||
        !fb.Read(block_b.data(), block_b.size(), &got_b) || got_a != got_b) {
      return false;
    }
    // Both reads returning zero bytes, with every block so far equal, means the files match.
    if (got_a == 0)
      return true;
    if (block_a.compare(0, got_a, block_b, 0, got_b) != 0)
      return false;
  }
}

void RestoreRun::Run() {
  const BackupCatalogue catalogue(pages_.backup_folder());
  running_ = true;
  pages_.SetBusy(true);
  restored_ = 0;
  files_copied_ = 0;
  bar_width_ = 0;
  rows_.clear();
  int last_progress = 0;
  const std::vector<RestoreDriverRow>& rows = drivers_.rows();
  checked_total_ = 0;
  for (const RestoreDriverRow& row : rows)
    checked_total_ += row.checked ? 1 : 0;
  checked_reached_ = 0;
  // After a cancel, every remaining row is passed over, but messages are still processed.
  for (size_t i = 0; i < rows.size(); ++i) {
    pages_.ProcessMessages();
    if (!pages_.busy())
      continue;
    // The percent is computed before row i is handled and only ever increases the bar. With 4
    // rows, row 2 gives whatever ProgressPercent(2, 4) returns.
    const int percent = ProgressPercent(static_cast<int>(i), static_cast<int>(rows.size()));
    if (percent > last_progress) {
      last_progress = percent;
      bar_width_ = ProgressBarWidth(percent);
    }
    // Unchecked rows are counted in the progress but not restored.
    if (!rows[i].checked)
      continue;
    ++checked_reached_;
    RestoreDriver(rows[i], catalogue);
  }
  pages_.SetBusy(false);
  running_ = false;
  // The bar is shown full even when the run was cancelled.
  bar_width_ = kProgressBarFullWidth;
  pages_.dialogs().ShowInformation(std::to_string(restored_) + " " +
                                   pages_.Text(backup_text::kRestoreResult));
  // The reboot is offered only when at least one driver was restored and the environment allows
  // the message.
  if (restored_ > 0 && pages_.environment().show_reboot_message &&
      pages_.dialogs().AskYesNo(pages_.Text(backup_text::kRebootQuestion))) {
    RebootNow();
  }
}

void RestoreRun::RestoreDriver(const RestoreDriverRow& source, const BackupCatalogue& catalogue) {
  const std::string& backup_name = drivers_.backup_name();
  const std::string& driver = source.driver;
  // The row is added first, so every early return can mark it through rows_.back().
  rows_.push_back(
      {driver, catalogue.LookupString(backup_name, driver, "BackupDate", ""), std::string()});
  const std::string stored_name = catalogue.LookupString(backup_name, driver, "BackupName", "");
  const int64_t type = catalogue.LookupInteger(backup_name, driver, "BackupType", 0);
  // Both names are checked before either is used to build a path.
  if (!IsSafeStoredName(stored_name) || !IsSafeStoredName(driver)) {
    XLog::Error("TForm1a.Panel3GEnter", "Name refused: " + stored_name + "\\" + driver);
    return Skip(&rows_.back());
  }
  const std::string backup_dir = pages_.backup_folder() + stored_name;
  const std::string folder = backup_dir + "\\" + driver;
  // If a type-1 entry has no archive, the loop carries on with whatever folder is already there.
  if (type == 1 && platform::FileExists(folder + ".zip") && !Unpack(backup_dir, driver))
    return Skip(&rows_.back());
  const std::string log_path = folder + "\\" + std::string(kDriverLogFileName);
  const std::vector<std::string> log =
      platform::FileExists(log_path) ? ReadDriverLog(log_path) : std::vector<std::string>();
  // A log with too few lines holds no file list, so the driver is skipped.
  if (log.size() <= kDriverLogFilesLine)
    return Skip(&rows_.back());
  const std::string saved_on = DriverLogWinVersion(log);
  const std::string current = std::to_string(pages_.environment().os_number);
  if (pages_.environment().show_alert_messages && saved_on != current &&
      !pages_.dialogs().AskRestoreWarning(current, saved_on)) {
    return Skip(&rows_.back());
  }
  // The registry files are refused before any file is copied or imported.
  if (!CheckRegFiles(folder))
    return Skip(&rows_.back());
  // The driver counts as restored from here on, even if copying is cut short by a cancel.
  ++restored_;
  rows_.back().status = pages_.Text(backup_text::kRestored);
  CopyBack(log, folder);
  // The driver key is imported before the Enum key that refers to it, and each import is followed
  // by a fixed pause.
  Import(folder, kClassesRegFileName);
  Import(folder, kEnumRegFileName);
  // For zip backups, the unpacked folder is removed, so only the archive stays in the backup.
  if (catalogue.LookupInteger(backup_name, driver, "BackupType", 0) == 1 &&
      platform::DirectoryExists(folder)) {
    DeleteFolderRecursive(folder, pages_.process_messages_hook());
  }
}

// A folder left by an earlier restore that was skipped is replaced.
bool RestoreRun::Unpack(const std::string& backup_dir, const std::string& driver) {
  // Deleting first ensures that files from an earlier extraction cannot mix with this one.
  const std::string folder = backup_dir + "\\" + driver;
  if (platform::DirectoryExists(folder))
    DeleteFolderRecursive(folder, pages_.process_messages_hook());
  if (ExtractDriverArchive(backup_dir, driver, pages_.pause_hook(), kUnZipSettleMs))
    return true;
  pages_.dialogs().ShowInformation(
      FormatText(pages_.Text(backup_text::kArchiveRefused), {folder + ".zip"}));
  return false;
}

bool RestoreRun::CheckRegFiles(const std::string& folder) {
  std::string refused;
  if (DriverRegFilesAreSafe(folder, &refused))
    return true;
  XLog::Error("TForm1a.Panel3GEnter", "Registry file refused", 0, refused);
  // The refused file's path is both logged and shown to the user.
  pages_.dialogs().ShowInformation(
      FormatText(pages_.Text(backup_text::kRegFileRefused), {refused}));
  return false;
}

// Every saved file goes back to its source path unless the installed file
// holds the same bytes (a file changed in place keeps its size).
void RestoreRun::CopyBack(const std::vector<std::string>& log, const std::string& folder) {
  // Lines before kDriverLogFilesLine hold the log's header; each line after it is a full target
  // path.
  for (size_t i = kDriverLogFilesLine; i < log.size(); ++i) {
    pages_.ProcessMessages();
    // A cancel stops copying between files; the imports still follow in RestoreDriver.
    if (!pages_.busy())
      break;
    const std::string& target = log[i];
    // The saved copy is found by the target's file name alone, so two targets with the same name
    // share one copy.
    const std::string copy = folder + "\\" + ExtractFileName(target);
    // Missing copies and identical files are skipped without counting them.
    if (!platform::FileExists(copy) || FilesHaveSameContents(copy, target))
      continue;
    int32_t error = 0;
    if (platform::CopyFile(copy, target, false, &error)) {
      ++files_copied_;
    } else {
      // A failed copy is logged and the loop moves on to the next file.
      XLog::Error("TForm1a.Panel3GEnter", "CopyFile fail", error, copy + " -> " + target);
    }
  }
}

void RestoreRun::Import(const std::string& folder, std::string_view file) {
  const std::string path = folder + "\\" + std::string(file);
  // A missing export is skipped, but the pause still happens.
  if (platform::FileExists(path))
    RunRegedit(pages_.environment().windows_folder, RegeditImportCommand(path));
  pages_.ProcessMessages();
  pages_.Pause(kAfterRegeditMs);
}

void RestoreRun::Skip(Row* row) {
  row->status = pages_.Text(backup_text::kSkipped);
}

void RestoreRun::Cancel() {
  // Outside a run this does nothing and asks nothing.
  if (!running_)
    return;
  if (pages_.dialogs().AskYesNo(pages_.Text(backup_text::kStopQuestion)))
    pages_.SetBusy(false);
}

}  // namespace tav
