// MD5File on a 512 MB file of random bytes next to `openssl md5` on the same
// file, in the same run (both read it from the page cache: the file has just
// been written). Goal: at least 0.9 of openssl's throughput.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/bench_machine.h"
#include "bench/bench_service.h"
#include "core/md5.h"
#include "platform/file_system.h"

namespace tav::bench {
namespace {

// 512 << 20 = 536,870,912 bytes; MegabytesPerSecond divides by 1048576, so one second of hashing
// reports 512.0 MB/s.
constexpr uint64_t kFileBytes = 512ull << 20;
// A Windows path on the virtual PC; MD5File takes it as is, while openssl gets the host path from
// machine.Host.
constexpr const char* kFile = "C:\\Bench\\big.bin";

// What the run measured; main owns it.
struct Results {
  // The host path, put inside single quotes in the openssl command line.
  std::string host_file;
  // Seconds of the last iteration; 0 means that side never finished, and PrintSummary checks for
  // it.
  double ours = 0;
  double tool = 0;
  // Compared with the first 32 characters of openssl's output.
  std::string our_digest;
  std::string tool_digest;
};

double MegabytesPerSecond(double seconds) {
  return kFileBytes / 1048576.0 / seconds;
}

// With Iterations(1) the loop body runs once; after SkipWithError the break leaves ours at 0.
void BM_MD5File(benchmark::State& state, Results* results) {
  for (auto _ : state) {
    const double start = Seconds();
    Md5Digest digest{};
    if (!MD5File(kFile, &digest)) {
      state.SkipWithError("MD5File failed");
      break;
    }
    results->ours = Seconds() - start;
    results->our_digest = MD5DigestToHex(digest);
    // UseManualTime makes the library report this time rather than its own measure of the loop.
    state.SetIterationTime(results->ours);
  }
  // 1 iteration × 536,870,912 bytes gives the library's bytes-per-second figure.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_OpensslMd5(benchmark::State& state, Results* results) {
  for (auto _ : state) {
    const double start = Seconds();
    // The time includes starting the openssl process. With -r the line begins with the digest.
    const std::string output = RunCommand("openssl md5 -r '" + results->host_file + "'");
    results->tool = Seconds() - start;
    // This also catches RunCommand's empty result when popen fails or openssl exits nonzero.
    if (output.size() < 32) {
      state.SkipWithError("openssl md5 failed");
      break;
    }
    results->tool_digest = output.substr(0, 32);
    state.SetIterationTime(results->tool);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void PrintSummary(const Results& results) {
  // If either side was skipped its time is still 0, so nothing is printed rather than a division
  // by zero.
  if (results.ours <= 0 || results.tool <= 0)
    return;
  std::printf("MD5File      %8.1f MB/s (%.3f s)\n", MegabytesPerSecond(results.ours), results.ours);
  std::printf("openssl md5  %8.1f MB/s (%.3f s, process start included)\n",
              MegabytesPerSecond(results.tool), results.tool);
  // Both sides hash the same bytes, so the throughput ratio is tool/ours. For example, 0.45 s /
  // 0.50 s = 0.900, which just meets the goal.
  std::printf("ratio        %8.3f of openssl's throughput (goal >= 0.9)\n",
              results.tool / results.ours);
  std::printf("digests      %s\n", results.our_digest == results.tool_digest ? "agree" : "DIFFER");
}

}  // namespace
}  // namespace tav::bench

int main(int argc, char** argv) {
  using namespace tav::bench;
  // Removes the library's own flags from argc/argv before anything else runs.
  benchmark::Initialize(&argc, argv);
  BenchMachine machine;
  // C:\Bench has to exist on the PC before big.bin is written into its host path.
  if (!machine.ok() || !tav::platform::CreateDirectory("C:\\Bench"))
    return 1;
  Results results;
  results.host_file = machine.Host(kFile);
  std::printf("writing %llu MB of random bytes...\n",
              static_cast<unsigned long long>(kFileBytes >> 20));
  if (!WriteRandomFile(results.host_file, kFileBytes))
    return 1;
  // &results becomes the extra argument passed to each function, so both write into the one
  // Results that main reads afterwards.
  benchmark::RegisterBenchmark("BM_MD5File", BM_MD5File, &results)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_OpensslMd5", BM_OpensslMd5, &results)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  // Runs only after both benchmarks have filled in results.
  PrintSummary(results);
  benchmark::Shutdown();
  return 0;
}
