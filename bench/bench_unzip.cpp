// UnZipFile on a 200 MB zip of 2,000 mildly compressible files next to a
// minimal libarchive extraction program (minimal_unzip.cpp) on the same
// archive, in the same run: the two in turns, the medians compared.
// UnZipFile pauses 1000 ms after a successful extraction by contract; the
// pause is reported apart and left out of the comparison.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_machine.h"
#include "core/archive.h"
#include "platform/file_system.h"

namespace tav::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 2000;
constexpr size_t kFileBytes = 112 * 1024;
constexpr double kSettleSeconds = 1.0;
constexpr const char* kSource = "C:\\Bench\\Source\\Pack";
constexpr const char* kArchive = "C:\\Bench\\pack.zip";
constexpr const char* kOurDest = "C:\\Bench\\Ours";
constexpr const char* kToolDest = "C:\\Bench\\Minimal";

// Bytes of 7 random bits each: deflate keeps about 90 % of them.
bool WriteSourceFiles(const std::string& host_folder) {
  std::mt19937 random(11);
  std::string content(kFileBytes, '\0');
  for (int i = 0; i < kFiles; ++i) {
    for (char& c : content)
      c = static_cast<char>(random() & 0x7F);
    const fs::path file = fs::path(host_folder) / ("group" + std::to_string(i / 100)) /
                          ("file" + std::to_string(i) + ".bin");
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
      return false;
  }
  return true;
}

// Each extraction writes into an empty folder, as a package's does: files
// written over files of the previous round would make the file system
// write the old data out first (ext4 does so for a file truncated and
// written again), and the rounds would measure the disk.
void EmptyFolder(const std::string& host_folder) {
  std::error_code ec;
  fs::remove_all(host_folder, ec);
  fs::create_directories(host_folder, ec);
}

// UnZipFile's time with its pause, or a negative time when it failed.
double TimeUnZipFile(const std::string& host_dest) {
  EmptyFolder(host_dest);
  const double start = Seconds();
  bool ok = false;
  try {
    ok = UnZipFile(kArchive, kOurDest, nullptr);
  } catch (const std::exception&) {
  }
  return ok ? Seconds() - start : -1;
}

double TimeCommand(const std::string& command, const std::string& host_dest) {
  EmptyFolder(host_dest);
  const double start = Seconds();
  return std::system(command.c_str()) == 0 ? Seconds() - start : -1;
}

}  // namespace
}  // namespace tav::bench

int main() {
  using namespace tav::bench;
  BenchMachine machine;
  if (!machine.ok())
    return 1;
  std::printf("writing %d files and zipping them...\n", kFiles);
  if (!WriteSourceFiles(machine.Host(kSource)) || !tav::ZipDirectory(kSource, kArchive))
    return 1;
  uint64_t archive_bytes = 0;
  tav::platform::GetFileSize(kArchive, &archive_bytes);
  const std::string our_dest = machine.Host(kOurDest), tool_dest = machine.Host(kToolDest);
  const std::string minimal =
      (fs::read_symlink("/proc/self/exe").parent_path() / "minimal_unzip").string();
  const std::string command =
      "'" + minimal + "' '" + machine.Host(kArchive) + "' '" + tool_dest + "'";
  // A round of each first: the archive is read into the cache.
  if (TimeUnZipFile(our_dest) < 0 || TimeCommand(command, tool_dest) < 0) {
    std::printf("an extraction failed\n");
    return 1;
  }
  constexpr int kRounds = 5;
  std::vector<double> ours, baseline, pauses;
  for (int round = 0; round < kRounds; ++round) {
    baseline.push_back(TimeCommand(command, tool_dest));
    const double with_pause = TimeUnZipFile(our_dest);
    ours.push_back(with_pause - kSettleSeconds);
    if (baseline.back() < 0 || with_pause < 0) {
      std::printf("an extraction failed\n");
      return 1;
    }
  }
  const double our = MedianOf(ours), base = MedianOf(baseline);
  std::printf("archive        %.1f MB, %d files, %.1f MB unpacked\n", archive_bytes / 1048576.0,
              kFiles, kFiles * kFileBytes / 1048576.0);
  std::printf("UnZipFile      %.3f s extraction (+ %.3f s settle pause, measured apart)\n", our,
              kSettleSeconds);
  std::printf(
      "minimal_unzip  %.3f s (libarchive: entries and data blocks only; process start "
      "included)\n",
      base);
  std::printf(
      "medians of %d rounds in turns; speed ratio %.3f (minimal time / UnZipFile time; "
      "goal: at least 0.9)\n",
      kRounds, base / our);
  return 0;
}
