// The main window's state and decisions (TForm1a), apart from its drawing:
// the tab and page in front, the busy and blocked states, the status page's
// texts, the registered messages, closing and the session's end, help, the
// About page's links, the stand-alone restore point and the debug aids.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/user_dialogs.h"
#include "core/windowed_mode.h"

namespace tav {

enum class MainTab { kScan = 1, kBackup = 2, kHistory = 3, kSettings = 4, kAbout = 5 };
// The full-size pages; exactly one lies in front.
enum class MainPage { kStatus, kBackup, kDrivers, kSettings, kAbout };
enum class StatusSubPage { kNeverScanned, kSummary, kOffer };  // Panel1A, Panel1B, Panel1C
enum class AboutSubPage { kGeneral, kSupport };                // Panel6A, Panel6B

// The Scan tab's status page as the settings describe the last scan.
struct StatusPage {
  StatusSubPage sub_page = StatusSubPage::kNeverScanned;
  int outdated = 0;
  int total = 0;
  std::string last_scan;  // "mm-dd-yyyy"
  // Outdated drivers: "Update Drivers" starts a scan; else "No action
  // required" with the check mark.
  bool action_required = false;
};
StatusPage ReadStatusPage();

// What the window does on a registered message.
enum class MessageAction { kNone, kBringToFront, kClose, kTerminate };

class MainWindowPresenter {
 public:
  explicit MainWindowPresenter(UserDialogs& dialogs) : dialogs_(dialogs) {}

  // Navigation. A tab click while busy does nothing (false).
  bool SelectTab(MainTab tab);
  // The About button: no tab highlighted, the General sub-page.
  bool ShowAbout();
  void SelectAboutPage(AboutSubPage page) { about_page_ = page; }
  // The status page refreshed and in front.
  void ShowStatusPage();

  MainTab active_tab() const { return active_tab_; }
  MainPage front_page() const { return front_page_; }
  AboutSubPage about_page() const { return about_page_; }
  const StatusPage& status() const { return status_; }

  // Backup, restore and restore-point work: tabs and closing are locked.
  bool busy() const { return busy_ || (pages_busy_.get && pages_busy_.get()); }
  void SetBusy(bool busy) { busy_ = busy; }
  // The backup pages keep their own busy flag (a run reads it to go on);
  // the window is busy while either is set.
  struct BusyFlag {
    std::function<bool()> get;
    std::function<void(bool)> set;
  };
  void ShareBusyFlag(BusyFlag pages_busy) { pages_busy_ = std::move(pages_busy); }
  // Scans, updates, downloads, installations: the grey cover. True when the
  // cover has to be put up (it was not already).
  bool BlockWindow();
  void UnblockWindow();
  bool blocked() const { return blocked_; }
  bool cover_shown() const { return cover_shown_; }
  // Start Scan: false (logged "Already blocked") while blocked; else the
  // window blocks and the scan window comes to the front.
  bool StartScan();
  int scans_started() const { return scans_started_; }

  // A registered message (Part of the windowed mode's messages).
  MessageAction OnRegisteredMessage(const MainWindowMessages& messages,
                                    uint32_t message,
                                    uint64_t wparam);
  // The Close button and the close request: refused while busy.
  bool CanClose() const { return !busy(); }
  // Before closing: asks to reboot when an installation asked for one;
  // true when the user chose to restart Windows.
  bool AskRebootBeforeClose(bool session_ending, bool confirmation_showing);
  // The scan and update window's close request (may_ask: whether it may
  // put its question on screen); true when it asked for the reboot itself.
  using ScanWindowClose = std::function<bool(bool may_ask)>;
  // Closing, once allowed: the scan and update window's close request when
  // there is that window (it stops the core's work and asks for the reboot
  // itself), and the window's own question only when that one was not
  // asked, so the user is asked once. True when the user chose here to
  // restart Windows.
  bool PrepareClose(bool confirmation_showing, const ScanWindowClose& scan_window_close);
  // Windows ends the session: an installation in progress is finished.
  // The window always agrees.
  void OnQueryEndSession();
  bool restart_during_install() const { return restart_during_install_; }
  // An installation's reboot question was answered Yes.
  void SetRestartDuringInstall() { restart_during_install_ = true; }

  // The title band's Help: the help file through the shell, or the message.
  void OpenHelp();
  // The About page's links, in the default browser.
  void OpenHomePage();
  void OpenSupportPage();
  // Submit feedback and the companion product's Download now: false (with
  // the message) without an Internet connection.
  bool CheckInternetConnection();

  // The System Restore Point action; enable_window(false) disables the
  // window while the point is made, enable_window(true) gives it back.
  void RunRestorePointAction(const std::function<void(bool)>& enable_window);

  UserDialogs& dialogs() { return dialogs_; }

 private:
  UserDialogs& dialogs_;
  MainTab active_tab_ = MainTab::kScan;
  MainPage front_page_ = MainPage::kStatus;
  AboutSubPage about_page_ = AboutSubPage::kGeneral;
  StatusPage status_;
  bool busy_ = false;
  BusyFlag pages_busy_;
  bool blocked_ = false;
  bool cover_shown_ = false;
  bool restart_during_install_ = false;
  int scans_started_ = 0;
};

// The debug aid "Next tab": the pages in their order, one per click; after
// the last one nothing shows once, then the cycle goes on from the second.
class DebugPageCycle {
 public:
  // The next page's name ("Panel1A"), or empty for the click that shows
  // nothing.
  std::string_view Next();

 private:
  int index_ = -1;
};

// Whether the debug buttons may show (Ctrl+D): "c:\debug.pc" exists.
bool DebugAidsAllowed();

// Runs work on a worker of that name while the main thread goes on serving
// its loop (the please-wait animation keeps turning); work's answer.
bool RunWhileServing(std::string_view worker_name, const std::function<bool()>& work);

// The help file beside the program.
inline constexpr std::string_view kHelpFileName = "Quenmark.chm";

}  // namespace tav
