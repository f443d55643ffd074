/*
 * The service binary is started with posix_spawn for tests. RunService runs it to its end with
 * output in temporary files and returns the exit code and both outputs. ServiceProcess starts a
 * long-running one with port 0, takes the port from the first line it prints, and holds the write
 * end of its input pipe. It can stop the service with SIGTERM, or by closing that pipe, and it
 * reads the tab-separated access log. Every wait polls every 10 ms up to a deadline, after which
 * the child is killed with SIGKILL and reaped.
 */
#include "tests/net/service_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/net/http_fetch.h"

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace tav::testing {

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 10000;

using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t'))
    fields.push_back(field);
  return fields;
}

// The port is the number after the last colon, so "x:41234" gives 41234. A line without a colon
// gives 0, which ok() reads as not started.
int PortOf(const std::string& line) {
  const size_t colon = line.rfind(':');
  return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
}

// WNOHANG makes this return at once. It is true only when this call reaps the child, and `status`
// is filled only then.
bool Exited(pid_t pid, int* status) {
  return waitpid(pid, status, WNOHANG) == pid;
}

}  // namespace

// An unset or empty TAVROLIN_TOOLS means the binary is looked for in the current folder.
std::string ServicePath() {
  const char* tools = getenv("TAVROLIN_TOOLS");
  return std::string(tools && *tools ? tools : ".") + "/tavrolin-service";
}

// argv points into `command`, which must outlive posix_spawn. exit_code stays -1 when the spawn
// fails or the child ends by a signal, including the SIGKILL sent on timeout.
ServiceRun RunService(const std::vector<std::string>& args, int timeout_ms) {
  char pattern[] = "/tmp/tavrolin-service-run-XXXXXX";
  const std::string folder = mkdtemp(pattern) ? pattern : "/tmp";
  const std::string out = folder + "/out", err = folder + "/err";
  std::vector<std::string> command = {ServicePath()};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : command)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ServiceRun run;
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) {
    int status = 0;
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    bool exited = false;
    // The assignment inside the condition records whether the loop ended by exit or by deadline,
    // which decides whether the child must still be killed.
    while (!(exited = Exited(pid, &status)) && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!exited) {
      // Killing and then waiting blocks until the child is reaped, so no zombie is left behind.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  unlink(out.c_str());
  unlink(err.c_str());
  rmdir(folder.c_str());
  return run;
}

ServiceProcess::ServiceProcess(const std::string& content, const std::vector<std::string>& extra) {
  access_log_ = content + "/access.log";
  uploads_ = content + "/uploads";
  stdout_path_ = content + "/service.out";
  stderr_path_ = content + "/service.err";
  std::vector<std::string> args = {ServicePath(), "--content", content,
                                   "--port",      "0",         "--stop-with-stdin"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  // The service reads its input from a pipe whose other end only this
  // process holds: should the test die, the service stops too. Its output
  // goes to files, so no test runner waits on it.
  int input[2] = {-1, -1};
  // O_CLOEXEC keeps both pipe ends out of any child. The dup2 onto descriptor 0 gives the service
  // a copy without that flag, so it alone inherits the read end.
  if (pipe2(input, O_CLOEXEC) != 0)
    return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, stdout_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Only the service now holds the read end, so once input_ is closed, or this process dies, the
  // service sees its input end.
  close(input[0]);
  input_ = input[1];
  if (rc != 0) {
    pid_ = -1;
    return;
  }
  // The output file is polled until it holds a whole first line. If the service exits first, or
  // the 10 s run out, port_ stays 0 and ok() is false. On a timeout pid_ stays set, so the
  // destructor still stops the service.
  const auto end = Clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  int status = 0;
  while (Clock::now() < end) {
    const std::string out = ReadAll(stdout_path_);
    if (out.find('\n') != std::string::npos) {
      first_line_ = out.substr(0, out.find('\n'));
      port_ = PortOf(first_line_);
      return;
    }
    if (Exited(pid_, &status)) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

ServiceProcess::~ServiceProcess() {
  Stop();
}

// The signal goes first and the pipe is closed afterwards. A second call finds pid_ at -1 and
// returns -1.
int ServiceProcess::Stop() {
  const int status = StopProcess();
  if (input_ >= 0)
    close(input_);
  input_ = -1;
  return status;
}

std::string ServiceProcess::ErrorOutput() const {
  return ReadAll(stderr_path_);
}

// Closing the write end lets the service stop on end of input, so it is waited for without a
// signal.
int ServiceProcess::EndInput() {
  if (input_ >= 0)
    close(input_);
  input_ = -1;
  return WaitForExit(false);
}

int ServiceProcess::StopProcess() {
  return WaitForExit(true);
}

// pid_ is reset on every exit path, so a later call returns -1. The result is -1 when there is no
// process, when the service had to be killed, or when it did not exit normally.
int ServiceProcess::WaitForExit(bool terminate) {
  if (pid_ <= 0)
    return -1;
  if (terminate)
    kill(pid_, SIGTERM);
  int status = 0;
  const auto end = Clock::now() + std::chrono::milliseconds(kStopTimeoutMs);
  while (!Exited(pid_, &status)) {
    if (Clock::now() > end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The rules go as a JSON body in a POST to /admin/faults, and only a 200 answer counts as success.
bool ServiceProcess::SetFaults(const nlohmann::json& faults) {
  FetchOptions options;
  options.method = "POST";
  options.body = faults.dump();
  const FetchResult result = Fetch(url("/admin/faults"), options);
  return result.status == 200;
}

// Fields are method, target, status, bytes, range and agent, in that order. A line with fewer than
// six tab-separated fields is skipped.
std::vector<AccessLine> ServiceProcess::AccessLog() const {
  std::vector<AccessLine> lines;
  std::stringstream in(ReadAll(access_log_));
  std::string text;
  while (std::getline(in, text)) {
    const std::vector<std::string> f = SplitTabs(text);
    if (f.size() < 6)
      continue;
    lines.push_back({f[0], f[1], std::atoi(f[2].c_str()), std::stoull(f[3]), f[4], f[5]});
  }
  return lines;
}

// The whole log is reread every 10 ms. The last read is returned whether or not done() accepted
// it.
std::vector<AccessLine> ServiceProcess::WaitForAccessLog(
    const std::function<bool(const std::vector<AccessLine>&)>& done,
    int timeout_ms) const {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::vector<AccessLine> lines = AccessLog();
  while (!done(lines) && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lines = AccessLog();
  }
  return lines;
}

std::vector<AccessLine> ServiceProcess::AccessFor(const std::string& path) const {
  std::vector<AccessLine> found;
  for (const AccessLine& line : AccessLog()) {
    // find returns npos for a target without '?', and substr then keeps the whole target.
    if (line.target.substr(0, line.target.find('?')) == path)
      found.push_back(line);
  }
  return found;
}

std::vector<AccessLine> ServiceProcess::AccessFor(const std::string& path,
                                                  size_t count,
                                                  int timeout_ms) const {
  // The predicate ignores the lines it is given and rereads the log through AccessFor, so it
  // counts only this path's lines.
  WaitForAccessLog([&](const std::vector<AccessLine>&) { return AccessFor(path).size() >= count; },
                   timeout_ms);
  return AccessFor(path);
}

std::vector<AccessLine> ServiceProcess::SettledAccessFor(const std::string& path) {
  // Incrementing markers_ gives each call its own marker path, so a marker logged by an earlier
  // call cannot satisfy this one.
  const std::string marker = "/settled/" + std::to_string(++markers_);
  Fetch(url(marker));
  EXPECT_EQ(AccessFor(marker, 1).size(), 1u) << "the marker request " << marker << " is not logged";
  return AccessFor(path);
}

// The returned pointer points into `lines` and is valid only while that vector lives unchanged.
const AccessLine* FindAccess(const std::vector<AccessLine>& lines,
                             std::string_view method,
                             std::string_view range) {
  for (const AccessLine& line : lines) {
    if (line.method == method && line.range == range)
      return &line;
  }
  return nullptr;
}

}  // namespace tav::testing
