/*
 * ReportTest builds on TransportTest. After the base SetUp it points both the service and download
 * hosts at the test's own host, and it reads back what the service stored under its uploads
 * folder: the file names of one kind, one file's bytes, and the lines of installs.log. TearDown
 * waits up to 10 s for upload threads before the base TearDown runs.
 */
#include "tests/net/report_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/settings.h"
#include "core/settings_access.h"
#include "net/service_hosts.h"
#include "net/upload_thread.h"

namespace tav::testing {

namespace fs = std::filesystem;

void ReportTest::SetUp() {
  TransportTest::SetUp();
  // After a fatal failure in the base SetUp the hosts are left as they are and the test stops
  // there.
  if (HasFatalFailure())
    return;
  SetHosts(host(), host());
}

void ReportTest::TearDown() {
  // A thread left running would write into a virtual PC that is gone.
  EXPECT_TRUE(WaitForUploadThreads(10000));
  TransportTest::TearDown();
}

// Both settings are written first, and LoadProductValues then rereads them, so ServiceHost() and
// DownloadHost() return the new values.
void ReportTest::SetHosts(const std::string& service_host, const std::string& download_host) {
  SetSetting("ServiceHost", service_host);
  SetSetting("DownloadHost", download_host);
  LoadProductValues();
}

std::vector<std::string> ReportTest::Uploaded(const std::string& kind) const {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error_code overload, a kind folder that does not exist gives an empty list instead of
  // throwing.
  for (const auto& entry : fs::directory_iterator(fs::path(service_->uploads_path()) / kind, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());  // the service numbers them as they come
  return names;
}

std::string ReportTest::UploadedBytes(const std::string& kind, const std::string& name) const {
  return ServiceContent::ReadHostFile((fs::path(service_->uploads_path()) / kind / name).string());
}

std::vector<std::string> ReportTest::Installs() const {
  std::vector<std::string> lines;
  std::ifstream in(fs::path(service_->uploads_path()) / "installs.log");
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

}  // namespace tav::testing
