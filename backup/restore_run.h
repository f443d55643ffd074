// The restore run (page Panel3G) over the rows of restore step 2: for each
// checked driver, its archive unpacked (zip type), the warning when it was
// saved on another Windows version, every saved file whose installed copy
// differs copied back to the path its log names, and its two registry
// exports imported; then the number restored and the reboot offer.
#pragma once

#include <string>
#include <vector>

namespace tav {

class BackupPages;
class BackupCatalogue;
class RestoreDriversPage;
struct RestoreDriverRow;

class RestoreRun {
 public:
  struct Row {
    std::string driver;
    std::string backup_date;
    std::string status;  // "Restored", "Skipped", or empty
  };

  RestoreRun(BackupPages& pages, const RestoreDriversPage& drivers)
      : pages_(pages), drivers_(drivers) {}

  // Panel3GEnter: the whole run on the main thread; afterwards the window
  // selects the Backup drivers tab.
  void Run();
  // "Cancel": asks "Are you sure you wish to stop this scan?"; Yes clears
  // the busy flag. The driver in progress copies no further files but its
  // registry exports are still imported and it stays counted.
  void Cancel();

  bool running() const { return running_; }
  int bar_width() const { return bar_width_; }
  int restored() const { return restored_; }
  // Files copied back (shown by the command line).
  int files_copied() const { return files_copied_; }
  const std::vector<Row>& rows() const { return rows_; }
  int checked_reached() const { return checked_reached_; }
  int checked_total() const { return checked_total_; }

 private:
  void RestoreDriver(const RestoreDriverRow& source, const BackupCatalogue& catalogue);
  bool Unpack(const std::string& backup_dir, const std::string& driver);
  bool CheckRegFiles(const std::string& folder);
  void CopyBack(const std::vector<std::string>& log, const std::string& folder);
  void Import(const std::string& folder, std::string_view file);
  void Skip(Row* row);

  BackupPages& pages_;
  const RestoreDriversPage& drivers_;
  bool running_ = false;
  int bar_width_ = 0;
  int restored_ = 0;
  int files_copied_ = 0;
  std::vector<Row> rows_;
  int checked_reached_ = 0;
  int checked_total_ = 0;
};

// Whether two files hold the same bytes; false when either is missing.
bool FilesHaveSameContents(const std::string& a, const std::string& b);

}  // namespace tav
