// A program that returns from main while its log thread and a package
// download still run: started by the download tests on their virtual PC
// (TAVROLIN_MACHINE), with the package's file name as its argument and the
// service host in the PC's settings key. It logs its last line once the
// transfer has begun, and returns 0.
#include <string>

#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "drivers/download_row.h"
#include "drivers/download_thread.h"
#include "matching/package_key.h"
#include "net/service_hosts.h"
#include "tests/support/program_core.h"

namespace {

class Row : public tav::DownloadRow {
 public:
  explicit Row(const std::string& file_name) {
    package_.FileName = file_name;
    package_.Key = tav::PackageKey(file_name);
  }
  ~Row() override { thread.ReleaseRow(); }
  const tav::TDriverPackageEntry& Package() const override { return package_; }
  void SetProgressMaximum(int32_t) override {}
  void SetProgressPosition(int32_t position) override { received = position; }
  void SetProgressCaption(const std::string&) override {}
  void ShowDownloaded() override {}
  void ShowNotDownloaded() override {}
  void RefreshSummary() override {}
  void CountFailedDownload() override {}
  bool IsGone() const override { return false; }
  void DownloadThreadEnded(const tav::DownloadHandle&) override { ended = true; }

  tav::DownloadHandle thread;
  int32_t received = 0;
  bool ended = false;

 private:
  tav::TDriverPackageEntry package_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2)
    return 2;
  tav::testing::StartProgramCore();
  tav::LoadProductValues();
  Row row(argv[1]);
  row.thread = tav::DownloadHandle(&row);
  row.thread.Start();
  tav::MainThread::RunLoop([&] { return row.received > 0 || row.ended; });
  if (row.ended)
    return 3;
  tav::XLog::Log("DownloadAtExit", "returning from main");
  return 0;
}
