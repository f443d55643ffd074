#include "ui/backup_pages_view.h"

#include <string>
#include <string_view>

#include "core/folders.h"
#include "ui/wx_pending_messages.h"

namespace tav {

namespace {

// The window's dialogs, with the run's page brought up to date before each
// one (the end of a restore asks its questions over the finished list).
class SyncedDialogs : public UserDialogs {
 public:
  SyncedDialogs(UserDialogs& dialogs, std::function<void()> sync)
      : dialogs_(dialogs), sync_(std::move(sync)) {}
  void ShowInformation(std::string_view text) override {
    sync_();
    dialogs_.ShowInformation(text);
  }
  bool AskYesNo(std::string_view text) override {
    sync_();
    return dialogs_.AskYesNo(text);
  }
  bool AskOkCancel(std::string_view text) override {
    sync_();
    return dialogs_.AskOkCancel(text);
  }
  bool AskRestoreWarning(std::string_view current, std::string_view backup) override {
    sync_();
    return dialogs_.AskRestoreWarning(current, backup);
  }
  void ShowKeyDetails(std::string_view key_path) override { dialogs_.ShowKeyDetails(key_path); }
  void StartPleaseWait(std::string_view text) override { dialogs_.StartPleaseWait(text); }
  void StopPleaseWait() override { dialogs_.StopPleaseWait(); }
  std::string BrowseForFolder(std::string_view title, std::string_view initial) override {
    return dialogs_.BrowseForFolder(title, initial);
  }

 private:
  UserDialogs& dialogs_;
  std::function<void()> sync_;
};

BackupServices Services(UserDialogs& dialogs,
                        const LanguageFile& language,
                        std::function<void()> step,
                        std::function<void(uint32_t)> pause) {
  BackupServices services;
  services.dialogs = &dialogs;
  services.language = &language;
  services.process_messages = std::move(step);
  services.pause = pause ? std::move(pause) : WaitServingWindow;
  return services;
}

}  // namespace

BackupPagesView::BackupPagesView(wxWindow* parent,
                                 UserDialogs& dialogs,
                                 const LanguageFile& language,
                                 BackupPagesWindow window,
                                 std::function<void(uint32_t)> pause)
    : window_(std::move(window)),
      pages_(std::make_unique<BackupPages>(Services(
                                               dialogs,
                                               language,
                                               [this] { OnStep(); },
                                               std::move(pause)),
                                           ProgramBackupEnvironment())),
      devices_(*pages_),
      options_(*pages_),
      restore_backups_(*pages_),
      restore_drivers_(*pages_),
      deletion_(*pages_) {
  devices_view_ = new BackupDevicesView(parent, devices_, [this] {
    options_.Enter(devices_.CheckedCount());
    options_view_->Fill();
    Show(options_view_);
  });
  options_view_ = new BackupOptionsView(parent, options_, [this] { StartBackupRun(); });
  run_view_ = new BackupRunView(parent, [this] {
    if (backup_run_)
      backup_run_->Cancel();
  });
  result_view_ = new BackupResultView(parent, [this] { window_.select_tab(MainTab::kScan); });
  restore_backups_view_ =
      new RestoreBackupsView(parent, restore_backups_, [this](const std::string& backup) {
        restore_drivers_.Enter(backup);
        restore_drivers_view_->Fill();
        Show(restore_drivers_view_);
      });
  restore_drivers_view_ =
      new RestoreDriversView(parent, restore_drivers_, [this] { StartRestoreRun(); });
  restore_run_view_ = new RestoreRunView(parent, [this] {
    if (restore_run_)
      restore_run_->Cancel();
  });
  deletion_view_ = new BackupDeletionView(parent, deletion_, [this] {
    if (deletion_.show_backup_tab())
      window_.select_tab(MainTab::kBackup);
  });
  for (wxWindow* view : views())
    view->Hide();
}

BackupPagesView::~BackupPagesView() = default;

std::vector<wxWindow*> BackupPagesView::views() const {
  return {devices_view_,         options_view_,         run_view_,         result_view_,
          restore_backups_view_, restore_drivers_view_, restore_run_view_, deletion_view_};
}

void BackupPagesView::Show(wxWindow* page) {
  current_ = page;
  window_.show(page);
}

void BackupPagesView::Hide() {
  current_ = nullptr;
  for (wxWindow* view : views())
    view->Hide();
}

// The backup folder may have been changed on the Settings page since.
void BackupPagesView::CreateBackup() {
  if (busy())
    return;
  if (GetFolders().backup != pages_->backup_folder())
    pages_->SetBackupFolder(GetFolders().backup);
  Show(devices_view_);
  devices_.Enter();
  devices_view_->Fill();
}

void BackupPagesView::RestoreBackup() {
  if (busy())
    return;
  if (GetFolders().backup != pages_->backup_folder())
    pages_->SetBackupFolder(GetFolders().backup);
  restore_backups_.Enter();
  restore_backups_view_->Fill();
  Show(restore_backups_view_);
}

void BackupPagesView::DeleteBackups() {
  if (busy())
    return;
  if (GetFolders().backup != pages_->backup_folder())
    pages_->SetBackupFolder(GetFolders().backup);
  deletion_.Enter();
  deletion_view_->Fill();
  Show(deletion_view_);
}

void BackupPagesView::StartBackupRun() {
  backup_run_ = std::make_unique<BackupRun>(*pages_, devices_, options_);
  Show(run_view_);
  run_view_->Start(backup_run_.get());
  window_.lock(true);
  const BackupRun::Outcome outcome = backup_run_->Run();
  run_view_->Stop();
  window_.lock(false);
  backup_run_.reset();
  if (outcome == BackupRun::Outcome::kFailed) {
    Show(options_view_);
    return;
  }
  result_view_->Fill(
      MakeBackupResultPage(*pages_, outcome == BackupRun::Outcome::kCancelled, options_));
  Show(result_view_);
}

void BackupPagesView::StartRestoreRun() {
  restore_run_ = std::make_unique<RestoreRun>(*pages_, restore_drivers_);
  Show(restore_run_view_);
  restore_run_view_->Start(restore_run_.get());
  window_.lock(true);
  restore_run_->Run();
  restore_run_view_->Stop();
  window_.lock(false);
  restore_run_.reset();
  window_.select_tab(MainTab::kBackup);
}

void BackupPagesView::SyncRun() {
  if (backup_run_)
    run_view_->Sync();
  if (restore_run_)
    restore_run_view_->Sync();
}

void BackupPagesView::OnStep() {
  SyncRun();
  if ((backup_run_ || restore_run_) && on_run_step)
    on_run_step();
  WxPendingMessagesHook()();
}

}  // namespace tav
