// tavrolin-screenshots: every page and dialog of the program's window in one
// language, drawn at 100 % and 200 % into PNG files.
//
//   tavrolin-screenshots OUT_DIR LANGUAGE_NUMBER
//
// Writes OUT_DIR/<language>-<scale>/<picture>.png. Runs on the virtual PC
// that TAVROLIN_MACHINE names (a fresh one shows the first-run state) and
// needs a display (xvfb-run).
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <string>

#include "core/date_time.h"
#include "core/language_file.h"
#include "core/language_text.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "tools/screenshots/driver_pages.h"
#include "ui/main_window_view.h"
#include "ui/message_dialogs_view.h"
#include "ui/wx_main_thread_pump.h"

namespace {

class ScreenshotApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

std::string g_out;

void Capture(wxWindow* window, const std::string& name) {
  window->Update();
  for (double scale : {1.0, 2.0}) {
    const std::string language = std::string(tav::LanguageFileName(
        tav::RegReadInteger(tav::kSettingsRoot, tav::kSettingsKey, "Language")));
    const std::string folder = g_out + "/" + language.substr(0, language.find('.')) + "-" +
                               std::to_string(static_cast<int>(scale * 100));
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxBitmap bitmap;
    bitmap.CreateWithDIPSize(window->GetClientSize(), scale, 24);
    wxMemoryDC dc(bitmap);
    tav::RenderWindow(window, dc);
    dc.SelectObject(wxNullBitmap);
    const std::string path = folder + "/" + name + ".png";
    if (!bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG))
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
  }
}

void CaptureDialog(tav::TFormParent* dialog, const std::string& name) {
  dialog->Show();
  Capture(dialog, name);
  dialog->Destroy();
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
  int wx_argc = 1;
  if (!wxEntryStart(wx_argc, argv)) {
    std::fprintf(stderr, "tavrolin-screenshots needs a display\n");
    return 1;
  }
  wxInitAllImageHandlers();
  using tav::kSettingsKey;
  using tav::kSettingsRoot;
  tav::RegWriteInteger(kSettingsRoot, kSettingsKey, "Language", std::atoi(argv[2]));
  tav::RegDeleteValue(kSettingsRoot, kSettingsKey, "ScanExecuted");
  tav::WxMainThreadPump pump;
  tav::MainThread::SetPump(&pump);
  auto* window = new tav::TForm1a(tav::DefaultMainWindowPages());
  window->Show();
  Capture(window, "status-never-scanned");
  tav::RegWriteBool(kSettingsRoot, kSettingsKey, "ScanExecuted", true);
  tav::RegWriteInteger(kSettingsRoot, kSettingsKey, "OutdatedDrivers", 7);
  tav::RegWriteInteger(kSettingsRoot, kSettingsKey, "TotalDrivers", 112);
  tav::RegWriteDate(kSettingsRoot, kSettingsKey, "LastScan", tav::Now());
  window->ShowStatusPage();
  Capture(window, "status-outdated");
  tav::RegWriteInteger(kSettingsRoot, kSettingsKey, "OutdatedDrivers", 0);
  window->ShowStatusPage();
  Capture(window, "status-up-to-date");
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
  auto* wait = new tav::PleaseWaitDialog(window);
  wait->Start(tav::ReadString("Panel3", "CreatingSRP", "Creating system restore point") + " ...");
  Capture(wait, "dialog-please-wait");
  wait->Stop();
  wait->Destroy();
  CaptureDialog(new tav::RestoreWarningDialog(window, "10", "6"), "dialog-restore-warning");
  CaptureDialog(new tav::DetailsDialog(window, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
                "dialog-details");
  tav::CaptureDriverPages(window, Capture);
  window->Destroy();
  wxTheApp->ProcessPendingEvents();
  tav::MainThread::SetPump(nullptr);
  wxEntryCleanup();
  return 0;
}
