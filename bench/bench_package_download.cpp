// The whole package download path — a TDownloadThread waiting for its slot,
// fetching a 256 MB package from tavrolin-service on 127.0.0.1 into the
// download folder and reporting to a row whose progress runs on the main
// thread — next to `curl -s -o FILE` of the same file from the same service,
// in the same run. The package is measured twice: without an MD5 in its
// entry (the transfer path alone, as curl does it; goal: at least 0.8 of
// curl's throughput) and with one (the digest is computed while the bytes
// arrive, on a thread of its own, so it is set beside the slower of curl and
// `openssl md5` of the same file; goal: at least 0.9). The four run in
// turns, five rounds; the medians compare.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_machine.h"
#include "bench/bench_service.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/md5.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "drivers/download_row.h"
#include "drivers/download_thread.h"
#include "matching/package_key.h"
#include "net/service_hosts.h"
#include "platform/file_system.h"

namespace tav::bench {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kPackageBytes = 256ull << 20;
constexpr const char* kFileName = "999_bench_package.zip";

// The run's service and package; main owns it.
struct Run {
  std::string host;       // 127.0.0.1:PORT
  std::string md5;        // of the package
  std::string curl_file;  // host path of curl's copy
};

// Counts what reaches it; every call runs on the main thread.
class BenchRow : public DownloadRow {
 public:
  explicit BenchRow(const std::string& md5) {
    package_.FileName = kFileName;
    package_.Key = PackageKey(kFileName);
    package_.Md5Hash = md5;
  }
  const TDriverPackageEntry& Package() const override { return package_; }
  void SetProgressMaximum(int32_t) override {}
  void SetProgressPosition(int32_t position) override {
    ++reports;
    last = position;
  }
  void SetProgressCaption(const std::string& text) override { caption = text; }
  void ShowDownloaded() override { downloaded = true; }
  void ShowNotDownloaded() override {}
  void RefreshSummary() override {}
  void CountFailedDownload() override {}
  bool IsGone() const override { return false; }
  void DownloadThreadEnded(const DownloadHandle&) override {
    thread = {};
    ended_at = Seconds();
  }

  DownloadHandle thread;
  double ended_at = 0;
  int64_t reports = 0;
  int32_t last = 0;
  std::string caption;
  bool downloaded = false;

 private:
  TDriverPackageEntry package_;
};

std::string Target() {
  return TDownloadThread::TargetFile(PackageKey(kFileName));
}

// One download from the row's request to the thread's end as the row sees
// it; seconds, or a negative value when the package did not arrive whole.
double DownloadOnce(const std::string& md5, int64_t* reports) {
  platform::DeleteFile(Target());
  BenchRow row(md5);
  const double start = Seconds();
  row.thread = DownloadHandle(&row);
  row.thread.Start();
  MainThread::RunLoop([] { return DownloadThreadCount() == 0; });
  // The row hears of the end at once; the loop when the thread's end wakes it.
  const double seconds = row.ended_at - start;
  *reports = row.reports;
  return row.downloaded && row.last == static_cast<int32_t>(kPackageBytes) ? seconds : -1;
}

// A command's seconds, or a negative value when it failed.
double TimeCommand(const std::string& command) {
  const double start = Seconds();
  return std::system(command.c_str()) == 0 ? Seconds() - start : -1;
}

double Curl(const Run& run) {
  fs::remove(run.curl_file);
  const std::string url = std::string("http://") + run.host + "/downloads/" + kFileName;
  const double seconds = TimeCommand("curl -s -o '" + run.curl_file + "' '" + url + "'");
  std::error_code ec;
  return fs::file_size(run.curl_file, ec) == kPackageBytes ? seconds : -1;
}

// The digest alone: `openssl md5` reading curl's copy.
double OpensslMd5(const Run& run) {
  return TimeCommand("openssl md5 '" + run.curl_file + "' >/dev/null 2>&1");
}

double MegabytesPerSecond(double seconds) {
  return kPackageBytes / 1048576.0 / seconds;
}

// The package under the service's content folder (C:\Bench\service on the PC).
bool Prepare(const std::string& content, Run* run) {
  if (!WriteRandomFile(content + "/downloads/" + kFileName, kPackageBytes))
    return false;
  Md5Digest digest;
  if (!MD5File("C:\\Bench\\service\\downloads\\" + std::string(kFileName), &digest))
    return false;
  run->md5 = MD5DigestToHex(digest);
  return true;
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
  if (!Prepare(content, &run))
    return 1;
  const BenchService service(content);
  if (!service.ok()) {
    std::fprintf(stderr, "tavrolin-service did not start from %s\n", BenchService::Path().c_str());
    return 1;
  }
  run.host = service.host();
  tav::LoadProductValues();
  tav::RegWriteString(tav::kSettingsRoot, tav::kSettingsKey, "ServiceHost", run.host);
  tav::LoadProductValues();
  tav::XLog::Init(tav::GetFolders().core_work);
  constexpr int kRounds = 5;
  std::vector<double> curl, plain, openssl, checked;
  int64_t plain_reports = 0, checked_reports = 0;
  // A round of each first: the package is read into the cache.
  for (int round = -1; round < kRounds; ++round) {
    const double c = Curl(run), p = DownloadOnce("", &plain_reports), o = OpensslMd5(run),
                 m = DownloadOnce(run.md5, &checked_reports);
    if (c < 0 || p < 0 || o < 0 || m < 0) {
      std::printf("a download failed (curl %.3f, plain %.3f, openssl %.3f, checked %.3f)\n", c, p,
                  o, m);
      return 1;
    }
    if (round < 0)
      continue;
    curl.push_back(c);
    plain.push_back(p);
    openssl.push_back(o);
    checked.push_back(m);
  }
  tav::XLog::Stop();
  const double c = MedianOf(curl), p = MedianOf(plain), o = MedianOf(openssl),
               m = MedianOf(checked);
  std::printf("medians of %d rounds, the four in turns:\n", kRounds);
  std::printf("%-28s %8.1f MB/s (%.3f s, %lld progress reports on the main thread)\n",
              "TDownloadThread, no MD5", MegabytesPerSecond(p), p,
              static_cast<long long>(plain_reports));
  std::printf("%-28s %8.1f MB/s (%.3f s, %lld progress reports on the main thread)\n",
              "TDownloadThread, MD5 check", MegabytesPerSecond(m), m,
              static_cast<long long>(checked_reports));
  std::printf("%-28s %8.1f MB/s (%.3f s, process start included)\n", "curl -o",
              MegabytesPerSecond(c), c);
  std::printf("%-28s %8.1f MB/s (%.3f s, process start included)\n", "openssl md5",
              MegabytesPerSecond(o), o);
  std::printf("ratio, no MD5                %8.3f of curl's throughput (goal >= 0.8)\n", c / p);
  std::printf(
      "ratio, MD5 check             %8.3f of the slower of curl -o and openssl md5 "
      "(goal >= 0.9)\n",
      std::max(c, o) / m);
  tav::Md5Digest digest;
  const bool same = tav::MD5File(Target(), &digest) && tav::MD5DigestToHex(digest) == run.md5;
  std::printf("files                        %s\n", same ? "agree" : "DIFFER");
  return 0;
}
