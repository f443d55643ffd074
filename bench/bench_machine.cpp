/*
 * Gives each benchmark a virtual PC of its own. The constructor makes a unique temporary folder
 * and builds the PC under its "pc" subfolder from the given profile text, or from the default one
 * when none is given. It then sets up the main thread, the program parameters and the fixed
 * folders. ok() turns true only when every step succeeds. The destructor deletes the folder
 * whenever it was created, even if a later step failed. The free functions supply the median, the
 * timing clock, command output and the paths of tools.
 */
#include "bench/bench_machine.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "core/core_params.h"
#include "core/folders.h"
#include "core/main_thread.h"
#include "platform/file_system.h"
#include "tests/support/pc_setup.h"

namespace tav::bench {

namespace fs = std::filesystem;

BenchMachine::BenchMachine(std::string_view profile_json) {
  std::string pattern = (fs::temp_directory_path() / "tavrolin-bench-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place inside pattern's own buffer; on failure root_ stays
  // empty, so the destructor removes nothing.
  if (!mkdtemp(pattern.data())) {
    std::cerr << "mkdtemp failed\n";
    return;
  }
  root_ = pattern;
  std::string error;
  const std::string pc = root_ + "/pc";
  const std::string_view profile =
      profile_json.empty() ? testing::DefaultProfileText() : profile_json;
  // root_ is already set here, so a failure still leaves the folder for the destructor to delete.
  if (!testing::MakeAndUsePc(pc, profile, &error)) {
    std::cerr << "cannot set up the virtual PC: " << error << "\n";
    return;
  }
  MainThread::Init();
  InitParams("Tavrolin", "", "", false);
  ResolveFixedFolders();
  ok_ = true;
}

BenchMachine::~BenchMachine() {
  if (root_.empty())
    return;
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

std::string BenchMachine::Host(std::string_view windows_path) const {
  return platform::NativePath(windows_path);
}

double MedianOf(std::vector<double> values) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  // For example, {3,1,2} sorts to {1,2,3} and gives 2, while {4,1,3,2} gives (2+3)/2 = 2.5. An
  // empty vector gives 0.
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Seconds() {
  using Clock = std::chrono::steady_clock;
  // steady_clock's epoch is arbitrary, so only differences between two calls mean anything.
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

std::string RunCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return {};
  std::string output;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, got);
  // A nonzero exit status throws away all the output gathered, even a partial digest.
  return pclose(pipe) == 0 ? output : std::string();
}

std::string ToolPath(std::string_view name) {
  std::error_code ec;
  // For an executable at BUILD/bench/x this gives BUILD/bin/NAME. If the link can't be read, self
  // is empty and the result is the relative path bin/NAME.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "bin" / std::string(name)).string();
}

}  // namespace tav::bench
