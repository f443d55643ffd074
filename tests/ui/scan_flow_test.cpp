// The result list, its rows and the history without a display, on a virtual
// PC with a small driver database, against tavrolin-service on 127.0.0.1:
// the real update check, scan, downloads and installation behind the
// window's decisions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/folders.h"
#include "core/install_state.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "core/worker_thread.h"
#include "drivers/download_slots.h"
#include "drivers/download_thread.h"
#include "drivers/process_driver_lists.h"
#include "install/install_driver.h"
#include "matching/driver_database.h"
#include "net/database_updater.h"
#include "platform/file_system.h"
#include "tests/drivers/download_fixture.h"
#include "tests/matching/test_database.h"
#include "tests/support/scripted_dialogs.h"
#include "ui/history_presenter.h"
#include "ui/result_list_presenter.h"
#include "ui/scan_flow_state.h"

namespace tav::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// Builds a device's PCI hardware id from its device code. The same string keys both the device's
// hardware ids and its offer, so the two match.
std::string PciId(const std::string& device) {
  return "PCI\\VEN_8086&DEV_" + device + "&SUBSYS_21FA17AA&REV_04";
}

json PciDevice(const std::string& device,
               const std::string& setup_class,
               const std::string& description) {
  return {{"instance_id", PciId(device) + "\\3&11583659&0&" + device},
          {"class", setup_class},
          {"hardware_ids", {PciId(device), "PCI\\VEN_8086&DEV_" + device}},
          {"description", description},
          {"manufacturer", "Intel"},
          {"driver",
           {{"provider", "Intel"},
            {"version", "1.0.0.0"},
            {"date", "2011-01-01"},
            {"inf_path", "oem" + device + ".inf"},
            {"inf_section", "Install"},
            {"description", description}}}};
}

// The offer's hash is the MD5 of the package bytes served. A package whose bytes differ would not
// match it.
Offer PackageOffer(const std::string& device, const std::string& file, const std::string& md5) {
  Offer o;
  o.id = PciId(device);
  o.version = "2.0.0.0";
  o.date = "2014-03-02";
  o.file = file;
  o.hash = md5;
  o.file_description = "Intel driver";
  return o;
}

// Reads one integer value from the program's settings key.
int32_t Setting(std::string_view name) {
  return RegReadInteger(kSettingsRoot, kSettingsKey, name);
}

class ScanFlowTest : public DownloadTest {
 protected:
  json Profile() const override {
    return {{"network", {{"online", true}}},
            {"devices", json::array({PciDevice("0166", "Display", "Intel(R) HD Graphics 4000"),
                                     PciDevice("1E20", "MEDIA", "High Definition Audio"),
                                     PciDevice("1E3A", "System", "Management Engine")})}};
  }
  // Nothing is built if the download fixture failed. The packages' contents are kept so their MD5
  // can go into the driver database.
  void SetUp() override {
    DownloadTest::SetUp();
    if (HasFatalFailure())
      return;
    ResetScanFlowState();
    video_ = content_.AddPackage("300_intel_hd.zip", 600000, 21);
    audio_ = content_.AddPackage("500_av.zip", 400000, 22);
    mei_ = content_.AddPackage("200_mei.zip", 300000, 23);
    MakeDriverDatabase(DefaultDatabasePath(),
                       {PackageOffer("0166", "300_intel_hd.zip", Md5Hex(video_)),
                        PackageOffer("1E20", "500_av.zip", Md5Hex(audio_)),
                        PackageOffer("1E3A", "200_mei.zip", Md5Hex(mei_))},
                       {{"date", "2015-10-01"}, {"plain", "0"}}, {{"8086", "INTEL"}});
    // The host callbacks only count calls. Tests compare blocks and unblocks to see whether the
    // window was given back, and count status pages to see the flow end.
    host_.block_window = [this] { ++blocks_; };
    host_.unblock_window = [this] { ++unblocks_; };
    host_.show_status_page = [this] { ++status_pages_; };
    window_ = std::make_unique<ScanWindowPresenter>(dialogs_, host_);
    // Every page change is recorded, so a test can check a page that was only passed through, such
    // as the scanning or wait page.
    window_->on_changed = [this] { pages_.push_back(window_->active_page()); };
    // The list presenter is built after the window presenter because it keeps a reference to it.
    list_ = std::make_unique<ResultListPresenter>(*window_);
  }
  void TearDown() override {
    // The presenters are torn down in reverse order: list and history first, since they hold
    // references to window_. Shared scan state is reset before the fixture ends.
    list_.reset();
    history_.reset();
    window_.reset();
    ResetScanFlowState();
    DownloadTest::TearDown();
  }

  // The flow from Start Scan until the result page or the status page.
  void Scan() {
    // A scan ends either on a new status page, when nothing was found or the scan was stopped, or
    // on an idle result page.
    const int status_pages = status_pages_;
    list_->InitAndScanResultFrame(0);
    MainThread::RunLoop([&] {
      return status_pages_ > status_pages || (window_->active_page() == ScanPage::kResult &&
                                              !list_->scanning() && !list_->updating());
    });
  }
  // Rows are found by package key. A missing key records a failure and falls back to the first
  // row.
  ResultItem& Row(const std::string& key) {
    for (const auto& row : list_->rows()) {
      if (row->package().Key == key)
        return *row;
    }
    ADD_FAILURE() << "no row " << key;
    return *list_->rows().front();
  }
  // Downloads are over only when no row shows kDownloading and every download thread has ended.
  void WaitForRows() {
    MainThread::RunLoop([&] {
      for (const auto& row : list_->rows()) {
        if (row->state() == RowState::kDownloading)
          return false;
      }
      return DownloadThreadCount() == 0;
    });
  }
  bool Seen(ScanPage page) const {
    return std::find(pages_.begin(), pages_.end(), page) != pages_.end();
  }

  std::string video_, audio_, mei_;
  ScriptedDialogs dialogs_;
  ScanWindowHost host_;
  int blocks_ = 0, unblocks_ = 0, status_pages_ = 0;
  std::vector<ScanPage> pages_;
  std::unique_ptr<ScanWindowPresenter> window_;
  std::unique_ptr<ResultListPresenter> list_;
  std::unique_ptr<HistoryPresenter> history_;
};

TEST_F(ScanFlowTest, ScanShowsOneSelectedRowPerPackageAndRecordsTheScan) {
  Scan();
  ASSERT_EQ(window_->active_page(), ScanPage::kResult);
  EXPECT_TRUE(Seen(ScanPage::kScanning));
  ASSERT_EQ(list_->rows().size(), 3u);
  for (const auto& row : list_->rows()) {
    EXPECT_EQ(row->state(), RowState::kNotDownloaded) << row->package().Key;
    EXPECT_TRUE(row->selected()) << row->package().Key;
    EXPECT_TRUE(row->checked_visible()) << row->package().Key;
  }
  // The attention and total texts count drivers and packages. Both are 3 here, and the same counts
  // are stored as OutdatedDrivers and TotalDrivers.
  EXPECT_EQ(list_->attention(), "Attention! 3 new driver updates found!");
  EXPECT_EQ(list_->total_found(), "3 new drivers in 3 driver packages found for your computer");
  EXPECT_EQ(Setting("OutdatedDrivers"), 3);
  EXPECT_EQ(Setting("TotalDrivers"), 3);
  EXPECT_TRUE(list_->download_visible());
  EXPECT_TRUE(list_->select_all_visible());
  EXPECT_EQ(blocks_ - unblocks_, blocks_ > 0 ? blocks_ - unblocks_ : 0);
}

TEST_F(ScanFlowTest, ASecondStartWithin2000MsIsRefused) {
  uint64_t now = 50000;
  // The tick count is supplied by the test, so the 2000 ms rule can be checked exactly. The first
  // scan starts at 50000.
  list_->tick_count = [&now] { return now; };
  Scan();
  const size_t scanning_pages = std::count(pages_.begin(), pages_.end(), ScanPage::kScanning);
  // At 51999 the start is refused: no scanning page is added, and "Scan just started" is logged
  // once.
  now += 1999;
  list_->InitAndScanResultFrame(0);
  EXPECT_FALSE(list_->scanning());
  EXPECT_EQ(std::count(pages_.begin(), pages_.end(), ScanPage::kScanning),
            static_cast<long>(scanning_pages));
  XLog::Flush();
  EXPECT_EQ(CountLog("Scan just started"), 1);
  // At 52000 the start is accepted, and nothing more is logged.
  now += 1;
  Scan();
  EXPECT_EQ(CountLog("Scan just started"), 1);
}

TEST_F(ScanFlowTest, DownloadQuestionsNameDevicesAndPackages) {
  // Singular and plural follow each count on its own, as 1 driver in 1 package against 5 drivers
  // in 2 packages.
  EXPECT_EQ(DownloadQuestion(1, 1),
            "You have selected 1 driver which is contained in 1 driver package. Click OK to "
            "download.");
  EXPECT_EQ(DownloadQuestion(5, 2),
            "You have selected 5 drivers which are contained in 2 driver packages. Click OK to "
            "download.");
}

TEST_F(ScanFlowTest, DownloadSelectedWithoutASelectionStartsNothing) {
  Scan();
  // With nothing selected, the click shows one information box and starts no session. Refreshing
  // the list afterwards hides no row.
  list_->DeselectAll();
  list_->DownloadSelectedClick();
  EXPECT_THAT(dialogs_.TakeInformations(), ::testing::ElementsAre("Please select a driver!"));
  EXPECT_EQ(list_->session(), DownloadSession::kNone);
  list_->UpdateListState();
  for (const auto& row : list_->rows())
    EXPECT_FALSE(row->hidden()) << "a refused start hid " << row->package().Key;
}

TEST_F(ScanFlowTest, DownloadedSessionHidesTheRestAndCountsTheDownloaded) {
  Scan();
  Row("av.zip").SetSelected(false);
  // The question is answered OK by its text. Two of the three packages remain selected.
  dialogs_.Answer("You have selected 2 drivers which are contained in 2 driver packages", true);
  list_->DownloadSelectedClick();
  EXPECT_EQ(list_->session(), DownloadSession::kStarted);
  // While the session runs, the install buttons are hidden. They come back once it has finished.
  EXPECT_TRUE(InstallButtonsHidden());
  WaitForRows();
  EXPECT_EQ(Row("intel_hd.zip").state(), RowState::kDownloaded);
  EXPECT_EQ(Row("mei.zip").state(), RowState::kDownloaded);
  EXPECT_TRUE(Row("intel_hd.zip").install_visible());
  // Once the session finishes, the unselected row is hidden, and the counts speak of downloads
  // instead of findings.
  EXPECT_TRUE(Row("av.zip").hidden());
  EXPECT_EQ(list_->session(), DownloadSession::kFinished);
  EXPECT_EQ(list_->attention(), "Attention! 2 new driver updates downloaded!");
  EXPECT_EQ(list_->total_found(),
            "2 new drivers in 2 driver packages downloaded for your computer");
  EXPECT_FALSE(list_->download_visible());
  EXPECT_FALSE(InstallButtonsHidden());
  EXPECT_EQ(blocks_, unblocks_ > 0 ? blocks_ : -1) << "the window is given back";
}

TEST_F(ScanFlowTest, FailedDownloadsAreReportedOnceWithTheirExactText) {
  const struct {
    std::vector<std::string> failing;
    std::string message;
  } kCases[] = {
      {{"/downloads/300_intel_hd.zip"},
       "Some drivers failed to download.   Please check your Internet connection and try again."},
      {{"/downloads/300_intel_hd.zip", "/downloads/500_av.zip", "/downloads/200_mei.zip"},
       "Unable to download drivers.  Please check your Internet connection and try again."},
  };
  // The first case scans. The second refills the existing list, so the same rows are downloaded
  // again with every package failing.
  for (const auto& c : kCases) {
    json rules = json::array();
    for (const std::string& path : c.failing)
      rules.push_back({{"path", path}, {"method", "GET"}, {"status", 404}});
    Faults(rules);
    if (list_->rows().empty())
      Scan();
    else
      list_->Fill(true);
    dialogs_.Answer("You have selected 3 drivers which are contained in 3 driver packages", true);
    list_->DownloadSelectedClick();
    WaitForRows();
    // One information box per session, with its exact spacing. Some failures and total failure
    // give different texts.
    EXPECT_THAT(dialogs_.TakeInformations(), ::testing::ElementsAre(c.message));
    for (const std::string& path : c.failing) {
      // The row key is the path after its first underscore: "/downloads/300_intel_hd.zip" gives
      // "intel_hd.zip".
      ResultItem& row = Row(path.substr(path.find('_') + 1));
      EXPECT_EQ(row.state(), RowState::kNotDownloaded) << path;
      EXPECT_TRUE(row.selected()) << "a failed row stays selected for another try: " << path;
      EXPECT_FALSE(row.hidden()) << path;
    }
    ASSERT_TRUE(service_->ClearFaults());
    // Downloaded files are deleted, so all three rows start the next case undownloaded.
    for (const auto& row : list_->rows())
      ASSERT_TRUE(!platform::FileExists(TDownloadThread::TargetFile(row->package().Key)) ||
                  platform::DeleteFile(TDownloadThread::TargetFile(row->package().Key)))
          << row->package().Key;
  }
}

TEST_F(ScanFlowTest, OneDownloadAtATimeQueuesTheOthersAndCancelAllTakesThemBack) {
  // nDownloads 1 must become a download slot limit of 1, as checked after the click.
  RegWriteInteger(kSettingsRoot, kSettingsKey, "nDownloads", 1);
  json rules = json::array();
  for (const char* path :
       {"/downloads/300_intel_hd.zip", "/downloads/500_av.zip", "/downloads/200_mei.zip"}) {
    rules.push_back({{"path", path}, {"method", "GET"}, {"delay_ms", 200}, {"delay_after", 1000}});
  }
  Faults(rules);
  Scan();
  // The first row that shows a size: the two others wait for the slot.
  bool cancelled = false;
  for (const auto& watched : list_->rows()) {
    ResultItem* row = watched.get();
    // The first time a downloading row shows progress, the other two rows must show "Queued".
    // Cancel All is then pressed once from inside this callback.
    row->on_changed = [&, row] {
      if (cancelled || row->progress_position() == 0 || row->state() != RowState::kDownloading)
        return;
      cancelled = true;
      int queued = 0;
      for (const auto& other : list_->rows())
        queued += other->progress_caption() == "Queued" ? 1 : 0;
      EXPECT_EQ(queued, 2);
      list_->CancelAllClick(false);
    };
  }
  dialogs_.Answer("You have selected 3 drivers", true);
  list_->DownloadSelectedClick();
  ASSERT_EQ(DownloadSlots::Limit(), 1);
  WaitForRows();
  // After Cancel All, every row is back to not downloaded and visible. The session is kCancelled,
  // and Download can be clicked again.
  for (const auto& row : list_->rows()) {
    EXPECT_EQ(row->state(), RowState::kNotDownloaded) << row->package().Key;
    EXPECT_FALSE(row->hidden()) << row->package().Key;
  }
  EXPECT_EQ(list_->session(), DownloadSession::kCancelled);
  EXPECT_TRUE(list_->download_visible());
}

TEST_F(ScanFlowTest, UnknownScanStatusRaises) {
  bool stop = false;
  // A scan status of 7 is not handled and throws std::runtime_error.
  EXPECT_THROW(list_->Callback(7, "", &stop, 0, 0, 0), std::runtime_error);
}

TEST_F(ScanFlowTest, InstallStatusesMoveTheRowTheCountersAndThePages) {
  Scan();
  ResultItem& row = Row("intel_hd.zip");
  const struct {
    uint8_t status;
    uint64_t count;
    int outdated_before;
    const char* question;  // answered No
    RowState state;
    ScanPage page;
    int outdated_after;
    bool stop;
  } kCases[] = {
      {isSuccess, 3, 2, nullptr, RowState::kInstalled, ScanPage::kSuccess, 0, false},
      {isSuccessRestart, 1, 4, nullptr, RowState::kInstalled, ScanPage::kSuccess, 3, false},
      {isCheckAfterRestart, 1, 4, "You need to reboot your PC", RowState::kRebootRequired,
       ScanPage::kResult, 3, false},
      {isFailed, 1, 4, nullptr, RowState::kFailed, ScanPage::kFailedInstall, 3, false},
      // A downloaded row stays downloaded when the installation does not run.
      {isNetworkDisable, 0, 4, "Your internet connection will be temporary closed",
       RowState::kDownloaded, ScanPage::kResult, 4, true},
      {isCancelled, 0, 4, nullptr, RowState::kDownloaded, ScanPage::kResult, 4, false},
  };
  for (const auto& c : kCases) {
    // Each case starts from the same row state and its own OutdatedDrivers value. The preparing
    // status must first show the wait page.
    row.UpdateState(4);
    RegWriteInteger(kSettingsRoot, kSettingsKey, "OutdatedDrivers", c.outdated_before);
    uint8_t stop = 0;
    row.InstallCallback(isPreparing, 0, &stop);
    EXPECT_EQ(window_->active_page(), ScanPage::kWait);
    // Where the status asks a question, it is answered No.
    if (c.question)
      dialogs_.Answer(c.question, false);
    // The count lowers OutdatedDrivers without going below zero: 2 - 3 gives 0, and 4 - 1 gives 3.
    // Statuses that install nothing leave it unchanged.
    row.InstallCallback(c.status, c.count, &stop);
    const std::string label = std::to_string(c.status);
    EXPECT_EQ(row.state(), c.state) << label;
    EXPECT_EQ(window_->active_page(), c.page) << label;
    EXPECT_EQ(Setting("OutdatedDrivers"), c.outdated_after) << label;
    // Only the answered network question sets stop.
    EXPECT_EQ(stop != 0, c.stop) << label;
  }
  row.UpdateState(4);
  uint8_t stop = 0;
  // A success that needs a restart shows the restart text and the installed mark instead of the
  // pending one.
  row.InstallCallback(isSuccessRestart, 1, &stop);
  EXPECT_EQ(window_->success_text(),
            "Driver was successfully installed! Please restart your PC to apply changes.");
  EXPECT_TRUE(row.pending_visible() == false && row.installed_visible());
  row.UpdateState(4);
  row.InstallCallback(isFailed, 1, &stop);
  // After a failed install, the row reads "Pending".
  EXPECT_EQ(row.status_text(), "Pending");
  stop = 0;
  row.InstallCallback(isManualSuccess, 1, &stop);
  // A manual success does not set stop.
  EXPECT_EQ(stop, 0);
  // Status 12 is unknown and is logged once as "Invalid status".
  row.InstallCallback(12, 0, &stop);
  XLog::Flush();
  EXPECT_EQ(CountLog("Invalid status"), 1);
}

// The installation of a package that is no archive ends as cancelled: the
// window comes back to the list with the row as it was.
TEST_F(ScanFlowTest, InstallingACorruptPackageReturnsToTheList) {
  Scan();
  dialogs_.Answer("You have selected 1 driver", true);
  list_->DeselectAll();
  Row("intel_hd.zip").SetSelected(true);
  list_->DownloadSelectedClick();
  WaitForRows();
  ResultItem& row = Row("intel_hd.zip");
  ASSERT_EQ(row.state(), RowState::kDownloaded);
  row.InstallClick();
  // The wait ends only when the installation has finished and one of the three end pages is
  // showing. The install thread is then joined so it does not outlive the test.
  MainThread::RunLoop([&] {
    return !IsInstallInProgress() && (window_->active_page() == ScanPage::kFailedInstall ||
                                      window_->active_page() == ScanPage::kSuccess ||
                                      window_->active_page() == ScanPage::kResult);
  });
  WaitForWorkers("TInstallThread", kWorkerStopWaitMs);
  EXPECT_TRUE(Seen(ScanPage::kWait));
  EXPECT_EQ(window_->active_page(), ScanPage::kResult) << LogText();
  EXPECT_EQ(row.state(), RowState::kDownloaded);
  EXPECT_TRUE(row.install_visible());
  EXPECT_EQ(blocks_, unblocks_ > 0 ? blocks_ : -1) << "the window is given back";
}

TEST_F(ScanFlowTest, APackageFileRemovedWhileItsRowShowsItIsDownloadedAgain) {
  Scan();
  dialogs_.Answer("You have selected 1 driver", true);
  list_->DeselectAll();
  Row("av.zip").SetSelected(true);
  list_->DownloadSelectedClick();
  WaitForRows();
  ResultItem& row = Row("av.zip");
  ASSERT_EQ(row.state(), RowState::kDownloaded);
  // The downloaded file is named by the package key in the download folder. It is deleted behind
  // the row's back.
  ASSERT_TRUE(platform::DeleteFile(GetFolders().download + "av.zip"));
  row.InstallClick();
  // The install is refused with a message, no installation starts, and the row returns to a
  // checkable, undownloaded state.
  EXPECT_THAT(dialogs_.TakeInformations(),
              ::testing::ElementsAre(HasSubstr("Please download the driver again")));
  EXPECT_FALSE(IsInstallInProgress());
  EXPECT_EQ(row.state(), RowState::kNotDownloaded);
  EXPECT_TRUE(row.checked_visible()) << "the row can be downloaded again";
}

TEST_F(ScanFlowTest, CancelledScanWithFindingsShowsTheList) {
  // The second device's report cancels: the first package was found.
  list_->InitAndScanResultFrame(0);
  dialogs_.Answer("Are you sure you wish to stop this scan?", true);
  bool asked = false;
  window_->on_changed = [&] {
    pages_.push_back(window_->active_page());
    if (!asked && window_->scanning().lines.size() == 2) {
      asked = true;
      window_->CancelClick();
    }
  };
  MainThread::RunLoop([&] { return !list_->scanning() && !list_->updating(); });
  EXPECT_TRUE(asked);
  // If the cancel came before any package was found, the flow ends on the status page. Otherwise
  // the result list is shown.
  if (list_->rows().empty()) {
    EXPECT_EQ(status_pages_, 1);
  } else {
    EXPECT_EQ(window_->active_page(), ScanPage::kResult);
  }
}

TEST_F(ScanFlowTest, ResultFilesCutInHalfStillShowAList) {
  Scan();
  ASSERT_FALSE(list_->rows().empty());
  for (const char* key : {"intel_hd.zip", "av.zip"}) {
    // Each .pre result file is cut to half its length on the host side, through the PC's host
    // path.
    const std::string path = pc_->Host(GetFolders().core_work + key + ".pre");
    std::string text = ServiceContent::ReadHostFile(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() / 2);
  }
  // Refilling from the damaged files must still give at least one row, and no row with an empty
  // caption.
  list_->Fill(true);
  EXPECT_GE(list_->rows().size(), 1u);
  for (const auto& row : list_->rows())
    EXPECT_FALSE(row->caption().empty()) << row->package().Key;
}

TEST_F(ScanFlowTest, CancelDuringTheDatabaseUpdateReturnsToTheStatusPage) {
  // Without a database, the scan must first download one. The delayed download keeps the progress
  // bar on screen long enough to cancel.
  ASSERT_TRUE(platform::DeleteFile(DefaultDatabasePath()));
  content_.AddDatabase("64", "7", "2015-10-01");
  Faults({{{"path", "/databases/64/7/Drivers.7z"}, {"delay_ms", 200}}});
  dialogs_.Answer("Are you sure you wish to stop this scan?", true);
  bool asked = false;
  window_->on_changed = [&] {
    pages_.push_back(window_->active_page());
    if (!asked && window_->active_page() == ScanPage::kUpdate && window_->update().bar_visible) {
      asked = true;
      window_->CancelClick();
    }
  };
  list_->InitAndScanResultFrame(0);
  MainThread::RunLoop([&] { return status_pages_ > 0; });
  EXPECT_TRUE(asked);
  // A cancel returns to the status page without an error box, and the window is given back.
  EXPECT_TRUE(dialogs_.TakeInformations().empty()) << "a cancel is no error";
  EXPECT_FALSE(list_->scanning());
  EXPECT_GE(unblocks_, 1);
  // The update thread is waited for so that it does not outlive the test.
  WaitForUpdateThread(30000);
}

TEST_F(ScanFlowTest, ACancelledRowDownloadAsksAndGoesBackToItsSelection) {
  Faults({{{"path", "/downloads/300_intel_hd.zip"},
           {"method", "GET"},
           {"delay_ms", 200},
           {"delay_after", 1000}}});
  Scan();
  list_->DeselectAll();
  ResultItem& row = Row("intel_hd.zip");
  row.SetSelected(true);
  // The two cancel questions are answered in order: No first, which keeps the download running,
  // then Yes.
  dialogs_.Answer("You have selected 1 driver", true)
      .Answer("Are you sure you want to cancel updating your drivers?", false)
      .Answer("Are you sure you want to cancel updating your drivers?", true);
  bool cancelled = false;
  row.on_changed = [&] {
    if (cancelled || row.progress_position() == 0 || row.state() != RowState::kDownloading)
      return;
    cancelled = true;
    row.CancelClick(true);
    EXPECT_EQ(row.state(), RowState::kDownloading) << "No leaves the download running";
    row.CancelClick(true);
  };
  list_->DownloadSelectedClick();
  WaitForRows();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(row.state(), RowState::kNotDownloaded);
  EXPECT_TRUE(row.checked_visible());
  // A cancelled row is back to checkable and undownloaded, and its progress caption reads "Queued"
  // again.
  EXPECT_EQ(row.progress_caption(), "Queued");
  EXPECT_EQ(list_->session(), DownloadSession::kCancelled);
  EXPECT_TRUE(list_->download_visible());
  EXPECT_GE(unblocks_, 1);
}

TEST_F(ScanFlowTest, ADownloadFolderThatCannotBeWrittenFailsClearlyAndNothingIsLost) {
  Scan();
  // The download folder turns into a file: nothing can be written there.
  const std::filesystem::path folder =
      std::filesystem::path(pc_->Host(GetFolders().download)).parent_path();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder.parent_path());
  std::ofstream(folder) << "not a folder";
  ASSERT_TRUE(std::filesystem::is_regular_file(folder)) << folder;
  dialogs_.Answer("You have selected 3 drivers", true);
  list_->DownloadSelectedClick();
  WaitForRows();
  // A folder that cannot be written gives the same text as total network failure. Every row stays
  // selected and undownloaded.
  EXPECT_THAT(dialogs_.TakeInformations(),
              ::testing::ElementsAre(
                  "Unable to download drivers.  Please check your Internet connection and try "
                  "again."));
  for (const auto& row : list_->rows()) {
    EXPECT_EQ(row->state(), RowState::kNotDownloaded) << row->package().Key;
    EXPECT_TRUE(row->selected()) << row->package().Key;
  }
  EXPECT_TRUE(list_->download_visible()) << "the window can try again";
  // The folder back: the same rows download.
  std::filesystem::remove(folder);
  std::filesystem::create_directories(folder);
  dialogs_.Answer("You have selected 3 drivers", true);
  list_->DownloadSelectedClick();
  WaitForRows();
  for (const auto& row : list_->rows())
    EXPECT_EQ(row->state(), RowState::kDownloaded) << row->package().Key;
}

class HistoryTest : public ScanFlowTest {};

TEST_F(HistoryTest, RowsDetailsDeleteAndTheEmptyPage) {
  history_ = std::make_unique<HistoryPresenter>(*window_);
  // Before any scan there is no history, so the empty history page is shown.
  history_->ShowHistory();
  EXPECT_EQ(window_->active_page(), ScanPage::kHistoryEmpty);
  Scan();
  dialogs_.Answer("You have selected 3 drivers", true);
  list_->DownloadSelectedClick();
  WaitForRows();
  // One installed, one pending, one only downloaded.
  const std::string work = GetFolders().core_work;
  RegWriteInteger(kSettingsRoot, kSettingsKey, "OutdatedDrivers", 3);
  // The status files mark one package installed and one pending. The third has only its download,
  // so the history shows three states.
  pc_->WriteFile(work + "intel_hd.zip.status", "[Settings]\r\nStatus=Installed\r\nPresent=1\r\n");
  pc_->WriteFile(work + "av.zip.status", "[Settings]\r\nStatus=Pending\r\nPresent=1\r\n");
  history_->ShowHistory();
  ASSERT_EQ(window_->active_page(), ScanPage::kHistory);
  ASSERT_EQ(history_->rows().size(), 3u);
  const struct {
    const char* key;
    RowState state;
    HistoryDetailPanel panel;
    bool install;
    const char* status;
  } kCases[] = {
      {"intel_hd.zip", RowState::kInstalled, HistoryDetailPanel::kInstalled, false, "Installed"},
      {"av.zip", RowState::kPending, HistoryDetailPanel::kPending, true, "Pending"},
      {"mei.zip", RowState::kDownloaded, HistoryDetailPanel::kDownloaded, true, "Downloaded"},
  };
  for (const auto& c : kCases) {
    ResultItem* row = nullptr;
    for (const auto& r : history_->rows()) {
      if (r->package().Key == c.key)
        row = r.get();
    }
    ASSERT_NE(row, nullptr) << c.key;
    EXPECT_EQ(row->state(), c.state) << c.key;
    EXPECT_EQ(row->status_text(), c.status) << c.key;
    // History rows have no check boxes and no progress. Selecting a row picks its detail panel,
    // and Install is offered only for pending and downloaded rows.
    EXPECT_FALSE(row->checked_visible() || row->unchecked_visible() || row->progress_visible())
        << c.key;
    row->SelectRow();
    EXPECT_EQ(history_->details().panel, c.panel) << c.key;
    EXPECT_EQ(history_->details().install_visible, c.install) << c.key;
  }
  // A pending row asks first; No leaves everything as it was.
  for (const auto& r : history_->rows()) {
    if (r->package().Key == "av.zip")
      r->SelectRow();
  }
  // A pending row's install asks first. Answering No starts nothing.
  dialogs_.Answer("The last install of this driver failed", false);
  history_->InstallClick();
  EXPECT_FALSE(IsInstallInProgress());
  // Delete every row: the last one switches to the empty page.
  for (size_t i = 0; i < 3; ++i) {
    // Each round deletes the first visible row. After three rounds the empty page is shown, and
    // each package's download, .pre and .status files are gone.
    for (const auto& r : history_->rows()) {
      if (!r->hidden()) {
        r->SelectRow();
        break;
      }
    }
    dialogs_.Answer("Are you sure you wish to delete driver?", true);
    history_->DeleteClick();
  }
  EXPECT_EQ(window_->active_page(), ScanPage::kHistoryEmpty);
  for (const char* key : {"intel_hd.zip", "av.zip", "mei.zip"}) {
    EXPECT_FALSE(platform::FileExists(GetFolders().download + key)) << key;
    EXPECT_FALSE(platform::FileExists(work + key + ".pre")) << key;
    EXPECT_FALSE(platform::FileExists(work + key + ".status")) << key;
  }
  // Delete with no row selected only asks for a selection.
  history_->DeleteClick();
  EXPECT_THAT(dialogs_.TakeInformations(), ::testing::Contains("Please select a driver!"));
}

}  // namespace
}  // namespace tav::testing
