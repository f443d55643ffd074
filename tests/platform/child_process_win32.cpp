// The second process of a test on Windows: the test program again, its
// standard input and output on anonymous pipes.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <map>

#include "platform/process.h"
#include "platform/text.h"
#include "tests/platform/child_process.h"

namespace tav::testing {

namespace {

// The handles of the started children, by process id: the child object
// keeps only the id and the descriptors its header declares.
std::map<pid_t, HANDLE>& Processes() {
  static std::map<pid_t, HANDLE> processes;
  return processes;
}

// Bytes waiting in a pipe; -1 once its other end is closed.
long Available(HANDLE pipe) {
  DWORD available = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
    return -1;
  return static_cast<long>(available);
}

// Waits until the pipe has data or is closed; false after timeout_ms. An
// anonymous pipe cannot be waited on: it is looked at every millisecond.
bool WaitForPipe(HANDLE pipe, int timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  while (Available(pipe) == 0) {
    if (GetTickCount64() >= deadline)
      return false;
    Sleep(1);
  }
  return true;
}

std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
    return arg;
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"')
      quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

bool ParentClosedInput(int timeout_ms) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  return WaitForPipe(input, timeout_ms) && Available(input) < 0;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    TerminateProcess(Processes()[pid_], 1);
    Wait();
  }
  if (to_child_ >= 0)
    _close(to_child_);
  if (from_child_ >= 0)
    _close(from_child_);
}

bool ChildProcess::Start(const std::string& routine, const std::vector<std::string>& args) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in_read, in_write, out_read, out_write;
  if (!CreatePipe(&in_read, &in_write, &inherit, 0) ||
      !CreatePipe(&out_read, &out_write, &inherit, 0))
    return false;
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::string line =
      Quoted(Utf16ToUtf8(reinterpret_cast<const char16_t*>(self))) + " --child " + routine;
  for (const std::string& a : args)
    line += " " + Quoted(a);
  std::u16string wide = Utf8ToUtf16(line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  const bool started = CreateProcessW(self, reinterpret_cast<wchar_t*>(wide.data()), nullptr,
                                      nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
  CloseHandle(in_read);
  CloseHandle(out_write);
  to_child_ = _open_osfhandle(reinterpret_cast<intptr_t>(in_write), _O_BINARY);
  from_child_ = _open_osfhandle(reinterpret_cast<intptr_t>(out_read), _O_BINARY | _O_RDONLY);
  if (!started)
    return false;
  CloseHandle(info.hThread);
  pid_ = static_cast<pid_t>(info.dwProcessId);
  Processes()[pid_] = info.hProcess;
  return true;
}

bool ChildProcess::ReadLine(std::string* line, int timeout_ms) {
  for (;;) {
    const size_t newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      *line = buffer_.substr(0, newline);
      if (!line->empty() && line->back() == '\r')
        line->pop_back();
      buffer_.erase(0, newline + 1);
      return true;
    }
    if (!WaitForPipe(reinterpret_cast<HANDLE>(_get_osfhandle(from_child_)), timeout_ms))
      return false;
    char chunk[256];
    const int got = _read(from_child_, chunk, sizeof chunk);
    if (got <= 0)
      return false;
    buffer_.append(chunk, static_cast<size_t>(got));
  }
}

bool ChildProcess::WriteLine(const std::string& line) {
  const std::string text = line + "\n";
  return _write(to_child_, text.data(), static_cast<unsigned>(text.size())) ==
         static_cast<int>(text.size());
}

void ChildProcess::CloseInput() {
  if (to_child_ >= 0)
    _close(to_child_);
  to_child_ = -1;
}

int ChildProcess::Wait() {
  if (pid_ <= 0)
    return -1;
  HANDLE process = Processes()[pid_];
  DWORD code = 0;
  if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process, &code))
    return -1;
  CloseHandle(process);
  Processes().erase(pid_);
  reaped_ = true;
  return static_cast<int>(code);
}

// The process ends; its handle stays open, as an unreaped child's entry does.
void ChildProcess::KillWithoutReaping() {
  HANDLE process = Processes()[pid_];
  TerminateProcess(process, 1);
  WaitForSingleObject(process, INFINITE);
}

}  // namespace tav::testing
