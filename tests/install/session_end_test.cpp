// Windows ends the session while a vendor installer runs: the waits end at
// once, the outcome is left to the check after the reboot, the session end
// does not have to wait out its limit, and the main window is asked to close.
// The installation runs in the test's process on a scanned virtual PC, its
// installer as a real process that never ends by itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "core/archive.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/install_state.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/main_window_handle.h"
#include "core/worker_thread.h"
#include "install/install_driver.h"
#include "install/installer_wait_times.h"
#include "matching/package_key.h"
#include "platform/process.h"
#include "platform/window_messages.h"
#include "tests/install/catalog_pc.h"
#include "tests/support/program_core.h"
#include "tests/support/program_log.h"
#include "tests/support/temp_machine.h"
#include "tests/support/test_archive.h"
#include "tests/tools/dbtool_run.h"

namespace tav {
namespace {

namespace fs = std::filesystem;
using testing::ReadHost;
using testing::WriteHost;

class SessionEndTest : public testing::CatalogPcTest {
 protected:
  void SetUp() override {
    CatalogPcTest::SetUp();
    if (HasFatalFailure())
      return;
    testing::StartProgramCore();
    SetInstallerWaitTimes(ShortenedInstallerWaitTimes(20));
    PlaceEndlessInstaller();
  }

  void TearDown() override {
    EndPcProcesses();
    SetInstallerWaitTimes({});
    XLog::Stop();
  }

  // The catalog's installer package with its setup.exe replaced by one that
  // shows its window and never ends, put where its download leaves it.
  void PlaceEndlessInstaller() {
    package_ = PackageOf("installer-program");
    ASSERT_FALSE(package_.empty()) << "the catalog offers no installer package";
    const std::string unpacked = "C:\\Unpacked";
    WriteHost(pc_->Host("C:\\Catalog\\" + package_), ReadHost(catalog_ + "/" + package_));
    ASSERT_TRUE(UnZipFile("C:\\Catalog\\" + package_, unpacked, nullptr, false));
    pc_->WriteFile(unpacked + "\\setup.exe",
                   "#!tavrolin-program tavrolin-fixture-setup\r\n"
                   "window 480 360 title \"Setup\"\r\nsleep forever\r\n");
    key_ = PackageKey(package_);
    std::vector<std::pair<std::string, std::string>> items;
    const fs::path root = pc_->Host(unpacked);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file())
        items.emplace_back(fs::relative(entry.path(), root).generic_string(),
                           ReadHost(entry.path().string()));
    }
    testing::WriteZip(pc_->Host(GetFolders().download + key_), items);
  }

  static void EndPcProcesses() {
    std::vector<platform::ProcessEntry> processes;
    platform::GetProcessSnapshot(&processes);
    for (const auto& p : processes) {
      if (p.id != platform::GetCurrentProcessId())
        kill(static_cast<pid_t>(p.id), SIGKILL);
    }
  }

  std::string package_, key_;
};

TEST_F(SessionEndTest, TheInstallationEndsAtOnceAndTheWindowIsAskedToClose) {
  bool close_posted = false;
  platform::MessageWindow window;
  ASSERT_TRUE(window.Create("TForm1a", "Tavrolin", [&](uint32_t message, uint64_t, int64_t) {
    close_posted = close_posted || message == kCloseWindowMessage;
  }));
  SetMainWindowHandle(window.Handle());

  std::vector<uint8_t> codes;
  bool installing = false;
  InstallDriver(
      package_,
      [&](void*, uint8_t code, uint8_t* answer, uint64_t, uint64_t) {
        codes.push_back(code);
        installing = installing || code == isInstalling;
        *answer = 0;
      },
      nullptr);
  MainThread::RunLoop([&] { return installing || !IsInstallInProgress(); });
  ASSERT_TRUE(installing) << "statuses: " << ::testing::PrintToString(codes) << "\n"
                          << testing::LogListing(
                                 testing::ProgramLogLines(GetFolders().core_work + "program.log"));

  // What the main window does when Windows asks to end the session.
  ForceFinishInstall();
  EXPECT_FALSE(IsInstallInProgress());
  MainThread::RunLoop([&] { return RunningWorkers() == 0 && close_posted; });
  SetMainWindowHandle(0);

  for (uint8_t code : codes)
    EXPECT_LT(code, isSuccess) << "a final status was reported: " << int{code};
  const std::vector<std::string> lines =
      testing::ProgramLogLines(GetFolders().core_work + "program.log");
  const std::string listing = testing::LogListing(lines);
  EXPECT_EQ(testing::CountLinesWith(lines, "Restart of Windows detected"), 1) << listing;
  EXPECT_EQ(testing::CountLinesWith(lines, "Did not wait"), 0) << listing;
  EXPECT_EQ(testing::CountLinesWith(lines, "ForceFinishInstall"), 2) << listing;
  const TMemIniFile status(GetFolders().core_work + key_ + ".status");
  EXPECT_EQ(status.ReadString("Settings", "Status", ""), "Pending");
  EXPECT_EQ(status.ReadString("Settings", "CheckAfterRestart", ""), "1");
}

}  // namespace
}  // namespace tav
