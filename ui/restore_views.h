// The restore wizard on screen: step 1 (Panel3E, the backups whose folders
// exist), step 2 (Panel3F, the backup's drivers with check boxes and the
// selected one's details) and the run (Panel3G, progress bar, the restored
// count and a row per driver with its status), and the deletion page
// (Panel3H, the backups with check boxes). The models in backup/ decide.
#pragma once

#include <functional>

#include "backup/backup_deletion_page.h"
#include "backup/restore_backups_page.h"
#include "backup/restore_drivers_page.h"
#include "backup/restore_run.h"
#include "ui/backup_views.h"

namespace tav {

class RestoreBackupsView : public WizardPage {
 public:
  RestoreBackupsView(wxWindow* parent,
                     RestoreBackupsPage& model,
                     std::function<void(const std::string& backup)> next);
  void Fill();
  CheckListView* list() { return list_; }

 private:
  RestoreBackupsPage& model_;
  CheckListView* list_;
  PictureButton* next_;
};

class RestoreDriversView : public WizardPage {
 public:
  RestoreDriversView(wxWindow* parent, RestoreDriversPage& model, std::function<void()> restore);
  void Fill();
  CheckListView* list() { return list_; }

 private:
  void SyncChecks();
  void ShowDetails();

  RestoreDriversPage& model_;
  CheckListView* list_;
  DriverDetailsBlock details_;
  LinkLabel* check_;
  LinkLabel* uncheck_;
  PictureButton* restore_;
};

class RestoreRunView : public WizardPage {
 public:
  RestoreRunView(wxWindow* parent, std::function<void()> cancel);
  void Start(RestoreRun* run);
  void Sync();
  void Stop();

 private:
  RestoreRun* run_ = nullptr;
  TImageProgressBar* bar_;
  int restored_ = -1;
  CheckListView* list_;
};

class BackupDeletionView : public WizardPage {
 public:
  BackupDeletionView(wxWindow* parent, BackupDeletionPage& model, std::function<void()> deleted);
  void Fill();
  CheckListView* list() { return list_; }

 private:
  void SyncChecks();

  BackupDeletionPage& model_;
  CheckListView* list_;
  LinkLabel* check_;
  LinkLabel* uncheck_;
  PictureButton* delete_;
};

}  // namespace tav
