// A new PC holds its drivers as Windows left them: every INF its devices'
// drivers name in the "inf" folder, the driver each service loads in
// System32\drivers, and for third-party packages their catalogue and
// co-installer; each INF names those files as real INFs do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/pc_setup.h"
#include "tests/support/temp_machine.h"

namespace tav::vpc {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The INFs the profile's drivers name, children included, in lower case.
void InfNames(const nlohmann::json& devices, std::set<std::string>* names) {
  for (const nlohmann::json& device : devices) {
    if (device.contains("driver") && device["driver"].contains("inf_path")) {
      std::string name = device["driver"]["inf_path"];
      for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      names->insert(name);
    }
    if (device.contains("children"))
      InfNames(device["children"], names);
  }
}

TEST(DriverFilesTest, EveryInfOfTheProfileIsThereWithTheFilesItNames) {
  testing::TempMachine pc;
  const std::string windows = pc.root() + "/drives/C/Windows/";
  std::set<std::string> infs;
  InfNames(nlohmann::json::parse(testing::DefaultProfileText())["devices"], &infs);
  ASSERT_GT(infs.size(), 40u);
  for (const std::string& inf : infs)
    EXPECT_TRUE(fs::is_regular_file(windows + "inf/" + inf)) << inf;

  const std::string machine = Read(windows + "inf/machine.inf");
  EXPECT_THAT(machine, HasSubstr("[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=System\r\n"
                                 "Provider=%Provider%\r\nDriverVer=06/21/2006,6.1.7601.17514\r\n"
                                 "LayoutFile=layout.inf\r\n"));
  EXPECT_THAT(machine, HasSubstr("[Models.NTamd64]\r\n%Device0%=PCI_DRV,*pnp0a08\r\n"));
  EXPECT_THAT(machine, HasSubstr("[PCI_DRV.CopyFiles]\r\npci.sys,,,0x00000100\r\n"));
  EXPECT_THAT(Read(windows + "System32/drivers/pci.sys"), ::testing::StartsWith("MZ"));
  EXPECT_FALSE(fs::exists(windows + "SysWOW64/drivers/pci.sys")) << "64-bit drivers only";

  const std::string oem = Read(windows + "inf/oem2.inf");
  EXPECT_THAT(oem, HasSubstr("CatalogFile=oem2.cat\r\n"));
  EXPECT_THAT(oem, HasSubstr("HKR,,CoInstallers32,0x00010000,\"WdfCoInstaller01009.dll,"));
  EXPECT_TRUE(
      fs::exists(windows + "System32/CatRoot/{F750E6C3-38EE-11D1-85E5-00C04FC295EE}/oem2.cat"));
  EXPECT_TRUE(fs::exists(windows + "System32/WdfCoInstaller01009.dll"));
}

TEST(DriverFilesTest, AThirtyTwoBitWindowsListsItsModelsWithoutADecoration) {
  nlohmann::json profile = nlohmann::json::parse(testing::DefaultProfileText());
  profile["os"]["64bit"] = false;
  testing::TempMachine pc(profile);
  const std::string machine = Read(pc.root() + "/drives/C/Windows/inf/machine.inf");
  EXPECT_THAT(machine, HasSubstr("%Provider%=Models\r\n\r\n[Models]\r\n"));
}

}  // namespace
}  // namespace tav::vpc
