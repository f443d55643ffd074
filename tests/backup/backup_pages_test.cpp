// The backup pages on a virtual PC: step 1's list, step 2's checks, the run
// with its layout, log, catalogue, bar, cancel and system file index, and
// the driver names that keep two drivers of one backup apart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "backup/backup_catalogue.h"
#include "backup/backup_devices_page.h"
#include "backup/backup_names.h"
#include "backup/backup_options_page.h"
#include "backup/backup_run.h"
#include "core/archive.h"
#include "core/date_time.h"
#include "core/file_utils.h"
#include "core/ini_file.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "platform/file_system.h"
#include "tests/backup/backup_fixture.h"

namespace tav::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Fixture with step 1 and step 2 helpers. run_ is kept so that on_pump_ hooks can watch the run
// while it goes and tests can read its rows, bar and clock after it.
class BackupPagesTest : public BackupFixture {
 protected:
  RowPosition Find(const BackupDevicesPage& page, const std::string& caption) {
    for (const RowPosition& row : page.Rows()) {
      if (page.row(row).caption == caption)
        return row;
    }
    // On no match, the failure is recorded and a default position is returned; the test goes on.
    ADD_FAILURE() << "no row " << caption;
    return {};
  }

  // Step 1 with the captions checked, step 2 with the name and type; the
  // run's outcome.
  BackupRun::Outcome BackUp(const std::vector<std::string>& captions,
                            const std::string& name,
                            BackupType type = BackupType::kFolders) {
    devices_ = std::make_unique<BackupDevicesPage>(pages());
    devices_->Enter();
    // Every row whose caption is listed is checked, so two devices with one caption are both
    // backed up.
    for (const RowPosition& row : devices_->Rows()) {
      for (const std::string& caption : captions) {
        if (devices_->row(row).caption == caption)
          devices_->SetChecked(row, true);
      }
    }
    // Unlike BackUpFirstDevice, the run still starts after a failed Next or CreateBackup; only the
    // expectations fail.
    EXPECT_TRUE(devices_->Next());
    options_ = std::make_unique<BackupOptionsPage>(pages());
    options_->Enter(devices_->CheckedCount());
    options_->SetName(name);
    options_->SetType(type);
    EXPECT_TRUE(options_->CreateBackup());
    // run_ is set before Run so that hooks called during the run see this run rather than the
    // previous one.
    run_ = std::make_unique<BackupRun>(pages(), *devices_, *options_);
    return run_->Run();
  }

  std::string Folder(const std::string& name) const { return backup_folder() + name + "\\"; }

  std::unique_ptr<BackupDevicesPage> devices_;
  std::unique_ptr<BackupOptionsPage> options_;
  std::unique_ptr<BackupRun> run_;
};

TEST_F(BackupPagesTest, StepOneGroupsTheListedClassesAndTiesRowsToSections) {
  ListedDevice adapter = PcDevice("Adapter", 3);
  adapter.class_name = "Net";
  adapter.extra = "nGroup=7\r\nnItem=3\r\n";
  ListedDevice disk = PcDevice("Disk", 1);
  disk.class_name = "DiskDrive";
  ListedDevice nameless = PcDevice("No class", 4), lower = PcDevice("Lower case", 5),
               unlisted = PcDevice("Unlisted", 6);
  nameless.class_name = "";
  lower.class_name = "system";
  unlisted.class_name = "Ports";
  WriteDeviceList(
      {PcDevice("PCI bus", 0), disk, PcDevice("Speaker", 2), nameless, lower, unlisted, adapter},
      {"System", "DiskDrive", "Net"});
  BackupDevicesPage page(pages());
  page.Enter();
  ASSERT_EQ(page.groups().size(), 3u);
  EXPECT_EQ(page.groups()[0].caption, "System");
  std::vector<std::string> captions;
  std::vector<int> images;
  for (const RowPosition& row : page.Rows()) {
    captions.push_back(page.row(row).caption);
    images.push_back(page.row(row).image_index);
  }
  EXPECT_THAT(captions, ElementsAre("PCI bus", "Speaker", "Disk", "Adapter"));
  EXPECT_THAT(images, ElementsAre(8, 8, 5, 16));
  EXPECT_EQ(page.found_text(), "Total drivers found: 4");
  EXPECT_FALSE(pages().busy());

  // The keys are saved; values already present are kept.
  const TMemIniFile saved(work_folder() + "Devices.ini");
  // "group/item" from a section, where -1 means the key is absent.
  const auto keys = [&](const std::string& section) {
    return std::to_string(saved.ReadInteger(section, "nGroup", -1)) + "/" +
           std::to_string(saved.ReadInteger(section, "nItem", -1));
  };
  // PCI bus and Speaker become rows 0 and 1 of group 0, and Disk becomes row 0 of group 1. Adapter
  // keeps the 7/3 it already had, and the three unlisted devices get no keys.
  EXPECT_EQ(keys("0"), "0/0");
  EXPECT_EQ(keys("2"), "0/1");
  EXPECT_EQ(keys("1"), "1/0");
  EXPECT_EQ(keys("6"), "7/3");
  EXPECT_EQ(keys("3"), "-1/-1");
  EXPECT_EQ(keys("4"), "-1/-1");
  EXPECT_EQ(keys("5"), "-1/-1");
  // Its kept keys tie the Net row to nothing: the row has no section.
  EXPECT_EQ(page.RowSection({2, 0}), "");
  EXPECT_EQ(page.RowSection({0, 1}), "2");
}

TEST_F(BackupPagesTest, ARowClickShowsItsDeviceForMoreInfoAndTheWebSearch) {
  WriteDeviceList({PcDevice("PCI bus", 0), PcDevice("System speaker", 5)});
  BackupDevicesPage page(pages());
  page.Enter();
  page.MoreInfo();
  page.AskGoogle();
  EXPECT_THAT(dialogs_.TakeInformations(),
              ElementsAre("Please select a device!", "Please select a device!"));
  // A click while the pages are busy shows nothing.
  pages().SetBusy(true);
  page.ClickRow({0, 1});
  EXPECT_EQ(page.details().device, "");
  pages().SetBusy(false);
  page.ClickRow({0, 1});
  EXPECT_EQ(page.details().device, "System speaker");
  EXPECT_EQ(page.details().driver_date, "06-21-2006");
  EXPECT_EQ(page.details().producer, "ACME");
  EXPECT_TRUE(page.links_enabled());
  page.MoreInfo();
  // MoreInfo passes the device's Enum key under SYSTEM\CurrentControlSet\Enum, which is
  // PcDevice(…, 5)'s key here.
  EXPECT_THAT(dialogs_.details_keys(),
              ElementsAre("SYSTEM\\CurrentControlSet\\Enum\\ACPI\\PNP0800\\4&1d401fb5&0"));
  // The caption is appended to the query as it stands, space included.
  EXPECT_EQ(page.AskGoogle(), "https://www.google.com/search?hl=en&q=System speaker");
}

TEST_F(BackupPagesTest, NextNeedsACheckedRow) {
  WriteDeviceList({PcDevice("PCI bus", 0), PcDevice("System speaker", 5)});
  BackupDevicesPage page(pages());
  page.Enter();
  EXPECT_FALSE(page.Next());
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("Please select a device!"));
  page.CheckAll(true);
  EXPECT_EQ(page.CheckedCount(), 2);
  EXPECT_TRUE(page.groups()[0].checked);
  page.CheckAll(false);
  // {0, 1} is the second row of the first group.
  page.SetChecked({0, 1}, true);
  EXPECT_TRUE(page.Next());
  BackupOptionsPage options(pages());
  options.Enter(page.CheckedCount());
  EXPECT_EQ(options.selected_text(), "Total drivers selected for backup: 1");
}

TEST_F(BackupPagesTest, StepTwoNamesTheBackupAndChecksTheName) {
  // Today's default name and its "(1)" form already exist, so step 2 proposes "(2)".
  const std::string today = "Backup " + BackupDateText(Today());
  ASSERT_TRUE(XFile::ForceDirectories(Folder(today)));
  ASSERT_TRUE(XFile::ForceDirectories(Folder(today + " (1)")));
  BackupOptionsPage options(pages());
  options.Enter(1);
  EXPECT_EQ(options.name(), today + " (2)");
  EXPECT_EQ(options.type(), BackupType::kFolders);
  EXPECT_EQ(options.TypeText(), "Files");

  // The empty name gets its own message; a slash, "..", and a colon each make the name invalid.
  const struct {
    const char* name;
    const char* message;
  } kRefused[] = {{"", "Please specify a name of backup!"},
                  {"Before/After", "Please specify valid name of backup!"},
                  {"..", "Please specify valid name of backup!"},
                  {"a:b", "Please specify valid name of backup!"}};
  for (const auto& c : kRefused) {
    options.SetName(c.name);
    EXPECT_FALSE(options.CreateBackup()) << c.name;
    EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre(c.message)) << c.name;
  }
  // The refused "Before/After" did not create a folder.
  EXPECT_FALSE(platform::DirectoryExists(backup_folder() + "Before"));

  // An existing backup is rewritten only after Yes.
  pc_.WriteFile(Folder(today) + "Old\\Log.txt", "old");
  // After No the old backup stays; once the rewrite question gets Yes, CreateBackup succeeds and
  // the old folder is gone.
  options.SetName(today);
  dialogs_.Answer("Backup folder already exists!", false);
  EXPECT_FALSE(options.CreateBackup());
  EXPECT_TRUE(platform::FileExists(Folder(today) + "Old\\Log.txt"));
  dialogs_.Answer("Are you sure you wish to rewrite this backup?", true);
  EXPECT_TRUE(options.CreateBackup());
  EXPECT_FALSE(platform::DirectoryExists(Folder(today)));
}

TEST_F(BackupPagesTest, ChoosingAFolderMakesItTheProgramsBackupFolder) {
  BackupOptionsPage options(pages());
  options.Enter(1);
  dialogs_.ChooseFolder("D:\\Saved drivers");
  options.ChooseFolder();
  // The chosen folder gains a trailing backslash and is stored as the program's BackupPath
  // setting.
  EXPECT_EQ(options.folder(), "D:\\Saved drivers\\");
  EXPECT_EQ(RegReadString(kSettingsRoot, kSettingsKey, "BackupPath"), "D:\\Saved drivers\\");
}

TEST_F(BackupPagesTest, TheRunSavesTheInfItsFilesTheKeysAndTheLog) {
  WriteDeviceList({PcDevice("PCI bus", 0)});
  // machine.inf names a catalog, copies pci.sys with flags and includes pcicomp.inf behind a
  // comment; pcicomp.inf copies pcicomp.sys and names layout.inf.
  WriteInf("machine.inf",
           "[Version]\r\nCatalogFile=machine.cat\r\n[PCI_DRV.CopyFiles]\r\npci.sys,,,0x10\r\n"
           "[PCI_DRV.Inf]\r\nInclude=pcicomp.inf ; the companion\r\n");
  WriteInf("pcicomp.inf", "[Comp.CopyFiles]\r\npcicomp.sys\r\nlayout.inf\r\n");
  WriteMachineFile(windows() + "System32\\drivers\\pci.sys", "pci driver");
  WriteMachineFile(windows() + "System32\\drivers\\pcicomp.sys", "companion driver");
  // The source is read-only; 756 checks that the copy carries only the archive attribute.
  platform::SetFileAttributes(windows() + "inf\\machine.inf", platform::file_attr::kReadOnly);

  ASSERT_EQ(BackUp({"PCI bus"}, "Mine"), BackupRun::Outcome::kCompleted);
  const std::string driver = Folder("Mine") + "PCI bus\\";
  std::set<std::string> names;
  std::vector<platform::FindData> found;
  platform::FindFiles(driver + "*", &found);
  for (const auto& f : found)
    names.insert(f.name);
  // machine.cat and layout.inf are named but are not on the machine, so they are not saved.
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "machine.inf", "pci.sys", "pcicomp.inf",
                                          "pcicomp.sys", "Enum.reg", "Classes.reg", "Log.txt"}));
  EXPECT_EQ(platform::GetFileAttributes(driver + "machine.inf"), platform::file_attr::kArchive);
  EXPECT_EQ(pc_.ReadFile(driver + "pci.sys"), "pci driver");

  const std::string today = BackupDateText(Today());
  // The log lists source paths in the order the INFs were read, with the drivers under Sysnative.
  EXPECT_EQ(pc_.ReadFile(driver + "Log.txt"),
            "[General Info]\r\nDriverName=PCI bus\r\nDriverDate=06-21-2006\r\n"
            "DriverVersion=1.0.0.0\r\nDriverProducer=ACME\r\nWinVersion=7\r\nBackupDate=" +
                today +
                "\r\n[Files]\r\nC:\\Windows\\inf\\machine.inf\r\n"
                "C:\\Windows\\Sysnative\\drivers\\pci.sys\r\nC:\\Windows\\inf\\pcicomp.inf\r\n"
                "C:\\Windows\\Sysnative\\drivers\\pcicomp.sys\r\n");
  EXPECT_THAT(pc_.ReadFile(driver + "Enum.reg"), StartsWith("\xFF\xFEW\0i\0n\0"));
  EXPECT_EQ(run_->files_copied(), 12 - 6);
  ASSERT_EQ(run_->rows().size(), 1u);
  EXPECT_EQ(run_->rows()[0].driver, "PCI bus");
  EXPECT_EQ(run_->rows()[0].status, "Complete");
  // The run's fixed waits, recorded instead of slept, and one please-wait while the system file
  // index is built.
  EXPECT_THAT(pauses_, ElementsAre(800, 800, 500));
  EXPECT_EQ(dialogs_.please_waits(), 1);
  EXPECT_FALSE(pages().busy());
  EXPECT_EQ(run_->bar_width(), kProgressBarFullWidth);

  // IconNumber 8 is the image index that the System rows get on step 1, and BackupType 0 is
  // kFolders.
  EXPECT_EQ(pc_.ReadFile(backup_folder() + "Backups.ini"),
            "\xEF\xBB\xBF[Mine-PCI bus]\r\nDriverName=PCI bus\r\nBackupName=Mine\r\nBackupPath=" +
                backup_folder() +
                "\r\nIconNumber=8\r\nDriverDate=06-21-2006\r\nDriverVersion=1.0.0.0\r\n"
                "DriverProducer=ACME\r\nWinVersion=7\r\nHardwareID=\r\nClassName=System\r\n"
                "BackupDate=" +
                today + "\r\nBackupType=0\r\n\r\n");
  const BackupResultPage result = MakeBackupResultPage(pages(), false, *options_);
  EXPECT_EQ(result.headline, "Driver backup successfully completed!");
  EXPECT_EQ(result.name, "Mine");
  EXPECT_EQ(result.type, "Files");
}

TEST_F(BackupPagesTest, ADriverWithoutItsInfKeepsOnlyItsKeys) {
  // Gone names an INF that is not on the machine, so only its registry exports are saved and it
  // gets no log; the keyless device has no class key, so it gets no Classes.reg either.
  ListedDevice gone = PcDevice("Gone", 1);
  gone.inf_path = "oem99.inf";
  ListedDevice keyless = PcDevice("No driver key", 2);
  keyless.class_key = "";
  keyless.inf_path = "";
  WriteDeviceList({gone, keyless});
  ASSERT_EQ(BackUp({"Gone", "No driver key"}, "Keys"), BackupRun::Outcome::kCompleted);
  EXPECT_TRUE(platform::FileExists(Folder("Keys") + "Gone\\Enum.reg"));
  EXPECT_TRUE(platform::FileExists(Folder("Keys") + "Gone\\Classes.reg"));
  EXPECT_FALSE(platform::FileExists(Folder("Keys") + "Gone\\Log.txt"));
  EXPECT_TRUE(platform::FileExists(Folder("Keys") + "No driver key\\Enum.reg"));
  EXPECT_FALSE(platform::FileExists(Folder("Keys") + "No driver key\\Classes.reg"));
  EXPECT_EQ(run_->files_copied(), 4);
  EXPECT_EQ(run_->rows().size(), 2u);
  EXPECT_EQ(dialogs_.please_waits(), 0) << "no INF named a file: no index";
}

TEST_F(BackupPagesTest, TheBarMovesByPositionAmongAllRows) {
  std::vector<ListedDevice> devices;
  // PcDevice wraps after 11, so several of the 20 devices share keys; only their captions have to
  // differ.
  for (int i = 0; i < 20; ++i)
    devices.push_back(PcDevice("Device " + std::to_string(100 + i), i));
  WriteDeviceList(devices);
  std::vector<int> widths;
  on_pump_ = [&](int) {
    // A width is recorded only when it changes between pumps.
    if (run_ && (widths.empty() || widths.back() != run_->bar_width()))
      widths.push_back(run_->bar_width());
  };
  ASSERT_EQ(BackUp({"Device 102", "Device 107", "Device 112", "Device 113", "Device 119"}, "Bar"),
            BackupRun::Outcome::kCompleted);
  // Widths follow each row's position among all 20 rows, checked or not: 0 first, then the percent
  // for i of 20 for i from 1 to 19.
  std::vector<int> expected = {0};
  for (int i = 1; i < 20; ++i)
    expected.push_back(ProgressBarWidth(ProgressPercent(i, 20)));
  EXPECT_EQ(widths, expected) << "the bar follows the rows, checked or not";
  EXPECT_EQ(run_->bar_width(), kProgressBarFullWidth);
  EXPECT_EQ(run_->rows().size(), 5u);
}

TEST_F(BackupPagesTest, CancelStopsAtTheNextRowAfterTheDriverInProgress) {
  WriteDeviceList({PcDevice("First", 0), PcDevice("Second", 1), PcDevice("Third", 2)});
  // The first stop question is answered No and the second Yes.
  dialogs_.Answer("Are you sure you wish to stop backup?", false)
      .Answer("Are you sure you wish to stop backup?", true);
  int asked = 0;
  on_pump_ = [&](int) {
    // Cancel is pressed at most twice while the second checked driver is in progress; the refused
    // first press changes nothing, and the accepted second press lets Second finish and stops
    // before Third.
    if (run_ && run_->running() && run_->checked_reached() == 2 && asked < 2) {
      ++asked;
      run_->Cancel();
    }
  };
  ASSERT_EQ(BackUp({"First", "Second", "Third"}, "Stopped"), BackupRun::Outcome::kCancelled);
  ASSERT_EQ(run_->rows().size(), 2u);
  EXPECT_EQ(run_->rows()[1].driver, "Second");
  EXPECT_FALSE(platform::DirectoryExists(Folder("Stopped") + "Third"));
  const BackupCatalogue catalogue(backup_folder());
  // The catalogue holds the finished Second and nothing of Third.
  EXPECT_TRUE(catalogue.ini().SectionExists("Stopped-Second"));
  EXPECT_FALSE(catalogue.ini().SectionExists("Stopped-Third"));
  EXPECT_EQ(MakeBackupResultPage(pages(), true, *options_).headline,
            "Driver backup was cancelled by user!");
}

TEST_F(BackupPagesTest, ACancelDuringTheLastRowLeavesTheBackupCompleted) {
  WriteDeviceList({PcDevice("First", 0), PcDevice("Last", 1)});
  dialogs_.Answer("stop backup", true);
  bool asked = false;
  on_pump_ = [&](int) {
    // Cancel is accepted while the last checked driver is in progress, so no row is left to stop
    // at and the outcome stays kCompleted.
    if (run_ && run_->running() && run_->checked_reached() == 2 && !asked) {
      asked = true;
      run_->Cancel();
    }
  };
  EXPECT_EQ(BackUp({"First", "Last"}, "Late"), BackupRun::Outcome::kCompleted);
  EXPECT_EQ(run_->rows().size(), 2u);
}

TEST_F(BackupPagesTest, TheClockCountsTimerEventsWhileTheRunGoes) {
  WriteDeviceList({PcDevice("First", 0)});
  // A timer event comes from the message loop, never from inside itself.
  bool in_timer = false;
  // Calls OnTimer at each pump during the run; the flag keeps a pump that happens inside OnTimer
  // from calling it again.
  on_pump_ = [&](int) {
    if (run_ && run_->running() && !in_timer) {
      in_timer = true;
      run_->OnTimer();
      in_timer = false;
    }
  };
  ASSERT_EQ(BackUp({"First"}, "Clock"), BackupRun::Outcome::kCompleted);
  // More than one second means at least two timer events were counted.
  EXPECT_GT(run_->elapsed_seconds(), 1);
  EXPECT_FALSE(run_->timer_running());
  const int elapsed = run_->elapsed_seconds();
  run_->OnTimer();
  EXPECT_EQ(run_->elapsed_seconds(), elapsed) << "the timer is off after the run";
  EXPECT_EQ(run_->ClockText(), BackupClockText(elapsed));
}

// The index is built once per program run: a file that appears later is
// not found by the next backup of the same run, only by a new run.
TEST_F(BackupPagesTest, TheSystemFileIndexIsBuiltOncePerRun) {
  WriteDeviceList({PcDevice("PCI bus", 0)});
  // The INF lists pci.sys and late.sys; only pci.sys exists when the index is built.
  WriteInf("machine.inf", "pci.sys\r\nlate.sys\r\n");
  WriteMachineFile(windows() + "System32\\drivers\\pci.sys", "pci");
  ASSERT_EQ(BackUp({"PCI bus"}, "One"), BackupRun::Outcome::kCompleted);
  WriteMachineFile(windows() + "System32\\drivers\\late.sys", "late");
  ASSERT_EQ(BackUp({"PCI bus"}, "Two"), BackupRun::Outcome::kCompleted);
  // One please-wait across both backups: the second backup reused the index.
  EXPECT_EQ(dialogs_.please_waits(), 1);
  EXPECT_TRUE(platform::FileExists(Folder("Two") + "PCI bus\\pci.sys"));
  EXPECT_FALSE(platform::FileExists(Folder("Two") + "PCI bus\\late.sys"));
  // These are dropped before OpenPages replaces the pages they were built on.
  run_.reset();
  options_.reset();
  devices_.reset();
  // New pages build a new index, which now finds late.sys.
  OpenPages([](BackupEnvironment* environment) { environment->os_number = 5; });
  ASSERT_EQ(BackUp({"PCI bus"}, "Three"), BackupRun::Outcome::kCompleted);
  EXPECT_TRUE(platform::FileExists(Folder("Three") + "PCI bus\\late.sys"));
  EXPECT_EQ(dialogs_.please_waits(), 1) << "no please-wait dialog on Windows XP";
}

// Two devices with one caption keep two drivers, as folders and as
// archives: the second's archive used to replace the first's, and its
// catalogue section the first one's.
TEST_F(BackupPagesTest, TwoDevicesWithOneCaptionKeepTwoDrivers) {
  WriteDeviceList({PcDevice("USB Root Hub", 0), PcDevice("USB Root Hub", 1)});
  for (BackupType type : {BackupType::kFolders, BackupType::kZipArchives}) {
    const std::string name = type == BackupType::kFolders ? "Folders" : "Zips";
    SCOPED_TRACE(name);
    // The shared caption checks both rows through BackUp's loop.
    ASSERT_EQ(BackUp({"USB Root Hub"}, name, type), BackupRun::Outcome::kCompleted);
    const std::string suffix = type == BackupType::kFolders ? "\\Enum.reg" : ".zip";
    EXPECT_TRUE(platform::FileExists(Folder(name) + "USB Root Hub" + suffix));
    // The second driver gets "_1" in its folder or archive name, in its catalogue section and in
    // its DriverName.
    EXPECT_TRUE(platform::FileExists(Folder(name) + "USB Root Hub_1" + suffix));
    const BackupCatalogue catalogue(backup_folder());
    EXPECT_EQ(catalogue.ini().ReadString(name + "-USB Root Hub", "DriverName", ""), "USB Root Hub");
    EXPECT_EQ(catalogue.ini().ReadString(name + "-USB Root Hub_1", "DriverName", ""),
              "USB Root Hub_1");
  }
  // Each archive holds its own driver under its own top folder.
  for (const char* driver : {"USB Root Hub", "USB Root Hub_1"}) {
    // Each archive unpacks under its own driver-named top folder in Check.
    ASSERT_TRUE(UnZipFile(Folder("Zips") + std::string(driver) + ".zip", Folder("Check"), nullptr,
                          false, 0));
  }
  // Each Enum.reg holds its own device's key text, so the two archives were not swapped or merged.
  EXPECT_THAT(pc_.ReadFile(Folder("Check") + "USB Root Hub\\Enum.reg"),
              HasSubstr(std::string("P\0N\0P\0\x30\0A\0\x30\0\x38\0", 14)));
  EXPECT_THAT(pc_.ReadFile(Folder("Check") + "USB Root Hub_1\\Enum.reg"),
              HasSubstr(std::string("P\0N\0P\0\x30\0\x30\0\x30\0\x30\0", 14)));
  // Archive backups leave no unpacked driver folder next to the archives.
  EXPECT_FALSE(platform::DirectoryExists(Folder("Zips") + "USB Root Hub"));
}

}  // namespace
}  // namespace tav::testing
