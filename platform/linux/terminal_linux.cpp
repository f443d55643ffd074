// The host's terminal: the command-line programs run on the host, not on the
// virtual PC, so their standard output is the host's.
#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace tav::platform {

bool IsStdoutTerminal() {
  return isatty(STDOUT_FILENO) != 0;
}

bool CanAskOnTerminal() {
  return isatty(STDIN_FILENO) != 0 && isatty(STDERR_FILENO) != 0;
}

size_t TerminalColumns() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
    return 0;
  return size.ws_col;
}

}  // namespace tav::platform
