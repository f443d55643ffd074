/*
 * Gives each transport test a clean proxy environment, a temporary machine, a running program core
 * with 5-second system timeouts, and a tavrolin-service process serving content_; TearDown stops
 * logging and then releases them in reverse order. Helpers read program.log from the work folder,
 * send fault rules to the service and write settings the program reads.
 */
#include "tests/net/transport_fixture.h"

#include <stdlib.h>

#include "core/core_params.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "net/service_hosts.h"
#include "net/transport_state.h"
#include "platform/file_system.h"
#include "tests/support/program_core.h"
#include "tests/support/program_log.h"

namespace tav::testing {

namespace {

// Removes the proxy variables in both cases, so an inherited proxy cannot route requests away from
// the local service.
void ClearProxyEnvironment() {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    unsetenv(name);
  }
}

}  // namespace

void TransportTest::SetUp() {
  ClearProxyEnvironment();
  pc_ = std::make_unique<TempMachine>(Profile());
  StartProgramCore();
  log_folder_ = GetFolders().work;
  SetSystemTimeouts({5000, 5000});
  LoadProductValues();
  service_ = std::make_unique<ServiceProcess>(content_.root(), ServiceArgs());
  // An assertion failure in SetUp skips the test body.
  ASSERT_TRUE(service_->ok()) << "tavrolin-service did not start from " << ServicePath();
}

void TransportTest::TearDown() {
  XLog::Stop();
  // A service that ended by itself failed the requests it was serving
  // without a word to the client; its own output says why.
  if (service_ && service_->pid() > 0) {
    // A nonzero exit from the service fails the test and prints the service's own output.
    EXPECT_EQ(service_->Stop(), 0) << "tavrolin-service:\n" << service_->ErrorOutput();
  }
  service_.reset();
  // The service is released before the machine.
  pc_.reset();
}

std::vector<std::string> TransportTest::Log() {
  return ProgramLogLines(log_folder_ + "program.log");
}

int TransportTest::CountLog(std::string_view part) {
  return CountLinesWith(Log(), part);
}

std::string TransportTest::LogText() {
  return LogListing(Log());
}

void TransportTest::Faults(const nlohmann::json& rules) {
  // Wrapped in {"rules": ...}; the assertion returns only from this helper, and the calling test
  // goes on.
  ASSERT_TRUE(service_->SetFaults({{"rules", rules}}));
}

void TransportTest::SetSetting(std::string_view name, std::string_view value) {
  RegWriteString(kSettingsRoot, kSettingsKey, name, value);
}

void TransportTest::SetBoolSetting(std::string_view name, bool value) {
  RegWriteBool(kSettingsRoot, kSettingsKey, name, value);
}

std::string TransportTest::Download(std::string_view name) const {
  return GetFolders().download + std::string(name);
}

bool TransportTest::PcFileExists(const std::string& windows_path) const {
  return platform::FileExists(windows_path);
}

std::vector<AccessLine> TransportTest::AccessFor(const std::string& path, size_t count) {
  return service_->AccessFor(path, count);
}

}  // namespace tav::testing
