/*
 * Dispatches on the first argument to one of the four start modes, recording the mode before
 * running it. The install and check-install modes catch every exception and log its text as a
 * "Common error", so those two return to ProgramMain, which returns 0 whenever it returns.
 */
#include "core/program_entry.h"

#include <exception>

#include "core/core_lifecycle.h"
#include "core/core_params.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "core/program_start.h"
#include "core/settings.h"
#include "core/shortcut_repair.h"
#include "core/uninstall_cleanup.h"
#include "platform/shell_folders.h"

namespace tav {

namespace {

// Rethrows to recover the message: a std::exception gives what(), anything else a fixed text.
std::string ExceptionText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

void RunCheckInstallMode() {
  try {
    ResolveFixedFolders();
    CoreInit(kProductName, GetFolders().work, GetFolders().download, false);
  } catch (...) {
    XLog::Error("Start with /CHECKINSTALL",
                "Common error: " + ExceptionText(std::current_exception()));
  }
  // CoreStop runs outside the try, so it follows a failed start as well.
  CoreStop();
}

void RunInstallMode() {
  try {
    ResolveFixedFolders();
    RepairHomePageShortcut(GetFolders().program, platform::GetModuleFileName());
  } catch (...) {
    XLog::Error("Start with /INSTALL", "Common error: " + ExceptionText(std::current_exception()));
  }
}

int ProgramMain(const std::vector<std::string>& arguments,
                const MainWindowRunner& run_main_window) {
  LoadProductValues();
  // The comparisons are exact and case-sensitive: "/install" falls through to the windowed mode,
  // which receives that text.
  const std::string first = arguments.empty() ? std::string() : arguments[0];
  if (first == "/uninstall") {
    SetStartMode(StartMode::kUninstall);
    RunUninstallMode();
  } else if (first == "/CHECKINSTALL") {
    SetStartMode(StartMode::kCheckInstall);
    RunCheckInstallMode();
  } else if (first == "/INSTALL") {
    SetStartMode(StartMode::kInstall);
    RunInstallMode();
  } else {
    SetStartMode(StartMode::kWindowed);
    RunWindowedMode(first, run_main_window);
  }
  return 0;
}

}  // namespace tav
