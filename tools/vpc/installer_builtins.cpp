// The PC's msiexec.exe and its browser (iexplore.exe). An installer package
// (.msi) of the PC names on its first line, "#!tavrolin-program NAME", the
// program of the tool folder that carries out its installation; msiexec
// runs it in its own process, the package's path in TAVROLIN_SCRIPT. The
// browser shows a window titled with the address until the window is
// closed or a minute has passed.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/text.h"
#include "tools/vpc/commands.h"
#include "tools/vpc/console.h"
#include "vpc/current_pc.h"
#include "vpc/files/path_map.h"
#include "vpc/virtual_pc.h"
#include "vpc/windows/window_table.h"

namespace tav::vpc_tool {

namespace {

// msiexec's exit codes.
constexpr int kInvalidCommandLine = 1639;
constexpr int kPackageOpenFailed = 1619;
constexpr int kPackageInvalid = 1620;

}  // namespace

int RunMsiexec(const Args& args) {
  std::string package;
  for (size_t i = 0; i < args.size(); ++i) {
    if ((EqualsIgnoreCase(args[i], "/i") || EqualsIgnoreCase(args[i], "/package")) &&
        i + 1 < args.size()) {
      package = args[++i];
    }
  }
  if (package.empty()) {
    PrintErrorLine("msiexec: no package given (/i PACKAGE)");
    platform::ExitProcess(kInvalidCommandLine);
  }
  const std::string path = vpc::FullWindowsPath(package);
  std::ifstream in(platform::NativePath(path), std::ios::binary);
  if (!in) {
    PrintErrorLine("msiexec: This installation package could not be opened: " + path);
    platform::ExitProcess(kPackageOpenFailed);
  }
  std::string first_line;
  std::getline(in, first_line);
  if (!first_line.empty() && first_line.back() == '\r')
    first_line.pop_back();
  const std::string marker = "#!tavrolin-program ";
  const std::string runner =
      first_line.rfind(marker, 0) == 0 ? first_line.substr(marker.size()) : std::string();
  if (runner.empty() || runner.find('/') != std::string::npos) {
    PrintErrorLine(
        "msiexec: This installation package could not be opened. Verify that it is a "
        "valid Windows Installer package: " +
        path);
    platform::ExitProcess(kPackageInvalid);
  }
  const std::string program = vpc::ToolFolder() + "/" + runner;
  setenv("TAVROLIN_SCRIPT", path.c_str(), 1);
  execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  PrintErrorLine("msiexec: cannot run " + program);
  platform::ExitProcess(kPackageInvalid);
}

int RunBrowser(const Args& args) {
  const vpc::VirtualPc& pc = vpc::CurrentPc::Get();
  vpc::PcWindow w;
  w.pid = static_cast<uint32_t>(getpid());
  w.visible = true;
  w.title = args.empty() ? "about:blank" : args[0];
  w.rect = {40, 40, 1064, 740};
  const uint64_t handle = vpc::OpenWindow(pc, w);
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (handle != 0 && std::chrono::steady_clock::now() < end && vpc::FindPcWindow(pc, handle, &w))
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return 0;
}

}  // namespace tav::vpc_tool
