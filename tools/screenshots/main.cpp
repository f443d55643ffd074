// tavrolin-screenshots: every page and dialog of the program's window in one
// language, taken from the screen into PNG files as the user sees them.
//
//   tavrolin-screenshots OUT_DIR LANGUAGE_NUMBER
//
// Writes OUT_DIR/<language>-<scale>/<picture>.png, the scale being the
// display's (GDK_SCALE=2 gives 200 %). Runs on the virtual PC that
// TAVROLIN_MACHINE names (a fresh one shows the first-run state) and needs
// a display (xvfb-run) with room for the window at that scale.
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/date_time.h"
#include "core/language_file.h"
#include "core/language_text.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "tools/screenshots/driver_pages.h"
#include "tools/screenshots/screen_grab.h"
#include "ui/backup_pages_view.h"
#include "ui/feedback_form.h"
#include "ui/feedback_mail.h"
#include "ui/feedback_view.h"
#include "ui/main_window_view.h"
#include "ui/message_dialogs_view.h"
#include "ui/program_pages.h"
#include "ui/settings_view.h"
#include "ui/wx_main_thread_pump.h"

namespace {

// OnInit does nothing. main builds every window itself after wxEntryStart and never runs the app's
// main loop, so events are served only by the Yield calls in Settle.
class ScreenshotApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// The output root from argv[1]; it is set before the first Capture.
std::string g_out;

// Lets the toolkit draw what changed and hand it to the X server (inside a
// run's step, where the loop is already being served, the drawing is
// forced).
void Settle(wxWindow* window) {
  window->Raise();
  // Four rounds of Update, Yield and a 20 ms sleep, so each capture waits about 80 ms. Yield(true)
  // returns without yielding when a yield is already under way.
  for (int round = 0; round < 4; ++round) {
    window->Update();
    wxTheApp->Yield(true);
    wxMilliSleep(20);
  }
}

// The window as the screen shows it, at the display's scaling (GDK_SCALE).
void Capture(wxWindow* window, const std::string& name) {
  Settle(window);
  // The language is read back from the settings on each capture, so the folder follows what main
  // wrote. A language file named X.ext at scale 2.0 gives OUT_DIR/X-200.
  const double scale = window->GetContentScaleFactor();
  const std::string language = std::string(tav::LanguageFileName(
      tav::RegReadInteger(tav::kSettingsRoot, tav::kSettingsKey, "Language")));
  const std::string folder = g_out + "/" + language.substr(0, language.find('.')) + "-" +
                             std::to_string(std::lround(scale * 100));
  wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  const wxPoint at = window->GetScreenPosition();
  const wxSize size = window->GetSize();
  // Position and size are multiplied by the scale because the grab is in screen pixels. At scale
  // 2, a window at (10, 20) of 800x600 gives the rect (20, 40, 1600, 1200).
  const wxImage image = tav::screenshots::GrabScreen(
      wxRect(std::lround(at.x * scale), std::lround(at.y * scale), std::lround(size.x * scale),
             std::lround(size.y * scale)));
  const std::string path = folder + "/" + name + ".png";
  // A failed grab or save is only reported; the run goes on to the next picture.
  if (!image.IsOk() || !image.SaveFile(path, wxBITMAP_TYPE_PNG))
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// The dialog is shown modeless, captured and destroyed, so it must not be used after this call.
void CaptureDialog(tav::TFormParent* dialog, const std::string& name) {
  dialog->Show();
  Capture(dialog, name);
  dialog->Destroy();
}

// The questions of the backup pages answered Yes as they come, the reboot
// question No.
class BackupQuestionAnswerer : public wxEventFilter {
 public:
  // Registered as a global filter for the object's lifetime; CaptureBackupPages keeps one only
  // while its wizards run.
  BackupQuestionAnswerer() { wxEvtHandler::AddFilter(this); }
  ~BackupQuestionAnswerer() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    // Only the show event of a TFormParent being shown is acted on. The event is always skipped
    // on, so it is still handled as usual.
    auto* dialog = dynamic_cast<tav::TFormParent*>(event.GetEventObject());
    if (event.GetEventType() != wxEVT_SHOW || !dialog ||
        !static_cast<wxShowEvent&>(event).IsShown())
      return Event_Skip;
    const bool reboot =
        dialog->message() ==
        tav::ReadString("Panel3", "RebootQuestion", "Would you like to reboot your PC now?");
    // EndModal is deferred until the dialog has entered its modal loop, which begins after the
    // show event. The IsModal check leaves dialogs that are shown modeless alone.
    dialog->CallAfter([dialog, reboot] {
      if (dialog->IsModal())
        dialog->EndModal(reboot ? tav::kDialogNo : tav::kDialogYes);
    });
    return Event_Skip;
  }
};

void Click(tav::TForm1a* window, const char* control) {
  // The control must exist and be a SkinControl: the cast is unchecked.
  static_cast<tav::SkinControl*>(window->Control(control))->Click();
}

// Checks the first n rows that are not group lines, as clicks on their boxes.
void CheckRows(tav::CheckListView* list, int n) {
  // The index i counts group lines too. The loop stops when n rows are checked or the list ends,
  // so a short list checks fewer. on_check is called by hand so the page reacts as it would to a
  // click.
  for (int i = 0; i < static_cast<int>(list->items().size()) && n > 0; ++i) {
    if (list->items()[i].group)
      continue;
    list->SetChecked(i, true);
    list->on_check(i, true);
    --n;
  }
}

void SelectRow(tav::CheckListView* list, int index) {
  list->Select(index);
  // on_select runs only when a handler is set.
  if (list->on_select)
    list->on_select(index);
}

// A depth-first search of the window tree, since the settings view sits nested inside the main
// window. It returns the first match, or nullptr.
tav::SettingsView* FindSettingsView(wxWindow* window) {
  if (auto* view = dynamic_cast<tav::SettingsView*>(window))
    return view;
  for (wxWindow* child : window->GetChildren()) {
    if (tav::SettingsView* view = FindSettingsView(child))
      return view;
  }
  return nullptr;
}

// The three settings pages and the feedback form, made of the toolkit's
// own controls.
void CaptureForms(tav::TForm1a* window) {
  Click(window, "TabLabel4");
  // When no settings view is found, the settings pages are not captured but the feedback form
  // still is.
  if (tav::SettingsView* settings = FindSettingsView(window)) {
    for (auto [page, name] : {std::pair{tav::SettingsSubPage::kGeneral, "settings-general"},
                              std::pair{tav::SettingsSubPage::kInternet, "settings-internet"},
                              std::pair{tav::SettingsSubPage::kSchedule, "settings-schedule"}}) {
      settings->Select(page);
      Capture(window, name);
    }
  }
  tav::FeedbackForm form(window->dialogs(), tav::ReadFeedbackMailSettings(),
                         tav::FeedbackDeviceListOfWorkFolder());
  // The feedback form is placed in a dialog of its own, and SetSizerAndFit sizes the dialog to the
  // view; the view's callback does nothing.
  auto* dialog =
      new wxDialog(window, wxID_ANY, wxString::FromUTF8(form.texts().title), wxDefaultPosition,
                   wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "TFeedbackForm");
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new tav::FeedbackView(dialog, form, [] {}), 1, wxEXPAND);
  dialog->SetSizerAndFit(column);
  dialog->CentreOnParent();
  dialog->Show();
  Capture(dialog, "feedback");
  dialog->Destroy();
  // Goes back to the first tab, where the next capture sequence starts.
  Click(window, "TabLabel1");
}

// Every page of the backup, restore and deletion wizards, with a backup of
// three devices made, restored and deleted on the way.
void CaptureBackupPages(tav::TForm1a* window) {
  // Lives for the whole function, so every question the backup, restore and deletion raise gets
  // answered.
  BackupQuestionAnswerer answers;
  tav::BackupPagesView& pages = window->backup_pages();
  Click(window, "TabLabel2");
  Click(window, "Panel3Button1");
  tav::CheckListView* devices = pages.devices_view()->list();
  CheckRows(devices, 3);
  SelectRow(devices, 1);
  Capture(window, "backup-step1-devices");
  Click(window, "Panel3AButton1");
  Capture(window, "backup-step2-options");
  bool run_shown = false;
  // Runs on each step of a backup or restore run and captures once, when the run page's list holds
  // exactly two rows, partway through the three checked items. The page name picks the backup or
  // the restore list and the picture's name.
  pages.on_run_step = [&] {
    const wxString page = pages.current() ? pages.current()->GetName() : wxString();
    const auto* rows = static_cast<tav::CheckListView*>(
        window->Control(page == "Panel3C" ? "Panel3CList" : "Panel3GList"));
    if (!run_shown && rows->items().size() == 2) {
      run_shown = true;
      Capture(window, page == "Panel3C" ? "backup-step3-run" : "restore-step3-run");
    }
  };
  // The run's capture happens inside this click, through on_run_step; the result page is captured
  // after it returns.
  Click(window, "Panel3BButton1");
  Capture(window, "backup-result");
  Click(window, "TabLabel2");
  Click(window, "Panel3Button2");
  SelectRow(pages.restore_backups_view()->list(), 0);
  Capture(window, "restore-step1-backups");
  Click(window, "Panel3EButton1");
  tav::CheckListView* drivers = pages.restore_drivers_view()->list();
  CheckRows(drivers, 3);
  SelectRow(drivers, 0);
  Capture(window, "restore-step2-drivers");
  // Reset so the restore run gets its own capture.
  run_shown = false;
  Click(window, "Panel3FButton1");
  // Cleared before returning, since the handler refers to run_shown and pages, which are locals of
  // this function.
  pages.on_run_step = nullptr;
  Click(window, "Panel3Button3");
  CheckRows(pages.deletion_view()->list(), 1);
  Capture(window, "backup-deletion");
  Click(window, "TabLabel1");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tavrolin-screenshots OUT_DIR LANGUAGE_NUMBER\n");
    return 2;
  }
  g_out = argv[1];
  tav::MainThread::Init();
  wxApp::SetInstance(new ScreenshotApp);
  // Only the program name is passed to the toolkit, so OUT_DIR and the language number are not
  // parsed as toolkit options.
  int wx_argc = 1;
  if (!wxEntryStart(wx_argc, argv)) {
    std::fprintf(stderr, "tavrolin-screenshots needs a display\n");
    return 1;
  }
  // Needed for the PNG saves in Capture.
  wxInitAllImageHandlers();
  using tav::kSettingsKey;
  using tav::kSettingsRoot;
  // The language is written before any window is made; Capture also reads it back to name the
  // folder.
  tav::RegWriteInteger(kSettingsRoot, kSettingsKey, "Language", std::atoi(argv[2]));
  // Without ScanExecuted, the first status page shows the never-scanned state.
  tav::RegDeleteValue(kSettingsRoot, kSettingsKey, "ScanExecuted");
  tav::WxMainThreadPump pump;
  // Work posted to the main thread is served by the toolkit's event handling from here on; the
  // pump is removed again before wxEntryCleanup.
  tav::MainThread::SetPump(&pump);
  tav::MainWindowPages pages = tav::ProgramMainWindowPages();
  // The backup pause is replaced with a function that does nothing.
  pages.backup_pause = [](uint32_t) {};
  auto* window = new tav::TForm1a(pages);
  window->Show();
  Capture(window, "status-never-scanned");
  tav::RegWriteBool(kSettingsRoot, kSettingsKey, "ScanExecuted", true);
  // 7 of 112 outdated for the first scanned status; ShowStatusPage is called after each change so
  // the page shows the new values.
  tav::RegWriteInteger(kSettingsRoot, kSettingsKey, "OutdatedDrivers", 7);
  tav::RegWriteInteger(kSettingsRoot, kSettingsKey, "TotalDrivers", 112);
  tav::RegWriteDate(kSettingsRoot, kSettingsKey, "LastScan", tav::Now());
  window->ShowStatusPage();
  Capture(window, "status-outdated");
  tav::RegWriteInteger(kSettingsRoot, kSettingsKey, "OutdatedDrivers", 0);
  window->ShowStatusPage();
  Capture(window, "status-up-to-date");
  // This local struct hides the Click function inside main, which is why the loop casts and clicks
  // by hand.
  struct Click {
    const char* control;
    const char* name;
  };
  for (const Click& c :
       {Click{"TabLabel2", "backup"}, Click{"TabLabel3", "history"}, Click{"TabLabel4", "settings"},
        Click{"TopButton1", "about-general"}, Click{"Panel6Tab2", "about-support"}}) {
    static_cast<tav::SkinControl*>(window->Control(c.control))->Click();
    Capture(window, c.name);
  }
  window->BlockWindow(true);
  Capture(window, "blocked");
  window->UnblockWindow();

  const std::string text =
      tav::ReadString("Panel3", "SRPMessage1", "System restore point successfully created!");
  // The information dialog shows the restore point message; the other two kinds show the reboot
  // question.
  for (auto [kind, name] : {std::pair{tav::DialogKind::kInformation, "dialog-information"},
                            std::pair{tav::DialogKind::kYesNo, "dialog-yes-no"},
                            std::pair{tav::DialogKind::kOkCancel, "dialog-ok-cancel"}}) {
    auto* dialog = new tav::TFormParent(window, kind);
    dialog->SetMessage(
        kind == tav::DialogKind::kInformation
            ? text
            : tav::ReadString("Panel3", "RebootQuestion", "Would you like to reboot your PC now?"));
    CaptureDialog(dialog, name);
  }
  // Not passed to CaptureDialog: the dialog needs Start before its capture and Stop before it is
  // destroyed.
  auto* wait = new tav::PleaseWaitDialog(window);
  wait->Start(tav::ReadString("Panel3", "CreatingSRP", "Creating system restore point") + " ...");
  Capture(wait, "dialog-please-wait");
  wait->Stop();
  wait->Destroy();
  CaptureDialog(new tav::RestoreWarningDialog(window, "10", "6"), "dialog-restore-warning");
  CaptureDialog(new tav::DetailsDialog(window, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
                "dialog-details");
  CaptureForms(window);
  CaptureBackupPages(window);
  // Capture is handed over, so the driver pages land in the same language and scale folder.
  tav::CaptureDriverPages(window, Capture);
  window->Destroy();
  // Pending events are processed after Destroy so the window's destruction finishes before the
  // pump is removed and the toolkit is cleaned up.
  wxTheApp->ProcessPendingEvents();
  tav::MainThread::SetPump(nullptr);
  wxEntryCleanup();
  return 0;
}
