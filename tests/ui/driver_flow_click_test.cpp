// The program's main job in its window, on a display (xvfb-run when there
// is none), driven by simulated clicks: a fresh virtual PC with the sample
// catalog's devices, tavrolin-service on 127.0.0.1 serving the catalog's
// database and packages; Start Scan → the database update → the scan → the
// result list → Select All → Download selected → Install on every row →
// the history → the PC restarts (tavrolin-vpc reboot) → the program starts
// again and checks the installations → a second scan without them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <map>
#include <set>

#include "core/core_hooks.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/install_state.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "core/worker_thread.h"
#include "drivers/download_thread.h"
#include "install/install_hooks.h"
#include "install/installer_wait_times.h"
#include "matching/package_key.h"
#include "tests/net/service_content.h"
#include "tests/net/service_process.h"
#include "tests/support/program_core.h"
#include "tests/support/program_log.h"
#include "tests/support/temp_machine.h"
#include "tests/support/test_archive.h"
#include "tests/tools/dbtool_run.h"
#include "ui/artwork.h"
#include "ui/main_window_view.h"
#include "ui/message_dialogs_view.h"
#include "ui/program_pages.h"
#include "ui/scan_window_view.h"
#include "ui/wx_main_thread_pump.h"

namespace tav {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ReadHost;
using testing::RunDbtool;

// An INF for a device the PC does not have.
constexpr const char* kForeignInf =
    "[Version]\r\nSignature=\"$WINDOWS NT$\"\r\nClass=System\r\n"
    "ClassGuid={4D36E97D-E325-11CE-BFC1-08002BE10318}\r\nProvider=Fabrikam\r\n"
    "DriverVer=01/01/2016,9.9.9.9\r\n[Manufacturer]\r\nFabrikam=Models,NTamd64\r\n"
    "[Models.NTamd64]\r\nNothing=Install,PCI\\VEN_FFFF&DEV_FFFF\r\n[Install]\r\n";

class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

bool StartWx() {
  static const bool started = [] {
    if (!std::getenv("DISPLAY"))
      return false;
    wxApp::SetInstance(new TestApp);
    int argc = 1;
    char name[] = "driver_flow_click_test";
    char* argv[] = {name, nullptr};
    if (const char* tools = std::getenv("TAVROLIN_TOOLS"))
      Artwork::SetFolder(std::string(tools) + "/artwork/");
    return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
  }();
  return started;
}

// Every dialog answered as it comes on screen, by the first rule whose text
// its message contains (information dialogs: OK); its message is kept.
class DialogScript : public wxEventFilter {
 public:
  DialogScript() { wxEvtHandler::AddFilter(this); }
  ~DialogScript() override { wxEvtHandler::RemoveFilter(this); }

  void Rule(std::string text, std::string button) { rules_.emplace_back(text, button); }
  const std::vector<std::string>& seen() const { return seen_; }
  size_t Count(const std::string& part) const {
    size_t n = 0;
    for (const std::string& message : seen_)
      n += message.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() != wxEVT_SHOW)
      return Event_Skip;
    auto* dialog = dynamic_cast<TFormParent*>(event.GetEventObject());
    if (!dialog || !static_cast<wxShowEvent&>(event).IsShown() ||
        dialog->layout().kind == DialogKind::kPleaseWait) {
      return Event_Skip;
    }
    seen_.push_back(dialog->message());
    std::string answer = "OK";
    for (const auto& [text, button] : rules_) {
      if (dialog->message().find(text) != std::string::npos) {
        answer = button;
        break;
      }
    }
    auto painted = std::make_shared<bool>(false);
    dialog->body()->Bind(wxEVT_PAINT, [dialog, answer, painted](wxPaintEvent& paint) {
      paint.Skip();
      if (*painted)
        return;
      *painted = true;
      dialog->CallAfter([dialog, answer] {
        wxWindow* button = wxWindow::FindWindowByName(answer, dialog);
        if (!button) {
          ADD_FAILURE() << "no button " << answer << " on \"" << dialog->message() << "\"";
          dialog->EndModal(0);
          return;
        }
        wxUIActionSimulator user;
        user.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(10, 10));
        user.MouseClick();
      });
    });
    return Event_Skip;
  }

 private:
  std::vector<std::pair<std::string, std::string>> rules_;
  std::vector<std::string> seen_;
};

class DriverFlowClickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!StartWx())
      GTEST_SKIP() << "no display";
    setenv(kInstallerWaitDivisorVariable, "20", 1);
    const std::string catalog = folder_.path() + "/catalog";
    const auto made = RunDbtool({"catalog", "--profile", Profile(), "--out", catalog});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    expected_ = json::parse(ReadHost(catalog + "/expected.json"));
    const std::string db = folder_.path() + "/drivers.db";
    const auto built = RunDbtool({"build", "--catalog", catalog, "--out", db, "--arch", "64",
                                  "--os", "7", "--date", "2020-01-15"});
    ASSERT_EQ(built.exit_code, 0) << built.err;
    for (const auto& entry : fs::directory_iterator(catalog)) {
      if (entry.path().extension() == ".zip")
        content_.AddFile("downloads/" + entry.path().filename().string(),
                         ReadHost(entry.path().string()));
    }
    testing::Write7z(content_.root() + "/databases/64/7/Drivers.7z", "Drivers.db", ReadHost(db));
    service_ = std::make_unique<testing::ServiceProcess>(content_.root());
    ASSERT_TRUE(service_->ok());
    json profile = json::parse(ReadHost(Profile()));
    for (const json& value : json::parse(ReadHost(catalog + "/registry.json")))
      profile["registry"].push_back(value);
    json hosts = {{"key", "HKCU\\SOFTWARE\\Tavrolin"}, {"values", json::array()}};
    for (const char* name : {"ServiceHost", "DownloadHost"})
      hosts["values"].push_back({{"name", name}, {"type", "REG_SZ"}, {"data", service_->host()}});
    profile["registry"].push_back(hosts);
    profile["network"]["online"] = true;
    pc_ = std::make_unique<testing::TempMachine>(profile);
    loop_ = std::make_unique<wxGUIEventLoop>();
    activator_ = std::make_unique<wxEventLoopActivator>(loop_.get());
    pump_ = std::make_unique<WxMainThreadPump>();
    StartProgram();
  }

  void TearDown() override {
    CloseProgram();
    MainThread::SetPump(nullptr);
    pump_.reset();
    activator_.reset();
    loop_.reset();
    testing::ResetProgramState();
    pc_.reset();
    service_.reset();
    unsetenv(kInstallerWaitDivisorVariable);
  }

  static std::string Profile() {
    return std::string(TAVROLIN_SOURCE_DIR) + "/data/machines/win7-x64.json";
  }

  // A start of the program: a new process's state, the installation's
  // start-up step, the window and its start-up.
  void StartProgram() {
    testing::ResetProgramState();
    LoadProductValues();
    MainThread::SetPump(pump_.get());
    CoreHooks hooks;
    ConnectInstallation(&hooks);
    SetCoreHooks(std::move(hooks));
    window_ = new TForm1a(ProgramMainWindowPages());
    window_->Show();
    ASSERT_TRUE(RunUntil([this] { return window_->IsShownOnScreen(); }));
    ASSERT_TRUE(RunUntil([this] { return window_->FrontPage()->GetName() == "Panel1"; }));
    frame_ = dynamic_cast<TfrmMain*>(window_->Control("PanelDrivers"));
    ASSERT_NE(frame_, nullptr);
    auto sync = frame_->presenter().on_changed;
    frame_->presenter().on_changed = [this, sync] {
      const ScanPage page = frame_->presenter().active_page();
      if (pages_.empty() || pages_.back() != page)
        pages_.push_back(page);
      sync();
    };
  }

  void CloseProgram() {
    if (!window_)
      return;
    WaitForDownloadThreads(60000);
    WaitForWorkers("TInstallThread", kWorkerStopWaitMs);
    window_->Close(true);
    RunUntil([] { return wxTopLevelWindows.empty(); });
    window_ = nullptr;
    frame_ = nullptr;
    WaitForWorkers("", kWorkerStopWaitMs);
  }

  bool RunUntil(const std::function<bool()>& done, int rounds = 15000) {
    for (int round = 0; round < rounds; ++round) {
      if (done())
        return true;
      wxTheApp->ProcessPendingEvents();
      loop_->DispatchTimeout(20);
      wxTheApp->ProcessIdle();
    }
    return done();
  }

  void ClickOnWindow(wxWindow* control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(RunUntil([control] { return control->IsShownOnScreen(); }, 500))
        << control->GetName();
    wxUIActionSimulator user;
    const wxRect rect = control->GetScreenRect();
    user.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    HandleEvents();
    user.MouseClick();
    HandleEvents();
  }
  // The events that are there now, and those they cause.
  void HandleEvents() {
    for (int round = 0; round < 5; ++round) {
      wxTheApp->ProcessPendingEvents();
      loop_->DispatchTimeout(10);
      wxTheApp->ProcessIdle();
    }
  }
  void ClickOn(const wxString& name) { ClickOnWindow(window_->Control(name)); }

  // The row's view scrolled into the list's visible part.
  void ShowRow(ResultRowList* list, ResultItemView* view) {
    int unit_x = 1, unit_y = 1;
    list->GetScrollPixelsPerUnit(&unit_x, &unit_y);
    const wxPoint at = list->CalcUnscrolledPosition(view->GetPosition());
    list->Scroll(0, at.y / std::max(1, unit_y));
    HandleEvents();
  }

  // The packages the catalog's devices are offered.
  std::set<std::string> OfferedPackages() const {
    std::set<std::string> packages;
    for (const auto& [device, e] : expected_["devices"].items()) {
      if (e.value("package", json()).is_string() && e["outcome"] == "Success")
        packages.insert(e["package"].get<std::string>());
    }
    return packages;
  }

  std::set<std::string> RowPackages() const {
    std::set<std::string> packages;
    for (const auto& row : frame_->results().rows())
      packages.insert(row->package().FileName);
    return packages;
  }

  std::string Status(const std::string& file_name) const {
    return TMemIniFile(GetFolders().core_work + PackageKey(file_name) + ".status")
        .ReadString("Settings", "Status", "");
  }

  // The errors of the program's log, for a failure's message.
  static std::string LogErrors() {
    std::string text;
    for (const std::string& line :
         testing::ProgramLogLines(GetFolders().core_work + "program.log")) {
      if (line.find("ERROR") != std::string::npos)
        text += line + "\n";
    }
    return text;
  }

  bool Seen(ScanPage page) const {
    return std::find(pages_.begin(), pages_.end(), page) != pages_.end();
  }

  testing::TempFolder folder_;
  testing::ServiceContent content_;
  std::unique_ptr<testing::ServiceProcess> service_;
  json expected_;
  std::unique_ptr<testing::TempMachine> pc_;
  std::unique_ptr<WxMainThreadPump> pump_;
  std::unique_ptr<wxGUIEventLoop> loop_;
  std::unique_ptr<wxEventLoopActivator> activator_;
  TForm1a* window_ = nullptr;
  TfrmMain* frame_ = nullptr;
  std::vector<ScanPage> pages_;
};

TEST_F(DriverFlowClickTest, StartScanDownloadInstallHistoryRebootAndScanAgain) {
  DialogScript dialogs;
  dialogs.Rule("You have selected", "OK");
  dialogs.Rule("Your internet connection will be temporary closed", "Yes");
  dialogs.Rule("The device associated", "Yes");
  dialogs.Rule("You need to reboot your PC", "No");
  dialogs.Rule("Would you like to reboot", "No");

  // Start Scan: the database comes from the service, then the scan runs.
  ClickOn("Panel1Button1");
  ASSERT_TRUE(RunUntil([&] {
    return (frame_->presenter().active_page() == ScanPage::kResult &&
            !frame_->results().scanning()) ||
           !dialogs.seen().empty();
  }));
  ASSERT_EQ(frame_->presenter().active_page(), ScanPage::kResult)
      << "pages seen: " << pages_.size()
      << ", dialog: " << (dialogs.seen().empty() ? "" : dialogs.seen().front()) << "\n"
      << LogErrors();
  EXPECT_TRUE(Seen(ScanPage::kUpdate));
  EXPECT_TRUE(Seen(ScanPage::kScanning));
  EXPECT_EQ(window_->FrontPage()->GetName(), "PanelDrivers");
  const std::set<std::string> offered = OfferedPackages();
  EXPECT_EQ(RowPackages(), offered);

  // Select All, Download selected: every row shows its progress.
  ResultListView* list = frame_->result_view();
  std::set<std::string> progressed;
  for (ResultItemView* view : list->rows()->views()) {
    ResultItem* row = &view->row();
    auto sync = row->on_changed;
    row->on_changed = [row, sync, &progressed] {
      if (row->state() == RowState::kDownloading && row->progress_position() > 0)
        progressed.insert(row->package().FileName);
      sync();
    };
  }
  frame_->results().DeselectAll();
  ClickOn("lblSelectAll");
  RunUntil([&] {
    for (const auto& row : frame_->results().rows()) {
      if (row->selected() != row->any_device_present())
        return false;
    }
    return true;
  });
  for (const auto& row : frame_->results().rows())
    EXPECT_EQ(row->selected(), row->any_device_present()) << row->package().FileName;
  ClickOnWindow(list->download_button());
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& row : frame_->results().rows()) {
      if (row->state() == RowState::kDownloading)
        return false;
    }
    return DownloadThreadCount() == 0;
  }));
  EXPECT_EQ(dialogs.Count("You have selected"), 1u);
  std::set<std::string> downloaded;
  for (const auto& row : frame_->results().rows()) {
    EXPECT_EQ(row->state(), RowState::kDownloaded) << row->package().FileName;
    downloaded.insert(row->package().FileName);
  }
  EXPECT_EQ(progressed, downloaded);

  // One downloaded package turns into one whose INF serves no device of
  // the PC: its installation changes nothing and fails.
  const std::string failing = "105_intel_newer_version.zip";
  ASSERT_EQ(downloaded.count(failing), 1u);
  testing::WriteZip(pc_->Host(TDownloadThread::TargetFile(PackageKey(failing))),
                    {{"driver/driver.inf", kForeignInf}});

  // Install on every row, one after the other.
  std::map<std::string, RowState> outcome;
  bool success_page = false, failure_page = false;
  for (ResultItemView* view : list->rows()->views()) {
    ResultItem& row = view->row();
    if (row.state() != RowState::kDownloaded)
      continue;
    ShowRow(list->rows(), view);
    ASSERT_NE(view->install_button(), nullptr) << row.package().FileName;
    ClickOnWindow(view->install_button());
    ASSERT_TRUE(RunUntil([&] {
      const ScanPage page = frame_->presenter().active_page();
      return !IsInstallInProgress() &&
             (page == ScanPage::kSuccess || page == ScanPage::kFailedInstall ||
              (page == ScanPage::kResult && row.state() != RowState::kDownloaded));
    })) << row.package().FileName;
    WaitForWorkers("TInstallThread", kWorkerStopWaitMs);
    if (frame_->presenter().active_page() == ScanPage::kSuccess) {
      success_page = true;
      ClickOn("btnSuccess");
    } else if (frame_->presenter().active_page() == ScanPage::kFailedInstall) {
      failure_page = true;
      ClickOn("btnFailedInstall");
    }
    ASSERT_TRUE(RunUntil([&] { return frame_->presenter().active_page() == ScanPage::kResult; }))
        << row.package().FileName;
    outcome[row.package().FileName] = row.state();
  }
  EXPECT_TRUE(success_page);
  EXPECT_TRUE(failure_page);
  EXPECT_TRUE(Seen(ScanPage::kWait));
  EXPECT_GE(dialogs.Count("You need to reboot your PC to finish the installation"), 1u);
  for (const auto& [device, e] : expected_["devices"].items()) {
    if (!e.value("package", json()).is_string())
      continue;
    const std::string package = e["package"];
    if (package == failing) {
      EXPECT_EQ(outcome[package], RowState::kFailed) << package;
    } else if (e["outcome"] == "Success") {
      EXPECT_TRUE(outcome[package] == RowState::kInstalled ||
                  outcome[package] == RowState::kRebootRequired)
          << package;
    }
  }

  // The history lists every downloaded package.
  ClickOn("TabLabel3");
  ASSERT_TRUE(RunUntil([&] { return frame_->presenter().active_page() == ScanPage::kHistory; }));
  EXPECT_EQ(frame_->history().rows().size(), downloaded.size());
  for (const auto& row : frame_->history().rows()) {
    if (row->package().FileName == failing) {
      EXPECT_EQ(row->status_text(), "Pending");
    }
  }

  // The PC restarts; the program starts again and checks the installations
  // that waited for the restart.
  CloseProgram();
  const auto reboot = testing::RunProgram("tavrolin-vpc", {"reboot"}, pc_->root());
  ASSERT_EQ(reboot.exit_code, 0) << reboot.err;
  StartProgram();
  std::set<std::string> installed;
  for (const auto& [package, state] : outcome) {
    if (state == RowState::kRebootRequired || state == RowState::kInstalled) {
      EXPECT_EQ(Status(package), "Installed") << package;
      installed.insert(package);
    }
  }

  // A second scan offers none of them again.
  pages_.clear();
  ClickOn("Panel1Button1");
  ASSERT_TRUE(RunUntil([&] {
    return !frame_->results().scanning() && !frame_->results().updating() &&
           (frame_->presenter().active_page() == ScanPage::kResult ||
            window_->FrontPage()->GetName() == "Panel1") &&
           Seen(ScanPage::kScanning);
  }));
  for (const std::string& package : RowPackages())
    EXPECT_EQ(installed.count(package), 0u) << package << " is offered again";
}

}  // namespace
}  // namespace tav
