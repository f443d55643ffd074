// The window's decisions without a display: the PC information, the
// device-class icons, the picture controls' states, the dialogs' answers and
// the main window's navigation, busy and blocked states, messages, closing,
// the session's end, help and the restore point — on a virtual PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/device_class_icons.h"
#include "core/folders.h"
#include "core/install_state.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/main_window_handle.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "core/windowed_mode.h"
#include "core/worker_thread.h"
#include "platform/registry.h"
#include "platform/waitable_event.h"
#include "tests/support/program_core.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_machine.h"
#include "ui/debug_log_filter.h"
#include "ui/image_button_model.h"
#include "ui/image_progress_bar_model.h"
#include "ui/main_window_presenter.h"
#include "ui/message_dialogs.h"
#include "ui/pc_info.h"
#include "ui/pc_name.h"
#include "vpc/current_pc.h"
#include "vpc/setup/restore_points.h"

namespace tav {
namespace {

using platform::RegRoot;

// Flushes the log first so lines still buffered are in the file, then searches each line of the
// file in the core work folder for text.
bool LogHas(std::string_view file, std::string_view text) {
  XLog::Flush();
  for (const std::string& line : ReadLogFileLines(GetFolders().core_work + std::string(file))) {
    if (line.find(text) != std::string::npos)
      return true;
  }
  return false;
}

// The maker is dropped when the model already starts with it, ignoring case ("LENOVO", "hp"); both
// are trimmed, and an empty part leaves only the other.
TEST(PcNameTest, MakerAndModelCombine) {
  const struct {
    const char* maker;
    const char* model;
    const char* shown;
  } kCases[] = {
      {"Dell Inc.", "OptiPlex 790", "Dell Inc. - OptiPlex 790"},
      {"LENOVO", "Lenovo ThinkPad T420", "Lenovo ThinkPad T420"},
      {"  HP ", " hp Compaq 8200 ", "hp Compaq 8200"},
      {"ASUS", "", "ASUS"},
      {"", "P8H67", "P8H67"},
      {"", "", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CombineMakerAndModel(c.maker, c.model), c.shown)
        << "maker \"" << c.maker << "\", model \"" << c.model << "\"";
  }
}

class PcNameOnPcTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::StartProgramCore(); }
  void TearDown() override { XLog::Stop(); }
  testing::TempMachine pc_;
};

// Each write adds a source that the next call prefers over all earlier ones: the management
// instrumentation, then the SystemInformation key, then the BIOS key (its maker alone wins over
// the Dell model), then oeminfo.ini, then the OEMInformation key.
TEST_F(PcNameOnPcTest, SourcesInTheirOrderDownToTheComputerName) {
  // The profile's base board through the management instrumentation.
  EXPECT_EQ(GetPCName(), "Dell Inc. - OptiPlex 790");
  RegWriteString(RegRoot::kLocalMachine, "SYSTEM\\ControlSet001\\Control\\SystemInformation",
                 "SystemManufacturer", "Dell");
  RegWriteString(RegRoot::kLocalMachine, "SYSTEM\\ControlSet001\\Control\\SystemInformation",
                 "SystemProductName", "Dell Precision T1700");
  EXPECT_EQ(GetPCName(), "Dell Precision T1700");
  RegWriteString(RegRoot::kLocalMachine, "HARDWARE\\DESCRIPTION\\System\\BIOS",
                 "SystemManufacturer", "Acme");
  EXPECT_EQ(GetPCName(), "Acme");
  pc_.WriteFile(GetFolders().system + "oeminfo.ini",
                "[General]\r\nManufacturer=Contoso\r\nModel=Desk 9\r\n");
  EXPECT_EQ(GetPCName(), "Contoso - Desk 9");
  RegWriteString(RegRoot::kLocalMachine,
                 "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\OEMInformation", "Model",
                 "Fabrikam One");
  EXPECT_EQ(GetPCName(), "Fabrikam One");
}

// Version 6.1 counts as Windows 7 only from build 7601 up (build 7000 is reported as Vista), and
// 6.4 as Windows 10. An unavailable or unknown version gives number 7 with an empty name.
TEST(PcInfoTest, WindowsNamesByVersion) {
  const struct {
    bool available;
    uint32_t major, minor, build;
    int number;
    const char* name;
  } kCases[] = {
      {true, 5, 1, 2600, 5, "Windows XP"},
      {true, 6, 0, 6002, 6, "Windows Vista"},
      {true, 6, 1, 7601, 7, "Windows 7"},
      {true, 6, 1, 7000, 6, "Windows Vista"},
      {true, 6, 2, 9200, 8, "Windows 8"},
      {true, 6, 3, 9600, 81, "Windows 8.1"},
      {true, 10, 0, 19045, 10, "Windows 10"},
      {true, 6, 4, 9841, 10, "Windows 10"},
      {false, 0, 0, 0, 7, ""},
      {true, 4, 0, 1381, 7, ""},
  };
  for (const auto& c : kCases) {
    int number = 0;
    std::string name;
    OsNameFromVersion(c.available, c.major, c.minor, c.build, &number, &name);
    EXPECT_EQ(number, c.number) << c.major << "." << c.minor << "." << c.build;
    EXPECT_EQ(name, c.name) << c.major << "." << c.minor << "." << c.build;
  }
  // Memory is shown in binary gigabytes with two decimals: 4189012992 / 2^30 is about 3.901, shown
  // "3.90 GB".
  EXPECT_EQ(MemoryText(8ull << 30), "8.00 GB");
  EXPECT_EQ(MemoryText(4189012992ull), "3.90 GB");
}

// Names match exactly and with case: "usb" and "Media" fall to 17 like any unknown or empty name,
// while several classes share an image ("Printer" and "Image" 0, "USB" and "1394" 9).
TEST(DeviceClassIconTest, ExactCaseSensitiveNames) {
  const struct {
    const char* name;
    int index;
  } kCases[] = {{"USB", 9},        {"usb", 17},    {"Printer", 0},    {"Image", 0},
                {"CDROM", 1},      {"hdc", 2},     {"Monitor", 3},    {"Volume", 5},
                {"MEDIA", 6},      {"Media", 17},  {"Keyboard", 7},   {"Unknown", 8},
                {"1394", 9},       {"Modem", 11},  {"Mouse", 13},     {"Ports", 14},
                {"Processor", 15}, {"PCMCIA", 16}, {"Bluetooth", 17}, {"", 17}};
  for (const auto& c : kCases)
    EXPECT_EQ(DeviceClassImageIndex(c.name), c.index) << "\"" << c.name << "\"";
}

// The rect starts at left 200 and width 75, so its right edge is 275; at the new width 152 the
// left becomes 275 - 152 = 123.
TEST(ImageButtonModelTest, PicturesHoverAndDisabledState) {
  ImageButtonModel button;
  button.rect() = {200, 10, 75, 25};
  button.SetActiveResource("ButtonOkay152x29", 152, 29);
  // The right edge stays where it was.
  EXPECT_EQ(button.rect().left, 123);
  EXPECT_EQ(button.rect().width, 152);
  // With no inactive picture set, the active one serves as both.
  EXPECT_EQ(button.inactive_resource(), "ButtonOkay152x29");
  button.MouseEnter();
  EXPECT_EQ(button.shown(), ImageButtonModel::Picture::kActive);
  // Disabling overrides the hover: the inactive picture shows, clicks are refused and the hand
  // cursor goes.
  button.SetEnabled(false);
  EXPECT_EQ(button.shown(), ImageButtonModel::Picture::kInactive);
  EXPECT_FALSE(button.Click());
  EXPECT_FALSE(button.hand_cursor());
  button.SetEnabled(true);
  EXPECT_TRUE(button.Click());
  button.MouseLeave();
  EXPECT_EQ(button.shown(), ImageButtonModel::Picture::kInactive);
  button.SetCaption("Install");
  // An empty caption keeps the one before, which stays visible.
  button.SetCaption("");
  EXPECT_EQ(button.caption(), "Install");
  EXPECT_TRUE(button.caption_visible());
}

// The left margin applies to the 240-wide button but not to the 200-wide one; the right margin,
// never set, stays 0.
TEST(ImageButtonModelTest, CaptionMarginsOnlyOnWideButtons) {
  ImageButtonModel button;
  button.margin_left = 30;
  button.SetActiveResource("FixNow", 200, 36);
  EXPECT_EQ(button.CaptionMarginLeft(), 0);
  button.SetActiveResource("Button240x28", 240, 28);
  EXPECT_EQ(button.CaptionMarginLeft(), 30);
  EXPECT_EQ(button.CaptionMarginRight(), 0);
}

TEST(ImageButtonModelTest, AnimationRampTurnsAtItsEnds) {
  // Three steps from the first to the last colour: the middle one is the average of each channel,
  // (200+100)/2, (100+200)/2, (0+30)/2.
  const std::vector<Rgb> ramp = ColourRamp({200, 100, 0}, {100, 200, 30}, 3);
  ASSERT_EQ(ramp.size(), 3u);
  EXPECT_EQ(ramp[1], (Rgb{150, 150, 15}));
  EXPECT_EQ(ramp[2], (Rgb{100, 200, 30}));
  ImageButtonModel button;
  button.StartAnimation({200, 100, 0}, {100, 200, 30}, 3);
  std::vector<int> indexes;
  Rgb colour;
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(button.Tick(&colour));
    indexes.push_back(button.animation_index());
  }
  // Past the last colour it turns back at the last but one; past the first
  // it turns forward at the first, which shows twice.
  EXPECT_EQ(indexes, (std::vector<int>{1, 2, 1, 0, 0, 1}));
  // Hovering stops the ticks, and stopping restores the ramp's first colour.
  button.MouseEnter();
  EXPECT_FALSE(button.Tick(&colour));
  ASSERT_TRUE(button.StopAnimation(&colour));
  EXPECT_EQ(colour, (Rgb{200, 100, 0}));
}

// Fill width is position / maximum times the width passed: 50 / 200 * 100 = 25.
TEST(ImageProgressBarModelTest, PaintsOnlyWhenTheFilledWidthChanges) {
  ImageProgressBarModel bar;
  // Before any maximum is set, fill_width stays -1 and no position asks for a repaint.
  EXPECT_FALSE(bar.SetPosition(10, 100));  // no maximum yet: nothing drawn
  EXPECT_TRUE(bar.SetMax(200, 100));
  EXPECT_TRUE(bar.SetPosition(50, 100));
  EXPECT_EQ(bar.fill_width(), 25);
  // 25.5 rounds away from zero to 26: a new width, painted; 26.0 is not.
  EXPECT_TRUE(bar.SetPosition(51, 100));
  EXPECT_FALSE(bar.SetPosition(52, 100));
  // Reset asks for a repaint when the fill was not already 0.
  EXPECT_TRUE(bar.Reset());
  EXPECT_EQ(bar.fill_width(), 0);
  ImageProgressBarModel empty;
  EXPECT_FALSE(empty.SetPosition(40, 100));
  EXPECT_EQ(empty.fill_width(), -1);
}

TEST(MessageDialogsTest, TheSixDialogsAndTheirAnswers) {
  // A Yes/No dialog answers No when closed without a button; Ok/Cancel presets 1 and its last
  // button gives 2.
  EXPECT_EQ(GetDialogLayout(DialogKind::kYesNo).preset_result, kDialogNo);
  EXPECT_EQ(GetDialogLayout(DialogKind::kOkCancel).preset_result, 1);
  EXPECT_EQ(GetDialogLayout(DialogKind::kOkCancel).buttons.back().result, 2);
  EXPECT_EQ(GetDialogLayout(DialogKind::kRestoreWarning).background, "Form3d");
  EXPECT_EQ(GetDialogLayout(DialogKind::kDetails).background, "Form1b");
  EXPECT_TRUE(GetDialogLayout(DialogKind::kPleaseWait).buttons.empty());
  EXPECT_FALSE(GetDialogLayout(DialogKind::kPleaseWait).escape_closes);
  PleaseWaitAnimation wait;
  std::vector<int> frames;
  for (int i = 0; i < 14; ++i) {
    frames.push_back(wait.frame());
    wait.Advance();
  }
  // The please-wait frames count down from 12 to 1 and then start again at 12.
  EXPECT_EQ(frames, (std::vector<int>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 12, 11}));
  const std::vector<std::string> lines = RestoreWarningLines("6", "10");
  // A known version is named after its number; "10" is shown as Unknown.
  EXPECT_EQ(lines[0], "Current Windows version: 6 (Windows Vista)");
  EXPECT_EQ(lines[1], "Backuped driver Windows version: Unknown");
}

class WindowQuestionTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::StartProgramCore(); }
  void TearDown() override { XLog::Stop(); }
  testing::TempMachine pc_;
};

// The scripted answer "reboot" false comes back as kResultNo; the other calls return 0 without
// asking.
TEST_F(WindowQuestionTest, GuardsOfTheWindowsQuestions) {
  testing::ScriptedDialogs dialogs;
  dialogs.Answer("reboot", false);
  EXPECT_EQ(ShowWindowQuestion(dialogs, "reboot now?", kQuestionYesNo, false, false, ""),
            kResultNo);
  EXPECT_EQ(ShowWindowQuestion(dialogs, "reboot now?", kQuestionYesNo, true, false, ""), 0);
  // A second message while another is shown is dropped, and both texts go to the error log.
  EXPECT_EQ(ShowWindowQuestion(dialogs, "second", kQuestionInformation, false, true, "first"), 0);
  EXPECT_TRUE(LogHas("program_error.log", "New: second, Current: first"));
  // An unknown question type, 2 here, throws instead of showing anything.
  EXPECT_THROW(ShowWindowQuestion(dialogs, "x", 2, false, false, ""), std::invalid_argument);
}

// Arguments are the log, the edit box text and the clipboard text: the edit box wins when not
// empty, then the clipboard, and with neither the log comes back unchanged with its CRLF line
// ends.
TEST(DebugLogFilterTest, EditFirstThenClipboardThenEverything) {
  const std::string log = "a 1 ERROR one\r\nb 2 fine\r\nc 3 ERROR two\r\n";
  EXPECT_EQ(FilteredLogText(log, "", " ERROR "), "a 1 ERROR one\nc 3 ERROR two\n");
  EXPECT_EQ(FilteredLogText(log, " fine", "ERROR"), "b 2 fine\n");
  EXPECT_EQ(FilteredLogText(log, "", ""), log);
  // Matching keeps case and spaces as given, so "error" finds nothing.
  EXPECT_EQ(FilteredLogText(log, "error", ""), "");
}

class MainWindowPresenterTest : public ::testing::Test {
 protected:
  // The startup settings step runs before any presenter call reads the settings.
  void SetUp() override {
    testing::StartProgramCore();
    RunStartupSettingsStep();
  }
  void TearDown() override { XLog::Stop(); }
  testing::TempMachine pc_;
  testing::ScriptedDialogs dialogs_;
  // Declared after dialogs_, so the scripted dialogs exist before the presenter that takes them.
  MainWindowPresenter window_{dialogs_};
};

// The History tab shows the Drivers page and Scan the Status page.
TEST_F(MainWindowPresenterTest, TabsAndPagesAndTheBusyLock) {
  const struct {
    MainTab tab;
    MainPage page;
  } kTabs[] = {{MainTab::kBackup, MainPage::kBackup},
               {MainTab::kHistory, MainPage::kDrivers},
               {MainTab::kSettings, MainPage::kSettings},
               {MainTab::kAbout, MainPage::kAbout},
               {MainTab::kScan, MainPage::kStatus}};
  for (const auto& t : kTabs) {
    EXPECT_TRUE(window_.SelectTab(t.tab)) << static_cast<int>(t.tab);
    EXPECT_EQ(window_.front_page(), t.page) << static_cast<int>(t.tab);
  }
  // While busy every navigation and closing is refused and the front page stays where it was.
  window_.SetBusy(true);
  EXPECT_FALSE(window_.SelectTab(MainTab::kBackup));
  EXPECT_FALSE(window_.ShowAbout());
  EXPECT_FALSE(window_.CanClose());
  EXPECT_EQ(window_.front_page(), MainPage::kStatus);
}

// Until ScanExecuted is set the status page shows its never-scanned state; after it, the summary
// with total and the last scan as month-day-year, needing action only when outdated drivers are
// above 0.
TEST_F(MainWindowPresenterTest, StatusPageFollowsTheLastScan) {
  window_.ShowStatusPage();
  EXPECT_EQ(window_.status().sub_page, StatusSubPage::kNeverScanned);
  RegWriteBool(kSettingsRoot, kSettingsKey, "ScanExecuted", true);
  RegWriteInteger(kSettingsRoot, kSettingsKey, "OutdatedDrivers", 0);
  RegWriteInteger(kSettingsRoot, kSettingsKey, "TotalDrivers", 93);
  RegWriteDate(kSettingsRoot, kSettingsKey, "LastScan", [] {
    DateTime d = 0;
    TryEncodeDateTime({2026, 3, 4}, &d);
    return d;
  }());
  window_.ShowStatusPage();
  EXPECT_EQ(window_.status().sub_page, StatusSubPage::kSummary);
  EXPECT_FALSE(window_.status().action_required);
  EXPECT_EQ(window_.status().total, 93);
  EXPECT_EQ(window_.status().last_scan, "03-04-2026");
  RegWriteInteger(kSettingsRoot, kSettingsKey, "OutdatedDrivers", 4);
  window_.ShowStatusPage();
  EXPECT_TRUE(window_.status().action_required);
}

// A scan covers the window and opens the Drivers page; a second start while covered is refused,
// counted nowhere and logged as "Already blocked".
TEST_F(MainWindowPresenterTest, StartScanBlocksOnceAndLogsASecondStart) {
  EXPECT_TRUE(window_.StartScan());
  EXPECT_TRUE(window_.blocked());
  EXPECT_EQ(window_.front_page(), MainPage::kDrivers);
  EXPECT_FALSE(window_.StartScan());
  EXPECT_EQ(window_.scans_started(), 1);
  EXPECT_TRUE(LogHas("program_error.log", "Already blocked"));
  EXPECT_FALSE(window_.BlockWindow());  // the cover is up already
  window_.UnblockWindow();
  EXPECT_FALSE(window_.blocked());
  EXPECT_TRUE(window_.StartScan());
}

TEST_F(MainWindowPresenterTest, RegisteredMessages) {
  // Arbitrary ids for the five registered messages; the presenter compares against them.
  const MainWindowMessages m{0xC001, 0xC002, 0xC003, 0xC004, 0xC005};
  EXPECT_EQ(window_.OnRegisteredMessage(m, m.restore, 1026), MessageAction::kBringToFront);
  EXPECT_EQ(window_.OnRegisteredMessage(m, m.start, 1030), MessageAction::kNone);
  EXPECT_EQ(window_.OnRegisteredMessage(m, m.uninstall, 1027), MessageAction::kClose);
  // An installation cut short by the session's end closes the window.
  EXPECT_EQ(window_.OnRegisteredMessage(m, kCloseWindowMessage, 0), MessageAction::kClose);
  window_.SetBusy(true);
  // While busy the uninstall message terminates instead of closing, and clears the busy state.
  EXPECT_EQ(window_.OnRegisteredMessage(m, m.uninstall, 1027), MessageAction::kTerminate);
  EXPECT_FALSE(window_.busy());
}

// Without a suggested reboot, and with either argument true, closing goes ahead without asking;
// otherwise the dialog's answer decides.
TEST_F(MainWindowPresenterTest, ClosingAsksToRebootOnceAnInstallationAskedForIt) {
  EXPECT_FALSE(window_.AskRebootBeforeClose(false, false));
  SetRebootSuggested(true);
  EXPECT_FALSE(window_.AskRebootBeforeClose(true, false));
  EXPECT_FALSE(window_.AskRebootBeforeClose(false, true));
  dialogs_.Answer("Would you like to reboot your PC now?", false);
  EXPECT_FALSE(window_.AskRebootBeforeClose(false, false));
  dialogs_.Answer("Would you like to reboot your PC now?", true);
  EXPECT_TRUE(window_.AskRebootBeforeClose(false, false));
  // The suggestion lives outside the fixture, so it is turned off for the tests that follow.
  SetRebootSuggested(false);
}

TEST_F(MainWindowPresenterTest, SessionEndDuringAnInstallationFinishesIt) {
  // Without an installation in progress the session's end sets nothing.
  window_.OnQueryEndSession();
  EXPECT_FALSE(window_.restart_during_install());
  SetInstallInProgress(true);
  // The installation's waits end when they are told to stop waiting; its
  // thread then reports its end to the main thread.
  const WorkerHandle install = StartWorker("TInstallThread", [](const StopToken&) {
    // Blocks until the event is set, which only OnQueryEndSession below does in this test.
    ForceStopWaitingEvent().Wait(platform::kWaitForever);
    MainThread::Queue([] { SetInstallInProgress(false); });
  });
  // No other code here runs the main thread's queue, yet the installation is over afterwards, so
  // this call both sets the event and runs the queued report.
  window_.OnQueryEndSession();
  EXPECT_TRUE(install.Wait(platform::kWaitForever));
  EXPECT_FALSE(IsInstallInProgress());
  EXPECT_TRUE(window_.restart_during_install());
  EXPECT_TRUE(ForceStopWaiting());
  EXPECT_TRUE(LogHas("program.log", "Got restart message during installing"));
  // Clears the install state shared with the rest of the process.
  ResetInstallState();
}

// The help file is looked for as Quenmark.chm in the program folder; when missing an information
// dialog says so.
TEST_F(MainWindowPresenterTest, HelpFileBesideTheProgram) {
  window_.OpenHelp();
  EXPECT_EQ(dialogs_.TakeInformations(), std::vector<std::string>{"Help file not found!"});
  pc_.WriteFile(GetFolders().program + "Quenmark.chm", "help");
  window_.OpenHelp();
  EXPECT_TRUE(dialogs_.TakeInformations().empty());
}

// The virtual PC has no connection by default, so the check fails and tells the user.
TEST_F(MainWindowPresenterTest, FeedbackNeedsAnInternetConnection) {
  EXPECT_FALSE(window_.CheckInternetConnection());
  EXPECT_EQ(dialogs_.TakeInformations(),
            std::vector<std::string>{"Please check Internet connection!"});
}

// The enable callback is called with false and then true, one please-wait dialog is shown, busy is
// cleared and the new restore point carries the program's description.
TEST_F(MainWindowPresenterTest, RestorePointActionWithAndWithoutThePolicy) {
  std::vector<bool> enabled;
  auto enable = [&](bool on) { enabled.push_back(on); };
  window_.RunRestorePointAction(enable);
  EXPECT_EQ(dialogs_.TakeInformations(),
            std::vector<std::string>{"System restore point successfully created!"});
  EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
  EXPECT_EQ(dialogs_.please_waits(), 1);
  EXPECT_FALSE(window_.busy());
  ASSERT_FALSE(vpc::ListRestorePoints(vpc::CurrentPc::Get()).empty());
  EXPECT_EQ(vpc::ListRestorePoints(vpc::CurrentPc::Get()).back().description,
            "Tavrolin restore point");

  // With the DisableSR policy set the action only reports it, never calling the callback.
  RegWriteInteger(RegRoot::kLocalMachine,
                  "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore", "DisableSR", 1);
  enabled.clear();
  window_.RunRestorePointAction(enable);
  EXPECT_EQ(dialogs_.TakeInformations(),
            std::vector<std::string>{"System restore point function is disabled!"});
  EXPECT_TRUE(enabled.empty());
}

// Nineteen pages come one per call, then one empty name, then the cycle starts again from its
// second page, Panel1B.
TEST(DebugPageCycleTest, OnePagePerClickThenNothingThenFromTheSecond) {
  DebugPageCycle cycle;
  std::vector<std::string> pages;
  for (int i = 0; i < 22; ++i)
    pages.emplace_back(cycle.Next());
  EXPECT_EQ(pages[0], "Panel1A");
  EXPECT_EQ(pages[18], "Panel6B");
  EXPECT_EQ(pages[19], "");
  EXPECT_EQ(pages[20], "Panel1B");
  EXPECT_EQ(pages[21], "Panel1C");
}

}  // namespace
}  // namespace tav
