// The restore and deletion pages on a virtual PC, over backups written as a
// backup run leaves them: which backups and drivers are offered, the
// Windows-version warning, what is copied back, cancel, reboot, deletion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup/backup_catalogue.h"
#include "backup/backup_deletion_page.h"
#include "backup/restore_backups_page.h"
#include "backup/restore_drivers_page.h"
#include "backup/restore_run.h"
#include "core/file_utils.h"
#include "platform/file_system.h"
#include "tests/backup/backup_fixture.h"
#include "tests/backup/saved_backup.h"
#include "vpc/current_pc.h"
#include "vpc/virtual_pc.h"

namespace tav::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The exact prompt the restore shows before it starts; Restore expects RestoreDrivers to succeed,
// so the script must answer this prompt yes beforehand.
constexpr const char* kConfirm = "Are you sure to wish you restore the driver(s)?";

class RestorePagesTest : public BackupFixture {
 protected:
  // Replaces Backups.ini in the backup folder and puts a UTF-8 byte-order mark before the text, so
  // every catalogue the pages read in these tests starts with one.
  void WriteCatalogue(const std::string& text) {
    pc_.WriteFile(backup_folder() + "Backups.ini", "\xEF\xBB\xBF" + text);
  }
  // Creates the folder and any missing parents below the backup folder; a failed ASSERT here ends
  // only this helper, not the calling test.
  void Folder(const std::string& relative) {
    ASSERT_TRUE(XFile::ForceDirectories(backup_folder() + relative));
  }
  // Cuts the backup folder prefix off each caption, so a caption of backup_folder() + "Mine"
  // yields "Mine"; every caption must start with that full path.
  std::vector<std::string> Captions(const std::vector<BackupListRow>& rows) {
    std::vector<std::string> captions;
    for (const BackupListRow& row : rows)
      captions.push_back(row.caption.substr(backup_folder().size()));
    return captions;
  }

  // Step 2 of backup N with the drivers checked, then the run; the script
  // starts with the confirmation (kConfirm).
  RestoreRun& Restore(const std::string& name, const std::vector<std::string>& drivers) {
    drivers_ = std::make_unique<RestoreDriversPage>(pages());
    drivers_->Enter(name);
    for (size_t i = 0; i < drivers_->rows().size(); ++i) {
      for (const std::string& driver : drivers) {
        if (drivers_->rows()[i].driver == driver)
          drivers_->SetChecked(static_cast<int>(i), true);
      }
    }
    // In the second test a declined confirmation makes RestoreDrivers return false, so the script
    // must hold a yes before this call.
    EXPECT_TRUE(drivers_->RestoreDrivers());
    // run_ is assigned before Run() is called, so an on_pump_ callback fired during the run can
    // reach it and cancel it.
    run_ = std::make_unique<RestoreRun>(pages(), *drivers_);
    run_->Run();
    return *run_;
  }

  // Reads run_ without a null check, so Restore must have run first; gives one "driver: status"
  // entry per run row.
  std::vector<std::string> Statuses() const {
    std::vector<std::string> statuses;
    for (const RestoreRun::Row& row : run_->rows())
      statuses.push_back(row.driver + ": " + row.status);
    return statuses;
  }

  std::unique_ptr<RestoreDriversPage> drivers_;
  std::unique_ptr<RestoreRun> run_;
};

// Only Mine and Spaced get folders; the other sections test a missing folder, a second spelling,
// an empty name and "..".
TEST_F(RestorePagesTest, StepOneOffersEachBackupWhoseFolderExistsOnce) {
  Folder("Mine");
  Folder("Spaced");
  WriteCatalogue(CatalogueSection("Old-A", "Old", "A", 0, "01-01-2019") +
                 CatalogueSection("Mine-A", "Mine", "A", 0, "01-01-2020") +
                 CatalogueSection("mine-B", "mine", "B", 0, "01-01-2021") +
                 CatalogueSection("Empty-C", "", "C", 0) + CatalogueSection("Up-D", "..", "D", 0) +
                 CatalogueSection("Spaced-E", " Spaced ", "E", 0, "01-01-2022"));
  RestoreBackupsPage page(pages());
  page.Enter();
  // Old has no folder, mine-B is another spelling of Mine, and the empty and ".." names are not
  // offered; " Spaced " is listed as Spaced.
  EXPECT_THAT(Captions(page.rows()), ElementsAre("Mine", "Spaced"));
  // The date comes from the Mine-A section, not from the later date of mine-B.
  EXPECT_EQ(page.rows()[0].backup_date, "01-01-2020");
  EXPECT_TRUE(page.next_enabled());
  // With -1 Next returns "" and shows the prompt to select a backup.
  EXPECT_EQ(page.Next(-1), "");
  // The folder goes after Enter, so Next(1) checks it again and reports it missing instead of
  // returning Spaced.
  std::filesystem::remove_all(pc_.Host(backup_folder() + "Spaced"));
  EXPECT_EQ(page.Next(1), "");
  EXPECT_THAT(
      dialogs_.TakeInformations(),
      ElementsAre("Select the driver backup file you wish to restore", "Folder not found!"));
  EXPECT_EQ(page.Next(0), "Mine");

  // The deletion page lists backups whose folders are gone as well.
  BackupDeletionPage deletion(pages());
  deletion.Enter();
  // Unlike step one, Old is offered even though its folder is missing; the other spelling, the
  // empty name and ".." still are not.
  EXPECT_THAT(Captions(deletion.rows()), ElementsAre("Old", "Mine", "Spaced"));
}

TEST_F(RestorePagesTest, StepTwoOffersTheDriversOfThatSpellingThatAreThere) {
  Folder("Mine\\A");
  Folder("Mine\\B");
  Folder("Mine\\F");
  Folder("Mine\\Mine-X");
  pc_.WriteFile(backup_folder() + "Mine\\D.zip", "archive");
  WriteCatalogue(
      CatalogueSection("Mine-A", "Mine", "A", 0) + CatalogueSection("mine-B", "mine", "B", 0) +
      CatalogueSection("Mine-C", "Mine", "C", 0) + CatalogueSection("Mine-D", "Mine", "D", 1) +
      CatalogueSection("Mine-E", "Mine", "E", 1) + CatalogueSection("Mine-F", "Mine", "F", 7) +
      "[Mine-X]\r\nBackupName=Mine\r\nBackupType=0\r\n\r\n"
      "[A]\r\nDriverProducer=From the driver's own section\r\n\r\n");
  RestoreDriversPage page(pages());
  page.Enter("Mine");
  std::vector<std::string> rows;
  for (const RestoreDriverRow& row : page.rows())
    rows.push_back(row.driver + " " + row.type_text);
  // A is a folder backup; mine-B is another spelling; C has no folder; D (type 1) has D.zip; E
  // (type 1) has no zip; F has type 7 and empty type text; Mine-X has no DriverName and lists
  // under its section name; [A] has no BackupName. So four rows.
  EXPECT_THAT(rows, ElementsAre("A Folder", "D Zip arc", "F ", "Mine-X Folder"));
  EXPECT_TRUE(page.buttons_enabled());

  page.Select(0);
  EXPECT_EQ(page.details().device, "A");
  EXPECT_EQ(page.details().driver_version, "1.0");
  // Row 3 is Mine-X, whose section gives no producer, and the [A] section does not supply one.
  page.Select(3);
  EXPECT_EQ(page.details().producer, "");
  // The catalogue is rewritten while the rows stay; Mine-A now lacks DriverProducer, and Select
  // reads the catalogue again and takes the producer from the driver's own [A] section.
  WriteCatalogue(
      "[Mine-A]\r\nBackupName=Mine\r\nDriverName=A\r\n\r\n"
      "[A]\r\nDriverProducer=From the driver's own section\r\n\r\n");
  page.Select(0);
  EXPECT_EQ(page.details().producer, "From the driver's own section");

  // "Nothing" matches no section, so the page has no rows and restoring only asks for a device.
  RestoreDriversPage empty(pages());
  empty.Enter("Nothing");
  EXPECT_FALSE(empty.buttons_enabled());
  EXPECT_FALSE(empty.RestoreDrivers());
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("Please select a device!"));
  // With nothing checked, the selected row is restored.
  dialogs_.Answer("restore the driver(s)?", false);
  // Declining the confirmation returns false, yet with nothing checked the selected row 0 was
  // checked first.
  EXPECT_FALSE(page.RestoreDrivers());
  EXPECT_TRUE(page.rows()[0].checked);
}

// A driver file changed in place keeps its size: its content is compared,
// and it is restored (its size alone said "unchanged").
TEST_F(RestorePagesTest, EveryFileThatDiffersFromTheSavedOneIsCopiedBack) {
  // The machine's files live under System32 while the log targets name Sysnative; the reads below
  // show the restore lands them in System32.
  const std::string drivers = windows() + "System32\\drivers\\";
  WriteMachineFile(drivers + "same.sys", "same bytes");
  WriteMachineFile(drivers + "patched.sys", "PATCHED!!!");
  WriteMachineFile(drivers + "shorter.sys", "new");
  // same.sys equals its saved copy; patched.sys has the same 10-byte size but other bytes;
  // shorter.sys differs in size; gone.sys (saved empty) and gone2.sys are missing on the machine.
  WriteSavedDriver(pc_, backup_folder(),
                   {"Mine",
                    "Disk",
                    {{"same.sys", "same bytes", windows() + "Sysnative\\drivers\\same.sys"},
                     {"patched.sys", "original!!", windows() + "Sysnative\\drivers\\patched.sys"},
                     {"shorter.sys", "older", windows() + "Sysnative\\drivers\\shorter.sys"},
                     {"gone.sys", "", windows() + "Sysnative\\drivers\\gone.sys"},
                     {"gone2.sys", "was here", windows() + "Sysnative\\drivers\\gone2.sys"}}});
  WriteCatalogue(CatalogueSection("Mine-Disk", "Mine", "Disk", 0));
  dialogs_.Answer(kConfirm, true).Answer("reboot your PC now?", false);
  Restore("Mine", {"Disk"});
  EXPECT_THAT(Statuses(), ElementsAre("Disk: Restored"));
  EXPECT_EQ(ReadMachineFile(drivers + "patched.sys"), "original!!");
  EXPECT_EQ(ReadMachineFile(drivers + "shorter.sys"), "older");
  EXPECT_EQ(ReadMachineFile(drivers + "gone2.sys"), "was here");
  EXPECT_TRUE(MachineFileExists(drivers + "gone.sys"));
  // Four of the five files: only same.sys matched its saved bytes and was left alone.
  EXPECT_EQ(run_->files_copied(), 4);
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("1 driver(s) was successfully restored!"));
  // The pages are no longer busy once the run and its final dialogs are over.
  EXPECT_FALSE(pages().busy());
}

TEST_F(RestorePagesTest, ADriverSavedOnAnotherWindowsIsRestoredOnlyAfterYes) {
  const std::string target = windows() + "Sysnative\\drivers\\seven.sys";
  // Saved with WinVersion 7 while the environment reports 10, so the warning is raised with "10"
  // and "7", and this script declines it.
  WriteSavedDriver(pc_, backup_folder(), {"Mine", "Seven", {{"seven.sys", "7", target}}, "7"});
  WriteCatalogue(CatalogueSection("Mine-Seven", "Mine", "Seven", 0));
  OpenPages([](BackupEnvironment* environment) { environment->os_number = 10; });
  dialogs_.Answer(kConfirm, true).AnswerWarning("10", "7", false);
  Restore("Mine", {"Seven"});
  EXPECT_THAT(Statuses(), ElementsAre("Seven: Skipped"));
  EXPECT_FALSE(MachineFileExists(target));
  EXPECT_THAT(pauses_, IsEmpty()) << "nothing imported";
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("0 driver(s) was successfully restored!"));

  // Without alert messages there is no warning.
  OpenPages([](BackupEnvironment* environment) {
    environment->os_number = 10;
    environment->show_alert_messages = false;
    environment->show_reboot_message = false;
  });
  dialogs_.Answer(kConfirm, true);
  Restore("Mine", {"Seven"});
  EXPECT_THAT(Statuses(), ElementsAre("Seven: Restored"));
  EXPECT_TRUE(MachineFileExists(target));
  // The two 800 pauses come with importing the one restored driver, as in the cancel test.
  EXPECT_THAT(pauses_, ElementsAre(800, 800));
}

TEST_F(RestorePagesTest, AZipDriverLeftUnpackedIsUnpackedAfresh) {
  const std::string target = windows() + "Sysnative\\drivers\\zipped.sys";
  // Type 1 makes WriteSavedDriver zip the folder and delete it, leaving only Mine\Zipped.zip
  // before the stale folder is written.
  WriteSavedDriver(pc_, backup_folder(),
                   {"Mine", "Zipped", {{"zipped.sys", "from the archive", target}}, "7", 1});
  // A folder left by an earlier, skipped restore, with other content.
  pc_.WriteFile(backup_folder() + "Mine\\Zipped\\zipped.sys", "stale");
  WriteCatalogue(CatalogueSection("Mine-Zipped", "Mine", "Zipped", 1));
  dialogs_.Answer(kConfirm, true).Answer("reboot your PC now?", true);
  Restore("Mine", {"Zipped"});
  EXPECT_THAT(Statuses(), ElementsAre("Zipped: Restored"));
  // The archive's content, not "stale", shows the folder was unpacked again; afterwards the
  // unpacked folder is removed and the zip kept.
  EXPECT_EQ(ReadMachineFile(target), "from the archive");
  EXPECT_FALSE(platform::DirectoryExists(backup_folder() + "Mine\\Zipped"));
  EXPECT_TRUE(platform::FileExists(backup_folder() + "Mine\\Zipped.zip"));
  // Answering yes to the reboot question sets reboot_requested on the current PC.
  EXPECT_EQ(vpc::CurrentPc::Get().State("reboot_requested"), "1");
}

TEST_F(RestorePagesTest, ARunThatSkipsEveryDriverOffersNoReboot) {
  // NoLog has a folder but no Log.txt; Short has a Log.txt with no [Files] section and so no file
  // to copy.
  Folder("Mine\\NoLog");
  pc_.WriteFile(backup_folder() + "Mine\\Short\\Log.txt",
                "[General Info]\r\nDriverName=Short\r\nDriverDate=\r\nDriverVersion=\r\n"
                "DriverProducer=\r\nWinVersion=7\r\nBackupDate=\r\n");
  WriteCatalogue(CatalogueSection("Mine-NoLog", "Mine", "NoLog", 0) +
                 CatalogueSection("Mine-Short", "Mine", "Short", 0));
  // Only the confirmation is scripted: with nothing restored no reboot question is asked and
  // reboot_requested stays empty.
  dialogs_.Answer(kConfirm, true);
  Restore("Mine", {"NoLog", "Short"});
  EXPECT_THAT(Statuses(), ElementsAre("NoLog: Skipped", "Short: Skipped"));
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("0 driver(s) was successfully restored!"));
  EXPECT_EQ(vpc::CurrentPc::Get().State("reboot_requested"), "");
}

TEST_F(RestorePagesTest, CancelStopsTheCopiesButImportsTheDriverInProgress) {
  const std::string drivers = windows() + "Sysnative\\drivers\\";
  WriteSavedDriver(pc_, backup_folder(),
                   {"Mine",
                    "First",
                    {{"a.sys", "a", drivers + "a.sys"},
                     {"b.sys", "b", drivers + "b.sys"},
                     {"c.sys", "c", drivers + "c.sys"}}});
  WriteSavedDriver(pc_, backup_folder(), {"Mine", "Second", {{"d.sys", "d", drivers + "d.sys"}}});
  WriteCatalogue(CatalogueSection("Mine-First", "Mine", "First", 0) +
                 CatalogueSection("Mine-Second", "Mine", "Second", 0));
  dialogs_.Answer(kConfirm, true)
      .Answer("Are you sure you wish to stop this scan?", true)
      .Answer("reboot your PC now?", false);
  bool asked = false;
  // Called on each pump; once the run has copied its first file it cancels, only once thanks to
  // asked, and the script answers yes to the stop question.
  on_pump_ = [&](int) {
    if (run_ && run_->running() && run_->files_copied() == 1 && !asked) {
      asked = true;
      run_->Cancel();
    }
  };
  Restore("Mine", {"First", "Second"});
  // Second never starts, so it has no row; First counts as restored with only a.sys of its three
  // files copied.
  EXPECT_THAT(Statuses(), ElementsAre("First: Restored"));
  EXPECT_EQ(run_->files_copied(), 1);
  EXPECT_FALSE(MachineFileExists(drivers + "b.sys"));
  EXPECT_FALSE(MachineFileExists(drivers + "d.sys"));
  EXPECT_THAT(pauses_, ElementsAre(800, 800)) << "its exports are still imported";
  EXPECT_EQ(run_->restored(), 1);
}

TEST_F(RestorePagesTest, DeletionRemovesFoldersAndSectionsOfThatSpelling) {
  // Gone has a section but no folder, and mine-C is another spelling of Mine that stays hidden
  // behind it.
  Folder("Mine\\A");
  Folder("Mine\\B\\Deeper");
  pc_.WriteFile(backup_folder() + "Mine\\A\\Log.txt", "log");
  WriteCatalogue(
      CatalogueSection("Mine-A", "Mine", "A", 0) + CatalogueSection("Mine-B", "Mine", "B", 0) +
      CatalogueSection("mine-C", "mine", "C", 0) + CatalogueSection("Gone-A", "Gone", "A", 0));
  BackupDeletionPage page(pages());
  page.Enter();
  EXPECT_THAT(Captions(page.rows()), ElementsAre("Mine", "Gone"));
  // With nothing checked or selected, Delete only asks for a backup name.
  page.Delete();
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("Please specify a name of backup!"));
  page.CheckAll(true);
  dialogs_.Answer("Are you sure to wish to delete the driver(s)?", false);
  // Declining the confirmation deletes nothing.
  page.Delete();
  EXPECT_TRUE(platform::DirectoryExists(backup_folder() + "Mine"));

  dialogs_.Answer("Are you sure to wish to delete the driver(s)?", true);
  page.Delete();
  EXPECT_FALSE(platform::DirectoryExists(backup_folder() + "Mine"));
  // Both checked rows, Mine and Gone, are counted, though Gone had no folder to remove.
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("2 backup(s) was successfully removed!"));
  const BackupCatalogue catalogue(backup_folder());
  // Mine-A, Mine-B and Gone-A are gone; the section of the other spelling stays.
  EXPECT_THAT(catalogue.ini().ReadSections(), ElementsAre("mine-C"));
  // The other spelling shows up again.
  EXPECT_THAT(Captions(page.rows()), ElementsAre("mine"));
  // show_backup_tab stays false while a row remains.
  EXPECT_FALSE(page.show_backup_tab());

  // With nothing checked the selected row is deleted; once the list is empty the buttons turn off
  // and show_backup_tab turns true.
  page.Select(0);
  dialogs_.Answer("delete the driver(s)?", true);
  page.Delete();
  EXPECT_TRUE(page.rows().empty());
  EXPECT_FALSE(page.buttons_enabled());
  EXPECT_TRUE(page.show_backup_tab());
}

}  // namespace
}  // namespace tav::testing
