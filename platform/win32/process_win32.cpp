/*
 * Starts processes through CreateProcessW or ShellExecuteExW and stores the process handle and id
 * in a Process. The Process can then wait for the process, together with waitable events, and read
 * its exit code. A Process holds nothing until a start succeeds, and Wait, WaitWithEvents and
 * GetExitCode fail on an empty one. Free functions list processes from a snapshot and, by pid,
 * test whether one is running and read its image path, creation time and command line.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/process.h"
#include "platform/text.h"
#include "platform/win32/process_impl_win32.h"
#include "platform/win32/waitable_event_win32.h"
#include "platform/win32/windows_api.h"
#include "platform/win_errors.h"

namespace tav::platform {

using win32::Check;
using win32::SetError;
using win32::Wide;

Process::Process() = default;
Process::~Process() = default;
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;

namespace {

// kNormal and any value not listed map to SW_SHOWNORMAL.
WORD ShowCommand(ShowWindow show) {
  switch (show) {
    case ShowWindow::kHidden:
      return SW_HIDE;
    case ShowWindow::kMinimized:
      return SW_SHOWMINNOACTIVE;
    case ShowWindow::kMaximized:
      return SW_SHOWMAXIMIZED;
    case ShowWindow::kNoActivate:
      return SW_SHOWNOACTIVATE;
    case ShowWindow::kNormal:
      break;
  }
  return SW_SHOWNORMAL;
}

}  // namespace

bool Process::Create(std::string_view application,
                     std::string_view command_line,
                     std::string_view current_directory,
                     ShowWindow show,
                     int32_t* error) {
  return Create(application, command_line, current_directory, show, 0, error);
}

bool Process::Create(std::string_view application,
                     std::string_view command_line,
                     std::string_view current_directory,
                     ShowWindow show,
                     uint32_t creation_flags,
                     int32_t* error) {
  // Dropped first, so a failed start leaves the object empty instead of holding the previous
  // process.
  impl_.reset();
  const std::wstring app = Wide(application);
  std::wstring line = Wide(command_line);  // CreateProcessW may write into it
  const std::wstring directory = Wide(current_directory);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // STARTF_USESHOWWINDOW makes the child's first window use wShowWindow instead of its own
  // default.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = ShowCommand(show);
  PROCESS_INFORMATION info{};
  // Empty strings become null: with no application, the first token of the command line names the
  // program, and with no directory the child inherits this process's directory; handles are not
  // inherited.
  if (!Check(::CreateProcessW(app.empty() ? nullptr : app.c_str(),
                              line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE,
                              creation_flags, nullptr,
                              directory.empty() ? nullptr : directory.c_str(), &startup, &info),
             error))
    return false;
  ::CloseHandle(info.hThread);
  impl_ = std::make_unique<Impl>();
  impl_->handle.Reset(info.hProcess);
  impl_->id = info.dwProcessId;
  return true;
}

bool Process::IsValid() const {
  return impl_ && impl_->handle.valid();
}

uint32_t Process::Id() const {
  return impl_ ? impl_->id : 0;
}

// True only when the process ended within the time; a timeout and a failure both give false.
bool Process::Wait(uint32_t milliseconds) {
  return WaitWithEvents({}, milliseconds) == WaitResult::kEnded;
}

Process::WaitResult Process::WaitWithEvents(std::span<const WaitableEvent* const> events,
                                            uint32_t milliseconds,
                                            size_t* event_index) {
  if (!IsValid())
    return WaitResult::kFailed;
  // The process handle sits at index 0 and the events follow, so WAIT_OBJECT_0 + i means events[i
  // - 1]: with two events and the second one set, the result WAIT_OBJECT_0 + 2 gives event_index
  // 1. The wait takes at most 64 handles, so more than 63 events end in kFailed.
  std::vector<HANDLE> handles{impl_->handle.get()};
  for (const WaitableEvent* event : events)
    handles.push_back(event->impl().handle.get());
  // FALSE returns on the first signalled handle, taking the lowest index when several are
  // signalled, so the process ending wins over any event set at the same time.
  const DWORD result = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(),
                                                FALSE, milliseconds);
  if (result == WAIT_OBJECT_0)
    return WaitResult::kEnded;
  if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + handles.size()) {
    if (event_index)
      *event_index = result - WAIT_OBJECT_0 - 1;
    return WaitResult::kEvent;
  }
  return result == WAIT_TIMEOUT ? WaitResult::kTimeout : WaitResult::kFailed;
}

// A process that is still running reports STILL_ACTIVE (259) as its code, and this returns that as
// a success.
bool Process::GetExitCode(uint32_t* code) {
  DWORD exit_code = 0;
  if (!IsValid() || !::GetExitCodeProcess(impl_->handle.get(), &exit_code))
    return false;
  *code = exit_code;
  return true;
}

bool ShellExecute(std::string_view verb,
                  std::string_view file,
                  std::string_view parameters,
                  std::string_view directory,
                  ShowWindow show,
                  Process* process,
                  int32_t* error) {
  const std::wstring wide_verb = Wide(verb.empty() ? "open" : verb);
  const std::wstring wide_file = Wide(file);
  const std::wstring wide_parameters = Wide(parameters);
  const std::wstring wide_directory = Wide(directory);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // NOCLOSEPROCESS asks for the process handle, FLAG_NO_UI suppresses error dialogs, and NOASYNC
  // makes the call finish its work before returning.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = wide_verb.c_str();
  info.lpFile = wide_file.c_str();
  info.lpParameters = wide_parameters.empty() ? nullptr : wide_parameters.c_str();
  info.lpDirectory = wide_directory.empty() ? nullptr : wide_directory.c_str();
  info.nShow = ShowCommand(show);
  if (!Check(::ShellExecuteExW(&info), error))
    return false;
  // hProcess can be null even on success, when no new process was started for the request;
  // *process is then set to an empty Process.
  win32::ScopedHandle started(info.hProcess);
  if (process) {
    Process result;
    if (started.valid()) {
      result.impl_ = std::make_unique<Process::Impl>();
      result.impl_->id = ::GetProcessId(started.get());
      result.impl_->handle.Reset(started.Release());
    }
    *process = std::move(result);
  }
  return true;
}

uint32_t GetCurrentProcessId() {
  return ::GetCurrentProcessId();
}

void ExitProcess(uint32_t code) {
  ::ExitProcess(code);
}

// The vector is cleared first, so a failure leaves it empty; entries come in snapshot order, each
// with the executable's file name and no path.
bool GetProcessSnapshot(std::vector<ProcessEntry>* processes, int32_t* error) {
  processes->clear();
  win32::ScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!Check(snapshot.valid(), error))
    return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry))
    processes->push_back(
        {entry.th32ProcessID, entry.th32ParentProcessID, win32::Narrow(entry.szExeFile)});
  return true;
}

namespace {

// OpenProcess with the query right that every system since Vista grants for
// most processes, or the full query right on XP.
HANDLE OpenForQuery(uint32_t pid, DWORD extra, int32_t* error) {
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | extra, FALSE, pid);
  // The fallback to the full query right runs only when no extra rights were asked for; with extra
  // rights, the first failure is reported.
  if (!process && ::GetLastError() == ERROR_ACCESS_DENIED && extra == 0)
    process = ::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (!process)
    SetError(error, win32::LastError());
  return process;
}

}  // namespace

bool IsProcessRunning(uint32_t pid) {
  win32::ScopedHandle process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
  // A zero-length wait returns WAIT_TIMEOUT only while the process object is unsignalled; an ended
  // process that can still be opened, a pid that cannot be opened, and a failed wait all give
  // false.
  return process.valid() && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

bool GetProcessImagePath(uint32_t pid, std::string* path, int32_t* error) {
  win32::ScopedHandle process(OpenForQuery(pid, 0, error));
  if (!process.valid())
    return false;
  using Function = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
  // Resolved once per process; a null result is reported as kNotSupported.
  static const Function query =
      win32::SystemFunction<Function>(L"kernel32.dll", "QueryFullProcessImageNameW");
  wchar_t buffer[MAX_PATH * 2];
  // size goes in as the buffer length in characters and comes back as the number of characters
  // written, without the terminator, which bounds the view.
  DWORD size = MAX_PATH * 2;
  if (!query) {
    SetError(error, win_error::kNotSupported);
    return false;
  }
  if (!Check(query(process.get(), 0, buffer, &size), error))
    return false;
  *path = win32::Narrow(std::wstring_view(buffer, size));
  return true;
}

bool GetProcessCreationTime(uint32_t pid, uint64_t* file_time, int32_t* error) {
  win32::ScopedHandle process(OpenForQuery(pid, 0, error));
  if (!process.valid())
    return false;
  FILETIME creation, exit, kernel, user;
  if (!Check(::GetProcessTimes(process.get(), &creation, &exit, &kernel, &user), error))
    return false;
  *file_time = win32::FromFileTime(creation);
  return true;
}

// The command line lies in the process's own memory: the process
// parameters that its environment block points to. A process of the other
// word size cannot be read this way (kNotSupported).
bool GetProcessCommandLine(uint32_t pid, std::string* command_line, int32_t* error) {
  if (pid == ::GetCurrentProcessId()) {
    *command_line = win32::Narrow(::GetCommandLineW());
    return true;
  }
  win32::ScopedHandle process(
      OpenForQuery(pid, PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, error));
  if (!process.valid())
    return false;
  BOOL self_wow64 = FALSE, other_wow64 = FALSE;
  ::IsWow64Process(::GetCurrentProcess(), &self_wow64);
  ::IsWow64Process(process.get(), &other_wow64);
  // The WOW64 flags differ only when the word sizes differ: a 32-bit copy on 64-bit Windows has
  // TRUE and a 64-bit target has FALSE. The structures below have this build's layout.
  if (self_wow64 != other_wow64) {
    SetError(error, win_error::kNotSupported);
    return false;
  }
  using Function = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  static const Function query =
      win32::SystemFunction<Function>(L"ntdll.dll", "NtQueryInformationProcess");
  PROCESS_BASIC_INFORMATION basic{};
  PEB peb{};
  RTL_USER_PROCESS_PARAMETERS parameters{};
  // Three reads chain through the target's memory: the basic information gives its PEB address,
  // the PEB gives the address of its process parameters, and those hold the command line's length
  // and buffer address. Any failed step is reported as kAccessDenied.
  if (!query || query(process.get(), ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0 ||
      !::ReadProcessMemory(process.get(), basic.PebBaseAddress, &peb, sizeof peb, nullptr) ||
      !::ReadProcessMemory(process.get(), peb.ProcessParameters, &parameters, sizeof parameters,
                           nullptr)) {
    SetError(error, win_error::kAccessDenied);
    return false;
  }
  // Length counts bytes without a terminator, so 40 bytes give 20 characters.
  std::wstring text(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
  if (!Check(::ReadProcessMemory(process.get(), parameters.CommandLine.Buffer, text.data(),
                                 parameters.CommandLine.Length, nullptr),
             error))
    return false;
  *command_line = win32::Narrow(text);
  return true;
}

std::string GetCommandLine() {
  return win32::Narrow(::GetCommandLineW());
}

}  // namespace tav::platform
