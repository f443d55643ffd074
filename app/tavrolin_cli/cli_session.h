// What every command of the command-line tool does around its job: the
// program's folders, the core start (log, privileges) and stop, Ctrl-C.
#pragma once

#include <atomic>
#include <string>

namespace tav::cli {

class CliSession {
 public:
  CliSession();
  ~CliSession();
  CliSession(const CliSession&) = delete;
  CliSession& operator=(const CliSession&) = delete;

  // Set by Ctrl-C or a termination signal.
  static bool Interrupted();
  // Whether Ctrl-C was pressed since the last call (a run that asks before
  // it stops takes each press once).
  static bool TakeInterrupt();
  // Where the program's log is, as a Windows path.
  std::string LogPath() const;
};

}  // namespace tav::cli
