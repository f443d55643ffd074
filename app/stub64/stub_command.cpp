/*
 * Splits the companion's command line in two steps. ArgumentsOf drops the program name, quoted or
 * up to the first blank, together with the blanks after it. ParseStubCommand then reads the verb,
 * a quoted field and, for install, the path. Any line that does not fit leaves the command at
 * kNone.
 */
#include "app/stub64/stub_command.h"

namespace tav::stub64 {

std::string_view ArgumentsOf(std::string_view line) {
  size_t i = 0;
  if (!line.empty() && line[0] == '"') {
    const size_t close = line.find('"', 1);
    // An unclosed quote makes the whole line the program name, so no arguments are left.
    i = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t')
      ++i;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
    ++i;
  return line.substr(i);
}

StubCommand ParseStubCommand(std::string_view arguments) {
  StubCommand command;
  const size_t blank = arguments.find(' ');
  if (blank == std::string_view::npos)
    return command;
  const std::string_view verb = arguments.substr(0, blank);
  const std::string_view rest = arguments.substr(blank + 1);
  if (rest.size() < 2 || rest[0] != '"')
    return command;
  const size_t close = rest.find('"', 1);
  if (close == std::string_view::npos)
    return command;
  const std::string_view quoted = rest.substr(1, close - 1);
  if (verb == "install") {
    // One blank after the closing quote, then the path as it is.
    if (close + 2 > rest.size())
      return command;
    command.verb = StubCommand::kInstall;
    command.hardware_id = quoted;
    command.inf_path = rest.substr(close + 2);
  } else if (verb == "diinstall") {
    command.verb = StubCommand::kDiInstall;
    command.inf_path = quoted;
  }
  return command;
}

}  // namespace tav::stub64
