// UnZipFile on a 200 MB zip of 2,000 mildly compressible files next to
// `unzip -q -o` on the same archive, in the same run. UnZipFile pauses
// 1000 ms after a successful extraction by contract; the pause is reported
// apart and left out of the comparison.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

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
constexpr const char* kToolDest = "C:\\Bench\\Unzip";

// What the run measured; main owns it.
struct Results {
  double ours = 0;  // with the pause
  double tool = 0;
  uint64_t archive_bytes = 0;
};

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

void BM_UnZipFile(benchmark::State& state, Results* results) {
  for (auto _ : state) {
    const double start = Seconds();
    bool ok = false;
    try {
      ok = UnZipFile(kArchive, kOurDest, nullptr);
    } catch (const std::exception&) {
    }
    if (!ok) {
      state.SkipWithError("UnZipFile failed");
      break;
    }
    results->ours = Seconds() - start;
    state.SetIterationTime(results->ours - kSettleSeconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * results->archive_bytes));
}

void BM_Unzip(benchmark::State& state, Results* results, const std::string& command) {
  for (auto _ : state) {
    const double start = Seconds();
    const int rc = std::system(command.c_str());
    results->tool = Seconds() - start;
    if (rc != 0) {
      state.SkipWithError("unzip failed");
      break;
    }
    state.SetIterationTime(results->tool);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * results->archive_bytes));
}

void PrintSummary(const Results& results) {
  if (results.ours <= 0 || results.tool <= 0)
    return;
  const double extraction = results.ours - kSettleSeconds;
  std::printf("archive      %.1f MB, %d files, %.1f MB unpacked\n",
              results.archive_bytes / 1048576.0, kFiles, kFiles * kFileBytes / 1048576.0);
  std::printf("UnZipFile    %.3f s extraction (+ %.3f s settle pause = %.3f s returned)\n",
              extraction, kSettleSeconds, results.ours);
  std::printf("unzip -q -o  %.3f s (process start included)\n", results.tool);
  std::printf("ratio        %.3f (UnZipFile extraction time / unzip time; below 1 is faster)\n",
              extraction / results.tool);
}

}  // namespace
}  // namespace tav::bench

int main(int argc, char** argv) {
  using namespace tav::bench;
  benchmark::Initialize(&argc, argv);
  BenchMachine machine;
  if (!machine.ok())
    return 1;
  std::printf("writing %d files and zipping them...\n", kFiles);
  if (!WriteSourceFiles(machine.Host(kSource)) || !tav::ZipDirectory(kSource, kArchive))
    return 1;
  Results results;
  tav::platform::GetFileSize(kArchive, &results.archive_bytes);
  fs::create_directories(machine.Host(kToolDest));
  const std::string command =
      "unzip -q -o '" + machine.Host(kArchive) + "' -d '" + machine.Host(kToolDest) + "'";
  benchmark::RegisterBenchmark("BM_UnZipFile_without_pause", BM_UnZipFile, &results)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_unzip", BM_Unzip, &results, command)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary(results);
  benchmark::Shutdown();
  return 0;
}
