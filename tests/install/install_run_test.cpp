// Installations as the user runs them: every package of the default PC's
// sample catalog installed as the main job does, each ending as the catalog
// designs it, and a second scan. Bad input included: a corrupt archive, a
// package deleted after its download, a ".status" or ".pre" cut in half, an
// installation killed half-way.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "core/ini_file.h"
#include "core/text_utils.h"
#include "matching/package_key.h"
#include "tests/install/catalog_pc.h"

namespace tav {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ReadHost;
using testing::RunDbtool;
using testing::RunProgram;
using testing::WriteHost;

class InstallRunTest : public testing::CatalogPcTest {};

// What the catalog designs the installation of a package to end with when
// its questions are answered No.
std::string DesignedInstall(const json& expected, const std::string& name) {
  for (const auto& [device, e] : expected["devices"].items()) {
    if (e.value("package", json()) == name && e.value("install", json()).is_string())
      return e["install"].get<std::string>();
  }
  return {};
}

// The outcome line tavrolin-cli prints after each package's key.
std::map<std::string, std::string> Outcomes(const std::string& out) {
  std::map<std::string, std::string> outcomes;
  std::string key;
  for (const std::string& line : Split(ReplaceAll(out, "\r", ""), '\n')) {
    if (line.empty())
      continue;
    if (line[0] != ' ' && line.find(' ') == std::string::npos)
      key = line;
    else if (!key.empty() && StartsWith(line, "  "))
      outcomes[key] = Trim(line);
  }
  return outcomes;
}

TEST_F(InstallRunTest, EveryPackageEndsAsDesignedAndTheNextScanLacksTheInstalledOnes) {
  const std::map<std::string, std::string> offered = Offered();
  ASSERT_FALSE(offered.empty());
  for (const auto& [name, device] : offered)
    Download(name);
  const auto run = Install({"--all"});
  EXPECT_NE(run.out.find("Please restart your PC"), std::string::npos) << run.out << run.err;
  const std::map<std::string, std::string> outcomes = Outcomes(run.out);
  std::set<std::string> designs;
  for (const auto& [name, device] : offered) {
    const std::string design = DesignedInstall(expected_, name);
    designs.insert(design);
    EXPECT_EQ(outcomes.count(PackageKey(name)) ? outcomes.at(PackageKey(name)) : "", design)
        << name << "\n"
        << run.out;
    const std::string dul = ReadHost(work_ + PackageKey(name) + ".dul");
    EXPECT_NE(dul.find("[Settings]\r\nVersion=11"), std::string::npos) << name;
    if (design == "Cancelled") {
      // Nothing of the installation is written.
      EXPECT_EQ(Status(name, "Status"), "None") << name;
      EXPECT_EQ(Status(name, "InstallTime"), "") << name;
      continue;
    }
    const bool seen = design != "Check after reboot";  // a device shows its new driver at once
    EXPECT_EQ(Status(name, "Status"), seen ? "Installed" : "Pending") << name << run.out;
    EXPECT_EQ(Status(name, "CheckAfterRestart"), design == "Installed" ? "0" : "1") << name;
    EXPECT_NE(dul.find(seen ? "Install success" : "Check after reboot"), std::string::npos) << name;
    // The setup log's new lines from the first one, brackets as braces.
    EXPECT_NE(dul.find("[DevLogs]\r\n>>>  {{"), std::string::npos) << name;
  }
  for (const char* design :
       {"Installed", "Installed, reboot required", "Check after reboot", "Cancelled"})
    EXPECT_EQ(designs.count(design), 1u) << design;

  // The restart, then the program's start settles the waiting packages.
  const auto reboot = testing::RunTool({"reboot"}, testing::OnMachine(pc_->root()));
  ASSERT_EQ(reboot.exit_code, 0) << reboot.err;
  Scan();
  const std::map<std::string, std::string> again = Offered();
  for (const auto& [name, device] : offered) {
    const std::string design = DesignedInstall(expected_, name);
    if (design == "Cancelled") {
      EXPECT_EQ(again.count(name), 1u) << name;
      continue;
    }
    EXPECT_EQ(Status(name, "Status"), "Installed") << name;
    EXPECT_EQ(Status(name, "CheckAfterRestart"), "0") << name;
    EXPECT_EQ(again.count(name), 0u) << name;
    if (design == "Check after reboot") {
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
  // A package the companion installs: its first method runs stub64.
  const std::string name = PackageOf("newer-by-version");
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
