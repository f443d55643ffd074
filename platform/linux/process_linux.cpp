// Programs on the virtual PC. A program file of the PC says what it is by its
// first line: "#!tavrolin-vpc builtin NAME" is a system program that the
// PC's tool carries out (schtasks, regedit, ...), "#!tavrolin-program NAME"
// is one of the product's own programs, built beside the tool; a native
// executable or script runs as it is (installers made by tests). Processes
// started this way are recorded in the PC's run folder with their Windows
// image path and command line, which is how the process queries see them.
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/linux/waitable_event_linux.h"
#include "platform/shell_folders.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "vpc/current_pc.h"
#include "vpc/files/path_map.h"
#include "vpc/processes/host_process.h"
#include "vpc/virtual_pc.h"

extern char** environ;

namespace tav::platform {

namespace {

constexpr int32_t kBadExeFormat = 193;

void SetError(int32_t* error, int32_t code) {
  if (error)
    *error = code;
}

std::string RecordPath(uint32_t pid) {
  return vpc::CurrentPc::Get().RunFolder("processes") + "/" + std::to_string(pid) + ".json";
}

// Where a process that ends before its creator has written its record
// leaves its whole exit code: a quick program can end before posix_spawn
// has even returned to its creator.
std::string ExitPath(uint32_t pid) {
  return vpc::CurrentPc::Get().RunFolder("processes") + "/" + std::to_string(pid) + ".exit";
}

bool HostStartTicks(uint32_t pid, uint64_t* ticks, uint32_t* parent, std::string* comm) {
  vpc::HostProcessStat stat;
  if (!vpc::ReadHostProcessStat(pid, &stat))
    return false;
  *ticks = stat.start_ticks;
  if (parent)
    *parent = stat.parent_id;
  if (comm)
    *comm = stat.comm;
  return true;
}

// The host's boot in Unix milliseconds, from the clocks rather than
// /proc/stat's whole seconds: a process's start must compare truly with
// times taken just before it.
uint64_t HostBootUnixMs() {
  // Once: two readings differ by a millisecond now and then, and a start
  // time must read the same every time it is asked.
  static const uint64_t boot_ms = [] {
    timespec real{}, boot{};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const int64_t real_ms = real.tv_sec * 1000ll + real.tv_nsec / 1000000;
    const int64_t boot_ms = boot.tv_sec * 1000ll + boot.tv_nsec / 1000000;
    return static_cast<uint64_t>(real_ms - boot_ms);
  }();
  return boot_ms;
}

// The record of a process started through the PC, when it belongs to this
// very process (pids are reused).
bool ReadRecord(uint32_t pid, nlohmann::json* record) {
  std::ifstream in(RecordPath(pid));
  if (!in)
    return false;
  std::stringstream text;
  text << in.rdbuf();
  *record = nlohmann::json::parse(text.str(), nullptr, false);
  uint64_t ticks = 0;
  if (!record->is_object() || !HostStartTicks(pid, &ticks, nullptr, nullptr))
    return false;
  return record->value("start_ticks", uint64_t{0}) == ticks;
}

// Written whole under another name and renamed: a snapshot taken meanwhile
// sees no half record.
void WriteRecord(uint32_t pid, const nlohmann::json& record) {
  const std::string path = RecordPath(pid);
  const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
  std::ofstream(temp) << record.dump();
  std::rename(temp.c_str(), path.c_str());
}

std::string QuoteArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
    return arg;
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
    } else if (c == '"') {
      out.append(slashes + 1, '\\');  // double the backslashes and escape the quote
      slashes = 0;
    } else {
      slashes = 0;
    }
    out += c;
  }
  out.append(slashes, '\\');
  return out + "\"";
}

bool HasFolder(std::string_view name) {
  return name.find_first_of("\\/:") != std::string_view::npos;
}

bool HasExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  const size_t sep = name.find_last_of("\\/");
  return dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep);
}

// Finds a program the way CreateProcess (".exe" only) or ShellExecute
// (PATHEXT) does.
std::string FindProgram(std::string_view name, bool all_extensions) {
  std::vector<std::string> extensions;
  if (HasExtension(name)) {
    extensions.push_back("");
  } else if (all_extensions) {
    std::string pathext;
    GetEnvironmentVariable("PATHEXT", &pathext);
    extensions.push_back("");
    size_t start = 0;
    while (start < pathext.size()) {
      size_t end = pathext.find(';', start);
      if (end == std::string::npos)
        end = pathext.size();
      extensions.push_back(pathext.substr(start, end - start));
      start = end + 1;
    }
  } else {
    extensions = {".exe", ""};
  }
  std::vector<std::string> folders;
  if (HasFolder(name)) {
    folders.push_back("");
  } else {
    folders.push_back(GetCurrentDirectory());
    folders.push_back(GetSystemDirectory());
    folders.push_back(GetWindowsDirectory());
    std::string path;
    GetEnvironmentVariable("PATH", &path);
    size_t start = 0;
    while (start < path.size()) {
      size_t end = path.find(';', start);
      if (end == std::string::npos)
        end = path.size();
      if (end > start)
        folders.push_back(path.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const std::string& folder : folders) {
    for (const std::string& ext : extensions) {
      std::string candidate =
          folder.empty() ? std::string(name) : folder + "\\" + std::string(name);
      candidate += ext;
      if (FileExists(candidate))
        return vpc::FullWindowsPath(candidate);
    }
  }
  return {};
}

// The host command that carries out a PC program, from the program's file.
bool HostCommand(const std::string& windows_path, std::vector<std::string>* argv, int32_t* error) {
  const std::string native = NativePath(windows_path);
  std::ifstream in(native, std::ios::binary);
  char head[256] = {};
  in.read(head, sizeof head - 1);
  const std::string first_line(head, strcspn(head, "\r\n"));
  const std::string tools = vpc::ToolFolder();
  if (first_line.rfind("#!tavrolin-vpc builtin ", 0) == 0) {
    *argv = {tools + "/tavrolin-vpc", "builtin", first_line.substr(23)};
    return true;
  }
  if (first_line.rfind("#!tavrolin-program ", 0) == 0) {
    *argv = {tools + "/" + first_line.substr(19)};
    return true;
  }
  if (std::memcmp(head,
                  "\x7f"
                  "ELF",
                  4) == 0 ||
      first_line.rfind("#!", 0) == 0) {
    if (access(native.c_str(), X_OK) != 0) {
      SetError(error, win_error::kAccessDenied);
      return false;
    }
    *argv = {native};
    return true;
  }
  SetError(error, kBadExeFormat);
  return false;
}

bool IsWebAddress(std::string_view file) {
  const std::string lower = ToLowerAscii(std::string(file.substr(0, 8)));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// The registered handlers of the "open" verb that the PC knows: an
// installer package opens in msiexec, a web address in the browser.
// False for a file that opens as a program.
bool OpenWith(std::string_view file,
              std::string_view parameters,
              std::string* program,
              std::string* line) {
  if (IsWebAddress(file)) {
    std::string folder;
    for (const char* variable : {"ProgramW6432", "ProgramFiles"}) {
      if (GetEnvironmentVariable(variable, &folder) &&
          FileExists(folder + "\\Internet Explorer\\iexplore.exe")) {
        *program = folder + "\\Internet Explorer\\iexplore.exe";
        break;
      }
    }
    *line = QuoteArgument(*program) + " " + std::string(file);
    return true;
  }
  if (!HasExtension(file) || !EqualsIgnoreCase(file.substr(file.rfind('.')), ".msi"))
    return false;
  const std::string package = FindProgram(file, false);
  if (package.empty())
    return true;  // not found: *program stays empty
  *program = GetSystemDirectory() + "\\msiexec.exe";
  *line = QuoteArgument(*program) + " /i " + QuoteArgument(package);
  if (!parameters.empty())
    *line += " " + std::string(parameters);
  return true;
}

}  // namespace

struct Process::Impl {
  ~Impl() {
    if (pidfd >= 0)
      close(pidfd);
  }
  // Reaps the process when it has ended; true once it is.
  bool Reap() {
    if (reaped)
      return true;
    const pid_t rc = waitpid(pid, &status, WNOHANG);
    if (rc != pid && !(rc < 0 && errno == ECHILD))
      return false;
    reaped = true;
    // This process was its parent: no other process has the id yet.
    for (const std::string& path :
         {RecordPath(static_cast<uint32_t>(pid)), ExitPath(static_cast<uint32_t>(pid))}) {
      std::ifstream in(path);
      const nlohmann::json record = nlohmann::json::parse(in, nullptr, false, true);
      if (record.is_object() && record.contains("exit_code"))
        full_exit_code = record.value("exit_code", 0u);
      in.close();
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
    return true;
  }
  // A descriptor that becomes readable when the process ends (opened on
  // first use); -1 where the kernel has none.
  int PidFd() {
    if (pidfd < 0 && !pidfd_tried) {
      pidfd_tried = true;
      pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    }
    return pidfd;
  }

  pid_t pid = -1;
  bool reaped = false;
  int status = 0;
  int pidfd = -1;
  bool pidfd_tried = false;
  int64_t full_exit_code = -1;  // as ExitProcess left it
};

Process::Process() = default;
Process::~Process() = default;
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;

namespace {

bool Spawn(const std::string& program,
           const std::string& command_line,
           std::string_view directory,
           std::unique_ptr<Process::Impl>* out,
           int32_t* error) {
  std::vector<std::string> argv;
  if (!HostCommand(program, &argv, error))
    return false;
  const std::vector<std::string> split = SplitCommandLine(command_line);
  for (size_t i = 1; i < split.size(); ++i)
    argv.push_back(split[i]);

  const std::string cwd =
      directory.empty() ? GetCurrentDirectory() : vpc::FullWindowsPath(directory);
  if (!DirectoryExists(cwd)) {
    SetError(error, win_error::kDirectory);
    return false;
  }
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    if (entry.rfind("TAVROLIN_MACHINE=", 0) == 0 || entry.rfind("TAVROLIN_MODULE=", 0) == 0 ||
        entry.rfind("TAVROLIN_CWD=", 0) == 0 || entry.rfind("TAVROLIN_NATIVE_PROCESS=", 0) == 0 ||
        entry.rfind("TAVROLIN_COMMAND_LINE=", 0) == 0) {
      continue;
    }
    env.emplace_back(entry);
  }
  env.push_back("TAVROLIN_MACHINE=" + vpc::CurrentPc::Get().root());
  env.push_back("TAVROLIN_MODULE=" + program);
  env.push_back("TAVROLIN_CWD=" + cwd);
  env.push_back("TAVROLIN_COMMAND_LINE=" + command_line);

  std::vector<char*> argv_c, env_c;
  for (auto& a : argv)
    argv_c.push_back(a.data());
  argv_c.push_back(nullptr);
  for (auto& e : env)
    env_c.push_back(e.data());
  env_c.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string native_cwd = NativePath(cwd);
  posix_spawn_file_actions_addchdir_np(&actions, native_cwd.c_str());
  pid_t pid = -1;
  // The creation time, as Windows gives it: taken as the process is made,
  // finer than the host's clock ticks of its start.
  const uint64_t created = GetSystemTimeAsFileTime();
  const int rc = posix_spawn(&pid, argv_c[0], &actions, nullptr, argv_c.data(), env_c.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    SetError(error, rc == ENOENT ? win_error::kFileNotFound : win_error::kAccessDenied);
    return false;
  }
  uint64_t ticks = 0;
  HostStartTicks(static_cast<uint32_t>(pid), &ticks, nullptr, nullptr);
  nlohmann::json record;
  record["image"] = program;
  record["command_line"] = command_line;
  record["start_ticks"] = ticks;
  record["creation_time"] = created;
  // Windows keeps the creator's id as the parent, even after the creator
  // ended; the host hands orphans to another process.
  record["parent_id"] = static_cast<uint32_t>(getpid());
  WriteRecord(static_cast<uint32_t>(pid), record);
  auto impl = std::make_unique<Process::Impl>();
  impl->pid = pid;
  *out = std::move(impl);
  SetError(error, win_error::kSuccess);
  return true;
}

}  // namespace

bool Process::Create(std::string_view application,
                     std::string_view command_line,
                     std::string_view current_directory,
                     ShowWindow,
                     int32_t* error) {
  impl_.reset();
  std::string name(application);
  if (name.empty()) {
    const std::vector<std::string> split = SplitCommandLine(command_line);
    if (split.empty()) {
      SetError(error, win_error::kInvalidParameter);
      return false;
    }
    name = split[0];
  }
  const std::string program = FindProgram(name, false);
  if (program.empty()) {
    SetError(error, win_error::kFileNotFound);
    return false;
  }
  const std::string line =
      command_line.empty() ? QuoteArgument(program) : std::string(command_line);
  return Spawn(program, line, current_directory, &impl_, error);
}

bool Process::Create(std::string_view application,
                     std::string_view command_line,
                     std::string_view current_directory,
                     ShowWindow show,
                     uint32_t,
                     int32_t* error) {
  // The PC's programs share the host's scheduling: no priority classes.
  return Create(application, command_line, current_directory, show, error);
}

bool Process::IsValid() const {
  return impl_ && impl_->pid > 0;
}
uint32_t Process::Id() const {
  return impl_ ? static_cast<uint32_t>(impl_->pid) : 0;
}

bool Process::Wait(uint32_t milliseconds) {
  return WaitWithEvents({}, milliseconds) == WaitResult::kEnded;
}

Process::WaitResult Process::WaitWithEvents(std::span<const WaitableEvent* const> events,
                                            uint32_t milliseconds,
                                            size_t* event_index) {
  if (!IsValid())
    return WaitResult::kFailed;
  const WaitClock clock(milliseconds);
  std::vector<pollfd> fds;
  const int pidfd = impl_->reaped ? -1 : impl_->PidFd();
  if (pidfd >= 0)
    fds.push_back({pidfd, POLLIN, 0});
  for (const WaitableEvent* event : events)
    fds.push_back({event->impl().fd, POLLIN, 0});
  // Without a pidfd the end of the process cannot wake the wait: it looks
  // again every few milliseconds.
  constexpr uint32_t kLookAgainMs = 5;
  for (;;) {
    if (impl_->Reap())
      return WaitResult::kEnded;
    const int set = FirstSetEvent(events);
    if (set >= 0) {
      if (event_index)
        *event_index = static_cast<size_t>(set);
      return WaitResult::kEvent;
    }
    if (clock.Expired())
      return WaitResult::kTimeout;
    if (pidfd >= 0) {
      if (!PollOnce(fds, clock))
        return WaitResult::kFailed;
    } else {
      const uint32_t step = static_cast<uint32_t>(
          clock.PollTimeout() < 0 ? kLookAgainMs
                                  : std::min<int>(clock.PollTimeout(), kLookAgainMs));
      WaitForAnyEvent(events, step);
    }
  }
}

bool Process::GetExitCode(uint32_t* code) {
  if (!IsValid())
    return false;
  if (!impl_->reaped && !Wait(0)) {
    *code = kStillActive;
    return true;
  }
  if (WIFEXITED(impl_->status)) {
    *code = static_cast<uint32_t>(WEXITSTATUS(impl_->status));
    if (impl_->full_exit_code >= 0 && (impl_->full_exit_code & 0xFF) == *code)
      *code = static_cast<uint32_t>(impl_->full_exit_code);
  } else if (WIFSIGNALED(impl_->status)) {
    const int sig = WTERMSIG(impl_->status);
    *code = (sig == SIGINT || sig == SIGTERM) ? 0xC000013Au : 0xC0000005u;
  } else {
    *code = 1;
  }
  return true;
}

bool ShellExecute(std::string_view verb,
                  std::string_view file,
                  std::string_view parameters,
                  std::string_view directory,
                  ShowWindow show,
                  Process* process,
                  int32_t* error) {
  if (!verb.empty() && !EqualsIgnoreCase(verb, "open") && !EqualsIgnoreCase(verb, "runas")) {
    SetError(error, win_error::kNotSupported);
    return false;
  }
  std::string program, line;
  if (!OpenWith(file, parameters, &program, &line)) {
    program = FindProgram(file, true);
    line = QuoteArgument(program);
    if (!parameters.empty())
      line += " " + std::string(parameters);
  }
  if (program.empty()) {
    SetError(error, win_error::kFileNotFound);
    return false;
  }
  Process local;
  Process* target = process ? process : &local;
  if (!target->Create(program, line, directory, show, error))
    return false;
  if (!process) {
    // No one waits for the child: reap it in the background so that it does
    // not linger as a zombie.
    const pid_t pid = static_cast<pid_t>(local.Id());
    std::thread([pid] {
      int status;
      waitpid(pid, &status, 0);
    }).detach();
  }
  return true;
}

uint32_t GetCurrentProcessId() {
  return static_cast<uint32_t>(getpid());
}

// The host keeps eight bits of an exit code: the whole code goes into the
// process's record, where its parent finds it when it reaps the process.
void ExitProcess(uint32_t code) {
  const uint32_t pid = GetCurrentProcessId();
  nlohmann::json record;
  if (ReadRecord(pid, &record)) {
    record["exit_code"] = code;
    WriteRecord(pid, record);
  } else if (std::getenv("TAVROLIN_COMMAND_LINE")) {
    // Started through the PC, and its creator has not written the record
    // yet; it writes it once and never again, so the code goes beside it.
    const std::string path = ExitPath(pid);
    const std::string temp = path + ".tmp";
    std::ofstream(temp) << nlohmann::json{{"exit_code", code}}.dump();
    std::rename(temp.c_str(), path.c_str());
  }
  std::fflush(nullptr);
  std::exit(static_cast<int>(code & 0xFF));
}

std::string GetCommandLine() {
  if (const char* line = std::getenv("TAVROLIN_COMMAND_LINE"))
    return line;
  // Started from the host: the arguments joined, quoted where they hold blanks.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string line;
  size_t start = 0;
  while (start < all.size()) {
    const size_t end = all.find('\0', start);
    const std::string arg = all.substr(start, end - start);
    if (!line.empty())
      line += ' ';
    line += arg.find(' ') == std::string::npos ? arg : "\"" + arg + "\"";
    start = end == std::string::npos ? all.size() : end + 1;
  }
  return line;
}

namespace {

// The children that this process started on the host itself, not through
// the PC (a test's helper processes).
std::vector<uint32_t> OwnHostChildren() {
  std::vector<uint32_t> children;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream in(task.path() / "children");
    uint32_t pid = 0;
    while (in >> pid)
      children.push_back(pid);
  }
  return children;
}

void AddHostProcess(uint32_t pid, std::vector<ProcessEntry>* processes) {
  vpc::HostProcessStat stat;
  if (!vpc::ReadHostProcessStat(pid, &stat) || stat.state == 'Z' || stat.state == 'X')
    return;
  ProcessEntry p;
  p.id = pid;
  p.parent_id = stat.parent_id;
  const std::string image = pid == GetCurrentProcessId() ? GetModuleFileName() : std::string();
  p.exe_name = image.empty() ? stat.comm : image.substr(image.find_last_of('\\') + 1);
  processes->push_back(std::move(p));
}

}  // namespace

// The processes of the PC: every program started through it (its record
// in the run folder), this process, and the processes this one started on
// the host. A record whose process has gone is removed.
bool GetProcessSnapshot(std::vector<ProcessEntry>* processes, int32_t* error) {
  processes->clear();
  const std::string folder = vpc::CurrentPc::Get().RunFolder("processes");
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) {
    SetError(error, win_error::kAccessDenied);
    return false;
  }
  std::vector<uint32_t> seen;
  for (const auto& entry : it) {
    if (entry.path().extension() == ".exit") {
      // Left by a process whose creator never waited for it: gone, not
      // even a zombie its creator could still reap.
      vpc::HostProcessStat gone;
      if (!vpc::ReadHostProcessStat(static_cast<uint32_t>(std::strtoul(
                                        entry.path().stem().string().c_str(), nullptr, 10)),
                                    &gone)) {
        std::filesystem::remove(entry.path(), ec);
      }
      continue;
    }
    if (entry.path().extension() != ".json")
      continue;
    char* end = nullptr;
    const std::string stem = entry.path().stem().string();
    const unsigned long pid = std::strtoul(stem.c_str(), &end, 10);
    if (*end != '\0' || pid == 0)
      continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json record = nlohmann::json::parse(text.str(), nullptr, false);
    vpc::HostProcessStat stat;
    if (!record.is_object())
      continue;
    if (!vpc::ReadHostProcessStat(static_cast<uint32_t>(pid), &stat) ||
        stat.start_ticks != record.value("start_ticks", uint64_t{0})) {
      std::filesystem::remove(entry.path(), ec);
      continue;
    }
    if (stat.state == 'Z' || stat.state == 'X')
      continue;
    ProcessEntry p;
    p.id = static_cast<uint32_t>(pid);
    p.parent_id = record.value("parent_id", stat.parent_id);
    const std::string image = record.value("image", "");
    p.exe_name = image.substr(image.find_last_of('\\') + 1);
    seen.push_back(p.id);
    processes->push_back(std::move(p));
  }
  std::vector<uint32_t> others = OwnHostChildren();
  others.push_back(GetCurrentProcessId());
  for (uint32_t pid : others) {
    if (std::find(seen.begin(), seen.end(), pid) == seen.end()) {
      seen.push_back(pid);
      AddHostProcess(pid, processes);
    }
  }
  std::sort(processes->begin(), processes->end(),
            [](const ProcessEntry& a, const ProcessEntry& b) { return a.id < b.id; });
  return true;
}

bool IsProcessRunning(uint32_t pid) {
  return vpc::HostProcessRuns(pid);
}

bool GetProcessImagePath(uint32_t pid, std::string* path, int32_t* error) {
  if (!IsProcessRunning(pid)) {
    SetError(error, win_error::kInvalidParameter);
    return false;
  }
  if (pid == GetCurrentProcessId()) {
    *path = GetModuleFileName();
    return true;
  }
  nlohmann::json record;
  if (ReadRecord(pid, &record)) {
    *path = record.value("image", "");
    return true;
  }
  std::error_code ec;
  const std::filesystem::path exe =
      std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec) {
    SetError(error, win_error::kAccessDenied);
    return false;
  }
  const std::string windows = WindowsPathFromNative(exe.string());
  *path = windows.empty() ? exe.string() : windows;
  return true;
}

bool GetProcessCreationTime(uint32_t pid, uint64_t* file_time, int32_t* error) {
  nlohmann::json record;
  if (ReadRecord(pid, &record) && record.contains("creation_time")) {
    *file_time = record.value("creation_time", uint64_t{0});
    return true;
  }
  uint64_t ticks = 0;
  if (!HostStartTicks(pid, &ticks, nullptr, nullptr)) {
    SetError(error, win_error::kInvalidParameter);
    return false;
  }
  const uint64_t hz = static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
  const uint64_t start_unix_ms = HostBootUnixMs() + ticks * 1000 / (hz ? hz : 100);
  *file_time = start_unix_ms * 10000ull + 116444736000000000ull;
  return true;
}

bool GetProcessCommandLine(uint32_t pid, std::string* command_line, int32_t* error) {
  nlohmann::json record;
  if (ReadRecord(pid, &record)) {
    *command_line = record.value("command_line", "");
    return true;
  }
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  if (!in) {
    SetError(error, win_error::kInvalidParameter);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::string raw = text.str();
  command_line->clear();
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos)
      end = raw.size();
    if (!command_line->empty())
      *command_line += ' ';
    *command_line += QuoteArgument(raw.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

}  // namespace tav::platform
