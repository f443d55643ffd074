// The companion product's offer on the status page, clicked through on a PC
// that is online, against tavrolin-service on 127.0.0.1: "Download now"
// fetches the installer into the work folder with the gauge following,
// "Install now" runs it with "/verysilent" while the gauge moves for four
// seconds, and once the product is installed "Start program" runs it.
// Offline, "Download now" asks to check the connection.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/date_time.h"
#include "core/folders.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "tests/net/service_process.h"
#include "tests/ui/window_test_harness.h"
#include "ui/companion_offer.h"
#include "ui/skin_controls.h"

namespace tav::testing {
namespace {

constexpr const char* kInstaller = "#!/bin/sh\necho \"$@\" > \"$0.ran\"\n";
constexpr const char* kProgram = "#!/bin/sh\necho started > \"$0.started\"\n";

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A program file of the PC that may run (Windows runs what it downloaded).
void MakeRunnable(const std::string& windows_path) {
  ASSERT_EQ(chmod(platform::NativePath(windows_path).c_str(), 0755), 0) << windows_path;
}

class CompanionOfferClickTest : public WindowTest {
 protected:
  CompanionOfferClickTest() { profile_ = {{"network", {{"online", true}}}}; }

  // The offer on, a scan behind, the installer at url.
  void Offer(const std::string& url) {
    RegWriteBool(kSettingsRoot, kSettingsKey, "UseAds", true);
    RegWriteString(kSettingsRoot, kSettingsKey, "AdsName", "Tuneclean");
    RegWriteString(kSettingsRoot, kSettingsKey, "AdsDownloadURL", url);
    RegWriteBool(kSettingsRoot, kSettingsKey, "ScanExecuted", true);
    RegWriteInteger(kSettingsRoot, kSettingsKey, "OutdatedDrivers", 2);
    RegWriteInteger(kSettingsRoot, kSettingsKey, "TotalDrivers", 40);
    RegWriteDate(kSettingsRoot, kSettingsKey, "LastScan", Now());
    LoadProductValues();  // as the program's start reads them
  }

  LinkLabel* Link() { return static_cast<LinkLabel*>(window_->Control("Panel1CLink")); }
};

TEST_F(CompanionOfferClickTest, DownloadInstallAndStartTheProduct) {
  const std::string content = pc_->root() + "/content";
  ASSERT_EQ(system(("mkdir -p '" + content + "/downloads'").c_str()), 0);
  std::ofstream(content + "/downloads/TunecleanSetup.exe") << kInstaller;
  ServiceProcess service(content);
  ASSERT_TRUE(service.ok());
  Offer(service.url("/downloads/TunecleanSetup.exe?from=tavrolin"));
  OpenWindow(DefaultMainWindowPages());
  ASSERT_TRUE(RunUntil([&] { return Link()->IsShownOnScreen(); }));
  EXPECT_EQ(Link()->text(), "Download now");

  ClickOn("Panel1CLink");
  CompanionOffer& offer = window_->offer();
  ASSERT_TRUE(RunUntil([&] { return offer.state() == CompanionState::kDownloaded; }));
  EXPECT_EQ(offer.gauge(), 100);
  EXPECT_EQ(Link()->text(), "Install now");
  EXPECT_FALSE(window_->presenter().busy());
  const std::string installer = GetFolders().core_work + "TunecleanSetup.exe";
  EXPECT_EQ(offer.product().installer_path, installer);
  EXPECT_EQ(ReadHostFile(platform::NativePath(installer)), kInstaller);
  EXPECT_FALSE(platform::FileExists(installer + ".downloading"));

  MakeRunnable(installer);
  PressKeyOn(Link(), WXK_RETURN);
  EXPECT_TRUE(RunUntil([&] { return window_->Control("Panel1CGauge")->IsShown(); }))
      << static_cast<int>(offer.state());
  // Four seconds of the gauge, then the offer as the PC stands.
  ASSERT_TRUE(RunUntil([&] { return offer.state() == CompanionState::kDownloaded; }));
  EXPECT_EQ(ReadHostFile(platform::NativePath(installer) + ".ran"), "/verysilent\n");

  // The installer's work: the product and its uninstall entry.
  const std::string program = "C:\\Program Files\\Tuneclean\\Tuneclean.exe";
  pc_->WriteFile(program, kProgram);
  MakeRunnable(program);
  RegWriteString(platform::RegRoot::kLocalMachine, CompanionUninstallKey("Tuneclean"),
                 "DisplayIcon", program);
  window_->ShowStatusPage();
  ASSERT_EQ(offer.state(), CompanionState::kInstalled);
  EXPECT_EQ(Link()->text(), "Start program");
  PressKeyOn(Link(), WXK_RETURN);
  EXPECT_TRUE(RunUntil([&] { return platform::FileExists(program + ".started"); }));
}

TEST_F(CompanionOfferClickTest, AFailedDownloadLeavesNothingToInstall) {
  const std::string content = pc_->root() + "/content";
  ASSERT_EQ(system(("mkdir -p '" + content + "/downloads'").c_str()), 0);
  ServiceProcess service(content);
  ASSERT_TRUE(service.ok());
  Offer(service.url("/downloads/Missing.exe"));
  OpenWindow(DefaultMainWindowPages());
  ClickOn("Panel1CLink");
  CompanionOffer& offer = window_->offer();
  ASSERT_TRUE(RunUntil([&] {
    return offer.state() == CompanionState::kNotInstalled && !window_->presenter().busy();
  }));
  EXPECT_EQ(Link()->text(), "Download now");
  const std::string installer = GetFolders().core_work + "Missing.exe";
  EXPECT_FALSE(platform::FileExists(installer));
  EXPECT_FALSE(platform::FileExists(installer + ".downloading"));
}

class OfflineOfferClickTest : public CompanionOfferClickTest {
 protected:
  OfflineOfferClickTest() { profile_ = nlohmann::json::object(); }
};

TEST_F(OfflineOfferClickTest, DownloadNowAsksToCheckTheConnection) {
  Offer("http://127.0.0.1:9/downloads/TunecleanSetup.exe");
  OpenWindow(DefaultMainWindowPages());
  DialogAnswerer dialogs;
  ClickOn("Panel1CLink");
  ASSERT_TRUE(RunUntil([&] { return !dialogs.seen().empty(); }));
  EXPECT_EQ(dialogs.last(), "Please check Internet connection!");
  EXPECT_EQ(window_->offer().state(), CompanionState::kNotInstalled);
}

}  // namespace
}  // namespace tav::testing
