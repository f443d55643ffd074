// The terminal the command-line programs write to: whether standard output
// is one (so that progress lines may be redrawn in place) and how wide it
// is. On Windows: the console behind the standard output handle.
#pragma once

#include <cstddef>

namespace tav::platform {

// Standard output is a terminal, not a file or a pipe.
bool IsStdoutTerminal();

// Someone can be asked on the terminal: standard input and standard error
// are both a terminal.
bool CanAskOnTerminal();

// The terminal's width in columns; 0 when standard output is no terminal or
// its width is not known.
size_t TerminalColumns();

}  // namespace tav::platform
