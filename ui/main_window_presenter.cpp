/*
 * Keeps the main window's navigation, busy and blocked state and its closing logic, and performs
 * the window's shell, dialog and restore-point actions. SelectTab and ShowAbout decide which page
 * is in front and refuse while busy; busy combines the presenter's own flag with one shared by the
 * backup pages. BlockWindow and StartScan track the grey cover, and closing runs through
 * OnRegisteredMessage, PrepareClose and OnQueryEndSession. Long work goes through RunWhileServing
 * so the main loop keeps turning meanwhile.
 */
#include "ui/main_window_presenter.h"

#include <array>
#include <atomic>
#include <memory>

#include "core/date_time.h"
#include "core/folders.h"
#include "core/format_settings.h"
#include "core/install_state.h"
#include "core/language_text.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/main_window_handle.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "core/worker_thread.h"
#include "install/install_driver.h"
#include "install/restore_point.h"
#include "platform/file_system.h"
#include "platform/network_info.h"
#include "platform/process.h"
#include "ui/pc_info.h"

namespace tav {

namespace {

bool ValueExists(std::string_view name) {
  return RegValueExists(kSettingsRoot, kSettingsKey, name);
}

void OpenInBrowser(const std::string& address) {
  if (!platform::ShellExecute("open", address, "", "", platform::ShowWindow::kNormal))
    XLog::Error("TForm1a.OpenLink", "ShellExecute fail", 0, address);
}

}  // namespace

// The result lives in a shared atomic because the worker writes it while this thread waits; when
// no worker starts, work runs inline on this thread instead.
bool RunWhileServing(std::string_view worker_name, const std::function<bool()>& work) {
  auto result = std::make_shared<std::atomic<bool>>(false);
  const WorkerHandle worker =
      StartWorker(worker_name, [result, work](const StopToken&) { *result = work(); });
  if (!worker)
    return work();
  // The worker's end wakes the loop.
  MainThread::RunLoop([&] { return worker.HasEnded(); });
  return *result;
}

// Without ScanExecuted the default never-scanned page comes back. A zero LastScan date gives an
// empty text, any outdated driver requires action, and reading also copies LastUpdate into the
// running settings.
StatusPage ReadStatusPage() {
  StatusPage page;
  if (!ValueExists("ScanExecuted"))
    return page;
  page.outdated = RegReadInteger(kSettingsRoot, kSettingsKey, "OutdatedDrivers");
  page.total = RegReadInteger(kSettingsRoot, kSettingsKey, "TotalDrivers");
  const DateTime last_scan = RegReadDate(kSettingsRoot, kSettingsKey, "LastScan");
  page.last_scan = last_scan == 0 ? std::string() : DateToStr(last_scan, WorkFileFormatSettings());
  page.action_required = page.outdated >= 1;
  if (ValueExists("LastUpdate"))
    GetRunningSettings().last_update = RegReadDate(kSettingsRoot, kSettingsKey, "LastUpdate");
  page.sub_page = GetProductValues().use_ads ? StatusSubPage::kOffer : StatusSubPage::kSummary;
  return page;
}

bool MainWindowPresenter::SelectTab(MainTab tab) {
  if (busy())
    return false;
  active_tab_ = tab;
  // History brings the drivers page forward, Scan rereads the status page, and About goes through
  // ShowAbout, which sets its own tab and page.
  switch (tab) {
    case MainTab::kScan:
      ShowStatusPage();
      break;
    case MainTab::kBackup:
      front_page_ = MainPage::kBackup;
      break;
    case MainTab::kHistory:
      front_page_ = MainPage::kDrivers;
      break;
    case MainTab::kSettings:
      front_page_ = MainPage::kSettings;
      break;
    case MainTab::kAbout:
      return ShowAbout();
  }
  return true;
}

bool MainWindowPresenter::ShowAbout() {
  if (busy())
    return false;
  active_tab_ = MainTab::kAbout;
  about_page_ = AboutSubPage::kGeneral;
  front_page_ = MainPage::kAbout;
  return true;
}

void MainWindowPresenter::ShowStatusPage() {
  status_ = ReadStatusPage();
  front_page_ = MainPage::kStatus;
}

// blocked_ is set on every call, but only the first call since UnblockWindow answers true, so the
// cover goes up once.
bool MainWindowPresenter::BlockWindow() {
  blocked_ = true;
  if (cover_shown_)
    return false;
  cover_shown_ = true;
  return true;
}

void MainWindowPresenter::UnblockWindow() {
  blocked_ = false;
  cover_shown_ = false;
}

bool MainWindowPresenter::StartScan() {
  XLog::Log("TForm1a.Panel1Button1Click", "begin");
  if (blocked_) {
    XLog::Error("TForm1a.Panel1Button1Click", "Already blocked");
    return false;
  }
  BlockWindow();
  front_page_ = MainPage::kDrivers;
  ++scans_started_;
  return true;
}

MessageAction MainWindowPresenter::OnRegisteredMessage(const MainWindowMessages& messages,
                                                       uint32_t message,
                                                       uint64_t wparam) {
  // Posted by an installation that Windows' session end cut short.
  if (message == kCloseWindowMessage)
    return MessageAction::kClose;
  if (message == messages.restore && wparam == 1026)
    return MessageAction::kBringToFront;
  // While busy, the uninstall request also clears both busy flags, the presenter's and the backup
  // pages', before the window terminates; when idle the window simply closes.
  if (message == messages.uninstall && wparam == 1027) {
    if (!busy())
      return MessageAction::kClose;
    busy_ = false;
    if (pages_busy_.set)
      pages_busy_.set(false);
    return MessageAction::kTerminate;
  }
  return MessageAction::kNone;
}

bool MainWindowPresenter::AskRebootBeforeClose(bool session_ending, bool confirmation_showing) {
  // No question after a session end during installation, or while a confirmation is on screen.
  if (!RebootSuggested() || session_ending || confirmation_showing)
    return false;
  return YesNoResult(dialogs_, ReadString("Panel3", "RebootQuestion",
                                          "Would you like to reboot your PC now?")) == kDialogYes;
}

bool MainWindowPresenter::PrepareClose(bool confirmation_showing,
                                       const ScanWindowClose& scan_window_close) {
  // When the scan window asked about the reboot itself, this window does not ask again, and the
  // scan window may ask only if no confirmation is showing. restart_during_install_ is passed as
  // session_ending, so after a session end nothing is asked.
  if (scan_window_close && scan_window_close(!confirmation_showing))
    return false;
  return AskRebootBeforeClose(restart_during_install_, confirmation_showing);
}

void MainWindowPresenter::OnQueryEndSession() {
  if (!IsInstallInProgress())
    return;
  XLog::Log("TForm1a.WMQueryEndSession", "Got restart message during installing");
  restart_during_install_ = true;
  ForceFinishInstall();
}

void MainWindowPresenter::OpenHelp() {
  const std::string help = GetFolders().program + std::string(kHelpFileName);
  // The help file opens with the program folder as its working directory.
  if (platform::FileExists(help)) {
    platform::ShellExecute("open", help, "", GetFolders().program, platform::ShowWindow::kNormal);
    return;
  }
  dialogs_.ShowInformation(ReadString("About", "HelpNotFound", "Help file not found!"));
}

void MainWindowPresenter::OpenHomePage() {
  OpenInBrowser(GetProductValues().home_page_url);
}

void MainWindowPresenter::OpenSupportPage() {
  OpenInBrowser(GetProductValues().support_url);
}

bool MainWindowPresenter::CheckInternetConnection() {
  if (platform::GetInternetConnectedState())
    return true;
  dialogs_.ShowInformation(ReadString("Feedback", "Message1", "Please check Internet connection!"));
  return false;
}

void MainWindowPresenter::RunRestorePointAction(const std::function<void(bool)>& enable_window) {
  // A disabled restore point feature returns before the window is disabled or busy is set, so
  // nothing needs giving back.
  if (RestorePointsDisabled()) {
    dialogs_.ShowInformation(
        ReadString("Panel3", "SRPMessage3", "System restore point function is disabled!"));
    return;
  }
  enable_window(false);
  busy_ = true;
  // The please-wait is shown only when os_number is above 5, and stopped under the same test.
  const bool vista_or_later = GetPCInfo().os_number > 5;
  if (vista_or_later) {
    dialogs_.StartPleaseWait(ReadString("Panel3", "CreatingSRP", "Creating system restore point") +
                             " ...");
  }
  // Exceptions are caught on the worker and logged, and end as the not-created message.
  const bool created = RunWhileServing("TRestorePointThread", [] {
    try {
      return CreateManualRestorePoint();
    } catch (const std::exception& e) {
      XLog::Error("TForm1a.RestorePoint", std::string("Common error: ") + e.what());
      return false;
    }
  });
  if (vista_or_later)
    dialogs_.StopPleaseWait();
  dialogs_.ShowInformation(
      created ? ReadString("Panel3", "SRPMessage1", "System restore point successfully created!")
              : ReadString("Panel3", "SRPMessage2", "System restore point not created!"));
  enable_window(true);
  busy_ = false;
}

std::string_view DebugPageCycle::Next() {
  static constexpr std::array<std::string_view, 22> kPages = {
      "Panel1A", "Panel1B", "Panel1C", "Panel3",  "Panel3A", "Panel3B", "Panel3C", "Panel3D",
      "Panel3E", "Panel3F", "Panel3G", "Panel3H", "Panel5",  "Panel5A", "Panel5B", "Panel5C",
      "Panel6",  "Panel6A", "Panel6B", "",        "",        ""};
  constexpr int kCount = 19;
  // index_ starts at -1, so the first call gives Panel1A; index 18 gives Panel6B, 19 gives empty,
  // and the next call wraps to 1, Panel1B.
  ++index_;
  if (index_ == kCount)
    return {};
  if (index_ > kCount)
    index_ = 1;
  return kPages[index_];
}

bool DebugAidsAllowed() {
  return platform::FileExists("c:\\debug.pc");
}

}  // namespace tav
