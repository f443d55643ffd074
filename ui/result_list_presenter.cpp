/*
 * Runs the scan results page. It first brings the driver database up to date through
 * TDatabaseUpdater when needed, then runs the scan job, then builds one ResultItem per found
 * package and runs the download session over those rows. Both workers report through
 * UpdateCallback and Callback. These switch the window between the update, scanning, result and
 * status pages, and hand the cancel request back through stop. UpdateListState is the recount
 * after every download change: it picks which of Download, Cancel All and the selection buttons
 * show, and reports failures. Once a confirmed session ends, it also hides the rows still not
 * downloaded and recounts the texts. As the rows' owner, it turns a row highlight into the details
 * panel.
 */
#include "ui/result_list_presenter.h"

#include <stdexcept>

#include "core/date_time.h"
#include "core/folders.h"
#include "core/language_file.h"
#include "core/language_text.h"
#include "core/log_engine.h"
#include "core/program_stop.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "core/text_utils.h"
#include "drivers/download_slots.h"
#include "drivers/process_driver_lists.h"
#include "matching/driver_database.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/network_info.h"
#include "ui/scan_flow_state.h"

namespace tav {

namespace {

constexpr std::string_view kFill = "TfrmResult.Fill";

bool ProgramClosing() {
  return IsApplicationTerminated() || IsStopping();
}

std::string FormatTwo(std::string text, int first, int second) {
  // Fills the first two "%d" in order and stops early when there are fewer. For example, "%d of
  // %d" with 3 and 10 gives "3 of 10".
  for (int value : {first, second}) {
    const size_t at = text.find("%d");
    if (at == std::string::npos)
      break;
    text.replace(at, 2, std::to_string(value));
  }
  return text;
}

std::string ErrorText() {
  return ReadString("Update", "Message4", "Error or process interrupted by user!");
}

// What the status page shows of the last scan.
void RecordScan(int found, int total) {
  RegWriteDate(kSettingsRoot, kSettingsKey, "LastScan", Now());
  RegWriteInteger(kSettingsRoot, kSettingsKey, "OutdatedDrivers", found);
  RegWriteBool(kSettingsRoot, kSettingsKey, "ScanExecuted", true);
  RegWriteInteger(kSettingsRoot, kSettingsKey, "TotalDrivers", total);
}

std::string AttentionText(size_t devices, bool downloaded) {
  // With the default texts, 5 devices not yet downloaded give "Attention! 5 new driver updates
  // found!".
  return ReadString("Buttons", "Attention", "Attention") + "! " + std::to_string(devices) + " " +
         (downloaded ? ReadString("Panel2", "UpdatesDownloaded", "new driver updates downloaded!")
                     : ReadString("Panel2", "UpdatesFound", "new driver updates found!"));
}

bool EnglishInterface() {
  return EffectiveLanguageNumber(RegReadInteger(kSettingsRoot, kSettingsKey, "Language")) == 1;
}

}  // namespace

std::string ScanResultText(int devices, int packages, bool downloaded) {
  // Devices fill the first %d and packages the second.
  return FormatTwo(
      downloaded ? ReadString("Engine", "ScanResultDownloaded",
                              "%d new drivers in %d driver packages downloaded for your computer")
                 : ReadString("Engine", "ScanResult",
                              "%d new drivers in %d driver packages found for your computer"),
      devices, packages);
}

std::string DownloadQuestion(int devices, int packages) {
  // The singular text is used for exactly one device, whatever the package count.
  if (devices == 1) {
    return ReadString("Update", "Message6a",
                      "You have selected 1 driver which is contained in 1 driver package. Click "
                      "OK to download.");
  }
  const std::string text = ReadString("Update", "Message6b",
                                      "You have selected XX drivers which are contained in YY "
                                      "driver packages. Click OK to download.");
  // For example, 7 devices in 3 packages replace XX with 7 and YY with 3.
  return ReplaceAll(ReplaceAll(text, "XX", std::to_string(devices)), "YY",
                    std::to_string(packages));
}

ResultListPresenter::ResultListPresenter(ScanWindowPresenter& window)
    : tick_count([] { return platform::GetTickCount64(); }), window_(window) {
  hint_ = ReadString("Welcome", "Reason2",
                     "Updated drivers can improve performance, security and stability of your "
                     "devices");
}

ResultListPresenter::~ResultListPresenter() {
  // The workers' last reports may still come while they are waited for.
  job_.reset();
  updater_.reset();
  rows_.clear();
}

void ResultListPresenter::Changed() {
  if (on_changed)
    on_changed();
}

void ResultListPresenter::InitAndScanResultFrame(int scan_argument) {
  const uint64_t now = tick_count();
  // A call within kRestartGuardMs of the last start is logged and dropped; the very first call
  // always passes.
  if (started_once_ && now - last_start_ < kRestartGuardMs) {
    XLog::Error("InitAndScanResultFrame", "Scan just started");
    return;
  }
  started_once_ = true;
  last_start_ = now;
  // Clears a cancel left from the last run, so the new run is not stopped at its first report.
  SetCancelRequested(false);
  if (!updater_)
    updater_ = std::make_unique<TDatabaseUpdater>();
  if (!job_)
    job_ = std::make_unique<TGenerateJob>();
  scan_argument_ = scan_argument;
  session_ = DownloadSession::kNone;
  // Only after the first run, and while the database file exists, is the update skipped. The first
  // call always tries to update.
  if (created_ && platform::FileExists(DefaultDatabasePath())) {
    StartScan();
    return;
  }
  created_ = true;
  bool db_exists = false;
  // The return value says whether an update started, and db_exists says whether a database is
  // already there. With no update and no database there is nothing to scan; with an existing
  // database the scan goes ahead.
  const bool started = updater_->UpdateDriverBases(
      &db_exists, [this](int code, int32_t position, int32_t total, bool* cancel) {
        UpdateCallback(code, position, total, cancel);
      });
  if (started) {
    XLog::Log("InitAndScanResultFrame", "Updating");
  } else if (!db_exists) {
    window_.dialogs().ShowInformation(ReadString("Update", "Message2", "Update impossible!"));
    window_.host().UnblockWindow();
    window_.host().ShowStatusPage();
  } else {
    StartScan();
  }
}

void ResultListPresenter::StartScan() {
  job_->GetDriverResult(scan_argument_, [this](int code, const std::string& text, bool* cancel,
                                               int total, int found, int processed) {
    Callback(code, text, cancel, total, found, processed);
  });
}

void ResultListPresenter::UpdateCallback(int status, int32_t position, int32_t total, bool* stop) {
  const std::string title = ReadString("Engine", "StatusUpdate", "Database updating");
  switch (status) {
    case kUpdateProgress:
      window_.ShowUpdatePage(title, ReadString("Engine", "SubStatusPreparing", "Preparing"), total,
                             position, false, "");
      // Zero position and zero total mark the first report, which blocks the window until the
      // update or scan ends.
      if (position == 0 && total == 0)
        window_.host().BlockWindow();
      *stop = CancelRequested() || IsStopping();
      break;
    case kUpdateVerified:
      window_.ShowUpdatePage(title, ReadString("Engine", "SubStatusExtracting", "Extracting"), 0, 0,
                             true, "");
      *stop = CancelRequested() || IsStopping();
      break;
    case kUpdateCancelled:
      window_.host().UnblockWindow();
      window_.host().ShowStatusPage();
      break;
    case kUpdateFailed:
      XLog::Error("TfrmMain.tmrUpdateBasesTimer", "Update failed");
      window_.dialogs().ShowInformation(ErrorText());
      window_.host().UnblockWindow();
      window_.host().ShowStatusPage();
      break;
    case kUpdateFinished:
      // A finished update goes on into the scan.
      StartScan();
      break;
    default:
      break;
  }
}

void ResultListPresenter::Callback(int status,
                                   const std::string& device_text,
                                   bool* stop,
                                   int total,
                                   int found,
                                   int done) {
  // While the program closes, every report just asks the job to stop, with no page change.
  if (ProgramClosing()) {
    *stop = true;
    return;
  }
  const std::string title =
      ReadString("Panel2", "SearchingUpdates", "Searching for driver updates");
  switch (status) {
    case kScanStarting:
      window_.ShowScanningPage(title, ReadString("Engine", "SubStatusPreparing", "Preparing"), 0, 0,
                               true, " ");
      break;
    case kScanDevice:
      // The second line counts outdated drivers among the devices done so far; for example, found
      // 2 and done 40 give "Found 2 outdated drivers out of 40 devices".
      window_.ShowScanningPage(title, device_text, total, done, true,
                               FormatTwo(ReadString("Engine", "ScanProgress",
                                                    "Found %d outdated drivers out of %d devices"),
                                         found, done));
      *stop = CancelRequested() || IsStopping();
      break;
    case kScanEnded:
      ScanFinished(true, found, total);
      break;
    case kScanCancelled:
      // A cancelled scan that still left packages shows them, reusing the list just loaded instead
      // of reloading. With none, the status page returns.
      if (GetDriverResultList(true, GetFolders().core_work).Count() > 0) {
        ScanFinished(false, found, total);
      } else {
        window_.host().UnblockWindow();
        window_.host().ShowStatusPage();
      }
      break;
    case kScanFailed:
      window_.dialogs().ShowInformation(ErrorText());
      window_.host().UnblockWindow();
      window_.host().ShowStatusPage();
      break;
    default:
      // Any status outside these cases is treated as a fault of the job.
      throw std::runtime_error("TfrmResult.Callback: incorrect Status");
  }
}

void ResultListPresenter::ScanFinished(bool reload, int found, int total) {
  window_.host().UnblockWindow();
  Fill(reload);
  session_ = DownloadSession::kNone;
  // The package count is the row count that Fill has just built.
  total_found_ = ScanResultText(found, static_cast<int>(rows_.size()), false);
  if (rows_.empty()) {
    XLog::Log("TfrmMain.tmrScanTimerTimer", "Up to date form");
    RecordScan(found, total);
    window_.dialogs().ShowInformation(ReadString(
        "Panel2", "NoNewDrivers", "There are no new driver updates for your system at this time."));
    window_.host().ShowStatusPage();
  } else {
    window_.SetActivePage(ScanPage::kResult);
    RecordScan(found, total);
  }
  Changed();
}

void ResultListPresenter::Fill(bool reload) {
  XLog::Log(kFill, "begin");
  filled_once_ = true;
  // Highlight and expansion are cleared before the old rows are destroyed.
  SetHighlightedRow(nullptr);
  SetExpandedRow(nullptr);
  rows_.clear();
  TDriversList& list = GetDriverResultList(reload, GetFolders().core_work);
  const size_t count = list.Count();
  size_t devices = 0;
  for (size_t i = 0; i < count; ++i) {
    TDriverPackageEntry& package = list[i];
    // Grey is counted from the last row up, so the last row is always grey. With 4 packages, rows
    // 1 and 3 are grey, as RestripeRows does.
    auto row = std::make_unique<ResultItem>(*this, false, (count - i) % 2 == 1, package);
    XLog::Log(kFill, "Added item: " + row->caption());
    devices += package.Devices.size();
    rows_.push_back(std::move(row));
  }
  info_panel_ = ResultInfoPanel::kHint;
  session_ = DownloadSession::kNone;
  attention_ = AttentionText(devices, false);
  // Lets the list view rebuild for the new rows before the recount updates them.
  if (on_rows_rebuilt)
    on_rows_rebuilt();
  UpdateListState();
}

void ResultListPresenter::SelectAll() {
  for (const auto& row : rows_) {
    // Rows with no present device are left as they are.
    if (row->any_device_present())
      row->SetSelected(true);
  }
  Changed();
}

void ResultListPresenter::DeselectAll() {
  for (const auto& row : rows_)
    row->SetSelected(false);
  Changed();
}

void ResultListPresenter::DownloadSelectedClick() {
  XLog::Log("TfrmResult.btnFixAllClick", "");
  UserDialogs& dialogs = window_.dialogs();
  if (!platform::GetInternetConnectedState()) {
    dialogs.ShowInformation(ReadString("Update", "Message2", "Update impossible!"));
    return;
  }
  RegWriteInteger(kSettingsRoot, kSettingsKey, "BtnFixPressed",
                  RegReadInteger(kSettingsRoot, kSettingsKey, "BtnFixPressed") + 1);
  int packages = 0;
  int devices = 0;
  for (const auto& row : rows_) {
    // Counts only rows that are selected, not downloaded and shown.
    if (row->selected() && row->state() == RowState::kNotDownloaded && !row->hidden()) {
      ++packages;
      devices += static_cast<int>(row->package().Devices.size());
    }
  }
  if (packages == 0) {
    dialogs.ShowInformation(ReadString("Panel4", "SelectDriver", "Please select a driver!"));
    return;
  }
  if (!dialogs.AskOkCancel(DownloadQuestion(devices, packages)))
    return;
  // The session starts only once the user has confirmed: a session left
  // open by a refused start would hide the rows at the next recount.
  session_ = DownloadSession::kStarted;
  if (ResultItem* highlighted = HighlightedRow()) {
    SetHighlightedRow(nullptr);
    // The old highlighted row is told to redraw, since it no longer shows the highlight.
    if (highlighted->on_changed)
      highlighted->on_changed();
  }
  info_panel_ = ResultInfoPanel::kHint;
  failed_downloads_ = 0;
  requested_packages_ = packages;
  // The window stays blocked until a recount finds no row downloading.
  window_.host().BlockWindow();
  // Proxy and download slot limit are read again for each session.
  LoadSettings();
  for (const auto& row : rows_) {
    if (row->selected() && !row->hidden())
      row->UpdateState(3);
  }
  UpdateListState();
}

void ResultListPresenter::CancelAllClick(bool by_user) {
  if (by_user &&
      !window_.dialogs().AskYesNo(ReadString(
          "Update", "Message1b", "Are you sure you want to cancel updating your drivers?"))) {
    return;
  }
  XLog::Log("TfrmResult.btnCancelAllClick", "");
  session_ = DownloadSession::kCancelled;
  for (const auto& row : rows_) {
    // Rows with no progress bar go back to not downloaded. Rows that show a progress bar and a
    // Cancel button are cancelled without asking.
    if (!row->progress_visible())
      row->UpdateState(2);
    else if (row->cancel_visible())
      row->CancelClick(false);
  }
  UpdateListState();
  cancel_all_visible_ = false;
  Changed();
}

void ResultListPresenter::UpdateListState() {
  // i counts selected rows not downloaded, j counts downloading rows, and k counts unselected rows
  // not downloaded.
  int i = 0, j = 0, k = 0;
  for (const auto& row : rows_) {
    if (row->state() == RowState::kNotDownloaded)
      ++(row->selected() ? i : k);
    else if (row->state() == RowState::kDownloading)
      ++j;
  }
  // With no download running, the default hint comes back, Install is enabled again and the window
  // is unblocked.
  if (j == 0) {
    hint_ = ReadString("Welcome", "Reason2",
                       "Updated drivers can improve performance, security and stability of your "
                       "devices");
    if (InstallButtonsHidden()) {
      SetInstallButtonsHidden(false);
      for (const auto& row : rows_)
        row->SetInstallEnabled(true);
    }
    window_.host().UnblockWindow();
  } else {
    hint_ = ReadString("Engine", "HintDownloading",
                       "Please wait while selected drivers are being downloaded...");
    if (!InstallButtonsHidden()) {
      SetInstallButtonsHidden(true);
      for (const auto& row : rows_)
        row->SetInstallEnabled(false);
    }
  }
  // Nothing is left to download, so every list button is hidden.
  if (i == 0 && j == 0 && k == 0) {
    download_visible_ = cancel_all_visible_ = select_all_visible_ = select_none_visible_ = false;
    failed_downloads_ = 0;
  } else if (j > i) {
    select_all_visible_ = select_none_visible_ = download_visible_ = false;
    cancel_all_visible_ = true;
  } else if (j == 0) {
    // A confirmed session ends at the first recount that finds no download running.
    if (session_ == DownloadSession::kStarted)
      session_ = DownloadSession::kFinished;
    cancel_all_visible_ = false;
    download_visible_ = true;
    // The selection buttons show only with more than one selected row waiting.
    select_all_visible_ = select_none_visible_ = i > 1;
    if (failed_downloads_ > 0) {
      window_.dialogs().ShowInformation(
          requested_packages_ > failed_downloads_
              ? ReadString("Engine", "FailedSome",
                           "Some drivers failed to download.   Please check your Internet "
                           "connection and try again.")
              : ReadString("Engine", "FailedAll",
                           "Unable to download drivers.  Please check your Internet connection "
                           "and try again."));
      // Reset so the message shows once. The finished session's rows are then hidden at the next
      // recount.
      failed_downloads_ = 0;
    } else if (session_ == DownloadSession::kFinished) {
      download_visible_ = select_all_visible_ = select_none_visible_ = false;
      int devices = 0;
      int packages = 0;
      for (const auto& row : rows_) {
        if (row->state() == RowState::kNotDownloaded) {
          // Rows still not downloaded are hidden; the rest that are shown are counted for the
          // "downloaded" texts.
          row->set_hidden(true);
        } else if (!row->hidden()) {
          ++packages;
          devices += static_cast<int>(row->package().Devices.size());
        }
      }
      // Hiding rows breaks the alternation, so the stripes are counted again over the shown rows.
      RestripeRows(rows_);
      // The texts are rewritten only when EnglishInterface finds language number 1.
      if (EnglishInterface()) {
        attention_ = AttentionText(devices, true);
        total_found_ = ScanResultText(devices, packages, true);
      }
      if (on_rows_rebuilt)
        on_rows_rebuilt();
    }
  }
  Changed();
}

void ResultListPresenter::LoadSettings() {
  // A settings error is logged, and the session goes on with the values already in place.
  try {
    proxy_ = ReadProxySettings();
    const int32_t downloads = RegReadInteger(kSettingsRoot, kSettingsKey, "nDownloads");
    DownloadSlots::SetLimit(downloads);
  } catch (const std::exception& e) {
    XLog::Error("TfrmResult.LoadSettings", std::string("Common error: ") + e.what());
  }
}

void ResultListPresenter::RowHighlighted(ResultItem& row) {
  const TDriverPackageEntry& package = row.package();
  const TDeviceEntry* device = nullptr;
  // A single-device package shows that device. Otherwise the device chosen in the expanded list is
  // shown; with none chosen, the hint panel returns.
  if (package.Devices.size() == 1)
    device = package.Devices[0].get();
  else if (row.selected_device() >= 0)
    device = package.Devices[static_cast<size_t>(row.selected_device())].get();
  if (!device) {
    info_panel_ = ResultInfoPanel::kHint;
    Changed();
    return;
  }
  ShowDetails(row, *device);
}

void ResultListPresenter::ShowDetails(const ResultItem& row, const TDeviceEntry& device) {
  const std::string unknown = ReadString("Engine", "Unknown", "Unknown");
  if (device.IsSystemDriver) {
    // A system driver shows the localized "System" for both its version and its date.
    details_.current_version = details_.current_date =
        ReadString("Engine", "SystemVersion", "System");
  } else {
    // The literal "Unknown" from the device data is replaced by the localized word.
    details_.current_version = device.Version == "Unknown" ? unknown : device.Version;
    details_.current_date = device.Date == "Unknown" ? unknown : device.Date;
  }
  details_.device_name = device.DeviceName;
  details_.latest_version = row.package().Version;
  details_.latest_date = row.package().Date;
  // Installed rows get the installed panel; pending and failed rows get the pending panel; all
  // others get the details panel.
  switch (row.state()) {
    case RowState::kInstalled:
      info_panel_ = ResultInfoPanel::kInstalled;
      break;
    case RowState::kPending:
    case RowState::kFailed:
      info_panel_ = ResultInfoPanel::kPending;
      break;
    default:
      info_panel_ = ResultInfoPanel::kDetails;
      break;
  }
  Changed();
}

}  // namespace tav
