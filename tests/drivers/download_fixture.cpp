/*
 * Builds the environment for the package download tests and provides the rows those tests watch.
 * RecordingRow implements DownloadRow by turning each report into a text event. Each event goes
 * both into the row's own list and into the fixture's shared journal, prefixed with the row's
 * name. SetUp clears proxy variables, builds the temporary PC from Profile() and starts the
 * program core. It then starts the service on the content root and writes its host into the
 * settings. TearDown undoes this in reverse: rows first, so their threads are let go, then the
 * wait for threads, the log, the service and the PC.
 */
#include "tests/drivers/download_fixture.h"

#include <stdlib.h>

#include <algorithm>

#include "core/core_params.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "drivers/download_slots.h"
#include "matching/package_key.h"
#include "net/service_hosts.h"
#include "net/transport_state.h"
#include "tests/support/program_core.h"
#include "tests/support/program_log.h"

namespace tav::testing {

namespace {

// Long enough for a transfer that waits out the transport's 60 s timeout.
constexpr uint32_t kDownloadsTimeoutMs = 120000;

// Both the lower- and upper-case spelling of each proxy variable are unset, since either may be
// present in the environment the tests run in.
void ClearProxyEnvironment() {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    unsetenv(name);
  }
}

}  // namespace

RecordingRow::RecordingRow(std::string name,
                           std::unique_ptr<TDriverPackageEntry> package,
                           std::vector<std::string>* journal)
    : name_(std::move(name)), package_(std::move(package)), journal_(journal) {}

// As a destroyed row of the result list: the thread is let go and stopped.
RecordingRow::~RecordingRow() {
  // Only a row whose thread has not yet reported its end still holds a handle. The row is released
  // from that thread before the thread is stopped.
  if (thread_) {
    thread_.ReleaseRow();
    thread_.Terminate();
  }
}

// Row "a" reporting position 0 adds "position 0" to its own events and "a position 0" to the
// journal. That is how order across rows is checked.
void RecordingRow::Record(const std::string& event) {
  events_.push_back(event);
  journal_->push_back(name_ + " " + event);
}

void RecordingRow::SetProgressMaximum(int32_t maximum) {
  maximum_ = maximum;
  Record("maximum " + std::to_string(maximum));
}

// The hook runs after the event is recorded, so a test acting in the middle of a download (for
// example calling set_gone) already sees this position in the row's lists.
void RecordingRow::SetProgressPosition(int32_t position) {
  position_ = position;
  Record("position " + std::to_string(position));
  if (on_position)
    on_position(*this);
}

void RecordingRow::SetProgressCaption(const std::string& caption) {
  caption_ = caption;
  Record("caption " + caption);
}

void RecordingRow::ShowDownloaded() {
  Record("downloaded");
}

void RecordingRow::ShowNotDownloaded() {
  Record("not downloaded");
}

void RecordingRow::RefreshSummary() {
  Record("refresh");
}

void RecordingRow::CountFailedDownload() {
  ++failed_;
  Record("failed count");
}

// The handle is cleared only when it is the one this row started, so an end reported for another
// handle leaves the current one in place. The event is recorded either way.
void RecordingRow::DownloadThreadEnded(const DownloadHandle& thread) {
  if (thread_ == thread)
    thread_ = {};
  Record("thread ended");
}

void RecordingRow::StartDownload() {
  // The handle is stored before Start, so an end reported by the thread compares equal in
  // DownloadThreadEnded and clears it.
  thread_ = DownloadHandle(this);
  thread_.Start();
}

bool RecordingRow::Has(const std::string& event) const {
  // An exact match against the row's own events only, not the shared journal.
  return std::find(events_.begin(), events_.end(), event) != events_.end();
}

void DownloadTest::SetUp() {
  ClearProxyEnvironment();
  // The temporary PC must exist before the program core starts, so the core finds its folders and
  // settings on it.
  pc_ = std::make_unique<TempMachine>(Profile());
  testing::StartProgramCore();
  LoadProductValues();
  service_ = std::make_unique<ServiceProcess>(content_.root());
  // A failed start ends SetUp here, and the test body does not run.
  ASSERT_TRUE(service_->ok()) << "tavrolin-service did not start from " << ServicePath();
  RegWriteString(kSettingsRoot, kSettingsKey, "ServiceHost", service_->host());
  // Product values are loaded a second time so the ServiceHost just written is picked up.
  LoadProductValues();
}

void DownloadTest::TearDown() {
  // Clearing the rows first runs each destructor, which releases and stops its still-running
  // thread before the wait below. The wait is bounded by kDownloadsTimeoutMs.
  rows_.clear();
  EXPECT_TRUE(WaitForDownloadThreads(kDownloadsTimeoutMs));
  XLog::Stop();
  service_.reset();
  pc_.reset();
}

std::unique_ptr<TDriverPackageEntry> DownloadTest::Package(const std::string& file_name,
                                                           const std::string& md5) {
  auto package = std::make_unique<TDriverPackageEntry>();
  package->FileName = file_name;
  package->Key = PackageKey(file_name);
  package->Md5Hash = md5;
  return package;
}

RecordingRow& DownloadTest::AddRow(const std::string& name,
                                   std::unique_ptr<TDriverPackageEntry> package) {
  // The row keeps a pointer to the fixture's journal. The returned reference stays valid as more
  // rows are added, because the vector moves only the unique_ptrs, not the rows.
  rows_.push_back(std::make_unique<RecordingRow>(name, std::move(package), &journal_));
  return *rows_.back();
}

void DownloadTest::WaitForDownloads() {
  // On timeout the program log listing is attached to the failure message.
  ASSERT_TRUE(WaitForDownloadThreads(kDownloadsTimeoutMs)) << LogText();
}

void DownloadTest::Faults(const nlohmann::json& rules) {
  // The rules are wrapped as {"rules": rules} before being handed to the service.
  ASSERT_TRUE(service_->SetFaults({{"rules", rules}}));
}

std::vector<std::string> DownloadTest::Log() {
  // The log file is reread on every call, so CountLog and LogText see lines written since the last
  // call.
  return ProgramLogLines(GetFolders().core_work + "program.log");
}

int DownloadTest::CountLog(std::string_view part) {
  return CountLinesWith(Log(), part);
}

std::string DownloadTest::LogText() {
  return LogListing(Log());
}

std::string DownloadTest::Target(const std::string& key) const {
  // The key is appended without a separator, so the download folder path must already end with
  // one.
  return GetFolders().download + key;
}

std::vector<AccessLine> DownloadTest::AccessFor(const std::string& path, size_t count) {
  return service_->AccessFor(path, count);
}

}  // namespace tav::testing
