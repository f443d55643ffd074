/*
 * Builds the feedback mail and sends it on a worker thread. ReadFeedbackMailSettings lays
 * settings-key values over built-in defaults. StartFeedbackMail turns the report into a
 * MailMessage on the calling thread. The worker then attaches the archived work files, sends over
 * SMTP with a stop check, and passes the result to the main thread unless the send was cancelled.
 */
#include "ui/feedback_mail.h"

#include <algorithm>

#include "core/build_stamp.h"
#include "core/core_params.h"
#include "core/file_bytes.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "core/system_facts.h"
#include "core/work_file_archive.h"
#include "platform/file_system.h"

namespace tav {

namespace {

constexpr std::string_view kDefaultMailHost = "mail.tavrolin.com";
constexpr std::string_view kDefaultMailUser = "feedback@tavrolin.com";
constexpr std::string_view kDefaultMailbox = "support@tavrolin.com";
// The feedback account's password, built into the program.
constexpr std::string_view kFeedbackPassword = "b4Tiksal";

// An empty value from the settings key counts as unset and gives the fallback.
std::string StringOr(std::string_view name, std::string_view fallback) {
  const std::string value = RegReadString(kSettingsRoot, kSettingsKey, name);
  return value.empty() ? std::string(fallback) : value;
}

MailMessage ReportMail(const FeedbackMailSettings& settings, const FeedbackReport& report) {
  MailMessage mail;
  mail.from_name = report.name;
  mail.from_address = report.email;
  mail.to_address = settings.mailbox;
  mail.subject = FeedbackSubject(report.device);
  mail.body_text = report.comment;
  return mail;
}

// The work-file archive, when the archive library is installed and the
// archive could be made; the mail then goes without attachment otherwise.
void AttachWorkFiles(MailMessage* mail) {
  if (!platform::FileExists(GetFolders().program + "7z.dll"))
    return;
  // Flushed so pending log output is written before the work folder is packed.
  XLog::Flush();
  const std::string archive = CreateWorkFileArchive(GetFolders().work, "report.zip");
  // If the archive fails or cannot be read, the mail goes without an attachment; the name is set
  // only after the bytes were read.
  if (archive.empty() || !ReadFileBytes(archive, &mail->attachment_bytes))
    return;
  mail->attachment_name = "report.zip";
}

}  // namespace

FeedbackMailSettings ReadFeedbackMailSettings() {
  FeedbackMailSettings s;
  s.server.host = StringOr("FeedbackMailHost", kDefaultMailHost);
  const int32_t port = RegReadInteger(kSettingsRoot, kSettingsKey, "FeedbackMailPort");
  // Only 1 to 65535 is taken; 0, a negative value or 70000 give port 25.
  s.server.port = port > 0 && port < 65536 ? port : 25;
  s.server.user = StringOr("FeedbackMailUser", kDefaultMailUser);
  s.server.password = std::string(kFeedbackPassword);
  s.mailbox = StringOr("FeedbackMailbox", kDefaultMailbox);
  const int32_t cap = RegReadInteger(kSettingsRoot, kSettingsKey, "FeedbackMailTimeLimitMs");
  // The cap can only lower each limit: a cap of 500 turns a larger connect_ms into 500 and leaves
  // a smaller one as it is.
  if (cap > 0) {
    s.limits.connect_ms = std::min(s.limits.connect_ms, cap);
    s.limits.response_ms = std::min(s.limits.response_ms, cap);
    s.limits.total_ms = std::min(s.limits.total_ms, cap);
  }
  return s;
}

std::string FeedbackSubject(std::string_view device_text) {
  // The OS code and "64" or "32" (from IsWow64) are joined by "_", and the device text follows ":
  // ".
  return std::string(kProductName) + " " + std::string(kBuildStamp) + " " +
         GetProductValues().ads_name + " " + std::to_string(GetOsCode()) + "_" +
         (IsWow64() ? "64" : "32") + ": " + std::string(device_text);
}

WorkerHandle StartFeedbackMail(const FeedbackMailSettings& settings,
                               const FeedbackReport& report,
                               std::function<void(const MailResult&)> done,
                               std::string* error) {
  // The message is built before the worker starts; the lambda keeps its own copies of the settings
  // and mail.
  MailMessage mail = ReportMail(settings, report);
  return StartWorker(
      "TFeedbackMailThread",
      [settings, mail = std::move(mail), done = std::move(done)](const StopToken& stop) mutable {
        AttachWorkFiles(&mail);
        const MailResult result = SendSmtpMail(settings.server, mail, settings.limits,
                                               [&stop] { return stop.StopRequested(); });
        if (result.failure == MailFailure::kCancelled)
          return;
        // done always runs on the main thread, never on the worker.
        MainThread::Synchronize([&] { done(result); });
      },
      error);
}

}  // namespace tav
