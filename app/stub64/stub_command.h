// The companion's command line: "install "HWID" INF path" (the path not
// quoted: the rest of the line after the closing quote and one blank) or
// "diinstall "INF path"".
#pragma once

#include <string>
#include <string_view>

namespace tav::stub64 {

struct StubCommand {
  enum Verb { kNone, kInstall, kDiInstall } verb = kNone;
  std::string hardware_id;
  std::string inf_path;
};

// The arguments after the program's name.
std::string_view ArgumentsOf(std::string_view command_line);
StubCommand ParseStubCommand(std::string_view arguments);

}  // namespace tav::stub64
