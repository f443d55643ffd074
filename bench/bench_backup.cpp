// The driver backup next to the standard tools that do the same work, each
// measured in the same run, alternating ours and theirs and comparing the
// medians:
// - a backup of 100 drivers naming 2,000 files (300 MB) as folders, against
//   `cp -r` of the same files;
// - the same backup as zip archives, against `zip -r -5` of the same files;
// - the system file index of a Windows folder of 50,000 files, against
//   `find` over the same tree.
// The backup runs as the window runs it (page models, the registry editor
// started as a process of the PC for each export), without the product's
// fixed 800 ms waits, which are pauses, not work.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backup/backup_devices_page.h"
#include "backup/backup_options_page.h"
#include "backup/backup_pages.h"
#include "backup/backup_run.h"
#include "backup/regedit.h"
#include "backup/system_file_index.h"
#include "bench/bench_machine.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/text_utils.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "tests/support/pc_setup.h"

namespace tav::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kDrivers = 100;
constexpr int kFilesPerDriver = 20;
constexpr size_t kFileBytes = 150 * 1024;
constexpr int kIndexFolders = 500;
constexpr int kIndexFilesPerFolder = 100;
constexpr int kCopyRuns = 5;
constexpr int kZipRuns = 3;
constexpr int kIndexRuns = 7;
constexpr const char* kClassGuid = "{4D36E97D-E325-11CE-BFC1-08002BE10318}";
constexpr const char* kBigWindows = "C:\\BigWindows\\";

// Answers every question Yes; the benchmark asks none it does not expect.
class YesDialogs : public UserDialogs {
 public:
  void ShowInformation(std::string_view text) override {
    std::printf("message: %.*s\n", static_cast<int>(text.size()), text.data());
  }
  bool AskYesNo(std::string_view) override { return true; }
  bool AskOkCancel(std::string_view) override { return true; }
  bool AskRestoreWarning(std::string_view, std::string_view) override { return true; }
  void ShowKeyDetails(std::string_view) override {}
  void StartPleaseWait(std::string_view) override {}
  void StopPleaseWait() override {}
  std::string BrowseForFolder(std::string_view, std::string_view initial) override {
    return std::string(initial);
  }
};

std::string Number(int value, int digits) {
  std::string text = std::to_string(value);
  return std::string(digits > static_cast<int>(text.size()) ? digits - text.size() : 0, '0') + text;
}

bool WriteHostFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return static_cast<bool>(out);
}

// 100 devices with their Enum and driver keys, an INF each in the Windows
// "inf" folder naming 20 files of System32\drivers, and the device list.
bool WriteDrivers(const BenchMachine& machine) {
  const std::string windows = IncludeTrailingBackslash(GetFolders().windows);
  std::mt19937 random(7);
  std::string content(kFileBytes, '\0');
  std::string devices = "[Settings]\r\n\r\n";
  for (int d = 0; d < kDrivers; ++d) {
    const std::string id = Number(d, 4);
    const std::string enum_key = "ROOT\\BENCHDEVICE\\" + id;
    const std::string class_key = std::string(kClassGuid) + "\\" + Number(100 + d, 4);
    platform::RegistryKey key, driver;
    if (key.Create(platform::RegRoot::kLocalMachine,
                   "SYSTEM\\CurrentControlSet\\Enum\\" + enum_key) ||
        driver.Create(platform::RegRoot::kLocalMachine,
                      "SYSTEM\\CurrentControlSet\\Control\\Class\\" + class_key)) {
      return false;
    }
    key.SetValue("DeviceDesc", platform::RegValue::String("Bench device " + id));
    key.SetValue("Driver", platform::RegValue::String(class_key));
    driver.SetValue("InfPath", platform::RegValue::String("oem" + id + ".inf"));
    driver.SetValue("DriverVersion", platform::RegValue::String("1.0.0." + id));
    std::string inf = "[Version]\r\nSignature=\"$Windows NT$\"\r\n\r\n[Bench.CopyFiles]\r\n";
    for (int f = 0; f < kFilesPerDriver; ++f) {
      const std::string name = "bench" + id + "_" + Number(f, 2) + ".sys";
      inf += name + ",,,0x00000010\r\n";
      for (char& c : content)
        c = static_cast<char>(random() & 0x7F);
      if (!WriteHostFile(machine.Host(windows + "System32\\drivers\\" + name), content))
        return false;
    }
    if (!WriteHostFile(machine.Host(windows + "inf\\oem" + id + ".inf"), inf))
      return false;
    devices += "[" + std::to_string(d) + "]\r\nDeviceDesc=Bench device " + id +
               "\r\nClassName=System\r\nClass=System devices\r\nEnumKey=" + enum_key +
               "\r\nClassKey=" + class_key + "\r\nDriverDate=06-21-2006\r\nDriverVersion=1.0.0." +
               id + "\r\nVendor=BENCH\r\nInfPath=oem" + id + ".inf\r\n\r\n";
  }
  devices += "[ClassNames]\r\nSystem=\r\n";
  return WriteHostFile(machine.Host(GetFolders().core_work + "Devices.ini"), devices);
}

// 50,000 files in 500 folders, half of them with extensions the index takes.
bool WriteBigWindowsFolder(const BenchMachine& machine) {
  static const char* kExtensions[] = {".sys", ".dll", ".inf", ".txt", ".dat",
                                      ".cat", ".exe", ".mui", ".xml", ".log"};
  for (int d = 0; d < kIndexFolders; ++d) {
    const fs::path folder = machine.Host(std::string(kBigWindows) + "Folder" +
                                         std::to_string(d / 10) + "\\Sub" + std::to_string(d));
    fs::create_directories(folder);
    for (int f = 0; f < kIndexFilesPerFolder; ++f) {
      std::ofstream(folder / ("file" + std::to_string(f) + kExtensions[f % 10]));
    }
  }
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Comparison {
  std::string name;
  double ours = 0;
  double theirs = 0;
  double goal = 0;
  double part = 0;   // what the registry editor processes of ours cost alone
  double floor = 0;  // as many starts of a program of the PC that does nothing
};

// Alternates the two, `runs` times each, with the clean-up between runs
// left out of the times. A part of ours that the tool has no share in (the
// registry editor started per key) is timed alone in each round too, and
// the least that as many process starts can cost.
Comparison Compare(const std::string& name,
                   int runs,
                   double goal,
                   const std::function<bool()>& ours,
                   const std::function<bool()>& theirs,
                   const std::function<void()>& clean,
                   const std::function<double()>& part = {},
                   const std::function<double()>& floor = {}) {
  std::vector<double> our_times, their_times, part_times, floor_times;
  for (int i = 0; i < runs; ++i) {
    if (part)
      part_times.push_back(part());
    if (floor)
      floor_times.push_back(floor());
    clean();
    double start = Seconds();
    if (!ours()) {
      std::printf("%s: our run failed\n", name.c_str());
      std::exit(1);
    }
    our_times.push_back(Seconds() - start);
    clean();
    start = Seconds();
    if (!theirs()) {
      std::printf("%s: the tool failed\n", name.c_str());
      std::exit(1);
    }
    their_times.push_back(Seconds() - start);
    std::printf("  %s run %d: %.3f s against %.3f s\n", name.c_str(), i + 1, our_times.back(),
                their_times.back());
  }
  clean();
  return {name,
          Median(our_times),
          Median(their_times),
          goal,
          part_times.empty() ? 0 : Median(part_times),
          floor_times.empty() ? 0 : Median(floor_times)};
}

bool BackUp(BackupType type) {
  YesDialogs dialogs;
  BackupServices services;
  services.dialogs = &dialogs;
  services.pause = [](uint32_t) {};
  BackupPages pages(services, ProgramBackupEnvironment());
  BackupDevicesPage devices(pages);
  devices.Enter();
  devices.CheckAll(true);
  BackupOptionsPage options(pages);
  options.Enter(devices.CheckedCount());
  options.SetName("Bench");
  options.SetType(type);
  if (!devices.Next() || !options.CreateBackup())
    return false;
  BackupRun run(pages, devices, options);
  return run.Run() == BackupRun::Outcome::kCompleted &&
         run.rows().size() == static_cast<size_t>(kDrivers);
}

// What the 200 registry editor processes of one backup cost on their own.
double RegistryExportSeconds() {
  const std::string windows = IncludeTrailingBackslash(GetFolders().windows);
  const double start = Seconds();
  for (int d = 0; d < kDrivers; ++d) {
    const std::string id = Number(d, 4);
    RunRegedit(windows,
               RegeditExportCommand("C:\\Enum" + id + ".reg",
                                    "SYSTEM\\CurrentControlSet\\Enum\\ROOT\\BENCHDEVICE\\" + id));
    RunRegedit(windows,
               RegeditExportCommand("C:\\Class" + id + ".reg",
                                    "SYSTEM\\CurrentControlSet\\Control\\Class\\" +
                                        std::string(kClassGuid) + "\\" + Number(100 + d, 4)));
  }
  return Seconds() - start;
}

// What 200 processes of the PC cost when they do nothing at all: the host's
// own do-nothing program, started and waited for as the registry editor is.
constexpr const char* kNothing = "C:\\Windows\\nothing.exe";

bool WriteNothingProgram(const BenchMachine& machine) {
  const fs::path target = machine.Host(kNothing);
  std::error_code ec;
  fs::copy_file("/bin/true", target, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

double ProcessStartSeconds() {
  const double start = Seconds();
  for (int i = 0; i < 2 * kDrivers; ++i) {
    platform::Process nothing;
    if (nothing.Create(kNothing, "nothing.exe /e", "", platform::ShowWindow::kHidden))
      nothing.Wait(10000);
  }
  return Seconds() - start;
}

bool Shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

}  // namespace
}  // namespace tav::bench

// Arguments choose the comparisons: folders, zips, index (all by default).
int main(int argc, char** argv) {
  using namespace tav;
  using namespace tav::bench;
  // A 32-bit Windows: the program sees its system folder as it is.
  nlohmann::json profile = nlohmann::json::parse(testing::DefaultProfileText());
  profile["os"]["64bit"] = false;
  BenchMachine machine(profile.dump());
  if (!machine.ok())
    return 1;
  const std::string tools = fs::path(ToolPath("tavrolin-vpc")).parent_path().string();
  setenv("TAVROLIN_TOOLS", tools.c_str(), 1);
  const auto chosen = [&](const char* name) {
    if (argc < 2)
      return true;
    for (int i = 1; i < argc; ++i) {
      if (std::string(argv[i]) == name)
        return true;
    }
    return false;
  };
  std::printf("writing %d drivers with %d files of %zu KB, and %d files for the index...\n",
              kDrivers, kDrivers * kFilesPerDriver, kFileBytes / 1024,
              kIndexFolders * kIndexFilesPerFolder);
  if (((chosen("folders") || chosen("zips")) &&
       (!WriteDrivers(machine) || !WriteNothingProgram(machine))) ||
      (chosen("index") && !WriteBigWindowsFolder(machine))) {
    return 1;
  }

  const std::string windows = IncludeTrailingBackslash(GetFolders().windows);
  const std::string sources = Quoted(machine.Host(windows + "System32\\drivers")) + " " +
                              Quoted(machine.Host(windows + "inf"));
  const std::string backup = GetFolders().backup + "Bench";
  const std::string copy = machine.Host("C:\\ToolCopy");
  const std::string zip = machine.Host("C:\\ToolCopy.zip");
  const auto clean = [&] {
    DeleteFolderRecursive(backup);
    fs::remove_all(copy);
    fs::remove(zip);
    fs::remove(machine.Host(GetFolders().backup + "Backups.ini"));
  };
  std::vector<Comparison> results;
  if (chosen("folders"))
    results.push_back(Compare(
        "backup as folders / cp -r", kCopyRuns, 1.2, [] { return BackUp(BackupType::kFolders); },
        [&] {
          return fs::create_directories(copy) && Shell("cp -r " + sources + " " + Quoted(copy));
        },
        clean, RegistryExportSeconds, ProcessStartSeconds));
  if (chosen("zips"))
    results.push_back(Compare(
        "backup as zips / zip -r -5", kZipRuns, 1.2,
        [] { return BackUp(BackupType::kZipArchives); },
        [&] { return Shell("zip -q -r -5 " + Quoted(zip) + " " + sources); }, clean,
        RegistryExportSeconds, ProcessStartSeconds));
  const std::string big = machine.Host(kBigWindows);
  if (chosen("index"))
    results.push_back(Compare(
        "file index of 50,000 files / find", kIndexRuns, 1.5,
        [] {
          SystemFileIndex index;
          index.Build(kBigWindows, false, {});
          return index.size() == kIndexFolders * kIndexFilesPerFolder / 2;
        },
        [&] { return Shell("find " + Quoted(big) + " > /dev/null"); }, [] {}));

  std::printf("\n%-36s %10s %10s %7s %6s\n", "medians", "ours", "tool", "ratio", "goal");
  for (const Comparison& c : results) {
    std::printf("%-36s %9.3fs %9.3fs %7.2f %6.1f%s\n", c.name.c_str(), c.ours, c.theirs,
                c.ours / c.theirs, c.goal, c.ours / c.theirs <= c.goal ? "" : "  (over)");
  }
  // One registry editor process per exported key, as Windows runs it: a
  // cost of the backup's design that copying files has no share in.
  // The floor shows what no registry editor, however quick, can go below:
  // the tool's time plus that many bare process starts.
  for (const Comparison& c : results) {
    if (c.part > 0) {
      std::printf(
          "  of which the %d registry editor processes alone: %.3fs; the rest %.3fs, "
          "ratio %.2f\n",
          2 * kDrivers, c.part, c.ours - c.part, (c.ours - c.part) / c.theirs);
      std::printf(
          "  %d starts of a program that does nothing: %.3fs; the tool plus these alone, "
          "ratio %.2f\n",
          2 * kDrivers, c.floor, (c.theirs + c.floor) / c.theirs);
    }
  }
  return 0;
}
