// Failures of the command-line tool that must say so: a database update
// that could not reach the service, a database that cannot be read, a
// virtual PC whose profile is garbage. Each says what happened, and the
// exit code says it too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/shell_folders.h"
#include "tests/support/temp_machine.h"
#include "tests/tools/dbtool_run.h"

namespace tav {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using testing::ReadHost;
using testing::RunDbtool;
using testing::WriteHost;

constexpr const char* kClosedPort = "127.0.0.1:9";

class CliFailuresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string profile = std::string(TAVROLIN_SOURCE_DIR) + "/data/machines/win7-x64.json";
    const std::string catalog = folder_.path() + "/catalog";
    ASSERT_EQ(RunDbtool({"catalog", "--profile", profile, "--out", catalog}).exit_code, 0);
    database_ = folder_.path() + "/drivers.db";
    ASSERT_EQ(RunDbtool({"build", "--catalog", catalog, "--out", database_, "--arch", "64", "--os",
                         "7", "--date", "2020-01-15"})
                  .exit_code,
              0);
    json machine = json::parse(ReadHost(profile));
    json hosts = {{"key", "HKCU\\SOFTWARE\\Tavrolin"}, {"values", json::array()}};
    for (const char* name : {"ServiceHost", "DownloadHost"})
      hosts["values"].push_back({{"name", name}, {"type", "REG_SZ"}, {"data", kClosedPort}});
    machine["registry"].push_back(hosts);
    pc_ = std::make_unique<testing::TempMachine>(machine);
    std::string app_data;
    ASSERT_TRUE(platform::GetShellFolder(platform::csidl::kAppData, &app_data));
    installed_ = pc_->Host(app_data + "\\Tavrolin\\Drivers64.db");
  }

  testing::TempFolder folder_;
  std::string database_;
  std::unique_ptr<testing::TempMachine> pc_;
  std::string installed_;  // the PC's database, a host path
};

// The sample database is too small for the quick check, so every run
// updates it; with the service unreachable the update fails, and the
// previous database is used again.
TEST_F(CliFailuresTest, AnUnreachableServiceIsReportedWithTheDatabaseUsedInstead) {
  WriteHost(installed_, ReadHost(database_));
  const testing::ProgramResult update =
      testing::RunProgram("tavrolin-cli", {"update"}, pc_->root());
  EXPECT_EQ(update.exit_code, 1) << update.out << update.err;
  EXPECT_THAT(update.err, HasSubstr("The driver database update failed: the service " +
                                    std::string(kClosedPort) + " could not be reached.\n"));
  EXPECT_THAT(update.err, HasSubstr("The driver database of 2020-01-15 stays in use.\n"));
  EXPECT_THAT(update.out, ::testing::Not(HasSubstr("is in place")));

  const testing::ProgramResult scan = testing::RunProgram("tavrolin-cli", {"scan"}, pc_->root());
  EXPECT_EQ(scan.exit_code, 3) << scan.out << scan.err;
  EXPECT_THAT(scan.err, HasSubstr("The driver database of 2020-01-15 stays in use.\n"));
  EXPECT_THAT(scan.out, HasSubstr("Scan finished: "));
}

// A database that cannot be read is no database: the scan fails and says
// why, instead of reporting no outdated driver.
TEST_F(CliFailuresTest, ABrokenDatabaseFailsTheScan) {
  for (const std::string& broken : {std::string(), std::string(65536, '\0'), std::string("junk")}) {
    SCOPED_TRACE(broken.size());
    WriteHost(installed_, broken);
    const testing::ProgramResult scan = testing::RunProgram("tavrolin-cli", {"scan"}, pc_->root());
    EXPECT_NE(scan.exit_code, 0) << scan.out << scan.err;
    EXPECT_THAT(scan.err, HasSubstr("The driver database update failed: the service"));
    EXPECT_THAT(scan.out, ::testing::Not(HasSubstr("Scan finished")));
  }
}

TEST(CliProfileTest, AGarbageProfileIsAClearErrorWithANormalExitCode) {
  const char* kProfiles[] = {"{ garbage", "[1, 2]", "null", R"({"os": 5})",
                             R"({"os": {"user_name": "../.."}})"};
  for (const char* text : kProfiles) {
    SCOPED_TRACE(text);
    testing::TempFolder folder;
    WriteHost(folder.path() + "/machine.json", text);
    const testing::ProgramResult list =
        testing::RunProgram("tavrolin-cli", {"list"}, folder.path());
    EXPECT_EQ(list.exit_code, 1) << list.out << list.err;
    EXPECT_THAT(list.err, HasSubstr("tavrolin: virtual PC: "));
  }
}

}  // namespace
}  // namespace tav
