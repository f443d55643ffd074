// The CPU time the program spends while it waits for a vendor installer:
// a scripted setup on a virtual PC that shows a window for 60 s (or the
// seconds given), waited for by InstallExeOrMsiDriver with the program's
// own times (500 ms polls, the child wait's 10 s of calm). Beside it, in
// the same run: a thread that only waits on the same kind of process at
// the same interval (the least any wait costs), and the installer's own
// CPU time. Goal: under 1 s of the program's CPU time for a 60 s wait.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/bench_machine.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "install/install_device.h"
#include "install/install_pipeline.h"
#include "install/installer_program.h"
#include "install/running_install.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace {

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void WriteScript(const tav::bench::BenchMachine& machine,
                 const std::string& path,
                 const std::string& script) {
  const std::string host = machine.Host(path);
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  FILE* f = std::fopen(host.c_str(), "wb");
  std::fputs(("#!tavrolin-program tavrolin-fixture-setup\n" + script).c_str(), f);
  std::fclose(f);
}

// The bare wait: WaitForSingleObject on a process every 500 ms until it ends.
double BareWait(const std::string& program) {
  const double before = CpuSeconds(RUSAGE_THREAD);
  tav::platform::Process process;
  if (!process.Create("", "\"" + program + "\"", "", tav::platform::ShowWindow::kNormal))
    return -1;
  while (!process.Wait(500)) {
  }
  return CpuSeconds(RUSAGE_THREAD) - before;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const std::string tools =
      std::filesystem::path(tav::bench::ToolPath("tavrolin-vpc")).parent_path().string();
  setenv("TAVROLIN_TOOLS", tools.c_str(), 1);
  tav::bench::BenchMachine machine;
  if (!machine.ok())
    return 1;
  tav::XLog::Init(tav::GetFolders().core_work);
  const std::string sleep = "sleep " + std::to_string(seconds * 1000) + "\n";
  WriteScript(machine, "C:\\Pkg\\setup.exe", "window 480 360 title Setup\n" + sleep);
  WriteScript(machine, "C:\\Bare\\setup.exe", sleep);
  std::printf("an installer that shows a window for %d s, waited for with the program's times...\n",
              seconds);

  double bare = 0;
  std::thread bare_thread([&] { bare = BareWait("C:\\Bare\\setup.exe"); });
  const tav::InstallReport report = [](uint8_t, uint64_t, uint64_t) { return false; };
  const double wall_start = tav::bench::Seconds();
  double program = 0;
  {
    const tav::RunningInstallScope running(&report);
    tav::TDevice device;
    bool closed = false;
    uint32_t duration = 0;
    const double before = CpuSeconds(RUSAGE_THREAD);
    tav::InstallExeOrMsiDriver("C:\\Pkg\\setup.exe", "C:\\Pkg\\", &device, &closed, &duration);
    program = CpuSeconds(RUSAGE_THREAD) - before;
  }
  const double wall = tav::bench::Seconds() - wall_start;
  bare_thread.join();
  const double installers = CpuSeconds(RUSAGE_CHILDREN);
  tav::XLog::Stop();
  std::printf("wall time of the installation: %.1f s\n", wall);
  std::printf("program CPU time while waiting: %.3f s (goal under 1 s: %s)\n", program,
              program < 1.0 ? "met" : "MISSED");
  std::printf("bare 500 ms wait on a process of the same length: %.3f s   ratio %.1f\n", bare,
              bare > 0 ? program / bare : 0.0);
  std::printf("the installers' own CPU time (both): %.3f s\n", installers);
  return program < 1.0 ? 0 : 1;
}
