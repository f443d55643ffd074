/*
 * Writes a crash report for an exception that ended a thread. ConfigureCrashReporting sets the
 * run's switch from the build's age, and each report checks it first. Under a lock, a report
 * flushes the log, archives the work files beside itself and writes a text file naming the thread,
 * exception, build and OS version.
 */
#include "core/crash_reporter.h"

#include <atomic>
#include <mutex>

#include "core/build_stamp.h"
#include "core/date_time.h"
#include "core/folders.h"
#include "core/format_settings.h"
#include "core/log_engine.h"
#include "core/work_file_archive.h"
#include "platform/file_system.h"
#include "platform/system_info.h"

namespace tav {

namespace {

// The crash reporting switch of the run and the lock that lets one report
// be written at a time. Never destroyed: a thread may fail while the process
// ends.
struct CrashReporting {
  // Starts on, so a thread failing before main-window creation is still reported.
  std::atomic<bool> enabled{true};
  std::mutex report_mutex;
};

CrashReporting& State() {
  static CrashReporting* state = new CrashReporting;
  return *state;
}

// Rethrows the captured exception to learn its type: a std::exception gives its message, anything
// else a fixed text, a null pointer "no exception".
std::string Describe(std::exception_ptr error) {
  try {
    if (error)
      std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return std::string("std::exception: ") + e.what();
  } catch (...) {
    return "unknown exception";
  }
  return "no exception";
}

}  // namespace

CrashReportingOptions ConfigureCrashReporting() {
  CrashReportingOptions options;
  // Date values count days, so 20.0 is twenty days; a stamp that fails to parse gives 0, making
  // the difference huge and reporting off.
  options.enabled = Now() - BuildStampDate() <= 20.0;
  options.show_full_report = platform::FileExists("c:\\debug.pc");
  State().enabled = options.enabled;
  return options;
}

bool CrashReportingEnabled() {
  return State().enabled;
}

void ResetCrashReporting() {
  State().enabled = true;
}

std::string ReportThreadException(std::string_view thread_name, std::exception_ptr error) {
  if (!State().enabled)
    return {};
  // Reports share fixed file names in the work folder, so they are written one at a time.
  std::lock_guard<std::mutex> lock(State().report_mutex);
  const std::string folder = GetFolders().core_work;
  if (folder.empty())
    return {};
  XLog::SetCrashReportMode(true);
  XLog::Flush();
  CreateWorkFileArchive(folder, kCrashArchiveFile);
  XLog::SetCrashReportMode(false);

  platform::OsVersionInfo version;
  platform::GetVersionInfo(&version);
  std::string text;
  text += "Tavrolin crash report\r\n";
  text += "date/time   : " + DateTimeToStr(Now(), UserFormatSettings()) + "\r\n";
  text += "build       : " + std::string(kBuildStamp) + "\r\n";
  text += "thread      : " + std::string(thread_name) + "\r\n";
  text += "exception   : " + Describe(error) + "\r\n";
  text += "os          : " + std::to_string(version.major) + "." + std::to_string(version.minor) +
          "." + std::to_string(version.build) + " " + version.csd_version + "\r\n";
  text +=
      "attachments : Devices.ini, DevicesPlus.ini, Scan.ini, program.log, "
      "program_error.log, " +
      std::string(kCrashArchiveFile) + "\r\n";
  const std::string path = folder + std::string(kCrashReportFile);
  platform::File file;
  if (!file.Open(path, platform::File::kWrite, platform::File::kShareRead,
                 platform::File::kCreateAlways) ||
      !file.Write(text.data(), text.size())) {
    // A failed open or write returns empty, as when reporting is off, though the archive may
    // already exist.
    return {};
  }
  return path;
}

}  // namespace tav
