// Tavrolin: keeps a PC's device drivers current.
#include <string>
#include <utility>
#include <vector>

#include "app/tavrolin/headless_main_window.h"
#include "core/core_hooks.h"
#include "core/main_thread.h"
#include "core/program_entry.h"
#include "install/install_hooks.h"
#include "net/report_hooks.h"

int main(int argc, char** argv) {
  tav::MainThread::Init();
  tav::CoreHooks hooks;
  tav::ConnectReports(&hooks);
  tav::ConnectInstallation(&hooks);
  tav::SetCoreHooks(std::move(hooks));
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // A report still on its way when the mode ends is waited for by CoreStop,
  // or by the end of the program.
  return tav::ProgramMain(arguments, tav::RunHeadlessMainWindow);
}
