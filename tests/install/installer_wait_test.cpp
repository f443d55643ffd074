// Vendor installers on a virtual PC, as real processes: the scripted setup
// program starts children, msiexec through the service host, programs it
// unpacked into %TEMP%, windows and a browser, and the wait decides when
// the installation is finished. The wait's times are shortened through
// the one setting for them, except in the test of the program's own.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/date_time.h"
#include "core/folders.h"
#include "core/install_state.h"
#include "core/log_engine.h"
#include "core/process_utils.h"
#include "install/install_device.h"
#include "install/install_status.h"
#include "install/installer_program.h"
#include "install/installer_wait.h"
#include "install/installer_wait_times.h"
#include "install/running_install.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "tests/support/program_core.h"
#include "tests/support/program_log.h"
#include "tests/support/temp_machine.h"
#include "vpc/current_pc.h"
#include "vpc/virtual_pc.h"

namespace tav {
namespace {

// Place puts this line in front of every script, and it is what makes a file a scripted program of
// the PC. The text file in BadInstallersAreLoggedAndLeaveNothingRunning is written without it and
// fails to start.
constexpr char kSetupHead[] = "#!tavrolin-program tavrolin-fixture-setup\n";

// Each test starts the program core and shortens the wait times. It opens a RunningInstallScope
// that sends status reports to report_, and installs for an Intel device. TearDown kills every
// process of the PC except the test itself, closes the scope, then puts each global wait setting
// back to its default.
class InstallerWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::StartProgramCore();
    // Tests that need other times call SetInstallerWaitTimes again. Passing {} restores the
    // program's own times, as AShortInstallerWithTheProgramsOwnTimes does.
    SetInstallerWaitTimes(ShortenedInstallerWaitTimes(20));
    // The scope keeps the address of report_. report_ is declared after scope_, so it would be
    // destroyed first; TearDown therefore resets scope_ explicitly before the members go.
    scope_ = std::make_unique<RunningInstallScope>(&report_);
    device_.vendor = "Intel";
    device_.name = "Intel(R) Network Connection";
  }
  void TearDown() override {
    // Processes are ended before the scope closes and the settings reset, so nothing left over
    // from a test keeps running into the next one.
    EndPcProcesses();
    scope_.reset();
    SetInstallerWaitTimes({});
    SetForceStopWaiting(false);
    SetInstallCancelled(false);
    XLog::Stop();
  }

  // A scripted program of the PC.
  std::string Place(const std::string& path, const std::string& script) {
    // Returns the path that WriteFile reports, which the tests then hand to Install or
    // platform::Process::Create.
    return pc_.WriteFile(path, kSetupHead + script);
  }
  // The installer's own signal that something happened.
  std::string WaitForFile(const std::string& path) {
    // Polls 2000 times at 10 ms, so it gives up after about 20 seconds.
    for (int i = 0; i < 2000 && !platform::FileExists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // An empty result means the file never appeared. Otherwise the result is the file's content; a
    // "signal" line writes the signalling process's id, which
    // AReusedProcessIdWithAnotherStartTimeIsRefused parses.
    return platform::FileExists(path) ? pc_.ReadFile(path) : std::string();
  }
  // The duration is thrown away here. closed_ is written through the pointer, so cases that expect
  // false reset it to true before each call.
  bool Install(const std::string& path, const std::string& folder = "C:\\Pkg\\") {
    uint32_t duration = 0;
    return InstallExeOrMsiDriver(path, folder, &device_, &closed_, &duration);
  }
  std::vector<std::string> Log() {
    // The log is read whole on every call. Tests that count only new lines call XLog::Flush before
    // taking the count.
    return testing::ProgramLogLines(GetFolders().core_work + "program.log");
  }
  bool Logged(std::string_view part) { return testing::CountLinesWith(Log(), part) > 0; }
  // The PC's programs that still run, by executable name.
  static std::vector<std::string> RunningPrograms() {
    std::vector<platform::ProcessEntry> processes;
    platform::GetProcessSnapshot(&processes);
    std::vector<std::string> names;
    for (const auto& p : processes) {
      if (p.id != platform::GetCurrentProcessId())
        names.push_back(p.exe_name);
    }
    return names;
  }
  static void EndPcProcesses() {
    std::vector<platform::ProcessEntry> processes;
    platform::GetProcessSnapshot(&processes);
    // Sends SIGKILL to every listed process but the test's own. It is also used between the cases
    // of a loop, so that one case's endless programs cannot answer for the next.
    for (const auto& p : processes) {
      if (p.id != platform::GetCurrentProcessId())
        kill(static_cast<pid_t>(p.id), SIGKILL);
    }
  }

  testing::TempMachine pc_;
  std::unique_ptr<RunningInstallScope> scope_;
  // Status 4 answers: the test's rule, counting the reports.
  int reports_ = 0;
  // The default answer is false, which keeps the wait going. The cancel cases replace it, and a
  // true answer ends a wait with "Cancelled".
  std::function<bool()> answer_ = [] { return false; };
  // Every report must carry isInstalling. reports_ counts all of them, so a case can answer at,
  // say, the third report.
  InstallReport report_ = [this](uint8_t code, uint64_t, uint64_t) {
    EXPECT_EQ(code, isInstalling);
    ++reports_;
    return answer_();
  };
  TDevice device_;
  bool closed_ = true;
};

// On failure the whole log is printed, so the cause of a missing or unexpected line can be seen.
#define EXPECT_LOGGED(part) EXPECT_TRUE(Logged(part)) << testing::LogListing(Log())
#define EXPECT_NOT_LOGGED(part) EXPECT_FALSE(Logged(part)) << testing::LogListing(Log())

TEST_F(InstallerWaitTest, AServiceRunMsiexecIsFollowedUntilItEnds) {
  Place("C:\\Pkg\\driver.msi",
        "window 500 400 title Installing\nsleep 600\nsignal C:\\Pkg\\msi-done.txt\n");
  // msiexec is handed to the service host, so it is not a child of the setup. The wait must find
  // it by other means.
  const std::string setup =
      Place("C:\\Pkg\\setup.exe", "service msiexec.exe /i C:\\Pkg\\driver.msi\n");
  EXPECT_TRUE(Install(setup));
  EXPECT_TRUE(closed_);
  // The wait ended after msiexec had gone, not when the setup did.
  EXPECT_TRUE(platform::FileExists("C:\\Pkg\\msi-done.txt"));
  EXPECT_LOGGED("Found msiexec.exe ");
  // Compare "Found child.exe <id> from <parent>" in the reused-id test. Here msiexec must be found
  // without a parent link.
  EXPECT_NOT_LOGGED("Found msiexec.exe from");
  EXPECT_LOGGED("Found window, Handle=");
  EXPECT_LOGGED("Caption=Installing");
  EXPECT_LOGGED("All child processes stopped");
  EXPECT_TRUE(RunningPrograms().empty());
}

TEST_F(InstallerWaitTest, ADialogBehindATransparentTopMostOverlayCounts) {
  SetInstallerWaitTimes([] {
    InstallerWaitTimes t = ShortenedInstallerWaitTimes(20);
    // Longer than the calm period, shorter than the dialog's life.
    t.child_no_window_ms = 700;
    return t;
  }());
  Place("C:\\Pkg\\dialog.exe",
        "window 1920 1080 at 0 0 topmost layered title Overlay\n"
        "window 400 300 at 200 200 title Dialog\n"
        "sleep 1300\nsignal C:\\Pkg\\dialog-done.txt\n");
  const std::string setup = Place("C:\\Pkg\\setup.exe", "start dialog.exe\n");
  EXPECT_TRUE(Install(setup));
  EXPECT_TRUE(platform::FileExists("C:\\Pkg\\dialog-done.txt"));
  EXPECT_LOGGED("Transparent topmost window");
  EXPECT_LOGGED("Caption=Dialog");
  // This line is logged when the no-window limit ends a wait. It must not appear while the dialog
  // is open.
  EXPECT_NOT_LOGGED("No visible windows for 30 seconds");
  EXPECT_LOGGED("All child processes stopped");
}

// Which windows of a process count as a user's window.
TEST_F(InstallerWaitTest, OnlyAUsableWindowCounts) {
  // Each case runs one program with a single window, waits for its ready signal, then asks
  // IsThereVisibleWindows. For example, 99x300 or 400x60 is a small window, a window at 5000,5000
  // has no monitor, and one at -300,-200 still counts. "layered" without "topmost" counts but logs
  // "Transparent".
  struct Case {
    const char* window;
    bool counts;
    const char* line;
  } cases[] = {
      {"window 400 300 title Dialog", true, "Found window, Handle="},
      {"window 400 300 hidden", false, ""},
      {"window 400 300 topmost layered", false, "Transparent topmost window"},
      {"window 400 300 topmost transparent", false, "Transparent topmost window"},
      {"window 400 300 layered", true, "Transparent"},
      {"window 400 300 topmost", true, "Found window"},
      {"window 99 300", false, "Small window: PID="},
      {"window 400 60", false, "Small window: PID="},
      {"window 400 300 at 5000 5000", false, "No monitor assigned: PID="},
      {"window 400 300 at -300 -200", true, "Found window"},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    // Each row gets its own ready file and program name, so a file from an earlier row cannot
    // satisfy WaitForFile.
    const std::string ready = "C:\\Pkg\\ready" + std::to_string(++row) + ".txt";
    const std::string program =
        Place("C:\\Pkg\\w" + std::to_string(row) + ".exe",
              std::string(c.window) + "\nsignal " + ready + "\nsleep forever\n");
    platform::Process p;
    ASSERT_TRUE(p.Create("", "\"" + program + "\"", "C:\\Pkg", platform::ShowWindow::kNormal));
    ASSERT_FALSE(WaitForFile(ready).empty());
    EXPECT_EQ(IsThereVisibleWindows(p.Id()), c.counts);
    // An empty line text means the case checks nothing in the log, as for the hidden window.
    if (*c.line) {
      EXPECT_LOGGED(c.line);
    }
    // The program sleeps forever, so it is killed and reaped before the next row.
    kill(static_cast<pid_t>(p.Id()), SIGKILL);
    p.Wait(platform::kWaitForever);
  }
}

TEST_F(InstallerWaitTest, ASetupThatOpensAWebPageAtItsEndIsNotFollowedIntoTheBrowser) {
  const std::string setup =
      Place("C:\\Pkg\\setup.exe", "window 400 300\nbrowse http://drivers.example/thanks\n");
  EXPECT_TRUE(Install(setup));
  EXPECT_TRUE(closed_);
  EXPECT_LOGGED("All child processes stopped");
  // The page is opened with "browse". The browser must neither be followed nor closed, and
  // TearDown ends it.
  EXPECT_NOT_LOGGED("Found iexplore.exe");
  // The browser shows the page still.
  const auto running = RunningPrograms();
  EXPECT_NE(std::find(running.begin(), running.end(), "iexplore.exe"), running.end());
}

TEST_F(InstallerWaitTest, AReusedProcessIdWithAnotherStartTimeIsRefused) {
  // The child writes its id to child.txt. Both programs then wait for the "go" file, so they stay
  // alive until the end of the test.
  Place("C:\\Pkg\\child.exe", "signal C:\\Pkg\\child.txt\nwait-for C:\\Pkg\\go\n");
  const std::string setup = Place("C:\\Pkg\\setup.exe", "start child.exe\nwait-for C:\\Pkg\\go\n");
  platform::Process p;
  ASSERT_TRUE(p.Create("", "\"" + setup + "\"", "C:\\Pkg", platform::ShowWindow::kNormal));
  const uint32_t child = static_cast<uint32_t>(std::stoul(WaitForFile("C:\\Pkg\\child.txt")));
  const DateTime started = XProcess::GetProcessStartTime(child, true);
  ASSERT_GT(started, 0);

  // An earlier installation adopted the id when another process had it.
  CurrentInstall().process_starts[child] = started - 1.0 / 24;
  TrackedProcesses tracked;
  tracked.ids = {p.Id()};
  // CollectChildren returns false when it adopts no child.
  EXPECT_FALSE(CollectChildren(tracked, p.Id(), ""));
  EXPECT_FALSE(tracked.Has(child));
  EXPECT_LOGGED("Found child.exe " + std::to_string(child) + " from " + std::to_string(p.Id()));
  EXPECT_LOGGED("Wrong start time");

  // The same id at its own start time is adopted.
  CurrentInstall().process_starts[child] = started;
  EXPECT_TRUE(CollectChildren(tracked, p.Id(), ""));
  EXPECT_TRUE(tracked.Has(child));

  // A process that started before the installation is not.
  tracked.ids = {p.Id()};
  CurrentInstall().start = Now();
  EXPECT_FALSE(CollectChildren(tracked, p.Id(), ""));
  EXPECT_LOGGED("Ignore because started earlier");
  // Creating "go" releases both programs, so p.Wait returns.
  pc_.WriteFile("C:\\Pkg\\go", "");
  p.Wait(platform::kWaitForever);
}

TEST_F(InstallerWaitTest, NoWindowDuringTheChildWaitEndsIt) {
  Place("C:\\Pkg\\worker.exe", "sleep forever\n");
  const std::string setup = Place("C:\\Pkg\\setup.exe", "start worker.exe\n");
  EXPECT_TRUE(Install(setup));
  EXPECT_TRUE(closed_);
  // The worker never shows a window. Under the shortened times the log line keeps its wording
  // about 30 seconds.
  EXPECT_LOGGED("No visible windows for 30 seconds");
  EXPECT_LOGGED("Still invisible working: worker.exe");
}

TEST_F(InstallerWaitTest, AMainProcessThatNeverEndsTimesOut) {
  struct Case {
    const char* script;
    uint32_t no_window_check_rounds;
    const char* line;
  } cases[] = {
      {"window 400 300\nsleep forever\n", 600, "WAIT_TIMEOUT"},
      // Past the no-window checks' start, a setup without a window ends the wait.
      {"sleep forever\n", 4, "No visible windows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    InstallerWaitTimes t = ShortenedInstallerWaitTimes(20);
    t.main_limit_rounds = 40;
    t.no_window_check_rounds = c.no_window_check_rounds;
    t.no_window_rounds = 3;
    SetInstallerWaitTimes(t);
    const std::string setup = Place("C:\\Pkg\\setup.exe", c.script);
    // Reset so the false seen afterwards comes from this case.
    closed_ = true;
    EXPECT_TRUE(Install(setup));
    EXPECT_FALSE(closed_);
    EXPECT_LOGGED(c.line);
    EXPECT_NOT_LOGGED("All child processes stopped");
    EndPcProcesses();
  }
}

// The first two cases stop the wait for the main process; the last two stop the child wait after
// the main process ended. ForceStopWaiting leaves closed_ false only during the main wait, because
// there the setup still runs.
TEST_F(InstallerWaitTest, CancelAndTheSessionsEndStopEachWait) {
  Place("C:\\Pkg\\worker.exe", "window 400 300\nsleep forever\n");
  struct Case {
    const char* setup;
    bool during_child_wait;
    bool force_stop;
    const char* line;
    bool closed;
  } cases[] = {
      {"window 400 300\nsleep forever\n", false, false, "WaitForProcess: Cancelled", true},
      {"window 400 300\nsleep forever\n", false, true, "ForceStopWaiting", false},
      {"signal main.txt\nstart worker.exe\n", true, false,
       "WaitForChildProcessesEx PARAMS: Cancelled", true},
      {"signal main.txt\nstart worker.exe\n", true, true,
       "WaitForChildProcessesEx PARAMS: ForceStopWaiting", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The log is flushed and counted first, so only this case's lines are checked.
    XLog::Flush();
    const size_t before = Log().size();
    // The old main.txt is removed so an earlier case's process id cannot be read.
    platform::DeleteFile("C:\\Pkg\\main.txt");
    const std::string setup = Place("C:\\Pkg\\setup.exe", c.setup);
    // The answer comes at the third report of the wait in question.
    int after_main = 0;
    answer_ = [&] {
      if (c.during_child_wait) {
        const std::string main = pc_.ReadFile("C:\\Pkg\\main.txt");
        // main.txt holds the main process's id. While it is missing or that process still runs,
        // the child wait has not begun.
        if (main.empty() || platform::IsProcessRunning(std::stoul(main)))
          return false;
        // The quick rounds after the main process ended come first.
        if (++after_main <= 23)
          return false;
      } else if (reports_ < 3) {
        return false;
      }
      // The flag alone must end the wait, so the answer stays false.
      if (c.force_stop) {
        SetForceStopWaiting(true);
        return false;
      }
      return true;
    };
    closed_ = true;
    EXPECT_TRUE(Install(setup));
    EXPECT_EQ(closed_, c.closed);
    std::vector<std::string> lines = Log();
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
    EXPECT_GT(testing::CountLinesWith(lines, c.line), 0) << testing::LogListing(lines);
    EXPECT_EQ(testing::CountLinesWith(lines, "All child processes stopped"), 0);
    EndPcProcesses();
    // Both flags are cleared so the next case starts with a wait that is not stopped.
    SetForceStopWaiting(false);
    SetInstallCancelled(false);
  }
}

TEST_F(InstallerWaitTest, AProgramUnpackedIntoTempIsAdoptedThroughTheInstallerFolders) {
  // The real setup runs from %TEMP% and leaves a helper to the service host.
  Place("C:\\Pkg\\real.exe", "sleep 150\nservice helper.exe\nsleep 150\n");
  Place("C:\\Pkg\\helper.exe",
        "window 400 300 title Helper\nsleep 500\nsignal C:\\Pkg\\helper-done.txt\n");
  const std::string setup = Place("C:\\Pkg\\setup.exe", "unpack real.exe helper.exe\nsleep 100\n");
  EXPECT_TRUE(Install(setup));
  // The helper signals after 500 ms, so the wait lasted past the setup and real.exe.
  EXPECT_TRUE(platform::FileExists("C:\\Pkg\\helper-done.txt"));
  EXPECT_LOGGED("Found real.exe ");
  EXPECT_LOGGED("It is a son: ");
  EXPECT_LOGGED("\\temp\\tavsetup");
  EXPECT_LOGGED("Ext found helper.exe ");
  EXPECT_LOGGED("All child processes stopped");
}

TEST_F(InstallerWaitTest, AnInstallerThatCrashesEndsTheWait) {
  const std::string setup = Place("C:\\Pkg\\setup.exe", "window 400 300\ncrash\n");
  // A crashed installer still counts as a run. Install returns true and logs the exit code.
  EXPECT_TRUE(Install(setup));
  EXPECT_TRUE(closed_);
  EXPECT_LOGGED("Exit code of ");
  EXPECT_LOGGED(": 3221225477");  // an access violation
  EXPECT_LOGGED("All child processes stopped");
}

// Each setup records its own command line in args.txt. Only setup.exe with a readme that asks for
// -OVERWRITE outside parentheses gets " -overall -overwrite". The same readme does nothing for
// autorun.exe, and neither does a missing readme.
TEST_F(InstallerWaitTest, ReadmeAndMsiDecideTheCommandLine) {
  struct Case {
    const char* file;
    const char* readme;
    const char* expected_args;
  } cases[] = {
      {"setup.exe", "Run with -OVERWRITE to replace", " -overall -overwrite"},
      {"setup.exe", "nothing special (-overwrite)", ""},
      {"autorun.exe", "Run with -OVERWRITE", ""},
      {"setup.exe", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + std::string(" ") + (c.readme ? c.readme : "no readme"));
    const std::string folder = "C:\\Pkg" + std::to_string(&c - cases) + "\\";
    if (c.readme)
      pc_.WriteFile(folder + "readme.txt", c.readme);
    const std::string setup = Place(folder + c.file, "args " + folder + "args.txt\n");
    ASSERT_TRUE(Install(setup, folder));
    EXPECT_EQ(pc_.ReadFile(folder + "args.txt"), "\"" + setup + "\"" + c.expected_args + "\n");
  }
  // An .msi is not started itself. It goes to msiexec.exe in the system folder with " /i" and the
  // quoted package path, which leaves two blanks after the quoted program.
  const std::string msi = Place("C:\\Pkg\\driver.msi", "args C:\\Pkg\\msi-args.txt\n");
  ASSERT_TRUE(Install(msi));
  EXPECT_LOGGED("CreateProcessAndWait: begin: Path=" + GetFolders().system +
                "msiexec.exe, Param= /i \"" + msi + "\"");
  EXPECT_EQ(pc_.ReadFile("C:\\Pkg\\msi-args.txt"),
            "\"" + GetFolders().system + "msiexec.exe\"  /i \"" + msi + "\"\n");
}

TEST_F(InstallerWaitTest, AnAmdDevicesInstallManagerIsAdoptedByItsName) {
  // The same installmanagerapp.exe goes to the service host for both vendors. It must be found
  // only when the device's vendor is AMD.
  for (const char* vendor : {"AMD", "Intel"}) {
    SCOPED_TRACE(vendor);
    device_.vendor = vendor;
    XLog::Flush();
    const size_t before = Log().size();
    Place("C:\\Pkg\\installmanagerapp.exe", "window 400 300\nsleep 300\n");
    const std::string setup =
        Place("C:\\Pkg\\setup.exe", "service installmanagerapp.exe\nsleep 100\n");
    EXPECT_TRUE(Install(setup));
    std::vector<std::string> lines = Log();
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
    EXPECT_EQ(testing::CountLinesWith(lines, "Found installmanagerapp.exe ") > 0,
              std::string(vendor) == "AMD")
        << testing::LogListing(lines);
    EndPcProcesses();
  }
}

TEST_F(InstallerWaitTest, BadInstallersAreLoggedAndLeaveNothingRunning) {
  // Not a program at all: both starts fail.
  const std::string text = pc_.WriteFile("C:\\Pkg\\setup.exe", "just some text\n");
  // A text file fails both CreateProcess, with error 193, and ShellExecute, so Install returns
  // false.
  EXPECT_FALSE(Install(text));
  EXPECT_LOGGED("CreateProcessAndWait: CreateProcess fail: ");
  EXPECT_LOGGED("(193) for C:\\Pkg\\setup.exe");
  EXPECT_LOGGED("InstallExeOrMsiDriver: CreateProcessAndWait failed");
  EXPECT_LOGGED("ShellExecuteAndWait: ShellExecuteEx fail: ");
  EXPECT_LOGGED("InstallExeOrMsiDriver: ShellExecuteAndWait failed");

  // A package msiexec refuses: it ends with its code.
  const std::string msi = pc_.WriteFile("C:\\Pkg\\broken.msi", "PK not an installer\n");
  // msiexec does start here and rejects the package with 1620, so Install still returns true.
  EXPECT_TRUE(Install(msi));
  EXPECT_LOGGED(": 1620");

  // A missing file is refused before any start is tried.
  EXPECT_FALSE(Install("C:\\Pkg\\missing.exe"));
  EXPECT_LOGGED("InstallExeOrMsiDriver: File not found: C:\\Pkg\\missing.exe");

  // Blanks and letters beyond ASCII in the path.
  const std::string odd =
      Place("C:\\Drivers\\Ñandú Gráficos 2\\setup.exe", "signal C:\\Pkg\\odd.txt\n");
  EXPECT_TRUE(Install(odd, "C:\\Drivers\\Ñandú Gráficos 2\\"));
  EXPECT_TRUE(platform::FileExists("C:\\Pkg\\odd.txt"));
  EXPECT_TRUE(RunningPrograms().empty());
}

TEST_F(InstallerWaitTest, AProcessThatVanishedBetweenSnapshotAndQueryIsLoggedAndSkipped) {
  const std::string program = Place("C:\\Pkg\\brief.exe", "exit 0\n");
  platform::Process p;
  ASSERT_TRUE(p.Create("", "\"" + program + "\"", "C:\\Pkg", platform::ShowWindow::kNormal));
  const uint32_t pid = p.Id();
  // Once the program is waited for, its id names no running process. Each query below meets a
  // process that is gone.
  p.Wait(platform::kWaitForever);
  p = platform::Process();
  EXPECT_FALSE(IsThereVisibleWindows(pid));
  EXPECT_TRUE(CheckParent(pid));
  TrackedProcesses tracked;
  tracked.ids = {pid};
  uint64_t last_visible = 0;
  // The gone process is skipped rather than kept as running, and the failed open is logged.
  EXPECT_FALSE(IsThereAnyRunningProcess(tracked, &last_visible));
  EXPECT_LOGGED("GetPathFromPID MESS: OpenProcess fail");
}

// A quick program of the PC can end before its creator has entered it in
// the PC's process list; its whole exit code still reaches the creator.
TEST_F(InstallerWaitTest, AProgramThatEndsBeforeItIsListedKeepsItsWholeExitCode) {
  const std::string setup =
      Place("C:\\Pkg\\setup.exe", "signal C:\\Pkg\\started.txt\nwait-for C:\\Pkg\\go\nexit 1620\n");
  platform::Process process;
  int32_t error = 0;
  ASSERT_TRUE(
      process.Create("", "\"" + setup + "\"", "C:\\Pkg", platform::ShowWindow::kHidden, &error))
      << error;
  const std::string pid = WaitForFile("C:\\Pkg\\started.txt");
  ASSERT_FALSE(pid.empty());
  // As if the creator had not written the entry yet when the program ends.
  ASSERT_TRUE(std::filesystem::remove(vpc::CurrentPc::Get().RunFolder("processes") + "/" +
                                      std::to_string(std::stoul(pid)) + ".json"));
  pc_.WriteFile("C:\\Pkg\\go", "");
  ASSERT_TRUE(process.Wait(platform::kWaitForever));
  uint32_t code = 0;
  ASSERT_TRUE(process.GetExitCode(&code));
  EXPECT_EQ(code, 1620u);
  // The list is empty afterwards: the ended program leaves no entry behind.
  EXPECT_TRUE(std::filesystem::is_empty(vpc::CurrentPc::Get().RunFolder("processes")));
}

// The program's own times: a setup that ends at once is finished after the
// minimum rounds and ten seconds of calm.
TEST_F(InstallerWaitTest, AShortInstallerWithTheProgramsOwnTimes) {
  // These are the program's own times. A setup that exits at once still yields a duration of at
  // least 10000 ms and at least 20 status reports.
  SetInstallerWaitTimes({});
  const std::string setup = Place("C:\\Pkg\\setup.exe", "window 400 300\nexit 3\n");
  uint32_t duration = 0;
  EXPECT_TRUE(InstallExeOrMsiDriver(setup, "C:\\Pkg\\", &device_, &closed_, &duration));
  EXPECT_TRUE(closed_);
  EXPECT_GE(duration, 10000u);
  EXPECT_LOGGED("Closed main process: ");
  EXPECT_LOGGED("All child processes stopped");
  EXPECT_GE(reports_, 20);
}

}  // namespace
}  // namespace tav
