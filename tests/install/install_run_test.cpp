// Installations as the user runs them: the sample catalog of the default
// PC built into its database, tavrolin-cli scan, the packages put where a
// download leaves them, tavrolin-cli install (with the real stub64
// companion on the 64-bit PC), and a second scan. Bad input included: a
// corrupt archive, a package
// deleted after its download, a ".status" or ".pre" cut in half, an
// installation killed half-way.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>

#include "core/ini_file.h"
#include "core/text_utils.h"
#include "install/installer_wait_times.h"
#include "matching/package_key.h"
#include "platform/shell_folders.h"
#include "tests/support/temp_machine.h"
#include "tests/tools/dbtool_run.h"

namespace tav {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ReadHost;
using testing::RunDbtool;
using testing::RunProgram;
using testing::WriteHost;

// The default PC with its catalog's database, scanned once.
class InstallRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The installer programs' waits of tavrolin-cli, shortened.
    setenv(kInstallerWaitDivisorVariable, "20", 1);
    catalog_ = folder_.path() + "/catalog";
    const auto made = RunDbtool({"catalog", "--profile", Profile(), "--out", catalog_});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    expected_ = json::parse(ReadHost(catalog_ + "/expected.json"));
    const std::string db = folder_.path() + "/drivers.db";
    const auto built = RunDbtool({"build", "--catalog", catalog_, "--out", db, "--arch", "64",
                                  "--os", "7", "--date", "2020-01-15"});
    ASSERT_EQ(built.exit_code, 0) << built.err;
    json profile = json::parse(ReadHost(Profile()));
    for (const json& value : json::parse(ReadHost(catalog_ + "/registry.json")))
      profile["registry"].push_back(value);
    json hosts = {{"key", "HKCU\\SOFTWARE\\Tavrolin"}, {"values", json::array()}};
    for (const char* name : {"ServiceHost", "DownloadHost"})
      hosts["values"].push_back({{"name", name}, {"type", "REG_SZ"}, {"data", "127.0.0.1:9"}});
    profile["registry"].push_back(hosts);
    pc_ = std::make_unique<testing::TempMachine>(profile);
    std::string app_data, documents;
    ASSERT_TRUE(platform::GetShellFolder(platform::csidl::kAppData, &app_data));
    ASSERT_TRUE(platform::GetShellFolder(platform::csidl::kPersonal, &documents));
    work_windows_ = app_data + "\\Tavrolin\\";
    work_ = pc_->Host(app_data + "\\Tavrolin") + "/";
    downloads_ = pc_->Host(documents + "\\Tavrolin\\Drivers") + "/";
    WriteHost(work_ + "Drivers64.db", ReadHost(db));
    Scan();
  }

  static std::string Profile() {
    return std::string(TAVROLIN_SOURCE_DIR) + "/data/machines/win7-x64.json";
  }

  // The PC's service address answers nothing, so the scan's update fails
  // and the scan runs on the database in place, which its exit code says.
  void Scan() {
    const auto scan = RunProgram("tavrolin-cli", {"scan"}, pc_->root());
    ASSERT_EQ(scan.exit_code, 3) << scan.out << scan.err;
  }

  // The packages the scan offers, by file name.
  std::map<std::string, std::string> Offered() const {
    std::map<std::string, std::string> offered;
    const TMemIniFile scan(work_windows_ + "Scan.ini");
    for (const std::string& section : scan.ReadSections()) {
      const std::string name = scan.ReadString(section, "FName", "");
      if (!name.empty())
        offered[name] = scan.ReadString(section, "EnumKey", "");
    }
    return offered;
  }

  // A package as its download leaves it: the file under its key.
  void Download(const std::string& file_name) {
    fs::create_directories(downloads_);
    fs::copy_file(catalog_ + "/" + file_name, downloads_ + PackageKey(file_name),
                  fs::copy_options::overwrite_existing);
  }

  testing::ToolResult Install(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"install"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("--no");
    return RunProgram("tavrolin-cli", all, pc_->root());
  }

  std::string Status(const std::string& file_name, const char* key) const {
    return TMemIniFile(work_windows_ + PackageKey(file_name) + ".status")
        .ReadString("Settings", key, "");
  }

  testing::TempFolder folder_;
  std::string catalog_, work_, work_windows_, downloads_;
  json expected_;
  std::unique_ptr<testing::TempMachine> pc_;
};

// How many of a package's devices show their new driver only after a
// restart (the profile's driver_setup), and how many it has.
std::pair<int, int> LaterDevices(const json& expected,
                                 const json& profile,
                                 const std::string& name) {
  int later = 0, all = 0;
  for (const auto& [device, e] : expected["devices"].items()) {
    if (e.value("package", json()).is_string() && e["package"] == name) {
      ++all;
      for (const json& id : profile["driver_setup"]["seen_after_reboot"])
        later += EqualsIgnoreCase(id.get<std::string>(), device) ? 1 : 0;
    }
  }
  return {later, all};
}

TEST_F(InstallRunTest, EveryInfPackageIsInstalledAndTheNextScanLacksIt) {
  const json profile = json::parse(ReadHost(Profile()));
  const std::map<std::string, std::string> offered = Offered();
  ASSERT_FALSE(offered.empty());
  for (const auto& [name, device] : offered)
    Download(name);
  const auto run = Install({"--all"});
  EXPECT_NE(run.out.find("Please restart your PC"), std::string::npos) << run.out << run.err;
  int waiting = 0;
  for (const auto& [name, device] : offered) {
    // The catalog's installer programs install the INF through the PC.
    const auto [later, all] = LaterDevices(expected_, profile, name);
    const bool seen = later < all;  // some device shows the new driver at once
    EXPECT_EQ(Status(name, "Status"), seen ? "Installed" : "Pending") << name << run.out;
    EXPECT_EQ(Status(name, "CheckAfterRestart"), later > 0 ? "1" : "0") << name;
    waiting += later > 0 ? 1 : 0;
    const std::string dul = ReadHost(work_ + PackageKey(name) + ".dul");
    EXPECT_NE(dul.find("[Settings]\r\nVersion=11"), std::string::npos) << name;
    const char* outcome = seen ? "Install success" : "Check after reboot";
    EXPECT_NE(dul.find(outcome), std::string::npos) << name;
    // The setup log's new lines from the first one, brackets as braces.
    EXPECT_NE(dul.find("[DevLogs]\r\n>>>  {{Device Install"), std::string::npos) << name;
  }
  EXPECT_GE(waiting, 1);
  EXPECT_NE(run.out.find("Check after reboot"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Installed, reboot required"), std::string::npos) << run.out;

  // The restart, then the program's start settles the waiting packages.
  const auto reboot = testing::RunTool({"reboot"}, testing::OnMachine(pc_->root()));
  ASSERT_EQ(reboot.exit_code, 0) << reboot.err;
  Scan();
  const std::map<std::string, std::string> again = Offered();
  for (const auto& [name, device] : offered) {
    EXPECT_EQ(Status(name, "Status"), "Installed") << name;
    EXPECT_EQ(Status(name, "CheckAfterRestart"), "0") << name;
    EXPECT_EQ(again.count(name), 0u) << name;
    if (LaterDevices(expected_, profile, name).first > 0) {
      const std::string dul = ReadHost(work_ + PackageKey(name) + ".dul");
      EXPECT_NE(dul.find("DetectedAfterRestart=1"), std::string::npos) << name;
      EXPECT_NE(dul.find("-snapshot-restart]"), std::string::npos) << name;
    }
  }
}

TEST_F(InstallRunTest, BadInputGetsAClearOutcomeAndLosesNothing) {
  const std::map<std::string, std::string> offered = Offered();
  std::vector<std::string> names;
  for (const auto& [name, device] : offered) {
    if (name.find("setup") == std::string::npos)
      names.push_back(name);
  }
  ASSERT_GE(names.size(), 4u);
  for (const std::string& name : names)
    Download(name);
  // A corrupt archive: its bytes cut in half.
  const std::string corrupt = downloads_ + PackageKey(names[0]);
  const std::string bytes = ReadHost(corrupt);
  WriteHost(corrupt, bytes.substr(0, bytes.size() / 2));
  // A package deleted after its download.
  fs::remove(downloads_ + PackageKey(names[1]));
  // A ".status" cut in half.
  const std::string status = work_ + PackageKey(names[2]) + ".status";
  const std::string status_text = ReadHost(status);
  WriteHost(status, status_text.substr(0, status_text.size() / 2));
  // A ".pre" cut in half: its devices are lost with it, so the package
  // leaves the list and is refused by name; its download stays.
  const std::string pre = work_ + PackageKey(names[3]) + ".pre";
  const std::string pre_text = ReadHost(pre);
  WriteHost(pre, pre_text.substr(0, pre_text.find("-scan]") + 3));

  const auto run = Install({names[0], names[1], names[2], names[3]});
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("no driver package \"" + names[3] + "\""), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(downloads_ + PackageKey(names[3])));
  struct Row {
    const std::string& name;
    const char* status;
    const char* check;
  };
  const Row rows[] = {
      {names[0], "None", ""},        // the extraction failed: cancelled
      {names[1], "None", ""},        // file not found: cancelled
      {names[2], "Installed", "0"},  // the status file is written whole again
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Status(row.name, "Status"), row.status) << row.name << "\n" << run.out;
    EXPECT_EQ(Status(row.name, "CheckAfterRestart"), row.check) << row.name;
  }
  EXPECT_NE(run.out.find("Cancelled"), std::string::npos) << run.out;
  // No half-written work file: every ".status" reads whole.
  for (const auto& entry : fs::directory_iterator(work_)) {
    const std::string file = entry.path().filename().string();
    EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
  }
}

TEST_F(InstallRunTest, AnInstallationCutShortIsSettledByTheCheckAfterTheReboot) {
  const std::map<std::string, std::string> offered = Offered();
  std::string name;
  for (const auto& [file, device] : offered) {
    if (file.find("setup") == std::string::npos && file.find("installer") == std::string::npos)
      name = file;
  }
  ASSERT_FALSE(name.empty());
  Download(name);
  // The program is killed when its installer runs: the companion stands for
  // it, a program that ends its parent.
  const auto probe = testing::RunTool({"path", "%ProgramFiles(x86)%\\Tavrolin\\stub64.exe"},
                                      testing::OnMachine(pc_->root()));
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  const std::string stub = Trim(probe.out);
  const std::string original = ReadHost(stub);
  WriteHost(stub, "#!/bin/sh\nkill -9 $PPID\n");
  fs::permissions(stub, fs::perms::owner_all);
  const auto killed = Install({name});
  EXPECT_NE(killed.exit_code, 0);
  EXPECT_EQ(Status(name, "CheckAfterRestart"), "1") << killed.out;
  EXPECT_TRUE(fs::exists(work_ + PackageKey(name) + ".restart"));
  WriteHost(stub, original);

  // A start before the reboot leaves it waiting; the reboot settles it.
  Scan();
  EXPECT_EQ(Status(name, "CheckAfterRestart"), "1");
  const auto reboot = testing::RunTool({"reboot"}, testing::OnMachine(pc_->root()));
  ASSERT_EQ(reboot.exit_code, 0) << reboot.err;
  EXPECT_FALSE(fs::exists(work_ + PackageKey(name) + ".restart"));
  Scan();
  EXPECT_EQ(Status(name, "CheckAfterRestart"), "0");
}

}  // namespace
}  // namespace tav
