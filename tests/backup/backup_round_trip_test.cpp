// A backup of every device of the default PC, then changes to some of the
// drivers' files and registry keys, then a restore of the whole backup:
// the PC's driver files and device keys are exactly as they were. Once
// with folders and once with zip archives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "backup/backup_devices_page.h"
#include "backup/backup_options_page.h"
#include "backup/backup_run.h"
#include "backup/restore_backups_page.h"
#include "backup/restore_drivers_page.h"
#include "backup/restore_run.h"
#include "core/ini_file.h"
#include "core/text_utils.h"
#include "platform/registry.h"
#include "tests/backup/backup_fixture.h"

namespace tav::testing {
namespace {

using platform::RegAccess;
using platform::RegistryKey;
using platform::RegRoot;
using platform::RegValue;
using ::testing::HasSubstr;

// Every value below a key: "path|name" → type and data.
using RegistrySnapshot = std::map<std::string, std::pair<uint32_t, std::vector<uint8_t>>>;

// Walks the key and every subkey below it, depth first, under HKEY_LOCAL_MACHINE. A key that
// cannot be opened adds nothing, so a tree that is missing gives an empty part of the snapshot
// rather than a failure. Each entry is keyed by the case-folded path and value name, so a restore
// that only changes letter case still compares equal.
void SnapshotKey(const std::string& path, RegistrySnapshot* snapshot) {
  RegistryKey key;
  if (key.Open(RegRoot::kLocalMachine, path, RegAccess::kRead) != 0)
    return;
  std::vector<std::string> names;
  key.EnumValues(&names);
  for (const std::string& name : names) {
    RegValue value;
    key.QueryValue(name, &value);
    (*snapshot)[FoldCase(path) + "|" + FoldCase(name)] = {static_cast<uint32_t>(value.type),
                                                          value.data};
  }
  std::vector<std::string> subkeys;
  key.EnumSubKeys(&subkeys);
  for (const std::string& sub : subkeys)
    SnapshotKey(path + "\\" + sub, snapshot);
}

// Records the two trees the test edits and compares, the device instances under Enum and the
// driver keys under Control\Class, in one map. Their paths differ, so entries from the two trees
// never collide.
RegistrySnapshot DeviceKeys() {
  RegistrySnapshot snapshot;
  SnapshotKey("SYSTEM\\CurrentControlSet\\Enum", &snapshot);
  SnapshotKey("SYSTEM\\CurrentControlSet\\Control\\Class", &snapshot);
  return snapshot;
}

// What differs between two maps of names, one line a name.
template <typename Map>
std::string Differences(const Map& before, const Map& after) {
  std::string out;
  for (const auto& [name, value] : before) {
    const auto it = after.find(name);
    if (it == after.end())
      out += "\n  lost: " + name;
    else if (it->second != value)
      out += "\n  changed: " + name;
  }
  for (const auto& [name, value] : after) {
    if (!before.contains(name))
      out += "\n  added: " + name;
  }
  return out;
}

// Parameterised by BackupType, so every TEST_P below runs once with folders and once with zip
// archives.
class BackupRoundTripTest : public BackupFixture, public ::testing::WithParamInterface<BackupType> {
 protected:
  // Drives the backup pages in the order the program shows them: devices, then options, then the
  // run. An ASSERT here only leaves this helper, and the test itself goes on after a failure.
  void BackUpEverything(BackupType type) {
    BackupDevicesPage devices(pages());
    devices.Enter();
    devices.CheckAll(true);
    ASSERT_TRUE(devices.Next());
    BackupOptionsPage options(pages());
    options.Enter(devices.CheckedCount());
    options.SetName("Everything");
    options.SetType(type);
    ASSERT_TRUE(options.CreateBackup());
    BackupRun run(pages(), devices, options);
    ASSERT_EQ(run.Run(), BackupRun::Outcome::kCompleted);
    EXPECT_EQ(static_cast<int>(run.rows().size()), devices.RowCount());
    // Beyond the two registry exports each, the drivers' own files.
    EXPECT_GT(run.files_copied(), 3 * devices.RowCount());
  }

  // Expects the backup list to hold only the backup just made. It takes row 0, checks every driver
  // in it, and sets each dialog's answer before the call that asks the question. The restore is
  // confirmed and the reboot declined, so the run ends without restarting the machine.
  void RestoreEverything() {
    RestoreBackupsPage backups(pages());
    backups.Enter();
    ASSERT_EQ(backups.rows().size(), 1u);
    const std::string name = backups.Next(0);
    ASSERT_EQ(name, "Everything");
    RestoreDriversPage drivers(pages());
    drivers.Enter(name);
    drivers.CheckAll(true);
    dialogs_.Answer("restore the driver(s)?", true);
    ASSERT_TRUE(drivers.RestoreDrivers());
    dialogs_.Answer("reboot your PC now?", false);
    RestoreRun run(pages(), drivers);
    run.Run();
    // Run()'s own result is not checked; success is judged by this count and, in the test, by the
    // last information dialog.
    EXPECT_GT(run.restored(), 0);
  }
};

TEST_P(BackupRoundTripTest, RestoreGivesBackTheSavedFilesAndKeys) {
  // The PC holds the INFs its drivers came from and the files they name.
  pages().GetDeviceList();
  // The baseline is taken after the device list is read, so later comparisons measure only what
  // the backup and the restore did.
  const std::string windows_host = MachineHostPath(pc_, windows());
  const auto files_before = FilesBelow(windows_host);
  const RegistrySnapshot keys_before = DeviceKeys();

  BackUpEverything(GetParam());
  // Only a folder backup leaves Log.txt at a plain path. Its [Files] list must name the INF and
  // the driver under Sysnative, although the test edits it under System32.
  if (GetParam() == BackupType::kFolders) {
    EXPECT_THAT(pc_.ReadFile(backup_folder() + "Everything\\PCI bus\\Log.txt"),
                HasSubstr("\r\n[Files]\r\nC:\\Windows\\inf\\machine.inf\r\n"
                          "C:\\Windows\\Sysnative\\drivers\\pci.sys\r\n"));
  }
  // An empty vector means the backup showed no information dialog.
  EXPECT_EQ(dialogs_.TakeInformations(), std::vector<std::string>());
  EXPECT_EQ(FilesBelow(windows_host), files_before) << "the backup changed the PC";

  // Changed in place (same size), changed, removed, and keys changed or lost.
  const std::string pci = windows() + "System32\\drivers\\pci.sys";
  // XOR with a nonzero value always changes byte 100 while keeping the file's size, so only a
  // content comparison can see this edit. The ASSERT makes sure that index exists.
  std::string patched = ReadMachineFile(pci);
  ASSERT_GT(patched.size(), 100u);
  patched[100] ^= 0x20;
  WriteMachineFile(pci, patched);
  WriteMachineFile(windows() + "System32\\WdfCoInstaller01009.dll", "another library");
  std::filesystem::remove(MachineHostPath(pc_, windows() + "System32\\drivers\\disk.sys"));
  std::filesystem::remove(MachineHostPath(pc_, windows() + "inf\\machine.inf"));
  {
    RegistryKey key;
    // Edits both device trees. In the Enum instance, one value is changed and another deleted; in
    // the class key, one value is overwritten. A return of 0 means the key opened.
    ASSERT_EQ(key.Open(RegRoot::kLocalMachine, "SYSTEM\\CurrentControlSet\\Enum\\ACPI\\PNP0A08\\0",
                       RegAccess::kWrite),
              0);
    key.SetValue("DeviceDesc", RegValue::String("Changed bus"));
    key.DeleteValue("Service");
    RegistryKey driver;
    ASSERT_EQ(driver.Open(RegRoot::kLocalMachine,
                          "SYSTEM\\CurrentControlSet\\Control\\Class\\"
                          "{4D36E97D-E325-11CE-BFC1-08002BE10318}\\0000",
                          RegAccess::kWrite),
              0);
    driver.SetValue("DriverVersion", RegValue::String("9.9.9.9"));
  }
  // Proves the edits took effect; without these checks, a clean comparison after the restore would
  // show nothing.
  ASSERT_NE(FilesBelow(windows_host), files_before);
  ASSERT_NE(DeviceKeys(), keys_before);

  RestoreEverything();
  EXPECT_EQ(dialogs_.TakeInformations().back().find("driver(s) was successfully restored!") !=
                std::string::npos,
            true);
  // The differences are spelled out so that a failure names each file or key that did not come
  // back.
  const std::string files_diff = Differences(files_before, FilesBelow(windows_host));
  EXPECT_TRUE(files_diff.empty()) << "files after the restore:" << files_diff;
  const std::string keys_diff = Differences(keys_before, DeviceKeys());
  EXPECT_TRUE(keys_diff.empty()) << "device keys after the restore:" << keys_diff;
}

INSTANTIATE_TEST_SUITE_P(Types,
                         BackupRoundTripTest,
                         ::testing::Values(BackupType::kFolders, BackupType::kZipArchives),
                         [](const auto& info) {
                           // The suffix becomes part of each test's name, for example
                           // Types/BackupRoundTripTest.RestoreGivesBackTheSavedFilesAndKeys/Folders.
                           return info.param == BackupType::kFolders ? "Folders" : "ZipArchives";
                         });

}  // namespace
}  // namespace tav::testing
