// Processes: start a program, wait for it, read its exit state, and inspect
// the running processes of the PC.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/waitable_event.h"

namespace tav::platform {

// kNoActivate: shown, but the window in front stays active.
enum class ShowWindow { kHidden = 0, kNormal = 1, kMinimized = 2, kMaximized = 3, kNoActivate = 4 };

class Process;

// ShellExecuteEx with verb "open" (or the given one): file is a program, found
// through the PC's search path and executable extensions when it has no
// folder. When process is given and the call started one, it receives it.
bool ShellExecute(std::string_view verb,
                  std::string_view file,
                  std::string_view parameters,
                  std::string_view directory,
                  ShowWindow show,
                  Process* process = nullptr,
                  int32_t* error = nullptr);

class Process {
 public:
  Process();
  ~Process();
  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;

  // CreateProcess: application may be empty (then the first token of the
  // command line names it); current_directory empty means the caller's.
  bool Create(std::string_view application,
              std::string_view command_line,
              std::string_view current_directory,
              ShowWindow show,
              int32_t* error = nullptr);

  // The same with CreateProcess's creation flags (kDetachedProcess,
  // kHighPriorityClass); a system without them ignores them.
  bool Create(std::string_view application,
              std::string_view command_line,
              std::string_view current_directory,
              ShowWindow show,
              uint32_t creation_flags,
              int32_t* error);
  static constexpr uint32_t kDetachedProcess = 0x00000008;
  static constexpr uint32_t kHighPriorityClass = 0x00000080;

  bool IsValid() const;
  uint32_t Id() const;
  // WaitForSingleObject: true when the process ended within the time
  // (kWaitForever waits for ever).
  bool Wait(uint32_t milliseconds);

  // WaitForMultipleObjects over the process and the events, in this order,
  // for any one of them: the wait of a caller that must also give up when
  // the program stops. The process counts before the events; among events
  // the lowest index counts (*event_index).
  enum class WaitResult { kEnded, kEvent, kTimeout, kFailed };
  WaitResult WaitWithEvents(std::span<const WaitableEvent* const> events,
                            uint32_t milliseconds,
                            size_t* event_index = nullptr);

  // GetExitCodeProcess: kStillActive (259) while it runs.
  bool GetExitCode(uint32_t* code);
  static constexpr uint32_t kStillActive = 259;

  struct Impl;

 private:
  // Both may hand back a process that the caller waits for.
  friend int32_t RunSetupCommand(std::string_view,
                                 std::string_view,
                                 std::string_view,
                                 uint32_t,
                                 Process*);
  friend bool ShellExecute(std::string_view,
                           std::string_view,
                           std::string_view,
                           std::string_view,
                           ShowWindow,
                           Process*,
                           int32_t*);
  std::unique_ptr<Impl> impl_;
};

uint32_t GetCurrentProcessId();
// ExitProcess: ends this process with a 32-bit exit code, as its parent's
// GetExitCode reads it.
[[noreturn]] void ExitProcess(uint32_t code);
// GetCommandLine: this process's command line as it was started.
std::string GetCommandLine();

struct ProcessEntry {
  uint32_t id = 0;
  uint32_t parent_id = 0;
  std::string exe_name;  // file name only, as in a tool-help snapshot
};
// CreateToolhelp32Snapshot + Process32First/Next.
bool GetProcessSnapshot(std::vector<ProcessEntry>* processes, int32_t* error = nullptr);

// Facts of one process (OpenProcess with query rights); kAccessDenied for
// protected processes, kInvalidParameter for an id that does not run.
bool GetProcessImagePath(uint32_t pid, std::string* path, int32_t* error = nullptr);
bool GetProcessCreationTime(uint32_t pid, uint64_t* file_time, int32_t* error = nullptr);
bool GetProcessCommandLine(uint32_t pid, std::string* command_line, int32_t* error = nullptr);
bool IsProcessRunning(uint32_t pid);

// CommandLineToArgvW's splitting of a Windows command line.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

}  // namespace tav::platform
