/*
 * Holds the scan window's page state: which page is in front, and for each progress page its
 * texts, its bar width and a back-and-forth moving bar used when no total is known. The Show
 * methods fill a page's state, bring it to the front and notify on_changed. The view's timer calls
 * Tick to step the moving bar. The button handlers switch pages, set the shared cancel request, or
 * ask the host to unblock, start a scan or restart Windows. CloseQuery marks the program as
 * stopping before it does anything else.
 */
#include "ui/scan_window_presenter.h"

#include <algorithm>

#include "core/install_state.h"
#include "core/language_text.h"
#include "core/log_engine.h"
#include "core/program_stop.h"
#include "ui/scan_flow_state.h"

namespace tav {

namespace {

// The track's width times position / total, in 64 bits, within the track.
int BarWidth(int track, int64_t total, int64_t position) {
  // A track or total of zero or less gives a width of 0 instead of dividing by zero.
  if (track <= 0 || total <= 0)
    return 0;
  // The position is clamped to the range 0 to total, and the product is taken in 64 bits so large
  // counts cannot overflow; for example, track 400, total 3,000,000,000 and position 750,000,000
  // give 100.
  const int64_t width =
      static_cast<int64_t>(track) * std::clamp<int64_t>(position, 0, total) / total;
  return static_cast<int>(width);
}

}  // namespace

const char* ScanPageName(ScanPage page) {
  switch (page) {
    case ScanPage::kWait:
      return "tsWait";
    case ScanPage::kResult:
      return "tsResult";
    case ScanPage::kSuccess:
      return "tsSuccess";
    case ScanPage::kFailedInstall:
      return "tsFailedInstall";
    case ScanPage::kHistory:
      return "tsHistory";
    case ScanPage::kHistoryEmpty:
      return "tsHistoryEmpty";
    case ScanPage::kUpdate:
      return "tsUpdate";
    case ScanPage::kScanning:
      return "tsScanning";
    case ScanPage::kNone:
      break;
  }
  return "";
}

ScanWindowPresenter::ScanWindowPresenter(UserDialogs& dialogs, ScanWindowHost host)
    : dialogs_(dialogs), host_(std::move(host)) {
  wait_.bar_left = kBarMargin;
  update_.bar_left = kBarMargin;
  scanning_.bar_left = kBarMargin;
  XLog::Log("TfrmMain.FormCreate", "begin");
}

void ScanWindowPresenter::Changed() {
  if (on_changed)
    on_changed();
}

// The return page is stored even when the page does not change. The switch runs through
// redraw_locked when that is set, and on_changed fires only when the page really changes.
void ScanWindowPresenter::SetActivePage(ScanPage page, ScanPage return_page) {
  return_page_ = return_page;
  if (page == active_)
    return;
  const auto switch_page = [this, page] { active_ = page; };
  if (redraw_locked)
    redraw_locked(switch_page);
  else
    switch_page();
  Changed();
}

void ScanWindowPresenter::ShowProgress(ProgressPageState& page,
                                       int64_t total,
                                       int64_t position,
                                       bool moving) {
  // A known total gives a filled bar across the panel's width minus the margins on both sides, and
  // it stops the moving bar.
  if (total != 0) {
    page.bar_width = BarWidth(panel_width_ - 2 * page.bar_left, total, position);
    page.bar_visible = true;
    page.moving_visible = false;
    page.timer_running = false;
    return;
  }
  page.bar_visible = false;
  // A moving bar is started only if its timer is not already running, so repeated reports do not
  // send it back to the left edge; a report with moving false stops it.
  if (moving && !page.timer_running) {
    page.moving_forward = true;
    page.moving_left = page.bar_left;
    page.moving_visible = true;
    page.timer_running = true;
  } else if (!moving) {
    page.moving_visible = false;
    page.timer_running = false;
  }
}

void ScanWindowPresenter::ShowWaitPage(const std::string& main_text,
                                       const std::string& second_text,
                                       int64_t total,
                                       int64_t position,
                                       bool moving,
                                       bool cancel_visible,
                                       const std::string& third_text) {
  // Showing the wait page takes back an earlier cancel request.
  SetCancelRequested(false);
  wait_.main_text = main_text;
  wait_.cancel_visible = cancel_visible;
  wait_.second_text = second_text;
  // Compared before the third text is overwritten, so a layout is requested only when that line
  // appears or disappears.
  wait_.needs_layout = wait_.third_text.empty() != third_text.empty();
  wait_.third_text = third_text;
  SetActivePage(ScanPage::kWait);
  ShowProgress(wait_, total, position, moving);
  // SetActivePage reports only when the page changes, so this call covers updates to a page that
  // is already in front.
  Changed();
}

void ScanWindowPresenter::ShowUpdatePage(const std::string& main_text,
                                         const std::string& second_text,
                                         int64_t total,
                                         int64_t position,
                                         bool moving,
                                         const std::string& third_text) {
  update_.main_text = main_text;
  update_.second_text = second_text;
  update_.third_text = third_text;
  update_.cancel_visible = true;
  SetActivePage(ScanPage::kUpdate);
  ShowProgress(update_, total, position, moving);
  Changed();
}

void ScanWindowPresenter::ShowScanningPage(const std::string& main_text,
                                           const std::string& item_text,
                                           int64_t total,
                                           int64_t position,
                                           bool cancel_visible,
                                           const std::string& second_text) {
  scanning_.main_text = main_text;
  scanning_.cancel_visible = cancel_visible;
  scanning_.second_text = second_text;
  SetActivePage(ScanPage::kScanning);
  // Each report that has a total adds its item text to the listed lines, and a report with a total
  // of 0 clears them.
  if (total != 0) {
    scanning_.lines.push_back(item_text);
    scanning_.bar_width = BarWidth(panel_width_ - 2 * scanning_.bar_left, total, position);
    scanning_.bar_visible = true;
  } else {
    scanning_.bar_visible = false;
    scanning_.lines.clear();
  }
  Changed();
}

void ScanWindowPresenter::ShowSuccessPage(const std::string& text, ScanPage return_page) {
  success_text_ = text;
  success_return_page_ = return_page;
  SetActivePage(ScanPage::kSuccess);
  Changed();
}

// Returns false and marks the timer stopped when the program is ending or stopping, when the bar
// is hidden, or when another page is in front; otherwise the bar moves one pixel per tick.
bool ScanWindowPresenter::Tick(ProgressPageState& page, ScanPage owner) {
  if (IsApplicationTerminated() || IsStopping() || !page.moving_visible || active_ != owner) {
    page.timer_running = false;
    return false;
  }
  // The bar turns back at either end of the track; for example, with a panel 500 wide and bar_left
  // 20, it reverses once moving_left + kMovingBarWidth + 1 would pass 480.
  const int track_right = panel_width_ - page.bar_left;
  if (page.moving_forward) {
    if (page.moving_left + kMovingBarWidth + 1 > track_right)
      page.moving_forward = false;
  } else if (page.moving_left - 1 < page.bar_left) {
    page.moving_forward = true;
  }
  page.moving_left += page.moving_forward ? 1 : -1;
  return true;
}

void ScanWindowPresenter::CancelClick() {
  // A No answer sets the request to false, so it also takes back an earlier request.
  SetCancelRequested(dialogs_.AskYesNo(
      ReadString("Buttons", "Question", "Are you sure you wish to stop this scan?")));
}

void ScanWindowPresenter::SuccessOkClick() {
  XLog::Log("TfrmMain.btnSuccessClick", "");
  host_.UnblockWindow();
  SetActivePage(success_return_page_);
}

void ScanWindowPresenter::FailedInstallCloseClick() {
  XLog::Log("TfrmMain.btnFailedInstallClick", "");
  host_.UnblockWindow();
  // With no return page stored, closing falls back to the result page.
  SetActivePage(return_page_ == ScanPage::kNone ? ScanPage::kResult : return_page_);
}

void ScanWindowPresenter::HistoryStartScanClick() {
  if (host_.start_scan)
    host_.start_scan();
}

void ScanWindowPresenter::NextTabClick() {
  // Cycles through the page values that come before kNone, starting at 0 when no page is in front.
  constexpr int kPages = static_cast<int>(ScanPage::kNone);
  const int next = active_ == ScanPage::kNone ? 0 : (static_cast<int>(active_) + 1) % kPages;
  SetActivePage(static_cast<ScanPage>(next));
}

bool ScanWindowPresenter::CloseQuery(bool may_ask) {
  XLog::Log("TfrmMain.FormCloseQuery", "begin");
  SetStopping();
  const bool restarting = host_.restart_during_install && host_.restart_during_install();
  // The reboot question is asked only when asking is allowed, a reboot is suggested and Windows is
  // not already ending the session during an installation; whatever the answer, the close is never
  // refused.
  reboot_question_asked_ = may_ask && RebootSuggested() && !restarting;
  if (reboot_question_asked_ &&
      dialogs_.AskYesNo(
          ReadString("Engine", "RebootQuestion", "Would you like to reboot your PC now?")) &&
      host_.restart_windows) {
    host_.restart_windows();
  }
  return true;
}

std::string ScanWindowPresenter::failure_text() const {
  return ReadString("Engine", "FailMessage",
                    "It seems something went wrong. While we work on finding a better solution we "
                    "will mark this driver as \"Pending\". If you wish to try installing this "
                    "driver again you will find it on the History menu.");
}

}  // namespace tav
