// Driver installation on the virtual PC as Windows carries it out: the
// driver key and properties it writes, the errors it reports, files in use
// and the restart that finishes the installation.
#include "vpc/setup/driver_setup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/registry.h"
#include "tests/support/temp_machine.h"
#include "vpc/current_pc.h"
#include "vpc/setup/reboot.h"
#include "vpc/virtual_pc.h"

namespace tav {
namespace {

using vpc::SetupOutcome;

// Hardware ID that names the target device and, through Inf's default id, the model the INF offers
// for it; the tests expect the machine's existing driver for this device to have ProviderName
// "Microsoft" until an installation succeeds.
constexpr const char* kTimer = "ACPI\\PNP0100";
// Instance path under Enum that DriverValue reads; it has to be the instance TempMachine gives the
// default profile's timer, or every DriverValue call returns an empty string.
constexpr const char* kTimerInstance = "ACPI\\PNP0100\\4&1d401fb5&0";

// Builds a small INF: version_extra goes inside [Version] right after DriverVer, so passing
// "CatalogFile=t.cat\r\n" gives the package a catalogue and "" leaves it without one. decoration
// sets the Models suffix and id sets the matched hardware ID. The install section stays
// Install.NTamd64 whatever the decoration, so Inf(x, "NTx86") offers no model a 64-bit machine can
// use.
std::string Inf(const std::string& version_extra,
                const std::string& decoration = "NTamd64",
                const std::string& id = kTimer) {
  // DIRID 12 is System32\drivers, where contimer.sys is expected later. The AddReg flag 0x10001
  // writes a REG_DWORD under HKR, which is the driver key. %P% resolves through [Strings] to
  // "Contoso", the expected ProviderName.
  return "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=System\r\n"
         "ClassGuid={4D36E97D-E325-11CE-BFC1-08002BE10318}\r\nProvider=%P%\r\n"
         "DriverVer=03/04/2021,5.6.7.8\r\n" +
         version_extra + "[Manufacturer]\r\n%P%=Models," + decoration + "\r\n[Models." +
         decoration + "]\r\n\"Contoso Timer\"=Install," + id +
         "\r\n[DestinationDirs]\r\nDefaultDestDir=12\r\n"
         "[Install.NTamd64]\r\nCopyFiles=Files\r\nAddReg=Reg\r\n"
         "[Files]\r\ncontimer.sys\r\n[Reg]\r\nHKR,,TimerMode,0x10001,3\r\n"
         "[Strings]\r\nP=\"Contoso\"\r\n";
}

// Follows the device's Driver value, a path relative to Control\Class, from the Enum instance to
// its driver key, then returns the named value read there.
std::string DriverValue(const std::string& name) {
  platform::RegistryKey device;
  // The same RegValue first holds the Driver path and is then overwritten by the value being
  // looked up.
  platform::RegValue value;
  if (device.Open(platform::RegRoot::kLocalMachine,
                  std::string("SYSTEM\\CurrentControlSet\\Enum\\") + kTimerInstance,
                  platform::RegAccess::kRead) != 0 ||
      device.QueryValue("Driver", &value) != 0) {
    // A missing instance or Driver value gives an empty string, so the comparisons fail with a
    // readable message instead of stopping the test.
    return {};
  }
  platform::RegistryKey driver;
  if (driver.Open(platform::RegRoot::kLocalMachine,
                  "SYSTEM\\CurrentControlSet\\Control\\Class\\" + value.AsString(),
                  platform::RegAccess::kRead) != 0 ||
      driver.QueryValue(name, &value) != 0) {
    return {};
  }
  // DWORDs come back as decimal text, so TimerMode written as 3 compares equal to "3"; every other
  // type goes through AsString.
  return value.type == platform::RegType::kDword ? std::to_string(value.AsDword())
                                                 : value.AsString();
}

TEST(DriverSetupTest, AnInstallationWritesTheDriverAsWindowsDoes) {
  testing::TempMachine pc;
  const std::string inf = pc.WriteFile("C:\\pkg\\timer.inf", Inf("CatalogFile=timer.cat\r\n"));
  pc.WriteFile("C:\\pkg\\contimer.sys", "driver");
  vpc::VirtualPc& machine = vpc::CurrentPc::Get();
  // Empty options mean no WOW64 caller; the device is chosen by hardware ID and the INF by its
  // path on the virtual C: drive.
  const SetupOutcome outcome = vpc::UpdateDriverForDevices(machine, {}, kTimer, inf);
  ASSERT_EQ(outcome.error, 0u);
  EXPECT_FALSE(outcome.reboot);
  const std::string oem = DriverValue("InfPath");
  // InfPath holds the name the INF was copied under; rfind with position 0 only checks that the
  // name starts with "oem".
  EXPECT_EQ(oem.rfind("oem", 0), 0u) << oem;
  EXPECT_EQ(DriverValue("InfSection"), "Install.NTamd64");
  // InfSectionExt is just the platform decoration of the chosen section, ".NTamd64" taken from
  // "Install.NTamd64".
  EXPECT_EQ(DriverValue("InfSectionExt"), ".NTamd64");
  EXPECT_EQ(DriverValue("DriverVersion"), "5.6.7.8");
  EXPECT_EQ(DriverValue("ProviderName"), "Contoso");
  // DriverVer "03/04/2021" is stored without leading zeros and with dashes, giving "3-4-2021".
  EXPECT_EQ(DriverValue("DriverDate"), "3-4-2021");
  // MatchingDeviceId is the lower-case form of the matched ID "ACPI\PNP0100".
  EXPECT_EQ(DriverValue("MatchingDeviceId"), "acpi\\pnp0100");
  EXPECT_EQ(DriverValue("TimerMode"), "3");
  EXPECT_EQ(pc.ReadFile("C:\\Windows\\System32\\drivers\\contimer.sys"), "driver");
  EXPECT_NE(pc.ReadFile("C:\\Windows\\inf\\setupapi.dev.log").find("[Exit status: SUCCESS]"),
            std::string::npos);
  // The same INF again keeps its oemNN name.
  ASSERT_EQ(vpc::InstallDriverPackage(machine, {}, inf).error, 0u);
  EXPECT_EQ(DriverValue("InfPath"), oem);
}

// Each case builds a fresh machine from its own profile and checks two things: the returned
// Windows code, and that the existing driver key still names "Microsoft", so nothing was written.
TEST(DriverSetupTest, FailuresCarryWindowsCodes) {
  struct Case {
    const char* name;
    std::string inf;
    bool write_file;
    // Goes into the first member of the options, making the call look like a 32-bit caller on
    // 64-bit Windows.
    bool wow64;
    nlohmann::json profile;
    uint32_t error;
  } const cases[] = {
      {"no device with the ID", Inf("CatalogFile=t.cat\r\n", "NTamd64", "ACPI\\NOPE"), true, false,
       nlohmann::json::object(), vpc::kSetupErrorNoSuchDevinst},
      {"no models for this platform", Inf("CatalogFile=t.cat\r\n", "NTx86"), true, false,
       nlohmann::json::object(), vpc::kSetupErrorNoCompatDrivers},
      {"a 32-bit caller on 64-bit Windows", Inf("CatalogFile=t.cat\r\n"), true, true,
       nlohmann::json::object(), vpc::kSetupErrorInWow64},
      {"unsigned where signatures are enforced",
       Inf(""),
       true,
       false,
       {{"driver_setup", {{"enforce_signatures", true}}}},
       vpc::kSetupErrorNoCatalogForOemInf},
      {"a file of CopyFiles missing", Inf("CatalogFile=t.cat\r\n"), false, false,
       nlohmann::json::object(), vpc::kErrorFileNotFound},
      {"no [Version]", "[Manufacturer]\r\nA=B\r\n", true, false, nlohmann::json::object(),
       vpc::kSetupErrorWrongInfStyle},
  };
  for (const Case& c : cases) {
    testing::TempMachine pc(c.profile);
    const std::string inf = pc.WriteFile("C:\\pkg\\timer.inf", c.inf);
    if (c.write_file)
      pc.WriteFile("C:\\pkg\\contimer.sys", "driver");
    // The "no device" case asks for ACPI\NOPE, the ID its INF offers, so the INF does match a
    // model but no device carries that ID; every other case targets kTimer.
    const bool other_id = c.inf.find("ACPI\\NOPE") != std::string::npos;
    const SetupOutcome outcome = vpc::UpdateDriverForDevices(vpc::CurrentPc::Get(), {c.wow64},
                                                             other_id ? "ACPI\\NOPE" : kTimer, inf);
    EXPECT_EQ(outcome.error, c.error) << c.name;
    EXPECT_EQ(DriverValue("ProviderName"), "Microsoft") << c.name;
  }
}

TEST(DriverSetupTest, FilesInUseFinishAtTheNextRestart) {
  // files_in_use makes the driver file count as in use, so copying it has to wait for a restart.
  testing::TempMachine pc({{"driver_setup", {{"files_in_use", true}}}});
  // An "old" copy is placed first so the test can tell that nothing replaces it before the
  // restart.
  pc.WriteFile("C:\\Windows\\System32\\drivers\\contimer.sys", "old");
  const std::string inf = pc.WriteFile("C:\\pkg\\timer.inf", Inf("CatalogFile=t.cat\r\n"));
  pc.WriteFile("C:\\pkg\\contimer.sys", "new");
  vpc::VirtualPc& machine = vpc::CurrentPc::Get();
  // The boot time before the call, so a later value proves that RebootPc really restarted the
  // machine.
  const uint64_t boot = machine.BootTimeMs();
  const SetupOutcome outcome = vpc::UpdateDriverForDevices(machine, {}, kTimer, inf);
  ASSERT_EQ(outcome.error, 0u);
  EXPECT_TRUE(outcome.reboot);
  // Success with reboot set leaves both the file and the driver key as they were until the
  // restart.
  EXPECT_EQ(pc.ReadFile("C:\\Windows\\System32\\drivers\\contimer.sys"), "old");
  EXPECT_EQ(DriverValue("ProviderName"), "Microsoft");
  const vpc::RebootReport report = vpc::RebootPc(machine);
  // The restart does the single deferred file move and finishes the single pending driver
  // installation, after which the new file and the Contoso driver key appear.
  EXPECT_EQ(report.moves, 1);
  EXPECT_EQ(report.drivers, 1);
  EXPECT_GT(machine.BootTimeMs(), boot);
  EXPECT_EQ(pc.ReadFile("C:\\Windows\\System32\\drivers\\contimer.sys"), "new");
  EXPECT_EQ(DriverValue("ProviderName"), "Contoso");
}

TEST(DriverSetupTest, DefaultInstallRunsWithThePlatformSuffix) {
  testing::TempMachine pc;
  // The INF has both DefaultInstall and DefaultInstall.NTamd64, so choosing the decorated one has
  // to prefer the platform suffix. DIRID 11 sends tool.dll to System32.
  const std::string inf = pc.WriteFile(
      "C:\\pkg\\tool.inf",
      "[Version]\r\nSignature=\"$Windows NT$\"\r\n[DefaultInstall]\r\nCopyFiles=F\r\n"
      "[DefaultInstall.NTamd64]\r\nCopyFiles=F\r\nAddReg=R\r\n[DestinationDirs]\r\nF=11\r\n"
      "[F]\r\ntool.dll\r\n[R]\r\nHKLM,SOFTWARE\\Contoso,Mode,,fast\r\n");
  pc.WriteFile("C:\\pkg\\tool.dll", "tool");
  std::string actual;
  uint32_t error = 0;
  ASSERT_TRUE(
      vpc::ActualSectionToInstall(vpc::CurrentPc::Get(), inf, "DefaultInstall", &actual, &error));
  EXPECT_EQ(actual, "DefaultInstall.NTamd64");
  // Called with the undecorated name, it still runs the NTamd64 section, which the copied tool.dll
  // confirms.
  EXPECT_EQ(vpc::RunInfSection(vpc::CurrentPc::Get(), inf, "DefaultInstall").error, 0u);
  EXPECT_EQ(pc.ReadFile("C:\\Windows\\System32\\tool.dll"), "tool");
  EXPECT_FALSE(vpc::ActualSectionToInstall(vpc::CurrentPc::Get(), inf, "Missing", &actual, &error));
  // A section that does not exist at all reports kSetupErrorSectionNotFound.
  EXPECT_EQ(error, vpc::kSetupErrorSectionNotFound);
}

}  // namespace
}  // namespace tav
