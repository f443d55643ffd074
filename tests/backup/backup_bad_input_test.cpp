// Damaged or hostile input loses nothing: a catalogue cut short or not
// UTF-8, a driver without its log, a damaged zip or one whose items lead
// outside its driver folder, a registry export naming keys that are not the
// driver's. Each gives a clear message or a skipped driver; the catalogue
// and the other backups stay as they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backup/backup_catalogue.h"
#include "backup/backup_deletion_page.h"
#include "backup/backup_devices_page.h"
#include "backup/backup_options_page.h"
#include "backup/backup_run.h"
#include "backup/restore_backups_page.h"
#include "backup/restore_drivers_page.h"
#include "backup/restore_run.h"
#include "core/file_utils.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "tests/backup/backup_fixture.h"
#include "tests/backup/saved_backup.h"
#include "tests/support/test_archive.h"

namespace tav::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Text of the question a restore asks before it starts; each restore test answers it Yes before
// calling RestoreAll, whose EXPECT_TRUE on RestoreDrivers relies on that answer.
constexpr const char* kConfirm = "Are you sure to wish you restore the driver(s)?";

// Adds two whole-flow helpers to the shared fixture: one backup made through steps 1 and 2 as a
// user would make it, and one restore of every driver of a backup, reduced to its row statuses.
class BackupBadInputTest : public BackupFixture {
 protected:
  // The overrides reach the virtual PC through BackupFixture's pc_; BackupDriveTest uses them to
  // declare its drives.
  explicit BackupBadInputTest(const nlohmann::json& overrides = nlohmann::json::object())
      : BackupFixture(overrides) {}

  // Raw bytes of the catalogue, so tests can compare it byte for byte, leading bytes and non-UTF-8
  // bytes included.
  std::string Catalogue() const { return pc_.ReadFile(backup_folder() + "Backups.ini"); }

  // Each call replaces the pages kept from the last call. A refusal by CreateBackup and a failed
  // run both come back as kFailed, so tests tell them apart by the messages they collect.
  BackupRun::Outcome BackUpFirstDevice(const std::string& name,
                                       BackupType type = BackupType::kFolders,
                                       bool all = false) {
    devices_ = std::make_unique<BackupDevicesPage>(pages());
    devices_->Enter();
    // With all, every row is checked; otherwise only the first row of the first group.
    if (all)
      devices_->CheckAll(true);
    else
      devices_->SetChecked({0, 0}, true);
    options_ = std::make_unique<BackupOptionsPage>(pages());
    options_->Enter(devices_->CheckedCount());
    options_->SetName(name);
    options_->SetType(type);
    // The run is never started when step 2 refuses the name or the folder.
    if (!options_->CreateBackup())
      return BackupRun::Outcome::kFailed;
    BackupRun run(pages(), *devices_, *options_);
    return run.Run();
  }

  // Each row becomes "driver: status", for example "Missing: Skipped", in the order of the run's
  // rows.
  std::vector<std::string> RestoreAll(const std::string& name) {
    RestoreDriversPage drivers(pages());
    drivers.Enter(name);
    drivers.CheckAll(true);
    EXPECT_TRUE(drivers.RestoreDrivers());
    RestoreRun run(pages(), drivers);
    run.Run();
    std::vector<std::string> statuses;
    for (const RestoreRun::Row& row : run.rows())
      statuses.push_back(row.driver + ": " + row.status);
    return statuses;
  }

  std::unique_ptr<BackupDevicesPage> devices_;
  std::unique_ptr<BackupOptionsPage> options_;
};

TEST_F(BackupBadInputTest, ACatalogueCutShortKeepsWhatItHoldsAndTakesNewSections) {
  const std::string whole = CatalogueSection("Old-A", "Old", "A", 0, "01-01-2020") +
                            CatalogueSection("Old-B", "Old", "B", 0, "01-01-2020");
  // The same three leading bytes the program writes at the start of Backups.ini, then the text
  // with its last 30 characters dropped, which cuts into the end of the Old-B section.
  const std::string cut = "\xEF\xBB\xBF" + whole.substr(0, whole.size() - 30);
  pc_.WriteFile(backup_folder() + "Backups.ini", cut);
  // The Old backup needs its folder on disk as well as its sections.
  ASSERT_TRUE(XFile::ForceDirectories(backup_folder() + "Old\\A"));
  WriteDeviceList({PcDevice("PCI bus", 0)});
  ASSERT_EQ(BackUpFirstDevice("New"), BackupRun::Outcome::kCompleted);
  const std::string saved = Catalogue();
  EXPECT_THAT(saved, HasSubstr(CatalogueSection("Old-A", "Old", "A", 0, "01-01-2020")));
  // Exactly what survives of Old-B, from its header up to the cut (length whole.size() - 30 minus
  // the header's offset), must still be there after the new section is added.
  EXPECT_THAT(saved, HasSubstr(whole.substr(whole.find("[Old-B]"),
                                            whole.size() - 30 - whole.find("[Old-B]"))));
  // A new section is named after the backup and the driver: "New-PCI bus".
  EXPECT_THAT(saved, HasSubstr("[New-PCI bus]"));
  RestoreBackupsPage backups(pages());
  backups.Enter();
  // Old-A and Old-B belong to one backup, so the two rows are Old and New, with Old first.
  ASSERT_EQ(backups.rows().size(), 2u);
  EXPECT_EQ(backups.rows()[0].caption, backup_folder() + "Old");
}

TEST_F(BackupBadInputTest, ACatalogueThatIsNotUtf8IsNeverRewritten) {
  const std::string bytes = CatalogueSection("Caf\xE9-A", "Caf\xE9", "A", 0);
  pc_.WriteFile(backup_folder() + "Backups.ini", bytes);
  // The folder's name uses the byte spelling that Next(0) is expected to return at the end, not
  // the catalogue's spelling; deletion must leave this folder and restore must still find it.
  ASSERT_TRUE(XFile::ForceDirectories(backup_folder() + "Caf\xC3\xA9\\A"));
  WriteDeviceList({PcDevice("PCI bus", 0)});
  // The refusal comes before anything is written: one message, no New folder, the catalogue
  // unchanged.
  EXPECT_EQ(BackUpFirstDevice("New"), BackupRun::Outcome::kFailed);
  const auto messages = dialogs_.TakeInformations();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0], HasSubstr("Backups.ini\" is damaged (it is not UTF-8 text)"));
  EXPECT_FALSE(platform::DirectoryExists(backup_folder() + "New"));
  EXPECT_EQ(Catalogue(), bytes);

  // The deletion does not rewrite it either.
  BackupDeletionPage deletion(pages());
  deletion.Enter();
  ASSERT_EQ(deletion.rows().size(), 1u);
  deletion.CheckAll(true);
  // Deletion is confirmed, so only the damaged catalogue can stop it.
  dialogs_.Answer("delete the driver(s)?", true);
  deletion.Delete();
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre(HasSubstr("is damaged")));
  EXPECT_TRUE(platform::DirectoryExists(backup_folder() + "Caf\xC3\xA9\\A"));
  EXPECT_EQ(Catalogue(), bytes);

  // Its backups can still be restored: reading it loses nothing.
  RestoreBackupsPage backups(pages());
  backups.Enter();
  // Next(0) returning the backup's name shows the catalogue was read even though it could not be
  // rewritten.
  EXPECT_EQ(backups.Next(0), "Caf\xC3\xA9");
}

TEST_F(BackupBadInputTest, ADriverWithoutAUsableLogIsSkipped) {
  // Sysnative is resolved to the PC's System32 by MachineHostPath, the same path the drivers'
  // x.sys would be restored to.
  const std::string target = windows() + "Sysnative\\drivers\\x.sys";
  // Three ways a log can be unusable: Missing has the driver file but no Log.txt, Short's log ends
  // before any [Files] list, and Empty has an empty log and no driver file.
  ASSERT_TRUE(XFile::ForceDirectories(backup_folder() + "Mine\\Missing"));
  pc_.WriteFile(backup_folder() + "Mine\\Missing\\x.sys", "x");
  pc_.WriteFile(backup_folder() + "Mine\\Short\\x.sys", "x");
  pc_.WriteFile(backup_folder() + "Mine\\Short\\Log.txt", "[General Info]\r\nDriverName=Short\r\n");
  pc_.WriteFile(backup_folder() + "Mine\\Empty\\Log.txt", "");
  pc_.WriteFile(backup_folder() + "Backups.ini",
                CatalogueSection("Mine-Missing", "Mine", "Missing", 0) +
                    CatalogueSection("Mine-Short", "Mine", "Short", 0) +
                    CatalogueSection("Mine-Empty", "Mine", "Empty", 0));
  dialogs_.Answer(kConfirm, true);
  EXPECT_THAT(RestoreAll("Mine"),
              ElementsAre("Missing: Skipped", "Short: Skipped", "Empty: Skipped"));
  // No restore reached the machine, and no fixed wait was requested by the run.
  EXPECT_FALSE(MachineFileExists(target));
  EXPECT_THAT(pauses_, IsEmpty());
}

TEST_F(BackupBadInputTest, ADamagedArchiveOrOneLeadingOutsideItsFolderIsRefused) {
  const std::string drivers = windows() + "Sysnative\\drivers\\";
  // A real saved driver next to the bad ones; the Sideways archive tries to overwrite its n.sys.
  WriteSavedDriver(pc_, backup_folder(),
                   {"Mine", "Neighbour", {{"n.sys", "n", drivers + "n.sys"}}});
  // Bytes that are not a valid archive.
  pc_.WriteFile(backup_folder() + "Mine\\Damaged.zip", "PK\x03\x04 this is no archive");
  // A complete log naming n.sys as the file to restore, so the archives are refused for their
  // items, not for their logs.
  const std::string log =
      "[General Info]\r\nDriverName=X\r\nDriverDate=\r\nDriverVersion=\r\n"
      "DriverProducer=\r\nWinVersion=7\r\nBackupDate=\r\n[Files]\r\n" +
      drivers + "n.sys\r\n";
  // Sideways holds its own top folder but also an item in the sibling Neighbour folder; Upwards
  // holds an item whose path climbs above the backup folder.
  WriteZip(pc_.Host(backup_folder() + "Mine\\Sideways.zip"),
           {{"Sideways/Log.txt", log}, {"Neighbour/n.sys", "overwritten"}});
  WriteZip(pc_.Host(backup_folder() + "Mine\\Upwards.zip"),
           {{"Upwards/Log.txt", log}, {"../../escaped.sys", "out"}});
  pc_.WriteFile(backup_folder() + "Backups.ini",
                CatalogueSection("Mine-Damaged", "Mine", "Damaged", 1) +
                    CatalogueSection("Mine-Sideways", "Mine", "Sideways", 1) +
                    CatalogueSection("Mine-Upwards", "Mine", "Upwards", 1));
  // Snapshot of every file and its content below the backup folder; comparing against it later
  // shows that nothing unpacked was left behind and that Neighbour's n.sys was not overwritten.
  const auto before = FilesBelow(pc_.Host(backup_folder()));
  dialogs_.Answer(kConfirm, true);
  EXPECT_THAT(RestoreAll("Mine"),
              ElementsAre("Damaged: Skipped", "Sideways: Skipped", "Upwards: Skipped"));
  const auto messages = dialogs_.TakeInformations();
  // One message for each refused archive, in catalogue order, plus one more that is not checked
  // here.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_THAT(messages[0], HasSubstr("Mine\\Damaged.zip\" is damaged or holds files outside"));
  EXPECT_THAT(messages[1], HasSubstr("Sideways.zip"));
  EXPECT_THAT(messages[2], HasSubstr("Upwards.zip"));
  EXPECT_EQ(FilesBelow(pc_.Host(backup_folder())), before) << "nothing unpacked stays behind";
  EXPECT_FALSE(MachineFileExists(drivers + "n.sys"));
  // Nothing was written one level above the backup folder on the host.
  EXPECT_FALSE(std::filesystem::exists(pc_.Host(backup_folder()) + "/../escaped.sys"));
}

TEST_F(BackupBadInputTest, RegistryExportsNamingOtherKeysAreRefused) {
  const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
  // An Enum section naming the enum key that PcDevice(…, 0) lists, together with its Driver value.
  const std::string own =
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\ACPI\\PNP0A08\\0]\r\n"
      "\"Driver\"=\"{4D36E97D-E325-11CE-BFC1-08002BE10318}\\\\0000\"\r\n\r\n";
  // Builds a two-byte marker and then every character followed by a zero byte: little-endian
  // UTF-16, correct for the ASCII text used here.
  const auto utf16 = [](const std::string& text) {
    std::string bytes = "\xFF\xFE";
    for (char c : text)
      bytes += std::string{c, '\0'};
    return bytes;
  };
  const std::string drivers = windows() + "Sysnative\\drivers\\";
  // Planted's Enum export adds a Run key section that lies outside the driver's own keys.
  WriteSavedDriver(pc_, backup_folder(), {"Mine", "Planted", {{"p.sys", "p", drivers + "p.sys"}}});
  pc_.WriteFile(backup_folder() + "Mine\\Planted\\Enum.reg",
                utf16(header + own +
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
                      "\"Planted\"=\"C:\\\\evil.exe\"\r\n"));
  // Other class has a correct Enum export, but its Classes export names class instance 0003
  // instead of the 0000 its Driver value names.
  WriteSavedDriver(pc_, backup_folder(),
                   {"Mine", "Other class", {{"o.sys", "o", drivers + "o.sys"}}});
  pc_.WriteFile(backup_folder() + "Mine\\Other class\\Enum.reg", utf16(header + own));
  pc_.WriteFile(
      backup_folder() + "Mine\\Other class\\Classes.reg",
      utf16(header + "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E97D-"
                     "E325-11CE-BFC1-08002BE10318}\\0003]\r\n\"DriverDesc\"=\"Not its own\"\r\n"));
  pc_.WriteFile(backup_folder() + "Backups.ini",
                CatalogueSection("Mine-Planted", "Mine", "Planted", 0) +
                    CatalogueSection("Mine-Other class", "Mine", "Other class", 0));
  dialogs_.Answer(kConfirm, true);
  EXPECT_THAT(RestoreAll("Mine"), ElementsAre("Planted: Skipped", "Other class: Skipped"));
  // Both refusals are reported in catalogue order, followed by a summary of zero restored drivers.
  EXPECT_THAT(dialogs_.TakeInformations(),
              ElementsAre(HasSubstr("Planted\\Enum.reg\" names keys other than this driver's"),
                          HasSubstr("Other class\\Classes.reg\" names keys"),
                          "0 driver(s) was successfully restored!"));
  platform::RegistryKey run;
  platform::RegValue value;
  run.Open(platform::RegRoot::kLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
           platform::RegAccess::kRead);
  // QueryValue must not return 0; the test takes a nonzero result to mean Planted was not found,
  // so nothing from the planted export reached the registry.
  EXPECT_NE(run.QueryValue("Planted", &value), 0);
  // The refusal also comes before the driver's files are copied.
  EXPECT_FALSE(MachineFileExists(drivers + "p.sys"));
  EXPECT_THAT(pauses_, IsEmpty());
}

// A PC with a write-protected drive E and a small drive F, each holding a
// backup folder.
class BackupDriveTest : public BackupBadInputTest {
 protected:
  // Drive F holds 256 * 1024 = 262144 bytes.
  static constexpr uint64_t kSmallDriveBytes = 256 * 1024;
  // C is an ordinary drive, E is read-only, and F has kSmallDriveBytes.
  BackupDriveTest()
      : BackupBadInputTest({{"drives",
                             {{{"letter", "C"}},
                              {{"letter", "E"}, {"read_only", true}},
                              {{"letter", "F"}, {"size", kSmallDriveBytes}}}}}) {}

  // The pages are reopened with this folder, so the system file index and the busy flag start
  // afresh.
  void UseBackupFolder(const std::string& folder) {
    OpenPages([&](BackupEnvironment* environment) { environment->backup_folder = folder; });
  }
  // Fills the drive (as other programs would) up to the given free bytes.
  void LeaveFree(char drive, uint64_t free_bytes) {
    // The used space is the sum of the sizes of the regular files below the drive's host folder.
    // For example, with 100000 bytes used and 6000 to be left free, the filler holds 262144 -
    // 106000 = 156144 bytes.
    const std::string root = pc_.root() + "/drives/" + std::string(1, drive);
    uint64_t used = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.is_regular_file())
        used += entry.file_size();
    }
    // When this assertion fails, only LeaveFree returns; the calling test goes on.
    ASSERT_LT(used + free_bytes, kSmallDriveBytes);
    std::ofstream(root + "/filler.bin", std::ios::binary)
        << std::string(kSmallDriveBytes - used - free_bytes, 'f');
  }
};

TEST_F(BackupDriveTest, AWriteProtectedDriveIsRefusedBeforeAnythingIsWritten) {
  const std::string catalogue = CatalogueSection("Old-A", "Old", "A", 0);
  // The old backup is written straight on the host because the program sees drive E as read-only.
  const std::string host = pc_.root() + "/drives/E/Backup";
  std::filesystem::create_directories(host + "/Old/A");
  std::ofstream(host + "/Backups.ini", std::ios::binary) << catalogue;
  std::ofstream(host + "/Old/A/a.sys", std::ios::binary) << "a";
  const auto before = FilesBelow(host);
  UseBackupFolder("E:\\Backup\\");
  WriteDeviceList({PcDevice("PCI bus", 0)});
  EXPECT_EQ(BackUpFirstDevice("New"), BackupRun::Outcome::kFailed);
  EXPECT_THAT(dialogs_.TakeInformations(),
              ElementsAre("The backup cannot be written to \"E:\\Backup\\\": The media is write "
                          "protected. Nothing was changed."));
  // Nothing below E's backup folder changed, and the busy flag was cleared after the failure.
  EXPECT_EQ(FilesBelow(host), before);
  EXPECT_FALSE(pages().busy());
}

TEST_F(BackupDriveTest, ABackupThatDoesNotFitIsRemovedAndTheOthersStay) {
  UseBackupFolder("F:\\Backup\\");
  WriteDeviceList({PcDevice("PCI bus", 0), PcDevice("System timer", 2),
                   PcDevice("System CMOS/real time clock", 4), PcDevice("System speaker", 5)});
  // The first backup holds one device and fits, with no message.
  ASSERT_EQ(BackUpFirstDevice("First"), BackupRun::Outcome::kCompleted);
  ASSERT_TRUE(dialogs_.TakeInformations().empty());
  LeaveFree('F', 6000);
  const std::string host = pc_.root() + "/drives/F/Backup";
  const auto before = FilesBelow(host);
  // With 6000 bytes left, a backup of all four rows runs out of space, both as folders and as
  // archives.
  for (BackupType type : {BackupType::kFolders, BackupType::kZipArchives}) {
    SCOPED_TRACE(type == BackupType::kFolders ? "folders" : "zips");
    EXPECT_EQ(BackUpFirstDevice("Second", type, true), BackupRun::Outcome::kFailed);
    const auto messages = dialogs_.TakeInformations();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0],
                HasSubstr("The backup could not be written to \"F:\\Backup\\Second\\"));
    EXPECT_THAT(messages[0], HasSubstr("There is not enough space on the disk. The unfinished "
                                       "backup was removed"));
    // Because the first attempt removed Second, the second attempt does not meet the question
    // about an existing backup folder.
    EXPECT_FALSE(platform::DirectoryExists("F:\\Backup\\Second"));
    // First and the catalogue on F are exactly as they were before either attempt.
    EXPECT_EQ(FilesBelow(host), before);
    EXPECT_FALSE(pages().busy());
  }
}

}  // namespace
}  // namespace tav::testing
