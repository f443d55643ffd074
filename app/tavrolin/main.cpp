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
#include "platform/text.h"
#include "ui/main_window_runner.h"
#include "ui/schedule_task.h"

namespace {

int ProgramMainOf(const std::vector<std::string>& arguments) {
  tav::MainThread::Init();
  tav::CoreHooks hooks;
  tav::ConnectReports(&hooks);
  tav::ConnectInstallation(&hooks);
  tav::ConnectSchedule(&hooks);
  tav::SetCoreHooks(std::move(hooks));
  // A report still on its way when the mode ends is waited for by CoreStop,
  // or by the end of the program.
  return tav::ProgramMain(arguments, [] { tav::RunMainWindow(tav::RunHeadlessMainWindow); });
}

}  // namespace

#ifdef _WIN32
// Windows hands the arguments over in UTF-16; the program's text is UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i)
    arguments.push_back(tav::Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  return ProgramMainOf(arguments);
}
#else
int main(int argc, char** argv) {
  return ProgramMainOf(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
