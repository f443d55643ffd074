// The scan and update window's state and decisions (TfrmMain), apart from
// its drawing: which of its eight pages is in front, the three progress
// pages with their determinate and moving bars, the return pages of the
// success and failure pages, the Cancel links' question and the close
// request. The result list, the history and the workers' reports drive it.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/user_dialogs.h"
#include "ui/scan_window_host.h"

namespace tav {

// In page-control order.
enum class ScanPage {
  kWait,
  kResult,
  kSuccess,
  kFailedInstall,
  kHistory,
  kHistoryEmpty,
  kUpdate,
  kScanning,
  kNone,
};
const char* ScanPageName(ScanPage page);  // "tsWait", ...

// One progress page: its lines, its determinate bar and its moving bar.
struct ProgressPageState {
  std::string main_text;
  std::string second_text;
  std::string third_text;
  bool cancel_visible = false;
  bool bar_visible = false;
  int bar_left = 0;
  int bar_width = 0;
  bool moving_visible = false;
  int moving_left = 0;
  bool moving_forward = true;
  bool timer_running = false;
  // The third line turned empty or non-empty: the page lays out again.
  bool needs_layout = false;
  // The scanning page's list, one line per device examined.
  std::vector<std::string> lines;
};

class ScanWindowPresenter {
 public:
  // The determinate bar starts this far from the panel's left edge and ends
  // as far from its right edge.
  static constexpr int kBarMargin = 100;
  static constexpr int kMovingBarWidth = 100;

  ScanWindowPresenter(UserDialogs& dialogs, ScanWindowHost host);

  // The width of the pages' panel, which the bars' arithmetic uses.
  void SetPanelWidth(int width) { panel_width_ = width; }
  int panel_width() const { return panel_width_; }

  void SetActivePage(ScanPage page, ScanPage return_page = ScanPage::kNone);
  void ShowWaitPage(const std::string& main_text,
                    const std::string& second_text,
                    int64_t total,
                    int64_t position,
                    bool moving,
                    bool cancel_visible,
                    const std::string& third_text);
  void ShowScanningPage(const std::string& main_text,
                        const std::string& item_text,
                        int64_t total,
                        int64_t position,
                        bool cancel_visible,
                        const std::string& second_text);
  void ShowUpdatePage(const std::string& main_text,
                      const std::string& second_text,
                      int64_t total,
                      int64_t position,
                      bool moving,
                      const std::string& third_text);
  void ShowSuccessPage(const std::string& text, ScanPage return_page);

  // One 10 ms tick of a moving bar; false when its timer stops.
  bool TickWait() { return Tick(wait_, ScanPage::kWait); }
  bool TickUpdate() { return Tick(update_, ScanPage::kUpdate); }

  // The Cancel links of the wait, update and scanning pages.
  void CancelClick();
  // The success page's OK, the failure page's Close, the empty history's
  // Start Scan.
  void SuccessOkClick();
  void FailedInstallCloseClick();
  void HistoryStartScanClick();
  // The hidden debug button "Next tab": the page after the one in front,
  // in page-control order; after the last page, the first.
  void NextTabClick();
  // The window is asked to close: the core's work stops, and with a reboot
  // due the user is asked to restart Windows (only when may_ask: the
  // confirmation dialog is not on screen already). Always agrees.
  bool CloseQuery(bool may_ask = true);
  // Whether the last close request asked for the reboot.
  bool reboot_question_asked() const { return reboot_question_asked_; }

  ScanPage active_page() const { return active_; }
  ScanPage return_page() const { return return_page_; }
  ScanPage success_return_page() const { return success_return_page_; }
  const ProgressPageState& wait() const { return wait_; }
  const ProgressPageState& update() const { return update_; }
  const ProgressPageState& scanning() const { return scanning_; }
  const std::string& success_text() const { return success_text_; }
  std::string failure_text() const;

  UserDialogs& dialogs() { return dialogs_; }
  const ScanWindowHost& host() const { return host_; }

  // The view redraws after every change.
  std::function<void()> on_changed;
  // Page switches run inside the view's redraw lock.
  std::function<void(const std::function<void()>& switch_page)> redraw_locked;

 private:
  void ShowProgress(ProgressPageState& page, int64_t total, int64_t position, bool moving);
  bool Tick(ProgressPageState& page, ScanPage owner);
  void Changed();

  UserDialogs& dialogs_;
  ScanWindowHost host_;
  int panel_width_ = 798;
  ScanPage active_ = ScanPage::kNone;
  ScanPage return_page_ = ScanPage::kNone;
  ScanPage success_return_page_ = ScanPage::kNone;
  ProgressPageState wait_;
  ProgressPageState update_;
  ProgressPageState scanning_;
  std::string success_text_;
  bool reboot_question_asked_ = false;
};

}  // namespace tav
