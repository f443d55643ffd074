// The installation's own cases of the default PC's sample catalog, each on
// a real virtual PC with tavrolin-cli and the stub64 companion as real
// processes: a network adapter's question, the cascade that starts at
// [DefaultInstall] for a device without FullHID, one INF shared by two
// devices with and without FullHID, an unsigned package where signatures
// are enforced, and packages that cannot be installed at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ini_file.h"
#include "core/text_utils.h"
#include "matching/package_key.h"
#include "tests/install/catalog_pc.h"

namespace tav {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::Occurrences;
using testing::ReadHost;
using testing::WriteHost;

class InstallCasesTest : public testing::CatalogPcTest {
 protected:
  // The case's devices as the ".pre" of its package lists them: instance ID
  // and FullHID.
  std::map<std::string, bool> PreDevices(const std::string& name) const {
    std::map<std::string, bool> devices;
    const TMemIniFile pre(work_windows_ + PackageKey(name) + ".pre");
    for (const std::string& section : pre.ReadSections()) {
      if (EndsWith(section, "-scan"))
        devices[pre.ReadString(section, "EnumKey", "")] = pre.ReadBool(section, "FullHID", false);
    }
    return devices;
  }

  // The device's driver service as its profile entry names it, lower-cased.
  std::string ServiceOf(const std::string& instance_id) const {
    const json profile = json::parse(ReadHost(Profile()));
    for (const json& d : profile["devices"]) {
      if (d.value("instance_id", "") == instance_id)
        return ToLowerAscii(d.value("service", ""));
    }
    return {};
  }

  std::string Device(const std::string& case_name, size_t index = 0) const {
    const json& devices = Case(case_name)["devices"];
    return devices.size() > index ? devices[index].get<std::string>() : std::string();
  }

  // The setup log's lines written since `before`.
  std::string NewSetupLog(const std::string& before) const {
    const std::string now = SetupLog();
    return now.size() >= before.size() ? now.substr(before.size()) : now;
  }
};

TEST_F(InstallCasesTest, ANetworkAdapterAsksFirstNoCancelsAndYesInstalls) {
  const std::string name = PackageOf("network-adapter");
  const std::string device = Device("network-adapter");
  ASSERT_FALSE(name.empty());
  ASSERT_EQ(Case("network-adapter")["install"], "Cancelled");
  Download(name);
  const std::string status = ReadHost(work_ + PackageKey(name) + ".status");
  const std::string version = DriverValue(device, "DriverVersion");
  const std::string setup_log = SetupLog();

  const auto no = Install({name}, "--no");
  EXPECT_EQ(no.exit_code, 1) << no.out << no.err;
  EXPECT_NE(no.out.find("Your internet connection will be temporary closed. Are you sure you "
                        "want to continue installation? No"),
            std::string::npos)
      << no.out;
  EXPECT_NE(no.out.find("  Cancelled\n"), std::string::npos) << no.out;
  // Nothing was written: the status file, the device's storage and driver,
  // the setup log, the package and its (never made) extraction folder.
  EXPECT_EQ(ReadHost(work_ + PackageKey(name) + ".status"), status);
  EXPECT_FALSE(fs::exists(work_ + PackageKey(name) + ".restart"));
  EXPECT_EQ(Stored(device, "InstalledVersion"), "");
  EXPECT_EQ(DriverValue(device, "DriverVersion"), version);
  EXPECT_EQ(SetupLog(), setup_log);
  EXPECT_TRUE(fs::exists(downloads_ + PackageKey(name)));
  EXPECT_FALSE(fs::exists(downloads_ + PackageKey(name).substr(0, PackageKey(name).size() - 4)));
  const std::string log = InstallLog(name);
  EXPECT_NE(log.find("isNetworkDisable: Cancelled"), std::string::npos) << log;
  EXPECT_NE(log.find("Install cancelled"), std::string::npos) << log;
  EXPECT_EQ(log.find("InstallInfDriver"), std::string::npos) << log;

  const auto yes = Install({name}, "--yes");
  EXPECT_EQ(yes.exit_code, 0) << yes.out << yes.err;
  EXPECT_NE(yes.out.find("continue installation? Yes"), std::string::npos) << yes.out;
  EXPECT_NE(yes.out.find("  Installed\n"), std::string::npos) << yes.out;
  EXPECT_EQ(Status(name, "Status"), "Installed");
  EXPECT_EQ(Stored(device, "InstalledStatus"), "1");
  EXPECT_NE(DriverValue(device, "DriverVersion"), version);
  EXPECT_NE(InstallLog(name).find("UpdateDriverForPlugAndPlayDevices success, RebootRequired=0"),
            std::string::npos)
      << InstallLog(name);
}

// Without FullHID the cascade skips the hardware-ID method and starts at
// [DefaultInstall]; run with the redirection off, its driver file reaches
// the native System32, where the device's driver is.
TEST_F(InstallCasesTest, WithoutFullHidTheCascadeStartsAtDefaultInstallAndUpdatesTheDevice) {
  const std::string name = PackageOf("default-install");
  const std::string device = Device("default-install");
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(PreDevices(name), (std::map<std::string, bool>{{device, false}}));
  Download(name);
  const std::string setup_log = SetupLog();
  const auto run = Install({name});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("  Installed\n"), std::string::npos) << run.out;

  const std::string log = InstallLog(name);
  EXPECT_NE(log.find(".inf, HardwareId=\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Trying UpdateDriverForPlugAndPlayDevices"), std::string::npos) << log;
  EXPECT_NE(log.find("IsAnyDeviceUpdated: detected by FilesHash"), std::string::npos) << log;
  EXPECT_NE(log.find("InstallHinfSection success"), std::string::npos) << log;
  EXPECT_EQ(log.find("DiInstallDriver"), std::string::npos) << log;
  const std::string added = NewSetupLog(setup_log);
  EXPECT_EQ(Occurrences(added, "[Install Section (DefaultInstall) - "), 1u) << added;
  EXPECT_EQ(Occurrences(added, "[Device Install"), 0u) << added;

  // The device's driver file is the package's now, in the native folder
  // and not in the 32-bit one.
  const std::string file = ServiceOf(device) + ".sys";
  EXPECT_TRUE(
      StartsWith(ReadHost(NativeDriverFile(file)), "dummy file x64/" + file + " of " + name))
      << file;
  EXPECT_FALSE(fs::exists(pc_->root() + "/drives/C/Windows/SysWOW64/drivers/" + file));
  EXPECT_EQ(Status(name, "Status"), "Installed");
  EXPECT_EQ(Status(name, "CheckAfterRestart"), "0");
  EXPECT_EQ(Stored(device, "InstalledStatus"), "1");
  Scan();
  EXPECT_EQ(Offered().count(name), 0u);
}

// One INF for two devices: without FullHID the installer's key is the INF
// alone, so it is installed once; with FullHID on both the key holds each
// hardware ID, so it is installed once per device.
TEST_F(InstallCasesTest, OneInfForTwoDevicesIsInstalledOncePerKey) {
  struct Row {
    const char* case_name;
    bool full_hid;
    size_t installations;    // "InstallInfDriver: begin:" lines
    const char* setup_name;  // the setup-log section each installation writes
  };
  const Row rows[] = {
      {"shared-inf-reduced-ids", false, 1, "[Install Section (DefaultInstall) - "},
      {"one-package-two-devices", true, 2,
       "[Device Install (UpdateDriverForPlugAndPlayDevices) - "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.case_name);
    const std::string name = PackageOf(row.case_name);
    ASSERT_FALSE(name.empty());
    const std::string a = Device(row.case_name, 0), b = Device(row.case_name, 1);
    EXPECT_EQ(PreDevices(name),
              (std::map<std::string, bool>{{a, row.full_hid}, {b, row.full_hid}}));
    Download(name);
    const std::string setup_log = SetupLog();
    const auto run = Install({name});
    EXPECT_NE(run.out.find("  " + Case(row.case_name)["install"].get<std::string>() + "\n"),
              std::string::npos)
        << run.out;
    const std::string log = InstallLog(name);
    const std::string added = NewSetupLog(setup_log);
    EXPECT_EQ(Occurrences(log, "InstallInfDriver: begin: FName="), row.installations) << log;
    EXPECT_EQ(Occurrences(added, row.setup_name), row.installations) << added;
    if (row.full_hid) {
      // Each installation names its device's hardware ID.
      const TMemIniFile pre(work_windows_ + PackageKey(name) + ".pre");
      for (const std::string& section : pre.ReadSections()) {
        if (!EndsWith(section, "-scan"))
          continue;
        const std::string id = pre.ReadString(section, "HardIdRaw", "");
        EXPECT_EQ(Occurrences(log, ", HardwareId=" + id + "\r\n"), 1u) << id << log;
        EXPECT_EQ(Occurrences(added, row.setup_name + id + "]"), 1u) << id;
      }
    } else {
      EXPECT_EQ(Occurrences(log, ", HardwareId=\r\n"), 1u) << log;
      // The one [DefaultInstall] put both devices' driver files in place.
      for (const std::string& device : {a, b}) {
        const std::string file = ServiceOf(device) + ".sys";
        EXPECT_TRUE(StartsWith(ReadHost(NativeDriverFile(file)), "dummy file x64/" + file)) << file;
      }
    }
    for (const std::string& device : {a, b})
      EXPECT_EQ(Stored(device, "InstalledStatus"), "1") << device;
  }
}

// 64-bit Windows 7 refuses an INF without a catalogue for a device: the
// companion's UpdateDriverForPlugAndPlayDevices fails with 0xE000022F and
// the INF's [DefaultInstall] decides.
TEST_F(InstallCasesTest, AnUnsignedPackageFailsInTheCompanionAndALaterMethodDecides) {
  const std::string name = PackageOf("unsigned-package");
  const std::string device = Device("unsigned-package");
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(PreDevices(name), (std::map<std::string, bool>{{device, true}}));
  Download(name);
  const std::string setup_log = SetupLog();
  const std::string version = DriverValue(device, "DriverVersion");
  const auto run = Install({name});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("  Installed\n"), std::string::npos) << run.out;

  const std::string log = InstallLog(name);
  const char* lines[] = {
      "InstallInfDriver PARAMS: Trying UpdateDriverForPlugAndPlayDevices x64",
      "CreateProcessAndWait: begin: Path=C:\\Program Files (x86)\\Tavrolin\\stub64.exe, "
      "Param=install \"",
      "InstallInfDriver MESS: UpdateDriverForPlugAndPlayDevices x64 fail PARAMS: Stub64 error "
      "LAST_ERR (-536870353, E000022F)",
      "UpdateDriverForPlugAndPlayDevices x64 message: UpdateDriverForPlugAndPlayDevices failed: "
      "0xE000022F ERROR_NO_CATALOG_FOR_OEM_INF driver unsigned",
      "InstallInfDriver PARAMS: UpdateDriverForPlugAndPlayDevices nothing changed",
      "InstallInfDriver PARAMS: InstallHinfSection success",
  };
  size_t at = 0;
  for (const char* line : lines) {
    at = log.find(line, at);
    EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    if (at == std::string::npos)
      break;
  }
  const std::string added = NewSetupLog(setup_log);
  EXPECT_NE(added.find("[Exit status: FAILURE(0xe000022f)]"), std::string::npos) << added;
  EXPECT_EQ(Occurrences(added, "[Install Section (DefaultInstall) - "), 1u) << added;
  // The driver stays the signed one; the device's file is the package's.
  EXPECT_EQ(DriverValue(device, "DriverVersion"), version);
  const std::string file = ServiceOf(device) + ".sys";
  EXPECT_TRUE(StartsWith(ReadHost(NativeDriverFile(file)), "dummy file x64/" + file)) << file;
  EXPECT_EQ(Status(name, "Status"), "Installed");
}

// A package that cannot be installed is cancelled before anything runs,
// with the reason in the log.
TEST_F(InstallCasesTest, APackageWithoutItsFileOrItsDevicesIsCancelled) {
  const std::string gone = PackageOf("newer-by-version");
  const std::string lost = PackageOf("installer-program");
  ASSERT_FALSE(gone.empty());
  ASSERT_FALSE(lost.empty());
  Download(lost);
  // The ".pre" keeps the package's devices under another package's name.
  const std::string pre = work_ + PackageKey(lost) + ".pre";
  WriteHost(pre, ReplaceAll(ReadHost(pre), "PackageName=" + PackageKey(lost),
                            "PackageName=another_package.zip"));
  struct Row {
    const std::string& name;
    std::string line;
  };
  const Row rows[] = {
      {gone, "InstallDriverLL MESS: file not found: C:\\Users\\"},
      {lost, "InstallDriverLL MESS: no devices found: " + lost},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string status = ReadHost(work_ + PackageKey(row.name) + ".status");
    const std::string log_before = ProgramLog();
    const auto run = Install({row.name});
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("  Cancelled\n"), std::string::npos) << run.out;
    const std::string log = ProgramLog().substr(log_before.size());
    EXPECT_NE(log.find(row.line), std::string::npos) << log;
    EXPECT_NE(log.find("InstallDriverLL MESS: Install cancelled"), std::string::npos) << log;
    EXPECT_EQ(log.find("InstallInfDriver"), std::string::npos) << log;
    EXPECT_EQ(ReadHost(work_ + PackageKey(row.name) + ".status"), status);
    EXPECT_FALSE(fs::exists(work_ + PackageKey(row.name) + ".restart"));
  }
}

// Windows XP (32-bit, no device properties): the cascade without FullHID
// starts at [DefaultInstall], whose files need no redirection there, and
// a shared INF is installed once.
class XpInstallCasesTest : public InstallCasesTest {
 protected:
  XpInstallCasesTest() { profile_ = "winxp-x86"; }
};

TEST_F(XpInstallCasesTest, WithoutFullHidDefaultInstallUpdatesTheDevicesOnce) {
  for (const char* case_name : {"default-install", "shared-inf-reduced-ids"}) {
    SCOPED_TRACE(case_name);
    const std::string name = PackageOf(case_name);
    ASSERT_FALSE(name.empty());
    Download(name);
    const std::string setup_log = SetupLog();
    const auto run = Install({name});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("  Installed\n"), std::string::npos) << run.out;
    const std::string log = InstallLog(name);
    EXPECT_EQ(Occurrences(log, "InstallInfDriver: begin: FName="), 1u) << log;
    EXPECT_NE(log.find(".inf, HardwareId=\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("InstallHinfSection success"), std::string::npos) << log;
    // setupapi.log's own form: "#-199 Install Section (DefaultInstall) - ".
    const std::string added = NewSetupLog(setup_log);
    EXPECT_EQ(Occurrences(added, "#-199 Install Section (DefaultInstall) - "), 1u) << added;
    for (const json& device : Case(case_name)["devices"]) {
      const std::string file = ServiceOf(device.get<std::string>()) + ".sys";
      EXPECT_TRUE(StartsWith(ReadHost(NativeDriverFile(file)), "dummy file x86/" + file)) << file;
      EXPECT_EQ(Stored(device.get<std::string>(), "InstalledStatus"), "1");
    }
    EXPECT_EQ(Status(name, "Status"), "Installed");
  }
}

}  // namespace
}  // namespace tav
