// The main window on screen (TForm1a): a borderless, fixed-size window
// drawn from pictures, with its title band, its tab strip and the pages that
// lie on top of each other. The decisions are MainWindowPresenter's; this
// draws them and hands it the user's clicks.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/language_file.h"
#include "core/windowed_mode.h"
#include "platform/window_messages.h"
#include "ui/backup_pages_view.h"
#include "ui/companion_offer.h"
#include "ui/image_button.h"
#include "ui/main_window_presenter.h"
#include "ui/message_dialogs_view.h"
#include "ui/pc_info.h"
#include "ui/skin_controls.h"

namespace tav {

// The pages other parts of the program build, created into the window's
// page slots: the settings pages (Settings tab), the scan and update window
// with the result list and the history (Scan and Download history), and the
// feedback form (About → Support → Submit feedback).
// Where a full-size page lies in the window.
inline const wxPoint kPagePlace(1, 96);
inline const wxSize kPageSize(798, 503);

struct MainWindowPages {
  // A full-size page (kPageSize at kPagePlace) inside parent.
  std::function<wxWindow*(wxWindow* parent)> settings;
  std::function<wxWindow*(wxWindow* parent)> drivers;
  // Shows the feedback form modally over owner.
  std::function<void(wxWindow* owner)> feedback;
  // The backup and restore runs' fixed waits; none: the window is served
  // while they last.
  std::function<void(uint32_t milliseconds)> backup_pause;
  // Start Scan and the Download history tab on the drivers page, when the
  // page plugged in takes them.
  std::function<void(wxWindow* drivers)> start_scan;
  std::function<void(wxWindow* drivers)> show_history;
  // The drivers page's close request when the window closes (may_ask:
  // whether it may ask its question); true when it asked for the reboot.
  std::function<bool(wxWindow* drivers, bool may_ask)> close_request;
};
// Placeholder pages where nothing else is plugged in.
MainWindowPages DefaultMainWindowPages();

class TForm1a : public wxFrame {
 public:
  explicit TForm1a(MainWindowPages pages);
  ~TForm1a() override;

  MainWindowPresenter& presenter() { return *presenter_; }
  WxUserDialogs& dialogs() { return *dialogs_; }
  const PcInfo& pc_info() const { return pc_info_; }

  // The interfaces other pages use.
  bool BlockWindow(bool with_snapshot);
  void UnblockWindow();
  void ShowStatusPage();
  void StartScan();

  // The controls by their component names, for the keyboard and the tests.
  wxWindow* Control(const wxString& name) const { return FindWindowByName(name, this); }
  wxWindow* FrontPage() const;
  SkinPanel* StatusPanel() const { return status_; }
  SkinPanel* AboutPanel() const { return about_; }
  CompanionOffer& offer() { return *offer_; }
  BackupPagesView& backup_pages() { return *backup_view_; }
  const LanguageFile& language() const { return language_; }

 private:
  void CreateTitleBand();
  void CreateTabs();
  void CreateStatusPage();
  void CreateBackupPage();
  void CreateAboutPage();
  void ApplyTexts();
  void ShowTab(MainTab tab);
  void ShowFront();
  void FillStatus();
  void ShowAboutSubPage(AboutSubPage page);
  void BringToFront();
  void OnRegisteredMessage(uint32_t message, uint64_t wparam);
  void OnStartup();
  void OnClose(wxCloseEvent& event);
  void OnQueryEndSession(wxCloseEvent& event);
  void OnRootMouse(wxMouseEvent& event);
  void OnDebugKey();
  void ShowAllDialogs();
  void ShowNextDebugPage();

  MainWindowPages pages_;
  MainWindowMessages messages_;
  LanguageFile language_;
  PcInfo pc_info_;
  std::unique_ptr<WxUserDialogs> dialogs_;
  std::unique_ptr<MainWindowPresenter> presenter_;
  platform::MessageWindow message_window_;
  wxTimer log_saver_;

  SkinPanel* root_ = nullptr;
  int tab_strip_ = -1;
  int product_name_ = -1;
  std::array<LinkLabel*, 4> tab_labels_{};
  SkinPanel* status_ = nullptr;
  SkinPanel* backup_ = nullptr;
  wxWindow* drivers_ = nullptr;
  wxWindow* settings_ = nullptr;
  SkinPanel* about_ = nullptr;
  wxWindow* cover_ = nullptr;
  wxWindow* debug_buttons_ = nullptr;
  DebugPageCycle debug_pages_;

  // Status page texts and controls.
  struct StatusTexts {
    int welcome, message1, includes, reason, message3;
    int found, count, outdated_text, status_title, outdated, total, last_scan, action_title;
    int check_mark;
    int computer_title, os_label, os, type_label, type, memory_label, memory, computer_label;
    int offer_title, offer_name, offer_hint, offer_status;
  } st_{};
  LinkLabel* action_link_ = nullptr;
  LinkLabel* computer_ = nullptr;
  LinkLabel* offer_link_ = nullptr;
  PictureButton* start_scan_ = nullptr;
  // About page.
  int about_strip_ = -1, about_card_ = -1;
  std::array<LinkLabel*, 2> about_tabs_{};
  wxWindow* about_general_ = nullptr;
  wxWindow* about_support_ = nullptr;

  std::unique_ptr<BackupPagesView> backup_view_;
  // The companion product's offer (Panel1C) and its gauge.
  std::unique_ptr<CompanionOffer> offer_;
  TImageProgressBar* offer_gauge_ = nullptr;
  std::unique_ptr<wxTimer> offer_timer_;
  void ShowOffer();
  void OnOfferLink();
  bool terminate_after_run_ = false;
  void LockDuringRun(bool locked);

  bool dragging_ = false;
  wxPoint drag_from_;
  bool shown_once_ = false;
};

// A page that stands in for one that is not plugged in yet: the page
// picture, a header and a line of text.
wxWindow* MakePlaceholderPage(wxWindow* parent,
                              const wxString& name,
                              std::string_view icon,
                              const std::string& title,
                              const std::string& hint);

}  // namespace tav
