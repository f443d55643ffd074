/*
 * Waits for a vendor installer's main process and then for the processes that belong to its
 * installation. WaitForProcess polls the main process in rounds. With child tracking, it calls
 * CollectChildren each round to grow a TrackedProcesses set from parent links, installer folders
 * and service-started installer names. Once the main process has ended, it hands that set to
 * WaitForChildProcessesEx, which polls IsThereAnyRunningProcess until nothing tracked has run for
 * a calm period. Adoptions go through CheckParent, which keeps per-install start times in
 * CurrentInstall().process_starts so that a reused process id is refused.
 */
#include "install/installer_wait.h"

#include <algorithm>
#include <cstdio>

#include "core/folders.h"
#include "core/format_settings.h"
#include "core/install_state.h"
#include "core/log_engine.h"
#include "core/process_utils.h"
#include "core/program_stop.h"
#include "core/text_utils.h"
#include "install/installer_wait_times.h"
#include "install/running_install.h"
#include "platform/clock.h"
#include "platform/top_level_windows.h"
#include "platform/win_errors.h"

namespace tav {

namespace {

// CollectChildren skips snapshot entries with an id below this before any other test, so they are
// never adopted.
constexpr uint32_t kFirstUserPid = 10;

// Never adopted as descendants: the shell and browsers a setup opens at its end.
constexpr std::string_view kIgnoredNames[] = {"explorer.exe", "firefox.exe", "chrome.exe",
                                              "iexplore.exe", "opera.exe",   "raptr.exe"};
// Started by services for an installer: adopted without kinship.
constexpr std::string_view kServiceStartedNames[] = {"msiexec.exe", "drvinst.exe", "rundll32.exe",
                                                     "setup.exe"};

// The name must already be lower case, because the lists are lower case and the comparison is
// exact; CollectChildren lowercases before calling.
template <size_t N>
bool OneOf(const std::string& name, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

std::string Time(DateTime value) {
  return DateTimeToStr(value, UserFormatSettings());
}

// Gives the lower-case form that CollectChildren compares, by prefix, against the lower-case
// installer folders.
std::string FolderOf(uint32_t pid) {
  return ToLowerAscii(ExtractFilePath(GetPathFromPID(pid)));
}

// Every wait of the installer polls this way: the time, or at once when
// Windows ends the session.
void Pause() {
  ForceStopWaitingEvent().Wait(GetInstallerWaitTimes().poll_ms);
}

// Keeps ids unique, so a pid is adopted at most once per wait; each recursion of CollectChildren
// follows a new adoption, which bounds its depth.
void Track(TrackedProcesses& tracked, uint32_t pid) {
  if (!tracked.Has(pid))
    tracked.ids.push_back(pid);
}

// The start-time test and CheckParent of an adoption; true when adopted.
bool Adopt(TrackedProcesses& tracked, uint32_t pid) {
  // A process that started before the installation is refused even if its parent is tracked; a
  // refused process is not remembered, so it is tested again on each later pass.
  const DateTime start = XProcess::GetProcessStartTime(pid, true);
  const DateTime install_start = CurrentInstall().start;
  if (start < install_start) {
    XLog::Log("CollectChildren",
              "Ignore because started earlier " + Time(start) + " vs " + Time(install_start));
    return false;
  }
  if (!CheckParent(pid))
    return false;
  Track(tracked, pid);
  return true;
}

// Uses a fresh snapshot, so a tracked id whose process has ended is left out of the summary
// although it stays in tracked.ids.
void PublishSummary(const TrackedProcesses& tracked, bool window_seen) {
  InstallerWaitSummary summary;
  summary.window_seen = window_seen;
  std::vector<platform::ProcessEntry> processes;
  platform::GetProcessSnapshot(&processes);
  for (const platform::ProcessEntry& p : processes) {
    if (tracked.Has(p.id))
      summary.tracked.push_back(p.exe_name + " " + std::to_string(p.id));
  }
  SetInstallerWaitSummary(std::move(summary));
}

// Without the log lines of IsThereVisibleWindows: for the status line only.
bool AnyShownWindow(const TrackedProcesses& tracked) {
  for (platform::WindowHandle window : platform::EnumTopLevelWindows()) {
    if (tracked.Has(platform::GetWindowProcessId(window)) && platform::IsWindowVisible(window))
      return true;
  }
  return false;
}

}  // namespace

bool TrackedProcesses::Has(uint32_t pid) const {
  return std::find(ids.begin(), ids.end(), pid) != ids.end();
}

// Matches a substring anywhere in the path, not only a prefix, and ignores case; an empty
// configured folder is skipped rather than matching every path.
bool InWindowsFolder(std::string_view path) {
  const std::string lower = ToLowerAscii(path);
  const std::string windows = ToLowerAscii(GetFolders().windows);
  const std::string device = ToLowerAscii(GetFolders().windows_device);
  return (!windows.empty() && lower.find(windows) != std::string::npos) ||
         (!device.empty() && lower.find(device) != std::string::npos);
}

// Example: a pid stored with start T1 and now reported with start T2 is refused and keeps its T1
// record; a reported start of 0 is accepted and stored.
bool CheckParent(uint32_t pid) {
  const DateTime start = XProcess::GetProcessStartTime(pid, false);
  std::map<uint32_t, DateTime>& starts = CurrentInstall().process_starts;
  const auto known = starts.find(pid);
  if (known != starts.end() && start != 0 && start != known->second) {
    XLog::Error("CheckParent", "Wrong start time", 0, Time(start) + " vs " + Time(known->second));
    return false;
  }
  starts[pid] = start;
  return true;
}

bool CollectChildren(TrackedProcesses& tracked,
                     uint32_t main_pid,
                     std::string_view extra_process_name) {
  std::vector<platform::ProcessEntry> processes;
  int32_t error = 0;
  if (!platform::GetProcessSnapshot(&processes, &error)) {
    XLog::Error("CollectChildren", "CreateToolhelp32Snapshot fail", error);
    return false;
  }
  bool found = false;
  const std::string extra = ToLowerAscii(extra_process_name);
  // Each entry takes exactly one of three branches: a child of a tracked process (or the extra
  // name), a first-seen process under an installer folder, or a service-started installer name.
  for (const platform::ProcessEntry& p : processes) {
    if (p.id < kFirstUserPid)
      continue;
    if (ForceStopWaiting()) {
      XLog::Log("CollectChildren", "ForceStopWaiting");
      break;
    }
    const std::string name = ToLowerAscii(p.exe_name);
    const std::string from = std::to_string(p.id) + " from " + std::to_string(p.parent_id);
    if (tracked.Has(p.parent_id) || (!extra.empty() && name == extra)) {
      if (tracked.Has(p.id) || OneOf(name, kIgnoredNames))
        continue;
      XLog::Log("CollectChildren", "Found " + name + " " + from);
      if (!Adopt(tracked, p.id))
        continue;
      found = true;
      // Only direct children of the main process add folders: their executable's folder, unless it
      // is in the Windows folder, becomes an installer folder, so later programs started from
      // there are adopted without kinship.
      if (p.parent_id == main_pid) {
        const std::string folder = FolderOf(p.id);
        std::vector<std::string>& folders = tracked.installer_folders;
        if (!folder.empty() && !InWindowsFolder(folder) &&
            std::find(folders.begin(), folders.end(), folder) == folders.end()) {
          folders.push_back(folder);
          XLog::Log("CollectChildren", "It is a son: " + folder);
        }
      }
      // Rescans with a fresh snapshot so that children of the process just adopted are found even
      // when they come earlier in this snapshot; when this loop resumes, the entries now tracked
      // are skipped.
      CollectChildren(tracked, main_pid, extra_process_name);
    } else if (!tracked.installer_folders.empty() && !tracked.folder_checked.count(p.id)) {
      tracked.folder_checked.insert(p.id);
      const std::string folder = FolderOf(p.id);
      if (folder.empty() || InWindowsFolder(folder))
        continue;
      for (const std::string& installer_folder : tracked.installer_folders) {
        if (folder.rfind(installer_folder, 0) != 0)
          continue;
        // found is set on a folder match even when Adopt then refuses the process.
        found = true;
        XLog::Log("CollectChildren", "Ext found " + name + " " + from);
        if (Adopt(tracked, p.id))
          CollectChildren(tracked, main_pid, extra_process_name);
        break;
      }
    } else if (OneOf(name, kServiceStartedNames) && !tracked.Has(p.id) &&
               XProcess::GetProcessStartTime(p.id, false) > CurrentInstall().start) {
      XLog::Log("CollectChildren", "Found " + name + " " + std::to_string(p.id));
      if (CheckParent(p.id))
        Track(tracked, p.id);
    }
  }
  return found;
}

// A failed snapshot reports nothing running, which the child wait treats like every tracked
// process having ended. The scan stops at the first tracked process with a usable window, and at
// most one invisible process is logged per call.
bool IsThereAnyRunningProcess(const TrackedProcesses& tracked, uint64_t* last_visible_tick) {
  std::vector<platform::ProcessEntry> processes;
  int32_t error = 0;
  if (!platform::GetProcessSnapshot(&processes, &error)) {
    XLog::Error("IsThereAnyRunningProcess", "CreateToolhelp32Snapshot fail", error);
    return false;
  }
  bool running = false, logged = false, window_seen = false;
  for (const platform::ProcessEntry& p : processes) {
    if (!tracked.Has(p.id))
      continue;
    if (ForceStopWaiting()) {
      XLog::Log("IsThereAnyRunningProcess", "ForceStopWaiting");
      break;
    }
    running = true;
    if (IsThereVisibleWindows(p.id)) {
      *last_visible_tick = platform::GetTickCount64();
      window_seen = true;
      break;
    }
    if (!logged) {
      XLog::Log("IsThereAnyRunningProcess",
                "Still invisible working: " + p.exe_name + " " + std::to_string(p.id));
      logged = true;
    }
  }
  PublishSummary(tracked, window_seen);
  return running;
}

void WaitForChildProcessesEx(TrackedProcesses& tracked,
                             bool stop_if_no_windows,
                             std::string_view extra_process_name,
                             uint32_t main_pid) {
  const InstallerWaitTimes& times = GetInstallerWaitTimes();
  // Starting at now gives the child phase a full child_no_window_ms before the no-window stop can
  // fire, whatever the main wait saw.
  uint64_t last_visible = platform::GetTickCount64();
  // 0 means no quiet period has started. Example with the defaults: if nothing tracked runs from
  // tick T, the wait ends on the first poll more than 10000 ms after T; any poll that finds a
  // running process resets it.
  uint64_t calm_since = 0;
  const uint64_t start = platform::GetTickCount64();
  constexpr std::string_view kRoutine = "WaitForChildProcessesEx";
  while (!ForceStopWaiting()) {
    const bool running = IsThereAnyRunningProcess(tracked, &last_visible);
    const uint64_t now = platform::GetTickCount64();
    if (running) {
      calm_since = 0;
    } else {
      if (calm_since == 0)
        calm_since = now;
      if (now - calm_since > times.calm_ms) {
        XLog::Log(kRoutine, "All child processes stopped");
        return;
      }
    }
    if (stop_if_no_windows && now - last_visible > times.child_no_window_ms) {
      XLog::Error(kRoutine, "No visible windows for 30 seconds", 0, "So break waiting");
      return;
    }
    if (ReportInstalling()) {
      XLog::Log(kRoutine, "Cancelled");
      return;
    }
    if (now - start > times.child_limit_ms) {
      CreateProcessList(&CurrentInstall().processes, CurrentInstall().start);
      XLog::Error(kRoutine, "Timeout");
      return;
    }
    // The program's end would otherwise keep the install thread here for
    // up to the whole limit.
    if (IsStopping()) {
      XLog::Log(kRoutine, "Program terminated");
      return;
    }
    // Pausing and then collecting after the checks means processes started during the pause are
    // tracked before the next running check.
    Pause();
    CollectChildren(tracked, main_pid, extra_process_name);
  }
  XLog::Log(kRoutine, "ForceStopWaiting");
}

// Each round waits up to poll_ms for the main process or the force-stop event; a cancellation
// returns false and leaves main_process_closed untouched.
bool WaitForProcess(platform::Process& process,
                    uint32_t pid,
                    bool stop_if_no_windows,
                    bool* main_process_closed,
                    bool track_children,
                    std::string_view installer_folder,
                    std::string_view extra_process_name) {
  constexpr std::string_view kRoutine = "WaitForProcess";
  const InstallerWaitTimes& times = GetInstallerWaitTimes();
  XLog::Log("WaitForProcess: begin " + std::to_string(pid), "");
  if (!process.IsValid())
    XLog::Error("WaitForProcess: hProcess = 0", "");
  if (pid == 0)
    XLog::Error("WaitForProcess: dwProcessId = 0", "");
  TrackedProcesses tracked;
  // A zero pid leaves the set empty until something is adopted by folder or by service name; until
  // then the no-window count below is skipped.
  if (pid != 0)
    tracked.ids.push_back(pid);
  if (!installer_folder.empty())
    tracked.installer_folders.push_back(ToLowerAscii(IncludeTrailingBackslash(installer_folder)));
  uint64_t last_visible = platform::GetTickCount64();
  uint32_t rounds_without_window = 0;
  platform::Process::WaitResult last = platform::Process::WaitResult::kTimeout;
  const platform::WaitableEvent* events[] = {&ForceStopWaitingEvent()};
  // An end counts only once round exceeds min_rounds. Example with tracking and the defaults: an
  // end seen in round 5 is acted on in round 21, which gives CollectChildren more passes to adopt
  // children started just before the exit.
  for (uint32_t round = 1;; ++round) {
    last = process.WaitWithEvents(events, times.poll_ms);
    if (last == platform::Process::WaitResult::kFailed)
      Pause();  // a failed wait still takes its round
    const bool ended = last == platform::Process::WaitResult::kEnded;
    if (ForceStopWaiting()) {
      XLog::Log(kRoutine, "ForceStopWaiting");
      break;
    }
    const uint32_t min_rounds = track_children ? times.min_rounds_tracking : times.min_rounds;
    if (ended && round > min_rounds) {
      XLog::Log(kRoutine, "Closed main process: " + std::to_string(pid));
      XLog::Flush();
      break;
    }
    if (ReportInstalling()) {
      XLog::Log("WaitForProcess: Cancelled", "");
      return false;
    }
    if (track_children) {
      CollectChildren(tracked, pid, extra_process_name);
      PublishSummary(tracked, AnyShownWindow(tracked));
    }
    // Arms only after no_window_check_rounds rounds (600 by default) and only while the main
    // process runs. It then counts consecutive rounds in which last_visible did not move and
    // breaks once the count exceeds no_window_rounds, on the 61st such round with the defaults.
    if (!ended && stop_if_no_windows && round > times.no_window_check_rounds) {
      XLog::Flush();
      const uint64_t before = last_visible;
      IsThereAnyRunningProcess(tracked, &last_visible);
      if (!tracked.ids.empty()) {
        if (last_visible != before) {
          rounds_without_window = 0;
          XLog::Log(kRoutine, "There are visible windows: " + std::to_string(pid));
        } else if (++rounds_without_window > times.no_window_rounds) {
          XLog::Log(kRoutine, "No visible windows");
          break;
        }
      }
    }
    if (ForceStopWaiting()) {
      XLog::Log(kRoutine, "ForceStopWaiting");
      break;
    }
    if (IsStopping()) {
      XLog::Log(kRoutine, "Program terminated");
      break;
    }
    if (round >= times.main_limit_rounds)
      break;
  }
  // A zero-time wait decides the outcome, so a process that ended just after the last round still
  // counts as closed.
  const bool ended = process.Wait(0);
  if (!ended) {
    if (last == platform::Process::WaitResult::kFailed) {
      XLog::Error(kRoutine,
                  "WaitForSingleObject fail: " + std::to_string(win_error::kInvalidHandle));
    } else if (!ForceStopWaiting()) {
      XLog::Error(kRoutine, "WaitForSingleObject fail", 0, "WAIT_TIMEOUT");
    }
  } else {
    uint32_t code = 0;
    if (process.GetExitCode(&code) && code != 0)
      XLog::Log(kRoutine, "Exit code of " + std::to_string(pid) + ": " + std::to_string(code));
  }
  XLog::Flush();
  // Children are waited for only when the main process has ended; a no-window or limit break skips
  // the child phase and sets main_process_closed to false.
  if (ended) {
    *main_process_closed = true;
    if (track_children && !tracked.ids.empty())
      WaitForChildProcessesEx(tracked, stop_if_no_windows, extra_process_name, pid);
  } else {
    *main_process_closed = false;
  }
  // The installation's process list is recorded on every outcome except cancellation.
  CreateProcessList(&CurrentInstall().processes, CurrentInstall().start);
  return ended;
}

}  // namespace tav
