// The scan and update window on screen (TfrmMain), in the main window's
// PanelDrivers: its eight pages lie on top of each other and the
// presenter's active page is shown; the progress pages draw their bars and
// the moving bars run on 10 ms timers. It owns the result list and the
// history with their views.
#pragma once

#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <array>
#include <memory>

#include "ui/history_presenter.h"
#include "ui/history_view.h"
#include "ui/pc_info.h"
#include "ui/result_list_presenter.h"
#include "ui/result_list_view.h"
#include "ui/scan_window_presenter.h"
#include "ui/skin_controls.h"
#include "ui/wait_page_layout.h"

namespace tav {

class TfrmMain : public wxPanel {
 public:
  TfrmMain(wxWindow* parent,
           const wxPoint& pos,
           const wxSize& size,
           UserDialogs& dialogs,
           ScanWindowHost host,
           const PcInfo& pc_info);
  ~TfrmMain() override;

  // Start Scan and the Download history tab.
  void OpenScanWindow(int scan_argument);
  void OpenHistoryWindow();

  ScanWindowPresenter& presenter() { return *presenter_; }
  ResultListPresenter& results() { return *results_; }
  HistoryPresenter& history() { return *history_; }
  ResultListView* result_view() const { return result_view_; }
  HistoryView* history_view() const { return history_view_; }
  wxWindow* Page(ScanPage page) const;
  wxWindow* ActivePage() const { return Page(presenter_->active_page()); }
  // Every visible text of a page (tests and screenshots check them).
  std::vector<std::string> PageTexts(ScanPage page) const;

 private:
  struct ProgressView {
    SkinPanel* panel = nullptr;
    int main = -1, second = -1, third = -1;
    wxWindow* bar = nullptr;
    wxWindow* moving = nullptr;
    LinkLabel* cancel = nullptr;
    wxTimer* timer = nullptr;
  };
  ProgressView MakeProgressPage(ScanPage page, const wxString& name, int top);
  SkinPanel* MakeMessagePage(ScanPage page,
                             const wxString& name,
                             std::string_view picture,
                             int* text,
                             PictureButton** button,
                             std::string_view button_picture,
                             const std::string& caption);
  void SyncProgress(ProgressView& view, const ProgressPageState& state);
  // The wait page's places, from its size and its type as drawn, again
  // whenever the size or what it shows changes.
  void LayOutWaitPage();
  void Sync();

  std::unique_ptr<ScanWindowPresenter> presenter_;
  std::unique_ptr<ResultListPresenter> results_;
  std::unique_ptr<HistoryPresenter> history_;
  std::array<wxWindow*, 8> pages_{};
  ProgressView wait_, update_, scanning_;
  wxListCtrl* scan_list_ = nullptr;
  size_t scan_lines_ = 0;
  ResultListView* result_view_ = nullptr;
  HistoryView* history_view_ = nullptr;
  int success_text_ = -1, failure_text_ = -1;
  PictureButton* success_button_ = nullptr;
  PictureButton* failure_button_ = nullptr;
  // The hidden debug button: the main window's debug key shows it.
  wxWindow* next_tab_ = nullptr;
  WaitPageMetrics wait_metrics_;
  wxTimer wait_timer_;
  wxTimer update_timer_;
};

}  // namespace tav
