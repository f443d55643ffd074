/*
 * Models one driver package row of the scan results as state and visibility flags that a view
 * reads after each on_changed notice. UpdateState is the state machine. Request 1 derives the
 * state from the package and its file, 2 drops back to not downloaded, and 3 starts a download.
 * Any other number is cast straight to a RowState. A state change recomputes which buttons, marks
 * and status texts show, and entering the downloading state starts a DownloadHandle. The thread
 * reports back through the progress setters, ShowDownloaded, ShowNotDownloaded and
 * DownloadThreadEnded. Installs go through InstallDriver and InstallCallback, which drive the scan
 * window's pages and the registry counters.
 */
#include "ui/result_item.h"

#include <algorithm>

#include "core/language_text.h"
#include "core/log_engine.h"
#include "core/program_stop.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "drivers/download_texts.h"
#include "install/install_driver.h"
#include "platform/file_system.h"
#include "ui/scan_flow_state.h"

namespace tav {

namespace {

constexpr std::string_view kUpdateState = "TResultItem.UpdateState";
constexpr std::string_view kInstallCallback = "TResultItem.InstallCallback";

bool ProgramClosing() {
  return IsApplicationTerminated() || IsStopping();
}

// Only the first %d is replaced, and text without one comes back unchanged. Example: "Show all %d
// devices" with 3 gives "Show all 3 devices".
std::string FormatCount(std::string text, size_t count) {
  const size_t at = text.find("%d");
  if (at != std::string::npos)
    text.replace(at, 2, std::to_string(count));
  return text;
}

// The install counters are integers stored under the program's settings key.
int32_t ReadCounter(std::string_view name) {
  return RegReadInteger(kSettingsRoot, kSettingsKey, name);
}

void WriteCounter(std::string_view name, int32_t value) {
  RegWriteInteger(kSettingsRoot, kSettingsKey, name, value);
}

}  // namespace

// alive_ holds a pointer to this row that the destructor clears, so install callbacks that keep
// only a weak copy can tell that the row is gone.
ResultItem::ResultItem(ResultRowOwner& owner, bool history, bool grey, TDriverPackageEntry& package)
    : owner_(owner),
      package_(package),
      history_(history),
      grey_(grey),
      present_(package.HasConnectedDevice()),
      expandable_(package.Devices.size() > 1),
      alive_(std::make_shared<ResultItem*>(this)) {
  // The queued text doubles as the sign that no download slot has been granted yet;
  // SetProgressCaption relies on it.
  progress_caption_ = QueuedText();
  // A row outside the history starts selected only when the package has a connected device.
  selected_ = !history_ && present_;
  // Request 1 derives the first state from the package and its file.
  UpdateState(1);
}

// The shared pointer is cleared first, so any install callback still holding it sees a null row. A
// running download thread is then stopped and released from this row.
ResultItem::~ResultItem() {
  *alive_ = nullptr;
  ForgetRow(this);
  if (thread_) {
    thread_.Terminate();
    thread_.ReleaseRow();
  }
}

void ResultItem::Changed() {
  if (on_changed)
    on_changed();
}

bool ResultItem::PackageFileExists() const {
  const std::string target = TDownloadThread::TargetFile(package_.Key);
  return !target.empty() && platform::FileExists(target);
}

void ResultItem::StopDownload() {
  if (!thread_)
    return;
  XLog::Log(kUpdateState, "Stop downloading: " + package_.Key);
  thread_.Terminate();
  // No later report of the old thread may reach the row, which may start a
  // new download meanwhile.
  thread_.ReleaseRow();
  // An empty handle marks that no download runs, which later checks of thread_ rely on.
  thread_ = {};
}

void ResultItem::UpdateState(int requested) {
  RowState next = state_;
  // Request 1 never leaves failed or installed. Otherwise a running download wins, then a missing
  // file, then the package's pending flag. Installed history rows and packages awaiting a restart
  // check override that. Example: a present file, not pending, with package state
  // psCheckAfterRestart gives kRebootRequired.
  if (requested == 1) {
    if (state_ == RowState::kFailed || state_ == RowState::kInstalled)
      return;
    if (downloading_)
      next = RowState::kDownloading;
    else if (!PackageFileExists())
      next = RowState::kNotDownloaded;
    else
      next = package_.IsPending() ? RowState::kPending : RowState::kDownloaded;
    if (history_ && package_.State == psInstalled)
      next = RowState::kInstalled;
    if (package_.State == psCheckAfterRestart)
      next = RowState::kRebootRequired;
  } else if (requested == 2) {
    // Request 2 keeps a downloaded row. Otherwise it stops any running download and resets the
    // caption before going to not downloaded.
    if (state_ == RowState::kDownloaded)
      return;
    if (downloading_) {
      downloading_ = false;
      StopDownload();
      progress_caption_ = QueuedText();
    }
    next = RowState::kNotDownloaded;
  } else if (requested == 3) {
    // Request 3 starts only from not downloaded. It sets downloading_ so that request 1 keeps
    // answering downloading while the thread works.
    if (state_ != RowState::kNotDownloaded)
      return;
    downloading_ = true;
    next = RowState::kDownloading;
  } else {
    // Other numbers are used as RowState values directly; the install callback passes 6, 7 and 9
    // this way, and ShowDownloaded passes 4.
    next = static_cast<RowState>(requested);
  }
  // An unchanged state still notifies, so views refresh after a repeated request.
  if (next == state_) {
    Changed();
    return;
  }
  state_ = next;
  // History rows leave install_visible_ as it was.
  if (!history_)
    install_visible_ = state_ == RowState::kDownloaded && install_enabled_;
  const bool downloading_shown = state_ == RowState::kDownloading && !history_;
  // The progress counters are reset only when the bar was hidden before.
  if (downloading_shown && !progress_visible_) {
    progress_maximum_ = 0;
    progress_position_ = 0;
  }
  cancel_visible_ = downloading_shown;
  progress_visible_ = downloading_shown;
  // SetSelected recomputes the check marks for the new state.
  if (!history_)
    SetSelected(selected_);
  UpdateStatusVisibility(false);
  // Entering the downloading state, history rows included, starts a new thread with no slot
  // granted yet.
  if (state_ == RowState::kDownloading) {
    XLog::Log(kUpdateState, "Starting download: " + package_.FileName);
    slot_granted_ = false;
    thread_ = DownloadHandle(this);
    thread_.Start();
  }
  Changed();
}

void ResultItem::UpdateStatusVisibility(bool hide_all) {
  // hide_all clears only the pending and downloaded texts; the other flags keep their values.
  if (hide_all) {
    pending_visible_ = false;
    downloaded_visible_ = false;
    Changed();
    return;
  }
  // Pending also covers failed installs. Pending, installed, reboot, disconnected and downloaded
  // should show one at a time, and more than one is logged.
  pending_visible_ = state_ == RowState::kPending || state_ == RowState::kFailed;
  installed_visible_ = state_ == RowState::kInstalled;
  reboot_visible_ = state_ == RowState::kRebootRequired;
  downloaded_visible_ = history_ && !package_.IsPending() && state_ == RowState::kDownloaded;
  waiting_visible_ = state_ == RowState::kDownloaded && !install_enabled_;
  const int exclusive = pending_visible_ + installed_visible_ + reboot_visible_ +
                        disconnected_visible() + downloaded_visible_;
  if (exclusive > 1)
    XLog::Error("TResultItem.UpdateStatusVisibility", "Fail");
}

void ResultItem::SetSelected(bool selected) {
  selected_ = selected;
  // Check marks appear only on non-history rows that are not downloaded and show no install
  // button.
  const bool marks = !history_ && !install_visible_ && state_ == RowState::kNotDownloaded;
  checked_visible_ = marks && selected_;
  unchecked_visible_ = marks && !selected_;
  Changed();
}

void ResultItem::SetInstallEnabled(bool enabled) {
  // Returns without notifying when neither the flag nor the button's visibility would change.
  const bool shown = !history_ && state_ == RowState::kDownloaded && enabled;
  if (install_enabled_ == enabled && install_visible_ == shown)
    return;
  install_enabled_ = enabled;
  install_visible_ = shown;
  waiting_visible_ = !enabled && state_ == RowState::kDownloaded;
  Changed();
}

void ResultItem::CheckedClick() {
  SetSelected(false);
}

void ResultItem::UncheckedClick() {
  // A row whose device is disconnected asks before selecting, and answering No leaves it
  // unselected.
  if (!present_ &&
      !owner_.scan_window().dialogs().AskYesNo(ReadString(
          "Panel4", "DownloadDisconnected",
          "The device associated with this driver package is no longer attached to your PC. "
          "Drivers for disconnected devices do not always install correctly.\n\rDo you wish to "
          "proceed with this driver download?"))) {
    return;
  }
  SetSelected(true);
}

void ResultItem::CancelClick(bool by_user) {
  if (history_)
    return;
  if (by_user &&
      !owner_.scan_window().dialogs().AskYesNo(ReadString(
          "Update", "Message1b", "Are you sure you want to cancel updating your drivers?"))) {
    return;
  }
  XLog::Log("TResultItem.CancelClick", package_.FileName);
  // With a slot granted the thread is only told to stop, and the row shows Waiting without a
  // cancel button until the thread's end report. Without a slot the download is dropped at once
  // and the row goes back to not downloaded.
  if (thread_ && slot_granted_) {
    // The transfer runs: the thread reports its end, which puts the row back.
    XLog::Log(kUpdateState, "Stop downloading: " + package_.Key);
    thread_.Terminate();
    progress_caption_ = ReadString("Engine", "StatusWaiting", "Waiting");
    cancel_visible_ = false;
    Changed();
  } else {
    StopDownload();
    UpdateState(2);
    owner_.UpdateListState();
  }
  // After the first branch downloading_ is still true, so the owner is told. UpdateState(2) in the
  // second branch clears downloading_ unless the row was already downloaded.
  if (downloading_)
    owner_.DownloadCancelledByUser();
}

void ResultItem::SetProgressMaximum(int32_t maximum) {
  progress_maximum_ = maximum;
  Changed();
}

void ResultItem::SetProgressPosition(int32_t position) {
  progress_position_ = position;
  Changed();
}

void ResultItem::SetProgressCaption(const std::string& caption) {
  // Anything but "Queued" comes from a thread that holds a download slot.
  if (caption != QueuedText())
    slot_granted_ = true;
  // A cancelled transfer keeps "Waiting" until its thread has ended.
  if (downloading_ && !cancel_visible_ && state_ == RowState::kDownloading)
    return;
  progress_caption_ = caption;
  Changed();
}

void ResultItem::ShowDownloaded() {
  // downloading_ and the handle are cleared first, so the row no longer counts as downloading once
  // state 4 is set.
  downloading_ = false;
  thread_ = {};
  UpdateState(4);
}

void ResultItem::ShowNotDownloaded() {
  // The thread's last report: it ends by itself.
  thread_ = {};
  UpdateState(2);
}

void ResultItem::RefreshSummary() {
  owner_.UpdateListState();
}

void ResultItem::CountFailedDownload() {
  owner_.CountFailedDownload();
}

void ResultItem::DownloadThreadEnded(const DownloadHandle& thread) {
  // Ignores a handle that is no longer the current one, such as a thread stopped by StopDownload
  // after a new download began.
  if (thread_ != thread)
    return;
  thread_ = {};
  // A thread that ends without a last report leaves the package as it was.
  if (downloading_) {
    UpdateState(2);
    owner_.UpdateListState();
  }
}

void ResultItem::InstallClick() {
  UserDialogs& dialogs = owner_.scan_window().dialogs();
  if (package_.IsPending() &&
      !dialogs.AskYesNo(ReadString("Engine", "WantReinstall",
                                   "The last install of this driver failed. Would you like to try "
                                   "installing this driver again?"))) {
    return;
  }
  if (!present_ &&
      !dialogs.AskYesNo(ReadString("Panel4", "Disconnected",
                                   "The device associated with this driver package is no longer "
                                   "attached to your PC. Do you still want to install this "
                                   "driver package?"))) {
    return;
  }
  if (!PackageFileExists()) {
    // The file went from the disk while the row showed it.
    XLog::Error("TResultItem.InstallClick", "Package file not found", 0, package_.Key);
    dialogs.ShowInformation(ReadString("Engine", "PackageMissing",
                                       "The driver package file was not found. Please download "
                                       "the driver again."));
    downloading_ = false;
    UpdateState(1);
    owner_.RefreshAfterInstall();
    return;
  }
  // The callback keeps only a weak copy of alive_. Once the row is gone it answers 1 during
  // shutdown and 0 otherwise, without touching the row. The installer's total is passed on as the
  // count argument.
  std::weak_ptr<ResultItem*> alive = alive_;
  InstallDriver(
      package_.FileName,
      [alive](void*, uint8_t code, uint8_t* answer, uint64_t total, uint64_t done) {
        const std::shared_ptr<ResultItem*> row = alive.lock();
        if (!row || !*row) {
          *answer = ProgramClosing() ? 1 : 0;
          return;
        }
        (*row)->InstallCallback(code, total, answer, done);
      },
      this);
}

// Each install adds one to InstalledDrivers, and a correct one also adds one to
// CorrectlyInstalled. OutdatedDrivers drops by count only when the package was not pending before,
// clamped at zero in 64-bit arithmetic. Example: outdated 2 and count 5 give 0 rather than -3.
void ResultItem::CountInstall(uint64_t count, bool installed_correctly) {
  WriteCounter("InstalledDrivers", ReadCounter("InstalledDrivers") + 1);
  if (installed_correctly)
    WriteCounter("CorrectlyInstalled", ReadCounter("CorrectlyInstalled") + 1);
  if (pending_before_)
    return;
  const int64_t outdated = ReadCounter("OutdatedDrivers");
  WriteCounter("OutdatedDrivers",
               static_cast<int32_t>(std::max<int64_t>(0, outdated - static_cast<int64_t>(count))));
}

void ResultItem::ReturnToList(ScanPage return_page) {
  owner_.scan_window().SetActivePage(return_page);
}

// Called at each install stage, where *stop asks the installer to stop. During shutdown it stops
// at once, before any page or dialog is touched.
void ResultItem::InstallCallback(uint8_t status, uint64_t count, uint8_t* stop, uint64_t done) {
  if (ProgramClosing()) {
    *stop = 1;
    return;
  }
  ScanWindowPresenter& window = owner_.scan_window();
  // Taken once before this stage changes any page, so every branch returns to the page that was
  // current when the call began.
  const ScanPage return_page = ReturnPage();
  const std::string name = package_.GetName();
  const std::string installing = ReadString("Engine", "StatusInstalling", "Installing");
  switch (status) {
    case isPreparing:
      window.host().BlockWindow();
      // Recorded at the first stage so the counting branches can tell a retried pending package
      // from a first install.
      pending_before_ = package_.IsPending();
      window.ShowWaitPage(installing, name, 0, 0, false, false,
                          ReadString("Engine", "SubStatusPreparing", "Preparing"));
      break;
    case isNetworkDisable:
      if (!window.dialogs().AskYesNo(ReadString("Panel4", "Message4",
                                                "Your internet connection will be temporary "
                                                "closed. Are you sure you want to continue "
                                                "installation?"))) {
        // Declining reverts a non-history row to not downloaded, unblocks the window and returns
        // to the list, then stops the install.
        if (!history_)
          UpdateState(2);
        owner_.RefreshAfterInstall();
        window.host().UnblockWindow();
        ReturnToList(return_page);
        *stop = 1;
        return;
      }
      break;
    case isRestorePoint:
      window.ShowWaitPage(installing, name, 0, 0, false, false,
                          ReadString("Engine", "SubStatusRestorePoint", "Creating Restore Point"));
      break;
    case isExtracting:
      window.ShowWaitPage(installing, name, static_cast<int64_t>(count), static_cast<int64_t>(done),
                          false, false, ReadString("Engine", "SubStatusExtracting", "Extracting"));
      break;
    case isInstalling:
      window.ShowWaitPage(installing, name, 0, 0, true, false, installing);
      break;
    case isChecking:
      window.ShowWaitPage(installing, name, 0, 0, true, false,
                          ReadString("Engine", "SubStatusChecking", "Checking"));
      break;
    case isSuccess:
    case isSuccessRestart: {
      CountInstall(count, true);
      window.host().UnblockWindow();
      UpdateState(7);
      owner_.RefreshAfterInstall();
      SelectRow();
      std::string text = ReadString("Panel4", "Message1", "Driver was successfully installed!");
      if (status == isSuccessRestart) {
        text += " " +
                ReadString("Panel4", "MessageRestart", "Please restart your PC to apply changes.");
      }
      window.ShowSuccessPage(text, return_page);
      break;
    }
    // Returns without writing *stop, unlike every other status.
    case isManualSuccess:
      return;
    case isCheckAfterRestart:
      // A retried pending package leaves the counters alone here, while both success statuses
      // always count.
      if (!pending_before_)
        CountInstall(count, false);
      window.host().UnblockWindow();
      if (history_)
        owner_.RefreshAfterInstall();
      UpdateState(9);
      SelectRow();
      // Yes sets the restart flag and reboots through the host hooks, each only if set. No
      // refreshes non-history rows, since history rows were refreshed above, and goes back to the
      // list.
      if (window.dialogs().AskYesNo(ReadString("Engine", "WantReboot",
                                               "You need to reboot your PC to finish the "
                                               "installation. Would you like to reboot now?"))) {
        if (window.host().set_restart_during_install)
          window.host().set_restart_during_install();
        if (window.host().restart_windows)
          window.host().restart_windows();
      } else {
        if (!history_)
          owner_.RefreshAfterInstall();
        ReturnToList(return_page);
      }
      break;
    case isFailed:
      if (!pending_before_)
        CountInstall(count, false);
      UpdateState(6);
      owner_.RefreshAfterInstall();
      SelectRow();
      // Unlike the other endings, failure neither unblocks the window nor returns to the list
      // here; it opens the failed-install page and hands it the return page.
      window.SetActivePage(ScanPage::kFailedInstall, return_page);
      break;
    case isCancelled:
      window.host().UnblockWindow();
      if (!history_)
        UpdateState(2);
      owner_.RefreshAfterInstall();
      SelectRow();
      ReturnToList(return_page);
      break;
    default:
      XLog::Error(kInstallCallback, "Invalid status", 0, std::to_string(status));
      break;
  }
  *stop = CancelRequested() || ProgramClosing() ? 1 : 0;
}

bool ResultItem::highlighted() const {
  return HighlightedRow() == this;
}

void ResultItem::set_grey(bool grey) {
  grey_ = grey;
  Changed();
}

// One row is highlighted at a time. The previous row loses its device selection and is redrawn
// before this row and the owner are told.
void ResultItem::SelectRow() {
  ResultItem* previous = HighlightedRow();
  SetHighlightedRow(this);
  if (previous && previous != this) {
    previous->selected_device_ = -1;
    previous->Changed();
  }
  Changed();
  owner_.RowHighlighted(*this);
}

// One row is expanded at a time across the list; the previous row loses its device selection.
void ResultItem::Expand() {
  if (!expandable_ || expanded_)
    return;
  ResultItem* other = ExpandedRow();
  if (other && other != this) {
    other->selected_device_ = -1;
    other->Changed();
  }
  expanded_ = true;
  SetExpandedRow(this);
  Changed();
}

void ResultItem::Collapse() {
  if (!expanded_)
    return;
  expanded_ = false;
  if (ExpandedRow() == this)
    SetExpandedRow(nullptr);
  Changed();
}

void ResultItem::SelectDevice(int index) {
  // Out-of-range indices store -1, and the row is highlighted either way.
  selected_device_ =
      index >= 0 && static_cast<size_t>(index) < package_.Devices.size() ? index : -1;
  SelectRow();
}

std::string ResultItem::caption() const {
  std::string text = package_.GetName();
  if (package_.IsAllUnfiltered())
    text += " (UNFILTERED)";
  return text;
}

std::string ResultItem::class_text() const {
  // The class shows only for single-device packages, and "Unknown" becomes a translated text.
  if (package_.Devices.size() != 1)
    return "";
  const std::string& text = package_.Devices[0]->Class;
  return text == "Unknown" ? ReadString("Engine", "UnknownType", "Unknown type") : text;
}

std::string ResultItem::expand_text() const {
  return FormatCount(ReadString("Engine", "ShowDevices", "Show all %d devices"),
                     package_.Devices.size());
}

std::string ResultItem::collapse_text() const {
  return FormatCount(ReadString("Engine", "HideDevices", "Hide all %d devices"),
                     package_.Devices.size());
}

std::vector<std::string> ResultItem::device_lines() const {
  std::vector<std::string> lines;
  for (const auto& device : package_.Devices)
    lines.push_back(device->DeviceName + (device->IsUnfiltered ? " (UNFILTERED)" : ""));
  return lines;
}

// The texts follow a fixed priority from pending to waiting; the result is empty when no flag is
// set.
std::string ResultItem::status_text() const {
  if (pending_visible_)
    return ReadString("Panel4", "Pending", "Pending");
  if (installed_visible_)
    return ReadString("Panel4", "Installed", "Installed");
  if (reboot_visible_)
    return ReadString("Engine", "StatusReboot", "Reboot required");
  if (downloaded_visible_)
    return ReadString("Panel1C", "Downloaded", "Downloaded");
  if (waiting_visible_)
    return ReadString("Engine", "StatusWaiting", "Waiting");
  return "";
}

// Runs from the last row to the first and skips hidden rows, so the bottom visible row is grey and
// visible rows alternate. Example: visible rows A, B and C from the top give C grey, B not grey
// and A grey.
void RestripeRows(const std::vector<std::unique_ptr<ResultItem>>& rows) {
  bool grey = true;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if ((*it)->hidden())
      continue;
    (*it)->set_grey(grey);
    grey = !grey;
  }
}

}  // namespace tav
