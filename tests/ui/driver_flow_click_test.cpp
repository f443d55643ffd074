// The program's main job in its window, on a display (xvfb-run when there
// is none), driven by simulated clicks: a fresh virtual PC with the sample
// catalog's devices, tavrolin-service on 127.0.0.1 serving the catalog's
// database and packages; Start Scan → the database update → the scan → the
// result list → Select All → Download selected → Install on every row →
// the history → the PC restarts (tavrolin-vpc reboot) → the program starts
// again and checks the installations → a second scan without them.
#include <gtest/gtest.h>
#include <stdlib.h>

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
#include "tests/support/test_archive.h"
#include "tests/tools/dbtool_run.h"
#include "tests/ui/window_test_harness.h"
#include "ui/main_window_view.h"
#include "ui/program_pages.h"
#include "ui/scan_window_view.h"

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

// Fixture for one long flow across two program runs. SetUp builds a catalog and a drivers database
// with the dbtool and serves them from a local service process. It points the virtual PC's
// registry at that service, then starts the program. StartProgram and CloseProgram bracket one
// run, so the test can stop the program and start it again after a reboot. pages_ records the scan
// pages the presenter switches to.
class DriverFlowClickTest : public testing::WindowTest {
 protected:
  // The scan, the downloads and the installations run longer than a page.
  DriverFlowClickTest() { wait_rounds_ = 3 * testing::kWaitRounds; }

  // The order matters: the service must be running before profile_ is built, because the registry
  // values carry service_->host(). profile_ is also complete before WindowTest::SetUp is called.
  void SetUp() override {
    // Without a display the test is skipped rather than failed, and nothing else is built.
    if (!testing::StartWxForTests())
      GTEST_SKIP() << "no display";
    // Sets a divisor of 20 for the installer's wait times through the environment. TearDown unsets
    // it, so later tests in the process do not inherit it.
    setenv(kInstallerWaitDivisorVariable, "20", 1);
    const std::string catalog = folder_.path() + "/catalog";
    // The catalog folder must end up holding the packages as .zip files, expected.json with each
    // device's package and outcome, and registry.json with values for the PC. A failing run
    // reports dbtool's stderr.
    const auto made = RunDbtool({"catalog", "--profile", Profile(), "--out", catalog});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    expected_ = json::parse(ReadHost(catalog + "/expected.json"));
    const std::string db = folder_.path() + "/drivers.db";
    // The database is built for arch 64 and OS 7. These match the databases/64/7 path under which
    // the service serves it, packed as Drivers.7z.
    const auto built = RunDbtool({"build", "--catalog", catalog, "--out", db, "--arch", "64",
                                  "--os", "7", "--date", "2020-01-15"});
    ASSERT_EQ(built.exit_code, 0) << built.err;
    // Only the catalog's .zip files are served, each under downloads/ with its own file name; the
    // JSON files stay local.
    for (const auto& entry : fs::directory_iterator(catalog)) {
      if (entry.path().extension() == ".zip")
        content_.AddFile("downloads/" + entry.path().filename().string(),
                         ReadHost(entry.path().string()));
    }
    testing::Write7z(content_.root() + "/databases/64/7/Drivers.7z", "Drivers.db", ReadHost(db));
    service_ = std::make_unique<testing::ServiceProcess>(content_.root());
    ASSERT_TRUE(service_->ok());
    // The profile starts from the machine file, adds every registry value from the catalog, and
    // adds one key whose ServiceHost and DownloadHost both name the local service. The network is
    // marked online.
    profile_ = json::parse(ReadHost(Profile()));
    for (const json& value : json::parse(ReadHost(catalog + "/registry.json")))
      profile_["registry"].push_back(value);
    json hosts = {{"key", "HKCU\\SOFTWARE\\Tavrolin"}, {"values", json::array()}};
    for (const char* name : {"ServiceHost", "DownloadHost"})
      hosts["values"].push_back({{"name", name}, {"type", "REG_SZ"}, {"data", service_->host()}});
    profile_["registry"].push_back(hosts);
    profile_["network"]["online"] = true;
    WindowTest::SetUp();
    // StartProgram runs after the base SetUp because it uses pump_ and opens the window.
    StartProgram();
  }

  // The program is closed first, so its download and install threads stop while the harness and
  // service still exist. The service stops only after the window harness is torn down.
  void TearDown() override {
    CloseProgram();
    WindowTest::TearDown();
    service_.reset();
    unsetenv(kInstallerWaitDivisorVariable);
  }

  static std::string Profile() {
    return std::string(TAVROLIN_SOURCE_DIR) + "/data/machines/win7-x64.json";
  }

  // A start of the program: a new process's state, the installation's
  // start-up step, the window and its start-up.
  void StartProgram() {
    // Each start resets the program's state, so the start after the reboot behaves like a new
    // process and rereads the product values.
    testing::ResetProgramState();
    LoadProductValues();
    // The pump and the core hooks are in place before the window opens, since its start-up may
    // already use them.
    MainThread::SetPump(pump_.get());
    CoreHooks hooks;
    ConnectInstallation(&hooks);
    SetCoreHooks(std::move(hooks));
    OpenWindow(ProgramMainWindowPages());
    // OpenWindow reports failures through assertions; returning here keeps a failed open from
    // going on to use window_.
    if (HasFatalFailure())
      return;
    frame_ = dynamic_cast<TfrmMain*>(window_->Control("PanelDrivers"));
    ASSERT_NE(frame_, nullptr);
    // Wraps the presenter's existing callback: the page is recorded first, then the previous
    // callback still runs. A page is appended only when it differs from the last entry, so Update,
    // Update, Scanning is recorded as Update, Scanning. A page can still reappear later after
    // another one.
    auto sync = frame_->presenter().on_changed;
    frame_->presenter().on_changed = [this, sync] {
      const ScanPage page = frame_->presenter().active_page();
      if (pages_.empty() || pages_.back() != page)
        pages_.push_back(page);
      sync();
    };
  }

  // Does nothing when no window is open, so TearDown after a failed start or an earlier close is
  // harmless. Threads are drained before the forced close, and all workers (empty name) are waited
  // for once the top-level windows are gone.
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

  // The row's view scrolled into the list's visible part.
  bool ShowRow(ResultRowList* list, ResultItemView* view) {
    // Converts the row's position to unscrolled pixels and divides by the pixels per scroll unit.
    // For example, y 450 at 10 pixels per unit scrolls to unit 45. std::max guards against a list
    // with no scroll rate. The wait then requires the install button's centre to lie inside the
    // list, because the click is delivered on screen.
    int unit_x = 1, unit_y = 1;
    list->GetScrollPixelsPerUnit(&unit_x, &unit_y);
    const wxPoint at = list->CalcUnscrolledPosition(view->GetPosition());
    list->Scroll(0, at.y / std::max(1, unit_y));
    wxWindow* button = view->install_button();
    return RunUntil([list, button] {
      const wxRect rect = button->GetScreenRect();
      return list->GetScreenRect().Contains(rect.GetPosition() + rect.GetSize() / 2);
    });
  }

  // The packages the catalog's devices are offered.
  std::set<std::string> OfferedPackages() const {
    // Only devices whose package is a string and whose expected outcome is Success count. The set
    // merges devices that share one package.
    std::set<std::string> packages;
    for (const auto& [device, e] : expected_["devices"].items()) {
      if (e.value("package", json()).is_string() && e["outcome"] == "Success")
        packages.insert(e["package"].get<std::string>());
    }
    return packages;
  }

  std::set<std::string> RowPackages() const {
    std::set<std::string> packages;
    // A set of file names, so it compares with OfferedPackages regardless of row order or repeats.
    for (const auto& row : frame_->results().rows())
      packages.insert(row->package().FileName);
    return packages;
  }

  // Reads the package's .status INI file in core_work, named by its PackageKey. It yields an empty
  // string when the file or value is missing.
  std::string Status(const std::string& file_name) const {
    return TMemIniFile(GetFolders().core_work + PackageKey(file_name) + ".status")
        .ReadString("Settings", "Status", "");
  }

  // The errors of the program's log, for a failure's message.
  static std::string LogErrors() {
    // Collects only the log lines containing ERROR, to explain a failed wait.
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
  TfrmMain* frame_ = nullptr;
  std::vector<ScanPage> pages_;
};

TEST_F(DriverFlowClickTest, StartScanDownloadInstallHistoryRebootAndScanAgain) {
  // Each rule gives the stated answer to dialogs matching its text. The reboot questions get No,
  // so the test performs the restart itself through tavrolin-vpc.
  testing::DialogAnswerer dialogs;
  dialogs.Rule("You have selected", "OK");
  dialogs.Rule("Your internet connection will be temporary closed", "Yes");
  dialogs.Rule("The device associated", "Yes");
  dialogs.Rule("You need to reboot your PC", "No");
  dialogs.Rule("Would you like to reboot", "No");

  // Start Scan: the database comes from the service, then the scan runs.
  ClickOn("Panel1Button1");
  // Any dialog also ends the wait, so an unexpected message fails at once with its text, the page
  // count and the log errors instead of running to the time limit.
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
  // Hooks every row so a package is recorded once it is downloading with progress above zero.
  // Comparing this set with the downloaded set proves that each row showed progress.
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
  // Deselecting first ensures the selection comes from Select All. Rows whose devices are absent
  // must stay unselected.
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
  ClickOn(list->download_button());
  // The question comes first; once answered, the rows download.
  ASSERT_TRUE(RunUntil([&] { return dialogs.Count("You have selected") == 1; }));
  // Finished means no row is still downloading and no download thread remains.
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
  // The failing package must have been downloaded. Its downloaded file is then replaced by an
  // archive whose only INF names a device the PC lacks, so its installation fails.
  ASSERT_EQ(downloaded.count(failing), 1u);
  testing::WriteZip(pc_->Host(TDownloadThread::TargetFile(PackageKey(failing))),
                    {{"driver/driver.inf", kForeignInf}});

  // Install on every row, one after the other.
  std::map<std::string, RowState> outcome;
  // Rows are installed one at a time, and rows not downloaded are skipped. A row is done when no
  // installation is in progress and the success page, the failure page, or the result page with
  // the row's state changed is shown. The install worker is awaited before the page's button is
  // clicked, and the final state is recorded.
  bool success_page = false, failure_page = false;
  for (ResultItemView* view : list->rows()->views()) {
    ResultItem& row = view->row();
    if (row.state() != RowState::kDownloaded)
      continue;
    ASSERT_NE(view->install_button(), nullptr) << row.package().FileName;
    ASSERT_TRUE(ShowRow(list->rows(), view)) << row.package().FileName;
    ClickOn(view->install_button());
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
  // Only the failing package and packages expected to succeed are checked. Success may end as
  // installed or as waiting for a reboot.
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
  // The history holds one row per downloaded package, and the failing package is listed as
  // Pending.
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
  // The reboot runs with the program closed; the restart must then mark each installed or
  // reboot-waiting package Installed.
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
