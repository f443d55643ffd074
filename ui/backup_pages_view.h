// The backup, restore and deletion pages of the main window's Backup drivers
// tab (Panel3A–Panel3H): one set of page models over the window's dialogs
// and language, their views on the window's page place, and the way from
// page to page. The runs go on the main thread inside the click that starts
// them; their "process pending messages" step shows their progress and
// serves the window's event loop, whose busy flag keeps the tabs, the Close
// button and the pages' own handlers from starting anything meanwhile.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "backup/backup_pages.h"
#include "ui/backup_views.h"
#include "ui/main_window_presenter.h"
#include "ui/restore_views.h"

namespace tav {

// What the pages ask of the window.
struct BackupPagesWindow {
  // Brings a page of the tab to the front (nullptr: the tab's own page).
  std::function<void(wxWindow* page)> show;
  std::function<void(MainTab tab)> select_tab;
  // During a run the tab captions and the About, Minimize and Close
  // buttons are disabled.
  std::function<void(bool locked)> lock;
};

class BackupPagesView {
 public:
  // pause: the runs' fixed waits; none: the window is served meanwhile.
  BackupPagesView(wxWindow* parent,
                  UserDialogs& dialogs,
                  const LanguageFile& language,
                  BackupPagesWindow window,
                  std::function<void(uint32_t)> pause = {});
  ~BackupPagesView();

  // The three actions of the tab.
  void CreateBackup();
  void RestoreBackup();
  void DeleteBackups();

  BackupPages& pages() { return *pages_; }
  bool busy() const { return pages_->busy(); }
  bool running() const { return backup_run_ != nullptr || restore_run_ != nullptr; }
  // The page in front, or nullptr when none of these is.
  wxWindow* current() const { return current_; }
  void Hide();
  std::vector<wxWindow*> views() const;

  BackupDevicesView* devices_view() { return devices_view_; }
  BackupOptionsView* options_view() { return options_view_; }
  RestoreBackupsView* restore_backups_view() { return restore_backups_view_; }
  RestoreDriversView* restore_drivers_view() { return restore_drivers_view_; }
  BackupDeletionView* deletion_view() { return deletion_view_; }

  // Called at every step of a run once its page shows the progress (the
  // screenshots take the run page there).
  std::function<void()> on_run_step;

 private:
  void Show(wxWindow* page);
  void StartBackupRun();
  void StartRestoreRun();
  void SyncRun();
  void OnStep();

  BackupPagesWindow window_;
  std::unique_ptr<UserDialogs> dialogs_;
  std::unique_ptr<BackupPages> pages_;
  BackupDevicesPage devices_;
  BackupOptionsPage options_;
  RestoreBackupsPage restore_backups_;
  RestoreDriversPage restore_drivers_;
  BackupDeletionPage deletion_;
  std::unique_ptr<BackupRun> backup_run_;
  std::unique_ptr<RestoreRun> restore_run_;

  BackupDevicesView* devices_view_;
  BackupOptionsView* options_view_;
  BackupRunView* run_view_;
  BackupResultView* result_view_;
  RestoreBackupsView* restore_backups_view_;
  RestoreDriversView* restore_drivers_view_;
  RestoreRunView* restore_run_view_;
  BackupDeletionView* deletion_view_;
  wxWindow* current_ = nullptr;
};

}  // namespace tav
