// The feedback form without a window: its checks and messages, the device
// list and subject, and the report mailed on a worker to a real SMTP server
// on 127.0.0.1 while the main thread keeps serving.
#include <archive.h>
#include <archive_entry.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "core/folders.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "core/worker_thread.h"
#include "platform/file_system.h"
#include "tests/net/smtp_server_process.h"
#include "tests/support/program_core.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_machine.h"
#include "ui/feedback_form.h"

namespace tav::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The log-in name the STARTTLS server accepts; SettingsFor puts it into every form's settings.
constexpr const char* kUser = "feedback@tavrolin.test";
constexpr const char* kPassword = "b4Tiksal";

// Reads a zip held in memory. A failed open yields an empty map. Each entry's data is read in
// 8192-byte chunks until archive_read_data returns zero or an error, which ends that entry with
// what was read so far.
std::map<std::string, std::string> ZipEntries(const std::string& bytes) {
  std::map<std::string, std::string> entries;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  if (archive_read_open_memory(a, bytes.data(), bytes.size()) == ARCHIVE_OK) {
    archive_entry* entry = nullptr;
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
      std::string content;
      char buffer[8192];
      la_ssize_t n;
      while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0)
        content.append(buffer, static_cast<size_t>(n));
      entries[archive_entry_pathname(entry)] = content;
    }
  }
  archive_read_free(a);
  return entries;
}

// Each row gives the first message of the checks, or an empty one when all pass. Name is checked
// before email, and email before comment. The comment needs ten characters including line breaks:
// 1234 plus CRLF plus 5678 is ten and passes, while one digit fewer fails.
TEST(FeedbackChecksTest, TheFirstFailingCheckIsShown) {
  struct Row {
    const char* name;
    const char* email;
    const char* comment;
    const char* message;  // empty: all checks pass
  };
  const Row rows[] = {
      {"", "", "", "Please specify your name!"},
      {"Ann", "", "long enough text", "Please specify your email!"},
      {"Ann", "ann@example", "long enough text", "Please specify valid email!"},
      {"Ann", "ann.example", "long enough text", "Please specify valid email!"},
      {"Ann", "a.b@example", "long enough text", ""},
      {"Ann", "ann@example.org", "123456789", "Please write a comment!"},
      {"Ann", "ann@example.org", "1234567890", ""},
      {"Ann", "ann@example.org", "1234\r\n5678", ""},
      {"Ann", "ann@example.org", "1234\r\n567", "Please write a comment!"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + "|" + r.email + "|" + r.comment);
    EXPECT_EQ(FeedbackCheckMessage({r.name, r.email, "", r.comment}), r.message);
  }
  // Lone LF becomes CRLF, and an existing CRLF is left unchanged.
  EXPECT_EQ(WindowsLineBreaks("1234\n5678\r\nx"), "1234\r\n5678\r\nx");
}

TEST(FeedbackChecksTest, TheDeviceListKeepsFileOrderAndDuplicates) {
  TMemIniFile devices;
  devices.SetText(
      "[0]\nDeviceDesc=Disk drive\n[1]\nDeviceDesc=\n[2]\nClassName=Net\n[3]\n"
      "DeviceDesc=Disk drive\n[4]\nDeviceDesc=Audio\n");
  // Sections with a missing or empty DeviceDesc are skipped; repeated names stay in section order.
  EXPECT_THAT(FeedbackDeviceList(devices), ElementsAre("Disk drive", "Disk drive", "Audio"));
}

class FeedbackFormTest : public ::testing::Test {
 protected:
  // Each test starts the program core and loads its product values afresh; the destructor stops
  // the log.
  FeedbackFormTest() {
    StartProgramCore();
    LoadProductValues();
  }
  ~FeedbackFormTest() override { XLog::Stop(); }

  // Keeps the stored mail settings but points them at the local server, its port, the test account
  // and the loopback certificate's CA file.
  FeedbackMailSettings SettingsFor(const SmtpServerProcess& server) {
    FeedbackMailSettings s = ReadFeedbackMailSettings();
    s.server.host = "127.0.0.1";
    s.server.port = server.port();
    s.server.user = kUser;
    s.server.ca_file = LoopbackCertificate().cert_file;
    s.mailbox = "support@tavrolin.test";
    return s;
  }
  // The form gets two devices, so the device index 1 used by Send selects the second. Each close
  // and each change of the buttons' enabled state is recorded.
  std::unique_ptr<FeedbackForm> OpenForm(FeedbackMailSettings settings) {
    auto form = std::make_unique<FeedbackForm>(
        dialogs_, std::move(settings),
        std::vector<std::string>{"Disk drive", "NVIDIA GeForce GT 430"});
    form->on_close = [this] { ++closed_; };
    form->on_buttons_changed = [this, f = form.get()] {
      button_states_.push_back(f->ButtonsEnabled());
    };
    return form;
  }
  // Serves the main thread until the send has reported back.
  void WaitForSend(FeedbackForm& form) {
    // The buttons are disabled while a send runs and enabled again when it reports back, so
    // serving the main thread until then covers the worker's reply.
    MainThread::RunLoop([&] { return form.ButtonsEnabled(); });
  }

  TempMachine pc_;
  ScriptedDialogs dialogs_;
  int closed_ = 0;
  std::vector<bool> button_states_;
};

TEST_F(FeedbackFormTest, TheSubjectNamesBuildPartnerSystemAndDevice) {
  EXPECT_EQ(FeedbackSubject("NVIDIA GeForce GT 430"),
            "Tavrolin 12-10-2015 16-59 Tavrolin 7_64: NVIDIA GeForce GT 430");
  // With no device, the subject still ends in the colon and space.
  EXPECT_EQ(FeedbackSubject(""), "Tavrolin 12-10-2015 16-59 Tavrolin 7_64: ");
}

TEST_F(FeedbackFormTest, AFailedCheckSendsNothingAndLeavesTheFormOpen) {
  SmtpServerProcess server("plain");
  ASSERT_TRUE(server.ok());
  auto form = OpenForm(SettingsFor(server));
  form->Send("Ann", "ann@example", 1, "The driver crashes at start.");
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("Please specify valid email!"));
  // A failed check shows its message without starting any worker, disabling the buttons or closing
  // the form.
  EXPECT_FALSE(form->sending_worker());
  EXPECT_TRUE(form->ButtonsEnabled());
  EXPECT_EQ(closed_, 0);
  EXPECT_TRUE(server.Mails().empty());
}

// The report goes over STARTTLS with the log-in, carries the work files,
// and neither the log nor the archive holds the account's password.
TEST_F(FeedbackFormTest, TheReportArrivesWithItsWorkFilesAndThePasswordStaysSecret) {
  SmtpServerProcess server("starttls", std::string(kUser) + ":" + kPassword);
  ASSERT_TRUE(server.ok());
  // A work file and a log line exist before sending, so the archive must carry both Scan.ini and
  // program.log.
  pc_.WriteFile(GetFolders().work + "Scan.ini", "[Scan]\r\nDevices=2\r\n");
  XLog::Log("TForm4c.FormCreate", "Devices: 2");
  auto form = OpenForm(SettingsFor(server));
  // Name and comment contain HTML. The HTML part must carry them escaped, and the comment's line
  // break must appear as <br>.
  form->Send("Ann <b>Lee</b>", "ann@example.org", 1,
             "After the update <script>alert(1)</script>\nthe screen goes dark.");
  EXPECT_FALSE(form->ButtonsEnabled());
  WaitForSend(*form);
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("This message was sent, thank you!"));
  EXPECT_EQ(closed_, 1);
  // Exactly one disable and one enable, in that order.
  EXPECT_THAT(button_states_, ElementsAre(false, true));

  const auto mails = server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_TRUE(mails[0].meta["secured"].get<bool>());
  EXPECT_EQ(mails[0].meta["login"], kUser);
  EXPECT_EQ(mails[0].meta["rcpt_tos"][0], "support@tavrolin.test");
  EXPECT_EQ(HeaderValue(mails[0].raw, "Subject"),
            "Tavrolin 12-10-2015 16-59 Tavrolin 7_64: NVIDIA GeForce GT 430");
  const std::string html = DecodedPart(mails[0].raw, "text/html");
  EXPECT_THAT(html, HasSubstr("&lt;script&gt;alert(1)&lt;/script&gt;<br>"));
  EXPECT_THAT(html, Not(HasSubstr("<script>")));
  const auto zip = ZipEntries(DecodedPart(mails[0].raw, "application/octet-stream"));
  ASSERT_TRUE(zip.count("Scan.ini"));
  EXPECT_EQ(zip.at("Scan.ini"), "[Scan]\r\nDevices=2\r\n");
  ASSERT_TRUE(zip.count("program.log"));

  // What the program keeps: its logs, and the archive it attached.
  XLog::Flush();
  std::string kept;
  for (const char* log : {"program.log", "program_error.log"}) {
    for (const std::string& line : ReadLogFileLines(GetFolders().work + log))
      kept += line + "\n";
  }
  EXPECT_THAT(kept, HasSubstr("SendSmtpMail"));
  EXPECT_THAT(kept, HasSubstr("over TLS"));
  for (const auto& [name, content] : zip)
    kept += content;
  // In clear, and as AUTH PLAIN and AUTH LOGIN carry it.
  for (const char* secret :
       {kPassword, "YjRUaWtzYWw=", "ZmBcIROiS1xTsJV7gl5tbU5fuJZgrLLoCVCao1JhxL=="}) {
    SCOPED_TRACE(secret);
    EXPECT_THAT(kept, Not(HasSubstr(secret)));
  }
}

TEST_F(FeedbackFormTest, WithoutTheArchiveLibraryTheReportGoesAsHtmlOnly) {
  SmtpServerProcess server("plain");
  ASSERT_TRUE(server.ok());
  // With 7z.dll removed, the mail is sent as HTML only; clearing the user sends it without a
  // log-in.
  ASSERT_TRUE(platform::DeleteFile(GetFolders().program + "7z.dll"));
  FeedbackMailSettings settings = SettingsFor(server);
  settings.server.user.clear();
  auto form = OpenForm(settings);
  // Device index -1 selects no device, so the subject ends right after the colon.
  form->Send("Ann", "ann@example.org", -1, "Nothing works any more.");
  WaitForSend(*form);
  EXPECT_THAT(dialogs_.TakeInformations(), ElementsAre("This message was sent, thank you!"));
  const auto mails = server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_THAT(HeaderValue(mails[0].raw, "Content-Type"), HasSubstr("text/html"));
  EXPECT_THAT(HeaderValue(mails[0].raw, "Subject"), ::testing::EndsWith("7_64: "));
}

// A server that stalls: the short limit of the settings key ends the send
// with a clear message; the main thread served other calls meanwhile and
// the form stays open for another try.
TEST_F(FeedbackFormTest, AStallingServerEndsInAMessageAndTheFormStaysUsable) {
  SmtpServerProcess server("stall");
  ASSERT_TRUE(server.ok());
  // The time limit is written before SettingsFor reads the stored settings, so this form gets the
  // one-second limit.
  RegWriteInteger(kSettingsRoot, kSettingsKey, "FeedbackMailTimeLimitMs", 1000);
  auto form = OpenForm(SettingsFor(server));
  form->Send("Ann", "ann@example.org", 0, "The disk is gone after the update.");
  ASSERT_TRUE(form->sending_worker());
  bool served = false;
  // The queued call proves the main thread kept serving while the send waited on the stalled
  // server.
  MainThread::Queue([&] { served = true; });
  WaitForSend(*form);
  EXPECT_TRUE(served);
  EXPECT_THAT(dialogs_.TakeInformations(),
              ElementsAre("The mail server did not answer in time. Please try again later."));
  EXPECT_EQ(closed_, 0);
  EXPECT_TRUE(form->ButtonsEnabled());
}

TEST_F(FeedbackFormTest, ClosingTheFormStopsASendInProgress) {
  SmtpServerProcess server("stall");
  ASSERT_TRUE(server.ok());
  auto form = OpenForm(SettingsFor(server));
  form->Send("Ann", "ann@example.org", 0, "The disk is gone after the update.");
  const WorkerHandle worker = form->sending_worker();
  // Destroying the form while it sends must let the worker end within the wait. Its report, once
  // processed, shows no dialog.
  form.reset();
  EXPECT_TRUE(worker.Wait(10000));
  MainThread::ProcessPending();
  EXPECT_TRUE(dialogs_.TakeInformations().empty());
}

}  // namespace
}  // namespace tav::testing
