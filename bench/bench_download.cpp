// XInternet::LoadInternetFile downloading a 256 MB package from
// tavrolin-service on 127.0.0.1, with a progress callback, next to
// `curl -s -o FILE` on the same file from the same service, in the same run.
// Both write into the same temporary folder's file system; the service reads
// the package from the page cache. The two run in turns, five rounds; the
// medians compare. Goal: at least 0.9 of curl's throughput.
//
// The progress callback runs on the calling thread, here the main thread,
// once per block the transfer hands over (about 16 KB on loopback: 16,400
// calls for 256 MB). Each call costs a counter and a comparison; the time
// goes to receiving the blocks and writing them to the file, as curl's does.
// A worker that reports to the main thread hands over only the reports its
// throttle lets through (net/progress_throttle.h): about a hundred.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_machine.h"
#include "bench/bench_service.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "net/internet.h"
#include "platform/file_system.h"

namespace tav::bench {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kPackageBytes = 256ull << 20;
constexpr const char* kPackagePath = "/downloads/999_bench_package.zip";
constexpr const char* kTarget = "C:\\Bench\\bench_package.zip";

// The run's service; main owns it.
struct Run {
  std::string host;       // 127.0.0.1:PORT
  std::string curl_file;  // host path of curl's copy
};

// One download's seconds, or a negative value when it failed; *calls
// counts the progress calls.
double LoadOnce(const Run& run, int64_t* calls) {
  platform::DeleteFile(kTarget);
  *calls = 0;
  int32_t last = 0;
  const TransferProgress progress = [calls, &last](int32_t position, int32_t) {
    ++*calls;
    last = position;
    return true;
  };
  const double start = Seconds();
  const bool ok = XInternet::LoadInternetFile(kServiceAgent, run.host, kPackagePath, 60000,
                                              progress, false, kTarget);
  const double seconds = Seconds() - start;
  return ok && last == static_cast<int32_t>(kPackageBytes) ? seconds : -1;
}

double CurlOnce(const Run& run) {
  fs::remove(run.curl_file);
  const double start = Seconds();
  const int rc = std::system(
      ("curl -s -o '" + run.curl_file + "' 'http://" + run.host + kPackagePath + "'").c_str());
  const double seconds = Seconds() - start;
  std::error_code ec;
  return rc == 0 && fs::file_size(run.curl_file, ec) == kPackageBytes ? seconds : -1;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  std::vector<char> x(1 << 20), y(1 << 20);
  while (first && second) {
    first.read(x.data(), static_cast<std::streamsize>(x.size()));
    second.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (first.gcount() != second.gcount() ||
        !std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) {
      return false;
    }
  }
  return !first && !second;
}

double MegabytesPerSecond(double seconds) {
  return kPackageBytes / 1048576.0 / seconds;
}

}  // namespace
}  // namespace tav::bench

int main() {
  using namespace tav::bench;
  BenchMachine machine;
  if (!machine.ok() || !tav::platform::CreateDirectory("C:\\Bench"))
    return 1;
  const std::string content = machine.Host("C:\\Bench") + "/service";
  Run run;
  run.curl_file = machine.Host("C:\\Bench") + "/curl_copy.zip";
  std::printf("writing a %llu MB package...\n",
              static_cast<unsigned long long>(kPackageBytes >> 20));
  if (!WriteRandomFile(content + kPackagePath, kPackageBytes))
    return 1;
  const BenchService service(content);
  if (!service.ok()) {
    std::fprintf(stderr, "tavrolin-service did not start from %s\n", BenchService::Path().c_str());
    return 1;
  }
  run.host = service.host();
  tav::XLog::Init(tav::GetFolders().work);
  constexpr int kRounds = 5;
  std::vector<double> ours, curl;
  int64_t calls = 0;
  // A round of each first: the package is read into the cache.
  for (int round = -1; round < kRounds; ++round) {
    const double c = CurlOnce(run), o = LoadOnce(run, &calls);
    if (c < 0 || o < 0) {
      std::printf("a download failed (curl %.3f, LoadInternetFile %.3f)\n", c, o);
      return 1;
    }
    if (round >= 0) {
      curl.push_back(c);
      ours.push_back(o);
    }
  }
  tav::XLog::Stop();
  const double o = MedianOf(ours), c = MedianOf(curl);
  std::printf("medians of %d rounds in turns:\n", kRounds);
  std::printf("LoadInternetFile %8.1f MB/s (%.3f s, %lld progress calls on the main thread)\n",
              MegabytesPerSecond(o), o, static_cast<long long>(calls));
  std::printf("curl -o          %8.1f MB/s (%.3f s, process start included)\n",
              MegabytesPerSecond(c), c);
  std::printf("ratio            %8.3f of curl's throughput (goal >= 0.9)\n", c / o);
  std::printf("files            %s\n",
              SameFile(machine.Host(kTarget), run.curl_file) ? "agree" : "DIFFER");
  return 0;
}
