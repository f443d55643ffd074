/*
 * Checks the feedback form's entries, turns them into a report and starts mailing it on a worker,
 * keeping the buttons and user messages in step. Free functions supply the language texts, device
 * descriptions, and check and failure messages; FeedbackForm ties them together. Send checks the
 * entries, sets the shared sending flag, tells the view and starts the worker. Finished then
 * clears the flag and either closes through on_close or shows the failure. The flag lives in a
 * shared_ptr, so the completion callback, holding only a weak reference, does nothing once the
 * form is destroyed.
 */
#include "ui/feedback_form.h"

#include "core/folders.h"
#include "core/language_text.h"
#include "core/log_engine.h"
#include "platform/file_system.h"

namespace tav {

namespace {

// Reads the "Feedback" section of the language file, with the English text as the default.
std::string Feedback(std::string_view key, std::string_view english) {
  return ReadString("Feedback", key, english);
}

}  // namespace

std::string WindowsLineBreaks(std::string_view text) {
  std::string out;
  // Puts a CR before each LF not already after one, e.g. "a\nb\r\nc" becomes "a\r\nb\r\nc";
  // existing pairs and lone CRs stay as they are.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      out += '\r';
    out += text[i];
  }
  return out;
}

FeedbackTexts ReadFeedbackTexts() {
  FeedbackTexts t;
  t.title = Feedback("Message2", "Report a problem with a new driver!");
  t.name = Feedback("Message3a", "Your name") + ":";
  t.email = Feedback("Message3b", "Your email") + ":";
  t.device = Feedback("Message3c", "Driver name") + ":";
  t.comment = Feedback("Comment", "Comment") + ":";
  t.send = Feedback("Send", "Send");
  t.cancel = ReadString("Buttons", "Cancel", "Cancel");
  return t;
}

std::vector<std::string> FeedbackDeviceList(const TMemIniFile& devices) {
  std::vector<std::string> list;
  for (const std::string& section : devices.ReadSections()) {
    // A section with no DeviceDesc gets the default "" and is skipped.
    std::string description = devices.ReadString(section, "DeviceDesc", "");
    if (!description.empty())
      list.push_back(std::move(description));
  }
  return list;
}

std::vector<std::string> FeedbackDeviceListOfWorkFolder() {
  const std::string path = GetFolders().work + "Devices.ini";
  if (!platform::FileExists(path))
    return {};
  return FeedbackDeviceList(TMemIniFile(path));
}

std::string FeedbackCheckMessage(const FeedbackReport& entries) {
  if (entries.name.empty())
    return Feedback("Message4a", "Please specify your name!");
  if (entries.email.empty())
    return Feedback("Message4b", "Please specify your email!");
  // Only requires an '@' and a '.' anywhere, in any order, so "a.b@c" passes.
  if (entries.email.find('@') == std::string::npos || entries.email.find('.') == std::string::npos)
    return Feedback("Message4c", "Please specify valid email!");
  // Counted as the system's edit counts: in UTF-16 units, a line break
  // (CR LF) as two.
  size_t length = 0;
  for (char c : entries.comment) {
    const auto u = static_cast<unsigned char>(c);
    // Each UTF-8 lead byte counts once and continuation bytes (10xxxxxx) not at all; a four-byte
    // sequence counts two, as a surrogate pair. For example, "héllo" counts 5.
    if ((u & 0xC0) != 0x80)
      length += u >= 0xF0 ? 2 : 1;
  }
  // At least ten units are needed: "123456789" fails, while "ab\r\nab\r\nab" counts 10 and passes.
  if (length <= 9)
    return Feedback("Message4e", "Please write a comment!");
  return {};
}

std::string MailFailureMessage(MailFailure failure) {
  switch (failure) {
    // No message for success or a cancelled send.
    case MailFailure::kNone:
    case MailFailure::kCancelled:
      return {};
    case MailFailure::kUnreachable:
      return Feedback("ErrorUnreachable",
                      "The mail server could not be reached. Please check your Internet "
                      "connection and try again.");
    case MailFailure::kTimedOut:
      return Feedback("ErrorTimedOut",
                      "The mail server did not answer in time. Please try again later.");
    case MailFailure::kDropped:
      return Feedback("ErrorDropped",
                      "The connection to the mail server was lost. Please try again later.");
    case MailFailure::kRefused:
      return Feedback("ErrorRefused",
                      "The mail server refused the message. Please try again later.");
    case MailFailure::kInsecure:
      return Feedback("ErrorInsecure",
                      "No secure connection to the mail server could be made, so the message "
                      "was not sent.");
    case MailFailure::kUnsupported:
      return Feedback("ErrorUnsupported", "Mail cannot be sent from this computer.");
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

FeedbackForm::FeedbackForm(UserDialogs& dialogs,
                           FeedbackMailSettings settings,
                           std::vector<std::string> devices)
    : dialogs_(dialogs),
      settings_(std::move(settings)),
      devices_(std::move(devices)),
      texts_(ReadFeedbackTexts()) {}

FeedbackForm::~FeedbackForm() {
  // Only asks the worker to stop; state_ dies with the form, so a late completion finds the weak
  // reference expired and skips Finished.
  if (worker_)
    worker_.RequestStop();
}

void FeedbackForm::Send(const std::string& name,
                        const std::string& email,
                        int device_index,
                        const std::string& comment) {
  // A click while a mail is running is ignored.
  if (state_->sending)
    return;
  FeedbackReport report{name, email, {}, WindowsLineBreaks(comment)};
  // An index of -1 or past the list leaves the device empty, so the subject ends in ": ".
  if (device_index >= 0 && static_cast<size_t>(device_index) < devices_.size())
    report.device = devices_[static_cast<size_t>(device_index)];
  const std::string problem = FeedbackCheckMessage(report);
  if (!problem.empty()) {
    dialogs_.ShowInformation(problem);
    return;
  }
  // The flag is set and the view told before the worker starts, so the buttons are disabled even
  // if starting fails; Finished then enables them again.
  state_->sending = true;
  ButtonsChanged();
  std::weak_ptr<State> alive = state_;
  std::string error;
  worker_ = StartFeedbackMail(
      settings_, report,
      [this, alive](const MailResult& result) {
        // The lambda captures this, so the weak state is checked first to skip a form that no
        // longer exists.
        if (alive.lock())
          Finished(result);
      },
      &error);
  // A failed start is logged with the start error and reported as kUnsupported through the same
  // Finished path.
  if (!worker_) {
    XLog::Error("TForm4c.Button1AClick", "StartWorker fail", 0, error);
    MailResult failed;
    failed.failure = MailFailure::kUnsupported;
    Finished(failed);
  }
}

void FeedbackForm::Cancel() {
  // Cancel is ignored while sending, so the form cannot close with a mail in flight.
  if (state_->sending)
    return;
  if (on_close)
    on_close();
}

void FeedbackForm::Finished(const MailResult& result) {
  state_->sending = false;
  ButtonsChanged();
  // The form closes only on success; after a failure the typed entries stay for another try.
  if (result.ok()) {
    dialogs_.ShowInformation(Feedback("Message5", "This message was sent, thank you!"));
    if (on_close)
      on_close();
    return;
  }
  // A cancelled send never gets here, since the worker returns without calling back on kCancelled.
  dialogs_.ShowInformation(MailFailureMessage(result.failure));
}

void FeedbackForm::ButtonsChanged() {
  if (on_buttons_changed)
    on_buttons_changed();
}

}  // namespace tav
