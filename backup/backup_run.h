// Step 3 of the backup (page Panel3C): the run over the checked rows of
// step 1, with its progress bar, clock and count of copied files, one row
// per finished driver, and the Cancel question; then the result page
// (Panel3D).
//
// For every checked device the backup keeps, in the driver folder backup
// folder + name + "\" + driver name: the INF and the files it names
// (CollectInfFiles), "Enum.reg" and "Classes.reg" (the device's Enum key
// and driver key, exported by the registry editor), and "Log.txt"; as a
// zip archive of that folder for the zip type. "Backups.ini" gets one
// section per driver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backup/backup_drive.h"

namespace tav {

class BackupPages;
class BackupDevicesPage;
class BackupOptionsPage;
class BackupCatalogue;
struct RowPosition;

class BackupRun {
 public:
  enum class Outcome {
    kCompleted,
    kCancelled,
    // Nothing was saved: the backup list cannot be rewritten, or the
    // backup drive did not take the backup (the unfinished backup is
    // removed). A message said so; step 2 is shown again.
    kFailed,
  };

  struct Row {
    std::string driver;
    std::string driver_date;
    std::string status;  // "Complete"
  };

  BackupRun(BackupPages& pages, BackupDevicesPage& devices, const BackupOptionsPage& options)
      : pages_(pages), devices_(devices), options_(options) {}

  // Panel3CEnter: the whole run, on the main thread; pending messages are
  // processed per row and inside the helpers.
  Outcome Run();
  // "Cancel": asks "Are you sure you wish to stop backup?"; Yes clears the
  // busy flag, and the run stops at its next row (the driver in progress is
  // finished first).
  void Cancel();
  // The clock's timer, every 1000 ms while the run goes: one more second.
  void OnTimer();

  bool running() const { return running_; }
  bool timer_running() const { return timer_running_; }
  int bar_width() const { return bar_width_; }  // of 498 pixels
  int files_copied() const { return files_copied_; }
  int elapsed_seconds() const { return elapsed_; }
  std::string ClockText() const;
  const std::vector<Row>& rows() const { return rows_; }
  // For a progress line: the checked rows reached and their number.
  int checked_reached() const { return checked_reached_; }
  int checked_total() const { return checked_total_; }
  const std::string& current_driver() const { return current_driver_; }

 private:
  bool SaveDriver(RowPosition position, const std::string& name, BackupCatalogue* catalogue);
  void Export(const std::string& folder, std::string_view file, const std::string& key);
  void Archive(const std::string& folder,
               const std::string& name,
               const std::string& driver,
               BackupCatalogue* catalogue);
  void End();
  Outcome Fail(const std::string& name, const std::string& message);

  BackupPages& pages_;
  BackupDevicesPage& devices_;
  const BackupOptionsPage& options_;
  bool running_ = false;
  bool timer_running_ = false;
  int bar_width_ = 0;
  int files_copied_ = 0;
  int elapsed_ = 0;
  std::vector<Row> rows_;
  int checked_reached_ = 0;
  int checked_total_ = 0;
  std::string current_driver_;
  BackupDriveFailure failure_;
};

// "mm:ss", minutes not limited to two digits.
std::string BackupClockText(int elapsed_seconds);
// The bar of a run over rows: round(i × 100 / rows) percent of 498 pixels,
// rounded half to even as the product's Round does.
int ProgressPercent(int row, int rows);
int ProgressBarWidth(int percent);
inline constexpr int kProgressBarFullWidth = 498;

// The result page (Panel3D): the headline and the three values shown.
struct BackupResultPage {
  std::string headline;
  std::string name, folder, type;
};
BackupResultPage MakeBackupResultPage(const BackupPages& pages,
                                      bool cancelled,
                                      const BackupOptionsPage& options);

}  // namespace tav
