#include "ui/program_pages.h"

#include <wx/dialog.h>
#include <wx/sizer.h>

#include <memory>

#include "backup/reboot_now.h"
#include "ui/feedback_form.h"
#include "ui/feedback_mail.h"
#include "ui/feedback_view.h"
#include "ui/scan_window_view.h"
#include "ui/settings_page_host.h"
#include "ui/settings_view.h"

namespace tav {

namespace {

TForm1a* MainWindowOf(wxWindow* window) {
  return dynamic_cast<TForm1a*>(wxGetTopLevelParent(window));
}

// Owns what the settings views hold on to for as long as they live: the
// window's dialogs and the way back to the Scan tab.
class SettingsPageFrame : public wxPanel {
 public:
  SettingsPageFrame(wxWindow* parent, TForm1a& window)
      : wxPanel(parent, wxID_ANY, kPagePlace, kPageSize),
        host_{window.dialogs(), [&window] { window.ShowStatusPage(); }, {}} {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new SettingsView(this, host_), 1, wxEXPAND);
    SetSizer(column);
    Layout();
  }

 private:
  SettingsPageHost host_;
};

void ShowFeedbackForm(wxWindow* owner) {
  TForm1a* window = MainWindowOf(owner);
  if (!window)
    return;
  FeedbackForm form(window->dialogs(), ReadFeedbackMailSettings(),
                    FeedbackDeviceListOfWorkFolder());
  wxDialog dialog(window, wxID_ANY, wxString::FromUTF8(form.texts().title), wxDefaultPosition,
                  wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "TFeedbackForm");
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new FeedbackView(&dialog, form, [&dialog] { dialog.EndModal(wxID_OK); }), 1,
              wxEXPAND);
  dialog.SetSizerAndFit(column);
  dialog.CentreOnParent();
  dialog.ShowModal();
}

// The scan argument of Start Scan: the scan takes at least this many
// seconds, so its page can be followed.
constexpr int kStartScanArgument = 10;

// The scan and update window in PanelDrivers, with the main window's grey
// state (the drivers page stays in front of it), status page and reboot.
wxWindow* MakeDriversPage(wxWindow* parent) {
  TForm1a* window = MainWindowOf(parent);
  if (!window)
    return nullptr;
  ScanWindowHost host;
  host.block_window = [window] {
    window->BlockWindow(false);
    if (wxWindow* drivers = window->Control("PanelDrivers"))
      drivers->Raise();
  };
  host.unblock_window = [window] { window->UnblockWindow(); };
  host.show_status_page = [window] { window->ShowStatusPage(); };
  host.start_scan = [window] { window->StartScan(); };
  host.restart_during_install = [window] { return window->presenter().restart_during_install(); };
  host.set_restart_during_install = [window] { window->presenter().SetRestartDuringInstall(); };
  host.restart_windows = [] { RebootNow(); };
  return new TfrmMain(parent, kPagePlace, kPageSize, window->dialogs(), std::move(host),
                      window->pc_info());
}

}  // namespace

MainWindowPages ProgramMainWindowPages() {
  MainWindowPages pages = DefaultMainWindowPages();
  pages.settings = [](wxWindow* parent) -> wxWindow* {
    TForm1a* window = MainWindowOf(parent);
    if (!window)
      return nullptr;
    return new SettingsPageFrame(parent, *window);
  };
  pages.feedback = ShowFeedbackForm;
  pages.drivers = MakeDriversPage;
  pages.start_scan = [](wxWindow* drivers) {
    if (auto* frame = dynamic_cast<TfrmMain*>(drivers))
      frame->OpenScanWindow(kStartScanArgument);
  };
  pages.show_history = [](wxWindow* drivers) {
    if (auto* frame = dynamic_cast<TfrmMain*>(drivers))
      frame->OpenHistoryWindow();
  };
  pages.close_request = [](wxWindow* drivers, bool may_ask) {
    auto* frame = dynamic_cast<TfrmMain*>(drivers);
    if (!frame)
      return false;
    frame->presenter().CloseQuery(may_ask);
    return frame->presenter().reboot_question_asked();
  };
  return pages;
}

}  // namespace tav
