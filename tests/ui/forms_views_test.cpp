// The settings pages and the feedback form in real wx windows (under Xvfb
// when there is no display), driven by simulated mouse clicks and typing:
// every field changed and applied lands in the settings key and the PC's
// Task Scheduler; the feedback form shows its checks and mails a report
// that a local SMTP server receives with its attachment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstring>

#include "core/folders.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "tests/net/smtp_server_process.h"
#include "tests/support/program_core.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_machine.h"
#include "tests/ui/tray_process.h"
#include "ui/feedback_view.h"
#include "ui/form_style.h"
#include "ui/settings_general_view.h"
#include "ui/settings_internet_view.h"
#include "ui/settings_schedule_view.h"
#include "ui/settings_view.h"
#include "vpc/current_pc.h"
#include "vpc/tasks/task_store.h"

namespace tav::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The information that a settings page shows after a successful apply; each apply test takes the
// dialogs' informations and expects exactly this one.
constexpr const char* kSaved = "New settings have been successfully saved!";

// Runs wx's events and the main thread's calls until done() or timeout_ms.
bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 10000) {
  // The deadline is fixed once before the loop, so the whole wait, not each round, is bounded;
  // steady_clock keeps it unaffected by changes to the wall clock.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    // Both queues are drained each round: wx events move the windows, while work finished
    // elsewhere (a mail send, a started tool) reaches the views only through the main thread's
    // pending calls.
    wxTheApp->Yield(true);
    MainThread::ProcessPending(10);
  }
  return true;
}

// Five rounds of yield and 10 ms sleep, about 50 ms in all, give the window system time to deliver
// simulated input and the handlers time to run before the test looks.
void Settle() {
  for (int i = 0; i < 5; ++i) {
    wxTheApp->Yield(true);
    wxMilliSleep(10);
  }
}

// A left click in the middle of the control, as the user makes it.
void Click(wxWindow* control) {
  wxUIActionSimulator sim;
  const wxRect r = control->GetScreenRect();
  // The pointer is moved and settled before the press so the control has seen the pointer arrive;
  // the settle after the click lets its handler finish before the caller checks anything.
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  Settle();
  sim.MouseClick();
  Settle();
}

// Clicks a check box until it shows the wanted state.
void ClickTo(wxCheckBox* box, bool checked) {
  // A check box flips on every click, so it is clicked only when it differs; clicking one already
  // right would turn it wrong. A failure names the box by its label.
  if (box->GetValue() != checked)
    Click(box);
  EXPECT_EQ(box->GetValue(), checked) << Utf8(box->GetLabel());
}

// Replaces an edit's text by typing.
void Type(wxTextCtrl* edit, const std::string& text) {
  edit->SetFocus();
  edit->SelectAll();
  Settle();
  wxUIActionSimulator sim;
  // Delete is sent only when the whole old text is selected (or there is none), so the typed text
  // replaces it; if the selection did not take, the check below catches the mixed text.
  if (edit->GetValue().empty() || edit->GetStringSelection() == edit->GetValue())
    sim.Char(WXK_DELETE);
  sim.Text(text.c_str());
  Settle();
  EXPECT_EQ(Utf8(edit->GetValue()), text);
}

class FormsViewsTest : public ::testing::Test {
 protected:
  FormsViewsTest() {
    // The program core, product values and startup settings are set up before any page is built,
    // since the pages read the settings key when they fill their fields.
    StartProgramCore();
    LoadProductValues();
    RunStartupSettingsStep();
    record_ = RecordProgramStarts(pc_);
    // One frame at the screen's corner with a vertical sizer; Show adds each view to that sizer so
    // the view fills the frame.
    frame_ = new wxFrame(nullptr, wxID_ANY, "Tavrolin", wxPoint(0, 0), wxSize(700, 520));
    frame_->SetSizer(new wxBoxSizer(wxVERTICAL));
  }
  ~FormsViewsTest() override {
    // Destroy only schedules the frame's deletion; Settle gives the event loop the rounds to carry
    // it out before the log engine is stopped.
    frame_->Destroy();
    Settle();
    // The tray helper exists only once an apply has started it (the schedule test); it is closed
    // here so it does not outlive the test.
    if (host_.started.tray_helper.IsValid()) {
      EXPECT_TRUE(CloseTrayHelper(host_.started.tray_helper));
    }
    XLog::Stop();
  }
  template <typename View>
  View* Show(View* view) {
    frame_->GetSizer()->Add(view, 1, wxEXPAND);
    frame_->Layout();
    frame_->Show();
    // Raised so the simulated clicks, which go to screen coordinates, land on this frame and not
    // on another window; the wait below covers the time until the view is really mapped.
    frame_->Raise();
    PumpUntil([&] { return view->IsShownOnScreen(); });
    Settle();
    return view;
  }
  std::string Str(const char* name) { return RegReadString(kSettingsRoot, kSettingsKey, name); }
  bool Bool(const char* name) { return RegReadBool(kSettingsRoot, kSettingsKey, name); }
  int Int(const char* name) { return RegReadInteger(kSettingsRoot, kSettingsKey, name); }

  TempMachine pc_;
  ScriptedDialogs dialogs_;
  int scan_tab_ = 0;
  // Declared after dialogs_ and scan_tab_, so both are built before the host that uses them; the
  // callback counts in scan_tab_ how often the host asks for the scan tab.
  SettingsPageHost host_{dialogs_, [this] { ++scan_tab_; }, {}};
  std::string record_;
  wxFrame* frame_ = nullptr;
};

TEST_F(FormsViewsTest, GeneralPageEveryFieldChangedAndApplied) {
  SettingsGeneralPage page(host_);
  auto* view = Show(new SettingsGeneralView(frame_, page));
  EXPECT_EQ(Utf8(view->backup_folder->GetValue()), GetFolders().backup);
  EXPECT_FALSE(view->feedback_message->IsShown());
  pc_.WriteFile("D:\\Kept\\Backups\\x.txt", "x");
  pc_.WriteFile("D:\\Kept\\Drivers\\x.txt", "x");
  // The chooser answers are queued in click order: the first browse gets the backup folder, the
  // second the download folder. Both folders exist on the PC before they are chosen.
  dialogs_.ChooseFolder("D:\\Kept\\Backups").ChooseFolder("D:\\Kept\\Drivers");
  Click(view->browse_backup);
  Click(view->browse_download);
  EXPECT_EQ(Utf8(view->backup_folder->GetValue()), "D:\\Kept\\Backups\\");
  EXPECT_EQ(Utf8(view->download_folder->GetValue()), "D:\\Kept\\Drivers\\");
  ClickTo(view->alert_messages, false);
  ClickTo(view->reboot_message, false);
  // The box is inverted against the setting: checking "notifications off" stores TrayNotification
  // as false below.
  ClickTo(view->notifications_off, true);
  Click(view->apply);
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre(kSaved));
  EXPECT_EQ(scan_tab_, 1);
  EXPECT_EQ(Str("BackupPath"), "D:\\Kept\\Backups\\");
  EXPECT_EQ(Str("DownloadPath"), "D:\\Kept\\Drivers\\");
  EXPECT_FALSE(Bool("ShowAlertMessages"));
  EXPECT_FALSE(Bool("ShowRebootMessage"));
  EXPECT_FALSE(Bool("TrayNotification"));
}

TEST_F(FormsViewsTest, InternetPageEveryFieldChangedAndApplied) {
  SettingsInternetPage page(host_);
  auto* view = Show(new SettingsInternetView(frame_, page));
  EXPECT_FALSE(view->address->IsEnabled());
  ClickTo(view->use_proxy, true);
  EXPECT_TRUE(view->address->IsEnabled());
  Click(view->apply);
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("Please specify your proxy settings!"));
  Type(view->address, "proxy.lan");
  // The address is now filled, so this apply gets past the first check and fails on the port,
  // which holds a letter.
  Type(view->port, "31x8");
  Click(view->apply);
  EXPECT_THAT(dialogs_.TakeInformations(),
              ElementsAre("Please specify the proxy port as a number from 1 to 65535!"));
  Type(view->port, "3128");
  Type(view->login, "alex");
  Type(view->password, "pr0xy");
  // Index 4 is stored as nDownloads 5, one more than the index; Enter below refills the view from
  // the settings and must show index 4 again.
  view->downloads->SetSelection(4);
  Click(view->apply);
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre(kSaved));
  EXPECT_TRUE(Bool("UseProxy"));
  EXPECT_EQ(Str("ProxyAddress"), "proxy.lan");
  EXPECT_EQ(Str("ProxyPort"), "3128");
  EXPECT_EQ(Str("ProxyLogin"), "alex");
  EXPECT_EQ(Str("ProxyPassword"), "pr0xy");
  EXPECT_EQ(Int("nDownloads"), 5);
  view->Enter();
  EXPECT_EQ(view->downloads->GetSelection(), 4);
}

TEST_F(FormsViewsTest, SchedulePageEveryFieldChangedAndApplied) {
  SettingsSchedulePage page(host_);
  auto* view = Show(new SettingsScheduleView(frame_, page));
  ClickTo(view->start_with_windows, true);
  ClickTo(view->timed_scan, true);
  ClickTo(view->smart_scan, false);
  // The time shows hours and minutes, as the schedule keeps it.
  view->time->hours()->SetSelection(6);
  view->time->minutes()->SetSelection(30);
  EXPECT_EQ(view->time->Text(), "06:30");
  view->mode->SetSelection(1);
  view->smart_mode->SetSelection(2);
  Click(view->apply);
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre(kSaved));
  EXPECT_TRUE(Bool("StartWithWindows"));
  EXPECT_TRUE(Bool("s_Enable"));
  EXPECT_FALSE(Bool("s_SmartScan"));
  EXPECT_EQ(Int("s_Mode"), 1);
  EXPECT_EQ(Int("s_SmartMode"), 2);
  const DateParts time = DecodeDateTime(RegReadDate(kSettingsRoot, kSettingsKey, "s_Time"));
  EXPECT_EQ(time.hour, 6);
  EXPECT_EQ(time.minute, 30);
  ASSERT_TRUE(host_.started.task_tool.IsValid());
  // Apply runs a separate task tool; only after it ends is the "Tavrolin Schedule" task in the
  // PC's task store, set to run the tray program at logon.
  EXPECT_TRUE(host_.started.task_tool.Wait(20000));
  vpc::ScheduledTask task;
  ASSERT_TRUE(vpc::TaskStore(vpc::CurrentPc::Get()).Find("Tavrolin Schedule", &task));
  EXPECT_EQ(task.schedule, "ONLOGON");
  EXPECT_THAT(task.command, HasSubstr("TavTray.exe"));
  EXPECT_NE(WaitForTrayWindow(), 0u);
}

// Edits not applied are dropped when another sub-page is shown.
TEST_F(FormsViewsTest, TheCaptionsSwitchSubPagesAndRefillThem) {
  auto* view = Show(new SettingsView(frame_, host_));
  EXPECT_EQ(view->selected(), SettingsSubPage::kGeneral);
  // The selected caption is drawn in 0x0066CC, the others in black; the colours swap when another
  // caption is clicked.
  EXPECT_EQ(view->captions[0]->GetForegroundColour(), wxColour(0x00, 0x66, 0xCC));
  EXPECT_EQ(view->captions[1]->GetForegroundColour(), *wxBLACK);
  ClickTo(view->general->alert_messages, false);
  Click(view->captions[1]);
  EXPECT_EQ(view->selected(), SettingsSubPage::kInternet);
  EXPECT_TRUE(view->internet->IsShownOnScreen());
  EXPECT_EQ(view->captions[1]->GetForegroundColour(), wxColour(0x00, 0x66, 0xCC));
  EXPECT_EQ(view->captions[0]->GetForegroundColour(), *wxBLACK);
  // Back on General, the box unchecked earlier but not applied shows its saved state again.
  Click(view->captions[0]);
  EXPECT_TRUE(view->general->alert_messages->GetValue());
  Click(view->captions[2]);
  EXPECT_EQ(view->selected(), SettingsSubPage::kSchedule);
  EXPECT_TRUE(view->schedule->IsShownOnScreen());
}

TEST_F(FormsViewsTest, FeedbackFormChecksThenMailsTheReport) {
  SmtpServerProcess server("starttls", "feedback@tavrolin.test:b4Tiksal");
  ASSERT_TRUE(server.ok());
  FeedbackMailSettings settings = ReadFeedbackMailSettings();
  // The read settings are pointed at the local server; the CA file lets the TLS check accept the
  // loopback certificate.
  settings.server.host = "127.0.0.1";
  settings.server.port = server.port();
  settings.server.user = "feedback@tavrolin.test";
  settings.server.ca_file = LoopbackCertificate().cert_file;
  settings.mailbox = "support@tavrolin.test";
  // Two device sections; selection index 1 picks the second, whose name the mail's subject must
  // end with.
  const std::string devices =
      pc_.WriteFile(GetFolders().work + "Devices.ini",
                    "[0]\r\nDeviceDesc=Disk drive\r\n[1]\r\nDeviceDesc=NVIDIA GeForce GT 430\r\n");
  FeedbackForm form(dialogs_, settings, FeedbackDeviceList(TMemIniFile(devices)));
  int closed = 0;
  auto* view = Show(new FeedbackView(frame_, form, [&] { ++closed; }));
  EXPECT_EQ(view->device->GetSelection(), wxNOT_FOUND);

  // The form checks name, then email, then comment; each send shows only the first failing check,
  // so fields are filled one at a time.
  Click(view->send);
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("Please specify your name!"));
  Type(view->name, "Ann Lee");
  Type(view->email, "ann@example");
  Click(view->send);
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("Please specify valid email!"));
  Type(view->email, "ann@example.org");
  Type(view->comment, "Too short");
  Click(view->send);
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("Please write a comment!"));
  Type(view->comment, "The <b>screen</b> stays dark");
  view->device->SetSelection(1);
  Click(view->send);
  // While the send runs, both buttons are disabled; the close callback counts in closed once the
  // send ends.
  EXPECT_FALSE(view->send->IsEnabled());
  EXPECT_FALSE(view->cancel->IsEnabled());
  ASSERT_TRUE(PumpUntil([&] { return closed > 0; }, 30000));
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("This message was sent, thank you!"));
  EXPECT_TRUE(view->send->IsEnabled());

  const auto mails = server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_TRUE(mails[0].meta["secured"].get<bool>());
  EXPECT_THAT(HeaderValue(mails[0].raw, "Subject"), HasSubstr(": NVIDIA GeForce GT 430"));
  // The comment goes into the HTML part with its angle brackets escaped, so the typed tags show as
  // text.
  EXPECT_THAT(DecodedPart(mails[0].raw, "text/html"),
              HasSubstr("The &lt;b&gt;screen&lt;/b&gt; stays dark"));
  EXPECT_THAT(mails[0].raw, HasSubstr("filename=\"report.zip\""));
  EXPECT_THAT(DecodedPart(mails[0].raw, "application/octet-stream"), HasSubstr("Devices.ini"));
}

// A server that stalls: the form stays usable while the send waits, and
// the short limit ends it with a message.
TEST_F(FormsViewsTest, TheFormStaysUsableWhileAStallingServerIsWaitedFor) {
  SmtpServerProcess server("stall");
  ASSERT_TRUE(server.ok());
  // Written before ReadFeedbackMailSettings so the form gets the 1500 ms limit, well below the 30
  // s the test waits.
  RegWriteInteger(kSettingsRoot, kSettingsKey, "FeedbackMailTimeLimitMs", 1500);
  FeedbackMailSettings settings = ReadFeedbackMailSettings();
  settings.server.host = "127.0.0.1";
  settings.server.port = server.port();
  FeedbackForm form(dialogs_, settings, {});
  auto* view = Show(new FeedbackView(frame_, form, [] {}));
  Type(view->name, "Ann");
  Type(view->email, "ann@example.org");
  Type(view->comment, "Nothing works since the update.");
  Click(view->send);
  ASSERT_FALSE(view->send->IsEnabled());
  // Typing during the wait shows the window still answers input; the send button stays disabled
  // until the limit ends the send.
  Type(view->name, "Ann Lee");
  EXPECT_FALSE(view->send->IsEnabled());
  ASSERT_TRUE(PumpUntil([&] { return view->send->IsEnabled(); }, 30000));
  EXPECT_THAT(dialogs_.TakeInformations(),
              ElementsAre("The mail server did not answer in time. Please try again later."));
  EXPECT_EQ(Utf8(view->name->GetValue()), "Ann Lee");
}

}  // namespace
}  // namespace tav::testing

// The toolkit's libraries keep caches for the life of the process, which
// the leak checker of the sanitizer build would report.
extern "C" const char* __lsan_default_suppressions() {
  // One suppression pattern per line, each matching a toolkit library by name.
  return "leak:libfontconfig\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libgio-2.0\n"
         "leak:libgtk-3\nleak:libgdk-3\nleak:libdbus-1\nleak:libpango\nleak:libcairo\n"
         "leak:libharfbuzz\nleak:libatk\nleak:libatspi\nleak:libwx_\n";
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display.
  for (int i = 1; i < argc; ++i) {
    // Only the listing runs without a display; any other run first needs wx started below.
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
      return RUN_ALL_TESTS();
  }
  wxApp::SetInstance(new wxApp());
  // wxEntryStart fails when no display can be opened, and then no test runs.
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "No display: run under xvfb-run.\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  const int result = RUN_ALL_TESTS();
  // wx is cleaned up only after every test has run, since all of them share the one app.
  wxEntryCleanup();
  return result;
}
