/*
 * The Linux half of ChildProcess. Start runs the current executable again, found through
 * /proc/self/exe, as "--child ROUTINE ARGS..." with pipes on stdin and stdout and TAVROLIN_MACHINE
 * set to the current virtual PC. ReadLine splits the child's output into lines through buffer_,
 * WriteLine and CloseInput drive its input, and Wait or the destructor reap it.
 */
#include "tests/platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>

#include "vpc/current_pc.h"
#include "vpc/virtual_pc.h"

extern char** environ;

namespace tav::testing {

bool ParentClosedInput(int timeout_ms) {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0)
    return false;
  char byte;
  // Only a read of end of file means the parent closed its end; if a byte of data arrived, it is
  // used up and the result is false.
  return read(STDIN_FILENO, &byte, 1) <= 0;
}

ChildProcess::~ChildProcess() {
  // A child that is still running is killed and reaped, so no process is left behind.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    Wait();
  }
  if (to_child_ >= 0)
    close(to_child_);
  if (from_child_ >= 0)
    close(from_child_);
}

bool ChildProcess::Start(const std::string& routine, const std::vector<std::string>& args) {
  int in[2], out[2];
  // O_CLOEXEC keeps these descriptors out of other children; the copies made on 0 and 1 by dup2 do
  // not carry the flag, so they survive in this child.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
    return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  char self[4096] = {};
  // readlink does not add a terminator; the zeroed buffer and the size minus one leave one in
  // place.
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
    return false;
  std::vector<std::string> argv_text = {self, "--child", routine};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child works on this test's virtual PC.
  std::vector<std::string> env_text = {"TAVROLIN_MACHINE=" + vpc::CurrentPc::Get().root()};
  for (char** e = environ; *e; ++e) {
    // 17 is the length of "TAVROLIN_MACHINE=", so an inherited value is dropped in favour of the
    // one added above.
    if (std::strncmp(*e, "TAVROLIN_MACHINE=", 17) != 0)
      env_text.emplace_back(*e);
  }
  std::vector<char*> env;
  for (std::string& e : env_text)
    env.push_back(e.data());
  env.push_back(nullptr);
  const int rc = posix_spawn(&pid_, self, &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // Once the parent closes the child's ends, the child sees end of input when CloseInput runs.
  close(in[0]);
  close(out[1]);
  to_child_ = in[1];
  from_child_ = out[0];
  return rc == 0;
}

bool ChildProcess::ReadLine(std::string* line, int timeout_ms) {
  for (;;) {
    const size_t newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      *line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      return true;
    }
    pollfd fd{from_child_, POLLIN, 0};
    // timeout_ms applies to each poll, so a line that arrives in pieces can take longer in total.
    if (poll(&fd, 1, timeout_ms) <= 0)
      return false;
    char chunk[256];
    const ssize_t got = read(from_child_, chunk, sizeof chunk);
    if (got <= 0)
      return false;
    buffer_.append(chunk, static_cast<size_t>(got));
  }
}

bool ChildProcess::WriteLine(const std::string& line) {
  const std::string text = line + "\n";
  // A short write counts as failure.
  return write(to_child_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void ChildProcess::CloseInput() {
  if (to_child_ >= 0)
    close(to_child_);
  to_child_ = -1;
}

int ChildProcess::Wait() {
  if (pid_ <= 0)
    return -1;
  int status = 0;
  if (waitpid(pid_, &status, 0) != pid_)
    return -1;
  reaped_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::KillWithoutReaping() {
  kill(pid_, SIGKILL);
  siginfo_t info;
  // WNOWAIT leaves the process unreaped, so reaped_ stays false and a later Wait or the destructor
  // still collects it.
  waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
}

}  // namespace tav::testing
