// The feedback report as a mail: where it goes (the maker's mail host and
// support mailbox, from the settings key with built-in defaults), its
// subject, and its sending on a worker thread that reports back on the main
// thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/worker_thread.h"
#include "net/smtp_mail.h"

namespace tav {

struct FeedbackMailSettings {
  SmtpServer server;
  std::string mailbox;  // the support mailbox the report goes to
  SmtpTimeLimits limits;
};

// The settings key's values FeedbackMailHost, FeedbackMailPort,
// FeedbackMailUser and FeedbackMailbox over the built-in ones; the account's
// password is built in. FeedbackMailTimeLimitMs, when above 0, caps every
// time limit of the exchange (tests use it for short waits).
FeedbackMailSettings ReadFeedbackMailSettings();

// "Tavrolin <build stamp> <partner name> <OS number>_<bits>: <device>".
std::string FeedbackSubject(std::string_view device_text);

struct FeedbackReport {
  std::string name;
  std::string email;
  std::string device;   // the chosen device's description, or empty
  std::string comment;  // as typed, lines joined by line breaks
};

// Sends the report on the worker "TFeedbackMailThread": packs the work-file
// archive "report.zip" into the work folder when the program's archive
// library is present and attaches it, then mails. done runs on the main
// thread with the outcome (not when the worker was stopped first or the main
// thread no longer serves calls).
WorkerHandle StartFeedbackMail(const FeedbackMailSettings& settings,
                               const FeedbackReport& report,
                               std::function<void(const MailResult&)> done,
                               std::string* error = nullptr);

}  // namespace tav
