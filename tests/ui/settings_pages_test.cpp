// The three settings pages without a window, on a virtual PC: what each
// page shows, what Apply stores (settings key and running copies), the
// checks that refuse bad values, and the log-on task and Run value that the
// schedule switches keep in step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/folders.h"
#include "core/log_engine.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "platform/registry.h"
#include "tests/support/program_core.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_machine.h"
#include "tests/ui/tray_process.h"
#include "ui/settings_general_page.h"
#include "ui/settings_internet_page.h"
#include "ui/settings_schedule_page.h"
#include "vpc/current_pc.h"
#include "vpc/tasks/task_store.h"

namespace tav::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Every successful Apply shows this information message.
constexpr const char* kSaved = "New settings have been successfully saved!";

class SettingsPagesTest : public ::testing::Test {
 protected:
  // The profile sets up the virtual PC's drives or Windows version. The core is started and the
  // settings read at startup before any page is made. record_ keeps what RecordProgramStarts
  // returns for the PC.
  explicit SettingsPagesTest(const nlohmann::json& profile = nlohmann::json::object())
      : pc_(profile) {
    StartProgramCore();
    RunStartupSettingsStep();
    record_ = RecordProgramStarts(pc_);
  }
  // A tray helper that Apply started is closed before the log stops, so it does not outlive the
  // test's PC.
  ~SettingsPagesTest() override {
    if (host_.started.tray_helper.IsValid()) {
      EXPECT_TRUE(CloseTrayHelper(host_.started.tray_helper));
    }
    XLog::Stop();
  }
  // Apply, and the task tool and a tray helper it started settled (the
  // tool ended, the helper's window made), so that the next Apply finds
  // them so.
  template <typename Page, typename Values>
  bool Apply(Page& page, const Values& values) {
    // The helper's id is read before Apply. Afterwards, a different valid id means Apply started a
    // new helper, and the test waits for that helper's window.
    platform::Process& tray = host_.started.tray_helper;
    const uint32_t before = tray.IsValid() ? tray.Id() : 0;
    const bool applied = page.Apply(values);
    // The task tool runs on its own; the next Apply's tool must not overtake it.
    if (host_.started.task_tool.IsValid()) {
      // Waited with 20000 as the limit, so the next Apply or Task lookup sees the scheduler as the
      // tool left it.
      EXPECT_TRUE(host_.started.task_tool.Wait(20000));
    }
    if (tray.IsValid() && tray.Id() != before) {
      EXPECT_NE(WaitForTrayWindow(), 0u);
    }
    return applied;
  }

  // The task as the PC's Task Scheduler holds it, once the tool has run.
  bool Task(vpc::ScheduledTask* task) {
    if (host_.started.task_tool.IsValid()) {
      EXPECT_TRUE(host_.started.task_tool.Wait(20000));
    }
    // The lookup is by the task name "Tavrolin Schedule" on the current virtual PC, and it returns
    // false when no task is stored.
    return vpc::TaskStore(vpc::CurrentPc::Get()).Find("Tavrolin Schedule", task);
  }
  // Each reader reads straight from the settings key, so it checks what Apply stored rather than
  // the running copies.
  std::string Str(const char* name) { return RegReadString(kSettingsRoot, kSettingsKey, name); }
  bool Bool(const char* name) { return RegReadBool(kSettingsRoot, kSettingsKey, name); }
  int Int(const char* name) { return RegReadInteger(kSettingsRoot, kSettingsKey, name); }

  TempMachine pc_;
  ScriptedDialogs dialogs_;
  int scan_tab_ = 0;
  // The host's scan-tab callback only counts calls, so scan_tab_ tells how many Applies succeeded.
  SettingsPageHost host_{dialogs_, [this] { ++scan_tab_; }, {}};
  std::string record_;
};

TEST_F(SettingsPagesTest, GeneralShowsTheCopiesAndApplyStoresTheChanges) {
  SettingsGeneralPage page(host_);
  // Enter fills the values from the running copies, such as GetFolders, not from the key.
  GeneralPageValues v = page.Enter();
  EXPECT_EQ(v.backup_folder, GetFolders().backup);
  EXPECT_EQ(v.download_folder, GetFolders().download);
  EXPECT_TRUE(v.alert_messages);
  EXPECT_FALSE(v.notifications_off);

  // A file already in the chosen folder must survive both choosing the folder and Apply.
  pc_.WriteFile("D:\\Saved\\Backups\\keep.txt", "x");
  dialogs_.ChooseFolder("D:\\Saved\\Backups");
  v.backup_folder = page.Browse(v.backup_folder);
  EXPECT_EQ(v.backup_folder, "D:\\Saved\\Backups\\");
  // Browse returns its starting folder when the dialog is cancelled, with a trailing backslash
  // added.
  dialogs_.ChooseFolder("");  // cancelled: unchanged, with "\"
  v.download_folder = page.Browse("D:\\Saved");
  EXPECT_EQ(v.download_folder, "D:\\Saved\\");
  v.alert_messages = false;
  v.reboot_message = false;
  v.notifications_off = true;
  ASSERT_TRUE(Apply(page, v));
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre(kSaved));
  EXPECT_EQ(scan_tab_, 1);
  EXPECT_EQ(Str("BackupPath"), "D:\\Saved\\Backups\\");
  EXPECT_EQ(Str("DownloadPath"), "D:\\Saved\\");
  EXPECT_FALSE(Bool("ShowAlertMessages"));
  EXPECT_FALSE(Bool("ShowRebootMessage"));
  EXPECT_FALSE(Bool("TrayNotification"));
  EXPECT_EQ(GetFolders().backup, "D:\\Saved\\Backups\\");
  EXPECT_FALSE(GetRunningSettings().tray_notification);
  EXPECT_TRUE(page.Enter().notifications_off);
  EXPECT_FALSE(pc_.ReadFile("D:\\Saved\\Backups\\keep.txt").empty());
}

class ReadOnlyDriveSettingsPagesTest : public SettingsPagesTest {
 protected:
  ReadOnlyDriveSettingsPagesTest()
      : SettingsPagesTest(
            {{"drives",
              {{{"letter", "C"}, {"device", "\\Device\\HarddiskVolume2"}},
               {{"letter", "E"}, {"device", "\\Device\\CdRom0"}, {"read_only", true}}}}}) {}
};

// A missing folder, a path that is a file and a read-only drive are each refused with their own
// message. Nothing is stored, not even the alert switch changed in the same Apply, and the scan
// tab is never selected.
TEST_F(ReadOnlyDriveSettingsPagesTest, AFolderThatIsMissingOrCannotBeWrittenIsRefused) {
  struct Row {
    const char* backup;
    const char* message;
  };
  const Row rows[] = {
      {"C:\\No such folder\\", "Folder not found!\nC:\\No such folder\\"},
      {"C:\\Windows\\notepad.exe\\", "Folder not found!\nC:\\Windows\\notepad.exe\\"},
      {"E:\\", "This folder cannot be written to. Please choose another folder!\nE:\\"},
  };
  SettingsGeneralPage page(host_);
  const std::string before = Str("BackupPath");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.backup);
    GeneralPageValues v = page.Enter();
    v.backup_folder = r.backup;
    v.alert_messages = false;
    EXPECT_FALSE(Apply(page, v));
    EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre(r.message));
    EXPECT_EQ(Str("BackupPath"), before);
    EXPECT_TRUE(Bool("ShowAlertMessages"));
  }
  EXPECT_EQ(scan_tab_, 0);
}

TEST_F(SettingsPagesTest, InternetRefusesAnIncompleteProxyAndAPortThatIsNoNumber) {
  struct Row {
    bool use_proxy;
    const char* address;
    const char* port;
    const char* message;  // empty: stored
  };
  // The port is checked even with the proxy off: -1 is refused, while an empty port is accepted.
  // With the proxy on, an empty address or port gets the general message. A port with spaces
  // around it is trimmed before it is stored.
  const Row rows[] = {
      {true, "", "8080", "Please specify your proxy settings!"},
      {true, "proxy.lan", "", "Please specify your proxy settings!"},
      {true, "proxy.lan", "80a", "Please specify the proxy port as a number from 1 to 65535!"},
      {true, "proxy.lan", "0", "Please specify the proxy port as a number from 1 to 65535!"},
      {true, "proxy.lan", "65536", "Please specify the proxy port as a number from 1 to 65535!"},
      {false, "", "-1", "Please specify the proxy port as a number from 1 to 65535!"},
      {false, "", "", ""},
      {true, "proxy.lan", " 3128 ", ""},
  };
  SettingsInternetPage page(host_);
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.address) + ":" + r.port);
    InternetPageValues v = page.Enter();
    v.use_proxy = r.use_proxy;
    v.address = r.address;
    v.port = r.port;
    // downloads_index 4 is stored as nDownloads 5, one more than the index, both in the key and in
    // the running settings.
    v.downloads_index = 4;
    const bool stored = Apply(page, v);
    EXPECT_EQ(stored, *r.message == 0);
    EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre(*r.message ? r.message : kSaved));
  }
  EXPECT_TRUE(Bool("UseProxy"));
  EXPECT_EQ(Str("ProxyAddress"), "proxy.lan");
  EXPECT_EQ(Str("ProxyPort"), "3128");
  EXPECT_EQ(Int("nDownloads"), 5);
  EXPECT_EQ(GetRunningSettings().n_downloads, 5);
  EXPECT_EQ(page.Enter().downloads_index, 4);
  EXPECT_TRUE(SettingsInternetPage::ProxyEditsEnabled(page.Enter()));
  // Only the last two rows were stored, so the scan tab was selected twice.
  EXPECT_EQ(scan_tab_, 2);
}

// Values of the wrong type read as absent; values outside the lists show
// the nearest or first entry.
TEST_F(SettingsPagesTest, ValuesOfTheWrongTypeInTheKeyShowDefaults) {
  // The values are written with types other than the ones the pages read. ResetSettings followed
  // by RunStartupSettingsStep then rereads them as a fresh start would.
  platform::RegistryKey key;
  ASSERT_EQ(key.Create(kSettingsRoot, kSettingsKey), 0);
  key.SetValue("nDownloads", platform::RegValue::String("5"));
  key.SetValue("UseProxy", platform::RegValue::String("1"));
  key.SetValue("ProxyPort", platform::RegValue::Dword(8080));
  key.SetValue("s_Mode", platform::RegValue::Dword(7));
  key.SetValue("s_SmartMode", platform::RegValue::String("2"));
  key.SetValue("s_Time", platform::RegValue::String("12:00"));
  key.SetValue("StartWithWindows", platform::RegValue::Binary({1, 0, 0, 0}));
  ResetSettings();
  RunStartupSettingsStep();
  const InternetPageValues internet = SettingsInternetPage(host_).Enter();
  EXPECT_EQ(internet.downloads_index, 2);
  EXPECT_FALSE(internet.use_proxy);
  EXPECT_EQ(internet.port, "");
  const SchedulePageValues schedule = SettingsSchedulePage(host_).Enter();
  EXPECT_EQ(schedule.mode, 0);
  EXPECT_EQ(schedule.smart_mode, 0);
  EXPECT_FALSE(schedule.start_with_windows);
  EXPECT_EQ(schedule.hour, 0);

  GetRunningSettings().n_downloads = 40;
  EXPECT_EQ(SettingsInternetPage(host_).Enter().downloads_index, 4);
}

TEST_F(SettingsPagesTest, ScheduleApplyKeepsTheLogOnTaskInStep) {
  SettingsSchedulePage page(host_);
  EXPECT_THAT(SettingsSchedulePage::Texts().modes, ElementsAre("Once", "Weekly"));
  // s_Exec is set here only to show that a schedule Apply clears it.
  RegWriteBool(kSettingsRoot, kSettingsKey, "s_Exec", true);
  SchedulePageValues v = page.Enter();
  v.timed_scan = true;
  v.smart_scan = false;
  v.hour = 21;
  v.minute = 45;
  v.mode = 1;
  v.smart_mode = 3;
  ASSERT_TRUE(Apply(page, v));
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre(kSaved));
  EXPECT_EQ(scan_tab_, 1);
  vpc::ScheduledTask task;
  ASSERT_TRUE(Task(&task));
  // The task runs the tray helper from the program folder, with its path quoted, at log-on and at
  // the highest run level.
  EXPECT_EQ(task.command, "\"" + GetFolders().program + "TavTray.exe\"");
  EXPECT_EQ(task.schedule, "ONLOGON");
  EXPECT_EQ(task.run_level, "HIGHEST");
  EXPECT_TRUE(Bool("s_Enable"));
  EXPECT_FALSE(Bool("s_SmartScan"));
  EXPECT_FALSE(Bool("s_Exec"));
  EXPECT_EQ(Int("s_Mode"), 1);
  EXPECT_EQ(Int("s_SmartMode"), 3);
  const DateParts time = DecodeDateTime(RegReadDate(kSettingsRoot, kSettingsKey, "s_Time"));
  EXPECT_EQ(time.hour, 21);
  EXPECT_EQ(time.minute, 45);
  const SchedulePageValues shown = page.Enter();
  EXPECT_EQ(shown.hour, 21);
  EXPECT_EQ(shown.mode, 1);

  // The running tray helper is told to reload instead of started again.
  ASSERT_TRUE(host_.started.tray_helper.IsValid());
  const uint32_t tray = host_.started.tray_helper.Id();
  v.mode = 0;
  ASSERT_TRUE(Apply(page, v));
  EXPECT_EQ(host_.started.tray_helper.Id(), tray);
  EXPECT_FALSE(host_.started.tray_helper.Wait(0));

  // All three off: the task goes and the tray helper closes.
  v.timed_scan = false;
  ASSERT_TRUE(Apply(page, v));
  EXPECT_FALSE(Task(&task));
  // The task is deleted, and the tray helper exits within the 20000 limit.
  EXPECT_TRUE(host_.started.tray_helper.Wait(20000));
}

// The profile makes the virtual PC report Windows 5.1, build 2600.
class XpSettingsPagesTest : public SettingsPagesTest {
 protected:
  XpSettingsPagesTest()
      : SettingsPagesTest({{"os", {{"major", 5}, {"minor", 1}, {"build", 2600}}}}) {}
  // Returns "(none)" when either the Run key or the "Tavrolin" value cannot be read, so absence
  // can be compared as a string.
  std::string RunValue() {
    platform::RegistryKey run;
    platform::RegValue value;
    if (run.Open(platform::RegRoot::kCurrentUser, kRunKey, platform::RegAccess::kRead) != 0 ||
        run.QueryValue("Tavrolin", &value) != 0) {
      return "(none)";
    }
    return value.AsString();
  }
};

// On this Windows version Apply starts no task tool and writes the Run value instead. A Run value
// that already exists, even one pointing elsewhere, is left alone. Turning all three switches off
// removes the value, and no scheduled task exists at the end.
TEST_F(XpSettingsPagesTest, OnXpTheRunValueIsWrittenOnlyWhenAbsentAndRemovedWhenAllAreOff) {
  SettingsSchedulePage page(host_);
  SchedulePageValues v = page.Enter();
  v.start_with_windows = true;
  ASSERT_TRUE(Apply(page, v));
  EXPECT_FALSE(host_.started.task_tool.IsValid());
  EXPECT_EQ(RunValue(), GetFolders().program + "TavTray.exe");

  platform::RegistryKey run;
  ASSERT_EQ(run.Create(platform::RegRoot::kCurrentUser, kRunKey), 0);
  run.SetValue("Tavrolin", platform::RegValue::String("D:\\Other\\TavTray.exe"));
  ASSERT_TRUE(Apply(page, v));
  EXPECT_EQ(RunValue(), "D:\\Other\\TavTray.exe");

  v.start_with_windows = false;
  v.timed_scan = false;
  v.smart_scan = false;
  ASSERT_TRUE(Apply(page, v));
  EXPECT_EQ(RunValue(), "(none)");
  vpc::ScheduledTask task;
  EXPECT_FALSE(vpc::TaskStore(vpc::CurrentPc::Get()).Find("Tavrolin Schedule", &task));
}

}  // namespace
}  // namespace tav::testing
